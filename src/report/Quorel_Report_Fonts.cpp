// The report's texts and fonts: language lookups, fonts in page units and text measures.

#include "report/Quorel_Report_Parts.h"

#include "language/Quorel_Apply_Texts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace Report_Parts {

QString T(const char* key, const char* fallback)
{
    return Caption_Text(QLatin1String(key), fallback ? QString::fromUtf8(fallback) : QString());
}

QString On_Off(bool on) { return on ? T("On", "On") : T("Off", "Off"); }

QFont Font(double points, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, int(std::lround(points * 254.0 / 72.0))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // A spacing too small to see keeps ligatures out, so that "fi" stays two
    // letters for whoever searches or copies the text.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return font;
}

QFont Body_Font() { return Font(8.5); }
QFont Bold_Font() { return Font(8.5, true); }
QFont Small_Font() { return Font(7); }
QFont Cell_Font() { return Font(6.5); }
QFont Heading_Font() { return Font(11, true); }
QFont Title_Font() { return Font(17, true); }

double Line_Height(const QFont& font) { return QFontMetricsF(font).height(); }

double Wrapped_Height(const QFont& font, double width, const QString& text)
{
    if (text.isEmpty())
        return Line_Height(font);
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text)
        .height();
}

QString Elided(const QFont& font, const QString& text, double width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

// Free texts are kept to a few lines.
constexpr int Free_Text_Max = 400;
QString Free_Text(const QString& text)
{
    QString flat = text;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat.size() > Free_Text_Max ? flat.left(Free_Text_Max) + QChar(0x2026) : flat;
}

} // namespace Report_Parts
