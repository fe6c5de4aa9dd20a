#pragma once

#include "scope/Quorel_Osc_Sample.h"

#include <QString>
#include <QStringList>

#include <vector>

// A recording, or two side by side, as comma-separated text for
// spreadsheets and plotting tools: one row a sample, a time column in
// seconds, one column a channel in the program's units, a header naming
// channel and unit, "." as the decimal separator, "," between fields.
// The file holds no time, so the time column counts the nominal live
// polling period from 0. With two recordings the longer one sets the rows;
// the shorter one's fields stay empty past its end.
struct Osc_CSV_Result
{
    bool Ok = false;
    QString Error;        // the system's text, or what was wrong with an input
    qint64 Rows = 0;
};

// The live polling period at the default reply delay: 60 ms, the 5-byte
// request and the 71-byte answer at 9600 bit/s, and the ECU's few
// milliseconds; about 6.9 samples a second.
constexpr int Osc_Sample_Period_Ms = 145;

// The name proposed for the export of a recording: its own, ".csv".
QString Osc_CSV_Name(const QString& osc_path);
// One or two recordings into out_path (written whole, atomically).
Osc_CSV_Result Osc_Export_CSV(const QStringList& osc_paths, const QString& out_path);
// The text itself, for one or two recordings already read.
QByteArray Osc_CSV_Text(const QStringList& osc_paths, QString* error);
// The text of recordings whose samples are in memory.
QByteArray Osc_CSV_Text(const std::vector<std::vector<Osc_Sample>>& recordings);
