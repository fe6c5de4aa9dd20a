// The plot's geometry, time base, vertical mapping and scale columns, and
// the point ring as the screen fills and scrolls.

#include "scope/Quorel_Osc_Geometry.h"
#include "scope/Quorel_Osc_Trace.h"

#include <gtest/gtest.h>

namespace {

const Osc_Geometry Design = Osc_Geometry::From_Image(747, 305);

TEST(Osc_Geometry, DesignSizeGivesThePlotAndTheImageHeight)
{
    EXPECT_EQ(Design.W, 622);
    EXPECT_EQ(Design.D, 18);
    EXPECT_EQ(Design.Hp, 270);
    EXPECT_EQ(Design.Image_Height, 303);
    EXPECT_EQ(Design.Degree_Volt_Min(), 2);
    EXPECT_EQ(Design.Degree_Volt_Max(), 17);
}

TEST(Osc_Geometry, TimeBaseByPosition)
{
    struct Case
    {
        int position, S, C;
    };
    const Case cases[] = {{1, 100, 10},   {2, 200, 20},   {3, 500, 50},     {4, 1000, 100},
                          {5, 2000, 200}, {6, 5000, 500}, {7, 10000, 1000}, {0, 100, 10},  {9, 10000, 1000}};
    for (const Case& c : cases) {
        const Osc_Time_Base t = Osc_Time_Base::Of(c.position, Design.W);
        EXPECT_EQ(t.S, c.S) << c.position;
        EXPECT_EQ(t.C, c.C) << c.position;
        EXPECT_DOUBLE_EQ(t.s, Design.W * 10.0 / c.S) << c.position;
    }
    const Osc_Time_Base t = Osc_Time_Base::Of(4, Design.W);
    EXPECT_DOUBLE_EQ(t.s, 6.22);
    EXPECT_EQ(t.X_Of(1), 6);
    EXPECT_EQ(t.X_Of(50), 311);
    EXPECT_EQ(t.X_Of(100), 622);
    // While nothing scrolled the run's places are the plain ones.
    for (int k = 0; k <= t.C; ++k)
        ASSERT_EQ(t.X_Of(k, 0), t.X_Of(k));
    EXPECT_EQ(t.Grid_X(Design.W), (std::vector<int>{62, 124, 186, 248, 311, 373, 435, 497, 559}));
}

TEST(Osc_Geometry, BandsWithPFive)
{
    Osc_Scales scales;   // defaults: 32 ms, 8000 rpm, 100 °C, 32 bar, 15 V, P 5
    const Osc_Mapping map(Design, scales);
    EXPECT_EQ(map.Ht(), 195);
    EXPECT_EQ(map.Hv(), 75);
    const int AUX1 = int(Osc_Channel::AUX1), Power = int(Osc_Channel::Power), RPM = int(Osc_Channel::RPM);
    // Zero degrees five divisions above the bottom, full scale at the top.
    EXPECT_EQ(map.Y(AUX1, 0), 195);
    EXPECT_EQ(map.Y(AUX1, 1000), 0);
    // Zero volts on the bottom line, full scale five divisions above it.
    EXPECT_EQ(map.Y(Power, 0), 270);
    EXPECT_EQ(map.Y(Power, 1500), 195);
    EXPECT_EQ(map.Y(RPM, 4000), 135);
    EXPECT_EQ(map.Y(int(Osc_Channel::Gas), 1600), 135);      // 16 ms of 32
    EXPECT_EQ(map.Y(int(Osc_Channel::Pressure), 3200), 0);
    // Values beyond the scale fall outside the plot, as they are.
    EXPECT_EQ(map.Y(RPM, 16000), -270);
}

TEST(Osc_Geometry, OutOfRangeScalesAreClampedSoNothingDividesByZero)
{
    Osc_Scales zero;
    zero.Max_mls = zero.Max_RPM = zero.Max_Deg = zero.Max_Bar = zero.Max_Volt = 0;
    zero.P = 0;
    const Osc_Scales c = zero.Clamped(Design);
    EXPECT_EQ(c.Max_mls, 1);
    EXPECT_EQ(c.Max_RPM, 500);
    EXPECT_EQ(c.Max_Deg, 1);
    EXPECT_EQ(c.Max_Bar, 1);
    EXPECT_EQ(c.Max_Volt, 1);
    EXPECT_EQ(c.P, 1);
    Osc_Scales huge;
    huge.Max_mls = 99;
    huge.Max_RPM = 99999;
    huge.Max_Deg = 5000;
    huge.Max_Bar = 9999;
    huge.Max_Volt = 9999;
    huge.P = 40;
    const Osc_Scales h = huge.Clamped(Design);
    EXPECT_EQ(h.Max_mls, 32);
    EXPECT_EQ(h.Max_RPM, 8000);
    EXPECT_EQ(h.Max_Deg, 1540);
    EXPECT_EQ(h.Max_Bar, 3200);
    EXPECT_EQ(h.Max_Volt, 1500);
    EXPECT_EQ(h.P, 16);   // D - 2
    const Osc_Mapping map(Design, zero);
    for (int channel = 0; channel < Osc_Channel_Count; ++channel)
        EXPECT_LE(map.Y(channel, 0), Design.Hp) << channel;
    // A tiny image still has both bands.
    const Osc_Geometry tiny = Osc_Geometry::From_Image(10, 10);
    EXPECT_GE(tiny.D, 3);
    EXPECT_EQ(zero.Clamped(tiny).P, 1);
}

TEST(Osc_Geometry, ScaleColumnLabels)
{
    Osc_Scales scales;
    const std::vector<Osc_Scale_Label> labels = Scale_Labels(Design, scales);
    ASSERT_EQ(labels.size(), size_t(4 * 19));
    // Line i at y = Hp + 20 - 15 i, its label 6 above.
    auto at = [&](int x, int i) -> QString {
        const int y = Design.Hp + 20 - 15 * i - 6;
        for (const Osc_Scale_Label& l : labels)
            if (l.X == x && l.Y == y)
                return l.Text;
        return "<none>";
    };
    EXPECT_EQ(at(1, 18), "32");
    EXPECT_EQ(at(1, 9), "16");
    EXPECT_EQ(at(24, 18), "8000");
    EXPECT_EQ(at(24, 1), "444");
    EXPECT_EQ(at(Design.W + 57, 18), "32.0");
    // Volts up to P, degrees above it.
    EXPECT_EQ(at(Design.W + 94, 0), "0.0");
    EXPECT_EQ(at(Design.W + 94, 5), "15.0");
    EXPECT_EQ(at(Design.W + 94, 6), "8");     // (6 - 5) x 1000 / (13 x 10)
    EXPECT_EQ(at(Design.W + 94, 18), "100");
}

TEST(Osc_Trace, FillsToTheCapacityThenScrollsOnePointASample)
{
    for (const int position : {4, 7}) {
        const Osc_Time_Base t = Osc_Time_Base::Of(position, Design.W);
        Osc_Trace trace;
        trace.Reset(Design, Osc_Scales{}, t.C);
        EXPECT_EQ(trace.Last(), -1);
        Osc_Sample s;
        for (int n = 0; n <= t.C; ++n) {
            s.Word[Osc_Sample::RPM] = qint16(n);
            ASSERT_FALSE(trace.Add(s)) << n;
        }
        EXPECT_EQ(trace.Last(), t.C);   // points 0 .. C
        EXPECT_EQ(trace.First(), 0);
        // The next sample drops the oldest point: everything moves left.
        s.Word[Osc_Sample::RPM] = 8000;
        EXPECT_TRUE(trace.Add(s));
        EXPECT_EQ(trace.Last(), t.C);
        EXPECT_EQ(trace.First(), 1);
        const Osc_Mapping& map = trace.Mapping();
        EXPECT_EQ(trace.Y(0, 0), map.Y(0, 1));
        EXPECT_EQ(trace.Y(0, t.C - 1), map.Y(0, t.C));
        EXPECT_EQ(trace.Y(0, t.C), 0);
        // Two thousand more still hold the last C + 1 in order.
        for (int n = 0; n < 2000; ++n) {
            s.Word[Osc_Sample::RPM] = qint16(n % 8000);
            trace.Add(s);
        }
        for (int k = 0; k <= t.C; ++k)
            ASSERT_EQ(trace.Y(0, k), map.Y(0, 2000 - (t.C + 1) + k)) << k;
        // A reset starts at the left edge again.
        trace.Reset(Design, Osc_Scales{}, t.C);
        EXPECT_EQ(trace.Last(), -1);
        EXPECT_EQ(trace.First(), 0);
    }
}

TEST(Osc_Trace, ScrolledPointsMoveByWholePixels)
{
    const Osc_Time_Base t = Osc_Time_Base::Of(4, Design.W);
    for (qint64 first : {1, 2, 3, 57, 1000}) {
        // One step of scroll moves every point by the same whole width.
        const int shift = t.X_Of(1, first - 1);
        for (int k = 0; k < t.C; ++k)
            ASSERT_EQ(t.X_Of(k + 1, first - 1) - shift, t.X_Of(k, first)) << first << " " << k;
        // And no point is more than a pixel from its plain place.
        for (int k = 0; k <= t.C; ++k)
            ASSERT_LE(std::abs(t.X_Of(k, first) - t.X_Of(k)), 1);
    }
}

} // namespace
