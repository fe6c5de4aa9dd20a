/*
 * Checks the idle hold in two ways: directly on a Sim_Idle_Hold, by feeding it mode bytes and
 * reading its state, and over the simulated line. On the line, work-mode requests (1D 22 mask
 * mode) stop the drive cycle at idle, and a fault switch blanks the petrol times in the live data.
 * Request_Mode and Poll wrap the exchanges so each step waits on the virtual clock.
 */
#include "Sim_Fixture.h"

#include "sim/Quorel_Sim_Idle_Hold.h"

namespace {

// Bytes of a live-data answer: petrol time of injector i (1-based) at 10 + 2(i-1).
int Word_At(const QByteArray& answer, int index) { return quint8(answer[index]) | quint8(answer[index + 1]) << 8; }

struct Idle_Hold_Test : Sim_Line_Fixture
{
    void Request_Mode(int mask, int mode) { EXPECT_EQ(Exchange(Frame({0x1D, 0x22, mask, mode}), 3).size(), 3); }

    QByteArray Poll()
    {
        // The live answer is Live_Length data bytes plus header and checksum, so asking for
        // exactly that many ends the read on the count rather than on the 300 ms gap.
        const int length = ecu->Config().Live_Length + 3;
        const QByteArray answer = Exchange(Read_Request(0x31), length);
        EXPECT_EQ(answer.size(), length);
        return answer;
    }
};

TEST(Sim_Idle_Hold, FlaggedPetrolHoldsUntilAnUnflaggedPetrolOrAutomatRequest)
{
    // (mode byte, holding afterwards), applied in order
    const struct
    {
        quint8 mode;
        bool holding;
    } steps[] = {{0x04, false}, {0x81, true}, {0x04, true}, {0x84, true}, {0x81, true},
                 {0x01, false}, {0x81, true}, {0x02, false}, {0x04, false}};
    Sim_Idle_Hold hold;
    hold.Set_Wanted(true);
    // From the table: 0x81 starts the hold; 0x04 and 0x84 leave it as it is; 0x01 and 0x02 end it.
    // While Set_Wanted(true) holds, Cycle_Runs is always the opposite of Holding.
    for (const auto& s : steps) {
        hold.Work_Mode_Request(s.mode);
        EXPECT_EQ(hold.Holding(), s.holding) << int(s.mode);
        EXPECT_EQ(hold.Cycle_Runs(), !s.holding) << int(s.mode);
    }
    hold.Set_Wanted(false);
    hold.Work_Mode_Request(0x01);
    EXPECT_FALSE(hold.Cycle_Runs()) << "no cycle unless asked for";
}

TEST_F(Idle_Hold_Test, DriveCyclePausesAtIdleWhileTheEngineIsHeldForCalibration)
{
    ecu->Set_Drive_Cycle(true);
    clock.Advance(20000);   // a quarter of the cycle: well above idle
    Poll();
    EXPECT_GT(ecu->Engine().Speed_Share(), 0.3);

    // With mask 0 and 0x81 the speed share is 0 at once, before any further clock advance or poll.
    Request_Mode(0, 0x81);
    EXPECT_TRUE(ecu->Idle_Held());
    EXPECT_EQ(ecu->Engine().Speed_Share(), 0.0);
    Request_Mode(0x03, 0x04);   // injectors 1 and 2 forced: still held
    clock.Advance(30000);
    Poll();
    EXPECT_TRUE(ecu->Idle_Held());
    EXPECT_EQ(ecu->Engine().Speed_Share(), 0.0);
    // While held, the engine sits at idle with its load at 1.0 even after 30 s of cycle time.
    EXPECT_NEAR(ecu->Engine().Load(), 1.0, 1e-9);

    Request_Mode(0, 0x01);   // the run is over
    EXPECT_FALSE(ecu->Idle_Held());
    clock.Advance(20000);
    Poll();
    EXPECT_GT(ecu->Engine().Speed_Share(), 0.3) << "the cycle goes on from idle";
}

TEST_F(Idle_Hold_Test, WithoutPetrolPulsesTheLiveDataCarryNoInjectionTimes)
{
    Request_Mode(0, 0x04);
    clock.Advance(3000);
    QByteArray answer = Poll();
    EXPECT_GT(Word_At(answer, 10), 1000);
    Set_Faults([](Sim_Faults& f) { f.No_Petrol_Pulses = true; });
    clock.Advance(100);
    answer = Poll();
    // All 16 words from byte 10 to byte 41 must be zero, while the word at byte 44 still carries
    // the speed.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Word_At(answer, 10 + 2 * i), 0) << "time " << i;
    EXPECT_GT(Word_At(answer, 44), 0) << "the speed signal stays";
    Set_Faults([](Sim_Faults& f) { f.No_Petrol_Pulses = false; });
    clock.Advance(100);
    EXPECT_GT(Word_At(Poll(), 10), 1000);
}

}   // namespace
