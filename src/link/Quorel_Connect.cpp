/*
 * Tracks whether the program is connected to an ECU. The serial port's open and close signals, the
 * link's Port_Lost event and sequencer instruction 71 fill the port and connection panels, clear
 * requests, and start or stop Timer_Connect, Timer_Check_Tx and Timer_Sending. Every open first
 * declares the link disconnected and loads the connection list. On each resend this class rebuilds
 * the list's identification request and counts the try for the port search. A connection ends when
 * the port is lost or when Timer_Connect fires. In both cases the request that was cut off decides
 * which loss message, if any, is shown.
 */
#include "link/Quorel_Connect.h"

#include "language/Quorel_Text.h"
#include "link/Quorel_Command.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Port_Permission.h"
#include "link/Quorel_Port_Search.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "link/Quorel_Serial_Qt.h"
#include "settings/Quorel_Settings.h"

#include <unistd.h>

// Qt drops the Port_Lost lambda by itself when this object dies, because this object is its
// context. The destructor withdraws every other hook installed here by hand.
Link_Supervisor::Link_Supervisor(Link_Services& link, Port_Search* search) : link_(link), search_(search)
{
    Serial_Port& port = link_.ComPort;
    connect(&port, &Serial_Port::After_Open, this, &Link_Supervisor::ComPortAfterOpen);
    connect(&port, &Serial_Port::After_Close, this, &Link_Supervisor::ComPortAfterClose);
    connect(&link_.Events, &Link_Events::Port_Lost, this, [this]() { Port_Lost(); });
    Must_Own(link_.Frames.Identification_Builder.Own([this]() { Build_Identification_Request(); }),
             "identification request");
    link_.Timer_Connect.Set_Handler([this]() { Timer_ConnectTimer(); });
    link_.Timer_Check_Tx.Set_Handler([this]() { Timer_Check_TxTimer(); });
    Must_Own(link_.Sequence.Commands.Own(Instruction::Declare_Connected, [this]() { Declare_Connected(); }),
             "instruction 71");
}

Link_Supervisor::~Link_Supervisor()
{
    disconnect(&link_.ComPort, &Serial_Port::After_Open, this, nullptr);
    disconnect(&link_.ComPort, &Serial_Port::After_Close, this, nullptr);
    link_.Frames.Identification_Builder.Release();
    link_.Timer_Connect.Set_Handler(nullptr);
    link_.Timer_Check_Tx.Set_Handler(nullptr);
    link_.Sequence.Commands.Release(Instruction::Declare_Connected);
}

bool Link_Supervisor::Identification_Try()
{
    // Without a port search every call counts as a try for the current port, so the request is
    // always rebuilt.
    if (!search_)
        return true;
    // The third unanswered try moves the search on to the next candidate,
    // whose opening has built its own request.
    const int candidate = search_->Candidate_Index();
    search_->Identification_Try();
    return search_->Candidate_Index() == candidate;
}

void Link_Supervisor::Close_Search_Window()
{
    if (search_)
        search_->Close_Search_Window();
}

void Link_Supervisor::Build_Identification_Request()
{
    // False means another candidate was opened and its opening already built a request. Building
    // here as well would overwrite Tx_Frame.
    if (!Identification_Try())
        return;
    // When nothing owns Loader_Query, the ECU identification request is built even in loader mode.
    if (link_.Loader_Mode && Loader_Query.Owned()) {
        Loader_Query();
        return;
    }
    Build_Identification(link_.Frames);
}

void Link_Supervisor::ComPortAfterOpen()
{
    Serial_Port& port = link_.ComPort;
    // A failed open arrives through the same signal and is handled as a close.
    if (!port.Port_Is_Open()) {
        ComPortAfterClose();
        return;
    }
    if (port.Port_Error() && (port.Open_Denied() || port.Open_Busy())) {
        Port_Refused(port.Open_Busy());
        return;
    }
    // Every open starts disconnected: controls off and requests cleared until instruction 71
    // declares the connection.
    Declare_Disconnected();
    link_.Link_Open = true;
    // This is set after Declare_Disconnected, which puts the configured name in the caption, so
    // the panel shows the port actually opened.
    link_.Panel_PortStatus.caption = port.Port();
    link_.Panel_PortStatus.background = Panel_Colours::Lime;
    link_.Panel_PortStatus.text = Panel_Colours::Blue;
    link_.Panels_Changed();
    Q_EMIT link_.Events.Port_Opened();
    Load_Connection_List();
}

