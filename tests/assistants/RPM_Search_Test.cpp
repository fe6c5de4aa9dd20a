/*
 * Drives RPM_Scaler_Search as a pure state machine with no ECU: Start returns the first action,
 * and each Next takes the speed measured after the previous action and returns the following one,
 * until Finished. Search_Run plays the ECU, applying each write to its own prescaler and threshold
 * and answering through a Signal function of those two values. The tests then check the chosen
 * pair, the outcome, and the comment key and colour the dialog shows. Stop can end a run early and
 * must restore the starting pair.
 */
#include "assistants/Quorel_RPM_Search.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The speed an ECU would show at a prescaler position and threshold.
using Signal = std::function<int(int prescaler, int threshold)>;

struct Search_Run
{
    // Finished itself is never stored, so Last() is the final action before it.
    std::vector<RPM_Action> actions;   // every action asked for, in order
    RPM_Scaler_Search search;

    // Confirms every action at once and answers with the signal's speed for
    // what the ECU then holds.
    void Go(int prescaler, int threshold, bool adjustable, const Signal& signal)
    {
        // The simulated ECU starts on the values passed to Start; Petrol and other actions that
        // are not writes leave it unchanged.
        int ecu_prescaler = prescaler, ecu_threshold = threshold;
        RPM_Action a = search.Start(prescaler, threshold, adjustable);
        // The guard of 500 rounds keeps a search that never finishes from looping forever; the
        // ASSERT after the loop then fails.
        for (int guard = 0; a.What != RPM_Action::Finished && guard < 500; ++guard) {
            actions.push_back(a);
            if (a.What == RPM_Action::Write_Prescaler || a.What == RPM_Action::Write_Both)
                ecu_prescaler = a.Prescaler;
            if (a.What == RPM_Action::Write_Threshold || a.What == RPM_Action::Write_Both)
                ecu_threshold = a.Threshold;
            // Each Next gets the speed for the values in force after the current action, as if
            // that action were confirmed at once.
            a = search.Next(signal(ecu_prescaler, ecu_threshold));
        }
        ASSERT_EQ(a.What, RPM_Action::Finished) << "the search ends";
    }
    // Undefined on an empty run; called only after Go has recorded actions.
    const RPM_Action& Last() const { return actions.back(); }
    int Count(RPM_Action::Kind kind) const
    {
        int n = 0;
        for (const RPM_Action& a : actions)
            n += a.What == kind;
        return n;
    }
};

TEST(RPM_Search, WorkedExamplePassesOverPrescalersWithoutSignal)
{
    // 1:3 shows 780, 1:2 shows 1170, the others nothing, at any threshold.
    const Signal example = [](int p, int) { return p == 3 ? 780 : p == 2 ? 1170 : 0; };
    for (int start : {1, 2, 4, 6, 0}) {
        SCOPED_TRACE(start);
        Search_Run run;
        run.Go(start, 250, true, example);
        EXPECT_EQ(run.search.Best_Distance(), 30);
        EXPECT_EQ(run.search.Best_Prescaler(), 3);
        EXPECT_EQ(run.search.Result(), RPM_Scaler_Search::Outcome::Good);
        // The last action writes both values: prescaler 3 with the tuned threshold.
        EXPECT_EQ(run.Last().What, RPM_Action::Write_Both);
        EXPECT_EQ(run.Last().Prescaler, 3);
        // No threshold candidate was tried: there was a signal.
        for (const RPM_Action& a : run.actions) {
            if (a.What == RPM_Action::Write_Threshold) {
                // Fine tuning moves at most four 20-unit steps below the start, so no threshold
                // under 170 can appear.
                EXPECT_GE(a.Threshold, 250 - 4 * 20) << "only the fine tuning moves the threshold";
            }
        }
        EXPECT_EQ(run.search.Comment_Key(), "Label_RPM_Comment_Set_Good");
        EXPECT_EQ(run.search.Result_Colour(), RPM_Colour::Green);
    }
}

TEST(RPM_Search, IdleSpeedLimitsAreExclusive)
{
    const struct
    {
        int rpm;
        bool good;
    } cases[] = {{600, false}, {601, true}, {750, true}, {949, true}, {950, false}, {2000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpm);
        Search_Run run;
        // With adjustable false only prescaler writes happen, and the comment key takes its _S
        // form.
        run.Go(1, 400, false, [&](int p, int) { return p == 2 ? c.rpm : 0; });
        EXPECT_EQ(run.search.Result(), c.good ? RPM_Scaler_Search::Outcome::Good : RPM_Scaler_Search::Outcome::Bad);
        EXPECT_EQ(run.Last().Prescaler, c.good ? 2 : 1);
        EXPECT_EQ(run.Last().Threshold, 400);
        EXPECT_EQ(run.search.Comment_Key(),
                  c.good ? "Label_RPM_Comment_Set_Good_S" : "Label_RPM_Comment_Set_Bad_S");
        EXPECT_EQ(run.Count(RPM_Action::Write_Threshold), 0) << "a fixed threshold is never written";
    }
}

