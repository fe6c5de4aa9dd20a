/*
 * Tests Test_Drive on its own, without widgets: its RPM and speed modes, its four bounded window
 * values and the rules that keep them apart, and Set, which pairs the shown rpm with speed From as
 * a ratio. It also tests the timing of a rise through the rpm window. Drive_Rig binds one
 * Test_Drive to a Virtual_Clock, so samples arrive and 100 ms timer ticks fire only when a test
 * advances the clock. A sample below the lower edge arms a run, and the first sample inside the
 * window starts it. The first sample at or above the upper edge ends it, while dips, silence,
 * closing, Set and edge changes abandon it.
 */
#include "core/Quorel_Clock.h"
#include "scope/Quorel_Test_Drive.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Field = Test_Drive::Field;
using Mode = Test_Drive::Mode;

struct Drive_Rig
{
    Virtual_Clock clock;
    Test_Drive drive{clock};

    // A live sample after ms; over longer gaps the engine holds its last
    // speed, reported every second, so that the link never falls silent.
    void Sample(int rpm, qint64 ms = 200)
    {
        // Gaps over one second are cut into 1000 ms steps that each repeat Current_RPM, and the
        // last step delivers rpm. Sample(3900, 3000) sends the old rpm at +1000 and +2000 and 3900
        // at +3000, so the total time still equals ms.
        for (; ms > 1000; ms -= 1000) {
            clock.Advance(1000);
            drive.Live_RPM(drive.Current_RPM());
        }
        clock.Advance(ms);
        drive.Live_RPM(rpm);
    }
    // Speed mode with a ratio from Set: the engine at rpm, speed "From" at speed.
    void Set_At(int rpm, int speed = 60)
    {
        // Set is refused in RPM mode, so the mode changes first, and speed From is set before Set
        // because the ratio pairs the shown rpm with that speed. Set_At(2400) gives 2400 rpm at 60
        // km/h, which is 40 rpm per km/h, so speed To 100 maps to RPM To 4000.
        drive.Select_Mode(Mode::Speed);
        drive.Set_Value(Test_Drive::Speed_From, speed);
        drive.Live_RPM(rpm);
        drive.Set();
    }
    std::pair<int, int> RPM_Window() const { return {drive.Value(Test_Drive::RPM_From), drive.Value(Test_Drive::RPM_To)}; }
    std::pair<int, int> Speed_Window() const
    {
        return {drive.Value(Test_Drive::Speed_From), drive.Value(Test_Drive::Speed_To)};
    }
};

// Formats with one decimal in the system locale, the form Time_Text uses for a result.
QString Seconds(double s) { return QLocale::system().toString(s, 'f', 1); }

TEST(Test_Drive, First_Opening_Is_RPM_Mode_2000_To_4000)
{
    Drive_Rig rig;
    // Opening sets the defaults: RPM mode, 2000 .. 4000 rpm and 60 .. 100 km/h, with nothing
    // marked and the 100 ms timer idle until a run starts.
    rig.drive.Opened();
    EXPECT_EQ(rig.drive.Current_Mode(), Mode::RPM);
    EXPECT_EQ(rig.RPM_Window(), std::make_pair(2000, 4000));
    EXPECT_EQ(rig.Speed_Window(), std::make_pair(60, 100));
    EXPECT_FALSE(rig.drive.Speed_From_Enabled()) << "speed From, Set and the arrows";
    EXPECT_FALSE(rig.drive.Speed_To_Enabled());
    EXPECT_TRUE(rig.drive.RPM_Enabled());
    EXPECT_TRUE(rig.drive.Time_Enabled());
    EXPECT_FALSE(rig.drive.Set_Done());
    EXPECT_EQ(rig.drive.Current_RPM(), 0);
    EXPECT_EQ(rig.drive.Time_Text(), "0");
    EXPECT_FALSE(rig.drive.Marked());
    EXPECT_EQ(rig.drive.Timer_QG_Drive.objectName(), "Timer_QG_Drive");
    EXPECT_EQ(rig.drive.Timer_QG_Drive.Interval(), 100);
    EXPECT_FALSE(rig.drive.Timer_QG_Drive.Enabled());
}

