// A workshop's client archive from the Windows tools, its car files in the
// Cyrillic code page of the selected language: the installer finds a client
// by typing Cyrillic letters into the client search, sees the car and owner
// as they were written, and loads the file with the same texts.

#include "journeys/Journey_Rig.h"

#include "language/Quorel_Language_State.h"

#include "File_Test_Support.h"
#include "files/Test_Print.h"
#include "Replace_Owner.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>

namespace {

// Windows-1251 for the letters these files hold: ASCII, А..я and Ё ё.
QByteArray Cp1251(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            bytes += char(u);
        else if (u >= 0x0410 && u <= 0x044F)
            bytes += char(0xC0 + (u - 0x0410));
        else if (u == 0x0401)
            bytes += char(0xA8);
        else if (u == 0x0451)
            bytes += char(0xB8);
        else
            ADD_FAILURE() << "no windows-1251 byte for U+" << std::hex << int(u);
    }
    return bytes;
}

QByteArray Line(const char* key, const QByteArray& value)
{
    return QByteArray(key).leftJustified(29, ' ') + value + " {}\r\n";
}

const QString Russian = QString::fromUtf8("Русский");
const QString Model = QString::fromUtf8("Волга ГАЗ-31105");
const QString Owner = QString::fromUtf8("Иван Ёлкин");
const QString Address = QString::fromUtf8("ул. Ленина 5, Тверь");
// What the installer types: the owner's first letters, in lower case.
const QString Typed = QString::fromUtf8("иван ё");

// The Config folder as the Windows tools left it: the Cyrillic client and
// a Latin one, the current file.
void Windows_Archive(const QString& program_folder)
{
    ASSERT_TRUE(QDir(program_folder).mkpath("Language"));
    ASSERT_TRUE(QDir(program_folder).mkpath("Config"));
    Write_File(program_folder + "/Language/" + Russian + ".lng", Cp1251(Russian) + "\r\n");
    Write_File(program_folder + "/Config/A123BC.cfg",
               Line("Program_Name", "QGstreamLG6") + Line("Car_Model", Cp1251(Model)) + Line("User_Name", Cp1251(Owner))
                   + Line("User_Address", Cp1251(Address)) + Line("PG_Delay", "9"));
    Write_File(program_folder + "/Config/K777KK.cfg",
               Line("Program_Name", "QGstreamLG6") + Line("Car_Model", "Skoda Octavia")
                   + Line("User_Name", "Jana Novak"));
}

// The archive's scan runs on a thread of its own: events handled and the
// clock moved on until it ended, within real time.
bool Archive_Kept(Journey_Rig& rig)
{
    const Client_Archive& archive = rig.context->CFG_Files.Clients;
    QElapsedTimer waited;
    waited.start();
    while (archive.Scanning() || !archive.Listed()) {
        if (waited.elapsed() > 20000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        rig.clock.Advance(5);
    }
    rig.Settle();
    return true;
}

QString Text_Of(Journey_Rig& rig, const char* name)
{
    auto* box = rig.Find<QLineEdit>(name);
    return box ? box->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Find pressed on the car's rows, the archive kept, and the letters typed.
void Search(Journey_Rig& rig, const QString& letters)
{
    rig.Tab(Tab_Id::Configuration);
    rig.Option(13);
    rig.Click("Button_CFG_User_Find");
    ASSERT_TRUE(Archive_Kept(rig));
    auto* box = rig.Find<QLineEdit>("Edit_CFG_User_Find");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), box) << "Find puts the keys into its box";
    rig.Type(letters);
    rig.Settle();
    ASSERT_EQ(box->text(), letters);
}

// The language chosen in the Settings tab's list with the arrow key, as
// the installer does; its code page comes from the settings file.
void Choose_Language_In_Settings(Journey_Rig& rig)
{
    rig.Tab(Tab_Id::Settings);
    auto* list = rig.Find<QComboBox>("ComboBox_Language");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    list->setFocus(Qt::MouseFocusReason);
    rig.Key(Qt::Key_Down);
    rig.Settle();
    ASSERT_EQ(list->currentText(), Russian);
}

