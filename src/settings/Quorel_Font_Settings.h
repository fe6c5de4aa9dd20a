#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class Ini_File;

// The common font of every window and the size offsets of the live-data
// displays, as the settings file keeps them.
struct Font_Settings
{
    static constexpr int Font_Size_Default = 10;
    int Font_Size = Font_Size_Default;           // points
    bool Bold = true, Italic = false, Underline = false, Strike_Out = false;
    QColor Font_Color = QColor(0, 0, 0);
    bool Tools_Bar = false;          // the control bar takes the caption offset
    int Graph_Text_Size = 0;         // points added to the caption labels
    int Graph_Data_Size = 0;         // points added to the value displays

    void Defaults() { *this = Font_Settings(); }
    bool operator==(const Font_Settings&) const = default;
};

// "fsBold fsItalic fsUnderline fsStrikeOut ", each word with its blank, for
// the styles set; reading takes the words in any order and letter case.
QString Font_Style_Text(const Font_Settings& font);
void Read_Font_Style(Font_Settings& font, const QString& text);

// A basic colour by its name ("clBlack" ... "clWhite"), any other as "$"
// and eight hex digits of 0x00BBGGRR. Reading takes both and a decimal
// number; anything else gives none.
QString Font_Color_Text(const QColor& colour);
std::optional<QColor> Read_Font_Color(const QString& text);

// The seven font keys: read those present, write all.
void Read_Font_Settings(Font_Settings& font, int& ico_disp_offset, const Ini_File& ini);
void Write_Font_Settings(const Font_Settings& font, int ico_disp_offset, Ini_File& ini,
                         const std::function<QString(const QString&)>& remark);

// A designed size with an offset: never below 1 point.
int Offset_Size(int designed, int offset);

// The Windows faces that settings and language files name, mapped once to
// the Linux fonts of the same widths, so that texts fill their boxes as
// designed ("Tahoma" to Liberation Sans, then DejaVu Sans Condensed).
void Install_Font_Substitutes();
