// Frame acceptance: the exchange engine on a virtual line and the virtual
// clock, with a far end that answers whatever the input says, whenever it
// says, in pieces. The input is a script of steps after a few settings.
#include "Fuzz_Input.h"

#include "core/Quorel_Clock.h"
#include "core/Quorel_Timer.h"
#include "link/Quorel_Frame.h"
#include "link/Quorel_Link_Events.h"
#include "link/Quorel_Link_State.h"
#include "link/Quorel_Serial_Virtual.h"
#include "settings/Quorel_Settings.h"

#include <cstring>

namespace {

struct Silent_Peer : Serial_Peer
{
    int bytes = 0;
    void Byte_From_Host(quint8) override { ++bytes; }
};

struct Rig
{
    Virtual_Clock clock;
    Virtual_Serial_Port port{clock};
    Quorel_Timer timer_sending{clock, "Timer_Sending", 100, false};
    Quorel_Timer timer_connect{clock, "Timer_Connect", 5000, false};
    Link_Events events;
    Link_State state;
    Settings_Class settings{QStringLiteral("/nonexistent"), QStringLiteral("QuorelGAS")};
    Frame_Exchange frames{port, timer_sending, timer_connect, events, state, settings};
    Silent_Peer peer;
    bool present = true;
    int accepted = 0;
    QByteArray last_request;   // body without checksum
    int last_expected = 0;

    Rig()
    {
        port.Attach(&peer);
        port.Set_Port(QStringLiteral("ttyVIRT0"));
        settings.Port_Name = QStringLiteral("ttyVIRT0");
        state.Link_Open = true;
        frames.Port_Present.Release();
        Must_Own(frames.Port_Present.Own([this](const QString&) { return present; }), "port list");
        timer_sending.Set_Handler([this]() { frames.Timer_SendingTimer(); });
        QObject::connect(&port, &Serial_Port::Rx_Char, [this](int n) { frames.ComPortRxChar(n); });
        // What the sequencer and the boot-loader handling rely on: an
        // accepted answer has the expected length, echoes the request and
        // sums up.
        auto check = [this]() {
            ++accepted;
            const int n = frames.Rx_Expected;
            FUZZ_CHECK(n >= 3 && n <= Frame_Exchange::Frame_Size && frames.Rx_Length == n);
            FUZZ_CHECK(frames.Rx_Frame[0] == frames.Sent_Frame[0] && frames.Rx_Frame[1] == frames.Sent_Frame[1]);
            FUZZ_CHECK(frames.Rx_Frame[size_t(n - 1)] == Frame_Exchange::Checksum(frames.Rx_Frame.data(), n - 1));
        };
        QObject::connect(&events, &Link_Events::ECU_Answer, check);
        QObject::connect(&events, &Link_Events::Loader_Answer, check);
        // A resend after a step back builds the same request again.
        QObject::connect(&events, &Link_Events::ECU_Answer_Overdue, [this](int) { Prepare(last_request, last_expected); });
        QObject::connect(&events, &Link_Events::Port_Lost, [this]() { state.Link_Open = false; });
        port.Port_Open();
    }

    void Prepare(const QByteArray& body, int rx_expected)
    {
        last_request = body;
        last_expected = rx_expected;
        std::memcpy(frames.Tx_Frame.data(), body.constData(), size_t(body.size()));
        frames.Tx_Length = int(body.size()) + 1;
        frames.Rx_Expected = rx_expected;
        frames.Finish_Request();
    }
};

QByteArray With_Checksum(QByteArray frame)
{
    frame.append(char(Frame_Exchange::Checksum(reinterpret_cast<const quint8*>(frame.constData()), int(frame.size()))));
    return frame;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_Input input(data, size);
    Rig rig;
    rig.settings.Reply_Delay = 1 + input.Byte() * 4;

    auto request = [&]() {
        const std::uint8_t kind = input.Byte();
        QByteArray body;
        body.append(char(kind & 1 ? Frame_Exchange::Class_Loader : Frame_Exchange::Class_ECU));
        body.append(char(input.Byte()));
        const int extra = input.Byte() % 64;
        for (int i = 0; i < extra; ++i)
            body.append(char(i));
        // Mostly the lengths the command set uses; now and then any a
        // builder could set, beyond the buffer too.
        const int expected = 3 + (kind & 2 ? input.Word() % (Frame_Exchange::Frame_Size + 8) : input.Byte() % 80);
        rig.Prepare(body, expected);
    };
    request();

    int steps = 0;
    while (!input.Empty() && steps++ < 256) {
        switch (input.Byte() % 8) {
        case 0:   // the far end answers: a piece of a frame, or garbage
        case 1: {
            rig.port.Send_To_Host(input.Take(input.Byte()));
            break;
        }
        case 2: {   // a whole valid answer to what was sent, maybe cut short
            QByteArray answer;
            answer.append(char(rig.frames.Sent_Frame[0]));
            answer.append(char(rig.frames.Sent_Frame[1]));
            const int body = std::max(0, std::min(rig.frames.Rx_Expected, Frame_Exchange::Frame_Size) - 3);
            answer.append(input.Take(size_t(body)));
            answer.resize(2 + body, '\0');
            answer = With_Checksum(answer);
            answer.truncate(answer.size() - (input.Byte() % 4 == 0 ? input.Byte() % 4 : 0));
            rig.port.Send_To_Host(answer);
            break;
        }
        case 3:
            rig.clock.Advance(input.Byte());
            break;
        case 4:
            rig.clock.Advance(input.Word());
            break;
        case 5:
            request();
            break;
        case 6: {   // the line goes away, or comes back
            const bool present = input.Flag();
            rig.present = present;
            rig.port.Set_Present(present);
            if (!present)
                rig.port.Set_Port_Error();
            break;
        }
        case 7:   // the connection supervision closes and opens the link
            rig.state.Link_Open = input.Flag();
            break;
        }
    }
    rig.clock.Advance(6000);
    return 0;
}
