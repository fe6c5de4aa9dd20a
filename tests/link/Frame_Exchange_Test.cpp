/*
 * Tests Frame_Exchange on its own in a Frame_Rig: the checksum, when a finished request is
 * written, and how answers are accepted or rejected. It also covers resends and overdue handling,
 * port loss and reopening. Each test hands a request body to Prepare, lets the scripted peer
 * answer when the request's last byte arrives and advances the virtual clock. It then checks the
 * timestamped writes and the counters the rig keeps from Link_Events signals. A 506 ms gap between
 * writes recurs as the interval at which an unanswered request is sent again.
 */
#include "Frame_Test_Support.h"

#include <gtest/gtest.h>

namespace {

TEST(Frame_Exchange_Test, ChecksumIsTheByteSum)
{
    const quint8 frame[] = {0x1D, 0x31, 0x31, 0x31};
    // 0x1D + 3 * 0x31 = 29 + 147 = 176 = 0xB0.
    EXPECT_EQ(Frame_Exchange::Checksum(frame, 4), 0xB0);
    const quint8 wraps[] = {0xFF, 0xFF, 0x03};
    // 0xFF + 0xFF + 0x03 = 0x201, and only the low 8 bits, 0x01, are kept.
    EXPECT_EQ(Frame_Exchange::Checksum(wraps, 3), 0x01);
}

TEST(Frame_Exchange_Test, FinishedRequestGoesOutAfterTheReplyDelay)
{
    // Two delays show that the write time follows Reply_Delay rather than a fixed value.
    for (int delay : {60, 200}) {
        Frame_Rig rig;
        rig.reply_delay = delay;
        rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 10);
        // Finish_Request marks the request pending and emits Request_Finished once, before
        // anything is written.
        EXPECT_TRUE(rig.frames.Tx_Pending);
        EXPECT_EQ(rig.sequencer_stops, 1);
        rig.clock.Advance(delay - 1);
        EXPECT_TRUE(rig.port.Writes().empty()) << "delay " << delay;
        rig.clock.Advance(1);
        ASSERT_EQ(rig.port.Writes().size(), 1u) << "delay " << delay;
        // The virtual clock starts at zero, so the stamp equals the delay.
        EXPECT_EQ(rig.port.Writes()[0].time_ms, delay);
        EXPECT_EQ(rig.port.Writes()[0].bytes, Bytes({0x1D, 0x31, 0x31, 0x31, 0xB0}));
        EXPECT_FALSE(rig.frames.Tx_Pending);
        // Blue means a request is out and its answer is awaited.
        EXPECT_EQ(rig.frames.Protokol(), Frame_Exchange::Protokol_Colour::Blue);
    }
}

TEST(Frame_Exchange_Test, AcceptedAnswerRunsTheSequencerAndPaintsLime)
{
    Frame_Rig rig;
    // Ten bytes plus the checksum make 11, matching Rx_Expected 11, so the read ends on length.
    const QByteArray answer = With_Checksum(Bytes({0x1D, 0x33, 1, 2, 3, 4, 5, 6, 7, 8}));
    rig.peer.on_byte = [&](Scripted_Peer& p) {
        if (p.received.size() == 5)
            p.line.Send_To_Host(answer);
    };
    rig.Prepare(Bytes({0x1D, 0x33, 0x33, 0x33}), 11);
    rig.clock.Advance(200);
    EXPECT_EQ(rig.sequencer_runs, 1);
    EXPECT_EQ(rig.quality_answers, 1);
    EXPECT_EQ(rig.frames.Protokol(), Frame_Exchange::Protokol_Colour::Lime);
    // The accepted answer is kept in Rx_Frame byte for byte, checksum included.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(rig.frames.Rx_Frame.data()), 11), answer);
    EXPECT_EQ(rig.port.Writes().size(), 1u);
}

// Every kind of bad answer is dropped and the same request goes out again
// 500 ms (plus the request's own wire time) after the answer was read.
struct Bad_Answer
{
    // Labels the failure messages of each case.
    const char* what;
    QByteArray answer;
};

class Frame_Bad_Answer_Test : public ::testing::TestWithParam<Bad_Answer>
{
};

