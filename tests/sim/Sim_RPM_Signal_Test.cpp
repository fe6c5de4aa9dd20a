/*
 * Drives the simulated engine-speed input. Threshold writes of parameter 'F' and value-list writes
 * of code '^' for the prescaler go over the line; the speed is then read from live-data bytes
 * 44-45 and the status word from bytes 4-5. The Config of Sim_RPM_Signal sets pulses per event,
 * amplitude, noise, confirmation flags and fixed speeds, and the tests replace it directly on the
 * ECU.
 */
#include "Sim_Fixture.h"

#include "core/Quorel_Live_Convert.h"

namespace {

struct RPM_Signal_Test : Sim_Line_Fixture
{
    // Threshold code of 'F' for a voltage in 0.01 V (10-bit, 25 V full scale).
    static int Threshold_Code(int volts) { return (volts * 1023 + 2499) / 2500; }

    void Write_Threshold(int volts, bool mark = true)
    {
        // The code is rounded up: 4.00 V (400) gives (400 * 1023 + 2499) / 2500 = 164; mark sets
        // bit 15 on top.
        const int code = Threshold_Code(volts) | (mark ? 0x8000 : 0);
        EXPECT_EQ(Exchange(Frame({0x1D, 0x46, code >> 8, code & 0xFF}), 3), Frame({0x1D, 0x46}));
    }

    void Write_Prescaler(int position)
    {
        // 0x06 announces the 6-byte value-list frame: header, '^', position, 0x01 and checksum.
        EXPECT_EQ(Exchange(Frame({0x1D, 0x23, 0x00, 0x06}), 3), Frame({0x1D, 0x23}));
        EXPECT_EQ(Exchange(Frame({0x1D, 0x3B, '^', position, 0x01}), 3), Frame({0x1D, 0x3B}));
    }

    QByteArray Live()
    {
        const QByteArray live = Exchange(Read_Request(0x31), 71);
        EXPECT_EQ(live.size(), 71);
        return live;
    }
    // Period_To_RPM turns the low-first period word at bytes 44-45 into r.p.m.
    int Live_RPM() { const QByteArray l = Live(); return Period_To_RPM(quint8(l[44]), quint8(l[45])); }
    int Live_Status() { const QByteArray l = Live(); return quint8(l[4]) | quint8(l[5]) << 8; }
};

TEST_F(RPM_Signal_Test, OnlyTheRightPrescalerReadsTheEngineSpeedAndOnlyInsideTheWindow)
{
    Sim_RPM_Config rpm;
    // Six pulses per event keep every prescaler's speed within what the
    // period word carries (about 460 .. 8000 r.p.m.).
    rpm.Pulses_Per_Event = 6;
    rpm.Amplitude = 900;
    rpm.Noise = 200;
    ecu->RPM_Signal().Config = rpm;
    Write_Threshold(400);
    Write_Prescaler(6);
    // The reference speed is taken at prescaler 6, which matches the six pulses per event.
    const int true_rpm = Live_RPM();
    ASSERT_GT(true_rpm, 700);
    ASSERT_LT(true_rpm, 900);
    for (int position = 1; position <= 6; ++position) {
        SCOPED_TRACE(position);
        Write_Prescaler(6);
        const int engine = Live_RPM();
        Write_Prescaler(position);
        const int seen = Live_RPM();
        // Scaled by pulses over prescaler, give or take the engine's wobble.
        EXPECT_NEAR(seen * position, engine * 6, 6 * 30);
        EXPECT_EQ(ecu->RPM_Signal().Prescaler(ecu->Store()), position);
    }
    Write_Prescaler(6);
    const struct
    {
        int volts;
        bool counts;
    } thresholds[] = {{10, false}, {200, false}, {210, true}, {500, true}, {890, true}, {900, false}, {2000, false}};
    for (const auto& t : thresholds) {
        SCOPED_TRACE(t.volts);
        Write_Threshold(t.volts);
        EXPECT_NEAR(ecu->RPM_Signal().Threshold(ecu->Store()), t.volts, 3);
        if (t.counts)
            EXPECT_NEAR(Live_RPM(), true_rpm, 40);
        else
            EXPECT_EQ(Live_RPM(), 0);
    }
}

TEST_F(RPM_Signal_Test, WritesAreConfirmedByTheStatusFlagsForAWhile)
{
    constexpr int Saved = 0x0008, Set = 0x2000;
    const Sim_RPM_Config rpm = ecu->RPM_Signal().Config;
    EXPECT_EQ(Live_Status() & (Saved | Set), 0);

    Write_Threshold(300);
    // After Confirm_Delay_Ms a threshold write shows both flags; after a further Flag_Ms both are
    // gone again.
    clock.Advance(rpm.Confirm_Delay_Ms);
    EXPECT_EQ(Live_Status() & (Saved | Set), Saved | Set);
    clock.Advance(rpm.Flag_Ms);
    EXPECT_EQ(Live_Status() & (Saved | Set), 0);

    Write_Prescaler(2);
    clock.Advance(rpm.Confirm_Delay_Ms);
    // A prescaler write raises Saved only, not Set.
    EXPECT_EQ(Live_Status() & (Saved | Set), Saved);

    Sim_RPM_Config silent = rpm;
    silent.Confirms = false;
    ecu->RPM_Signal().Config = silent;
    // Waits out the flag left by the prescaler write, so the silent writes start from a clear
    // status.
    clock.Advance(rpm.Flag_Ms);
    Write_Threshold(350);
    Write_Prescaler(4);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Live_Status() & (Saved | Set), 0);
        clock.Advance(100);
    }
    // The values themselves are taken all the same.
    EXPECT_EQ(ecu->RPM_Signal().Prescaler(ecu->Store()), 4);
}