TEST(Test_Drive, Enabling_Follows_Mode_And_Set)
{
    struct Case
    {
        Mode mode;
        bool set;
        bool speed_from, speed_to, rpm, time;
    };
    // The columns after mode and set say whether speed From, speed To, the RPM boxes and the time
    // panel are enabled; in speed mode, speed To and the time wait for Set.
    const Case cases[] = {
        {Mode::RPM, false, false, false, true, true},
        {Mode::Speed, false, true, false, false, false},   // before any Set
        {Mode::Speed, true, true, true, false, true},
        {Mode::RPM, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        Drive_Rig rig;
        if (c.set)
            rig.Set_At(2400);
        rig.drive.Select_Mode(c.mode);
        SCOPED_TRACE(testing::Message() << "speed mode " << (c.mode == Mode::Speed) << ", set " << c.set);
        EXPECT_EQ(rig.drive.Speed_From_Enabled(), c.speed_from);
        EXPECT_EQ(rig.drive.Speed_To_Enabled(), c.speed_to);
        EXPECT_EQ(rig.drive.RPM_Enabled(), c.rpm);
        EXPECT_EQ(rig.drive.Time_Enabled(), c.time);
    }
}

TEST(Test_Drive, Speed_Mode_Before_Set_Changes_No_RPM)
{
    Drive_Rig rig;
    rig.drive.Select_Mode(Mode::Speed);
    rig.drive.Set_Value(Test_Drive::Speed_From, 95);
    EXPECT_EQ(rig.Speed_Window(), std::make_pair(95, 100)) << "the speed rules wait for Set";
    EXPECT_EQ(rig.RPM_Window(), std::make_pair(2000, 4000));
}

TEST(Test_Drive, Set_Takes_The_Shown_RPM_And_The_Ratio)
{
    struct Case
    {
        int rpm;
        int rpm_from;   // limited to 800 .. 8000
        int rpm_to;     // speed To 100 through the ratio
    };
    // Set raises the rpm to at least 800, and RPM To is speed To 100 times the ratio with the
    // fraction dropped. So 0 rpm gives 800 and 100 * 800 / 60 = 1333.33, hence 1333, while 3333
    // gives 100 * 3333 / 60 = 5555.
    const Case cases[] = {{2400, 2400, 4000}, {0, 800, 1333}, {3333, 3333, 5555}};
    for (const Case& c : cases) {
        Drive_Rig rig;
        rig.Set_At(c.rpm);
        SCOPED_TRACE(c.rpm);
        EXPECT_TRUE(rig.drive.Set_Done());
        EXPECT_EQ(rig.drive.Drive_Ratio(), (Test_Drive::Ratio{c.rpm_from, 60}));
        EXPECT_EQ(rig.RPM_Window(), std::make_pair(c.rpm_from, c.rpm_to));
        EXPECT_TRUE(rig.drive.Speed_To_Enabled());
        EXPECT_TRUE(rig.drive.Time_Enabled());
        EXPECT_TRUE(rig.drive.Marked()) << "panel light red, value aqua";
        EXPECT_EQ(rig.drive.Ticks(), 0);
        EXPECT_FALSE(rig.drive.Timer_QG_Drive.Enabled());
    }
}

TEST(Test_Drive, Set_Is_Refused_In_RPM_Mode)
{
    Drive_Rig rig;
    // In RPM mode Set leaves the window, the done flag and the mark as they were.
    rig.drive.Live_RPM(3000);
    rig.drive.Set();
    EXPECT_FALSE(rig.drive.Set_Done());
    EXPECT_EQ(rig.RPM_Window(), std::make_pair(2000, 4000));
    EXPECT_FALSE(rig.drive.Marked());
}

TEST(Test_Drive, Speed_To_Through_The_Ratio)
{
    Drive_Rig rig;
    rig.Set_At(2400);
    // With 40 rpm per km/h, speed To 101 gives 4040 and speed From 61 gives 2440.
    rig.drive.Set_Value(Test_Drive::Speed_To, 101);
    EXPECT_EQ(rig.drive.Value(Test_Drive::RPM_To), 4040);
    rig.drive.Set_Value(Test_Drive::Speed_From, 61);
    EXPECT_EQ(rig.drive.Value(Test_Drive::RPM_From), 2440);
}

// The change rules, from the defaults 2000 .. 4000 (RPM) and 60 .. 100
// (speed, after Set at 2400 r.p.m. and 60 km/h: 40 r.p.m. per km/h).
struct Rule_Case
{
    const char* what;
    bool speed;
    std::vector<std::pair<Field, int>> changes;
    std::pair<int, int> rpm;
    std::pair<int, int> speed_window;
};

TEST(Test_Drive, Change_Rules_Push_Each_Other_Until_None_Holds)
{
    // Each case applies its changes in order from the defaults and checks both windows once the
    // rules settle; in speed mode the rpm edges are the speeds times 40, so 93 .. 103 km/h gives
    // 3720 .. 4120.
    const Rule_Case cases[] = {
        {"RPM From up to 3900 pushes To", false, {{Test_Drive::RPM_From, 3900}}, {3900, 4100}, {60, 100}},
        {"To lowered onto From", false,
         {{Test_Drive::RPM_From, 3900}, {Test_Drive::RPM_To, 4000}, {Test_Drive::RPM_To, 3900}}, {3800, 4000}, {60, 100}},
        {"To lowered far below From", false, {{Test_Drive::RPM_To, 800}}, {1300, 1500}, {60, 100}},
        {"From at the top", false, {{Test_Drive::RPM_To, 8000}, {Test_Drive::RPM_From, 8000}}, {7800, 8000}, {60, 100}},
        {"To at the bottom", false, {{Test_Drive::RPM_From, 800}, {Test_Drive::RPM_To, 800}}, {800, 900}, {60, 100}},
        {"beyond the range", false, {{Test_Drive::RPM_From, 100}, {Test_Drive::RPM_To, 99999}}, {800, 8000}, {60, 100}},
        {"speed From up to 95", true, {{Test_Drive::Speed_From, 95}}, {3720, 4120}, {93, 103}},
        {"speed From to the top", true, {{Test_Drive::Speed_From, 200}}, {5800, 6200}, {145, 155}},
        {"speed To to the bottom", true, {{Test_Drive::Speed_To, 20}}, {1400, 1800}, {35, 45}},
        {"speed From at the top with To there", true,
         {{Test_Drive::Speed_To, 200}, {Test_Drive::Speed_From, 200}}, {7600, 8000}, {190, 200}},
        {"speed To at the bottom with From there", true,
         {{Test_Drive::Speed_From, 20}, {Test_Drive::Speed_To, 20}}, {800, 1200}, {20, 30}},
    };
    for (const Rule_Case& c : cases) {
        Drive_Rig rig;
        if (c.speed)
            rig.Set_At(2400);
        for (const auto& [field, value] : c.changes)
            rig.drive.Set_Value(field, value);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rig.RPM_Window(), c.rpm);
        EXPECT_EQ(rig.Speed_Window(), c.speed_window);
    }
}

