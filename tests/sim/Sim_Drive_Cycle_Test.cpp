#include "Sim_Fixture.h"

#include "core/Quorel_Temperature_Table.h"
#include "core/Quorel_Timer.h"
#include "monitor/Quorel_Live_Decode.h"
#include "sim/Quorel_Sim_Engine.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <set>
#include <span>

namespace {

// Index (0 = first) of the live cell along one axis of a correction table:
// the last heading start + k * step, k = 0 .. last, that is not above value.
int Live_Index(int value, int start, int step, int last)
{
    int k = 0;
    while (k < last && start + (k + 1) * step <= value)
        ++k;
    return k;
}

// One quantity of the live data over a run: its range, the largest change
// between successive samples and the table cells it passed.
struct Trace
{
    int low = INT_MAX, high = INT_MIN, largest_step = 0, largest_cell_step = 0;
    std::set<int> cells;
    std::optional<int> last_value, last_cell;

    void Add(int value, int cell)
    {
        low = std::min(low, value);
        high = std::max(high, value);
        if (last_value)
            largest_step = std::max(largest_step, std::abs(value - *last_value));
        if (last_cell)
            largest_cell_step = std::max(largest_cell_step, std::abs(cell - *last_cell));
        last_value = value;
        last_cell = cell;
        cells.insert(cell);
    }
};

struct Cycle_Traces
{
    Trace rpm, petrol, pressure, power;
};

// The engine alone, sampled every model step and decoded by the program's
// decoder, with the correction tables' default geometry the ECU announces.
struct Drive_Cycle_Test : ::testing::Test
{
    Virtual_Clock clock;
    Quorel_Timer timer_cut_off{clock, "Timer_Cut_Off", 2000, true};
    Temperature_Table table;
    Live_Data_Record live;
    Live_Settings averaging;
    Live_Decoder decoder{live, table, timer_cut_off, averaging};
    const Sim_Ecu_Config config;
    Sim_Ecu_Store store = Sim_Ecu_Store::Factory(config);
    Sim_Engine engine{0};

    void SetUp() override
    {
        decoder.Config.MAP_Sensor_C1 = qint16(store.Parameters.at('C'));
        decoder.Config.MAP_Sensor_C2 = qint16(store.Parameters.at('D'));
        decoder.Config.Inject_Num = store.Parameters.at('e') & 0xFF;
        engine.Ambient_C = Sim_Engine::Warm_Temperature_C;   // constant idle time
        engine.Request_Work_Mode(0, 1);                       // petrol: no fuel trim
    }

    const Live_Data_Record& Sample_At(qint64 t_ms)
    {
        clock.Advance_To(t_ms);
        engine.Advance_To(t_ms, store);
        QByteArray answer = Bytes({0x1D, 0x31}) + engine.Live_Data(store, config.Live_Length);
        answer.append(char(Sum8(answer, int(answer.size()))));
        decoder.Decode_Live_Data(
            std::span<const quint8>(reinterpret_cast<const quint8*>(answer.constData()), size_t(answer.size())));
        return live;
    }

