/*
 * Tests of saving and loading the configuration file. Save_CFG_File writes a record, a calibration
 * map, a save date and options as one key per line with a {remark} and CR LF endings.
 * Load_CFG_File reads such a file back into a record and map under a load scope. Car_Record and
 * Car_Map are off their defaults, so a round trip catches any field the save or load drops. A
 * hand-written file checks the loader's rules on key forms, bad values and duplicates. Failure
 * tests check that a save that cannot finish leaves both the old file and the record as they were;
 * Unwritable_Folder and File_Size_Limit cause those failures where the system allows it, and the
 * test skips otherwise.
 */
#include "calibration/Quorel_Calibration_Map.h"
#include "config/Quorel_Config_Defaults.h"
#include "config/Quorel_Configuration.h"
#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Config_Select.h"
#include "files/Quorel_CFG_Keys.h"
#include "files/Quorel_CFG_Load.h"
#include "files/Quorel_CFG_Save.h"
#include "settings/Quorel_Ini.h"

#include "Test_Print.h"
#include "core/File_Size_Limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Loaded program names become one of these names: the saved record loads as the second, the hand
// file as the first.
const Model_Names Models = {"KYT-4", "KYT-6", "KYT-8"};

// A record off its defaults in many fields, as a car's file holds it.
Configuration_Class Car_Record()
{
    Configuration_Class config;
    Set_Config_Defaults(config, false, Models);
    config.Set_Program_Name("QGstreamLG6", Models);
    config.Set_Program_Version("6.19");
    config.Program_Date = "2013.05.01";
    config.Work_Gas = 6000;
    config.Work_Petrol = 17;
    config.RPM_Filter = 15;
    config.RPM_Virtual_ON = true;
    config.PG_Delay = 9;
    config.PG_PrimingTime_4 = 44;
    config.GPG_2Fuel_Delay = 12;
    // 65535 is the largest 16-bit value; the hand file below shows larger ones are cut to 16 bits.
    config.GF_ETALON = 65535;
    config.MAP_Sensor_C2 = 307;
    Derive_MAP_Sensor_C2_Absolute(config);   // as the editor does after setting C2
    config.Level_Type = "SOFTWARE";
    config.Car_Model = "Lada 2110";
    config.User_Name = "Ivan Petrenko";
    config.Car_Comments = QString("new reducer") + QChar(29) + QChar(26) + "check filter";
    config.Date_Mounting = "01.02.2013";
    config.Car_Num = "AB123";
    return config;
}

// Petrol_Time[k] = 1500 + 2500k and Factor[k] = 13438 - 150k, so point 3's petrol time is 9000 and
// point 0's factor 13438, as the layout test expects.
Calibration_Map Car_Map()
{
    Calibration_Map map;
    for (int k = 0; k < Calibration_Map::Point_Count; ++k) {
        map.Petrol_Time[size_t(k)] = 1500 + 2500 * k;
        map.Factor[size_t(k)] = 13438 - 150 * k;
    }
    return map;
}

// Yields an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray Read_All(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write_All(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each test gets a fresh temporary folder, removed when the test ends.
class CFG_Files : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.path() + '/' + name; }
};

