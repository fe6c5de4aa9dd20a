#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <functional>

class Ini_File;

// The About tab's two information boxes as a distributor's settings file
// describes them (branding keys), or as the built-in brand has them.
// Integer fields below 1 are automatic: the layout chooses.
struct About_Brand
{
    bool Tech_Box_Show = false;
    QString Tech_Text_Data;
    QString Tech_Text_Align;   // read, without effect on the layout
    QString Tech_Mail_Data;

    bool Firm_Box_Show = false;
    QString Firm_Box_Name;
    QString Firm_Text_Data;
    int Firm_Text_Top = 0, Firm_Text_Left = 0, Firm_Text_Width = 0, Firm_Text_Height = 0;
    QString Firm_Text_Align;
    int Firm_Data_Number = 0;

    // Address, phone, e-mail and site, in this order.
    struct Data_Line
    {
        QString Data;
        int Top = 0, Left = 0, Width = 0;
        QString Align;
    };
    std::array<Data_Line, 4> Lines;
};

// Key prefixes of the four data lines: "Firm_Address_", "Firm_Phone_",
// "Firm_eMail_", "Firm_Site_".
extern const std::array<const char*, 4> Firm_Line_Keys;

// The built-in brand's sentences and distributor.
namespace Built_In_Brand {
inline constexpr const char* Name = "Ambrisol";
inline constexpr const char* Tech_Text = "If you have any question or need support, please contact your local distributor";
inline constexpr const char* Firm_Text = "Visit our website regularly for updates and documentation downloads";
inline constexpr const char* Firm_Name = "Ambrisol Gas Systems";
// The project has no web site of its own to name: none is shown.
inline constexpr const char* Firm_Site = "";
}

About_Brand Built_In_About_Brand();
// Reads the branding keys of the boxes that the file holds; the others keep
// their values, and so do integers that are no integers.
void Read_About_Brand(About_Brand& brand, const Ini_File& ini);

// How a text line is aligned: "Left" and "Right" (any letter case) as
// named, any other non-empty text centred, an empty text leaves `designed`.
Qt::Alignment Brand_Alignment(const QString& text, Qt::Alignment designed);

// The boxes laid out in their group boxes of the given sizes.
struct About_Layout
{
    struct Line
    {
        bool Visible = false;
        QRect Geometry;
        QString Text;
        Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    bool Tech_Visible = false;
    QRect Tech_Text;   // Label_About_Technic
    bool Firm_Visible = false;
    QString Firm_Caption;
    Line Firm_Text;                 // Label_About_Text
    std::array<Line, 4> Data;       // address, phone, e-mail, site
};
About_Layout Layout_About_Boxes(const About_Brand& brand, const QSize& tech_box, const QSize& firm_box);

// The two box texts in the selected language. `text` is the lookup of the
// selected language (Text); `english` tells whether that is English.
struct About_Texts
{
    QString Technic;   // empty when the box shows none
    QString Firm;
};
About_Texts About_Box_Texts(const About_Brand& brand, const QString& program_name, bool is_built_in, bool english,
                            const std::function<QString(const QString&)>& text);