TEST_F(RPM_Signal_Test, DriveCycleWaitsAtIdleWhileTheAssistantWrites)
{
    ecu->Set_Drive_Cycle(true);
    Live();
    EXPECT_TRUE(ecu->Engine().Drive_Cycle());
    Write_Prescaler(1);
    Live();
    EXPECT_FALSE(ecu->Engine().Drive_Cycle());
    // Each write starts the Hold_Idle_Ms wait again: after two writes each 1 s short of it the
    // cycle is still off, and 2 s more bring it back.
    clock.Advance(Sim_RPM_Signal::Hold_Idle_Ms - 1000);
    Write_Threshold(300);
    clock.Advance(Sim_RPM_Signal::Hold_Idle_Ms - 1000);
    Live();
    EXPECT_FALSE(ecu->Engine().Drive_Cycle()) << "each write holds it again";
    clock.Advance(2000);
    Live();
    EXPECT_TRUE(ecu->Engine().Drive_Cycle());
    // Without a drive cycle nothing is started.
    ecu->Set_Drive_Cycle(false);
    Write_Prescaler(2);
    clock.Advance(Sim_RPM_Signal::Hold_Idle_Ms + 1000);
    Live();
    EXPECT_FALSE(ecu->Engine().Drive_Cycle());
}

TEST_F(RPM_Signal_Test, FixedSpeedsPerPrescalerIgnoreTheEngine)
{
    Sim_RPM_Config rpm;
    rpm.Fixed = true;
    // Positions 1 to 6 take indices 0 to 5; unset positions read 0.
    rpm.Fixed_RPM = {0, 1170, 780, 0, 0, 0};
    ecu->RPM_Signal().Config = rpm;
    const int expected[] = {0, 1170, 780, 0, 0, 0};
    for (int position = 1; position <= 6; ++position) {
        SCOPED_TRACE(position);
        Write_Prescaler(position);
        EXPECT_NEAR(Live_RPM(), expected[position - 1], 2);
    }
}

}   // namespace
