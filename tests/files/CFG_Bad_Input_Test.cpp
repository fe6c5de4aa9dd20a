/*
 * Feeds a configuration file larger than Ini_File::Max_File_Bytes to each path that reads car
 * files: the loader, the saver, the comparer and the program's Load action. Each test writes the
 * file into a temporary folder, then checks that the operation refuses it and reports a reason. It
 * also checks that the in-memory record and the file on disk stay as they were. The last test also
 * checks that a missing file is refused without any message.
 */
#include "calibration/Quorel_Calibration_Map.h"
#include "config/Quorel_Config_Defaults.h"
#include "config/Quorel_Configuration.h"
#include "files/Quorel_CFG_Diff.h"
#include "files/Quorel_CFG_Load.h"
#include "files/Quorel_CFG_Save.h"
#include "settings/Quorel_Ini.h"

#include "File_Test_Support.h"
#include "link/Connect_Rig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const Model_Names Models = {"KYT-4", "KYT-6", "KYT-8"};

// A configuration file that starts like a real one and then runs on far
// beyond any real file.
QByteArray Oversized_CFG()
{
    // The repeated line is 21 bytes long, so Max_File_Bytes / 20 copies come to about 5% beyond
    // the limit before the two header lines are added; for example, a 1000-byte limit gives 50
    // lines of 1050 bytes.
    return "Program_Name                 KYT-4 {}\r\nRPM_Filter                   15 {}\r\n"
           + QByteArray("Cor_Factor_1_1 1.00\r\n").repeated(Ini_File::Max_File_Bytes / 20);
}

TEST(CFG_Bad_Input, AnOversizedFileLoadsNothingAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AB123.cfg");
    Write_File(path, Oversized_CFG());
    Configuration_Class config;
    Set_Config_Defaults(config, false, Models);
    // A copy taken before the load lets the last check prove that the refused load wrote nothing
    // into the record.
    const Configuration_Class before = config;
    Calibration_Map map;
    const CFG_Load_Result result = Load_CFG_File(path, config, map, CFG_Load_Scope::Everything, false, Models);
    EXPECT_FALSE(result.Found);
    EXPECT_FALSE(result.Config_Read);
    EXPECT_FALSE(result.File.Error().isEmpty());
    EXPECT_TRUE(config == before);
}

TEST(CFG_Bad_Input, SavingOverAnOversizedFileFailsAndKeepsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AB123.cfg");
    const QByteArray big = Oversized_CFG();
    Write_File(path, big);
    Configuration_Class config;
    Set_Config_Defaults(config, false, Models);
    Calibration_Map map;
    const CFG_Save_Result saved = Save_CFG_File(path, config, map, "13.12.2026", {});
    EXPECT_FALSE(saved.Ok);
    EXPECT_TRUE(saved.Error.contains("too large")) << saved.Error.toStdString();
    // The save date is passed in, and a refused save must not stamp it onto the record.
    EXPECT_NE(config.Date_Save, "13.12.2026");
    EXPECT_EQ(Read_All(path), big);
}

TEST(CFG_Bad_Input, ComparingWithAnOversizedFileIsAnError)
{
    QTemporaryDir dir;
    Write_File(dir.filePath("a.cfg"), "RPM_Filter 15\r\n");
    Write_File(dir.filePath("b.cfg"), Oversized_CFG());
    const CFG_Diff_Files result = Compare_CFG_Files(dir.filePath("a.cfg"), dir.filePath("b.cfg"));
    ASSERT_TRUE(result.Error.has_value());
    // The error must start with the path of the oversized second file, not the first, and no
    // differences may be listed alongside it.
    EXPECT_TRUE(result.Error->startsWith(dir.filePath("b.cfg"))) << result.Error->toStdString();
    EXPECT_TRUE(result.Differences.empty());
}

// The Load button says why a file that is there was not loaded; a file
// that is not there says nothing, as before.
TEST(CFG_Bad_Input, LoadingAnOversizedFileSaysWhy)
{
    Connect_Rig rig;
    Quorel_Program& program = *rig.context;
    const QString path = rig.dir.path() + "/BIG.cfg";
    Write_File(path, Oversized_CFG());
    EXPECT_FALSE(program.CFG_Files.Load(path));
    const QString message = rig.Shown_Message();
    EXPECT_TRUE(message.contains("too large")) << message.toStdString();

    Connect_Rig quiet;
    EXPECT_FALSE(quiet.context->CFG_Files.Load(quiet.dir.path() + "/NONE.cfg"));
    EXPECT_EQ(quiet.Shown_Message(), "");
}

} // namespace
