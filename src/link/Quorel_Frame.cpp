/*
 * Runs the request-answer exchange over the serial port. A builder fills Tx_Frame and calls
 * Finish_Request, which adds the checksum and arms Timer_Sending with Reply_Delay. The timer's
 * tick sends the frame, copies it to Sent_Frame and rearms the timer for the answer limit.
 * Incoming bytes stop the timer and read Rx_Expected bytes. An answer that matches the sent class
 * and command and carries a valid checksum is announced through Link_Events. A tick with nothing
 * pending resends the last request or reports it overdue so the sequencer steps back.
 */
#include "link/Quorel_Frame.h"

#include "core/Quorel_Timer.h"
#include "link/Quorel_Link_Events.h"
#include "link/Quorel_Link_State.h"
#include "link/Quorel_Serial.h"
#include "settings/Quorel_Settings.h"

#include <algorithm>
#include <cstring>

Frame_Exchange::Frame_Exchange(Serial_Port& port, Quorel_Timer& timer_sending, Quorel_Timer& timer_connect,
                               Link_Events& events, const Link_State& state, const Settings_Class& settings)
    : port_(port),
      timer_sending_(timer_sending),
      timer_connect_(timer_connect),
      events_(events),
      state_(state),
      settings_(settings)
{
    Must_Own(Port_Present.Own([](const QString& name) { return ::Port_Present(name); }), "port list");
}

quint8 Frame_Exchange::Checksum(const quint8* bytes, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    // Example: 0xFF and 0x02 sum to 0x101, which keeps 0x01.
    return quint8(sum & 0xFF);
}

QColor Frame_Exchange::Protokol_Color(Protokol_Colour c)
{
    switch (c) {
    case Protokol_Colour::Blue: return QColor(0x00, 0x00, 0xFF);
    case Protokol_Colour::Lime: return QColor(0x00, 0xFF, 0x00);
    case Protokol_Colour::None: break;
    }
    return QColor();
}

void Frame_Exchange::Set_Protokol(Protokol_Colour c)
{
    protokol_ = c;
    Q_EMIT events_.Protokol_Changed();
}

void Frame_Exchange::Port_Lost() { Q_EMIT events_.Port_Lost(); }

void Frame_Exchange::Finish_Request()
{
    Q_EMIT events_.Request_Finished();
    // Stopping and rearming makes the Reply_Delay wait start now, not from an earlier setting.
    timer_sending_.Set_Enabled(false);
    // The clamp keeps the checksum index inside Tx_Frame. Example: a length of 0 becomes 3, which
    // puts the checksum in byte 2.
    Tx_Length = std::clamp(Tx_Length, 3, Frame_Size);
    Tx_Frame[Tx_Length - 1] = Checksum(Tx_Frame.data(), Tx_Length - 1);
    timer_sending_.Set_Interval(settings_.Reply_Delay);
    timer_sending_.Set_Enabled(true);
    Tx_Pending = true;
}

void Frame_Exchange::Send_Request()
{
    Tx_Pending = false;
    // Answers are checked against Sent_Frame, and the next request takes its class byte from it.
    std::memcpy(Sent_Frame.data(), Tx_Frame.data(), size_t(Tx_Length));
    if (state_.Link_Open) {
        Set_Protokol(Protokol_Colour::Blue);
        if (port_.Port_Is_Open())
            port_.Port_Write(Sent_Frame.data(), Tx_Length);
        if (port_.Port_Error()) {
            Port_Lost();
            return;
        }
        // The answer limit counts from the last byte on the wire.
        timer_sending_.Set_Interval(Answer_Limit_Ms + Serial_Port::Wire_Time_Ms(Tx_Length));
        timer_sending_.Set_Enabled(true);
    } else {
        // With the link closed, each send tick tries to reopen the configured port instead of
        // writing.
        Reopen_Configured_Port();
    }
}

void Frame_Exchange::Reopen_Configured_Port()
{
    const QString name = settings_.Port_Name;
    // Close, rename and clearing come before the open, so an earlier error does not carry into the
    // new one.
    if (!(Port_Present.Owned() && Port_Present(name)))
        return;
    port_.Port_Close();
    port_.Set_Port(name);
    port_.Clear_Port_Error();
    port_.Port_Open();
}