TEST_P(Frame_Bad_Answer_Test, IsDroppedAndTheRequestRepeated)
{
    const Bad_Answer& c = GetParam();
    Frame_Rig rig;
    // Set by the receive hook, so it marks the end of the read, not the arrival of the bytes.
    qint64 answer_done = -1;
    int answers_sent = 0;
    rig.peer.on_byte = [&](Scripted_Peer& p) {
        // Only the first request is answered; the repeat stays unanswered.
        if (p.received.size() == 5 && answers_sent++ == 0)
            p.line.Send_To_Host(c.answer);
    };
    int hook_runs = 0;
    rig.Add_Receive_Hook([&]() {
        ++hook_runs;
        answer_done = rig.clock.Now_Ms();
    });
    // Rx_Expected 6 is what a well-formed answer would be here: five bytes plus the checksum.
    rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 6);
    rig.clock.Advance(2000);
    EXPECT_EQ(rig.sequencer_runs, 0) << c.what;
    // One answer was sent, so one hook run shows that rejection still passes through the hooks.
    EXPECT_EQ(hook_runs, 1) << "receive hooks run for rejected answers too: " << c.what;
    ASSERT_GE(rig.port.Writes().size(), 2u) << c.what;
    const auto& second = rig.port.Writes()[1];
    EXPECT_EQ(second.bytes, rig.port.Writes()[0].bytes) << c.what;
    // The gap is counted from the end of the read, as the hook recorded it.
    EXPECT_EQ(second.time_ms - answer_done, 500 + Serial_Port::Wire_Time_Ms(5)) << c.what;
    EXPECT_EQ(rig.frames.Protokol(), Frame_Exchange::Protokol_Colour::Blue) << c.what;
}

// The cases: last byte 0x55 is not the byte sum; 0x32 does not echo command 0x31; 0xFD is a
// different first byte; and four bytes arrive where six are expected.
INSTANTIATE_TEST_SUITE_P(
    Answers, Frame_Bad_Answer_Test,
    ::testing::Values(Bad_Answer{"checksum off by one", Bytes({0x1D, 0x31, 1, 2, 3, 0x55})},
                      Bad_Answer{"wrong command echo", With_Checksum(Bytes({0x1D, 0x32, 1, 2, 3}))},
                      Bad_Answer{"wrong class", With_Checksum(Bytes({0xFD, 0x31, 1, 2, 3}))},
                      Bad_Answer{"short answer", With_Checksum(Bytes({0x1D, 0x31, 1}))}));

// Ten bytes are expected but only three arrive, with no checksum, so the read can end only on a
// pause in the input.
TEST(Frame_Exchange_Test, ShortAnswerEndsAfterTheInterByteGap)
{
    Frame_Rig rig;
    qint64 last_byte = -1, read_done = -1;
    rig.peer.on_byte = [&](Scripted_Peer& p) {
        if (p.received.size() == 5)
            p.line.Send_To_Host(Bytes({0x1D, 0x31, 0x00}));
    };
    // Stamps each receive event and then forwards it, so last_byte holds the time of the latest
    // event.
    rig.Listen_Rx([&](int n) {
        last_byte = rig.clock.Now_Ms();
        rig.frames.ComPortRxChar(n);
    });
    rig.Add_Receive_Hook([&]() { read_done = rig.clock.Now_Ms(); });
    rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 10);
    rig.clock.Advance(1000);
    // the first byte raises the event; the last of three arrives ~2 ms later
    EXPECT_EQ(rig.frames.Rx_Length, 3);
    // The read ends about 302 ms after that event, within 2 ms.
    EXPECT_NEAR(double(read_done - last_byte), 302.0, 2.0);
}

TEST(Frame_Exchange_Test, UnansweredRequestIsRepeatedUntilTheSupervisorStepsIn)
{
    Frame_Rig rig;
    rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 10);
    // The first write is at 60 ms and five repeats follow 506 ms apart: 60 + 5 * 506 = 2590 ms
    // gives six writes.
    rig.clock.Advance(60 + 5 * 506);
    const auto t = rig.Write_Times();
    ASSERT_EQ(t.size(), 6u);
    for (size_t i = 1; i < t.size(); ++i)
        EXPECT_EQ(t[i] - t[i - 1], 506);
    // Each repeat is byte for byte the first request, checksum included.
    for (const auto& w : rig.port.Writes())
        EXPECT_EQ(w.bytes, Bytes({0x1D, 0x31, 0x31, 0x31, 0xB0}));
}

