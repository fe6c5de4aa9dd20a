#pragma once

// Recording bytes written by hand for the tests: eight little-endian
// 16-bit words a sample, independent of the program's own writer.

#include <QByteArray>

#include <array>

inline QByteArray Sample_Bytes(const std::array<int, 8>& words)
{
    QByteArray out;
    for (int w : words) {
        out += char(w & 0xFF);
        out += char((w >> 8) & 0xFF);
    }
    return out;
}

// Samples 0 .. n-1 whose RPM word is first_rpm + their index.
inline QByteArray Counting_Recording(int n, int first_rpm = 0, int gas_cycle = 0)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += Sample_Bytes({first_rpm + i, 300 + (gas_cycle ? i % gas_cycle : 0), 280, 800, 0, 1200, 1380, 45});
    return out;
}
