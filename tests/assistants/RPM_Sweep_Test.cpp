/*
 * Checks the pure helpers behind the diagnostics sweep: how the threshold steps, which chart slot
 * a threshold falls in, and what RPM_Sweep_Chart keeps.
 */
#include "assistants/Quorel_RPM_Sweep.h"

#include <gtest/gtest.h>

namespace {

TEST(RPM_Sweep, ThresholdStepsAreFinerBelowThreeVolts)
{
    const struct
    {
        int from, up, down;
    } cases[] = {{10, 20, 10}, {20, 30, 10}, {290, 300, 280}, {300, 350, 290}, {350, 400, 300},
                 {1950, 2000, 1900}, {2000, 2000, 1950}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(RPM_Threshold::Step_Up(c.from), c.up);
        EXPECT_EQ(RPM_Threshold::Step_Down(c.from), c.down);
    }
}

TEST(RPM_Sweep, ChartIndexFollowsTheThresholdBands)
{
    const struct
    {
        int threshold, index;
    } cases[] = {{5, 1},     {14, 1},    {15, 2},    {294, 29},  {295, 30},  {324, 30},  {325, 31},
                 {425, 32},  {426, 33},  {474, 33},  {475, 34},  {675, 37},  {676, 38},  {725, 38},
                 {726, 39},  {1975, 63}, {1976, 64}, {2025, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        EXPECT_EQ(RPM_Threshold::Chart_Index(c.threshold, 7), c.index);
    }
    for (int outside : {4, 0, -10, 2026, 5000})
        EXPECT_EQ(RPM_Threshold::Chart_Index(outside, 7), 7) << outside;
}

TEST(RPM_Sweep, ChartKeepsTheLastSpeedAtEachIndex)
{
    RPM_Sweep_Chart chart;
    EXPECT_EQ(chart.Largest_Index(), 0);
    chart.Store(20, 0);
    chart.Store(300, 800);
    // This lands in the same slot 30 as the previous store, and the later speed replaces 800.
    chart.Store(300, 820);   // a later decode at the same threshold
    chart.Store(350, 1650);
    chart.Store(400, 790);
    EXPECT_EQ(chart.Current(), 32);
    EXPECT_EQ(chart.Sample(2), 0);
    EXPECT_EQ(chart.Sample(30), 820);
    EXPECT_EQ(chart.Sample(31), 1650);
    // Largest_Index is the slot holding the biggest speed (1650 at 31), not the highest slot
    // written.
    EXPECT_EQ(chart.Largest_Index(), 31);
    // An out-of-band threshold writes at the current slot 32 and replaces 790.
    chart.Store(3000, 5);   // outside all bands: stays at 32
    EXPECT_EQ(chart.Current(), 32);
    EXPECT_EQ(chart.Sample(32), 5);
    chart.Clear();
    EXPECT_EQ(chart.Sample(31), 0);
    EXPECT_EQ(chart.Current(), 0);
}

}   // namespace
