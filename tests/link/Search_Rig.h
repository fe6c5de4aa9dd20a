#pragma once

#include "Replace_Owner.h"
#include "Frame_Test_Support.h"

#include "link/Quorel_Command.h"
#include "link/Quorel_Connect.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Port_Search.h"
#include "settings/Quorel_Settings.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

// The link on a virtual line whose device the selected candidate opens,
// with the machine's port list in `ports`, and the supervision counting the
// identification tries through this search.
struct Search_Rig
{
    QTemporaryDir dir;
    Virtual_Clock clock;
    Virtual_Serial_Port line{clock};
    Virtual_Serial_Port* port = &line;
    Settings_Class settings{dir.path(), "QuorelGAS"};
    std::unique_ptr<Link_Services> link;
    std::unique_ptr<Scripted_Peer> peer;
    std::unique_ptr<Port_Search> search;
    std::unique_ptr<Link_Supervisor> supervisor;

    QStringList ports;
    int enumerations = 0;
    QStringList opened;      // port name at every successful open
    QStringList frames_on;   // port name of every frame that reached the far end
    std::optional<bool> button_select_shown;
    std::optional<QString> edit_port_name;
    std::optional<bool> button_setup_enabled;

    Search_Rig()
    {
        settings.Settings_Create();
        link = std::make_unique<Link_Services>(clock, line, settings);
        auto present = [this](const QString& name) { return ports.contains(name); };
        Replace_Owner(link->Frames.Port_Present, present);
        search = std::make_unique<Port_Search>(
            *link,
            [this]() {
                ++enumerations;
                return ports;
            },
            present);
        supervisor = std::make_unique<Link_Supervisor>(*link, search.get());
        // After the supervisor's own listener, which builds the first
        // request and counts a try.
        QObject::connect(port, &Serial_Port::After_Open, &link->Events, [this]() {
            if (link->Link_Open && !port->Port_Error())
                opened.append(port->Port());
        });
        peer = std::make_unique<Scripted_Peer>(clock, *port);
        peer->on_byte = [this](Scripted_Peer& p) {
            if (p.received.size() % 5 == 0)
                frames_on.append(p.line.Port());
        };
        QObject::connect(search.get(), &Port_Search::Button_Select_ComPort_Shown,
                         [this](bool on) { button_select_shown = on; });
        QObject::connect(search.get(), &Port_Search::Edit_Port_Name_Changed,
                         [this](const QString& text) { edit_port_name = text; });
        QObject::connect(search.get(), &Port_Search::Button_Setup_Port_Enabled,
                         [this](bool on) { button_setup_enabled = on; });
    }

    ~Search_Rig()
    {
        supervisor.reset();
        search.reset();
        link.reset();
        peer.reset();
    }

    const Port_Search_Display& Display() const { return search->Display(); }
};

}   // namespace
