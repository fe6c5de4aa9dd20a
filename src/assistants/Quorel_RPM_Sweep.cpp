/*
 * Steps the RPM threshold, in 0.01 V, up or down within Min..Max, maps a threshold to one of 64
 * chart indexes, and keeps one speed sample per index. Store moves the current index to the stored
 * threshold's index, and Largest_Index searches only up to that index.
 */
#include "assistants/Quorel_RPM_Sweep.h"

#include <algorithm>

namespace RPM_Threshold {

// Example: 290 goes up to 300, 300 goes to 350, and 1990 is held at 2000.
int Step_Up(int threshold) { return std::min(Max, threshold + (threshold < Band ? 10 : 50)); }

int Step_Down(int threshold) { return std::max(Min, threshold - (threshold <= Band ? 10 : 50)); }

int Chart_Index(int t, int previous)
{
    // Rounds to the nearest 0.1 V: 5..14 give 1, and 285..294 give 29.
    if (t >= 5 && t <= 294)
        return (t + 5) / 10;
    struct Band_Row
    {
        int from, to, index;
    };
    static constexpr Band_Row rows[] = {{295, 324, 30}, {325, 374, 31}, {375, 425, 32}, {426, 474, 33},
                                        {475, 524, 34}, {525, 574, 35}, {575, 625, 36}, {626, 675, 37}};
    for (const Band_Row& r : rows)
        if (t >= r.from && t <= r.to)
            return r.index;
    // Example: 676 gives 38, and 2025 gives 38 + 1349 / 50 = 64.
    if (t >= 676 && t <= 2025)
        return 38 + (t - 676) / 50;
    return previous;
}

}   // namespace RPM_Threshold

void RPM_Sweep_Chart::Clear()
{
    samples_.fill(0);
    current_ = 0;
}

void RPM_Sweep_Chart::Store(int threshold, int rpm)
{
    current_ = RPM_Threshold::Chart_Index(threshold, current_);
    // A threshold outside every band keeps the previous index, so it overwrites that index's
    // sample; while the index is still 0, nothing is stored.
    if (current_ >= 1 && current_ <= Samples)
        samples_[size_t(current_)] = quint16(std::clamp(rpm, 0, 0xFFFF));
}

int RPM_Sweep_Chart::Largest_Index() const
{
    int best = 0;
    for (int i = 1; i <= std::min(current_, Samples); ++i)
        if (samples_[size_t(i)] > 0 && (best == 0 || samples_[size_t(i)] > samples_[size_t(best)]))
            best = i;
    return best;
}