// The selected language is the process's; each run starts from English.
class Client_Charset_Journey : public ::testing::Test
{
protected:
    void SetUp() override { Reset_Language_State(); }
    void TearDown() override { Reset_Language_State(); }
};

TEST_F(Client_Charset_Journey, A_Cyrillic_Client_Of_A_Windows_File_Is_Found_By_Typed_Letters_Shown_And_Loaded)
{
    struct Case
    {
        const char* what;
        bool at_start;    // Russian selected at start; else chosen after a search in English
        QByteArray ini;   // the settings, with Russian's character set key (RUSSIAN_CHARSET)
    };
    const Case cases[] = {
        {"the Windows tools' settings select Russian", true,
         "Language " + Cp1251(Russian) + "\r\n" + Cp1251(Russian) + "_C 204\r\nCFG_File_Name K777KK.cfg\r\n"},
        // Written by this program (UTF-8) when Russian was last used.
        {"Russian chosen in the Settings tab after a search in English", false,
         "Language English\r\n" + Russian.toUtf8() + "_C 204\r\nCFG_File_Name K777KK.cfg\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset_Language_State();
        Journey_Rig rig(c.ini, {}, Windows_Archive);
        ASSERT_TRUE(rig.Connected_And_Polling());
        EXPECT_EQ(Text_Of(rig, "Edit_CFG_Owner_Name"), "Jana Novak");

        if (!c.at_start) {
            // In English the file reads as windows-1252: no Cyrillic letter matches.
            ASSERT_NO_FATAL_FAILURE(Search(rig, Typed));
            EXPECT_NE(rig.context->App_Settings.CFG_File_Name, "A123BC.cfg");
            EXPECT_NE(Text_Of(rig, "Edit_CFG_Owner_Name"), Owner);
            EXPECT_TRUE(QFileInfo::exists(rig.dir.filePath("Config/Clients.idx"))) << "the scan keeps its index";
            rig.Click("Button_CFG_User_Find");
            ASSERT_NO_FATAL_FAILURE(Choose_Language_In_Settings(rig));
        }
        ASSERT_EQ(Language().Language_Name, Russian);
        ASSERT_EQ(Language().Font_Charset, 204);

        ASSERT_NO_FATAL_FAILURE(Search(rig, Typed));
        EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "A123BC.cfg");
        EXPECT_EQ(Text_Of(rig, "Edit_CFG_Car_Num"), "A123BC");
        EXPECT_EQ(Text_Of(rig, "Edit_CFG_Car_Model"), Model);
        EXPECT_EQ(Text_Of(rig, "Edit_CFG_Owner_Name"), Owner);
        EXPECT_EQ(Text_Of(rig, "Edit_CFG_Owner_Address"), Address);
        auto* owner_label = rig.Find<QLabel>("Label_CFG_Owner_Name");
        ASSERT_NE(owner_label, nullptr);
        EXPECT_EQ(owner_label->palette().color(QPalette::WindowText), QColor(0, 0, 255)) << "the matched field is marked";
        // Released with the car number shown: the found client stays.
        rig.Click("Button_CFG_User_Find");
        EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "A123BC.cfg");
        EXPECT_EQ(Text_Of(rig, "Edit_CFG_Owner_Name"), Owner);

        // Loaded: the whole file, in the language's code page.
        const QString file = rig.dir.filePath("Config/A123BC.cfg");
        Replace_Owner(rig.window->CFG_Dialogs.Choose_File, [file](QWidget*, const QString&, const QString&, bool) { return file; });
        rig.Click("Button_CFG_Load");
        ASSERT_TRUE(rig.Idle());
        EXPECT_EQ(rig.context->Config_Data.Car_Model, Model);
        EXPECT_EQ(rig.context->Config_Data.User_Name, Owner);
        EXPECT_EQ(rig.context->Config_Data.User_Address, Address);
        EXPECT_EQ(rig.context->Config_Data.PG_Delay, 9) << "the file itself was read, not only its kept texts";
        EXPECT_EQ(Text_Of(rig, "Edit_CFG_Car_Model"), Model);
        EXPECT_EQ(Text_Of(rig, "Edit_CFG_Owner_Name"), Owner);
    }
}

} // namespace
