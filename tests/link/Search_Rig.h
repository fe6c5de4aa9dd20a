#pragma once

#include "Frame_Test_Support.h"

#include "app/Quorel_Context.h"
#include "link/Quorel_Command.h"
#include "link/Quorel_Port_Search.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

// A context on a virtual line whose device the selected candidate opens, with
// the machine's port list in `ports`, and the identification builder counting
// its tries the way the link supervision wires it.
struct Search_Rig
{
    QTemporaryDir dir;
    Virtual_Clock clock;
    Virtual_Serial_Port* port = nullptr;
    std::unique_ptr<Quorel_Context> context;
    std::unique_ptr<Scripted_Peer> peer;
    std::unique_ptr<Port_Search> search;

    QStringList ports;
    int enumerations = 0;
    QStringList opened;      // port name at every successful open
    QStringList frames_on;   // port name of every frame that reached the far end
    std::optional<bool> button_select_shown;
    std::optional<QString> edit_port_name;
    std::optional<bool> button_setup_enabled;

    Search_Rig()
    {
        auto line = std::make_unique<Virtual_Serial_Port>(clock);
        port = line.get();
        context = std::make_unique<Quorel_Context>(clock, std::move(line), dir.path(), "QuorelGAS");
        context->App_Settings.Settings_Create();
        auto present = [this](const QString& name) { return ports.contains(name); };
        context->Frames.hooks.Port_Present = present;
        search = std::make_unique<Port_Search>(
            *context,
            [this]() {
                ++enumerations;
                return ports;
            },
            present);
        context->Frames.hooks.Build_Identification = [this]() {
            search->Identification_Try();
            Build_Identification(context->Frames);
        };
        port->On_After_Open = [this]() {
            context->Supervisor->ComPortAfterOpen();   // builds the first request, counting a try
            if (context->Link_Open && !port->Port_Error())
                opened.append(port->Port());
        };
        peer = std::make_unique<Scripted_Peer>(clock, *port);
        peer->on_byte = [this](Scripted_Peer& p) {
            if (p.received.size() % 5 == 0)
                frames_on.append(p.line.Port());
        };
        search->Show_Button_Select_ComPort = [this](bool on) { button_select_shown = on; };
        search->Set_Edit_Port_Name = [this](const QString& text) { edit_port_name = text; };
        search->Enable_Button_Setup_Port = [this](bool on) { button_setup_enabled = on; };
    }

    ~Search_Rig()
    {
        search.reset();
        context.reset();
        peer.reset();
    }

    const Port_Search_Display& Display() const { return search->Display(); }
};

}   // namespace
