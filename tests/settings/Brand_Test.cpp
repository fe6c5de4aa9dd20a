/*
 * Checks how the about boxes get their branding. Settings_Create reads the branding keys from the
 * program's settings file, except when the program name is the built-in brand. Layout_About_Boxes
 * turns an About_Brand and the two box sizes into visibility, rectangles and alignments, and
 * About_Box_Texts picks each box's text by language. Brand_Alignment maps the alignment words of
 * the file onto Qt flags. Each step goes from the file to the About fields, then from the fields
 * to geometry and texts, so it can be checked alone with hand-built About_Brand values.
 */
#include "settings/Quorel_Brand.h"
#include "settings/Quorel_Ini.h"
#include "settings/Quorel_Settings.h"

#include "File_Test_Support.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Brand_Profile, Built_In_Name_Ignores_The_Files_Branding_Keys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray keys = "Tech_Box_Show False\r\nFirm_Box_Show True\r\nFirm_Box_Name Garage\r\n"
                            "Firm_Phone_Data 0123\r\nName_Block_PIC_1 Four\r\n";
    // The built-in name is matched in any letter case. Each spelling gets its own file, yet every
    // branding key in it is passed over for the built-in values, down to the picture name: the
    // file says Four, and KYT-4 stays.
    for (const char* name : {"AMBRISOL", "ambrisol", "Ambrisol"}) {
        Write_File(dir.path() + "/" + name + ".ini", keys);
        Settings_Class settings(dir.path(), name);
        settings.Settings_Create();
        EXPECT_TRUE(settings.About.Tech_Box_Show) << name;
        EXPECT_EQ(settings.About.Tech_Text_Data, QString(Built_In_Brand::Tech_Text));
        EXPECT_EQ(settings.About.Firm_Box_Name, QString(Built_In_Brand::Firm_Name));
        EXPECT_TRUE(settings.About.Lines[1].Data.isEmpty()) << "the file's phone is not read";
        EXPECT_EQ(settings.About.Lines[3].Data, QString(Built_In_Brand::Firm_Site));
        EXPECT_EQ(settings.Name_Block_PIC[0], "KYT-4");
    }
}

TEST(Brand_Profile, Other_Names_Read_Their_Own_Keys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With no file at all, both boxes stay hidden and the three picture names keep their defaults.
    Settings_Class plain(dir.path(), "Werkstatt");
    plain.Settings_Create();
    EXPECT_FALSE(plain.About.Tech_Box_Show);
    EXPECT_FALSE(plain.About.Firm_Box_Show);
    EXPECT_EQ(plain.Name_Block_PIC, (std::array<QString, 3>{"KYT-4", "KYT-6", "KYT-8"}));

    // Booleans are read in any letter case, so TRUE counts. A value that is not an integer leaves
    // its field as it was. The Firm_eMail keys fill Lines[2], the third data line.
    Write_File(dir.path() + "/Werkstatt.ini",
               "Tech_Box_Show True\r\nTech_Text_Data Ruf uns an\r\nTech_Mail_Data hilfe@werkstatt.example\r\n"
               "Firm_Box_Show TRUE\r\nFirm_Box_Name Werkstatt GmbH\r\nFirm_Text_Top 20\r\nFirm_Text_Left abc\r\n"
               "Firm_eMail_Data info@werkstatt.example\r\nFirm_eMail_Align right\r\nFirm_Data_Number 2\r\n");
    Settings_Class s(dir.path(), "Werkstatt");
    s.Settings_Create();
    EXPECT_TRUE(s.About.Tech_Box_Show);
    EXPECT_EQ(s.About.Tech_Text_Data, "Ruf uns an");
    EXPECT_EQ(s.About.Tech_Mail_Data, "hilfe@werkstatt.example");
    EXPECT_EQ(s.About.Firm_Box_Name, "Werkstatt GmbH");
    EXPECT_EQ(s.About.Firm_Text_Top, 20);
    EXPECT_EQ(s.About.Firm_Text_Left, 0) << "no integer: keeps its value";
    EXPECT_EQ(s.About.Lines[2].Data, "info@werkstatt.example");
    EXPECT_EQ(s.About.Lines[2].Align, "right");
    EXPECT_EQ(s.About.Firm_Data_Number, 2);
}

