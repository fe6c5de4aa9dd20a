// The settings file byte for byte: written files compared with files that
// were written by an earlier build and kept in tests/settings/golden. A key
// that moves, loses its remark or is no longer written shows here.

#include "settings/Quorel_Ini.h"
#include "settings/Quorel_Settings.h"

#include "Test_Print.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Golden_Folder = QStringLiteral(QUOREL_SOURCE_DIR "/tests/settings/golden/");

QByteArray Read_All(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A remark for every key, so that a key written without its remark shows.
QString Remark_Of(const QString& key) { return QStringLiteral("R:") + key; }

// The keys that other modules write into the settings file, at their places.
void Own_Module_Keys(Settings_Class& settings)
{
    ASSERT_TRUE(settings.Write_Language_Font_Keys.Own([](Ini_File& ini) {
        ini.Ini_Set(QStringLiteral("Deutsch_N"), QStringLiteral("Tahoma"), QString());
        ini.Ini_Set(QStringLiteral("Deutsch_C"), 238, QString());
    }));
    ASSERT_TRUE(settings.Write_Indicator_Keys.Own(
        [](Ini_File& ini) { ini.Ini_Set(QStringLiteral("IND_Marker"), 1, QStringLiteral("indicators")); }));
    ASSERT_TRUE(settings.Write_Auto_Calibration_Keys.Own(
        [](Ini_File& ini) { ini.Ini_Set(QStringLiteral("ACB_Marker"), 2, QStringLiteral("auto calibration")); }));
}

// Every key the record writes away from its default: texts with letters
// beyond ASCII and braces, negative numbers, every flag turned over.
void Change_Every_Key(Settings_Class& s, const QString& folder)
{
    s.Port_Name = QStringLiteral("/dev/ttyUSB3");
    s.Search_Port = true;
    s.Reply_Delay = 125;
    s.Delay_Compensation = 35;
    s.Save_Load_Data = false;
    s.Transmit_Now = true;
    s.Position_Top = -20;
    s.Position_Left = 1900;
    s.Full_Screen = false;
    s.Page_Number = 6;
    s.Form_Style = true;
    s.CheckPassword = true;
    s.CFG_File_Path = folder + QStringLiteral("/Kunden {alt}");
    s.CFG_File_Name = QString::fromUtf8("M\xC3\xBCller \xE2\x82\xAC.cfg");
    s.OSC_File_Path = folder + QStringLiteral("/Scope");
    s.OSC_File_Name = QStringLiteral("run 7.osc");
    s.Language = QStringLiteral("Deutsch");
    s.English_Menu = false;
    s.Show_Hint = false;
    s.Hint_Length = 55;
    s.PRESS_Averaging = true;
    s.GEN_Averaging = false;
    s.GEN_Averaging_Num = 7;
    s.PID_Averaging_Num = -42;
    s.CLB_View_Grid = false;
    s.RPM_Change_Time = 17;
    s.Font.Font_Size = 12;
    s.Font.Bold = false;
    s.Font.Italic = true;
    s.Font.Strike_Out = true;
    s.Font.Font_Color = QColor(0x12, 0x34, 0x56);
    s.Font.Tools_Bar = true;
    s.Font.Graph_Text_Size = 3;
    s.Font.Graph_Data_Size = -2;
    s.ICO_Disp_OffSet = 9;
    s.OSC_Max_mls = 16;
    s.OSC_Max_RPM = 6000;
    s.OSC_Max_Deg = 720;
    s.OSC_Max_Bar = 2500;
    s.OSC_Max_Volt = 1200;
    s.OSC_View_RPM = true;
    s.OSC_View_Gas = false;
    s.OSC_View_Petrol = false;
    s.OSC_View_DegAUX1 = true;
    s.OSC_View_DegAUX2 = true;
    s.OSC_View_PressInject = false;
    s.OSC_View_Power = false;
    s.OSC_View_Lambda = false;
    s.OSC_View_Grid = false;
    s.OSC_Step_Grid = 2;
    s.OSC_Degree_Volt_Pos = 40;
}

// The folder of the test stands in the golden files as "<folder>".
QByteArray Written(const QTemporaryDir& dir, const QString& path)
{
    QByteArray bytes = Read_All(path);
    bytes.replace(dir.path().toUtf8(), "<folder>");
    return bytes;
}

struct Golden_Case
{
    const char* file;
    bool changed;        // every key away from its default
    bool remarks;        // a remark text for every key
    bool english_menu;   // remarks left out, but for the language's
    bool save;           // the Settings tab's "Save" rather than the exit write
};

class Settings_Golden : public ::testing::TestWithParam<Golden_Case>
{
};

TEST_P(Settings_Golden, WrittenFileIsByteForByteTheKeptOne)
{
    const Golden_Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Settings_Class settings(dir.path(), QStringLiteral("QuorelGAS"));
    ASSERT_NO_FATAL_FAILURE(Own_Module_Keys(settings));
    settings.Settings_Create();
    if (c.remarks) {
        ASSERT_TRUE(settings.Remark_Text.Own(Remark_Of));
    }
    if (c.changed)
        Change_Every_Key(settings, dir.path());
    settings.English_Menu = c.english_menu;
    ASSERT_TRUE(c.save ? settings.Settings_Save() : settings.Settings_Write());

    const QByteArray golden = Read_All(Golden_Folder + QLatin1String(c.file));
    ASSERT_FALSE(golden.isEmpty()) << "missing " << c.file;
    EXPECT_EQ(Written(dir, settings.File_Path()), golden);
}

INSTANTIATE_TEST_SUITE_P(Files, Settings_Golden,
                         ::testing::Values(Golden_Case{"defaults_exit.ini", false, false, false, false},
                                           Golden_Case{"defaults_save_remarks.ini", false, true, false, true},
                                           Golden_Case{"changed_save_remarks.ini", true, true, false, true},
                                           Golden_Case{"changed_exit_remarks.ini", true, true, false, false},
                                           Golden_Case{"changed_save_english_menu.ini", true, true, true, true}));

// Read back, the changed file gives every value again: written once more, it
// is the same file.
TEST(Settings_Golden_Read, EveryWrittenKeyIsReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray golden = Read_All(Golden_Folder + QStringLiteral("changed_save_remarks.ini"));
    ASSERT_FALSE(golden.isEmpty());
    golden.replace("<folder>", dir.path().toUtf8());
    Settings_Class settings(dir.path(), QStringLiteral("QuorelGAS"));
    {
        QFile file(settings.File_Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(golden);
    }
    ASSERT_NO_FATAL_FAILURE(Own_Module_Keys(settings));
    ASSERT_TRUE(settings.Remark_Text.Own(Remark_Of));
    settings.Settings_Create();
    ASSERT_TRUE(QFile::remove(settings.File_Path()));
    ASSERT_TRUE(settings.Settings_Save());
    EXPECT_EQ(Read_All(settings.File_Path()), golden);
}

// The two writes of single groups: the oscilloscope's file keys and the
// Fonts tab's keys, into a file of other keys, which stay where they are.
TEST(Settings_Golden_Read, GroupWritesKeepTheOtherKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Settings_Class settings(dir.path(), QStringLiteral("QuorelGAS"));
    {
        QFile file(settings.File_Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Port_Name COM5 {port}\r\nFont_Size 8 {old}\r\nMy_Own_Key x\r\n");
    }
    ASSERT_NO_FATAL_FAILURE(Own_Module_Keys(settings));
    ASSERT_TRUE(settings.Remark_Text.Own(Remark_Of));
    settings.Settings_Create();
    Change_Every_Key(settings, dir.path());
    ASSERT_TRUE(settings.Save_OSC_File());
    ASSERT_TRUE(settings.Font_Settings_Write());
    EXPECT_EQ(Written(dir, settings.File_Path()), Read_All(Golden_Folder + QStringLiteral("group_writes.ini")));
}

} // namespace