TEST_F(CFG_Files, SavedFileReadsBackIntoTheSameRecordAndMap)
{
    Configuration_Class config = Car_Record();
    const Calibration_Map map = Car_Map();
    // On success the save date passed is taken into config.Date_Save; the failure tests check it
    // is not taken when the save fails.
    const CFG_Save_Result saved = Save_CFG_File(Path("AB123.cfg"), config, map, "10.12.2026", {});
    ASSERT_TRUE(saved.Ok) << saved.Error.toStdString();
    EXPECT_EQ(config.Date_Save, "10.12.2026");

    Configuration_Class loaded;
    Set_Config_Defaults(loaded, false, Models);
    // The loader never sets Car_Num, so it is set here to make the whole-record comparison hold.
    loaded.Car_Num = "AB123";   // the file's name, not a key
    Calibration_Map loaded_map;
    const CFG_Load_Result result =
        Load_CFG_File(Path("AB123.cfg"), loaded, loaded_map, CFG_Load_Scope::Everything, false, Models);
    ASSERT_TRUE(result.Found);
    EXPECT_TRUE(result.Config_Read);
    EXPECT_TRUE(result.Map_Read);
    EXPECT_TRUE(loaded == config);
    EXPECT_TRUE(loaded.MAP_Sensor_C2_Absolute);
    // Field by field, to name a field that differs.
    for (const auto& f : Int_Fields()) EXPECT_EQ(loaded.*f.Member, config.*f.Member) << f.Key;
    for (const auto& f : Flag_Fields()) EXPECT_EQ(loaded.*f.Member, config.*f.Member) << f.Key;
    for (const auto& f : Text_Fields()) EXPECT_EQ(loaded.*f.Member, config.*f.Member) << (f.Key ? f.Key : "Car_Num");
    EXPECT_EQ(loaded.Version_Number, config.Version_Number);
    EXPECT_EQ(loaded.Program_Name, "KYT-6");
    // The version text with its point dropped: "6.19" gives 619, as "4.17" gives 417 below.
    EXPECT_EQ(loaded.Version_Number, 619);
    EXPECT_EQ(loaded.Car_Comments, config.Car_Comments);
    EXPECT_EQ(loaded_map.Petrol_Time, map.Petrol_Time);
    EXPECT_EQ(loaded_map.Factor, map.Factor);

    // A second save of an unchanged record leaves the bytes as they are.
    const QByteArray first = Read_All(Path("AB123.cfg"));
    ASSERT_TRUE(Save_CFG_File(Path("AB123.cfg"), loaded, loaded_map, "10.12.2026", {}).Ok);
    EXPECT_EQ(Read_All(Path("AB123.cfg")), first);
}

TEST_F(CFG_Files, KeysInOrderWithTheirRemarksAndValueForms)
{
    Configuration_Class config = Car_Record();
    // An empty value still gets its column: the line is the padded key, a blank and "{}".
    config.Car_Jet.clear();
    CFG_Save_Options options;
    // T(key) shows which remark key the save looked up; keys that look none up get "{}".
    options.Text = [](const QString& key) { return QString("T(" + key + ")"); };
    options.Error_Word = 0b1011;   // bits 0, 1 and 3
    // Grid values go in the order given, after the error keys.
    options.Grids = {{"Cor_Factor_1_1", "1.05"}, {"OffSet_Gas_1_1", "-3"}};
    ASSERT_TRUE(Save_CFG_File(Path("A.cfg"), config, Car_Map(), "10.12.2026", options).Ok);

    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(Path("A.cfg")));
    QStringList keys;
    for (const Ini_File::Entry& entry : ini.Entries())
        keys << entry.key;
    QStringList expected;
    // Expected order: the CFG_Keys up to row 16, then the error keys for the set bits, the grids,
    // six priming times, then petrol and factor per map point. Ini_File gives keys upper-cased, so
    // they are compared upper-cased.
    for (const CFG_Key& key : CFG_Keys())
        if (key.Row <= 16)
            expected << QString(key.Key).toUpper();
    expected << "ERROR_TEMPAUX1" << "ERROR_PRESSINJECT" << "ERROR_SHORT_CIRCUIT" << "COR_FACTOR_1_1"
             << "OFFSET_GAS_1_1";
    for (int k = 1; k <= 6; ++k)
        expected << QString("PG_PRIMINGTIME_%1").arg(k);
    for (int k = 0; k < Calibration_Map::Point_Count; ++k)
        expected << QString("PETROL_POINT_%1").arg(k) << QString("FACTOR_POINT_%1").arg(k);
    EXPECT_EQ(keys, expected);

    const QByteArray text = Read_All(Path("A.cfg"));
    const auto has_line = [&text](const char* line) { return text.contains(QByteArray(line) + "\r\n"); };
    EXPECT_TRUE(text.startsWith("Program_Name                 KYT-6 {T(Program_Name_Rem)}\r\n"));
    EXPECT_TRUE(has_line("Work_Gas                     6000 {T(Work_Gas_Rem)}"));
    EXPECT_TRUE(has_line("RPM_Filter                   15 {}"));
    EXPECT_TRUE(has_line("RPM_AutoFilter_ON            True {}"));
    EXPECT_TRUE(has_line("RPM_Virtual_ON               True {}"));
    EXPECT_TRUE(has_line("NoSequentInject              False {}"));
    EXPECT_TRUE(has_line("Car_Jet                       {}"));
    EXPECT_TRUE(has_line("Date_Save                    10.12.2026 {}"));
    // An error line's value comes from the text lookup; its remark is a fixed text.
    EXPECT_TRUE(has_line("ERROR_TempAUX1               T(Memo_ERR_TempAUX1) {AUX-1 temperature sensor}"));
    EXPECT_TRUE(has_line("ERROR_Short_Circuit          T(Memo_ERR_ShortCircuit) {Short circuit gas injectors}"));
    EXPECT_TRUE(has_line("Petrol_Point_3               9000 {Petrol point 3}"));
    EXPECT_TRUE(has_line("Factor_Point_0               13438 {Petrol factor 0}"));
    // Every newline is part of a CR LF pair.
    EXPECT_EQ(text.count("\n"), text.count("\r\n"));
}

