/*
 * Shared fixtures for the link tests: a scripted far end on the virtual line, byte helpers, and
 * Frame_Rig, which wires one Frame_Exchange to a virtual port, its two timers, link events, link
 * state and settings. Frame_Rig turns Link_Events signals into counters and lists and installs its
 * own port-presence and identification owners. It routes the port's receive event to the exchange
 * and opens the port last in its constructor. Tests then hand requests to Prepare and advance the
 * shared virtual clock, which decides all timing.
 */
#pragma once

#include "core/Quorel_Clock.h"
#include "core/Quorel_Timer.h"
#include "link/Quorel_Frame.h"
#include "link/Quorel_Link_Events.h"
#include "link/Quorel_Link_State.h"
#include "link/Quorel_Serial_Virtual.h"
#include "settings/Quorel_Settings.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <functional>
#include <vector>

// A far end that collects what the program sends and answers on demand.
struct Scripted_Peer : Serial_Peer
{
    // Both references must outlive the peer.
    Quorel_Clock& clock;
    Virtual_Serial_Port& line;
    QByteArray received;
    std::vector<qint64> byte_times;
    // Called with every byte; may answer through line.Send_To_Host.
    std::function<void(Scripted_Peer&)> on_byte;

    // Attaching in the constructor routes every host write to Byte_From_Host.
    Scripted_Peer(Quorel_Clock& c, Virtual_Serial_Port& l) : clock(c), line(l) { line.Attach(this); }
    void Byte_From_Host(quint8 byte) override
    {
        // The byte is added before on_byte runs, so received.size() == 5 means the fifth byte has
        // just arrived.
        received.append(char(byte));
        byte_times.push_back(clock.Now_Ms());
        if (on_byte)
            on_byte(*this);
    }
};

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    // Each value is cut to its low 8 bits, so 0xFD and 0xFF give single bytes.
    for (int v : values)
        out.append(char(quint8(v)));
    return out;
}

inline QByteArray With_Checksum(QByteArray frame)
{
    // The checksum covers every byte present; frame is taken by value, so the caller's array is
    // unchanged.
    frame.append(char(Frame_Exchange::Checksum(reinterpret_cast<const quint8*>(frame.constData()), int(frame.size()))));
    return frame;
}

// Frame exchange on a virtual line with its two timers, as the link wires
// it, and a sequencer stand-in that counts its runs.
struct Frame_Rig
{
    // Declaration order matters: settings needs dir's path, the port and timers need clock, frames
    // needs all that precede it, and peer attaches to port.
    QTemporaryDir dir;
    Virtual_Clock clock;
    Virtual_Serial_Port port{clock};
    Quorel_Timer timer_sending{clock, "Timer_Sending", 100, false};
    Quorel_Timer timer_connect{clock, "Timer_Connect", 5000, false};
    Link_Events events;
    Link_State state;
    Settings_Class settings{dir.path(), "QuorelGAS"};
    Frame_Exchange frames{port, timer_sending, timer_connect, events, state, settings};
    Scripted_Peer peer{clock, port};

    // References into state and settings, so assigning them changes what the exchange reads.
    bool& link_open = state.Link_Open;
    int& reply_delay = settings.Reply_Delay;
    // What the installed presence check returns; it does not affect the virtual line's own
    // Set_Present.
    bool present = true;
    int sequencer_runs = 0;
    int sequencer_stops = 0;
    std::vector<int> step_backs;
    std::vector<quint8> loader_overdue;
    int ports_lost = 0;
    int quality_answers = 0;
    int identification_builds = 0;
    // Kept so that Listen_Rx can drop the previous listener.
    QMetaObject::Connection rx_listener;

    Frame_Rig()
    {
        port.Set_Port("ttyVIRT0");
        link_open = true;
        // Reply_Delay 60 is why first writes in these tests fall at 60 ms.
        reply_delay = 60;
        settings.Port_Name = "ttyVIRT0";
        // The existing owner is released first so that Own can install the rig's check.
        frames.Port_Present.Release();
        [[maybe_unused]] const bool present_owned = frames.Port_Present.Own([this](const QString&) { return present; });
        QObject::connect(&events, &Link_Events::Request_Finished, [this]() { ++sequencer_stops; });
        QObject::connect(&events, &Link_Events::ECU_Answer, [this]() { ++sequencer_runs; });
        QObject::connect(&events, &Link_Events::ECU_Answer_Overdue, [this](int n) { step_backs.push_back(n); });
        QObject::connect(&events, &Link_Events::Loader_Answer_Overdue,
                         [this](quint8 c) { loader_overdue.push_back(c); });
        QObject::connect(&events, &Link_Events::Port_Lost, [this]() { ++ports_lost; });
        QObject::connect(&events, &Link_Events::Answer_Accepted, [this]() { ++quality_answers; });
        // Counts each build and prepares the identification request, with Rx_Expected 4.
        [[maybe_unused]] const bool owned = frames.Identification_Builder.Own([this]() {
            ++identification_builds;
            Prepare(Bytes({0x1D, 0x21, 0x21, 0x21}), 4);
        });
        // Each sending tick goes straight to Timer_SendingTimer.
        timer_sending.Set_Handler([this]() { frames.Timer_SendingTimer(); });
        Listen_Rx([this](int n) { frames.ComPortRxChar(n); });
        // Opened only after every handler is connected.
        port.Port_Open();
    }

    // The receive event goes to listener alone, in place of the frame exchange.
    void Listen_Rx(std::function<void(int)> listener)
    {
        // Dropping the old connection leaves exactly one receiver of Rx_Char.
        QObject::disconnect(rx_listener);
        rx_listener = QObject::connect(&port, &Serial_Port::Rx_Char, std::move(listener));
    }

    // A hook that runs after every receive event, active from now on.
    void Add_Receive_Hook(std::function<void()> hook)
    {
        // The hook uses the Oscilloscope slot; the registration result is not checked.
        [[maybe_unused]] const bool registered = frames.After_Receive.Register(Receive_Hook::Oscilloscope, std::move(hook));
        frames.After_Receive.Set_Active(Receive_Hook::Oscilloscope, true);
    }

    // A request builder: fills Tx_Frame (without checksum) and finishes it.
    void Prepare(const QByteArray& body, int rx_expected)
    {
        // Bytes are copied from index 0 with no checksum.
        for (int i = 0; i < body.size(); ++i)
            frames.Tx_Frame[size_t(i)] = quint8(body[i]);
        // One past the body, leaving the last position for the checksum that the written frames
        // show Finish_Request adds.
        frames.Tx_Length = int(body.size()) + 1;
        frames.Rx_Expected = rx_expected;
        frames.Finish_Request();
    }

    // Stamps in the order the port recorded the writes.
    std::vector<qint64> Write_Times() const
    {
        std::vector<qint64> t;
        for (const auto& w : port.Writes())
            t.push_back(w.time_ms);
        return t;
    }
};
