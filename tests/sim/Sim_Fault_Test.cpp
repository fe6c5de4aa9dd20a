/*
 * Switches single faults of the simulated ECU on through Set_Faults, sends the identification
 * request 0x21 and checks the damaged answer, then clears the faults and expects the good
 * four-byte answer again. Further line tests cover answering only every nth request, seeded
 * corruption of a share of answers, which the ECU counts, writes that still act while answers are
 * silenced, and a port that vanishes and comes back, including an answer that was pending when it
 * went.
 */
#include "Sim_Fixture.h"

namespace {

// One parameterized fault: its name becomes the test's name, set switches the fault on, and check
// judges the answer.
struct Fault_Case
{
    const char* name;
    std::function<void(Sim_Faults&)> set;
    std::function<void(const QByteArray&)> check;   // the answer to the identification request
};

class Fault_Test : public Sim_Line_Fixture, public ::testing::WithParamInterface<Fault_Case>
{
};

TEST_P(Fault_Test, FaultShowsAndGoesAwayWhenSwitchedOff)
{
    Set_Faults(GetParam().set);
    const QByteArray answer = Exchange(Read_Request(0x21), 4);
    GetParam().check(answer);
    // Nothing may trail the damaged answer.
    EXPECT_TRUE(Read(1).isEmpty());
    ecu->Set_Faults({});
    EXPECT_EQ(Exchange(Read_Request(0x21), 4), Frame({0x1D, 0x21, 68}));
}

// Three given bytes plus the sum byte that Frame appends, four in all.
const QByteArray good = Frame({0x1D, 0x21, 68});

INSTANTIATE_TEST_SUITE_P(
    Faults, Fault_Test,
    ::testing::Values(
        Fault_Case{"Silence", [](Sim_Faults& f) { f.Silence = true; },
                   [](const QByteArray& a) { EXPECT_TRUE(a.isEmpty()); }},
        Fault_Case{"BadChecksum", [](Sim_Faults& f) { f.Bad_Checksum = true; },
                   [](const QByteArray& a) {
                       ASSERT_EQ(a.size(), 4);
                       EXPECT_EQ(a.left(3), good.left(3));
                       // The wrong sum is the good one plus one, wrapping at 8 bits, so 0xFF
                       // becomes 0x00.
                       EXPECT_EQ(quint8(a[3]), quint8(quint8(good[3]) + 1));
                   }},
        Fault_Case{"WrongEcho", [](Sim_Faults& f) { f.Wrong_Echo = true; },
                   [](const QByteArray& a) {
                       ASSERT_EQ(a.size(), 4);
                       EXPECT_EQ(quint8(a[0]), 0x1D);
                       EXPECT_NE(quint8(a[1]), 0x21);
                       // The checksum is computed over the wrong echo, so only the echo check can
                       // catch it.
                       EXPECT_TRUE(Checksum_Ok(a)) << "only the echo is wrong";
                   }},
        Fault_Case{"ShortAnswer", [](Sim_Faults& f) { f.Short_Answer = 1; },
                   [](const QByteArray& a) { EXPECT_EQ(a, good.left(3)); }},
        Fault_Case{"DroppedBytes", [](Sim_Faults& f) { f.Drop_Every = 2; },
                   [](const QByteArray& a) { EXPECT_EQ(a, Bytes({0x1D, 68})); }}),
    [](const ::testing::TestParamInfo<Fault_Case>& info) { return std::string(info.param.name); });

using Fault_Line_Test = Sim_Line_Fixture;

TEST_F(Fault_Line_Test, AnswerEveryNthRequest)
{
    // Only every third request is answered; here that is the third of the four.
    Set_Faults([](Sim_Faults& f) { f.Answer_Every = 3; });
    EXPECT_TRUE(Exchange(Read_Request(0x21), 4).isEmpty());
    EXPECT_TRUE(Exchange(Read_Request(0x21), 4).isEmpty());
    EXPECT_EQ(Exchange(Read_Request(0x21), 4).size(), 4);
    EXPECT_TRUE(Exchange(Read_Request(0x21), 4).isEmpty());
    // requests that go unanswered still reach the ECU
    EXPECT_EQ(ecu->Frames_Accepted(), 4);
}

// Each answer of a run with a share of corrupted answers: how many were
// changed, and which ones (their order numbers).
struct Corruption_Run
{
    int changed = 0;
    std::vector<int> which;
};

// Exchanges the given number of answers with corruption switched on and compares each byte by byte
// with the good answer; at most one byte may differ, and such an answer must fail the sum check.
// The total must match the ECU's own count.
Corruption_Run Corrupt_Answers(Sim_Line_Fixture& line, int per_mille, quint32 seed, int answers)
{
    line.Set_Faults([&](Sim_Faults& f) {
        f.Corrupt_Per_Mille = per_mille;
        f.Corrupt_Seed = seed;
    });
    Corruption_Run run;
    for (int i = 0; i < answers; ++i) {
        const QByteArray a = line.Exchange(Read_Request(0x21), 4);
        EXPECT_EQ(a.size(), 4);
        int bytes_changed = 0;
        // qMin keeps the comparison inside a short answer.
        for (int k = 0; k < qMin<int>(4, int(a.size())); ++k)
            bytes_changed += a[k] != good[k];
        EXPECT_LE(bytes_changed, 1);
        if (bytes_changed == 1) {
            // one changed byte never passes the sum check
            EXPECT_FALSE(Checksum_Ok(a));
            ++run.changed;
            run.which.push_back(i);
        }
    }
    EXPECT_EQ(line.ecu->Answers_Corrupted(), run.changed);
    return run;
}

TEST_F(Fault_Line_Test, CorruptedShareOfAnswersIsSeededAndRepeatable)
{
    // 200 per mille of 200 answers means about 40 corrupted; the bounds 20..70 allow for chance.
    const Corruption_Run first = Corrupt_Answers(*this, 200, 7, 200);
    // about a fifth of them, never all or none
    EXPECT_GT(first.changed, 20);
    EXPECT_LT(first.changed, 70);

    // A fresh ECU restarts the random sequence, so the same seed must corrupt the same answers.
    Join({});   // a fresh ECU
    EXPECT_EQ(Corrupt_Answers(*this, 200, 7, 200).which, first.which) << "the same seed, the same answers";
    Join({});
    EXPECT_NE(Corrupt_Answers(*this, 200, 8, 200).which, first.which);
}

TEST_F(Fault_Line_Test, EveryAnswerCorruptedAtAThousandPerMille)
{
    EXPECT_EQ(Corrupt_Answers(*this, 1000, 1, 20).changed, 20);
}

// The mode write is applied although no answer comes back.
TEST_F(Fault_Line_Test, SilencedWritesStillTakeEffect)
{
    Set_Faults([](Sim_Faults& f) { f.Silence = true; });
    EXPECT_TRUE(Exchange(Frame({0x1D, 0x22, 0x00, 0x04}), 3).isEmpty());
    EXPECT_EQ(ecu->Work_Mode(), 4);
}

TEST_F(Fault_Line_Test, VanishingPortTakesTheLineAwayAndBringsItBack)
{
    ASSERT_TRUE(port.Present());
    Set_Faults([](Sim_Faults& f) { f.Port_Vanished = true; });
    EXPECT_FALSE(port.Present());
    // While the port is gone the write fails with a port error, and even after 500 ms nothing
    // reaches the ECU.
    Write(Read_Request(0x21));
    EXPECT_TRUE(port.Port_Error());
    clock.Advance(500);
    EXPECT_EQ(ecu->Frames_Accepted(), 0);

    Set_Faults([](Sim_Faults& f) { f.Port_Vanished = false; });
    EXPECT_TRUE(port.Present());
    // Presence alone is not enough: the port must be closed, its error cleared and the port
    // reopened before exchanges work again.
    port.Port_Close();
    port.Clear_Port_Error();
    port.Port_Open();
    ASSERT_FALSE(port.Port_Error());
    EXPECT_EQ(Exchange(Read_Request(0x21), 4), good);
}

TEST_F(Fault_Line_Test, AnswerPendingWhenThePortVanishesIsLost)
{
    Sim_Ecu_Config config;
    config.Latency_Ms = 50;
    // The 50 ms latency leaves a window in which the request is in but the answer is not yet out.
    Join(config);
    int presence_calls = 0;
    QObject::connect(&*ecu, &Ecu_Simulator::Presence_Changed, [&](bool) { ++presence_calls; });
    Write(Read_Request(0x21));
    clock.Advance(20);   // request is in, answer not yet out
    EXPECT_EQ(ecu->Frames_Accepted(), 1);
    Set_Faults([](Sim_Faults& f) { f.Port_Vanished = true; });
    Set_Faults([](Sim_Faults& f) { f.Port_Vanished = true; });   // no change, no call
    Set_Faults([](Sim_Faults& f) { f.Port_Vanished = false; });
    clock.Advance(200);
    EXPECT_EQ(ecu->Answers_Sent(), 0);
    // Presence_Changed fires only on a real change, once when the port vanishes and once when it
    // returns, and the answer pending at that moment is never sent.
    EXPECT_EQ(presence_calls, 2);
}

}
