#pragma once

#include "core/Quorel_Owner.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Link_Services;
class Port_Search;

// Decides when the program is connected to an ECU: reacts to the port
// opening, closing and getting lost, declares the connection made
// (instruction 71) and lost (5 s without an accepted answer), and keeps
// the port and connection panels up to date. Installs the handlers of
// Timer_Connect and Timer_Check_Tx, owns instruction 71 and the rebuilding
// of the identification request, and tells the rest through the link's
// events. `search` may be null (no automatic port search).
class Link_Supervisor : public QObject
{
public:
    Link_Supervisor(Link_Services& link, Port_Search* search);
    ~Link_Supervisor() override;
    Link_Supervisor(const Link_Supervisor&) = delete;
    Link_Supervisor& operator=(const Link_Supervisor&) = delete;

    void ComPortAfterOpen();
    void ComPortAfterClose();
    void Port_Lost();
    void Declare_Connected();
    void Declare_Disconnected();
    void Timer_ConnectTimer();
    void Timer_Check_TxTimer();
    // Starts the dialogue on a fresh port: the identification request goes
    // out after "Reply_Delay".
    void Load_Connection_List();
    void Start_Port_Search();

    // The request a loss of connection interrupted: what the message says.
    // Empty when the loss needs no message.
    static QString Loss_Message_Key(quint8 last_command);
    // The same with the request that was waiting to be taken: a write
    // posted but not yet begun is cut off as well, and so is one whose
    // length announcement (0x23) was the last frame.
    static QString Loss_Message_Key(quint8 last_command, int pending_request);

    // The identification request in loader mode: the boot loader's query.
    Owner_Slot<void()> Loader_Query;
    // Counts one identification try of the port search's current candidate
    // while its window is shown. False when the search moved on to the next
    // candidate, whose opening has built its own request.
    bool Identification_Try();
    // The boot loader answered: the port search's window closes.
    void Close_Search_Window();

    // Ports refused for lack of permission, and ports held by another
    // program, whose message was shown.
    const QStringList& Denied_Ports_Told() const { return denied_told_; }
    const QStringList& Busy_Ports_Told() const { return busy_told_; }

    // Where the processes are listed when a busy port's holder is looked for.
    QString Proc_Root = QStringLiteral("/proc");

private:
    void Port_Refused(bool busy);
    void Build_Identification_Request();
    void Connection_Loss_Reactions(quint8 last_class, quint8 last_command, int pending_request);

    Link_Services& link_;
    Port_Search* search_;
    QStringList denied_told_;
    QStringList busy_told_;
};