TEST(Frame_Exchange_Test, LongWriteIsAcknowledgedWhenTheAckComesAfterTheLastByte)
{
    // 735 bytes take 766 ms on the wire: the 500 ms limit must count from the
    // last byte, or the acknowledgement could never be waited for.
    Frame_Rig rig;
    QByteArray body = Bytes({0x1D, 0x3D});
    // Two header bytes and 732 filler bytes make 734, so 735 go on the wire with the checksum.
    body.append(QByteArray(732, char(0x11)));
    rig.peer.on_byte = [&](Scripted_Peer& p) {
        // The peer waits 20 ms after the last byte, well inside the 500 ms limit.
        if (p.received.size() == 735)
            p.clock.Call_After(20, [&]() { p.line.Send_To_Host(With_Checksum(Bytes({0x1D, 0x3D}))); });
    };
    rig.Prepare(body, 3);
    // 60 ms delay, 766 ms on the wire and 100 ms margin: 926 ms in all.
    rig.clock.Advance(60 + 766 + 100);
    EXPECT_EQ(rig.port.Writes().size(), 1u);
    EXPECT_EQ(rig.sequencer_runs, 1);
    // No ECU_Answer_Overdue was raised, so the answer beat the limit.
    EXPECT_TRUE(rig.step_backs.empty());
}

struct Overdue_Case
{
    // First byte of the request body.
    quint8 frame_class;
    quint8 command;
    // The argument expected in ECU_Answer_Overdue.
    int step_back;        // 0: none
    // Whether a second, identical write is expected.
    bool resend_same;
    // Whether Loader_Answer_Overdue is expected, carrying the command.
    bool loader;
};

class Frame_Overdue_Test : public ::testing::TestWithParam<Overdue_Case>
{
};

TEST_P(Frame_Overdue_Test, FollowsTheResendTable)
{
    const Overdue_Case& c = GetParam();
    Frame_Rig rig;
    // Rx_Expected 3 is never answered, and 60 + 506 ms covers the first write and the first
    // overdue tick.
    rig.Prepare(Bytes({c.frame_class, c.command, 0, 0}), 3);
    rig.clock.Advance(60 + 506);
    EXPECT_EQ(rig.port.Writes().size(), c.resend_same ? 2u : 1u);
    if (c.step_back)
        EXPECT_EQ(rig.step_backs, std::vector<int>{c.step_back});
    else
        EXPECT_TRUE(rig.step_backs.empty());
    if (c.loader)
        EXPECT_EQ(rig.loader_overdue, std::vector<quint8>{c.command});
    else
        EXPECT_TRUE(rig.loader_overdue.empty());
}

// Class 0x1D with 0x23, 0x38 or 0x3D steps back 1, and with 0x41 or 0x75 steps back 2. With 0x31,
// 0x76 or 0x22 the same request is resent. Class 0xFD reports 0x83 and 0x86 to the loader, while
// 0xFD 0x84 and class 0x55 cause neither a resend nor a signal.
INSTANTIATE_TEST_SUITE_P(
    Table, Frame_Overdue_Test,
    ::testing::Values(Overdue_Case{0x1D, 0x23, 1, false, false}, Overdue_Case{0x1D, 0x38, 1, false, false},
                      Overdue_Case{0x1D, 0x3D, 1, false, false}, Overdue_Case{0x1D, 0x41, 2, false, false},
                      Overdue_Case{0x1D, 0x75, 2, false, false}, Overdue_Case{0x1D, 0x31, 0, true, false},
                      Overdue_Case{0x1D, 0x76, 0, true, false}, Overdue_Case{0x1D, 0x22, 0, true, false},
                      Overdue_Case{0xFD, 0x83, 0, false, true}, Overdue_Case{0xFD, 0x86, 0, false, true},
                      Overdue_Case{0xFD, 0x84, 0, false, false}, Overdue_Case{0x55, 0x31, 0, false, false}));

// The rig's identification builder counts its calls and prepares the request again; it runs on the
// first tick and on each repeat, and the rebuilt frame is the same.
TEST(Frame_Exchange_Test, UnansweredIdentificationIsRebuiltAtEveryTick)
{
    Frame_Rig rig;
    rig.Prepare(Bytes({0x1D, 0x21, 0x21, 0x21}), 4);
    rig.clock.Advance(60);
    ASSERT_EQ(rig.port.Writes().size(), 1u);
    EXPECT_EQ(rig.identification_builds, 1) << "the first tick builds it afresh too (the port search counts tries)";
    rig.clock.Advance(506);
    EXPECT_EQ(rig.identification_builds, 2);
    ASSERT_EQ(rig.port.Writes().size(), 2u);
    EXPECT_EQ(rig.port.Writes()[1].bytes, Bytes({0x1D, 0x21, 0x21, 0x21, 0x80}));
}

