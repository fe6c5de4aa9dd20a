#pragma once

#include <QObject>
#include <QString>

// What happens on the link, for any number of subscribers. Emitted by the
// link layer only; everything is delivered at once, in the order of
// connection, in the user-interface thread.
class Link_Events : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // Frame exchange
    void Request_Finished();                  // a request frame is ready to go
    void Answer_Accepted(quint8 frame_class); // class, command and checksum agreed
    void ECU_Answer();                        // an accepted answer of class 0x1D
    void ECU_Answer_Overdue(int step_back);   // resend: entries the sequencer steps back
    void Loader_Answer();                     // an accepted answer of class 0xFD
    void Loader_Answer_Overdue(quint8 command);
    void Protokol_Changed();                  // the traffic lamp's colour
    void Port_Lost();

    // Connection supervision
    void Port_Opened();
    void Connected();
    void Disconnected();
    void Panels_Changed();                    // the status panels' states
    // Every control that needs a connected ECU follows `on`.
    void ECU_Controls_Enabled(bool on);
    // Loader mode: the port was lost, the 5 s limit ran out, a transfer broke off.
    void Loader_Port_Lost();
    void Loader_Connection_Lost();
    void Loader_Transfer_Lost();

    // Sequencer
    void Identified();                        // the identification block was decoded
    void Block_Written(quint8 command);       // a long write took its payload
    void Configuration_Written();             // the bookkeeping after a configuration write
    void Show_Message(int kind, const QString& text, int colour);
    void Post_Status(const QString& text, quint32 rgb);
    void Drop_Status(const QString& text);
};
