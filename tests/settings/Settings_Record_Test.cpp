/*
 * Tests the settings record's file handling on its own, with no form involved. Each test gets a
 * fresh temporary folder and a record named QuorelGAS that points into it. The tests cover
 * defaults, reading hand-edited, malformed and out-of-range lines, the order and exact form of
 * written keys, remarks, the Default button, and branding keys. Helpers write raw bytes to the
 * record's file path, then load the result back through Ini_File. Ini_File reports keys in upper
 * case, in file order, while lookups by mixed-case name still find them.
 */
#include "settings/Quorel_Ini.h"
#include "settings/Quorel_Settings.h"

#include "Test_Print.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test starts from a record whose file does not exist until a test writes it.
class Settings_Fixture : public ::testing::Test
{
protected:
    // Declared before settings, so the folder exists before its path is handed to the record.
    QTemporaryDir dir;
    Settings_Class settings{dir.path(), "QuorelGAS"};

    // ASSERT here ends only this helper. The file is closed when it leaves scope, so the record
    // reads the whole text.
    void Write_File(const QByteArray& text) const
    {
        QFile file(settings.File_Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Loads whatever the record last wrote; a failed load is reported, and an empty Ini_File is
    // returned.
    Ini_File File() const
    {
        Ini_File ini;
        EXPECT_TRUE(ini.Ini_Load(settings.File_Path()));
        return ini;
    }
    // Upper-cased keys in file order; the tests use it to check where keys were written.
    QStringList Keys() const
    {
        QStringList keys;
        const Ini_File ini = File();
        for (const auto& entry : ini.Entries())
            keys << entry.key;
        return keys;
    }
};

TEST_F(Settings_Fixture, DefaultsFollowProgramFolderAndName)
{
    // All paths and names derive from the folder and the program name: the settings file is
    // <folder>/QuorelGAS.ini, the config file QuorelGAS.cfg, and so on.
    EXPECT_EQ(settings.File_Path(), dir.path() + "/QuorelGAS.ini");
    EXPECT_EQ(settings.CFG_File_Path, dir.path() + "/Config");
    EXPECT_EQ(settings.CFG_File_Name, "QuorelGAS.cfg");
    EXPECT_EQ(settings.OSC_File_Path, dir.path() + "/Oscilloscope");
    EXPECT_EQ(settings.OSC_File_Name, "QuorelGAS.osc");
    EXPECT_EQ(settings.Title_Text, "QuorelGAS");
    EXPECT_EQ(settings.Port_Name, "COM1");
    EXPECT_EQ(settings.Reply_Delay, 60);
    EXPECT_EQ(settings.Delay_Compensation, 100);
    EXPECT_TRUE(settings.Save_Load_Data);
    EXPECT_TRUE(settings.Full_Screen);
    EXPECT_FALSE(settings.Search_Port);
}

TEST_F(Settings_Fixture, CreateWithoutFileKeepsDefaultsAndDisablesLoad)
{
    // With no file to read, Create keeps the defaults, marks Load as unavailable and writes
    // nothing.
    settings.Settings_Create();
    EXPECT_FALSE(settings.Load_Available);
    EXPECT_EQ(settings.Port_Name, "COM1");
    EXPECT_EQ(settings.Language, "English");
    EXPECT_FALSE(QFile::exists(settings.File_Path()));

    ASSERT_TRUE(settings.Settings_Write());
    // Once a write succeeds, there is a file to load from, and Load becomes available.
    EXPECT_TRUE(settings.Load_Available);
    EXPECT_TRUE(settings.Settings_Read());
}

TEST_F(Settings_Fixture, HandEditedLineWithBlanksAroundEquals)
{
    // Leading blanks, a lower-case key and '=' as separator are all accepted. The text in braces
    // becomes the key's remark.
    Write_File("    port_name = COM7 {the serial port}\r\n");
    ASSERT_TRUE(settings.Settings_Read());
    EXPECT_EQ(settings.Port_Name, "COM7");
    // Reading the port name also sets the preferred port.
    EXPECT_EQ(settings.Preferred_Port, "COM7");
    EXPECT_EQ(File().Ini_Find("Port_Name")->remark, "the serial port");
}

TEST_F(Settings_Fixture, BadNumbersAndFlagsLeaveTheFieldUnchanged)
{
    settings.Reply_Delay = 85;
    settings.Full_Screen = false;
    settings.Page_Number = 3;
    // "6O" contains a letter O, "yes" is not a recognised flag word, and Page_Number has no value.
    // Each of these leaves its field as it was. "TRUE" is accepted in any case.
    Write_File("Reply_Delay 6O\r\nFull_Screen yes\r\nPage_Number\r\nForm_Style TRUE\r\n");
    ASSERT_TRUE(settings.Settings_Read());
    EXPECT_EQ(settings.Reply_Delay, 85);
    EXPECT_FALSE(settings.Full_Screen);
    EXPECT_EQ(settings.Page_Number, 3);
    EXPECT_TRUE(settings.Form_Style);
}

TEST_F(Settings_Fixture, FalseInAnyLetterCaseClearsAFlag)
{
    // Only the spelling matters, not the case; a field set to true before each read shows that it
    // was cleared.
    for (const char* text : {"false", "FALSE", "False", "fAlSe"}) {
        SCOPED_TRACE(text);
        settings.Full_Screen = true;
        Write_File(QByteArray("Full_Screen ") + text + "\r\n");
        ASSERT_TRUE(settings.Settings_Read());
        EXPECT_FALSE(settings.Full_Screen);
    }
}

TEST_F(Settings_Fixture, BareKeyLineDoesNotDisturbTheNextLine)
{
    // A key with no value is skipped, and the next line is still read as its own entry.
    Write_File("Language\r\nPort_Name COM3\r\n");
    ASSERT_TRUE(settings.Settings_Read());
    EXPECT_EQ(settings.Port_Name, "COM3");
    EXPECT_EQ(settings.Language, "English");  // a blank is no language
}

TEST_F(Settings_Fixture, HexadecimalIntegersAreRead)
{
    // A '$' prefix marks hexadecimal, even after a minus sign: $64 is 100 and -$10 is -16.
    Write_File("Reply_Delay $64\r\nPosition_Left -$10\r\n");
    ASSERT_TRUE(settings.Settings_Read());
    EXPECT_EQ(settings.Reply_Delay, 100);
    EXPECT_EQ(settings.Position_Left, -16);
}

struct Clamp_Case
{
    const char* line;
    // A pointer to member, so one test body can check whichever int field a case names.
    int Settings_Class::*field;
    int expected;
};

class Settings_Clamp : public Settings_Fixture, public ::testing::WithParamInterface<Clamp_Case>
{
};

TEST_P(Settings_Clamp, OutOfRangeFileValuesAreClampedToTheControl)
{
    Write_File(QByteArray(GetParam().line) + "\r\n");
    ASSERT_TRUE(settings.Settings_Read());
    EXPECT_EQ(settings.*GetParam().field, GetParam().expected);
}

// Ranges the cases pin down: Reply_Delay and Delay_Compensation stay within 1..999, Hint_Length
// within 1..200, and Page_Number within 0..Tab_Count-1. Logo values have a floor of 0, and
// GEN_Averaging_Num stays within 1..100, so $64 (100) is kept while 101 becomes 100. Position_Top
// and PID_Averaging_Num pass through as written, negative values included.
INSTANTIATE_TEST_SUITE_P(
    Values, Settings_Clamp,
    ::testing::Values(Clamp_Case{"Reply_Delay 5000", &Settings_Class::Reply_Delay, 999},
                      Clamp_Case{"Reply_Delay -3", &Settings_Class::Reply_Delay, 1},
                      Clamp_Case{"Reply_Delay 0", &Settings_Class::Reply_Delay, 1},
                      Clamp_Case{"Reply_Delay 999", &Settings_Class::Reply_Delay, 999},
                      Clamp_Case{"Delay_Compensation 5000", &Settings_Class::Delay_Compensation, 999},
                      Clamp_Case{"Delay_Compensation -3", &Settings_Class::Delay_Compensation, 1},
                      Clamp_Case{"Hint_Length 5000", &Settings_Class::Hint_Length, 200},
                      Clamp_Case{"Hint_Length -3", &Settings_Class::Hint_Length, 1},
                      Clamp_Case{"Hint_Length 5", &Settings_Class::Hint_Length, 5},
                      Clamp_Case{"Page_Number 5000", &Settings_Class::Page_Number, Tab_Count - 1},
                      Clamp_Case{"Page_Number -3", &Settings_Class::Page_Number, 0},
                      Clamp_Case{"Page_Number 7", &Settings_Class::Page_Number, 7},
                      Clamp_Case{"Logo_Width -3", &Settings_Class::Logo_Width, 0},
                      Clamp_Case{"Logo_Height -3", &Settings_Class::Logo_Height, 0},
                      Clamp_Case{"Logo_Top -3", &Settings_Class::Logo_Top, 0},
                      Clamp_Case{"Position_Top -300", &Settings_Class::Position_Top, -300},
                      Clamp_Case{"GEN_Averaging_Num 0", &Settings_Class::GEN_Averaging_Num, 1},
                      Clamp_Case{"GEN_Averaging_Num -7", &Settings_Class::GEN_Averaging_Num, 1},
                      Clamp_Case{"GEN_Averaging_Num 1", &Settings_Class::GEN_Averaging_Num, 1},
                      Clamp_Case{"GEN_Averaging_Num 100", &Settings_Class::GEN_Averaging_Num, 100},
                      Clamp_Case{"GEN_Averaging_Num 101", &Settings_Class::GEN_Averaging_Num, 100},
                      Clamp_Case{"GEN_Averaging_Num $64", &Settings_Class::GEN_Averaging_Num, 100},
                      Clamp_Case{"PID_Averaging_Num 5000", &Settings_Class::PID_Averaging_Num, 5000},
                      Clamp_Case{"PID_Averaging_Num -3", &Settings_Class::PID_Averaging_Num, -3}));

TEST_F(Settings_Fixture, GarbageFileLoadsWhatIsGoodAndDefaultsTheRest)
{
    // The byte count is given explicitly, so the leading zero byte does not cut the text short.
    QByteArray text("\x00\x01\xFF\xFE garbage line\r\n", 20);
    text += "}}}{{{\r\n=====\r\n[Settings]\r\n";
    text += "Reply_Delay twenty\r\n";
    text += "Search_Port maybe\r\n";
    text += "Page_Number 2.5\r\n";
    text += "Port_Name ttyUSB1 {ok}\r\n";
    text += QByteArray(5000, 'x') + "\r\n";
    text += "Transmit_Now True\r\n";
    // The last line has no CR LF and is still read.
    text += "Hint_Length 45";  // no line end at the end of the file
    Write_File(text);
    // Lines that do not convert are skipped: "twenty", "maybe" and "2.5" leave 60, false and 0.
    // The binary line, the brace and '=' lines, the section header and the 5000-character line do
    // not stop the good keys from loading.
    ASSERT_TRUE(settings.Settings_Read());
    EXPECT_EQ(settings.Port_Name, "ttyUSB1");
    EXPECT_TRUE(settings.Transmit_Now);
    EXPECT_EQ(settings.Hint_Length, 45);
    EXPECT_EQ(settings.Reply_Delay, 60);
    EXPECT_FALSE(settings.Search_Port);
    EXPECT_EQ(settings.Page_Number, 0);
}

TEST_F(Settings_Fixture, UnknownHandAddedKeyKeepsItsPlace)
{
    // A key the record does not know sits between two known ones, with a remark of its own.
    Write_File("Port_Name COM2 {p}\r\nMy_Own_Key hello {mine}\r\nReply_Delay 70\r\nOSC_Max_RPM 6000 {later}\r\n");
    ASSERT_TRUE(settings.Settings_Read());
    // Writing keeps each existing key at its place in the file. The unknown key keeps its value
    // and remark, and known keys take their new values where they stand.
    ASSERT_TRUE(settings.Settings_Write());

    const Ini_File ini = File();
    ASSERT_GE(ini.Entries().size(), 4);
    EXPECT_EQ(ini.Entries()[0].key, "PORT_NAME");
    EXPECT_EQ(ini.Entries()[1].key, "MY_OWN_KEY");
    EXPECT_EQ(ini.Entries()[1].value, "hello");
    EXPECT_EQ(ini.Entries()[1].remark, "mine");
    EXPECT_EQ(ini.Entries()[2].key, "REPLY_DELAY");
    EXPECT_EQ(ini.Entries()[2].value, "70");
    EXPECT_EQ(ini.Entries()[3].key, "OSC_MAX_RPM");
    EXPECT_EQ(ini.Entries()[3].value, "6000");
}

TEST_F(Settings_Fixture, ExitWriteOrderAndSaveAddsTheFileKeysFirst)
{
    ASSERT_TRUE(settings.Settings_Write());
    // The order in which the exit write puts each key into a file that starts empty.
    const QStringList exit_order{"PORT_NAME",       "SEARCH_PORT",   "REPLY_DELAY",       "DELAY_COMPENSATION",
                                 "SAVE_LOAD_DATA",  "POSITION_TOP",  "POSITION_LEFT",     "FULL_SCREEN",
                                 "TRANSMIT_NOW",    "FORM_STYLE",    "SHOW_HINT",         "HINT_LENGTH",
                                 "LANGUAGE",        "ENGLISH_MENU",  "PAGE_NUMBER",       "CHECKPASSWORD",
                                 "PRESS_AVERAGING", "GEN_AVERAGING", "GEN_AVERAGING_NUM", "PID_AVERAGING_NUM",
                                 "RPM_CHANGE_TIME", "CLB_VIEW_GRID",
                                 "TOOLS_BAR",       "FONT_SIZE",     "FONT_STYLE",        "FONT_COLOR",
                                 "GRAPH_TEXT_SIZE", "GRAPH_DATA_SIZE", "ICO_DISP_OFFSET",   "OSC_MAX_MLS",   "OSC_MAX_RPM",       "OSC_MAX_DEG",
                                 "OSC_MAX_BAR",     "OSC_MAX_VOLT",  "OSC_VIEW_RPM",      "OSC_VIEW_GAS",
                                 "OSC_VIEW_PETROL", "OSC_VIEW_DEGAUX1", "OSC_VIEW_DEGAUX2", "OSC_VIEW_PRESSINJECT",
                                 "OSC_VIEW_POWER",  "OSC_VIEW_LAMBDA", "OSC_VIEW_GRID",   "OSC_STEP_GRID",
                                 "OSC_DEGREE_VOLT_POS"};
    EXPECT_EQ(Keys(), exit_order);

    // The file is removed first, because keys already in a file keep their places and would hide
    // the order Save writes in.
    QFile::remove(settings.File_Path());
    ASSERT_TRUE(settings.Settings_Save());
    // Save writes the same keys as the exit write, with the config file path and name placed in
    // front.
    EXPECT_EQ(Keys(), QStringList({"CFG_FILE_PATH", "CFG_FILE_NAME"}) + exit_order);

    // Written exactly: key column, value, remark in braces, CR LF.
    QFile file(settings.File_Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Each key is written in its own mixed case, padded so its value starts at one shared column.
    // Flags are written as True/False, and an empty remark still gets "{}".
    EXPECT_TRUE(text.contains("\r\nSearch_Port                  False {}\r\n"));
    EXPECT_TRUE(text.contains("\r\nFull_Screen                  True {}\r\n"));
    EXPECT_TRUE(text.contains("\r\nReply_Delay                  60 {}\r\n"));
    EXPECT_TRUE(text.contains("\r\nPRESS_Averaging              False {}\r\n"));
    EXPECT_TRUE(text.contains("\r\nGEN_Averaging                True {}\r\n"));
    EXPECT_TRUE(text.contains("\r\nGEN_Averaging_Num            20 {}\r\n"));
    EXPECT_TRUE(text.contains("\r\nCLB_View_Grid                True {}\r\n"));
}

TEST_F(Settings_Fixture, WrittenFileReadsBackIdentically)
{
    settings.Port_Name = "/dev/ttyUSB0";
    settings.Search_Port = true;
    settings.Reply_Delay = 125;
    settings.Delay_Compensation = 35;
    settings.Save_Load_Data = false;
    settings.Transmit_Now = true;
    settings.Position_Top = -20;
    settings.Position_Left = 1900;
    settings.Full_Screen = false;
    settings.Page_Number = 6;
    settings.Form_Style = true;
    settings.CheckPassword = true;
    // The braces inside the value must survive being written and read back, even though braces
    // also mark a remark.
    settings.CFG_File_Path = dir.path() + "/Kunden {alt}";
    settings.CFG_File_Name = QString::fromLatin1("M\xFCller.cfg");
    settings.Language = "Deutsch";
    settings.English_Menu = true;
    settings.Show_Hint = false;
    settings.Hint_Length = 55;
    settings.PRESS_Averaging = true;
    settings.GEN_Averaging = false;
    settings.GEN_Averaging_Num = 7;
    settings.PID_Averaging_Num = 42;
    settings.CLB_View_Grid = false;
    ASSERT_TRUE(settings.Settings_Save());

    // A second record reading the same folder must get back every field that was set.
    Settings_Class back(dir.path(), "QuorelGAS");
    ASSERT_TRUE(back.Settings_Read());
    EXPECT_EQ(back.Port_Name, settings.Port_Name);
    EXPECT_EQ(back.Search_Port, settings.Search_Port);
    EXPECT_EQ(back.Reply_Delay, settings.Reply_Delay);
    EXPECT_EQ(back.Delay_Compensation, settings.Delay_Compensation);
    EXPECT_EQ(back.Save_Load_Data, settings.Save_Load_Data);
    EXPECT_EQ(back.Transmit_Now, settings.Transmit_Now);
    EXPECT_EQ(back.Position_Top, settings.Position_Top);
    EXPECT_EQ(back.Position_Left, settings.Position_Left);
    EXPECT_EQ(back.Full_Screen, settings.Full_Screen);
    EXPECT_EQ(back.Page_Number, settings.Page_Number);
    EXPECT_EQ(back.Form_Style, settings.Form_Style);
    EXPECT_EQ(back.CheckPassword, settings.CheckPassword);
    EXPECT_EQ(back.CFG_File_Path, settings.CFG_File_Path);
    EXPECT_EQ(back.CFG_File_Name, settings.CFG_File_Name);
    EXPECT_EQ(back.Language, settings.Language);
    EXPECT_EQ(back.English_Menu, settings.English_Menu);
    EXPECT_EQ(back.Show_Hint, settings.Show_Hint);
    EXPECT_EQ(back.Hint_Length, settings.Hint_Length);
    EXPECT_EQ(back.PRESS_Averaging, settings.PRESS_Averaging);
    EXPECT_EQ(back.GEN_Averaging, settings.GEN_Averaging);
    EXPECT_EQ(back.GEN_Averaging_Num, settings.GEN_Averaging_Num);
    EXPECT_EQ(back.PID_Averaging_Num, settings.PID_Averaging_Num);
    EXPECT_EQ(back.CLB_View_Grid, settings.CLB_View_Grid);
}

TEST_F(Settings_Fixture, EnglishMenuWritesEnglishRemarksButTheRealLanguage)
{
    // The owned function supplies each remark; its argument is the key name with "_Rem" added, as
    // the expected texts show.
    ASSERT_TRUE(settings.Remark_Text.Own([](const QString& key) { return "DE:" + key; }));
    settings.Language = "Deutsch";
    settings.English_Menu = true;
    ASSERT_TRUE(settings.Settings_Write());
    Ini_File ini = File();
    // English_Menu leaves out every remark except the language's, and the stored language is still
    // the real one.
    EXPECT_EQ(ini.Ini_Read_Text("Language"), QString("Deutsch"));
    EXPECT_EQ(ini.Ini_Find("Language")->remark, "DE:Language_Rem");
    EXPECT_EQ(ini.Ini_Find("Port_Name")->remark, "");
    EXPECT_EQ(ini.Ini_Find("Reply_Delay")->remark, "");

    settings.English_Menu = false;
    ASSERT_TRUE(settings.Settings_Write());
    ini = File();
    // With the English menu off, each key gets its remark again.
    EXPECT_EQ(ini.Ini_Find("Port_Name")->remark, "DE:Port_Name_Rem");
    EXPECT_EQ(ini.Ini_Find("Language")->remark, "DE:Language_Rem");
}

TEST_F(Settings_Fixture, AveragingKeysWithoutRemarkOnlyForThePressure)
{
    ASSERT_TRUE(settings.Remark_Text.Own([](const QString& key) { return "DE:" + key; }));
    ASSERT_TRUE(settings.Settings_Write());
    const Ini_File ini = File();
    ASSERT_NE(ini.Ini_Find("PRESS_Averaging"), nullptr);
    // PRESS_Averaging is written with an empty remark even though a remark text is available; the
    // other averaging keys get theirs.
    EXPECT_EQ(ini.Ini_Find("PRESS_Averaging")->remark, "");
    EXPECT_EQ(ini.Ini_Find("GEN_Averaging")->remark, "DE:GEN_Averaging_Rem");
    EXPECT_EQ(ini.Ini_Find("GEN_Averaging_Num")->remark, "DE:GEN_Averaging_Num_Rem");
    EXPECT_EQ(ini.Ini_Find("PID_Averaging_Num")->remark, "DE:PID_Averaging_Num_Rem");
}

TEST_F(Settings_Fixture, AveragingKeysKeepTheirOldPlaceInTheFile)
{
    Write_File("PID_Averaging_Num 9 {pid}\r\nMy_Own_Key x\r\nGEN_Averaging False\r\n");
    ASSERT_TRUE(settings.Settings_Read());
    ASSERT_TRUE(settings.Settings_Write());
    const QStringList keys = Keys();
    ASSERT_GE(keys.size(), 3);
    // Keys already present stay in place, around the unknown key. GEN_Averaging is updated at its
    // place, not written a second time.
    EXPECT_EQ(keys.mid(0, 3), QStringList({"PID_AVERAGING_NUM", "MY_OWN_KEY", "GEN_AVERAGING"}));
    EXPECT_EQ(keys.count("GEN_AVERAGING"), 1);
    const Ini_File ini = File();
    EXPECT_EQ(ini.Ini_Read_Int("PID_Averaging_Num"), 9);
    EXPECT_EQ(ini.Ini_Read_Bool("GEN_Averaging"), false);
    // The keys that were missing follow the exit order at the end.
    EXPECT_EQ(keys.indexOf("PRESS_AVERAGING") + 1, keys.indexOf("GEN_AVERAGING_NUM"));
}

struct Averaging_Case
{
    const char* line;
    bool press;
    bool gen;
    int num;
    int pid;
};

// Only true and false spellings count as flags ("on" and "1" do not), and integers must convert
// fully ("2O" does not). A key with no value changes nothing, and $10 gives 16.
TEST_F(Settings_Fixture, AveragingKeysReadOnlyWhatConverts)
{
    // Starting from values off the defaults, so an unchanged field shows.
    const Averaging_Case cases[] = {
        {"PRESS_Averaging true", true, false, 33, 4},
        {"PRESS_Averaging on", false, false, 33, 4},
        {"GEN_Averaging TRUE", false, true, 33, 4},
        {"GEN_Averaging 1", false, false, 33, 4},
        {"GEN_Averaging_Num 45", false, false, 45, 4},
        {"GEN_Averaging_Num 2O", false, false, 33, 4},
        {"GEN_Averaging_Num", false, false, 33, 4},
        {"PID_Averaging_Num $10", false, false, 33, 16},
        {"PID_Averaging_Num ten", false, false, 33, 4},
    };
    for (const Averaging_Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts from values away from the defaults, and the file holds only that case's
        // line.
        settings.PRESS_Averaging = false;
        settings.GEN_Averaging = false;
        settings.GEN_Averaging_Num = 33;
        settings.PID_Averaging_Num = 4;
        Write_File(QByteArray(c.line) + "\r\n");
        ASSERT_TRUE(settings.Settings_Read());
        EXPECT_EQ(settings.PRESS_Averaging, c.press);
        EXPECT_EQ(settings.GEN_Averaging, c.gen);
        EXPECT_EQ(settings.GEN_Averaging_Num, c.num);
        EXPECT_EQ(settings.PID_Averaging_Num, c.pid);
    }
}

TEST_F(Settings_Fixture, AveragingDefaultsAndTheDefaultButton)
{
    EXPECT_FALSE(settings.PRESS_Averaging);
    EXPECT_TRUE(settings.GEN_Averaging);
    EXPECT_EQ(settings.GEN_Averaging_Num, 20);

    Write_File("PRESS_Averaging True\r\nGEN_Averaging False\r\nGEN_Averaging_Num 64\r\nPID_Averaging_Num 12\r\n");
    // Create reads an existing file, so all four values come from it.
    settings.Settings_Create();
    EXPECT_TRUE(settings.PRESS_Averaging);
    EXPECT_FALSE(settings.GEN_Averaging);
    EXPECT_EQ(settings.GEN_Averaging_Num, 64);
    EXPECT_EQ(settings.PID_Averaging_Num, 12);

    // Default resets the three averaging fields to false, true and 20.
    settings.Settings_Defaults();
    EXPECT_FALSE(settings.PRESS_Averaging);
    EXPECT_TRUE(settings.GEN_Averaging);
    EXPECT_EQ(settings.GEN_Averaging_Num, 20);
    // It has no default to go back to: the file's value stays and is written again.
    EXPECT_EQ(settings.PID_Averaging_Num, 12);
    ASSERT_TRUE(settings.Settings_Save());
    EXPECT_EQ(File().Ini_Read_Int("PID_Averaging_Num"), 12);
}

// The Default button resets most fields but keeps the port, language, password flag and branding.
TEST_F(Settings_Fixture, DefaultKeepsPortPasswordLanguageAndBranding)
{
    Write_File("Port_Name COM9\r\nLanguage Deutsch\r\nCheckPassword True\r\nTitle_Text Garage X\r\n"
               "Reply_Delay 300\r\nFull_Screen False\r\nPage_Number 4\r\nCFG_File_Name car.cfg\r\n"
               "English_Menu True\r\nHint_Length 99\r\nSearch_Port True\r\n");
    ASSERT_TRUE(settings.Settings_Read());
    settings.Settings_Defaults();

    EXPECT_EQ(settings.Port_Name, "COM9");
    EXPECT_EQ(settings.Language, "Deutsch");
    EXPECT_TRUE(settings.CheckPassword);
    EXPECT_EQ(settings.Title_Text, "Garage X");
    // Fields from the file go back to their defaults: Reply_Delay 60, Full_Screen on, page 0, the
    // config name, the English menu off, Hint_Length 30 and Search_Port off.
    EXPECT_EQ(settings.Reply_Delay, 60);
    EXPECT_TRUE(settings.Full_Screen);
    EXPECT_EQ(settings.Page_Number, 0);
    EXPECT_EQ(settings.CFG_File_Name, "QuorelGAS.cfg");
    EXPECT_FALSE(settings.English_Menu);
    EXPECT_EQ(settings.Hint_Length, 30);
    EXPECT_FALSE(settings.Search_Port);
}

TEST_F(Settings_Fixture, BrandingIsReadOnlyForOtherProgramNames)
{
    const QByteArray text = "Title_Text Garage X\r\nLogo_Top 9\r\nLogo_Width 40\r\nName_Block_PIC_2 Six\r\n"
                            "Port_Name COM4\r\n";
    Write_File(text);
    ASSERT_TRUE(settings.Settings_Read());
    EXPECT_EQ(settings.Title_Text, "Garage X");
    EXPECT_EQ(settings.Logo_Top, 9);
    EXPECT_EQ(settings.Logo_Width, 40);
    // Name_Block_PIC_2 fills index 1. Index 0 had no line and keeps its default.
    EXPECT_EQ(settings.Name_Block_PIC[1], "Six");
    EXPECT_EQ(settings.Name_Block_PIC[0], "KYT-4");

    // The Ambrisol check ignores letter case.
    Settings_Class ambrisol(dir.path(), "aMbRiSoL");
    EXPECT_TRUE(ambrisol.Is_Ambrisol());
    QFile::copy(settings.File_Path(), ambrisol.File_Path());
    ASSERT_TRUE(ambrisol.Settings_Read());
    EXPECT_EQ(ambrisol.Port_Name, "COM4");
    // For this program name, every branding key in the file is ignored. The title becomes the
    // program name, and the logo and picture names keep their own values. The port is still read.
    EXPECT_EQ(ambrisol.Title_Text, "aMbRiSoL");
    EXPECT_EQ(ambrisol.Logo_Top, 2);
    EXPECT_EQ(ambrisol.Name_Block_PIC[1], "KYT-6");
}

TEST_F(Settings_Fixture, BrandingIsNeverWritten)
{
    Write_File("Title_Text Garage X\r\n");
    ASSERT_TRUE(settings.Settings_Read());
    settings.Logo_Top = 7;
    ASSERT_TRUE(settings.Settings_Save());
    const Ini_File ini = File();
    // Logo_Top is never written, even after it was changed.
    EXPECT_EQ(ini.Ini_Find("Logo_Top"), nullptr);
    // Title_Text is still in the file because lines already there keep their place, not because
    // the record writes it.
    EXPECT_EQ(ini.Ini_Read_Text("Title_Text"), QString("Garage X"));
}

TEST_F(Settings_Fixture, WriteFailureIsReportedAndLeavesNoFile)
{
    // The folder does not exist, and nothing creates it, so both writes fail.
    Settings_Class nowhere(dir.path() + "/no/such/folder", "QuorelGAS");
    EXPECT_FALSE(nowhere.Settings_Write());
    EXPECT_FALSE(nowhere.Settings_Save());
    // A failed write leaves no settings file behind.
    EXPECT_FALSE(QFile::exists(nowhere.File_Path()));
}

} // namespace
