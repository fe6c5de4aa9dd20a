#pragma once

#include <QtGlobal>

#include <array>

// The RPM threshold's steps and the sweep chart's samples.
namespace RPM_Threshold {
inline constexpr int Min = 10, Max = 2000, Band = 300;
// 0.1 V below 300 (3.00 V), 0.5 V from there up; a click down from
// exactly 300 takes 0.1 V.
int Step_Up(int threshold);
int Step_Down(int threshold);
// Chart index 1 .. 64 of a threshold; `previous` when it lies outside all bands.
int Chart_Index(int threshold, int previous);
}   // namespace RPM_Threshold

// The measured speed against the threshold, 64 samples.
class RPM_Sweep_Chart
{
public:
    static constexpr int Samples = 64;

    void Clear();
    // The speed at threshold t: stored at t's index, which becomes current.
    void Store(int threshold, int rpm);
    void Set_Current(int index) { current_ = index; }
    int Sample(int index) const { return index >= 1 && index <= Samples ? samples_[size_t(index)] : 0; }
    int Current() const { return current_; }
    // Index of the largest sample among 1 .. current (0 when all are 0).
    int Largest_Index() const;

private:
    std::array<quint16, Samples + 1> samples_{};
    int current_ = 0;
};