TEST_F(CFG_Files, ErrorKeysOnlyForTheirBitsAndEnglishRemarksEmpty)
{
    Configuration_Class config = Car_Record();
    CFG_Save_Options options;
    // With this lookup, keys such as Program_Version get an empty remark.
    options.Text = CFG_Text_Lookup(true);
    options.Error_Word = 0b0100;   // bit 2 has no key
    ASSERT_TRUE(Save_CFG_File(Path("A.cfg"), config, Car_Map(), "d", options).Ok);
    const QByteArray text = Read_All(Path("A.cfg"));
    EXPECT_FALSE(text.contains("ERROR_"));
    EXPECT_TRUE(text.contains("Program_Version              6.19 {}\r\n"));

    // Bit 1 alone gives the pressure key and no other error key.
    options.Error_Word = 0b0010;
    ASSERT_TRUE(Save_CFG_File(Path("B.cfg"), config, Car_Map(), "d", options).Ok);
    const QByteArray b = Read_All(Path("B.cfg"));
    EXPECT_TRUE(b.contains("ERROR_PressInject            Injection pressure {Injection pressure sensor}\r\n"));
    EXPECT_FALSE(b.contains("ERROR_TempAUX1"));
}

// A file written by hand: lower-case and "=" keys, LF and CR LF mixed,
// comments, garbage values, duplicates, missing keys and a key the program
// does not know.
const QByteArray Hand_File = "{ written by hand }\r\n"
                             "[Config]\n"
                             "Program_Name QGSTREAM LG4 {}\r\n"
                             "Program_Version 4.17\n"
                             "RPM_FILTER=15\n"
                             "PG_Delay 5x {}\r\n"
                             "PG_RPM $7D0\r\n"
                             "GP_Time 7 {first}\r\n"
                             "GP_Time 9 {second}\r\n"
                             "Lambda_ON yes\r\n"
                             "Level_90 false\r\n"
                             "Level_Type Nonexistent sensor\r\n"
                             "Pump_Type Ostra-40\r\n"
                             "GF_ETALON 70000\r\n"
                             "Workshop_Note   keep me {mine}\r\n"
                             "Car_Model Skoda Octavia {}\n"
                             "Factor_Point_2 12000 {}\r\n"
                             "Factor_Point_3 1.5\r\n";