TEST(Frame_Exchange_Test, ReceiveWhileLinkClosedReadsNothing)
{
    Frame_Rig rig;
    // With the link closed, the three bytes below must stay unread in the port.
    rig.link_open = false;
    int hooks = 0;
    rig.Add_Receive_Hook([&]() { ++hooks; });
    rig.port.Send_To_Host(Bytes({1, 2, 3}));
    rig.clock.Advance(50);
    EXPECT_EQ(rig.port.Bytes_Waiting(), 3);
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(rig.frames.Rx_Length, 0);
}

TEST(Frame_Exchange_Test, ClosedLinkReopensThePresentPortInsteadOfWriting)
{
    Frame_Rig rig;
    // With the link closed and the port in error, the tick reopens the port instead of writing,
    // and the reopen clears the error.
    rig.link_open = false;
    const int opens = rig.port.Open_Count();
    rig.port.Set_Port_Error();
    rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 10);
    rig.clock.Advance(60);
    EXPECT_TRUE(rig.port.Writes().empty());
    EXPECT_EQ(rig.port.Open_Count(), opens + 1);
    EXPECT_FALSE(rig.port.Port_Error());

    // Only the presence check now reports absence; a second tick makes no further open.
    rig.present = false;
    rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 10);
    rig.clock.Advance(60);
    EXPECT_EQ(rig.port.Open_Count(), opens + 1) << "an absent port is not reopened";
}

TEST(Frame_Exchange_Test, WriteOnVanishedPortIsAPortLoss)
{
    Frame_Rig rig;
    // The rig's check still reports presence, but the virtual line is gone, so the write marks a
    // port error and emits Port_Lost once.
    rig.port.Set_Present(false);
    rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 10);
    rig.clock.Advance(60);
    EXPECT_TRUE(rig.port.Port_Error());
    EXPECT_EQ(rig.ports_lost, 1);
}

TEST(Frame_Exchange_Test, PortErrorTickReopensOnlyWithoutTheConnectTimer)
{
    Frame_Rig rig;
    rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 10);
    rig.clock.Advance(60);
    rig.port.Set_Port_Error();
    // While Timer_Connect runs, the sending tick leaves the port in error.
    rig.timer_connect.Set_Enabled(true);
    const int opens = rig.port.Open_Count();
    rig.clock.Advance(506);
    EXPECT_EQ(rig.port.Open_Count(), opens) << "Timer_Connect on: the supervisor decides";
    rig.timer_connect.Set_Enabled(false);
    // Enabled so that another sending tick comes after Timer_Connect is off.
    rig.timer_sending.Set_Enabled(true);
    rig.clock.Advance(506);
    EXPECT_EQ(rig.port.Open_Count(), opens + 1);
    EXPECT_FALSE(rig.port.Port_Error());
}

TEST(Frame_Exchange_Test, DialogueContinuesWithTheNextRequestAfterAnAnswer)
{
    Frame_Rig rig;
    rig.peer.on_byte = [&](Scripted_Peer& p) {
        // Every fifth byte ends a request, so each request gets a four-byte answer (three bytes
        // plus checksum), matching Rx_Expected 4.
        if (p.received.size() % 5 == 0)
            p.line.Send_To_Host(With_Checksum(Bytes({0x1D, 0x31, 9})));
    };
    // Each accepted answer prepares the next request, so exchanges follow one another without a
    // timer.
    QObject::connect(&rig.events, &Link_Events::ECU_Answer,
                     [&]() { rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 4); });
    rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 4);
    rig.clock.Advance(1000);
    // each exchange: 60 ms delay + 5 bytes out + 4 bytes back (about 70 ms)
    EXPECT_GE(rig.sequencer_runs, 13);
    EXPECT_LE(rig.sequencer_runs, 15);
    const auto t = rig.Write_Times();
    for (size_t i = 1; i < t.size(); ++i)
        EXPECT_LT(t[i] - t[i - 1], 100) << "no resend in a working dialogue";
}

} // namespace