    // Every model step from `from_ms` for `span_ms`.
    Cycle_Traces Run(qint64 from_ms, qint64 span_ms)
    {
        Cycle_Traces t;
        for (qint64 at = from_ms; at <= from_ms + span_ms; at += Sim_Engine::Step_Ms) {
            const Live_Data_Record& d = Sample_At(at);
            t.rpm.Add(d.RPM, 0);
            t.petrol.Add(d.Petrol_Mean, Live_Index(d.Petrol_Mean, config.Word(5), config.Word(6), config.Word(7)));
            t.pressure.Add(d.PressInject, Live_Index(d.PressInject, config.Word(2), config.Word(3), config.Word(4)));
            t.power.Add(d.Power, Live_Index(d.Power, config.Word(10), config.Word(11), config.Word(12)));
        }
        return t;
    }
};

TEST_F(Drive_Cycle_Test, OneCycleSweepsSpeedLoadPressureAndVoltageSmoothly)
{
    engine.Set_Drive_Cycle(true);
    const Cycle_Traces t = Run(0, Sim_Engine::Drive_Cycle_Ms);

    // idle ~800 rpm up to 4000 rpm and back
    EXPECT_LE(t.rpm.low, 830);
    EXPECT_GE(t.rpm.high, 3950);
    EXPECT_LE(t.rpm.high, 4050);
    // mean petrol time about 2 .. 14 ms through one 1-ms row after the other
    EXPECT_LE(t.petrol.low, 2100);
    EXPECT_GE(t.petrol.low, 1900);
    EXPECT_GE(t.petrol.high, 13500);
    EXPECT_LE(t.petrol.high, 14500);
    EXPECT_GE(t.petrol.cells.size(), 12u);
    // rail pressure from below the first pressure column over at least three
    EXPECT_LT(t.pressure.low, int(config.Word(2)));
    EXPECT_GE(t.pressure.high, int(config.Word(2) + 3 * config.Word(3)));
    EXPECT_GE(t.pressure.cells.size(), 4u);
    // supply about 13.2 .. 14.4 V, across the 14 V row
    EXPECT_LE(t.power.low, 1330);
    EXPECT_GE(t.power.high, 1430);
    EXPECT_LE(t.power.high, 1460);
    EXPECT_EQ(t.power.cells.size(), 2u);

    // no jumps between two model steps beyond the sensor noise
    EXPECT_LE(t.rpm.largest_step, 25);
    EXPECT_LE(t.petrol.largest_step, 60);
    EXPECT_LE(t.pressure.largest_step, 25);
    EXPECT_LE(t.power.largest_step, 15);
    // so the live cell moves to a neighbour at most
    for (const Trace* trace : {&t.petrol, &t.pressure, &t.power})
        EXPECT_LE(trace->largest_cell_step, 1);
}

TEST_F(Drive_Cycle_Test, OffTheEngineIdlesThroughTheSameTime)
{
    EXPECT_FALSE(engine.Drive_Cycle()) << "off by default";
    const Cycle_Traces t = Run(0, Sim_Engine::Drive_Cycle_Ms);
    EXPECT_GE(t.rpm.low, 760);
    EXPECT_LE(t.rpm.high, 880);
    EXPECT_GE(t.petrol.low, 2750);
    EXPECT_LE(t.petrol.high, 2950);
    EXPECT_GE(t.pressure.low, 100);
    EXPECT_LE(t.pressure.high, 120);
    EXPECT_GE(t.power.low, 1390);
    EXPECT_LE(t.power.high, 1410);
    // (the idle supply sits on the 14 V heading, so its row may flicker)
    for (const Trace* trace : {&t.petrol, &t.pressure})
        EXPECT_EQ(trace->cells.size(), 1u) << "the live cell stays put";
}

TEST_F(Drive_Cycle_Test, SwitchedOnLaterItStartsAtIdleAndRepeatsEachPeriod)
{
    const Live_Data_Record idle = Sample_At(30'000);
    engine.Set_Drive_Cycle(true);
    const struct
    {
        qint64 since_ms;
        int rpm_low, rpm_high;
    } points[] = {
        {20, 760, 880},                                     // no jump at the switch
        {Sim_Engine::Drive_Cycle_Ms / 2, 3950, 4050},       // top speed halfway
        {Sim_Engine::Drive_Cycle_Ms, 760, 880},             // idle again
        {Sim_Engine::Drive_Cycle_Ms * 3 / 2, 3950, 4050},   // and so on
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.since_ms);
        const Live_Data_Record d = Sample_At(30'000 + p.since_ms);
        EXPECT_GE(d.RPM, p.rpm_low);
        EXPECT_LE(d.RPM, p.rpm_high);
        if (p.rpm_high < 1000) {
            EXPECT_NEAR(d.Petrol_Mean, idle.Petrol_Mean, 80);
            EXPECT_NEAR(d.PressInject, idle.PressInject, 15);
            EXPECT_NEAR(d.Power, idle.Power, 12);
        }
        engine.Set_Drive_Cycle(true);   // on again: the cycle goes on, no restart
    }
    engine.Set_Drive_Cycle(false);
    EXPECT_FALSE(engine.Drive_Cycle());
    const Live_Data_Record d = Sample_At(30'000 + Sim_Engine::Drive_Cycle_Ms * 3 / 2 + 20);
    EXPECT_LE(d.RPM, 880) << "off: back to idle";
    EXPECT_NEAR(d.Petrol_Mean, idle.Petrol_Mean, 80);
}

// The whole simulator over the line: the cycle starts when it is switched
// on, and warm-up, switch-over, fuel trim and gas times keep working.
struct Drive_Cycle_Line_Test : Sim_Line_Fixture
{
    Quorel_Timer timer_cut_off{clock, "Timer_Cut_Off", 2000, true};
    Temperature_Table table;
    Live_Data_Record live;
    Live_Settings averaging;
    Live_Decoder decoder{live, table, timer_cut_off, averaging};

    void SetUp() override
    {
        Sim_Line_Fixture::SetUp();
        const auto& p = ecu->Store().Parameters;
        decoder.Config.MAP_Sensor_C1 = qint16(p.at('C'));
        decoder.Config.MAP_Sensor_C2 = qint16(p.at('D'));
        decoder.Config.Inject_Num = p.at('e') & 0xFF;
    }

    Live_Data_Record Poll()
    {
        const int length = ecu->Config().Live_Length + 3;
        const QByteArray answer = Exchange(Read_Request(0x31), length);
        EXPECT_EQ(answer.size(), length);
        decoder.Decode_Live_Data(std::span<const quint8>(reinterpret_cast<const quint8*>(answer.constData()),
                                                         size_t(answer.size())));
        return live;
    }
};

TEST_F(Drive_Cycle_Line_Test, CycleRunsFromTheSwitchWithSwitchOverAndTrim)
{
    clock.Advance_To(5000);   // no poll yet: the engine has not been told the time
    ecu->Set_Drive_Cycle(true);
    // Started at 0 the cycle would be 5 s on: 920 rpm and 4.4 ms.
    const Live_Data_Record start = Poll();
    EXPECT_LE(start.RPM, 880) << "the cycle starts at idle now";
    EXPECT_LE(start.Petrol_Mean, 3500);

    bool saw_gas = false, saw_drop = false;
    int rpm_high = 0;
    while (clock.Now_Ms() < 5000 + 2 * Sim_Engine::Drive_Cycle_Ms) {
        clock.Advance(500);
        const Live_Data_Record d = Poll();
        rpm_high = std::max(rpm_high, int(d.RPM));
        if (d.Work_Mode != Live_Data_Record::Mode_Gas)
            continue;
        saw_gas = true;
        saw_drop = saw_drop || (d.Status & 0x20);
        EXPECT_GT(d.Factor, 0);
        for (int i = 0; i < 4; ++i) {
            const bool on_gas = d.Gas_Mask >> i & 1;
            EXPECT_EQ(d.Gas_Time[i], on_gas ? d.Petrol_Time[i] * d.Factor / 128 : 0) << "injector " << i + 1;
        }
        // the car's trim keeps up with the slowly changing load
        const Sim_Engine& engine = ecu->Engine();
        if (clock.Now_Ms() > 60'000) {
            EXPECT_NEAR(engine.Petrol_Trim(), engine.True_Gas_Factor(d.Petrol_Mean) / (d.Factor / 128.0), 0.04)
                << "at " << clock.Now_Ms() << " ms, petrol " << d.Petrol_Mean;
        }
    }
    EXPECT_TRUE(saw_gas) << "automat switches over once the reducer is warm";
    EXPECT_EQ(live.Gas_Mask, 0x0F) << "injector by injector";
    EXPECT_TRUE(saw_drop) << "the rail pressure still dips on gas";
    EXPECT_GE(rpm_high, 3900);
}

}