// Every value of every field, from a narrow and a wide window: the rules
// end with the values in range and the windows apart.
TEST(Test_Drive, Rules_End_In_Range_With_The_Windows_Apart)
{
    // Speed fields are tried only in speed mode and RPM fields only in RPM mode. Each value runs
    // from one Step below Min to one Step above Max, so out-of-range inputs are covered as well.
    for (const bool speed : {false, true}) {
        for (const int start : {0, 1}) {
            for (int f = 0; f < Test_Drive::Field_Count; ++f) {
                const auto field = Field(f);
                const bool speed_field = field == Test_Drive::Speed_From || field == Test_Drive::Speed_To;
                if (speed_field != speed)
                    continue;
                const Test_Drive::Range range = Test_Drive::Ranges[f];
                for (int value = range.Min - range.Step; value <= range.Max + range.Step; value += range.Step) {
                    Drive_Rig rig;
                    if (speed)
                        rig.Set_At(3000, 50);   // 60 r.p.m. per km/h: the top of the speeds is beyond 8000
                    if (start == 1) {           // the widest window
                        const Field from = speed ? Test_Drive::Speed_From : Test_Drive::RPM_From;
                        const Field to = speed ? Test_Drive::Speed_To : Test_Drive::RPM_To;
                        rig.drive.Set_Value(from, Test_Drive::Ranges[from].Min);
                        rig.drive.Set_Value(to, Test_Drive::Ranges[to].Max);
                    }
                    rig.drive.Set_Value(field, value);
                    SCOPED_TRACE(testing::Message() << "field " << f << " value " << value << " start " << start);
                    for (int g = 0; g < Test_Drive::Field_Count; ++g) {
                        EXPECT_GE(rig.drive.Value(Field(g)), Test_Drive::Ranges[g].Min);
                        EXPECT_LE(rig.drive.Value(Field(g)), Test_Drive::Ranges[g].Max);
                    }
                    const auto [rpm_from, rpm_to] = rig.RPM_Window();
                    if (speed) {
                        const auto [speed_from, speed_to] = rig.Speed_Window();
                        EXPECT_GE(speed_to - speed_from, 10);
                        // Each rpm edge equals its speed times 60, held inside 800 .. 8000.
                        EXPECT_EQ(rpm_from, qBound(800, speed_from * 60, 8000));
                        EXPECT_EQ(rpm_to, qBound(800, speed_to * 60, 8000));
                    } else {
                        EXPECT_GE(rpm_to - rpm_from, 100);
                    }
                }
            }
        }
    }
}

