#include "core/Quorel_Program_Folder.h"

#include "File_Test_Support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An installation tree and a working folder side by side:
//   root/usr/bin                      the executables
//   root/usr/share/quorelgas          the installed data
//   root/work                         the working folder at start
//   root/home                         the user's home
struct Install_Fixture
{
    QTemporaryDir root;
    QString bin, data, work, home;

    explicit Install_Fixture(bool installed = true)
    {
        bin = root.filePath("usr/bin");
        data = root.filePath("usr/share/quorelgas");
        work = root.filePath("work");
        home = root.filePath("home");
        QDir().mkpath(bin);
        QDir().mkpath(work);
        QDir().mkpath(home);
        if (installed) {
            QDir().mkpath(data + "/Language");
            Write_File(data + "/QuorelGAS.dat", "table");
            Write_File(data + "/Deutsch.lng", "Gas Gas");
            Write_File(data + "/Demo.cfg", "[cfg]");
            Write_File(data + "/Language/KYT-4_Eng.jpg", "jpeg");
        }
    }
};

// Every file below folder, relative to it, sorted.
QStringList Files_Below(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

TEST(Program_Folder, Rule_Table)
{
    struct Case
    {
        const char* name;
        bool installed;
        bool settings_in_work;
        const char* xdg;   // relative to the fixture root when it starts with "/"
        const char* expected;   // "work", "xdg", "home"
    };
    const Case cases[] = {
        {"a working folder with its settings file stays", true, true, "/xdg", "work"},
        {"installed: below XDG_DATA_HOME", true, false, "/xdg", "xdg"},
        {"installed, XDG_DATA_HOME unset: ~/.local/share", true, false, "", "home"},
        {"installed, relative XDG_DATA_HOME is ignored", true, false, "xdg", "home"},
        {"not installed: the working folder", false, false, "/xdg", "work"},
        {"not installed, with settings: the working folder", false, true, "", "work"},
    };
    for (const Case& c : cases) {
        Install_Fixture f(c.installed);
        if (c.settings_in_work)
            Write_File(f.work + "/QuorelGAS.ini", "Port_Name=ttyUSB0\n");
        QString xdg = QString::fromLatin1(c.xdg);
        if (xdg.startsWith('/'))
            xdg = f.root.path() + xdg;
        const Program_Folder_Place place = Choose_Program_Folder(f.work, "QuorelGAS.ini", f.bin, xdg, f.home);
        const QString expected = QString::fromLatin1(c.expected) == "work" ? f.work
                                 : QString::fromLatin1(c.expected) == "xdg"
                                     ? f.root.path() + "/xdg/QuorelGAS"
                                     : f.home + "/.local/share/QuorelGAS";
        EXPECT_EQ(place.Folder, expected) << c.name;
        EXPECT_EQ(place.Per_User(), QString::fromLatin1(c.expected) != "work") << c.name;
        if (place.Per_User()) {
            EXPECT_EQ(place.Installed_Data, QDir::cleanPath(f.data)) << c.name;
        }
    }
}

TEST(Program_Folder, Only_The_Settings_File_Of_This_Program_Keeps_The_Working_Folder)
{
    Install_Fixture f;
    Write_File(f.work + "/Other.ini", "x=1\n");
    QDir().mkpath(f.work + "/QuorelGAS.ini.d");
    EXPECT_TRUE(Choose_Program_Folder(f.work, "QuorelGAS.ini", f.bin, QString(), f.home).Per_User());
    QDir().mkpath(f.work + "/QuorelGAS.ini");   // a folder of that name is no settings file
    EXPECT_TRUE(Choose_Program_Folder(f.work, "QuorelGAS.ini", f.bin, QString(), f.home).Per_User());
}

TEST(Program_Folder, First_Start_Sets_The_Folder_Up_From_The_Installed_Data)
{
    Install_Fixture f;
    const QString folder = f.home + "/.local/share/QuorelGAS";
    const Program_Folder_Setup setup = Set_Up_Program_Folder(folder, f.data);
    EXPECT_TRUE(setup.Usable);
    EXPECT_TRUE(setup.Error.isEmpty()) << setup.Error.toStdString();
    // Top-level data files go where their extension belongs; sub-folders keep their place.
    const QStringList expected = {"Config/Demo.cfg", "Language/Deutsch.lng", "Language/KYT-4_Eng.jpg",
                                  "QuorelGAS.dat"};
    EXPECT_EQ(Files_Below(folder), expected);
    QStringList copied = setup.Copied;
    copied.sort();
    EXPECT_EQ(copied, expected);
    for (const char* sub : {"Config", "Help", "HEX", "Language", "Oscilloscope"})
        EXPECT_TRUE(QFileInfo(folder + "/" + sub).isDir()) << sub;
    EXPECT_EQ(Read_All(folder + "/Language/Deutsch.lng"), "Gas Gas");
    // Nothing was written into the installation.
    EXPECT_EQ(Files_Below(f.data),
              (QStringList{"Demo.cfg", "Deutsch.lng", "Language/KYT-4_Eng.jpg", "QuorelGAS.dat"}));
}

TEST(Program_Folder, Later_Starts_And_Upgrades_Never_Replace_The_Users_Files)
{
    Install_Fixture f;
    const QString folder = f.root.filePath("xdg/QuorelGAS");
    ASSERT_TRUE(Set_Up_Program_Folder(folder, f.data).Usable);

    // The user's own work, and a data file the user changed.
    Write_File(folder + "/QuorelGAS.ini", "Language=Deutsch\n");
    QDir().mkpath(folder + "/Config/History/AB123");
    Write_File(folder + "/Config/AB123.cfg", "client");
    Write_File(folder + "/Config/History/AB123/01_10.00.cfg", "copy");
    Write_File(folder + "/Oscilloscope/run.osc", "samples");
    Write_File(folder + "/Language/Deutsch.lng", "edited");
    // A data file the user deleted comes back; one the user keeps stays.
    QFile::remove(folder + "/Config/Demo.cfg");

    // The upgrade brings new data and changes an old file.
    Write_File(f.data + "/Deutsch.lng", "Gas Gas v2");
    Write_File(f.data + "/Polski.lng", "Gas Gaz");
    Write_File(f.data + "/Demo.cfg", "[cfg] v2");

    const Program_Folder_Setup setup = Set_Up_Program_Folder(folder, f.data);
    EXPECT_TRUE(setup.Usable);
    EXPECT_TRUE(setup.Error.isEmpty()) << setup.Error.toStdString();
    EXPECT_EQ(setup.Copied, (QStringList{"Config/Demo.cfg", "Language/Polski.lng"}));
    EXPECT_EQ(Read_All(folder + "/QuorelGAS.ini"), "Language=Deutsch\n");
    EXPECT_EQ(Read_All(folder + "/Config/AB123.cfg"), "client");
    EXPECT_EQ(Read_All(folder + "/Config/History/AB123/01_10.00.cfg"), "copy");
    EXPECT_EQ(Read_All(folder + "/Oscilloscope/run.osc"), "samples");
    EXPECT_EQ(Read_All(folder + "/Language/Deutsch.lng"), "edited");
    EXPECT_EQ(Read_All(folder + "/Language/Polski.lng"), "Gas Gaz");
    EXPECT_EQ(Read_All(folder + "/Config/Demo.cfg"), "[cfg] v2");
}

// The package puts the help documents into the data's "Help" folder: a
// user who started an older version without them gets them at the next
// start; a document the user put there stays.
TEST(Program_Folder, Help_Documents_Of_An_Upgrade_Reach_An_Existing_Folder)
{
    Install_Fixture f;
    const QString folder = f.root.filePath("xdg/QuorelGAS");
    ASSERT_TRUE(Set_Up_Program_Folder(folder, f.data).Usable);
    Write_File(folder + "/Help/F1_Eng.pdf", "the user's own");

    QDir().mkpath(f.data + "/Help");
    Write_File(f.data + "/Help/F1_Eng.pdf", "%PDF F1");
    Write_File(f.data + "/Help/F5-1_Deu.pdf", "%PDF F5-1");
    const Program_Folder_Setup setup = Set_Up_Program_Folder(folder, f.data);
    EXPECT_TRUE(setup.Error.isEmpty()) << setup.Error.toStdString();
    EXPECT_EQ(setup.Copied, QStringList{"Help/F5-1_Deu.pdf"});
    EXPECT_EQ(Read_All(folder + "/Help/F1_Eng.pdf"), "the user's own");
    EXPECT_EQ(Read_All(folder + "/Help/F5-1_Deu.pdf"), "%PDF F5-1");
}

TEST(Program_Folder, A_Folder_That_Cannot_Be_Made_Is_Reported)
{
    Install_Fixture f;
    // A file stands where the folder would go.
    Write_File(f.home + "/blocked", "file");
    const Program_Folder_Setup setup = Set_Up_Program_Folder(f.home + "/blocked/QuorelGAS", f.data);
    EXPECT_FALSE(setup.Usable);
    EXPECT_TRUE(setup.Error.contains(f.home + "/blocked/QuorelGAS")) << setup.Error.toStdString();
    EXPECT_TRUE(setup.Copied.isEmpty());
}

TEST(Program_Folder, A_Link_In_The_Users_Folder_Is_Left_Alone)
{
    Install_Fixture f;
    const QString folder = f.home + "/QuorelGAS";
    ASSERT_TRUE(QDir().mkpath(folder));
    // A dangling link where a data file would go: not replaced, not followed.
    ASSERT_TRUE(QFile::link(f.root.filePath("nowhere"), folder + "/QuorelGAS.dat"));
    const Program_Folder_Setup setup = Set_Up_Program_Folder(folder, f.data);
    EXPECT_TRUE(setup.Usable);
    EXPECT_FALSE(setup.Copied.contains("QuorelGAS.dat"));
    EXPECT_FALSE(QFileInfo::exists(f.root.filePath("nowhere")));
}

TEST(Program_Folder, Data_Places_By_Extension)
{
    const std::pair<const char*, const char*> cases[] = {
        {".lng", "Language"}, {".jpg", "Language"}, {".cfg", "Config"}, {".pdf", "Help"},
        {".hex", "HEX"},      {".dat", ""},         {".PDF", ""},       {"", ""},
    };
    for (const auto& [extension, folder] : cases)
        EXPECT_EQ(Sub_Folder_For_Extension(extension), QString(folder)) << extension;
}