TEST(Brand_Layout, Alignment_Texts)
{
    // An empty text keeps the designed alignment. A word replaces it, whatever that was, in any
    // letter case, and middle means the same as center. Left and right keep the vertical centring.
    const Qt::Alignment designed = Qt::AlignLeft | Qt::AlignVCenter;
    EXPECT_EQ(Brand_Alignment("", designed), designed);
    EXPECT_EQ(Brand_Alignment("left", Qt::AlignCenter), designed);
    EXPECT_EQ(Brand_Alignment("RIGHT", designed), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(Brand_Alignment("Center", designed), Qt::AlignCenter);
    EXPECT_EQ(Brand_Alignment("middle", designed), Qt::AlignCenter);
}

TEST(Brand_Layout, Two_Data_Lines_Centred_Without_Text)
{
    About_Brand b;
    b.Firm_Box_Show = true;
    b.Lines[1].Data = "0123 456";
    b.Lines[3].Data = "www.example.org";
    // Two 16-high lines, 32 in all, are centred in the 85-high firm box: (85 - 32) / 2 rounds down
    // to 26, so the lines sit at 26 and 42. They span the box less 4 pixels on each side, 300 - 8
    // = 292, and with no Align text they stay left and vertically centred.
    const About_Layout layout = Layout_About_Boxes(b, QSize(200, 85), QSize(300, 85));
    EXPECT_FALSE(layout.Tech_Visible);
    ASSERT_TRUE(layout.Firm_Visible);
    EXPECT_FALSE(layout.Firm_Text.Visible);
    EXPECT_FALSE(layout.Data[0].Visible);
    EXPECT_FALSE(layout.Data[2].Visible);
    ASSERT_TRUE(layout.Data[1].Visible && layout.Data[3].Visible);
    EXPECT_EQ(layout.Data[1].Geometry, QRect(4, 26, 292, 16));
    EXPECT_EQ(layout.Data[3].Geometry, QRect(4, 42, 292, 16));
    EXPECT_EQ(layout.Data[1].Alignment, Qt::AlignLeft | Qt::AlignVCenter);
}

TEST(Brand_Layout, Text_Above_Data_Lines_And_Fixed_Places)
{
    About_Brand b;
    b.Tech_Box_Show = true;
    b.Firm_Box_Show = true;
    b.Firm_Box_Name = "Firm";
    b.Firm_Text_Data = "Welcome";
    b.Firm_Text_Align = "right";
    b.Lines[0].Data = "Street 1";
    b.Lines[2].Data = "mail@example.org";
    b.Lines[2].Left = 30;
    b.Lines[2].Width = 100;
    // The tech text starts below a 16-pixel caption strip: 374 - 8 = 366 wide and 85 - 16 - 4 = 65
    // high. In the firm box the lines follow the text: the first at 16 + 68 = 84, the next at 100,
    // with its own Left 30 and Width 100.
    About_Layout layout = Layout_About_Boxes(b, QSize(374, 85), QSize(370, 120));
    EXPECT_EQ(layout.Tech_Text, QRect(4, 16, 366, 65));
    EXPECT_EQ(layout.Firm_Caption, "Firm");
    EXPECT_EQ(layout.Firm_Text.Alignment, Qt::AlignRight | Qt::AlignVCenter);
    // Height: 120 - 16 * 2 - 20 = 68, the lines below it.
    EXPECT_EQ(layout.Firm_Text.Geometry, QRect(4, 16, 362, 68));
    EXPECT_EQ(layout.Data[0].Geometry, QRect(4, 84, 362, 16));
    EXPECT_EQ(layout.Data[2].Geometry, QRect(30, 100, 100, 16));

    // A fixed text top starts the lines at 16; a fixed line top takes no room.
    b.Firm_Text_Top = 40;
    b.Firm_Text_Height = 30;
    b.Lines[0].Top = 90;
    layout = Layout_About_Boxes(b, QSize(374, 85), QSize(370, 120));
    EXPECT_EQ(layout.Firm_Text.Geometry, QRect(4, 40, 362, 30));
    EXPECT_EQ(layout.Data[0].Geometry, QRect(4, 90, 362, 16));
    // Lines[2] is now the first line that is stacked, so it takes the top place.
    EXPECT_EQ(layout.Data[2].Geometry, QRect(30, 16, 100, 16));

    // Hiding the firm box hides its data lines too, even those that hold data.
    b.Firm_Box_Show = false;
    layout = Layout_About_Boxes(b, QSize(374, 85), QSize(370, 120));
    EXPECT_FALSE(layout.Firm_Visible);
    EXPECT_FALSE(layout.Data[0].Visible);
}

TEST(Brand_Texts, By_Language_Program_And_Built_In_Sentence)
{
    QHash<QString, QString> file;
    // The lookup stands for the language file: it gives an empty text for a key it lacks, and
    // finds a key only when it is spelled exactly.
    const auto text = [&file](const QString& key) { return file.value(key); };
    About_Brand own;
    own.Tech_Box_Show = own.Firm_Box_Show = true;
    own.Tech_Text_Data = "Call us";
    own.Tech_Mail_Data = "help@example.org";
    own.Firm_Text_Data = "Our firm";

    // English: the data as it is, with the mail.
    About_Texts t = About_Box_Texts(own, "Werkstatt", false, true, text);
    EXPECT_EQ(t.Technic, "Call us : help@example.org");
    EXPECT_EQ(t.Firm, "Our firm");

    // Another language: the program's own keys first.
    file = {{"Werkstatt_Tech_Text_Data", "Ruf uns an"}, {"Werkstatt_Firm_Text_DATA", "Unsere Firma"},
            {"Label_About_Technic", "Technik"}};
    // Own keys are asked for under the program name, with exactly the spellings given here; the
    // mail is still appended.
    t = About_Box_Texts(own, "Werkstatt", false, false, text);
    EXPECT_EQ(t.Technic, "Ruf uns an : help@example.org");
    EXPECT_EQ(t.Firm, "Unsere Firma");
    // Without them, the data that differs from the built-in sentence.
    file = {{"Label_About_Technic", "Technik"}};
    // Label_About_Technic is a general text and is not taken for a brand of its own.
    t = About_Box_Texts(own, "Werkstatt", false, false, text);
    EXPECT_EQ(t.Technic, "Call us : help@example.org");

    // The built-in brand takes the language's general texts.
    About_Brand built_in = Built_In_About_Brand();
    file = {{"Label_About_Technic", "Technik"}, {"Label_About_Firm", "Firma"}};
    t = About_Box_Texts(built_in, "Ambrisol", true, false, text);
    EXPECT_EQ(t.Technic, "Technik");
    EXPECT_EQ(t.Firm, "Firma");
    // A language without them still shows the sentence, never an empty box.
    file.clear();
    t = About_Box_Texts(built_in, "Ambrisol", true, false, text);
    EXPECT_EQ(t.Technic, QString(Built_In_Brand::Tech_Text));
    EXPECT_EQ(t.Firm, QString(Built_In_Brand::Firm_Text));

    // Hidden boxes give no texts.
    own.Tech_Box_Show = own.Firm_Box_Show = false;
    t = About_Box_Texts(own, "Werkstatt", false, true, text);
    EXPECT_TRUE(t.Technic.isEmpty());
    EXPECT_TRUE(t.Firm.isEmpty());
}

} // namespace
