// A car's file keeps every letter the installer typed (written in UTF-8),
// and the files the Windows tools wrote in an 8-bit code page still load.

#include "calibration/Quorel_Calibration_Map.h"
#include "config/Quorel_Config_Defaults.h"
#include "config/Quorel_Configuration.h"
#include "files/Quorel_CFG_Load.h"
#include "files/Quorel_CFG_Save.h"
#include "files/Quorel_Client_Archive.h"
#include "core/Quorel_Clock.h"
#include "settings/Quorel_Ini.h"

#include "File_Test_Support.h"
#include "Test_Print.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const Model_Names Models = {"KYT-4", "KYT-6", "KYT-8"};

// Builds one saved line: the key padded with spaces to 29 columns, the value, an empty {} remark
// and CRLF; for example, User_Name (9 letters) is followed by 20 spaces.
QByteArray Line(const char* key, const QByteArray& value) { return QByteArray(key).leftJustified(29, ' ') + value + " {}\r\n"; }

// A record holding the defaults for the three model names, the starting point of each load and
// save here.
Configuration_Class Fresh_Record()
{
    Configuration_Class config;
    Set_Config_Defaults(config, false, Models);
    return config;
}

class CFG_Encoding : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.path() + '/' + name; }
};

TEST_F(CFG_Encoding, OwnerAndCarTextsInPolishCzechAndCyrillicAreSavedAndLoadedBack)
{
    Configuration_Class config = Fresh_Record();
    config.Car_Model = QString::fromUtf8("Škoda Fabia, řada Č");
    config.Car_Engine = QString::fromUtf8("Двигатель 1.6");
    config.User_Name = QString::fromUtf8("Paweł Żółć-Gęślą");
    config.User_Phone = QString::fromUtf8("+48 600 100 200");
    config.User_Address = QString::fromUtf8("Москва, ул. Льва Толстого 16");
    // Two control characters inside the comment check that they survive the save and the load
    // unchanged.
    config.Car_Comments = QString::fromUtf8("Reduktor wymieniony") + QChar(29) + QChar(26) + QString::fromUtf8("ёлка в салоне");
    const CFG_Save_Result saved = Save_CFG_File(Path("AB123.cfg"), config, Calibration_Map(), "10.12.2026", {});
    ASSERT_TRUE(saved.Ok) << saved.Error.toStdString();

    const QByteArray bytes = Read_All(Path("AB123.cfg"));
    EXPECT_EQ(saved.Bytes, bytes) << "the history copy gets what the file got";
    EXPECT_TRUE(bytes.contains(Line("User_Name", config.User_Name.toUtf8())));
    EXPECT_TRUE(bytes.contains(Line("Car_Model", config.Car_Model.toUtf8())));
    EXPECT_TRUE(bytes.contains(Line("User_Address", config.User_Address.toUtf8())));
    EXPECT_FALSE(bytes.contains('?')) << "no letter replaced";

    Configuration_Class loaded = Fresh_Record();
    Calibration_Map map;
    ASSERT_TRUE(Load_CFG_File(Path("AB123.cfg"), loaded, map, CFG_Load_Scope::Everything, false, Models).Found);
    EXPECT_EQ(loaded.Car_Model, config.Car_Model);
    EXPECT_EQ(loaded.Car_Engine, config.Car_Engine);
    EXPECT_EQ(loaded.User_Name, config.User_Name);
    EXPECT_EQ(loaded.User_Phone, config.User_Phone);
    EXPECT_EQ(loaded.User_Address, config.User_Address);
    EXPECT_EQ(loaded.Car_Comments, config.Car_Comments);

    // The car and owner data alone, as the client search reads them.
    Configuration_Class car = Fresh_Record();
    // The file is UTF-8, yet a code page is passed, and the car and owner data must still come
    // back unchanged.
    ASSERT_TRUE(Load_CFG_Car_Data(Path("AB123.cfg"), car, 238));
    EXPECT_EQ(car.User_Name, config.User_Name);
    EXPECT_EQ(car.User_Address, config.User_Address);
}

