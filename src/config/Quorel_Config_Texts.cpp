/*
 * Converts comment text between the form the editor shows and the one-line form kept in the file.
 * It also formats hours, numbers, injector frequencies and level thresholds for display. All of
 * these use the system locale except the hours text.
 */
#include "config/Quorel_Config_Texts.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr char16_t Stored_CR = 29;
constexpr char16_t Stored_LF = 26;

}   // namespace

// A CR LF pair is taken as one break so that it is not stored twice. For example, "a\r\nb" and
// "a\nb" both become a, 29, 26, b.
QString Comments_Stored(const QString& shown)
{
    QString stored;
    stored.reserve(shown.size() + 8);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if (c == QLatin1Char('\r') && i + 1 < shown.size() && shown.at(i + 1) == QLatin1Char('\n')) {
            stored += QChar(Stored_CR);
            stored += QChar(Stored_LF);
            ++i;
        } else if (c == QLatin1Char('\n')) {
            stored += QChar(Stored_CR);
            stored += QChar(Stored_LF);
        } else if (c == QLatin1Char('\r')) {
            stored += QChar(Stored_CR);
        } else {
            stored += c;
        }
    }
    return stored;
}

QString Comments_Shown(const QString& stored)
{
    QString shown;
    shown.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c == QChar(Stored_CR) && i + 1 < stored.size() && stored.at(i + 1) == QChar(Stored_LF)) {
            shown += QLatin1Char('\n');
            ++i;
        } else if (c == QChar(Stored_LF)) {
            shown += QLatin1Char('\n');
        } else if (c == QChar(Stored_CR)) {
            shown += QLatin1Char('\r');
        } else {
            shown += c;
        }
    }
    return shown;
}

// QString::number ignores the locale, so the point is always '.'. For example, 630 minutes gives
// "10.50".
QString Hours_Text(qint64 minutes) { return QString::number(double(minutes) / 60.0, 'f', 2); }

QString Decimal_Text(double value, int decimals, bool shortest)
{
    return QLocale::system().toString(value, 'f', shortest ? QLocale::FloatingPointShortest : decimals);
}

QString Frequency_Text(int period)
{
    if (period <= 0)
        return QStringLiteral("0");
    const double kilohertz = 16000.0 / period;
    // The digits before the point set the decimals as 4 - digits, held to 0..2. Period 16 gives
    // 1000 kHz and "1000"; period 17000 gives 0.941 and "0.94".
    const int digits = kilohertz >= 1.0 ? int(std::floor(std::log10(kilohertz))) + 1 : 1;
    QString text = QLocale::system().toString(kilohertz, 'f', std::clamp(4 - digits, 0, 2));
    const QChar point = QLocale::system().decimalPoint().at(0);
    // Trailing zeros are cut only when a decimal point is present, so "1000" keeps its zeros while
    // period 160 turns "100.0" into "100".
    if (text.contains(point)) {
        while (text.endsWith(QChar('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

// For example, 1023 gives "5.00" and 512 gives "2.50".
QString Level_Threshold_Volts(int level) { return QLocale::system().toString(level * 5.0 / 1023.0, 'f', 2); }