TEST(Test_Drive, Back_To_RPM_Mode_Rounds_To_Hundreds)
{
    struct Case
    {
        int set_rpm;
        int speed_to;
        std::pair<int, int> in_speed_mode, in_rpm_mode;
    };
    // In speed mode the window keeps the exact ratio values with fractions dropped, so 100 * 2449
    // / 60 gives 4081. RPM mode rounds each edge to the nearest hundred with halves going up: 2449
    // to 2400, 2450 to 2500, 4081 and 4083 to 4100, 4040 to 4000.
    const Case cases[] = {
        {2400, 101, {2400, 4040}, {2400, 4000}},
        {2449, 100, {2449, 4081}, {2400, 4100}},
        {2450, 100, {2450, 4083}, {2500, 4100}},
    };
    for (const Case& c : cases) {
        Drive_Rig rig;
        rig.Set_At(c.set_rpm);
        rig.drive.Set_Value(Test_Drive::Speed_To, c.speed_to);
        SCOPED_TRACE(c.set_rpm);
        EXPECT_EQ(rig.RPM_Window(), c.in_speed_mode);
        rig.drive.Select_Mode(Mode::RPM);
        EXPECT_EQ(rig.RPM_Window(), c.in_rpm_mode);
        EXPECT_TRUE(rig.drive.RPM_Enabled());
        EXPECT_FALSE(rig.drive.Speed_To_Enabled());
    }
}

TEST(Test_Drive, Speed_Mode_After_Set_Runs_The_Speed_Rules)
{
    Drive_Rig rig;
    rig.Set_At(2400);
    // Changes made in RPM mode do not survive the return to speed mode: the speed rules rebuild
    // RPM From 2400 and To 4000 from speeds 60 and 100.
    rig.drive.Select_Mode(Mode::RPM);
    rig.drive.Set_Value(Test_Drive::RPM_From, 3000);
    rig.drive.Select_Mode(Mode::Speed);
    EXPECT_EQ(rig.RPM_Window(), std::make_pair(2400, 4000)) << "the RPM window follows the speeds again";
}

// The measurement: the default window 2000 .. 4000 r.p.m.

TEST(Test_Drive, A_Rise_Through_The_Window_Is_Timed_Between_The_Edges)
{
    Drive_Rig rig;
    rig.drive.Opened();
    // 1500 is below the lower edge and arms the run; 1990 is still below it, and 2000 reaches the
    // edge and starts the run.
    rig.Sample(1500);
    EXPECT_TRUE(rig.drive.Armed());
    rig.Sample(1990);
    EXPECT_FALSE(rig.drive.Running());
    rig.Sample(2000);
    ASSERT_TRUE(rig.drive.Running()) << "the lower edge reached";
    EXPECT_TRUE(rig.drive.Marked());
    EXPECT_TRUE(rig.drive.Timer_QG_Drive.Enabled());
    EXPECT_EQ(rig.drive.Time_Text(), Seconds(0.0));

    // 200 ms samples: 12 of them inside, the 13th at the upper edge.
    for (int i = 1; i <= 12; ++i) {
        rig.Sample(2000 + i * 150);
        EXPECT_TRUE(rig.drive.Running());
        // Each 200 ms sample lets the timer tick twice, so after i samples both Ticks and the
        // shown tenths are 2 * i.
        EXPECT_EQ(rig.drive.Ticks(), i * 2);
        EXPECT_EQ(rig.drive.Time_Tenths(), i * 2) << "the run counts up while it lasts";
    }
    // The upper edge ends the run at 13 * 200 = 2600 ms, shown as 2.6, and unarms the drive until
    // rpm drops below 2000 again.
    rig.Sample(4000);
    EXPECT_FALSE(rig.drive.Running());
    EXPECT_EQ(rig.drive.Time_Tenths(), 26);
    EXPECT_EQ(rig.drive.Time_Text(), Seconds(2.6));
    EXPECT_FALSE(rig.drive.Marked());
    EXPECT_FALSE(rig.drive.Timer_QG_Drive.Enabled());
    EXPECT_FALSE(rig.drive.Armed());

    rig.clock.Advance(1000);
    rig.Sample(4200);
    EXPECT_EQ(rig.drive.Time_Text(), Seconds(2.6)) << "the result stays";
    rig.Sample(2500);
    rig.Sample(3000);
    EXPECT_FALSE(rig.drive.Running()) << "coming down into the window starts nothing";
}

