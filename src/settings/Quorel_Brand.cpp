/*
 * Builds the About tab's two information boxes: a brand is filled from built-in sentences or
 * overlaid key by key from a settings file, then turned into rectangles and alignments, and given
 * its texts in the selected language. Read_About_Brand only overwrites what the file holds, so
 * whatever the About_Brand held before stays for each missing key. Layout_About_Boxes places each
 * data line either at its own Top or, when that is below 1, stacked after the previous automatic
 * line. About_Box_Texts chooses between the file's sentences and the language's texts for the two
 * boxes.
 */
#include "settings/Quorel_Brand.h"

#include "settings/Quorel_Ini.h"

// The order matches About_Brand::Lines and About_Layout::Data: address, phone, e-mail, site.
const std::array<const char*, 4> Firm_Line_Keys = {"Firm_Address_", "Firm_Phone_", "Firm_eMail_", "Firm_Site_"};

About_Brand Built_In_About_Brand()
{
    // Both boxes are shown; of the four data lines only the site line (index 3) is filled in here,
    // and it is centred.
    About_Brand b;
    b.Tech_Box_Show = true;
    b.Tech_Text_Data = QLatin1String(Built_In_Brand::Tech_Text);
    b.Firm_Box_Show = true;
    b.Firm_Box_Name = QLatin1String(Built_In_Brand::Firm_Name);
    b.Firm_Text_Data = QLatin1String(Built_In_Brand::Firm_Text);
    b.Lines[3].Data = QLatin1String(Built_In_Brand::Firm_Site);
    b.Lines[3].Align = QStringLiteral("Center");
    return b;
}

namespace {

void Read(const Ini_File& ini, const QString& key, QString& field)
{
    // A missing key leaves the field unchanged; a present one is stored without surrounding
    // blanks.
    if (const auto value = ini.Ini_Read_Text(key))
        field = value->trimmed();   // a key without a value holds one blank
}

void Read(const Ini_File& ini, const QString& key, int& field)
{
    // When the file's value is no integer, the read yields nothing and the field keeps its value.
    if (const auto value = ini.Ini_Read_Int(key))
        field = *value;
}

void Read(const Ini_File& ini, const QString& key, bool& field)
{
    if (const auto value = ini.Ini_Read_Bool(key))
        field = *value;
}

} // namespace

void Read_About_Brand(About_Brand& b, const Ini_File& ini)
{
    Read(ini, QStringLiteral("Tech_Box_Show"), b.Tech_Box_Show);
    Read(ini, QStringLiteral("Tech_Text_Data"), b.Tech_Text_Data);
    Read(ini, QStringLiteral("Tech_Text_Align"), b.Tech_Text_Align);
    Read(ini, QStringLiteral("Tech_Mail_Data"), b.Tech_Mail_Data);
    Read(ini, QStringLiteral("Firm_Box_Show"), b.Firm_Box_Show);
    Read(ini, QStringLiteral("Firm_Box_Name"), b.Firm_Box_Name);
    Read(ini, QStringLiteral("Firm_Text_Data"), b.Firm_Text_Data);
    Read(ini, QStringLiteral("Firm_Text_Top"), b.Firm_Text_Top);
    Read(ini, QStringLiteral("Firm_Text_Left"), b.Firm_Text_Left);
    Read(ini, QStringLiteral("Firm_Text_Width"), b.Firm_Text_Width);
    Read(ini, QStringLiteral("Firm_Text_Height"), b.Firm_Text_Height);
    Read(ini, QStringLiteral("Firm_Text_Align"), b.Firm_Text_Align);
    Read(ini, QStringLiteral("Firm_Data_Number"), b.Firm_Data_Number);
    for (size_t i = 0; i < Firm_Line_Keys.size(); ++i) {
        const QString prefix = QLatin1String(Firm_Line_Keys[i]);
        About_Brand::Data_Line& line = b.Lines[i];
        // The prefix plus a suffix names each key, for example "Firm_Phone_" + "Top" gives the Top
        // of Lines[1].
        Read(ini, prefix + QStringLiteral("Data"), line.Data);
        Read(ini, prefix + QStringLiteral("Top"), line.Top);
        Read(ini, prefix + QStringLiteral("Left"), line.Left);
        Read(ini, prefix + QStringLiteral("Width"), line.Width);
        Read(ini, prefix + QStringLiteral("Align"), line.Align);
    }
}

