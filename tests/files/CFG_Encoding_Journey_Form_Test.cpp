// The owner's name as the installer types it, in Polish and Cyrillic
// letters, through the composed program: saved into the car's file and its
// history copy, and shown again after a load. Files of the Windows tools in
// the selected language's code page load and are saved in UTF-8.

#include "journeys/Journey_Rig.h"

#include "language/Quorel_Language_State.h"

#include "File_Test_Support.h"
#include "Test_Print.h"
#include "Replace_Owner.h"

#include <QDir>
#include <QDirIterator>

namespace {

QByteArray Line(const char* key, const QByteArray& value) { return QByteArray(key).leftJustified(29, ' ') + value + " {}\r\n"; }

Sim_Ecu_Config Car_AB123()
{
    Sim_Ecu_Config config;
    config.Car_Num = "AB123";
    return config;
}

QStringList History_Copies(const QString& config_folder)
{
    QStringList files;
    QDirIterator it(config_folder + "/History", {"*.cfg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

QLineEdit* Owner_Box(Journey_Rig& rig)
{
    rig.Tab(Tab_Id::Configuration);
    rig.Option(14);
    return rig.Find<QLineEdit>("Edit_CFG_Owner_Name");
}

// The selected language is the process's; each run starts from English.
class CFG_Encoding_Journey : public ::testing::Test
{
protected:
    void SetUp() override { Reset_Language_State(); }
    void TearDown() override { Reset_Language_State(); }
};

TEST_F(CFG_Encoding_Journey, An_Owner_Name_Typed_In_Polish_And_Cyrillic_Is_Saved_And_Loaded_Back)
{
    Journey_Rig rig({}, Car_AB123());
    ASSERT_TRUE(rig.Connected_And_Polling());
    QLineEdit* box = Owner_Box(rig);
    ASSERT_NE(box, nullptr);
    const QString name = QString::fromUtf8("Paweł Żółć Иван Ёжиков");
    rig.Into("Edit_CFG_Owner_Name");
    rig.Type(name);
    ASSERT_EQ(box->text(), name);

    rig.Click("Button_CFG_Save");
    ASSERT_TRUE(rig.Idle());
    const QString file = rig.dir.filePath("Config/AB123.cfg");
    const QByteArray bytes = Read_All(file);
    EXPECT_TRUE(bytes.contains(Line("User_Name", name.toUtf8()))) << bytes.toStdString();
    const QStringList copies = History_Copies(rig.dir.filePath("Config"));
    ASSERT_FALSE(copies.isEmpty());
    for (const QString& copy : copies)
        EXPECT_TRUE(Read_All(copy).contains(Line("User_Name", name.toUtf8()))) << copy.toStdString();

    // Another name typed, then the file loaded again.
    rig.Into("Edit_CFG_Owner_Name");
    rig.Type("Jan");
    ASSERT_EQ(box->text(), "Jan");
    Replace_Owner(rig.window->CFG_Dialogs.Choose_File, [file](QWidget*, const QString&, const QString&, bool) { return file; });
    rig.Click("Button_CFG_Load");
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(box->text(), name);
    EXPECT_EQ(rig.context->Config_Data.User_Name, name);
}

// A workshop that used the Windows tools: settings, language file and the
// car's file in the language's 8-bit code page.
TEST_F(CFG_Encoding_Journey, A_Windows_Car_File_Loads_In_The_Languages_Code_Page_And_Is_Saved_In_Utf8)
{
    struct Case
    {
        const char* what;
        QString language;
        QByteArray language_bytes;   // the name as the settings file holds it
        int charset;
        QByteArray owner_bytes;
        QString owner;
    };
    const Case cases[] = {
        {"windows-1250", "Polski", "Polski", 238, "Pawe\xB3 \xAF\xF3\xB3\xE6", QString::fromUtf8("Paweł Żółć")},
        {"windows-1251", QString::fromUtf8("Русский"), "\xD0\xF3\xF1\xF1\xEA\xE8\xE9", 204,
         "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2", QString::fromUtf8("Иван Петров")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset_Language_State();
        const QByteArray ini = "Language " + c.language_bytes + "\r\n" + c.language_bytes + "_C "
                               + QByteArray::number(c.charset) + "\r\nCFG_File_Name AB123.cfg\r\n";
        Journey_Rig rig(ini, {}, [&c](const QString& folder) {
            ASSERT_TRUE(QDir(folder).mkpath("Language"));
            ASSERT_TRUE(QDir(folder).mkpath("Config"));
            Write_File(folder + "/Language/" + c.language + ".lng", c.language_bytes + "\r\n");
            Write_File(folder + "/Config/AB123.cfg", "Program_Name QGstreamLG6\r\nUser_Name " + c.owner_bytes + "\r\n");
        });
        QLineEdit* box = Owner_Box(rig);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.owner) << "read at start-up in the language's code page";

        rig.Click("Button_CFG_Save");
        const QByteArray bytes = Read_All(rig.dir.filePath("Config/AB123.cfg"));
        EXPECT_TRUE(bytes.contains(Line("User_Name", c.owner.toUtf8()))) << bytes.toStdString();

        // At exit the settings file is written in UTF-8 and keeps the language.
        rig.window.reset();
        Ini_File settings;
        ASSERT_TRUE(settings.Ini_Load(rig.dir.filePath("QuorelGAS.ini")));
        EXPECT_EQ(settings.Ini_Read_Text("Language"), c.language);
        EXPECT_EQ(settings.Ini_Read_Int(c.language + "_C"), c.charset);
    }
}

} // namespace