TEST(Test_Drive, The_Time_Is_Rounded_To_Tenths)
{
    // The result rounds to the nearest tenth with halves going up: 5049 ms gives 50, 5050 gives
    // 51, 149 gives 1 and 40 gives 0. Sample cuts the long gaps into 1000 ms repeats of 2100,
    // which keep the run alive.
    for (const auto& [ms, tenths] : std::vector<std::pair<int, int>>{{5049, 50}, {5050, 51}, {149, 1}, {40, 0}}) {
        Drive_Rig rig;
        rig.drive.Opened();
        rig.Sample(1000);
        rig.Sample(2100);
        rig.Sample(4500, ms);
        EXPECT_EQ(rig.drive.Time_Tenths(), tenths) << ms;
    }
}

TEST(Test_Drive, A_Dip_Below_The_Lower_Edge_Abandons_The_Run)
{
    Drive_Rig rig;
    rig.drive.Opened();
    rig.Sample(1500);
    rig.Sample(2100);
    // From 2100 to 3900 over 3000 ms, then 4100 200 ms later: 3200 ms, or 32 tenths.
    rig.Sample(3900, 3000);
    rig.Sample(4100);
    ASSERT_EQ(rig.drive.Time_Tenths(), 32);

    rig.Sample(1000, 2000);
    rig.Sample(2200);
    ASSERT_TRUE(rig.drive.Running());
    rig.Sample(3500, 1000);
    // 1999 is just under the lower edge, so the run is dropped, the timer stops and the display
    // goes back to the previous 3.2 s.
    rig.Sample(1999);
    EXPECT_FALSE(rig.drive.Running());
    EXPECT_FALSE(rig.drive.Timer_QG_Drive.Enabled());
    EXPECT_FALSE(rig.drive.Marked());
    EXPECT_EQ(rig.drive.Time_Tenths(), 32) << "the last result comes back";
    EXPECT_TRUE(rig.drive.Armed()) << "the dip arms the next run";

    // 2000 after 500 ms starts afresh, and 4000 another 1500 ms later ends the run at 15 tenths,
    // leaving out the abandoned run.
    rig.Sample(2000, 500);
    ASSERT_TRUE(rig.drive.Running());
    rig.Sample(4000, 1500);
    EXPECT_EQ(rig.drive.Time_Tenths(), 15) << "timed from the new start";
}

TEST(Test_Drive, Above_The_Lower_Edge_At_Opening_Starts_Nothing_Until_Below)
{
    Drive_Rig rig;
    rig.Sample(1000);   // seen while closed: nothing is timed
    rig.drive.Opened();
    // No sample below 2000 has come since opening, so rising through the window times nothing
    // until a dip to 1800 arms the drive.
    rig.Sample(2500);
    rig.Sample(3000);
    rig.Sample(4500);
    EXPECT_FALSE(rig.drive.Running());
    EXPECT_EQ(rig.drive.Time_Text(), "0");
    rig.Sample(1800);
    EXPECT_TRUE(rig.drive.Armed());
    rig.Sample(2200);
    EXPECT_TRUE(rig.drive.Running());
}

