/*
 * Checks how Font_Settings turn into texts of the settings file and back: the style as a list of
 * fs words, the colour as a name or a $ hex number, and the sizes with offsets clamped to at least
 * one point. The last test writes the fonts through Settings_Class and reads the file as plain
 * keys. It then loads the file into a fresh Settings_Class to see every field come back.
 */
#include "settings/Quorel_Font_Settings.h"
#include "settings/Quorel_Ini.h"
#include "settings/Quorel_Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Font_Style, Written_In_Order_Read_In_Any)
{
    struct Case { bool bold, italic, underline, strike; const char* text; };
    // Words are written in the order Bold, Italic, Underline, StrikeOut, each followed by a space;
    // no style gives an empty text. Reading the text back must give equal settings.
    for (const Case& c : {Case{true, false, false, false, "fsBold "}, Case{true, true, false, false, "fsBold fsItalic "},
                          Case{false, false, true, true, "fsUnderline fsStrikeOut "},
                          Case{false, false, false, false, ""}}) {
        Font_Settings f;
        f.Bold = c.bold;
        f.Italic = c.italic;
        f.Underline = c.underline;
        f.Strike_Out = c.strike;
        EXPECT_EQ(Font_Style_Text(f), QString(c.text));
        Font_Settings back;
        Read_Font_Style(back, Font_Style_Text(f));
        EXPECT_EQ(back, f) << c.text;
    }
    Font_Settings f;
    // Reading ignores letter case, order, repeated spaces and unknown words such as fsWide.
    Read_Font_Style(f, "fsitalic  FSBOLD fsWide");
    EXPECT_TRUE(f.Bold);
    EXPECT_TRUE(f.Italic);
    EXPECT_FALSE(f.Underline);
}

TEST(Font_Color, Names_Hex_And_Decimal)
{
    // Colours with a name are written by name. Any other goes as $00 then blue, green and red in
    // hex, so 12 34 56 gives $00563412. A plain decimal is read with red in the low byte, so 255
    // is red; an unreadable text gives no value.
    EXPECT_EQ(Font_Color_Text(QColor(0, 0, 0)), "clBlack");
    EXPECT_EQ(Font_Color_Text(QColor(0, 128, 0)), "clGreen");
    EXPECT_EQ(Font_Color_Text(QColor(255, 0, 255)), "clFuchsia");
    EXPECT_EQ(Font_Color_Text(QColor(0x12, 0x34, 0x56)), "$00563412");
    EXPECT_EQ(Read_Font_Color("clNavy"), QColor(0, 0, 128));
    EXPECT_EQ(Read_Font_Color("CLRED"), QColor(255, 0, 0));
    EXPECT_EQ(Read_Font_Color("$00563412"), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(Read_Font_Color("255"), QColor(255, 0, 0));
    EXPECT_FALSE(Read_Font_Color("reddish").has_value());
}

TEST(Font_Sizes, Offsets_Never_Go_Below_One_Point)
{
    // The offset is added to the size and the result held at 1 or more: 14 - 13 and 14 - 40 both
    // give 1.
    EXPECT_EQ(Offset_Size(14, 3), 17);
    EXPECT_EQ(Offset_Size(14, -13), 1);
    EXPECT_EQ(Offset_Size(14, -40), 1);
}

TEST(Font_Keys, Survive_A_Write_And_A_Fresh_Start)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        Settings_Class settings(dir.path(), "QuorelGAS");
        settings.Settings_Create();
        EXPECT_EQ(settings.Font, Font_Settings());
        settings.Font.Font_Size = 12;
        settings.Font.Italic = true;
        settings.Font.Font_Color = QColor(0x12, 0x34, 0x56);
        settings.Font.Tools_Bar = true;
        settings.Font.Graph_Text_Size = 3;
        settings.Font.Graph_Data_Size = -2;
        settings.ICO_Disp_OffSet = 9;
        // Write_Language_Font_Keys is given the function that writes the language font keys; this
        // one writes English_N so the test can find it in the file.
        ASSERT_TRUE(settings.Write_Language_Font_Keys.Own([](Ini_File& ini) { ini.Ini_Set("English_N", "DejaVu Sans", ""); }));
        ASSERT_TRUE(settings.Font_Settings_Write());
    }
    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(dir.path() + "/QuorelGAS.ini"));
    // The default style is bold, so setting Italic gives both words. The value read back has no
    // trailing space, and the colour uses the $ form.
    EXPECT_EQ(ini.Ini_Read_Text("Font_Style"), QString("fsBold fsItalic"));
    EXPECT_EQ(ini.Ini_Read_Text("Font_Color"), QString("$00563412"));
    EXPECT_EQ(ini.Ini_Read_Text("English_N"), QString("DejaVu Sans"));

    Settings_Class again(dir.path(), "QuorelGAS");
    again.Settings_Create();
    EXPECT_EQ(again.Font.Font_Size, 12);
    EXPECT_TRUE(again.Font.Bold && again.Font.Italic);
    EXPECT_EQ(again.Font.Font_Color, QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(again.Font.Tools_Bar);
    EXPECT_EQ(again.Font.Graph_Text_Size, 3);
    EXPECT_EQ(again.Font.Graph_Data_Size, -2);
    EXPECT_EQ(again.ICO_Disp_OffSet, 9);
    // Loading twice leaves the same values; "Default" puts the defaults back.
    ASSERT_TRUE(again.Settings_Read());
    EXPECT_EQ(again.Font.Graph_Text_Size, 3);
    again.Settings_Defaults();
    EXPECT_EQ(again.Font, Font_Settings());
    EXPECT_EQ(again.ICO_Disp_OffSet, 4);
}

} // namespace
