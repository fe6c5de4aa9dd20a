/*
 * Tests Quorel_Timer on two clocks. Virtual_Clock moves time only on Advance and runs due
 * callbacks in order. Real_Clock runs callbacks on the Qt event loop. The fixture's timer has an
 * interval of 100 ms, is created off, and logs the clock time of each firing. The tests fix when
 * enabling, disabling, Restart and Set_Interval restart the count, and how changes made inside the
 * handler take effect.
 */
#include "core/Quorel_Timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Timer_Fixture : ::testing::Test
{
    Virtual_Clock clock;
    std::vector<qint64> fired;
    // Members are built in declaration order, so clock exists before the timer that uses it.
    Quorel_Timer timer{clock, "Timer_Test", 100, false};
    void SetUp() override { timer.Set_Handler([this]() { fired.push_back(clock.Now_Ms()); }); }
};

TEST_F(Timer_Fixture, FiresPeriodicallyWhileEnabled)
{
    timer.Set_Enabled(true);
    clock.Advance(350);
    EXPECT_EQ(fired, (std::vector<qint64>{100, 200, 300}));
    timer.Set_Enabled(false);
    clock.Advance(500);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(Timer_Fixture, EnablingARunningTimerKeepsItsCount)
{
    timer.Set_Enabled(true);
    clock.Advance(60);
    // Enabling a timer that is already running keeps its due time at 100.
    timer.Set_Enabled(true);
    clock.Advance(40);
    EXPECT_EQ(fired, (std::vector<qint64>{100}));
}

TEST_F(Timer_Fixture, OffAndOnRestartsTheCount)
{
    timer.Set_Enabled(true);
    clock.Advance(60);
    timer.Set_Enabled(false);
    // Turning the timer off and on at 60 restarts the count, so it fires at 160.
    timer.Set_Enabled(true);
    clock.Advance(99);
    EXPECT_TRUE(fired.empty());
    clock.Advance(1);
    EXPECT_EQ(fired, (std::vector<qint64>{160}));
}

TEST_F(Timer_Fixture, NewIntervalRestartsSameIntervalDoesNot)
{
    timer.Set_Enabled(true);
    clock.Advance(60);
    // Setting the same interval keeps the due time at 100. At 130 the new interval 500 restarts
    // from that moment, so the next firing is at 630.
    timer.Set_Interval(100);
    clock.Advance(40);
    EXPECT_EQ(fired, (std::vector<qint64>{100}));
    clock.Advance(30);
    timer.Set_Interval(500);
    clock.Advance(499);
    EXPECT_EQ(fired.size(), 1u);
    clock.Advance(1);
    EXPECT_EQ(fired.back(), 630);
}

TEST_F(Timer_Fixture, HandlerSwitchingItselfOffFiresOnce)
{
    timer.Set_Handler([this]() {
        fired.push_back(clock.Now_Ms());
        // Turning the timer off inside the handler stops all later firings.
        timer.Set_Enabled(false);
    });
    timer.Set_Enabled(true);
    clock.Advance(1000);
    EXPECT_EQ(fired, (std::vector<qint64>{100}));
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(Timer_Fixture, HandlerChangingIntervalTakesEffectNextPeriod)
{
    timer.Set_Handler([this]() {
        fired.push_back(clock.Now_Ms());
        // The handler sets 500 at 100, so the timer fires next at 600 and 1100. Setting the same
        // value again at 600 does not shift the count.
        timer.Set_Interval(500);
    });
    timer.Set_Enabled(true);
    clock.Advance(1100);
    EXPECT_EQ(fired, (std::vector<qint64>{100, 600, 1100}));
}

TEST_F(Timer_Fixture, IntervalChangeWhileOffDoesNotStartIt)
{
    timer.Set_Interval(20);
    clock.Advance(100);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(timer.Enabled());
}

// Restart gives a full interval from now, however often it comes, and
// starts a timer that was off.
TEST_F(Timer_Fixture, RestartGivesAFullIntervalFromNow)
{
    timer.Restart();
    EXPECT_TRUE(timer.Enabled());
    for (int i = 0; i < 5; ++i) {
        clock.Advance(60);
        timer.Restart();
    }
    // Five restarts 60 ms apart put the last one at 300, so the timer is due at 400.
    EXPECT_EQ(timer.Next_Due(), 400);
    clock.Advance(99);
    EXPECT_TRUE(fired.empty());
    clock.Advance(1);
    EXPECT_EQ(fired, (std::vector<qint64>{400}));
    clock.Advance(100);
    EXPECT_EQ(fired, (std::vector<qint64>{400, 500})) << "periodic again after the restarts";
    timer.Restart();
    // Turning the timer off right after a restart cancels the pending firing.
    timer.Set_Enabled(false);
    clock.Advance(1000);
    EXPECT_EQ(fired.size(), 2u) << "off stays off";
}

// Many cancelled callbacks: the live ones still run once each, in order of
// due time and, for equal times, of scheduling.
TEST(Virtual_Clock_Test, CancellingManyKeepsTheOrderOfTheRest)
{
    Virtual_Clock clock;
    std::vector<int> order;
    std::vector<Quorel_Clock::Handle> cancelled;
    for (int i = 0; i < 500; ++i) {
        // i mod 7 spreads the due times from 1000 down to 400. Only every fifth i stays scheduled.
        const int due = 1000 - (i % 7) * 100;
        const auto h = clock.Call_At(due, [&order, i]() { order.push_back(i); });
        if (i % 5 != 0)
            cancelled.push_back(h);
    }
    for (const auto h : cancelled)
        clock.Cancel(h);
    EXPECT_TRUE(clock.Has_Pending());
    clock.Advance(2000);
    std::vector<int> expected;
    // k = 6 has the earliest due time, 400, so it comes first. Within each due time, i rises in
    // the order the callbacks were scheduled.
    for (int k = 6; k >= 0; --k)
        for (int i = 0; i < 500; i += 5)
            if (i % 7 == k)
                expected.push_back(i);
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(clock.Has_Pending());
}

TEST(Virtual_Clock_Test, RunsCallbacksInDueOrderAndCancels)
{
    Virtual_Clock clock;
    std::vector<int> order;
    clock.Call_At(30, [&]() { order.push_back(3); });
    clock.Call_At(10, [&]() { order.push_back(1); });
    auto h = clock.Call_At(20, [&]() { order.push_back(2); });
    // The two callbacks at 10 run in the order they were scheduled, and the cancelled one at 20
    // never runs.
    clock.Call_At(10, [&]() { order.push_back(11); });
    clock.Cancel(h);
    clock.Advance(100);
    EXPECT_EQ(order, (std::vector<int>{1, 11, 3}));
    // Advance leaves Now_Ms at the target time, even past the last callback.
    EXPECT_EQ(clock.Now_Ms(), 100);
}

} // namespace

#include <QEventLoop>
#include <QTimer>

namespace {

TEST(Real_Clock_Test, RunsCallbacksInOrderOnTheEventLoopAndCancels)
{
    Real_Clock clock;
    std::vector<int> order;
    QEventLoop loop;
    // The last callback quits the loop, and the 2000 ms single shot ends the test if that callback
    // never comes.
    clock.Call_After(30, [&]() { order.push_back(3); loop.quit(); });
    clock.Call_After(5, [&]() { order.push_back(1); });
    auto h = clock.Call_After(10, [&]() { order.push_back(2); });
    clock.Call_After(20, [&]() { order.push_back(4); });
    clock.Cancel(h);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(order, (std::vector<int>{1, 4, 3}));
    EXPECT_GE(clock.Now_Ms(), 30);
}

TEST(Real_Clock_Test, ImmediateChainLetsTheEventLoopRun)
{
    Real_Clock clock;
    int chain = 0;
    bool other_ran = false;
    std::function<void()> step = [&]() {
        // Each step schedules the next one at zero delay until the other event has run. If
        // zero-delay calls ran back to back without giving the loop a turn, the chain would reach
        // 100000 first.
        if (++chain < 100000 && !other_ran)
            clock.Call_After(0, step);
    };
    clock.Call_After(0, step);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&]() { other_ran = true; });
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(other_ran);
    EXPECT_LT(chain, 100000);
}

TEST(Real_Clock_Test, TimerOnTheRealClockFiresPeriodically)
{
    Real_Clock clock;
    Quorel_Timer timer(clock, "Timer_Test", 10, false);
    int fired = 0;
    QEventLoop loop;
    timer.Set_Handler([&]() {
        // After three firings the handler turns the timer off and leaves the loop. At 10 ms each,
        // at least 30 ms must have passed.
        if (++fired == 3) {
            timer.Set_Enabled(false);
            loop.quit();
        }
    });
    timer.Set_Enabled(true);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(fired, 3);
    EXPECT_GE(clock.Now_Ms(), 30);
}

} // namespace
