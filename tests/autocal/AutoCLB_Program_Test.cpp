// The run's program on its own: the link's services without a line, the
// means fed by hand one tick at a time, each map write taken at once.

#include "autocal/Quorel_AutoCLB.h"
#include "calibration/Quorel_Calibration_Map.h"
#include "core/Quorel_Clock.h"
#include "core/Quorel_Live_Data.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "link/Quorel_Serial_Virtual.h"
#include "settings/Quorel_Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Reason = Auto_Calibration::Stop_Reason;

struct Program_Rig
{
    QTemporaryDir dir;
    Virtual_Clock clock;
    Virtual_Serial_Port port{clock};
    Settings_Class settings{dir.path(), "QuorelGAS"};
    Link_Services link{clock, port, settings};
    Calibration_Map map;
    Live_Data_Record live;
    ACB_Script_Settings scripts;
    Auto_Calibration acb{link, map, live, scripts, [] { return 6; }};
    // Mean petrol time the car asks for on petrol and with the group on gas.
    int on_petrol = 2400, on_gas = 2400;
    std::vector<int> forced;   // injector masks of the gas forcing requests
    std::vector<int> shifts;
    int map_writes = 0;

    explicit Program_Rig(const QString& script, int compare_us)
    {
        map.Set_Default_Map();
        link.ECU_Connected = true;
        scripts.Default_CLB = false;
        scripts.Animate = false;
        scripts.Script = script;
        for (ACB_Step& s : scripts.Steps)
            s = {1000, 1000, compare_us};
        QObject::connect(&acb, &Auto_Calibration::Map_Shifted, [this](int d) { shifts.push_back(d); });
    }

    // One receive event: the sample of a live-data answer, then the tick.
    void Tick()
    {
        switch (link.Pending_Request()) {
        case Request::Gas_Forcing: forced.push_back(link.Sequence.Forced_Injector_Mask); break;
        case Request::Write_Map:
            ++map_writes;
            link.Clear_Requests();
            acb.ACB_Transmission_Done();
            break;
        }
        link.Clear_Requests();
        live.Petrol_Time_Avg[0] = on_petrol;
        live.Petrol_Mean = acb.Run().Petrol_Phase ? on_petrol : on_gas;
        acb.Live_Sample();
        acb.ACB_Tick();
    }

    // Ticks until pred holds or the run ends; false after limit ticks.
    bool Tick_Until(const std::function<bool()>& pred, int limit = 5000)
    {
        for (int i = 0; i < limit && !pred(); ++i) {
            if (!acb.Running())
                return pred();
            Tick();
        }
        return pred();
    }
};

TEST(AutoCLB_Program, TheComparisonDecidesTheShiftAndIncludesItsLimit)
{
    const struct
    {
        int petrol, gas, compare;
        int shift;   // 0: in range, the next group follows
    } cases[] = {
        {2400, 2520, 100, +100},   // gas phase richer in petrol: the map goes up
        {2520, 2400, 100, -100},
        {2400, 2405, 5, 0},        // exactly the range: in range
        {2405, 2400, 5, 0},
        {2400, 2406, 5, +100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.petrol << " / " << c.gas << " within " << c.compare);
        Program_Rig rig("1+2", c.compare);
        rig.on_petrol = c.petrol;
        rig.on_gas = c.gas;
        rig.acb.ACB_Start();
        ASSERT_TRUE(rig.acb.Running());
        // Run until the first comparison has either shifted or moved on.
        ASSERT_TRUE(rig.Tick_Until([&] { return !rig.shifts.empty() || rig.acb.Run().Step == 2; }));
        if (c.shift == 0) {
            EXPECT_TRUE(rig.shifts.empty());
            EXPECT_EQ(rig.acb.Run().Group, "12");
        } else {
            ASSERT_EQ(rig.shifts.size(), 1u);
            EXPECT_EQ(rig.shifts[0], c.shift);
            for (const qint32 f : rig.map.Factor)
                EXPECT_EQ(f, 10000 + c.shift);
        }
    }
}

TEST(AutoCLB_Program, StepsPutTheScriptsGroupsOnGasInOrder)
{
    Program_Rig rig("14+25+36", 100);
    rig.acb.ACB_Start();
    ASSERT_TRUE(rig.Tick_Until([&] { return !rig.acb.Running(); }));
    EXPECT_EQ(rig.acb.Last_Stop(), Reason::None);
    std::vector<int> groups;
    for (const int m : rig.forced)
        if (groups.empty() || groups.back() != m)
            groups.push_back(m);
    EXPECT_EQ(groups, (std::vector<int>{0x09, 0x1B, 0x3F}));
    EXPECT_EQ(rig.acb.Run().Step, 3);
    EXPECT_EQ(rig.map_writes, 1) << "the starting map, nothing shifted";
    EXPECT_EQ(rig.link.Sequence.Forced_Injector_Mask, 0) << "all on petrol at the end";
}

TEST(AutoCLB_Program, AFactorThatWouldLeaveItsRangeSendsTheMapUnchangedAndRestartsTheStep)
{
    const struct
    {
        qint32 factor;
        int petrol, gas;
    } cases[] = {{19900, 2400, 2600}, {100, 2600, 2400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        Program_Rig rig("1+2", 50);
        rig.map.Factor.fill(c.factor);
        rig.map.Factor[3] = c.factor + (c.factor > 10000 ? -50 : 50);
        const auto start = rig.map.Factor;
        rig.on_petrol = c.petrol;
        rig.on_gas = c.gas;
        rig.acb.ACB_Start();
        // The starting map, then the same map after each refused shift; the
        // first step is never left.
        ASSERT_TRUE(rig.Tick_Until([&] { return rig.map_writes >= 4; }, 20000));
        EXPECT_TRUE(rig.acb.Running());
        EXPECT_EQ(rig.acb.Last_Stop(), Reason::None);
        EXPECT_TRUE(rig.shifts.empty());
        EXPECT_EQ(rig.map.Factor, start);
        ASSERT_FALSE(rig.forced.empty());
        for (const int mask : rig.forced)
            EXPECT_EQ(mask, rig.forced.front()) << "still the first group";
        rig.acb.Button_ACB_StartStopClick(false);
        ASSERT_TRUE(rig.Tick_Until([&] { return !rig.acb.Running(); }));
        EXPECT_EQ(rig.acb.Last_Stop(), Reason::User);
        EXPECT_EQ(rig.map.Factor, start);
    }
}

TEST(AutoCLB_Program, StoppingRestoresTheMapAsItWasAtStartEvenAfterTheDefaultMap)
{
    Program_Rig rig("1+2", 50);
    rig.scripts.Default_CLB = true;
    rig.map.Factor.fill(13000);
    const auto start_petrol = rig.map.Petrol_Time;
    const auto start_factor = rig.map.Factor;
    rig.on_gas = 2600;
    rig.acb.ACB_Start();
    ASSERT_TRUE(rig.Tick_Until([&] { return rig.shifts.size() >= 2; }));
    EXPECT_EQ(rig.map.Factor[0], 10200) << "from the default map";
    rig.acb.Button_ACB_StartStopClick(false);
    ASSERT_TRUE(rig.Tick_Until([&] { return !rig.acb.Running(); }));
    EXPECT_EQ(rig.acb.Last_Stop(), Reason::User);
    EXPECT_EQ(rig.map.Factor, start_factor);
    EXPECT_EQ(rig.map.Petrol_Time, start_petrol);
    EXPECT_EQ(rig.acb.Prompt(), Auto_Calibration::Reason_Text(Reason::User));
}

}   // namespace