Qt::Alignment Brand_Alignment(const QString& text, Qt::Alignment designed)
{
    // For example " right " trims to "right" and gives AlignRight|AlignVCenter; "middle" gives
    // AlignCenter, which centres both ways; blanks only give designed.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return designed;
    if (t.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (t.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignCenter;
}

About_Layout Layout_About_Boxes(const About_Brand& b, const QSize& tech_box, const QSize& firm_box)
{
    constexpr int Line_Height = 16;
    About_Layout layout;
    layout.Tech_Visible = b.Tech_Box_Show;
    if (layout.Tech_Visible)
        layout.Tech_Text = QRect(4, 16, tech_box.width() - 8, tech_box.height() - 20);

    layout.Firm_Visible = b.Firm_Box_Show;
    if (!layout.Firm_Visible)
        return layout;
    layout.Firm_Caption = b.Firm_Box_Name;
    const int w = firm_box.width() - 8;

    About_Layout::Line& text = layout.Firm_Text;
    // A text or line with no data is hidden and not counted in shown.
    text.Visible = !b.Firm_Text_Data.isEmpty();
    text.Text = b.Firm_Text_Data;
    text.Alignment = Brand_Alignment(b.Firm_Text_Align, Qt::AlignCenter);

    int shown = 0;
    for (size_t i = 0; i < b.Lines.size(); ++i) {
        About_Layout::Line& line = layout.Data[i];
        line.Visible = !b.Lines[i].Data.isEmpty();
        line.Text = b.Lines[i].Data;
        line.Alignment = Brand_Alignment(b.Lines[i].Align, Qt::AlignLeft | Qt::AlignVCenter);
        shown += line.Visible ? 1 : 0;
    }

    int running_top = 0;
    if (text.Visible) {
        const int top = b.Firm_Text_Top >= 1 ? b.Firm_Text_Top : 16;
        const int left = b.Firm_Text_Left >= 1 ? b.Firm_Text_Left : 4;
        const int width = b.Firm_Text_Width >= 1 ? b.Firm_Text_Width : w;
        // The lines to leave room for under the text: Firm_Data_Number when set, else the lines
        // actually shown.
        const int m = b.Firm_Data_Number >= 1 ? b.Firm_Data_Number : shown;
        // With nothing set in a 200 px high box and 3 lines shown, the text takes QRect(4, 16, w,
        // 200 − 48 − 20 = 132) and the lines start at 16 + 132 = 148, then 164 and 180.
        const int height = b.Firm_Text_Height >= 1 ? b.Firm_Text_Height : firm_box.height() - Line_Height * m - 20;
        text.Geometry = QRect(left, top, width, height);
        // With a Top of its own for the text, automatic lines start again at 16 rather than under
        // it.
        running_top = b.Firm_Text_Top >= 1 ? 16 : top + height;
    } else {
        if (shown == 0)
            return layout;
        // Lines alone are centred vertically: 2 lines in a 200 px box start at (200 − 32) / 2 =
        // 84.
        running_top = (firm_box.height() - Line_Height * shown) / 2;
    }
    for (size_t i = 0; i < b.Lines.size(); ++i) {
        About_Layout::Line& line = layout.Data[i];
        if (!line.Visible)
            continue;
        const About_Brand::Data_Line& keys = b.Lines[i];
        int top = keys.Top;
        // A line with its own Top keeps it and does not move running_top; only automatic lines
        // stack.
        if (top < 1) {
            top = running_top;
            running_top += Line_Height;
        }
        line.Geometry = QRect(keys.Left >= 1 ? keys.Left : 4, top, keys.Width >= 1 ? keys.Width : w, Line_Height);
    }
    return layout;
}

namespace {

QString Box_Text(const QString& data, const QString& built_in_sentence, const QString& default_key,
                 const QString& program_key, bool is_built_in, bool english,
                 const std::function<QString(const QString&)>& text)
{
    // In English the file's sentence is shown as it stands.
    if (english)
        return data;
    QString result = text(default_key);
    if (!is_built_in)
        result = text(program_key);
    if (result.isEmpty())
        result = data != built_in_sentence ? data : text(default_key);
    // A language without the box's texts still shows the sentence itself.
    return result.isEmpty() ? data : result;
}

} // namespace

About_Texts About_Box_Texts(const About_Brand& b, const QString& program_name, bool is_built_in, bool english,
                            const std::function<QString(const QString&)>& text)
{
    About_Texts texts;
    if (b.Tech_Box_Show && !b.Tech_Text_Data.isEmpty()) {
        texts.Technic = Box_Text(b.Tech_Text_Data, QLatin1String(Built_In_Brand::Tech_Text),
                                 QStringLiteral("Label_About_Technic"), program_name + QStringLiteral("_Tech_Text_Data"),
                                 is_built_in, english, text);
        // The mail is appended untranslated, after " : ".
        if (!b.Tech_Mail_Data.isEmpty())
            texts.Technic += QStringLiteral(" : ") + b.Tech_Mail_Data;
    }
    // Unlike the technical box, the firm text needs no data of its own: outside English the
    // language's text can fill it.
    if (b.Firm_Box_Show)
        texts.Firm = Box_Text(b.Firm_Text_Data, QLatin1String(Built_In_Brand::Firm_Text),
                              QStringLiteral("Label_About_Firm"), program_name + QStringLiteral("_Firm_Text_DATA"),
                              is_built_in, english, text);
    return texts;
}
