/*
 * Drives the auto-calibration program end to end against a simulated ECU on a virtual clock. Each
 * test builds a Run_Rig, which may seed the ECU store with a map payload, then connects, lets the
 * averaging fill and presses the start button. Run_Until advances the clock in 20 ms slices until
 * a predicate holds, so every wait has a bound in virtual time. The checks read back the program's
 * calibration, the ECU store and the serial writes the port recorded, picking gas forcing and
 * petrol requests out of their bytes.
 */
#include "link/Connect_Rig.h"

#include "autocal/Quorel_AutoCLB.h"
#include "calibration/Quorel_Calibration_Map.h"
#include "language/Quorel_Text.h"
#include "sim/Quorel_Sim_Engine.h"

#include <functional>
#include <numeric>
#include <set>

namespace {

using Reason = Auto_Calibration::Stop_Reason;

// A map payload for the simulated ECU: the default petrol times with the
// given factors (1/10000).
QByteArray Map_Payload(const std::array<qint32, 9>& factors)
{
    // Set_Default_Map supplies the petrol times, and only the nine factors are replaced before the
    // payload is built.
    Calibration_Map map;
    map.Set_Default_Map();
    map.Factor = factors;
    return map.Map_Payload();
}

// Builds nine factors that rise by step from first: Ramp(9800, 100) gives 9800, 9900, … 10600, and
// a step of 0 gives a flat map such as nine times 14000.
std::array<qint32, 9> Ramp(qint32 first, qint32 step)
{
    std::array<qint32, 9> f{};
    for (int k = 0; k < 9; ++k)
        f[size_t(k)] = first + k * step;
    return f;
}

// The program and the simulated ECU on the virtual clock, the engine warm
// at idle with a known true gas factor.
struct Run_Rig : Connect_Rig
{
    // Every Map_Shifted delta in order; the tests sum it to check how far the whole map moved.
    std::vector<int> shifts;

    // extra_ini goes to Connect_Rig as settings lines, for example ACB_Default_CLB. The ECU store
    // is replaced only when start_map is not empty; otherwise the simulated ECU keeps its own map.
    explicit Run_Rig(double true_factor, const QByteArray& start_map = {}, const QByteArray& extra_ini = {})
        : Connect_Rig({}, extra_ini)
    {
        ecu->Engine().Ambient_C = Sim_Engine::Warm_Temperature_C;
        ecu->Engine().Set_True_Gas_Factor(true_factor);
        if (!start_map.isEmpty()) {
            Sim_Ecu_Store store = ecu->Store();
            store.Map = start_map;
            ecu->Set_Store(store);
        }
        // Connected before any run starts, so no shift is missed.
        QObject::connect(&ACB(), &Auto_Calibration::Map_Shifted, [this](int d) { shifts.push_back(d); });
    }

    Auto_Calibration& ACB() { return context->ACB; }

    // Advances in short slices until pred holds; false after limit_ms.
    bool Run_Until(const std::function<bool()>& pred, qint64 limit_ms)
    {
        // The predicate is checked before each advance, so one that already holds returns at once
        // without moving the clock.
        const qint64 end = clock.Now_Ms() + limit_ms;
        while (!pred()) {
            if (clock.Now_Ms() >= end)
                return false;
            clock.Advance(20);
        }
        return true;
    }

    // Uses ASSERT, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test when the
    // connection or the start fails.
    void Start()
    {
        ASSERT_TRUE(Connect());
        clock.Advance(3000);   // the averaging fills
        ACB().Button_ACB_StartStopClick(true);
        ASSERT_TRUE(ACB().Running());
    }

    // The program's map as bytes, compared byte for byte with the ECU store to see whether both
    // sides agree.
    QByteArray Program_Map() const { return context->Calibration.Map_Payload(); }

    // Injector masks of the gas forcing requests, without repeats.
    std::vector<int> Forced_Groups() const
    {
        // A write counts when byte 1 is 0x22 and byte 3 is 0x04; its mask is byte 2. Consecutive
        // repeats are dropped, so script 1+2+3+4 yields 0x01, 0x03, 0x07, 0x0F.
        std::vector<int> masks;
        for (const auto& w : port->Writes()) {
            const QByteArray& b = w.bytes;
            if (b.size() >= 5 && quint8(b[1]) == 0x22 && quint8(b[3]) == 0x04
                && (masks.empty() || masks.back() != quint8(b[2])))
                masks.push_back(quint8(b[2]));
        }
        return masks;
    }

