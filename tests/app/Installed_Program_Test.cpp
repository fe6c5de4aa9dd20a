// QuorelGAS installed in /usr/bin: its files go to the user's program
// folder, set up from the installed data; a working folder with its
// settings file stays the program folder.

#include "Installed_Tree.h"

#include "app/Quorel_Single_Instance.h"
#include "Sim_Process.h"

#include <QDir>

#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Starts the program in the working folder and ends it once it is up: its
// single-instance socket is there, which it makes after the program folder
// (or after 20 s).
bool Run_Until_Up(const Installed_Tree& tree)
{
    const QString file = tree.tmp + "/" + Single_Instance::Make_Server_Name("QuorelGAS");
    QFile::remove(file);
    QProcess process;
    process.setProcessEnvironment(tree.Environment());
    process.setWorkingDirectory(tree.work);
    process.start(tree.bin + "/QuorelGAS", {});
    if (!process.waitForStarted(10000))
        return false;
    bool seen = false;
    for (int i = 0; i < 800 && !seen && process.state() == QProcess::Running; ++i) {
        seen = QFileInfo::exists(file);
        if (!seen)
            QThread::msleep(25);
    }
    // Still running: the start went on past the set-up.
    const bool running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(10000);
    return seen && running;
}

} // namespace

TEST(Installed_Program, First_Start_Sets_Up_The_Users_Folder_And_Writes_Only_There)
{
    Installed_Tree tree;
    tree.Install(QStringLiteral(QUOREL_BINARY_DIR "/QuorelGAS"), "QuorelGAS");
    ASSERT_TRUE(Run_Until_Up(tree));
    EXPECT_EQ(tree.Files(tree.User_Folder()),
              (QStringList{"Language/Sample.lng", "Language/Sample_load.jpg", "QuorelGAS.dat"}));
    for (const char* sub : {"Config", "Help", "HEX", "Language", "Oscilloscope"})
        EXPECT_TRUE(QFileInfo(tree.User_Folder() + "/" + sub).isDir()) << sub;
    EXPECT_TRUE(tree.Files(tree.work).isEmpty()) << tree.Files(tree.work).join(' ').toStdString();
    EXPECT_EQ(tree.Files(tree.data), (QStringList{"Language/Sample_load.jpg", "QuorelGAS.dat", "Sample.lng"}));

    // A later start keeps what the user changed.
    Write_File(tree.User_Folder() + "/Language/Sample.lng", "mine");
    QFile::remove(tree.User_Folder() + "/QuorelGAS.dat");
    ASSERT_TRUE(Run_Until_Up(tree));
    EXPECT_EQ(Read_All(tree.User_Folder() + "/Language/Sample.lng"), "mine");
}

TEST(Installed_Program, Working_Folder_With_Its_Settings_File_Stays)
{
    Installed_Tree tree;
    tree.Install(QStringLiteral(QUOREL_BINARY_DIR "/QuorelGAS"), "QuorelGAS");
    Write_File(tree.work + "/QuorelGAS.ini", "Search_Port 0\r\n");
    // The single-instance socket shows the program is up.
    ASSERT_TRUE(Run_Until_Up(tree));
    EXPECT_FALSE(QFileInfo::exists(tree.User_Folder()));
    EXPECT_FALSE(QFileInfo::exists(tree.home + "/.local"));
}

TEST(Installed_Program, Backup_Takes_The_Port_From_The_Users_Folder_And_Saves_Where_It_Was_Asked)
{
    // No --port: the port is the one in the user's program folder, as the
    // window would take it; the file's name is taken from where the command
    // was given.
    Installed_Tree tree;
    tree.Install(QStringLiteral(QUOREL_BINARY_DIR "/QuorelGAS"), "QuorelGAS");
    Sim_Ecu ecu;
    ASSERT_FALSE(ecu.path.isEmpty());
    QDir().mkpath(tree.User_Folder());
    Write_File(tree.User_Folder() + "/QuorelGAS.ini",
               "Port_Name " + ecu.path.toLocal8Bit() + "\r\nSearch_Port False\r\n");
    QProcess process;
    process.setProcessEnvironment(tree.Environment());
    process.setWorkingDirectory(tree.work);
    process.start(tree.bin + "/QuorelGAS", {"--backup", "saved.cfg"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(ecu.path)) << errors.toStdString();
    EXPECT_TRUE(Read_All(tree.work + "/saved.cfg").contains("Car_Model"));
    EXPECT_FALSE(QFileInfo::exists(tree.User_Folder() + "/saved.cfg"));
}