// Loads into a full Car_Record, so every kept value below shows the old value survived.
TEST_F(CFG_Files, HandWrittenFileLoadsByTheFormatRules)
{
    Write_All(Path("HAND.cfg"), Hand_File);
    Configuration_Class config = Car_Record();
    const Configuration_Class before = config;
    Calibration_Map map = Car_Map();
    const Calibration_Map map_before = map;
    ASSERT_TRUE(Load_CFG_File(Path("HAND.cfg"), config, map, CFG_Load_Scope::Everything, false, Models).Found);

    // The hand file's program name loads as the first of Models.
    EXPECT_EQ(config.Program_Name, "KYT-4");
    EXPECT_EQ(config.Program_Version, "4.17");
    EXPECT_EQ(config.Version_Number, 417);
    // Identity keys missing from the file are cleared, not kept: Work_Gas and Work_Petrol become 0
    // too.
    EXPECT_EQ(config.Program_Date, "");   // missing identity is cleared
    EXPECT_EQ(config.Work_Gas, 0);
    EXPECT_EQ(config.Work_Petrol, 0);
    // An "=" between key and value and a key in another case are both read.
    EXPECT_EQ(config.RPM_Filter, 15);
    // A value that is not wholly a number is passed over and the old value stays.
    EXPECT_EQ(config.PG_Delay, before.PG_Delay);   // "5x"
    // A value starting with "$" is read as hexadecimal: $7D0 is 2000.
    EXPECT_EQ(config.PG_RPM, 2000);
    EXPECT_EQ(config.GP_Time, 7);   // the first of duplicates
    // "yes" is not a flag value and is passed over; "false" in lower case is read.
    EXPECT_EQ(config.Lambda_ON, before.Lambda_ON);
    EXPECT_FALSE(config.Level_90);
    // A sensor type not among the known ones is passed over.
    EXPECT_EQ(config.Level_Type, before.Level_Type);
    EXPECT_EQ(config.Pump_Type, "Ostra-40");
    // 70000 keeps only its low 16 bits, 4464.
    EXPECT_EQ(config.GF_ETALON, 70000 & 0xFFFF);
    EXPECT_EQ(config.Inject_Type, before.Inject_Type);   // missing: kept
    EXPECT_EQ(config.Car_Model, "Skoda Octavia");
    EXPECT_EQ(config.User_Name, "");   // car and owner data cleared first
    EXPECT_EQ(config.Car_Comments, "");
    EXPECT_EQ(config.Car_Num, before.Car_Num);
    EXPECT_EQ(map.Factor[2], 12000);
    // "1.5" is not an integer, so point 3 keeps its old factor; the petrol points, absent from the
    // file, all stay.
    EXPECT_EQ(map.Factor[3], map_before.Factor[3]);
    EXPECT_EQ(map.Petrol_Time, map_before.Petrol_Time);
}

// Saving over the hand file merges into it instead of writing a fresh file.
TEST_F(CFG_Files, UnknownKeysSurviveASaveInTheirPlace)
{
    Write_All(Path("HAND.cfg"), Hand_File);
    Configuration_Class config = Car_Record();
    ASSERT_TRUE(Save_CFG_File(Path("HAND.cfg"), config, Car_Map(), "d", {}).Ok);
    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(Path("HAND.cfg")));
    const QList<Ini_File::Entry>& entries = ini.Entries();
    // Stays -1 when the unknown key was dropped, which fails the check below.
    qsizetype note = -1;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].key == "WORKSHOP_NOTE")
            note = i;
    ASSERT_GE(note, 0);
    EXPECT_EQ(entries[note].value, "keep me");
    EXPECT_EQ(entries[note].remark, "mine");
    // Keys already in the file keep their position: the note stays after
    // GF_ETALON and before Car_Model.
    EXPECT_EQ(entries[note - 1].key, "GF_ETALON");
    EXPECT_EQ(entries[note + 1].key, "CAR_MODEL");
    // Known keys in the file now hold the record's values, not the hand file's.
    EXPECT_EQ(ini.Ini_Read_Int("RPM_Filter"), config.RPM_Filter);
    EXPECT_EQ(ini.Ini_Read_Int("PG_Delay"), config.PG_Delay);
}

// With the first argument true everything is loaded whatever the tab; when it is false the tab
// picks the part, and Other loads nothing.
TEST(CFG_Load_Scope, ByTabWhenSaveLoadDataIsOff)
{
    EXPECT_EQ(CFG_Load_Scope_For(true, CFG_Load_Tab::Other), CFG_Load_Scope::Everything);
    EXPECT_EQ(CFG_Load_Scope_For(true, CFG_Load_Tab::Calibration), CFG_Load_Scope::Everything);
    EXPECT_EQ(CFG_Load_Scope_For(false, CFG_Load_Tab::Configuration), CFG_Load_Scope::Configuration);
    EXPECT_EQ(CFG_Load_Scope_For(false, CFG_Load_Tab::Calibration), CFG_Load_Scope::Calibration);
    EXPECT_EQ(CFG_Load_Scope_For(false, CFG_Load_Tab::Other), CFG_Load_Scope::Nothing);
}