TEST(Test_Drive, Missing_Samples_Abandon_The_Run)
{
    Drive_Rig rig;
    rig.drive.Opened();
    rig.Sample(1500);
    rig.Sample(2100);
    rig.Sample(4000, 1500);
    ASSERT_EQ(rig.drive.Time_Tenths(), 15);

    rig.Sample(1500);
    rig.Sample(2100);
    // The run survives a gap one tick short of Silence_Ms, and a fresh sample restarts that count,
    // so the run ends once a full Silence_Ms passes with no sample.
    rig.clock.Advance(Test_Drive::Silence_Ms - Test_Drive::Tick_Ms);
    EXPECT_TRUE(rig.drive.Running()) << "a gap short of the limit";
    rig.drive.Live_RPM(2500);
    rig.clock.Advance(Test_Drive::Silence_Ms - Test_Drive::Tick_Ms);
    EXPECT_TRUE(rig.drive.Running()) << "each sample starts the gap afresh";
    rig.clock.Advance(Test_Drive::Tick_Ms);
    EXPECT_FALSE(rig.drive.Running());
    EXPECT_FALSE(rig.drive.Timer_QG_Drive.Enabled());
    EXPECT_FALSE(rig.drive.Marked());
    EXPECT_EQ(rig.drive.Time_Tenths(), 15) << "the last result comes back";

    // After the timeout, 3000 rpm inside the window does not restart the run; a dip to 1500 must
    // arm it first.
    rig.Sample(3000);
    EXPECT_FALSE(rig.drive.Running()) << "back in the window after the gap";
    rig.Sample(1500);
    rig.Sample(2100);
    EXPECT_TRUE(rig.drive.Running());
}

TEST(Test_Drive, A_Jump_Over_The_Whole_Window_Times_Nothing)
{
    Drive_Rig rig;
    rig.drive.Opened();
    rig.Sample(1500);
    // One step from 1500 to 4000 never lands inside the window, so no run starts and the arming is
    // used up.
    rig.Sample(4000);
    EXPECT_FALSE(rig.drive.Running());
    EXPECT_FALSE(rig.drive.Armed());
    EXPECT_EQ(rig.drive.Time_Text(), "0");
}

TEST(Test_Drive, Closing_Stops_The_Timer_And_The_Run)
{
    Drive_Rig rig;
    rig.drive.Opened();
    rig.Sample(1500);
    rig.Sample(2500);
    ASSERT_TRUE(rig.drive.Timer_QG_Drive.Enabled());
    // Closed stops the timer and the run. Samples while closed neither arm nor start a run, and
    // after reopening 2600 on its own starts nothing.
    rig.drive.Closed();
    EXPECT_FALSE(rig.drive.Timer_QG_Drive.Enabled());
    EXPECT_FALSE(rig.drive.Running());
    rig.Sample(1500);
    rig.Sample(2500);
    EXPECT_FALSE(rig.drive.Running()) << "nothing is timed while closed";
    rig.drive.Opened();
    rig.Sample(2600);
    EXPECT_FALSE(rig.drive.Running()) << "reopened above the lower edge";
}

TEST(Test_Drive, Moving_An_Edge_Or_Set_Abandons_The_Run)
{
    using Action = void (*)(Drive_Rig&);
    // Each action moves the window or changes the mode during a run; the run is dropped and
    // unarmed, so 2600 afterwards starts nothing.
    const std::pair<const char*, Action> actions[] = {
        {"RPM To", [](Drive_Rig& r) { r.drive.Set_Value(Test_Drive::RPM_To, 5000); }},
        {"RPM From", [](Drive_Rig& r) { r.drive.Set_Value(Test_Drive::RPM_From, 2100); }},
        {"speed mode before Set", [](Drive_Rig& r) { r.drive.Select_Mode(Mode::Speed); }},
    };
    for (const auto& [what, action] : actions) {
        Drive_Rig rig;
        rig.drive.Opened();
        rig.Sample(1500);
        rig.Sample(2500);
        ASSERT_TRUE(rig.drive.Running());
        action(rig);
        SCOPED_TRACE(what);
        EXPECT_FALSE(rig.drive.Running());
        EXPECT_FALSE(rig.drive.Armed());
        EXPECT_FALSE(rig.drive.Timer_QG_Drive.Enabled());
        rig.Sample(2600);
        EXPECT_FALSE(rig.drive.Running());
    }

    Drive_Rig rig;
    // After Set in speed mode, a rise from 2500 to 4000 in 1000 ms times 10 tenths; the second run
    // has three ticks after 300 ms when Set is pressed again.
    rig.Set_At(2400);   // the window 2400 .. 4000
    rig.drive.Opened();
    rig.Sample(1500);
    rig.Sample(2500);
    rig.Sample(4000, 1000);
    ASSERT_EQ(rig.drive.Time_Tenths(), 10);
    rig.Sample(1500);
    rig.Sample(2500);
    rig.Sample(2600, 300);
    ASSERT_EQ(rig.drive.Ticks(), 3);
    // Set resets the tick count and the shown time to 0 and marks the panel, even though no run is
    // going.
    rig.drive.Set();
    EXPECT_FALSE(rig.drive.Running());
    EXPECT_FALSE(rig.drive.Armed());
    EXPECT_FALSE(rig.drive.Timer_QG_Drive.Enabled());
    EXPECT_EQ(rig.drive.Ticks(), 0);
    EXPECT_TRUE(rig.drive.Marked()) << "Set marks the panel";
    EXPECT_EQ(rig.drive.Time_Text(), "0") << "the time of the old window goes";

}

