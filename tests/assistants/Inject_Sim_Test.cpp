/*
 * Tests the simulated ECU's injection-type search. A service request with bit 0x01 starts a
 * search. After Detect_Ms the search writes the configured type into parameter 'A' and raises the
 * Saved bit of the live status word for Saved_Flag_Ms. A search that never answers, or one whose
 * request bit is cleared, changes nothing. The tests move the fixture's simulated clock and read
 * the status through Exchange replies of 71 bytes. They also check the delayed Saved report after
 * a configuration write, and the parsing of type names.
 */
#include "sim/Sim_Fixture.h"

#include "sim/Quorel_Sim_Inject.h"

namespace {

using Inject_Sim_Test = Sim_Line_Fixture;

// Reads the status as a little-endian 16-bit word from bytes 4 and 5 of a live reply, so bytes
// 0x08, 0x00 give 0x0008.
int Status_Of(const QByteArray& live) { return quint8(live[4]) | quint8(live[5]) << 8; }
constexpr int Saved = 0x0008;

// Puts the request bits high byte first, so Service(0x01) is the frame 0x1D, 0x24, 0x00, 0x01.
QByteArray Service(int bits) { return Frame({0x1D, 0x24, bits >> 8, bits & 0xFF}); }

// One parameter case: the type the simulated car has, and the value 'A' holds before the search.
struct Finding
{
    Sim_Inject::Type Car;
    quint16 A_Before;   // 'A' as the ECU holds it before the search
};

class Inject_Sim_Types : public Sim_Line_Fixture, public ::testing::WithParamInterface<Finding>
{};

// The ECU looks for the Detect_Ms it needs, then stores the car's type in
// 'A' (the other bits of 'A' untouched) and reports its data saved for a
// while.
TEST_P(Inject_Sim_Types, FindsTheTypeAfterItsDelayStoresItAndRaisesTheSavedFlag)
{
    const Finding finding = GetParam();
    Sim_Ecu_Store store = ecu->Store();
    store.Parameters[quint8('A')] = finding.A_Before;
    ecu->Set_Store(store);
    Sim_Inject::Settings settings;
    settings.Car_Injection = finding.Car;
    settings.Detect_Ms = 2500;
    ecu->Inject().Set_Settings(settings);

    // A three-byte reply shows the request was taken; the search starts at the clock time read
    // just after it.
    ASSERT_EQ(Exchange(Service(0x01), 3).size(), 3);
    const qint64 asked = clock.Now_Ms();
    EXPECT_TRUE(ecu->Inject().Searching());

    // At 200 ms before Detect_Ms has passed, the flag must still be clear and 'A' untouched.
    clock.Advance_To(asked + settings.Detect_Ms - 200);
    EXPECT_EQ(Status_Of(Exchange(Read_Request(0x31), 71)) & Saved, 0) << "still searching";
    EXPECT_EQ(ecu->Store().Parameters.at('A'), finding.A_Before);

    clock.Advance_To(asked + settings.Detect_Ms);
    EXPECT_EQ(Status_Of(Exchange(Read_Request(0x31), 71)) & Saved, Saved);
    const quint16 a = ecu->Store().Parameters.at('A');
    EXPECT_EQ(Sim_Inject::Type_Of(a), finding.Car);
    // Only Mono_Bit and No_Sequent_Bit may change, so a start of 0x2409 keeps every other bit it
    // had.
    EXPECT_EQ(a & ~(Sim_Inject::Mono_Bit | Sim_Inject::No_Sequent_Bit),
              finding.A_Before & ~(Sim_Inject::Mono_Bit | Sim_Inject::No_Sequent_Bit));
    EXPECT_FALSE(ecu->Inject().Searching());
    EXPECT_EQ(ecu->Inject().Findings_Stored(), 1);

    // The flag lasts exactly Saved_Flag_Ms after the finding.
    clock.Advance(Sim_Inject::Saved_Flag_Ms);
    EXPECT_EQ(Status_Of(Exchange(Read_Request(0x31), 71)) & Saved, 0) << "the flag falls again";
}

// Sequential appears with two start values, one with bits set and one all clear, so the type is
// stored over either.
INSTANTIATE_TEST_SUITE_P(Types, Inject_Sim_Types,
                         ::testing::Values(Finding{Sim_Inject::Type::Sequential, 0x2409},
                                           Finding{Sim_Inject::Type::Non_Sequential, 0x0001},
                                           Finding{Sim_Inject::Type::Mono, 0x2000},
                                           Finding{Sim_Inject::Type::Sequential, 0x0000}));

TEST_F(Inject_Sim_Test, ASearchThatNeverAnswersLeavesTheConfigurationAndTheFlagAlone)
{
    Sim_Inject::Settings settings;
    settings.Car_Injection = Sim_Inject::Type::Mono;
    settings.Never_Answers = true;
    ecu->Inject().Set_Settings(settings);
    const quint16 before = ecu->Store().Parameters.at('A');
    Exchange(Service(0x01), 3);
    // Twelve steps of 5000 ms poll the status for a full minute, and no step may see the flag.
    for (int i = 0; i < 12; ++i) {
        clock.Advance(5000);
        EXPECT_EQ(Status_Of(Exchange(Read_Request(0x31), 71)) & Saved, 0);
    }
    EXPECT_EQ(ecu->Store().Parameters.at('A'), before);
    EXPECT_TRUE(ecu->Inject().Searching());
}

TEST_F(Inject_Sim_Test, ClearingTheRequestBitEndsTheSearchUnfinished)
{
    Sim_Inject::Settings settings;
    settings.Car_Injection = Sim_Inject::Type::Mono;
    ecu->Inject().Set_Settings(settings);
    const quint16 before = ecu->Store().Parameters.at('A');
    Exchange(Service(0x01), 3);
    clock.Advance(settings.Detect_Ms / 2);
    // Service(0x00) halfway through clears the request bit, so the later full Detect_Ms wait must
    // find nothing stored.
    Exchange(Service(0x00), 3);
    EXPECT_FALSE(ecu->Inject().Searching());
    clock.Advance(settings.Detect_Ms);
    EXPECT_EQ(Status_Of(Exchange(Read_Request(0x31), 71)) & Saved, 0);
    EXPECT_EQ(ecu->Store().Parameters.at('A'), before);
    EXPECT_EQ(ecu->Inject().Findings_Stored(), 0);
}

// A configuration write reports its save late when the ECU is set so; by
// default it reports nothing.
TEST_F(Inject_Sim_Test, AConfigurationWriteRaisesTheSavedFlagAfterItsDelay)
{
    // A delay of -1 means no report, 0 means the report comes at once, and 700 means it comes
    // after 700 ms.
    for (const int delay : {-1, 0, 700}) {
        Join({});
        Sim_Inject::Settings settings;
        settings.Write_Saved_Delay_Ms = delay;
        ecu->Inject().Set_Settings(settings);
        ASSERT_EQ(Exchange(Frame({0x1D, 0x23, 0x00, 0x06}), 3).size(), 3);
        ASSERT_EQ(Exchange(Frame({0x1D, 0x3B, 'A', 0x00, 0x01}), 3).size(), 3);
        const qint64 written = clock.Now_Ms();
        // Only a positive delay has a window in which the flag is still clear after the write.
        if (delay > 0) {
            EXPECT_EQ(Status_Of(Exchange(Read_Request(0x31), 71)) & Saved, 0) << delay;
            clock.Advance_To(written + delay);
        }
        EXPECT_EQ(Status_Of(Exchange(Read_Request(0x31), 71)) & Saved, delay < 0 ? 0 : Saved) << delay;
        // qMax turns -1 into 0, so every pass checks that the flag is clear at write time plus
        // Saved_Flag_Ms.
        clock.Advance_To(written + qMax(0, delay) + Sim_Inject::Saved_Flag_Ms);
        EXPECT_EQ(Status_Of(Exchange(Read_Request(0x31), 71)) & Saved, 0) << delay;
    }
}

TEST(Inject_Sim_Names, TypesAreParsedByTheirOptionNames)
{
    // Parse takes only the exact lower-case option names; "Mono" and the empty string give no
    // value.
    EXPECT_EQ(Sim_Inject::Parse("sequential"), Sim_Inject::Type::Sequential);
    EXPECT_EQ(Sim_Inject::Parse("non-sequential"), Sim_Inject::Type::Non_Sequential);
    EXPECT_EQ(Sim_Inject::Parse("mono"), Sim_Inject::Type::Mono);
    EXPECT_FALSE(Sim_Inject::Parse("Mono").has_value());
    EXPECT_FALSE(Sim_Inject::Parse("").has_value());
}

} // namespace