// A file of the Windows tools, with the selected language's code page; the
// next save writes it in UTF-8 and keeps every entry's meaning.
TEST_F(CFG_Encoding, AWindowsFileIsReadInTheSelectedLanguagesCodePageAndSavedInUtf8)
{
    struct Case
    {
        const char* what;
        int charset;
        // Byte strings as stored on disk, each paired below with the text it must decode to in the
        // case's code page.
        QByteArray model, name, unknown_key;   // as the Windows tool wrote them
        QString model_text, name_text, unknown_key_text;
    };
    const Case cases[] = {
        {"windows-1250", 238, "\x8Akoda Fabia", "Pawe\xB3 \xAF\xF3\xB3\xE6", "Notatka_\xAF\xF3\xB3ta",
         QString::fromUtf8("Škoda Fabia"), QString::fromUtf8("Paweł Żółć"), QString::fromUtf8("NOTATKA_ŻÓŁTA")},
        {"windows-1251", 204, "\xC2\xC0\xC7 2110", "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2",
         "\xCC\xE0\xF1\xF2\xE5\xF0", QString::fromUtf8("ВАЗ 2110"), QString::fromUtf8("Иван Петров"),
         QString::fromUtf8("МАСТЕР")},
        {"windows-1252, where nothing else is known", Ini_File::Western_Charset, "Citro\xEBn C3", "J\xFCrgen M\xFCller \x80",
         "Notiz_\xC4", QString::fromUtf8("Citroën C3"), QString::fromUtf8("Jürgen Müller €"), QString::fromUtf8("NOTIZ_Ä")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path("OLD.cfg");
        // The file mixes known keys with a key the program does not know, whose value and remark
        // reuse the name and model bytes.
        Write_File(path, "Program_Name QGstreamLG6 {}\r\nProgram_Version 6.19 {}\r\n" + Line("RPM_Filter", "15")
                             + Line("Car_Model", c.model) + Line("User_Name", c.name) + c.unknown_key + " "
                             + c.name + " {" + c.model + "}\r\n");
        Configuration_Class config = Fresh_Record();
        Calibration_Map map;
        const CFG_Load_Result result =
            Load_CFG_File(path, config, map, CFG_Load_Scope::Everything, false, Models, c.charset);
        ASSERT_TRUE(result.Found);
        EXPECT_EQ(config.Car_Model, c.model_text);
        EXPECT_EQ(config.User_Name, c.name_text);
        EXPECT_EQ(config.RPM_Filter, 15);

        CFG_Save_Options options;
        options.Charset = c.charset;
        ASSERT_TRUE(Save_CFG_File(path, config, map, "11.12.2026", options).Ok);
        const QByteArray bytes = Read_All(path);
        EXPECT_TRUE(bytes.contains(Line("User_Name", c.name_text.toUtf8())));
        // The key the program does not know, at its place, in UTF-8.
        Ini_File saved;
        // Loading with a code page other than the case's own still finds the entry, so the saved
        // bytes no longer depend on the case's code page.
        ASSERT_TRUE(saved.Ini_Load(path, c.charset == 204 ? 238 : 204));
        const Ini_File::Entry* unknown = saved.Ini_Find(Ini_Decode(c.unknown_key, c.charset));
        ASSERT_NE(unknown, nullptr);
        // The key comes back upper-cased, while the value and the remark keep their case.
        EXPECT_EQ(unknown->key, c.unknown_key_text);
        EXPECT_EQ(unknown->value, c.name_text);
        EXPECT_EQ(unknown->remark, c.model_text);

        Configuration_Class again = Fresh_Record();
        ASSERT_TRUE(Load_CFG_File(path, again, map, CFG_Load_Scope::Everything, false, Models, c.charset).Found);
        EXPECT_EQ(again.Car_Model, c.model_text);
        EXPECT_EQ(again.User_Name, c.name_text);
    }
}

// The client list and search read the car and owner keys of every file in
// the folder: old 8-bit files in the selected language's code page.
TEST_F(CFG_Encoding, TheClientArchiveReadsUtf8AndOldFiles)
{
    Write_File(Path("NEW.cfg"), Line("User_Name", QString::fromUtf8("Paweł Żółć").toUtf8()) +
                                    Line("Car_Model", QString::fromUtf8("Škoda").toUtf8()));
    Write_File(Path("OLD.cfg"), Line("User_Name", "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2") +
                                    "Car_Model \xC2\xC0\xC7 {\xEC\xEE\xE4\xE5\xEB\xFC}\r\n");
    // Old files: stamps of the last seconds are not trusted by a rescan.
    for (const char* name : {"NEW.cfg", "OLD.cfg"}) {
        const QByteArray path = QFile::encodeName(Path(name));
        // Both timestamps are set to one fixed moment well before the test runs, so the rescans
        // below take the files as settled.
        struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }
    Virtual_Clock clock;
    // The archive reads its code page through this variable, so assigning to it between scans
    // switches the language.
    int charset = 204;
    const auto run = [&clock, &charset]() {
        // Each call builds a fresh archive on the shared clock, standing for a new program run,
        // with its Charset handler bound to the variable above.
        auto archive = std::make_unique<Client_Archive>(clock);
        EXPECT_TRUE(archive->Charset.Own([&charset]() { return charset; }));
        return archive;
    };
    auto archive = run();
    const auto scan = [&archive, this]() {
        archive->Refresh(dir.path());
        QElapsedTimer waited;
        waited.start();
        // Refresh scans asynchronously, so events are processed in 5 ms slices for up to 10
        // seconds until Scanning turns false.
        while (archive->Scanning() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_FALSE(archive->Scanning());
    };
    const auto value = [&archive](const char* name, int key) {
        const Client_Entry_Ptr entry = archive->Find(QLatin1String(name));
        return entry ? entry->Value(key) : QStringLiteral("<none>");
    };
    scan();
    ASSERT_EQ(archive->Entries().size(), 2u);
    EXPECT_EQ(value("NEW.cfg", Client_User_Name), QString::fromUtf8("Paweł Żółć"));
    EXPECT_EQ(value("NEW.cfg", Client_Car_Model), QString::fromUtf8("Škoda"));
    EXPECT_EQ(value("OLD.cfg", Client_User_Name), QString::fromUtf8("Иван Петров"));
    EXPECT_EQ(value("OLD.cfg", Client_Car_Model), QString::fromUtf8("ВАЗ"));
    // Value gives the text without the braced remark, while Raw keeps the field as written, remark
    // included.
    EXPECT_EQ(archive->Find(QStringLiteral("OLD.cfg"))->Raw(Client_Car_Model), QString::fromUtf8("ВАЗ {модель}"));

    // Another language selected: the old file is read again in its code page.
    charset = Ini_File::Western_Charset;
    scan();
    // A changed code page makes the rescan read both files again, including the UTF-8 one.
    EXPECT_EQ(archive->Last_Scan().Files_Read, 2);
    // The same old bytes now decode to other letters in the Western code page, while the UTF-8
    // file reads the same as before.
    EXPECT_EQ(value("OLD.cfg", Client_User_Name), QString::fromUtf8("Èâàí Ïåòðîâ"));
    EXPECT_EQ(value("NEW.cfg", Client_User_Name), QString::fromUtf8("Paweł Żółć"));
    scan();
    EXPECT_EQ(archive->Last_Scan().Files_Read, 0) << "unchanged files are kept";

    // The kept index holds entries read in one code page: a run in another
    // language does not show them, it reads the files again.
    archive = run();
    charset = 204;
    scan();
    // The kept entries were last read in the Western code page, so this run in another code page
    // reads both files again.
    EXPECT_EQ(archive->Last_Scan().Files_Read, 2);
    EXPECT_EQ(value("OLD.cfg", Client_User_Name), QString::fromUtf8("Иван Петров"));
    archive = run();
    scan();
    EXPECT_EQ(archive->Last_Scan().Files_Read, 0) << "the index of the same code page is taken";
    EXPECT_EQ(value("OLD.cfg", Client_User_Name), QString::fromUtf8("Иван Петров"));
}

} // namespace