TEST(Test_Drive, Set_Unarms_Even_When_The_Window_Stays)
{
    // Below 800 r.p.m. Set takes 800 every time: the same window again.
    Drive_Rig rig;
    // Set_At(500) takes 800 rpm and gives the window 800 .. 1333, and the 500 sample arms below
    // it.
    rig.Set_At(500);
    rig.drive.Opened();
    rig.Sample(500);
    ASSERT_TRUE(rig.drive.Armed());
    const auto window = rig.RPM_Window();
    rig.drive.Set();
    ASSERT_EQ(rig.RPM_Window(), window);
    EXPECT_FALSE(rig.drive.Armed());
    rig.Sample(900);
    EXPECT_FALSE(rig.drive.Running());
}

TEST(Test_Drive, Speed_Mode_Times_The_RPM_Of_The_Speeds)
{
    Drive_Rig rig;
    rig.drive.Opened();
    // Before Set, speed mode has no usable window, so 1000 and then 2500 neither arm nor start a
    // run.
    rig.drive.Select_Mode(Mode::Speed);
    rig.Sample(1000);
    rig.Sample(2500);
    EXPECT_FALSE(rig.drive.Armed() || rig.drive.Running()) << "no window before Set";

    // Live_RPM called without Sample keeps the clock still; Set at 2400 with speeds 50 .. 90 gives
    // 2000 .. 3600 rpm.
    rig.drive.Live_RPM(2400);
    rig.drive.Set();   // 40 r.p.m. per km/h
    rig.drive.Set_Value(Test_Drive::Speed_From, 50);
    rig.drive.Set_Value(Test_Drive::Speed_To, 90);
    ASSERT_EQ(rig.RPM_Window(), std::make_pair(2000, 3600));
    rig.Sample(1900);
    rig.Sample(2000);
    ASSERT_TRUE(rig.drive.Running());
    // Sample cuts 4000 ms into three 1000 ms repeats of 2000 and then 3599, all inside the window.
    // 3600 arrives 300 ms later and ends the run at 4300 ms, or 43 tenths.
    rig.Sample(3599, 4000);
    EXPECT_TRUE(rig.drive.Running());
    rig.Sample(3600, 300);
    EXPECT_EQ(rig.drive.Time_Tenths(), 43);
}

TEST(Test_Drive, Changed_Follows_Every_Action)
{
    Drive_Rig rig;
    int changes = 0;
    // Opened emits Changed once, and each Live_RPM and each timer tick emit once more. So after
    // 1000, 2100 starts the run for 3, and 300 ms of ticks add three for 6.
    QObject::connect(&rig.drive, &Test_Drive::Changed, [&changes]() { ++changes; });
    rig.drive.Opened();
    EXPECT_EQ(changes, 1);
    rig.drive.Live_RPM(1000);
    EXPECT_EQ(changes, 2);
    rig.drive.Live_RPM(2100);
    rig.clock.Advance(300);
    EXPECT_EQ(changes, 6) << "a sample each, and each tick";
    rig.drive.Set_Value(Test_Drive::RPM_From, 3000);
    EXPECT_EQ(changes, 7) << "one change for a whole chain of rules";
}

} // namespace
