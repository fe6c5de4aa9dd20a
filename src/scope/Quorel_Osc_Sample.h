#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QtGlobal>

#include <array>

struct Live_Data_Record;

// One sample of a recording: eight signed 16-bit words, each the low 16
// bits of a live value at one receive event, written little-endian
// (16 bytes, no header, no padding).
struct Osc_Sample
{
    static constexpr int Words = 8;
    static constexpr int Bytes = 2 * Words;
    enum Index : int { RPM, Gas, Petrol, TempAUX1, TempAUX2, PressInject, Power, Lambda };

    std::array<qint16, Words> Word{};

    static Osc_Sample From_Live(const Live_Data_Record& live);
    // Bytes must point at Bytes bytes.
    static Osc_Sample From_Bytes(const char* bytes);
    void To_Bytes(char* out) const;
    QByteArray To_Bytes() const;
    bool operator==(const Osc_Sample&) const = default;
};

// The seven plotted quantities, in their order on the page and in files.
enum class Osc_Channel : int { RPM, Gas, Petrol, AUX1, Pressure, Power, Lambda };
constexpr int Osc_Channel_Count = 7;

struct Osc_Channel_Info
{
    Osc_Sample::Index Word;   // where the value sits in a sample
    QColor Colour;
    int Divisor;             // shown value = word / Divisor
    int Decimals;
    const char* Name;        // in CSV headers
    const char* Unit;        // in CSV headers
};
const Osc_Channel_Info& Channel_Info(Osc_Channel channel);
inline const Osc_Channel_Info& Channel_Info(int channel) { return Channel_Info(Osc_Channel(channel)); }

// A channel's value as the page shows it (fixed decimals, decimal point of
// the given locale's style: '.' when c_locale is true).
QString Channel_Text(int channel, const Osc_Sample& sample, bool c_locale = false);
