#pragma once

#include "scope/Quorel_Osc_Sample.h"

#include <QString>

#include <vector>

class QIODevice;

// Reading recordings: a flat run of 16-byte samples; a trailing incomplete
// sample is ignored. Nothing is ever read past the last whole sample.

// A file of this many 16-bit words or more is full: nothing more is
// written to it, and it is not shown.
constexpr qint64 Osc_Max_Words = 2147483632;

struct Osc_File_Info
{
    bool Opened = false;
    QString Error;           // the system's text when not opened
    qint64 Bytes = 0;
    qint64 Samples = 0;      // whole samples
    int Tail_Bytes = 0;      // bytes of an incomplete last sample
    bool Full() const { return Bytes / 2 >= Osc_Max_Words; }
};
Osc_File_Info Osc_Inspect(const QString& path);

// Up to `count` samples from sample `first` on, fewer at the end; false
// with the error text when the device fails.
bool Osc_Read_Window(QIODevice& device, qint64 first, qint64 count, std::vector<Osc_Sample>& out,
                     QString* error = nullptr);
bool Osc_Read_Window(const QString& path, qint64 first, qint64 count, std::vector<Osc_Sample>& out,
                     QString* error = nullptr);

// How many of the samples look like live data (RPM 0 .. 8000, times,
// pressure and voltages not negative, supply and lambda inside the
// converter's range, the unused word 0). A file of other data has few.
int Osc_Plausible_Count(const std::vector<Osc_Sample>& samples);
