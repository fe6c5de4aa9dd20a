#pragma once

#include "scope/Quorel_Osc_Geometry.h"

#include <array>

// One oscilloscope channel: its scale (pixels per value unit) and the
// vertical positions of its points.
struct OSC_Class
{
    static constexpr int Max_Points = 1001;
    double Scale = 0;
    std::array<qint32, Max_Points> Y{};
};

// A set of the seven channels. The points live in a ring: when the screen
// is full a new sample drops the oldest point without moving the others.
class Osc_Trace
{
public:
    // Recreates the channels with the current scales: no points.
    void Reset(const Osc_Geometry& geometry, const Osc_Scales& scales, int capacity);

    // Appends a point; true when the trace scrolled (the oldest point went).
    bool Add(const Osc_Sample& sample);

    // Index of the last point, -1 when there is none.
    int Last() const { return count_ - 1; }
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    // Number of the leftmost point in the run since the last reset.
    qint64 First() const { return first_; }
    // Vertical position of point k (0 .. Last()) of a channel.
    int Y(int channel, int k) const { return channels_[size_t(channel)].Y[size_t(Slot(k))]; }
    const OSC_Class& Channel(int channel) const { return channels_[size_t(channel)]; }
    const Osc_Mapping& Mapping() const { return mapping_; }

private:
    int Slot(int k) const { return (head_ + k) % (capacity_ + 1); }

    std::array<OSC_Class, Osc_Channel_Count> channels_{};
    Osc_Mapping mapping_;
    int capacity_ = 0;   // last point index C
    int head_ = 0;       // ring slot of point 0
    int count_ = 0;
    qint64 first_ = 0;
};