TEST_F(CFG_Files, EachScopeReadsOnlyItsPart)
{
    Configuration_Class source = Car_Record();
    ASSERT_TRUE(Save_CFG_File(Path("S.cfg"), source, Car_Map(), "d", {}).Ok);

    struct Case
    {
        CFG_Load_Scope Scope;
        bool Ecu_Connected;
        bool Identity, Config, Map;
    };
    // Identity is read only when no ECU is connected; the owner text belongs to the configuration
    // part.
    const Case cases[] = {
        {CFG_Load_Scope::Everything, false, true, true, true},
        {CFG_Load_Scope::Everything, true, false, true, true},
        {CFG_Load_Scope::Configuration, false, true, true, false},
        {CFG_Load_Scope::Calibration, false, true, false, true},
        {CFG_Load_Scope::Calibration, true, false, false, true},
        {CFG_Load_Scope::Nothing, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The trace is the scope's number times ten plus 1 when connected, to name the failing
        // case.
        SCOPED_TRACE(int(c.Scope) * 10 + c.Ecu_Connected);
        Configuration_Class config;
        Set_Config_Defaults(config, false, Models);
        config.User_Name = "old owner";
        Calibration_Map map;
        // A default map, to show that an unread map stays as it was.
        const Calibration_Map default_map;
        Load_CFG_File(Path("S.cfg"), config, map, c.Scope, c.Ecu_Connected, Models);
        EXPECT_EQ(config.Work_Gas == source.Work_Gas, c.Identity);
        EXPECT_EQ(config.Program_Name == "KYT-6", c.Identity);
        EXPECT_EQ(config.RPM_Filter == source.RPM_Filter, c.Config);
        EXPECT_EQ(config.PG_PrimingTime_4 == source.PG_PrimingTime_4, c.Config);
        EXPECT_EQ(config.User_Name == source.User_Name, c.Config);
        // The owner text stays exactly when the configuration part is not read.
        EXPECT_EQ(config.User_Name == "old owner", !c.Config);
        EXPECT_EQ(map.Factor == Car_Map().Factor, c.Map);
        EXPECT_EQ(map.Factor == default_map.Factor, !c.Map);
    }
}

// A missing file is not Found and changes nothing in the record.
TEST_F(CFG_Files, MissingFileChangesNothing)
{
    Configuration_Class config = Car_Record();
    const Configuration_Class before = config;
    Calibration_Map map = Car_Map();
    const CFG_Load_Result result =
        Load_CFG_File(Path("NONE.cfg"), config, map, CFG_Load_Scope::Everything, false, Models);
    EXPECT_FALSE(result.Found);
    EXPECT_FALSE(result.Config_Read);
    EXPECT_TRUE(config == before);
}

// Unlike Save_CFG_File, Temp.cfg is written fresh: keys left in the old file are gone.
TEST_F(CFG_Files, TempCfgIsAFreshFileOfTheWholeRecord)
{
    const QString folder = Path("Config");
    ASSERT_TRUE(QDir().mkpath(folder));
    Write_All(folder + "/Temp.cfg", "Old_Key stale {}\r\nRPM_Filter 99 {}\r\n");
    const Configuration_Class config = Car_Record();
    const CFG_Save_Result result = Write_Temp_CFG(folder, dir.path(), config, Car_Map(), {});
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.Path, folder + "/Temp.cfg");
    const QByteArray text = Read_All(folder + "/Temp.cfg");
    EXPECT_FALSE(text.contains("Old_Key"));
    EXPECT_TRUE(text.startsWith("Program_Name "));
    EXPECT_TRUE(text.contains("RPM_Filter                   15 {}\r\n"));
    // Map points run at least to point 8.
    EXPECT_TRUE(text.contains("Factor_Point_8 "));

    // A missing configuration folder is created.
    const QString missing = Path("New/Config");
    ASSERT_TRUE(Write_Temp_CFG(missing, dir.path(), config, Car_Map(), {}).Ok);
    EXPECT_TRUE(QFile::exists(missing + "/Temp.cfg"));
}

// The first folder is used when it exists; otherwise the program folder's Config, which is made.
// When that cannot be made, the result is empty with an error text.
TEST_F(CFG_Files, SaveFolderFallsBackToTheProgramFolder)
{
    QString error;
    EXPECT_EQ(CFG_Save_Folder(dir.path(), "/nowhere", &error), dir.path());
    EXPECT_EQ(CFG_Save_Folder(Path("gone"), dir.path(), &error), Path("Config"));
    EXPECT_TRUE(QFileInfo(Path("Config")).isDir());
    Write_All(Path("plain"), "x");
    EXPECT_EQ(CFG_Save_Folder(Path("gone"), Path("plain"), &error), QString());
    EXPECT_FALSE(error.isEmpty());
}