    // Mode bytes of the petrol requests.
    std::set<int> Petrol_Mode_Bytes() const
    {
        // The high bit of byte 3 is masked off for the match, and the set keeps both the plain and
        // the flagged form that were sent.
        std::set<int> modes;
        for (const auto& w : port->Writes())
            if (w.bytes.size() >= 5 && quint8(w.bytes[1]) == 0x22 && (quint8(w.bytes[3]) & 0x7F) == 1)
                modes.insert(quint8(w.bytes[3]));
        return modes;
    }

    // The ECU's factor at the engine's idle petrol time.
    double ECU_Idle_Factor() const
    {
        // Averages the four cylinders' base petrol times and reads the ECU map's factor at that
        // time, scaled by 128 so that it can be divided by the true factor.
        double idle = 0;
        for (int i = 0; i < 4; ++i)
            idle += ecu->Engine().Base_Petrol_Time(i) / 4;
        return Sim_Engine::Map_Factor(ecu->Store().Map, idle) / 128.0;
    }
};

// One true factor above and one below 1, so the shifts run in both directions.
TEST(AutoCLB_Run, ConvergesOnTheTrueFactorFollowingTheScriptGroupsWithEqualShifts)
{
    const double true_factors[] = {1.16, 0.92};
    for (const double true_factor : true_factors) {
        SCOPED_TRACE(true_factor);
        // A sloped starting map, kept: every shift must move all nine points alike.
        Run_Rig rig(true_factor, Map_Payload(Ramp(9800, 100)), "ACB_Default_CLB False\r\n");
        ASSERT_NO_FATAL_FAILURE(rig.Start());
        const auto start = rig.context->Calibration.Factor;
        EXPECT_EQ(rig.ACB().Run().Order, "1+2+3+4");
        // Thirty virtual minutes is the limit for a whole run.
        ASSERT_TRUE(rig.Run_Until([&] { return !rig.ACB().Running(); }, 30 * 60 * 1000));

        EXPECT_EQ(rig.ACB().Last_Stop(), Reason::None);
        EXPECT_EQ(rig.ACB().Prompt(), Text("ACB_Prompt_Completion"));
        EXPECT_EQ(rig.Forced_Groups(), (std::vector<int>{0x01, 0x03, 0x07, 0x0F}));
        EXPECT_EQ(rig.Petrol_Mode_Bytes(), (std::set<int>{0x01, 0x81})) << "flagged during the run only";

        // The whole map moved by the same number of 0.01 steps.
        ASSERT_FALSE(rig.shifts.empty());
        const int sum = std::accumulate(rig.shifts.begin(), rig.shifts.end(), 0);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(rig.context->Calibration.Factor[size_t(k)] - start[size_t(k)], sum) << "point " << k;
        for (const int d : rig.shifts)
            EXPECT_TRUE(d == 100 || d == -100) << d;

        // The ECU holds the calibrated map; at idle it is the engine's own factor.
        EXPECT_EQ(rig.ecu->Store().Map, rig.Program_Map());
        // Within 3 % of the engine's own factor at idle.
        EXPECT_NEAR(rig.ECU_Idle_Factor() / true_factor, 1.0, 0.03);
        EXPECT_FALSE(rig.ecu->Idle_Held());
    }
}

// No Default_CLB line is given; every factor ending at 10000 plus the summed shifts, rather than
// 14000 plus them, shows the run began from the flat default map.
TEST(AutoCLB_Run, TheDefaultMapStartsTheRunWhenChosen)
{
    Run_Rig rig(1.05, Map_Payload(Ramp(14000, 0)));
    ASSERT_NO_FATAL_FAILURE(rig.Start());
    ASSERT_TRUE(rig.Run_Until([&] { return !rig.ACB().Running(); }, 30 * 60 * 1000));
    EXPECT_EQ(rig.ACB().Last_Stop(), Reason::None);
    const int sum = std::accumulate(rig.shifts.begin(), rig.shifts.end(), 0);
    for (const qint32 f : rig.context->Calibration.Factor)
        EXPECT_EQ(f, 10000 + sum);
    EXPECT_NEAR(rig.ECU_Idle_Factor() / 1.05, 1.0, 0.03);
}

// Every way a run can stop puts the map it started from back, in the
// program and in the ECU, and says why.
TEST(AutoCLB_Run, EveryStopRestoresTheStartingMapAndShowsWhy)
{
    // trigger acts in the middle of a run, after which the rig waits for the stop; default_map
    // defaults to true, so all three cases start from the default map.
    const struct Case
    {
        const char* name;
        double true_factor;
        std::array<qint32, 9> start;
        std::function<void(Run_Rig&)> trigger;
        Reason reason;
        bool message;   // also in the message window
        bool default_map = true;   // the run starts from the default map
    } cases[] = {
        {"user", 1.30, Ramp(11000, 50),
         [](Run_Rig& r) {
             // Two shifts first, so the map has really moved before the stop.
             ASSERT_TRUE(r.Run_Until([&] { return r.shifts.size() >= 2; }, 10 * 60 * 1000));
             r.ACB().Button_ACB_StartStopClick(false);
         },
         Reason::User, false},
        {"no petrol pulses", 1.30, Ramp(11000, 50),
         [](Run_Rig& r) {
             ASSERT_TRUE(r.Run_Until([&] { return r.shifts.size() >= 2; }, 10 * 60 * 1000));
             Sim_Faults f = r.ecu->Faults();
             f.No_Petrol_Pulses = true;
             r.ecu->Set_Faults(f);
             // The fault is lifted only after the button comes up, so the checks that follow run
             // against an ECU that answers normally.
             ASSERT_TRUE(r.Run_Until([&] { return !r.ACB().Button_Down(); }, 10000));
             f.No_Petrol_Pulses = false;
             r.ecu->Set_Faults(f);
         },
         Reason::No_Petrol, true},
        {"map transmission never taken", 1.30, Ramp(11000, 50),
         [](Run_Rig& r) {
             // A later request replaces the run's map write.
             ASSERT_TRUE(r.Run_Until(
                 [&] { return r.shifts.size() >= 2 && r.context->Link.Pending_Request() == Request::Write_Map; },
                 10 * 60 * 1000));
             // Clearing the pending write leaves the run waiting for a transmission that never
             // comes, so it ends with Wait_Limit.
             r.context->Link.Clear_Requests();
         },
         Reason::Wait_Limit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run_Rig rig(c.true_factor, Map_Payload(c.start), c.default_map ? "ACB_Default_CLB True\r\n" : "ACB_Default_CLB False\r\n");
        ASSERT_NO_FATAL_FAILURE(rig.Start());
        // Taken after Start; the ECU must still hold the same bytes, so the restore is checked on
        // both sides.
        const QByteArray start_map = rig.Program_Map();
        ASSERT_EQ(rig.ecu->Store().Map, start_map);
        ASSERT_NO_FATAL_FAILURE(c.trigger(rig));
        const qint64 stop_at = rig.clock.Now_Ms();
        ASSERT_TRUE(rig.Run_Until([&] { return !rig.ACB().Running(); }, 60000));
        // The stop must come within Wait_Limit_Ms plus 10 s of the trigger.
        EXPECT_LE(rig.clock.Now_Ms() - stop_at, Auto_Calibration::Wait_Limit_Ms + 10000);

        EXPECT_EQ(rig.ACB().Last_Stop(), c.reason);
        EXPECT_EQ(rig.ACB().Prompt(), Auto_Calibration::Reason_Text(c.reason));
        EXPECT_FALSE(rig.ACB().Prompt().isEmpty());
        EXPECT_EQ(rig.Program_Map(), start_map);
        EXPECT_EQ(rig.ecu->Store().Map, start_map);
        EXPECT_EQ(rig.context->Link.Messages.Shown(), c.message);
        if (c.message) {
            EXPECT_TRUE(rig.context->Link.Messages.Message_Text().contains(Auto_Calibration::Reason_Text(c.reason)));
        }
        EXPECT_FALSE(rig.ACB().Button_Down());
        // After the stop the receive hook of the auto-calibration is no longer active.
        EXPECT_FALSE(rig.context->Link.Frames.After_Receive.Active(Receive_Hook::Auto_Calibration));
    }
}

TEST(AutoCLB_Run, ALostConnectionWaitsAndTheReconnectionRunsTheStopProgram)
{
    Run_Rig rig(1.30, Map_Payload(Ramp(11000, 50)), "ACB_Default_CLB True\r\n");
    ASSERT_NO_FATAL_FAILURE(rig.Start());
    const QByteArray start_map = rig.Program_Map();
    ASSERT_TRUE(rig.Run_Until([&] { return rig.shifts.size() >= 2 && rig.ecu->Store().Map != start_map; },
                              10 * 60 * 1000));
    // Silence makes the ECU stop answering until the link drops the connection. Meanwhile the run
    // keeps going, with the button down, the connect prompt and an empty gauge; reconnecting then
    // stops it with Reconnected.
    rig.Silence(true);
    ASSERT_TRUE(rig.Run_Until([&] { return !rig.context->Link.ECU_Connected; }, 10000));
    EXPECT_TRUE(rig.ACB().Running());
    EXPECT_TRUE(rig.ACB().Button_Down());
    EXPECT_EQ(rig.ACB().Last_Stop(), Reason::None);
    EXPECT_EQ(rig.ACB().Prompt(), Text("ACB_Prompt_Connect"));
    EXPECT_EQ(rig.ACB().Gauge_Progress(), 0);

    rig.Silence(false);
    ASSERT_TRUE(rig.Run_Until([&] { return rig.context->Link.ECU_Connected; }, 30000));
    ASSERT_TRUE(rig.Run_Until([&] { return !rig.ACB().Running(); }, 60000));
    EXPECT_EQ(rig.ACB().Last_Stop(), Reason::Reconnected);
    EXPECT_EQ(rig.ACB().Prompt(), Text("ACB_Prompt_Stoped"));
    // Polled, because the restored map reaches the ECU store only after its write goes through.
    ASSERT_TRUE(rig.Run_Until([&] { return rig.ecu->Store().Map == start_map; }, 10000));
    EXPECT_EQ(rig.Program_Map(), start_map);
    EXPECT_FALSE(rig.ACB().Button_Down());
}

TEST(AutoCLB_Run, ALostConnectionWithoutARunShowsTheConnectPrompt)
{
    Run_Rig rig(1.2);
    ASSERT_TRUE(rig.Connect());
    // Checked first, so the prompt that follows is known to come from the lost connection.
    ASSERT_NE(rig.ACB().Prompt(), Text("ACB_Prompt_Connect"));
    rig.Silence(true);
    ASSERT_TRUE(rig.Run_Until([&] { return !rig.context->Link.ECU_Connected; }, 10000));
    EXPECT_EQ(rig.ACB().Prompt(), Text("ACB_Prompt_Connect"));
    EXPECT_EQ(rig.ACB().Gauge_Progress(), 0);
    EXPECT_EQ(rig.ACB().Last_Stop(), Reason::None) << "no run was stopped";
    rig.Silence(false);
    ASSERT_TRUE(rig.Run_Until([&] { return rig.context->Link.ECU_Connected; }, 30000));
    EXPECT_NE(rig.ACB().Prompt(), Text("ACB_Prompt_Connect")) << "back: a start is possible again";
}

TEST(AutoCLB_Run, StartNeedsAConnectedECU)
{
    Run_Rig rig(1.2);
    // Pressed without Connect, so the ECU is not connected.
    rig.ACB().Button_ACB_StartStopClick(true);
    EXPECT_FALSE(rig.ACB().Running());
    EXPECT_FALSE(rig.ACB().Button_Down());
}

TEST(AutoCLB_Run, TicksFollowTheReplyDelayAndCompensation)
{
    const struct
    {
        // The table fits ticks = time ÷ (reply + compensation), rounded down and at least 3:
        // 5000/(60+100) = 31.25 gives 31, 2000/160 gives 12, 10000/200 gives 50, and 999+999 gives
        // 3 for every value.
        int reply, compensation, pause_ms;
        int settle, end_wait, pause;
    } cases[] = {
        {60, 100, 5000, 3, 12, 31},
        {60, 100, 2000, 3, 12, 12},
        {100, 100, 10000, 3, 10, 50},
        {1, 1, 1000, 250, 1000, 500},
        {999, 999, 5000, 3, 3, 3},
    };
    for (const auto& c : cases) {
        Run_Rig rig(1.2);
        rig.context->App_Settings.Reply_Delay = c.reply;
        rig.context->App_Settings.Delay_Compensation = c.compensation;
        rig.context->ACB_Scripts.Steps[0].Pause_Ms = c.pause_ms;
        rig.ACB().Compute_Ticks();
        EXPECT_EQ(rig.ACB().Run().Settle, c.settle) << c.reply << "+" << c.compensation;
        EXPECT_EQ(rig.ACB().Run().End_Wait, c.end_wait);
        // Step_Pause[1] follows Steps[0]: the pauses are indexed from 1.
        EXPECT_EQ(rig.ACB().Run().Step_Pause[1], c.pause);
    }
}

}   // namespace
