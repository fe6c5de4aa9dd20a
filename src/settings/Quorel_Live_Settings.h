#pragma once

#include <QtGlobal>

// The settings keys that the live-data decoding reads, with their defaults.
// The settings record holds them; the decoding and the General and Settings
// tabs share that one copy.
struct Live_Settings
{
    static constexpr int GEN_Averaging_Num_Min = 1, GEN_Averaging_Num_Max = 100;
    static constexpr int GEN_Averaging_Num_Default = 20;

    bool PRESS_Averaging = false;   // pressure from the ECU-averaged sample
    bool GEN_Averaging = true;      // injection times averaged
    int GEN_Averaging_Num = GEN_Averaging_Num_Default;   // averaging depth, clamped to 1 .. 100 when used

    int Averaging_Num() const { return qBound(GEN_Averaging_Num_Min, GEN_Averaging_Num, GEN_Averaging_Num_Max); }
};