void Link_Supervisor::Port_Refused(bool busy)
{
    // The device is there, so the port is not reported as absent: the panel
    // says why it stays closed and the message names the fix, once a port
    // and cause.
    ComPortAfterClose();
    const QString name = link_.ComPort.Port();
    // This is written after ComPortAfterClose, because its Declare_Disconnected resets this
    // caption to the configured port name.
    link_.Panel_PortStatus.caption = busy ? Port_Busy_Caption(name) : Port_Denied_Caption(name);
    link_.Panel_PortStatus.background = Panel_Colours::Red;
    link_.Panel_PortStatus.text = Panel_Colours::White;
    link_.Panels_Changed();
    // There is one list per cause, so a port first refused for permission and later found busy is
    // told once for each cause.
    QStringList& told = busy ? busy_told_ : denied_told_;
    if (told.contains(name))
        return;
    told.append(name);
    const QString path = Qt_Serial_Port::Device_Path(name);
    // For a busy port, the process tree under Proc_Root is searched for holders of the device
    // path, and this process's id is passed along.
    const QString text = busy ? Port_Busy_Message(name, Find_Port_Holders(path, Proc_Root, int(::getpid())))
                              : Port_Denied_Message(name, path, Device_Group(path));
    Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Text, text, Message_Window::Colour_Red);
}

void Link_Supervisor::ComPortAfterClose()
{
    // With Link_Open false, Frame_Exchange ignores received bytes, and its next send tries to
    // reopen the configured port instead of writing.
    link_.Link_Open = false;
    Declare_Disconnected();
    link_.Timer_Check_Tx.Set_Enabled(false);
    link_.Timer_Connect.Set_Enabled(false);
    // The send timer's reopen rule brings the port back when it is present.
    link_.Timer_Sending.Set_Enabled(true);
}

namespace {

// The request a loss cuts off: the first write still waiting, else the
// pending one.
int Loss_Request(const Link_Services& link)
{
    // Waiting requests are scanned in order. A queue with no write falls back to the pending
    // request, whatever it is.
    for (int request : link.Waiting_Requests())
        if (Request::Is_Write_Request(request))
            return request;
    return link.Pending_Request();
}

}   // namespace

void Link_Supervisor::Port_Lost()
{
    // A lost port loses the connection as surely as a silent ECU: a transfer
    // of configuration data it cuts off is told the same way.
    const bool was_connected = link_.ECU_Connected && !link_.Loader_Mode;
    const quint8 last_class = link_.Frames.Sent_Frame[0];
    const quint8 last_command = link_.Frames.Sent_Frame[1];
    const int pending = Loss_Request(link_);
    ComPortAfterClose();
    if (was_connected)
        Connection_Loss_Reactions(last_class, last_command, pending);
    if (link_.Loader_Mode)
        Q_EMIT link_.Events.Loader_Port_Lost();
    if (!(search_ && search_->Search_Window_Shown()))
        Load_Connection_List();
    link_.Timer_Connect_Stabil.Set_Enabled(false);
    // With port search on in settings, the search's port-selection timer starts looking for the
    // device again.
    if (link_.App_Settings.Search_Port && search_)
        search_->Timer_Select_ComPort.Set_Enabled(true);
}

// This runs as sequencer instruction 71. From here Timer_Connect watches for silence, and
// Timer_Check_Tx restarts the send and connection timers if they stop.
void Link_Supervisor::Declare_Connected()
{
    if (search_)
        search_->Close_Search_Window();
    link_.Timer_Check_Tx.Set_Enabled(true);
    link_.ECU_Connected = true;
    link_.Timer_Connect.Set_Enabled(true);

    link_.Panel_ConnectStatus.caption = link_.Identification.ECU_Model_Name;
    link_.Panel_ConnectStatus.background = Panel_Colours::Lime;
    link_.Panel_ConnectStatus.text = Panel_Colours::Blue;
    link_.Panel_ConnectStatus_PerCent.background = Panel_Colours::Lime;
    link_.Panel_ConnectStatus_PerCent.text = Panel_Colours::Blue;
    link_.Panel_ProtokolStatus.visible = true;
    link_.Panels_Changed();

    Q_EMIT link_.Events.Connected();
}

