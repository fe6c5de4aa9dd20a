/*
 * Tests how the factor grids travel through configuration files. A save writes every cell's text
 * as one unbroken run of keys between the configuration values and the priming times. A load
 * restores those texts and marks the grids changed, but only when the load's scope includes the
 * configuration. The later tests drive the whole program through a Connect_Rig: saving and
 * Temp.cfg, loads steered by the visible tab, start-up reading the last file after the default
 * geometry is set, the defaults procedure, and a live sample moving the live cell.
 */
#include "core/Quorel_Tab_Id.h"
#include "link/Connect_Rig.h"

#include "calibration/Quorel_Factor_Grids.h"
#include "config/Quorel_Config_Defaults.h"
#include "files/Quorel_CFG_Load.h"
#include "files/Quorel_CFG_Save.h"
#include "settings/Quorel_Ini.h"

#include <QDir>

namespace {

// Short names for the three grid kinds, used in every Cell and Commit_Value address below.
constexpr Grid_Kind PF = Grid_Kind::Pressure_Factor;
constexpr Grid_Kind GO = Grid_Kind::Gas_Offset;
constexpr Grid_Kind PO = Grid_Kind::Petrol_Offset;

const Model_Names Models = {"KYT-4", "KYT-6", "KYT-8"};

// Creates the parent folder first, so a path inside a folder that does not exist yet still opens;
// a failing ASSERT_TRUE here returns only from this helper, not from the calling test.
void Write_File(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The keys of a file in the order of its lines.
QStringList File_Key_Order(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList keys;
    // Splitting on '\n' leaves a trailing '\r' on CRLF lines, but only the first space-separated
    // field is kept, so keys come out clean; blank lines are skipped.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            keys << QString::fromLatin1(line).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return keys;
}

// Reads one key through Ini_File; when the file fails to load it gives nullopt, which compares
// unequal to any expected text.
std::optional<QString> File_Value(const QString& path, const QString& key)
{
    Ini_File ini;
    if (!ini.Ini_Load(path))
        return std::nullopt;
    return ini.Ini_Read_Text(key);
}

TEST(Factor_Grids_Files, Save_And_Load_Keep_Every_Cell_Text)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/AB123.cfg";
    Factor_Grids grids;
    grids.Locale = QLocale::c();
    // Every table byte is 151, which shows as "1.18" because factor cells show byte / 128 to two
    // places.
    std::array<quint8, 1024> frame{};
    frame.fill(151);
    grids.Decode_Factors(frame.data(), 735);
    grids.Default(GO);                     // "0.69" as listed
    grids.Commit_Value(PF, 20, 24, "3");   // "1.99"
    grids.Commit_Value(PO, 1, 12, "0.5");

    Configuration_Class config;
    Set_Config_Defaults(config, false, Models);
    Calibration_Map map;
    CFG_Save_Options options;
    // File_Keys gives key and text pairs, copied into the save options so Save_CFG_File writes
    // them as they stand.
    for (const auto& [key, value] : grids.File_Keys())
        options.Grids.push_back({key, value});
    ASSERT_TRUE(Save_CFG_File(path, config, map, "01.02.2024", options).Ok);

    // between the configuration's last value and the priming times
    const QStringList order = File_Key_Order(path);
    const qsizetype first = order.indexOf("Cor_Factor_1_1"), last = order.indexOf("OffSet_Petrol_21_12");
    ASSERT_GE(first, 0);
    // With the default geometry there are 480 factor cells, 240 gas and 12 petrol offsets: 732
    // keys, so a gap of 731 means no other key falls among them.
    EXPECT_EQ(last - first, 731);
    EXPECT_LT(order.indexOf("GPG_2Fuel_Delay"), first);
    EXPECT_GT(order.indexOf("PG_PrimingTime_1"), last);
    EXPECT_EQ(File_Value(path, "Cor_Factor_20_24"), "1.99");
    EXPECT_EQ(File_Value(path, "OffSet_Gas_1_1"), "0.69");

    Factor_Grids loaded;
    Configuration_Class config_loaded;
    Calibration_Map map_loaded;
    const CFG_Load_Result result =
        Load_CFG_File(path, config_loaded, map_loaded, CFG_Load_Scope::Everything, false, Models);
    ASSERT_TRUE(result.Grids_In_Scope);
    const auto lookup = [&result](const QString& key) { return result.File.Ini_Read_Text(key); };
    EXPECT_TRUE(loaded.Read_File_Keys(lookup).isEmpty());
    EXPECT_EQ(loaded.File_Keys(), grids.File_Keys());
    // Reading keys from a file marks the grids changed even when every text matches the saved
    // grids.
    EXPECT_TRUE(loaded.Factors_Changed);
    // the texts alone: 151 was saved as "1.18" and goes out as 152, the
    // smallest byte b with b / 128 >= 1.18
    EXPECT_EQ(quint8(loaded.Encode_Factors()[0]), 152);

    // only loads with the configuration read the grids
    for (const auto& [scope, in_scope] :
         {std::pair{CFG_Load_Scope::Everything, true}, std::pair{CFG_Load_Scope::Configuration, true},
          std::pair{CFG_Load_Scope::Calibration, false}, std::pair{CFG_Load_Scope::Nothing, false}})
        EXPECT_EQ(Load_CFG_File(path, config_loaded, map_loaded, scope, false, Models).Grids_In_Scope, in_scope);
}

// The program's configuration files carry the grids: saving, "Temp.cfg",
// loading in the scope the settings and the visible tab give, and a message
// naming the cells that had to be held or were refused.
TEST(Factor_Grids_Files, Program_Files_Save_And_Load_The_Grids)
{
    Connect_Rig rig;
    Quorel_Program& program = *rig.context;
    Factor_Grids& grids = program.Grids;
    grids.Locale = QLocale::c();
    // Points Save at rig.dir/Config/CAR1.cfg, the path the checks below read back.
    program.App_Settings.CFG_File_Path = rig.dir.path() + "/Config";
    program.App_Settings.CFG_File_Name = "CAR1.cfg";
    const QString path = rig.dir.path() + "/Config/CAR1.cfg";

    grids.Commit_Value(PF, 2, 3, "0.5");
    ASSERT_TRUE(program.CFG_Files.Save().Ok);
    // A committed "0.5" is saved with two decimals.
    EXPECT_EQ(File_Value(path, "Cor_Factor_2_3"), "0.50");
    ASSERT_TRUE(program.CFG_Files.Write_Temp().Ok);
    EXPECT_EQ(File_Value(rig.dir.path() + "/Config/Temp.cfg", "Cor_Factor_2_3"), "0.50");
    EXPECT_EQ(File_Value(rig.dir.path() + "/Config/Temp.cfg", "OffSet_Petrol_21_12"), "0.36");

    // One cell per case: 7 is out of range, 0.8 is in range, "x" is no number, and
    // OffSet_Petrol_21_5 is the petrol cell shown as column 1, row 5.
    Write_File(path, "Cor_Factor_1_1 7 {}\r\nCor_Factor_2_1 0.8 {}\r\n"
                     "OffSet_Gas_3_2 x {}\r\nOffSet_Petrol_21_5 0.9 {}\r\n");
    // Defaults and a cleared flag, so the effect of each load below can be seen on its own.
    grids.Set_All_Default_Factors();
    grids.Factors_Changed = false;
    program.App_Settings.Save_Load_Data = false;
    Tab_Id tab = Tab_Id::Calibration;
    // The loader asks this callback which tab is visible; tab is captured by reference, so
    // changing it before the second load changes that load's scope.
    ASSERT_TRUE(program.CFG_Files.Visible_Tab.Own(
        [&tab]() { return tab == Tab_Id::Configuration ? CFG_Load_Tab::Configuration : CFG_Load_Tab::Calibration; }));
    ASSERT_TRUE(program.CFG_Files.Load(path));
    EXPECT_EQ(grids.Cell(PF, 2, 1), "1,25") << "the Calibration tab reads no grids";
    EXPECT_FALSE(grids.Factors_Changed);
    EXPECT_EQ(rig.Shown_Message(), "");

    tab = Tab_Id::Configuration;
    ASSERT_TRUE(program.CFG_Files.Load(path));
    // The out-of-range 7 is held at the factor maximum, "1.99".
    EXPECT_EQ(grids.Cell(PF, 1, 1), "1.99");
    EXPECT_EQ(grids.Cell(PF, 2, 1), "0.8");
    // The text "x" is refused, and the cell keeps its earlier "0.86".
    EXPECT_EQ(grids.Cell(GO, 3, 2), "0.86");
    EXPECT_EQ(grids.Cell(PO, 1, 5), "0.9");
    EXPECT_TRUE(grids.Factors_Changed);
    const QString message = rig.Shown_Message();
    // The message names held and refused keys in file order; 0.8 was taken as written, so it is
    // not named.
    EXPECT_TRUE(message.contains("Cor_Factor_1_1, OffSet_Gas_3_2")) << qPrintable(message);
    EXPECT_FALSE(message.contains("Cor_Factor_2_1"));
    program.CFG_Files.Visible_Tab.Release();
}

// At start the grids take their default geometry and tables before the
// last file is read: building them afterwards would throw the file's grids
// away.
TEST(Factor_Grids_Files, Start_Up_Keeps_The_Grids_Of_The_Last_File)
{
    QTemporaryDir files;
    const QString folder = files.path() + "/Config";
    Write_File(folder + "/LAST.cfg", "Cor_Factor_20_24 0.50 {}\r\nOffSet_Petrol_21_12 1.00 {}\r\nRPM_Filter 15 {}\r\n");
    // The second argument is the settings text that names the folder and the last file.
    Connect_Rig rig(Sim_Ecu_Config{},
                    "CFG_File_Path " + folder.toLatin1() + "\r\nCFG_File_Name LAST.cfg\r\n");
    Quorel_Program& program = *rig.context;
    // a geometry left from elsewhere in which those cells do not exist
    program.Grids.Set_Geometry_From_Words({1, 500, 125, 9, 0, 1000, 15, 0, 0, 600, 100, 7});
    // Sets the default geometry before reading LAST.cfg; the RPM_Filter check shows the file was
    // read.
    program.Start_Up_Records();
    EXPECT_EQ(program.Config_Data.RPM_Filter, 15) << "the file was read";
    EXPECT_EQ(program.Grids.Geometry(), Factor_Grid_Geometry{});
    EXPECT_EQ(program.Grids.Cell(PF, 20, 24), "0.50");
    EXPECT_EQ(program.Grids.Cell(PO, 1, 12), "1.00");
    // A cell the file does not name keeps its default text.
    EXPECT_EQ(program.Grids.Cell(PF, 1, 1), "1,35");
    EXPECT_TRUE(program.Grids.Factors_Changed);
}

// Configuration_Defaults must reset the configuration values and the grids together, leaving the
// grids equal to a new Factor_Grids and announced by a last Edited signal named "Default factors".
TEST(Factor_Grids_Files, The_Defaults_Procedure_Resets_The_Grids)
{
    Connect_Rig rig;
    Quorel_Program& program = *rig.context;
    std::vector<QString> edits;
    QObject::connect(&program.Grids, &Factor_Grids::Edited,
                     [&edits](const QString& what, const Grid_Snapshot&) { edits.push_back(what); });
    program.Grids.Clear(PF);
    program.Grids.Clear(PO);
    program.Grids.Factors_Changed = false;
    program.Config_Data.MAP_Sensor_Aver_Freq = 7;
    program.Configuration_Defaults();
    EXPECT_EQ(program.Config_Data.MAP_Sensor_Aver_Freq, 100);
    EXPECT_EQ(program.Grids.Snapshot(), Factor_Grids().Snapshot());
    EXPECT_TRUE(program.Grids.Factors_Changed);
    EXPECT_EQ(edits.back(), "Default factors");
}

// Emits the decoded-sample signal directly with no link traffic, so only the grids' reaction to
// the live values is tested.
TEST(Factor_Grids_Files, Live_Decodes_Move_The_Live_Cell)
{
    Connect_Rig rig;
    Quorel_Program& program = *rig.context;
    program.Live_Data.Petrol_Mean = 2500;
    program.Live_Data.PressInject = 700;
    program.Live_Data.Power = 1250;
    program.Live_Data.Work_Mode = Live_Data_Record::Mode_Gas;
    Q_EMIT program.Monitor.Live.Live_Sample_Decoded();
    EXPECT_EQ(program.Grids.Live_Row(), 3);
    EXPECT_EQ(program.Grids.Live_Col(), 2);
    EXPECT_EQ(program.Grids.Live_Volt_Row(), 7);
    EXPECT_TRUE(program.Grids.Live_On_Gas());
}

} // namespace
