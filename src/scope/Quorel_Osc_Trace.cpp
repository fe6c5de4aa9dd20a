/*
 * Keeps one ring of plotted rows per channel for up to capacity + 1 points. Reset sets the mapping
 * and per-channel scales and empties the ring. Add maps a sample to rows and, once the ring is
 * full, drops point 0.
 */
#include "scope/Quorel_Osc_Trace.h"

#include <algorithm>

void Osc_Trace::Reset(const Osc_Geometry& geometry, const Osc_Scales& scales, int capacity)
{
    mapping_ = Osc_Mapping(geometry, scales);
    const Osc_Scales sc = scales.Clamped(geometry);
    const double hp = geometry.Hp;
    const double scale[Osc_Channel_Count] = {
        hp / sc.Max_RPM,
        hp / (sc.Max_mls * 100.0),
        hp / (sc.Max_mls * 100.0),
        mapping_.Ht() / double(sc.Max_Deg),
        hp / sc.Max_Bar,
        mapping_.Hv() / double(sc.Max_Volt),
        mapping_.Hv() / double(sc.Max_Volt),
    };
    for (int c = 0; c < Osc_Channel_Count; ++c)
        channels_[size_t(c)].Scale = scale[c];
    // The capacity is clamped to 0 .. Max_Points - 1 of OSC_Class.
    capacity_ = std::clamp(capacity, 0, OSC_Class::Max_Points - 1);
    head_ = 0;
    count_ = 0;
    first_ = 0;
}

bool Osc_Trace::Add(const Osc_Sample& sample)
{
    bool scrolled = false;
    int k;
    // The ring is full once count_ reaches capacity_ + 1.
    if (count_ > capacity_) {
        // Full: point 0 goes, the new point takes its ring slot.
        head_ = (head_ + 1) % (capacity_ + 1);
        ++first_;
        k = capacity_;
        scrolled = true;
    } else {
        k = count_++;
    }
    const int slot = Slot(k);
    for (int c = 0; c < Osc_Channel_Count; ++c)
        channels_[size_t(c)].Y[size_t(slot)] = mapping_.Y(c, sample);
    return scrolled;
}