void Link_Supervisor::Declare_Disconnected()
{
    link_.ECU_Connected = false;
    // With Timer_Connect stopped, a link that is already disconnected raises no further timeout
    // loss.
    link_.Timer_Connect.Set_Enabled(false);

    link_.Panel_ConnectStatus.caption = Text("Not_Connect");
    link_.Panel_ConnectStatus.background = Panel_Colours::Red;
    link_.Panel_ConnectStatus.text = Panel_Colours::White;
    link_.Panel_PortStatus.caption = link_.App_Settings.Port_Name;
    link_.Panel_ConnectStatus_PerCent.background = Panel_Colours::Red;
    link_.Panel_ConnectStatus_PerCent.text = Panel_Colours::White;
    link_.Panel_ConnectStatus_PerCent.caption = QStringLiteral("0%");
    link_.Panel_ProtokolStatus.visible = false;

    link_.Enable_ECU_Controls(false);
    // Queued requests are dropped, so a reconnect starts from the connection list and not from
    // leftovers.
    link_.Clear_Requests();
    link_.Panels_Changed();
    Q_EMIT link_.Events.Disconnected();
}

void Link_Supervisor::Timer_ConnectTimer()
{
    // 5 s without a run of the sequencer, i.e. without an accepted answer.
    const quint8 last_class = link_.Frames.Sent_Frame[0];
    const quint8 last_command = link_.Frames.Sent_Frame[1];
    const int pending = Loss_Request(link_);
    // Sending stops and requests are cleared first. A link that was connected is then restarted as
    // if its port had just opened, which declares it disconnected and reloads the connection list.
    link_.Timer_Sending.Set_Enabled(false);
    link_.Clear_Requests();
    if (link_.ECU_Connected) {
        ComPortAfterOpen();
    } else if (link_.Loader_Mode) {
        Q_EMIT link_.Events.Loader_Connection_Lost();
    } else {
        Load_Connection_List();
    }
    // This runs in every branch, unlike in Port_Lost. Example: in loader mode a timeout emits
    // Loader_Connection_Lost and then Loader_Transfer_Lost.
    Connection_Loss_Reactions(last_class, last_command, pending);
}

QString Link_Supervisor::Loss_Message_Key(quint8 last_command)
{
    // Example: 0x35 gives Error_CFG_Receiv, 0x50 gives Error_CFG_Transmitt, and 0x31 and 0x40 give
    // an empty key.
    if (last_command == 0x30 || (last_command >= 0x32 && last_command <= 0x37))
        return QStringLiteral("Error_CFG_Receiv");
    if ((last_command >= 0x38 && last_command <= 0x3D) || (last_command >= 0x41 && last_command <= 0x75))
        return QStringLiteral("Error_CFG_Transmitt");
    return QString();
}

QString Link_Supervisor::Loss_Message_Key(quint8 last_command, int pending_request)
{
    // the length announcement is the first frame of the long write it announces
    const QString key = Loss_Message_Key(last_command);
    // Only an empty key is widened. Example: 0x31 last with a write pending gives
    // Error_CFG_Transmitt, while 0x35 keeps Error_CFG_Receiv even with a write pending.
    if (key.isEmpty() && (last_command == 0x23 || Request::Is_Write_Request(pending_request)))
        return QStringLiteral("Error_CFG_Transmitt");
    return key;
}

void Link_Supervisor::Connection_Loss_Reactions(quint8 last_class, quint8 last_command, int pending_request)
{
    // At every loss: a first loss during polling must not hide the
    // message of a later one during a configuration transfer.
    if (link_.Loader_Mode) {
        Q_EMIT link_.Events.Loader_Transfer_Lost();
        return;
    }
    // A loss after a frame of any class other than the ECU's shows no message outside loader mode.
    if (last_class != Frame_Exchange::Class_ECU)
        return;
    const QString key = Loss_Message_Key(last_command, pending_request);
    if (!key.isEmpty())
        Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Key, key, Message_Window::Colour_Red);
}

void Link_Supervisor::Timer_Check_TxTimer()
{
    // Each timer is enabled only when stopped, so a running one keeps its current countdown.
    if (!link_.Timer_Sending.Enabled())
        link_.Timer_Sending.Set_Enabled(true);
    if (!link_.Timer_Connect.Enabled())
        link_.Timer_Connect.Set_Enabled(true);
}

void Link_Supervisor::Load_Connection_List() { link_.Sequence.Load_Connection_List(); }

void Link_Supervisor::Start_Port_Search()
{
    if (search_)
        search_->Start_Port_Search();
}