void Frame_Exchange::Timer_SendingTimer()
{
    // An answer is coming in: a blocking read would hold this tick back.
    if (port_.Read_Active())
        return;

    // The reopen happens here only while Timer_Connect is off. While it runs, the tick goes on
    // with the request below despite the error.
    if (port_.Port_Error() && !timer_connect_.Enabled()) {
        Reopen_Configured_Port();
        return;
    }

    // Identification requests are rebuilt and sent without the timer being stopped, and
    // Send_Request rearms it, so they repeat every tick until the sequence moves on.
    if (Tx_Frame[1] == 0x21 || Tx_Frame[1] == 0x81) {
        if (Identification_Builder.Owned())
            Identification_Builder();
        Send_Request();
        return;
    }

    // Other requests stop the timer here. A finished request goes out once, and a tick with
    // nothing pending means the answer to the sent request is overdue.
    timer_sending_.Set_Enabled(false);
    if (Tx_Pending) {
        Send_Request();
        return;
    }

    const quint8 frame_class = Sent_Frame[0];
    const quint8 command = Sent_Frame[1];
    if (frame_class == Class_ECU) {
        // Example: an overdue 0x3A asks the sequencer to step back one entry and 0x50 two. Any
        // other ECU command is simply sent again.
        if (command == 0x23 || (command >= 0x38 && command <= 0x3D))
            Q_EMIT events_.ECU_Answer_Overdue(1);
        else if (command >= 0x41 && command <= 0x75)
            Q_EMIT events_.ECU_Answer_Overdue(2);
        else
            Send_Request();
    } else if (frame_class == Class_Loader) {
        // Other loader commands are neither resent nor reported, and the timer stays stopped.
        if (command == 0x81 || command == 0x83 || command == 0x86)
            Q_EMIT events_.Loader_Answer_Overdue(command);
    }
}

void Frame_Exchange::ComPortRxChar(int /*count*/)
{
    if (!state_.Link_Open)
        return;
    timer_sending_.Set_Enabled(false);
    // The read asks for at least one byte and never more than Frame_Size. The send timer stays
    // stopped until Answer_Read restarts it.
    port_.Port_Read(std::clamp(Rx_Expected, 1, Frame_Size), [this](const QByteArray& bytes) { Answer_Read(bytes); });
}

void Frame_Exchange::Answer_Read(const QByteArray& bytes)
{
    Rx_Length = int(bytes.size());
    std::memcpy(Rx_Frame.data(), bytes.constData(), size_t(Rx_Length));
    if (port_.Port_Error()) {
        Port_Lost();
        return;
    }
    // An answer of the wrong length skips both the check and the port clearing, but the timer
    // still restarts, so the request is treated as unanswered.
    if (Rx_Length == Rx_Expected) {
        // Example: for request 1D 21 21 21 80, an answer 1D 21 N C passes only when C is the low
        // byte of 0x1D + 0x21 + N.
        const bool accepted = Rx_Frame[0] == Sent_Frame[0] && Rx_Frame[1] == Sent_Frame[1]
            && Rx_Frame[Rx_Length - 1] == Checksum(Rx_Frame.data(), Rx_Length - 1);
        if (accepted) {
            Set_Protokol(Protokol_Colour::Lime);
            const quint8 frame_class = Rx_Frame[0];
            // Observers (the link quality) first, then the class's owner.
            if (frame_class == Class_ECU || frame_class == Class_Loader)
                Q_EMIT events_.Answer_Accepted(frame_class);
            if (frame_class == Class_ECU)
                Q_EMIT events_.ECU_Answer();
            else if (frame_class == Class_Loader)
                Q_EMIT events_.Loader_Answer();
        }
        // Both directions are cleared after every full-length answer, accepted or not.
        port_.Port_Clear(true, true);
        if (port_.Port_Error()) {
            Port_Lost();
            return;
        }
    }
    timer_sending_.Set_Enabled(true);
    After_Receive.Run();
}
