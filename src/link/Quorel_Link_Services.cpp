/*
 * Builds the shared link context and keeps the queue of requested ECU operations. The constructor
 * wires Timer_Sending and the port's receive signal into the frame exchange, protocol changes into
 * the protocol panel's colour, and shown messages into the message model. Post applies the
 * connection, merge and replace rules to every posted code, and Take_Request removes the front
 * code, which Pending_Request reports. The destructor removes the installed handlers and the
 * receive connection, so later ticks or port signals do not reach this object.
 */
#include "link/Quorel_Link_Services.h"

#include "link/Quorel_Serial.h"
#include "settings/Quorel_Settings.h"

// Members are built in their declaration order: Events exists before the timers that hang under
// it, and Frames is handed timers and events that are already built.
Link_Services::Link_Services(Quorel_Clock& clock, Serial_Port& port, Settings_Class& settings,
                             QObject* events_parent)
    : Clock(clock),
      ComPort(port),
      App_Settings(settings),
      Events(events_parent),
      Timer_Sending(clock, "Timer_Sending", 100, false, &Events),
      Timer_Connect(clock, "Timer_Connect", 5000, false, &Events),
      Timer_Check_Tx(clock, "Timer_Check_Tx", 500, false, &Events),
      Timer_Connect_Stabil(clock, "Timer_Connect_Stabil", 1000, false, &Events),
      Timer_Wait(clock, "Timer_Wait", 1000, false, &Events),
      Frames(port, Timer_Sending, Timer_Connect, Events, *this, settings),
      Panel_PortStatus{"Port close", Panel_Colours::Red, Panel_Colours::Black, true},
      Panel_ConnectStatus{"Not connect", Panel_Colours::Red, Panel_Colours::Black, true},
      Panel_ProtokolStatus{QString(), QColor(), Panel_Colours::Black, false},
      Panel_ConnectStatus_PerCent{"0%", Panel_Colours::Red, Panel_Colours::White, true},
      Messages(clock),
      Sequence(*this)
{
    Timer_Sending.Set_Handler([this]() { Frames.Timer_SendingTimer(); });
    // The wait of instruction 4 ends by itself.
    Timer_Wait.Set_Handler([this]() { Timer_Wait.Set_Enabled(false); });
    // The connection is kept so the destructor can break it; Events is its context object.
    rx_listener_ = QObject::connect(&ComPort, &Serial_Port::Rx_Char, &Events,
                                    [this](int count) { Frames.ComPortRxChar(count); });
    // A protocol change recolours only the protocol panel's background, from the protocol that
    // Frames now reports.
    QObject::connect(&Events, &Link_Events::Protokol_Changed, &Events, [this]() {
        Panel_ProtokolStatus.background = Frame_Exchange::Protokol_Color(Frames.Protokol());
        Panels_Changed();
    });
    QObject::connect(&Events, &Link_Events::Show_Message, &Messages, &Message_Window::Show_Message);
}

Link_Services::~Link_Services()
{
    QObject::disconnect(rx_listener_);
    Timer_Sending.Set_Handler(nullptr);
    Timer_Wait.Set_Handler(nullptr);
}

// An ordinary request never waits for a link that is down.
Post_Outcome Link_Services::Post_Request(int code) { return Post(code, false); }

Post_Outcome Link_Services::Post_Forcing_Off() { return Post(Request::Petrol_Mode, true); }

Post_Outcome Link_Services::Post(int code, bool waits_for_link)
{
    // A code of 0 stands for no request; Merged tells the caller that nothing new waits.
    if (code == 0)
        return Post_Outcome::Merged;   // no request: nothing more to wait for
    if (!ECU_Connected && !Loader_Mode) {
        if (!waits_for_link)
            return Post_Outcome::Refused_Not_Connected;
        // Forcing off waits alone for the link, whatever waited before.
        requests_.assign(1, code);
        return Post_Outcome::Posted;
    }
    // In loader mode there is a single slot. Forcing off is refused here unless the ECU is
    // connected as well.
    if (Loader_Mode) {
        if (waits_for_link && !ECU_Connected)
            return Post_Outcome::Refused_Not_Connected;
        // The boot loader's start and leave: the newer one stands.
        const bool replaced = !requests_.empty();
        requests_.assign(1, code);
        return replaced ? Post_Outcome::Replaced : Post_Outcome::Posted;
    }
    if (requests_.empty()) {
        requests_.push_back(code);
        return Post_Outcome::Posted;
    }
    // Only the last waiting code is compared. With [A, B] waiting, posting A queues a second A.
    int& last = requests_.back();
    if (last == code)
        return Post_Outcome::Merged;
    auto forcing = [](int request) { return request == Request::Gas_Forcing || request == Request::Petrol_Mode; };
    // Gas_Forcing and Petrol_Mode take each other's place in the last slot. When only one code
    // waits, that slot is the pending request itself.
    if (forcing(code) && forcing(last)) {
        last = code;
        return Post_Outcome::Replaced;
    }
    // The limit is checked only here, so merges and replacements still succeed when 16 codes wait.
    if (int(requests_.size()) >= Requests_Max)
        return Post_Outcome::Refused_Full;
    requests_.push_back(code);
    return Post_Outcome::Queued;
}

int Link_Services::Take_Request()
{
    // An empty queue gives 0, the same value Pending_Request gives.
    if (requests_.empty())
        return 0;
    const int request = requests_.front();
    requests_.pop_front();
    return request;
}