TEST(RPM_Search, FineTuningCentresTheThresholdInItsWindow)
{
    const struct
    {
        int start, low, high;   // signal while low < threshold < high
        int expected;
    } cases[] = {
        {250, 160, 340, 250},    // 230 .. 170 and 270 .. 330 all count
        {250, 200, 2001, 270},   // down stops at 190: (210 + 330) / 2
        {250, 100, 280, 220},    // down to 170, up only 270: (170 + 270) / 2
        {500, 300, 1200, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Search_Run run;
        run.Go(3, c.start, true,
               [&](int p, int t) { return t > c.low && t < c.high ? 2460 / p : 0; });
        EXPECT_EQ(run.search.Result(), RPM_Scaler_Search::Outcome::Good);
        EXPECT_EQ(run.Last().Prescaler, 3);
        EXPECT_EQ(run.Last().Threshold, c.expected);
    }
}

TEST(RPM_Search, WithoutSignalTheCandidatesAreTriedWithEveryPrescaler)
{
    // Counted only between 4.00 and 8.00 V: the search starts at 1.00 V.
    const Signal signal = [](int p, int t) { return t > 400 && t < 800 ? 2460 / p : 0; };
    Search_Run run;
    // Starting at 100 there is no signal at any prescaler, so the candidates 10, 50, 100, 250 and
    // 500 are written in turn with every prescaler tried for each; at 500, 1:3 reads 2460 / 3 =
    // 820.
    run.Go(1, 100, true, signal);
    std::vector<int> candidates;
    for (const RPM_Action& a : run.actions)
        if (a.What == RPM_Action::Write_Threshold)
            candidates.push_back(a.Threshold);
    ASSERT_GE(candidates.size(), 5u);
    EXPECT_EQ(std::vector<int>(candidates.begin(), candidates.begin() + 5), (std::vector<int>{10, 50, 100, 250, 500}));
    EXPECT_EQ(run.search.Result(), RPM_Scaler_Search::Outcome::Good);
    EXPECT_EQ(run.Last().Prescaler, 3);   // 820 r.p.m.
    EXPECT_EQ(run.Last().Threshold, 500);   // 420 .. 580 around 5.00 V

    Search_Run none;
    // With no signal anywhere every candidate is tried, and each pass writes six prescalers, one
    // pass at the start threshold and one per candidate; the run ends Bad and writes back the
    // starting 1:2 and 300.
    none.Go(2, 300, true, [](int, int) { return 0; });
    EXPECT_EQ(none.search.Result(), RPM_Scaler_Search::Outcome::Bad);
    EXPECT_EQ(none.Count(RPM_Action::Write_Threshold), int(RPM_Scaler_Search::Candidates.size()));
    EXPECT_EQ(none.Count(RPM_Action::Write_Prescaler), 6 * (1 + int(RPM_Scaler_Search::Candidates.size())));
    EXPECT_EQ(none.Last().What, RPM_Action::Write_Both);
    EXPECT_EQ(none.Last().Prescaler, 2);
    EXPECT_EQ(none.Last().Threshold, 300);
    EXPECT_EQ(none.search.Comment_Key(), "Label_RPM_Comment_Set_Bad");
}

TEST(RPM_Search, StopPutsTheStartingValuesBack)
{
    RPM_Scaler_Search search;
    RPM_Action a = search.Start(4, 350, true);
    a = search.Next(0);   // after petrol: 1:4 shows nothing
    ASSERT_EQ(a.What, RPM_Action::Write_Prescaler);
    // After another Next, Stop answers with one Write_Both holding the starting 4 and 350.
    a = search.Next(700);
    const RPM_Action stop = search.Stop();
    EXPECT_EQ(stop.What, RPM_Action::Write_Both);
    EXPECT_EQ(stop.Prescaler, 4);
    EXPECT_EQ(stop.Threshold, 350);
    EXPECT_EQ(search.Result(), RPM_Scaler_Search::Outcome::Stopped);
    EXPECT_EQ(search.Comment_Key(), "Label_RPM_Comment_Set_Stopped");
    EXPECT_EQ(search.Result_Colour(), RPM_Colour::Light_Red);
    // After a stop, both Stop and Next only report Finished, and Running is false.
    EXPECT_EQ(search.Stop().What, RPM_Action::Finished) << "a second stop adds nothing";
    EXPECT_EQ(search.Next(0).What, RPM_Action::Finished);
    EXPECT_FALSE(search.Running());
}

TEST(RPM_Search, PrescalerOutsideTheListIsReplacedFirst)
{
    RPM_Scaler_Search search;
    // Prescaler 0 is not in the list, so after the petrol action the first write moves it to 1.
    RPM_Action a = search.Start(0, 250, true);
    EXPECT_EQ(a.What, RPM_Action::Petrol);
    a = search.Next(0);
    EXPECT_EQ(a.What, RPM_Action::Write_Prescaler);
    EXPECT_EQ(a.Prescaler, 1);
}

}   // namespace