// Makes a folder unwritable, for root too (immutable flag), and undoes it.
class Unwritable_Folder
{
public:
    // Mode bits come first; if a probe still writes (as root it does), the directory's immutable
    // flag is set through an open descriptor. Ok reports whether the folder ended up unwritable.
    explicit Unwritable_Folder(const QString& folder) : folder_(folder)
    {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (Probe_Writable()) {
            fd_ = ::open(folder.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                immutable_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
            }
        }
        ok_ = !Probe_Writable();
    }
    // Clears the immutable flag through the same descriptor and gives the owner full access back,
    // so the temporary folder can be removed.
    ~Unwritable_Folder()
    {
        if (immutable_) {
            int flags = 0;
            ::ioctl(fd_, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0)
            ::close(fd_);
        QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool Ok() const { return ok_; }

private:
    // Creates .probe and removes it at once when it could be opened for writing.
    bool Probe_Writable() const
    {
        QFile probe(folder_ + "/.probe");
        const bool writable = probe.open(QIODevice::WriteOnly);
        if (writable)
            probe.remove();
        return writable;
    }
    QString folder_;
    // Held open for the guard's whole life, so the destructor can clear the flag it set.
    int fd_ = -1;
    bool immutable_ = false;
    bool ok_ = false;
};

TEST_F(CFG_Files, SaveIntoUnwritableFolderReportsAndKeepsTheOldFile)
{
    const QString folder = Path("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/AB123.cfg";
    // The old file holds an unknown key, so the save has to merge rather than only write.
    Write_All(path, "RPM_Filter 3 {}\r\nWorkshop_Note x {}\r\n");
    const QByteArray old = Read_All(path);
    Configuration_Class config = Car_Record();
    // An old date, so a wrongly taken save date would make the record differ from before.
    config.Date_Save = "01.01.2020";
    const Configuration_Class before = config;
    {
        Unwritable_Folder guard(folder);
        if (!guard.Ok())
            GTEST_SKIP() << "cannot make a folder unwritable here";
        const CFG_Save_Result result = Save_CFG_File(path, config, Car_Map(), "10.12.2026", {});
        EXPECT_FALSE(result.Ok);
        EXPECT_FALSE(result.Error.isEmpty());
        EXPECT_TRUE(config == before);   // Date_Save not taken
    }
    EXPECT_EQ(Read_All(path), old);
    // One file only: no temporary file remains from the failed save.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(CFG_Files, SaveWhereTheFolderIsAFileReportsTheSystemError)
{
    Write_All(Path("plain"), "x");
    Configuration_Class config = Car_Record();
    const Configuration_Class before = config;
    // The parent path is a plain file, so the save fails before any write.
    const CFG_Save_Result result = Save_CFG_File(Path("plain/A.cfg"), config, Car_Map(), "d", {});
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.isEmpty());
    EXPECT_TRUE(config == before);
}

TEST_F(CFG_Files, SaveThatRunsOutOfRoomKeepsTheOldFileAndNamesTheReason)
{
    const QString path = Path("AB123.cfg");
    Write_All(path, "RPM_Filter 3 {}\r\nWorkshop_Note x {}\r\n");
    const QByteArray old = Read_All(path);
    Configuration_Class config = Car_Record();
    config.Date_Save = "01.01.2020";
    const Configuration_Class before = config;
    // Declared outside the block, so the size limit is lifted before the checks read files.
    CFG_Save_Result result;
    {
        // Room for part of the new file only.
        File_Size_Limit limit(old.size() + 64);
        if (!limit.Ok())
            GTEST_SKIP() << "cannot limit the file size here";
        result = Save_CFG_File(path, config, Car_Map(), "10.12.2026", {});
    }
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << result.Error.toStdString();
    EXPECT_EQ(result.Path, path);
    EXPECT_TRUE(config == before);
    EXPECT_EQ(Read_All(path), old);
    // The old file alone is left; the part-written temporary file is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

}   // namespace
