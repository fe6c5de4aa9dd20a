#pragma once

#include "core/Quorel_Owner.h"
#include "link/Quorel_Receive_Hooks.h"

#include <QColor>
#include <QString>

#include <array>
#include <functional>

class Link_Events;
class Quorel_Timer;
class Serial_Port;
class Settings_Class;
class Link_State;

// The request-answer dialogue with the ECU: one request outstanding, written
// "Reply_Delay" after it was finished, answered within 500 ms of its last
// byte leaving the line, accepted by class, command and checksum, and
// resent until the connection supervision gives up.
class Frame_Exchange
{
public:
    static constexpr int Frame_Size = 1024;
    static constexpr int Answer_Limit_Ms = 500;
    static constexpr quint8 Class_ECU = 0x1D;
    static constexpr quint8 Class_Loader = 0xFD;

    enum class Protokol_Colour { None, Blue, Lime };

    // Tells its neighbours through `events`; reads "Link_Open" from `state`
    // and "Reply_Delay" and "Port_Name" from `settings`.
    Frame_Exchange(Serial_Port& port, Quorel_Timer& timer_sending, Quorel_Timer& timer_connect, Link_Events& events,
                   const Link_State& state, const Settings_Class& settings);

    // Rebuilds the identification request before it is sent again (the
    // connection supervision; the boot-loader query in loader mode). Unowned,
    // the prepared request goes out as it is.
    Owner_Slot<void()> Identification_Builder;
    // Whether a port of that name is on the machine; owned by the system's
    // port list, tests replace it.
    Owner_Slot<bool(const QString&)> Port_Present;

    std::array<quint8, Frame_Size> Tx_Frame{};
    std::array<quint8, Frame_Size> Sent_Frame{};
    std::array<quint8, Frame_Size> Rx_Frame{};
    int Tx_Length = 0;
    int Rx_Expected = 0;
    int Rx_Length = 0;   // bytes of Rx_Frame filled by the last read
    bool Tx_Pending = false;

    // Run after every receive event handled while the port is usable,
    // accepted or not.
    Receive_Hooks After_Receive;

    void Finish_Request();
    void Send_Request();
    void Timer_SendingTimer();
    void ComPortRxChar(int count);

    Protokol_Colour Protokol() const { return protokol_; }
    void Set_Protokol(Protokol_Colour c);
    static QColor Protokol_Color(Protokol_Colour c);

    // 8-bit sum of the first count bytes.
    static quint8 Checksum(const quint8* bytes, int count);

private:
    void Answer_Read(const QByteArray& bytes);
    void Reopen_Configured_Port();
    void Port_Lost();

    Serial_Port& port_;
    Quorel_Timer& timer_sending_;
    Quorel_Timer& timer_connect_;
    Link_Events& events_;
    const Link_State& state_;
    const Settings_Class& settings_;
    Protokol_Colour protokol_ = Protokol_Colour::None;
};
