#pragma once

#include "scope/Quorel_Osc_Sample.h"

#include <QString>

#include <array>

// One of the two file slots of the Oscilloscope tab: the live trace
// (slot 1 only) or a loaded recording, its slider and its channel flags.
struct Osc_File_Slot
{
    bool Holds_Data = false;
    bool Is_File = false;        // a loaded recording, not the live trace
    QString Folder;
    QString Name;
    qint64 Samples = 0;          // whole samples N
    qint64 Position = 0;         // slider: sample index of the leftmost point
    std::array<bool, Osc_Channel_Count> View{};

    QString Path() const { return Folder + QLatin1Char('/') + Name; }
    // The name field: the file name without its last four characters.
    QString Name_Field() const { return Name.left(qMax(0, int(Name.size()) - 4)); }
    // The slider ends at the last sample, N - 1.
    qint64 Slider_Max() const { return qMax<qint64>(0, Samples - 1); }
    qint64 Clamp_Position(qint64 position) const { return qBound<qint64>(0, position, Slider_Max()); }
};
