/*
 * Converts a live record into an eight-word sample and back and forth to its 16-byte little-endian
 * form. Also holds each plotted channel's display data and turns a word into the page's text.
 */
#include "scope/Quorel_Osc_Sample.h"

#include "core/Quorel_Live_Data.h"

#include <QLocale>
#include <QtEndian>

Osc_Sample Osc_Sample::From_Live(const Live_Data_Record& live)
{
    Osc_Sample s;
    // Only the low 16 bits survive, read as signed: 40000 becomes -25536, and 65535 becomes -1.
    const auto low16 = [](qint64 v) { return qint16(quint16(v & 0xFFFF)); };
    s.Word[RPM] = low16(live.RPM);
    s.Word[Gas] = low16(live.Gas_Mean10);
    s.Word[Petrol] = low16(live.Petrol_Mean10);
    s.Word[TempAUX1] = low16(live.TempAUX1);
    s.Word[TempAUX2] = 0;   // never carried by the live data
    s.Word[PressInject] = low16(live.PressInject);
    s.Word[Power] = low16(live.Power);
    s.Word[Lambda] = low16(live.Lambda);
    return s;
}

Osc_Sample Osc_Sample::From_Bytes(const char* bytes)
{
    Osc_Sample s;
    for (int i = 0; i < Words; ++i)
        s.Word[size_t(i)] = qFromLittleEndian<qint16>(bytes + 2 * i);
    return s;
}

void Osc_Sample::To_Bytes(char* out) const
{
    for (int i = 0; i < Words; ++i)
        qToLittleEndian<qint16>(Word[size_t(i)], out + 2 * i);
}

QByteArray Osc_Sample::To_Bytes() const
{
    // The buffer may stay uninitialized because To_Bytes writes all 16 bytes.
    QByteArray bytes(Bytes, Qt::Uninitialized);
    To_Bytes(bytes.data());
    return bytes;
}

const Osc_Channel_Info& Channel_Info(Osc_Channel channel)
{
    // Rows follow Osc_Channel's order. TempAUX2 has no row, so it is never plotted. A Gas word of
    // 1234 shows as 12.34.
    static const Osc_Channel_Info table[Osc_Channel_Count] = {
        {Osc_Sample::RPM, QColor(0, 0, 255), 1, 0, "RPM", "r.p.m."},
        {Osc_Sample::Gas, QColor(0, 128, 0), 100, 2, "Gas", "ms"},
        {Osc_Sample::Petrol, QColor(128, 128, 0), 100, 2, "Petrol", "ms"},
        {Osc_Sample::TempAUX1, QColor(128, 0, 0), 10, 1, "AUX-1", "\u00B0C"},
        {Osc_Sample::PressInject, QColor(0, 128, 128), 100, 2, "Pressure", "bar"},
        {Osc_Sample::Power, QColor(0, 0, 128), 100, 2, "Power", "V"},
        {Osc_Sample::Lambda, QColor(128, 0, 128), 100, 2, "Lambda", "V"},
    };
    // Out-of-range channels take the nearest row: -1 gives RPM, and 9 gives Lambda.
    return table[qBound(0, int(channel), Osc_Channel_Count - 1)];
}

QString Channel_Text(int channel, const Osc_Sample& sample, bool c_locale)
{
    const Osc_Channel_Info& info = Channel_Info(channel);
    const int word = sample.Word[size_t(info.Word)];
    if (info.Divisor == 1)
        return QString::number(word);
    const double value = double(word) / info.Divisor;
    // QString::number always writes '.', while QLocale() follows the default locale, which may
    // write 12,34.
    return c_locale ? QString::number(value, 'f', info.Decimals) : QLocale().toString(value, 'f', info.Decimals);
}
