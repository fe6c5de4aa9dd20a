#pragma once

#include "core/Quorel_Status_Panels.h"
#include "core/Quorel_Timer.h"
#include "link/Quorel_Frame.h"
#include "link/Quorel_Identification.h"
#include "link/Quorel_Link_Events.h"
#include "link/Quorel_Link_State.h"
#include "link/Quorel_Message.h"
#include "link/Quorel_Sequencer.h"
#include "link/Quorel_Sequencer_Codes.h"

class Quorel_Clock;
class Serial_Port;
class Settings_Class;

// What every module that talks to the ECU uses: the state flags and the
// pending request, the frame exchange, the sequencer with its owners, the
// events, the connected ECU's identification, the status panels and the
// message window, with the link's timers. The port and the settings record
// belong to the program and are handed in.
class Link_Services : public Link_State
{
public:
    // events_parent: the object the events (and with them the link's
    // timers) hang under, so they can be found by name.
    Link_Services(Quorel_Clock& clock, Serial_Port& port, Settings_Class& settings, QObject* events_parent = nullptr);
    ~Link_Services();
    Link_Services(const Link_Services&) = delete;
    Link_Services& operator=(const Link_Services&) = delete;

    Quorel_Clock& Clock;
    Serial_Port& ComPort;
    Settings_Class& App_Settings;
    Link_Events Events;

    Quorel_Timer Timer_Sending;
    Quorel_Timer Timer_Connect;
    Quorel_Timer Timer_Check_Tx;
    Quorel_Timer Timer_Connect_Stabil;
    Quorel_Timer Timer_Wait;

    Frame_Exchange Frames;
    // The connected ECU as its identification block describes it.
    Identification_Class Identification;

    Panel_State Panel_PortStatus;
    Panel_State Panel_ConnectStatus;
    Panel_State Panel_ProtokolStatus;
    Panel_State Panel_ConnectStatus_PerCent;
    void Panels_Changed() { Q_EMIT Events.Panels_Changed(); }

    Message_Window Messages;
    Sequencer Sequence;

    // Every control that needs a connected ECU follows `on`.
    void Enable_ECU_Controls(bool on) { Q_EMIT Events.ECU_Controls_Enabled(on); }

    // The one door for requests. A request is taken only from a connected
    // ECU (or the boot loader in loader mode). One posted while others wait
    // runs after them; the same request posted again while it waits last
    // merges with it (it reads the records when it runs, so it carries the
    // newer values too); a forcing request replaces a forcing request that
    // has not run yet, as a newer click on the injector buttons does. In
    // loader mode the newer of the loader's start and leave stands alone.
    Post_Outcome Post_Request(int code);
    // The one request that waits for a link that is down: forcing off (all
    // injectors on petrol), carried out as soon as the ECU is connected.
    Post_Outcome Post_Forcing_Off();
    // Instruction 198 and the boot loader's answer: the pending request,
    // which leaves the queue; the next one waiting becomes pending.
    int Take_Request();
    // The link is gone (or the boot loader's transfer ends): nothing waits.
    void Clear_Requests() { requests_.clear(); }

    static constexpr int Requests_Max = 16;

private:
    // Every request enters here: the connected rule and what becomes of
    // the requests waiting. waits_for_link: forcing off, kept for the link.
    Post_Outcome Post(int code, bool waits_for_link);

    // The port's receive event, handed to the frame exchange.
    QMetaObject::Connection rx_listener_;
};
