/*
 * Converts the common font settings and the indicator margin to and from settings-file text.
 * Styles become a word list, colours a basic name or "$" hex in BBGGRR order, and the seven keys
 * are read with limits applied. Also computes offset sizes and maps Windows faces to Linux fonts
 * once per process.
 */
#include "settings/Quorel_Font_Settings.h"

#include "settings/Quorel_Ini.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

struct Named_Colour
{
    const char* name;
    QRgb rgb;
};

// Font_Color_Text matches these by exact RGB, while Read_Font_Color matches the names in any
// letter case.
constexpr std::array<Named_Colour, 16> Basic_Colours = {{
    {"clBlack", 0x000000}, {"clMaroon", 0x800000}, {"clGreen", 0x008000}, {"clOlive", 0x808000},
    {"clNavy", 0x000080},  {"clPurple", 0x800080}, {"clTeal", 0x008080},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0xFF0000},   {"clLime", 0x00FF00},  {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},  {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF}, {"clWhite", 0xFFFFFF},
}};

// Bits above the low 24 are dropped, so any number yields a colour: 255 gives pure red, 0xFF0000
// pure blue.
QColor From_Value(qint64 value)
{
    // 0x00BBGGRR
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace

QString Font_Style_Text(const Font_Settings& f)
{
    QString text;
    if (f.Bold)
        text += QStringLiteral("fsBold ");
    if (f.Italic)
        text += QStringLiteral("fsItalic ");
    if (f.Underline)
        text += QStringLiteral("fsUnderline ");
    if (f.Strike_Out)
        text += QStringLiteral("fsStrikeOut ");
    return text;
}

void Read_Font_Style(Font_Settings& f, const QString& text)
{
    // All four styles are cleared first, so the text replaces the old styles instead of adding to
    // them; empty text gives none.
    f.Bold = f.Italic = f.Underline = f.Strike_Out = false;
    // Blanks, commas and brackets all separate words, so "[fsBold, fsItalic]" reads the same as
    // "fsBold fsItalic".
    const QStringList words = text.split(QRegularExpression(QStringLiteral("[\\s,\\[\\]]+")), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const QString w = word.toLower();
        if (w == QLatin1String("fsbold"))
            f.Bold = true;
        else if (w == QLatin1String("fsitalic"))
            f.Italic = true;
        else if (w == QLatin1String("fsunderline"))
            f.Underline = true;
        else if (w == QLatin1String("fsstrikeout"))
            f.Strike_Out = true;
    }
}

QString Font_Color_Text(const QColor& colour)
{
    // Alpha is masked off, so a translucent basic colour still gets its name.
    const QRgb rgb = colour.rgb() & 0xFFFFFF;
    for (const Named_Colour& c : Basic_Colours)
        if (c.rgb == rgb)
            return QLatin1String(c.name);
    // A colour that is not basic, such as RGB 12 34 56 in hex, packs to 0x563412 and is written as
    // "$00563412".
    const uint value = uint(colour.red()) | (uint(colour.green()) << 8) | (uint(colour.blue()) << 16);
    return QLatin1Char('$') + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> Read_Font_Color(const QString& text)
{
    const QString t = text.trimmed();
    for (const Named_Colour& c : Basic_Colours)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor(c.rgb);
    bool ok = false;
    qint64 value = 0;
    // Without "$", the text is decimal: "255" is red, not blue.
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return From_Value(value);
}

void Read_Font_Settings(Font_Settings& f, int& ico_disp_offset, const Ini_File& ini)
{
    // A key that is missing or does not parse leaves the current value, so callers start from
    // defaults or the previous settings.
    if (const auto v = ini.Ini_Read_Bool(QStringLiteral("Tools_Bar")))
        f.Tools_Bar = *v;
    // A size of 0 or below becomes 1.
    if (const auto v = ini.Ini_Read_Int(QStringLiteral("Font_Size")))
        f.Font_Size = std::max(1, *v);
    if (const auto v = ini.Ini_Read_Text(QStringLiteral("Font_Style")))
        Read_Font_Style(f, *v);
    if (const auto v = ini.Ini_Read_Text(QStringLiteral("Font_Color")))
        if (const auto colour = Read_Font_Color(*v))
            f.Font_Color = *colour;
    if (const auto v = ini.Ini_Read_Int(QStringLiteral("Graph_Text_Size")))
        f.Graph_Text_Size = *v;
    if (const auto v = ini.Ini_Read_Int(QStringLiteral("Graph_Data_Size")))
        f.Graph_Data_Size = *v;
    if (const auto v = ini.Ini_Read_Int(QStringLiteral("ICO_Disp_OffSet")))
        ico_disp_offset = std::clamp(*v, 0, 20);
}

void Write_Font_Settings(const Font_Settings& f, int ico_disp_offset, Ini_File& ini,
                         const std::function<QString(const QString&)>& remark)
{
    // Without a remark function, every key is written with an empty remark.
    const auto rem = [&](const char* key) { return remark ? remark(QLatin1String(key)) : QString(); };
    ini.Ini_Set(QStringLiteral("Tools_Bar"), f.Tools_Bar, rem("Tools_Bar"));
    ini.Ini_Set(QStringLiteral("Font_Size"), f.Font_Size, rem("Font_Size"));
    ini.Ini_Set(QStringLiteral("Font_Style"), Font_Style_Text(f), rem("Font_Style"));
    ini.Ini_Set(QStringLiteral("Font_Color"), Font_Color_Text(f.Font_Color), rem("Font_Color"));
    ini.Ini_Set(QStringLiteral("Graph_Text_Size"), f.Graph_Text_Size, rem("Graph_Text_Size"));
    ini.Ini_Set(QStringLiteral("Graph_Data_Size"), f.Graph_Data_Size, rem("Graph_Data_Size"));
    ini.Ini_Set(QStringLiteral("ICO_Disp_OffSet"), ico_disp_offset, rem("ICO_Disp_OffSet"));
}

int Offset_Size(int designed, int offset)
{
    // For example, a designed 8 points with an offset of -10 gives 1, not -2.
    return std::max(1, designed + offset);
}

void Install_Font_Substitutes()
{
    // The static initialiser runs only on the first call, so the substitutions are inserted once
    // however often this is called.
    static const bool installed = []() {
        const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                  QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")};
        // Each of these faces gets the same sans list, tried in its order.
        for (const char* face : {"Tahoma", "MS Sans Serif", "Microsoft Sans Serif", "Arial"})
            QFont::insertSubstitutions(QLatin1String(face), sans);
        QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                                   {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
        QFont::insertSubstitutions(QStringLiteral("Courier New"),
                                   {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
        return true;
    }();
    (void)installed;
}
