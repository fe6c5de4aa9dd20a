#pragma once

// What the benchmarks share of their process: the platform, the repeat count, the median and the memory in use.

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <vector>

// Without a display unless the caller chose a platform.
inline void Offscreen_Unless_Set()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The repeat count from the first argument, at least `least`; `usual` without one.
inline int Repeats(int argc, char** argv, int least, int usual)
{
    return argc > 1 ? std::max(least, std::atoi(argv[1])) : usual;
}

inline double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The process's resident memory in MB, -1 when /proc does not tell.
inline double Resident_MB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}
