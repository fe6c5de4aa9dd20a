// QLoader installed in /usr/bin: it keeps to the user's program folder and
// starts the program from its own folder.

#include "Installed_Tree.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The installed QLoader started for QuorelGAS in the working folder: its
// exit status, or nothing when it did not end within 30 s.
std::optional<int> Run_QLoader(const Installed_Tree& tree, QByteArray& errors)
{
    QProcess process;
    // The child process gets the environment that the tree provides instead of the test's own.
    process.setProcessEnvironment(tree.Environment());
    process.setWorkingDirectory(tree.work);
    process.start(tree.bin + "/QLoader", {QStringLiteral("QuorelGAS")});
    // After 30 s the test gives up and returns nothing; standard error is read only from a process
    // that has ended.
    if (!process.waitForFinished(30000))
        return std::nullopt;
    errors = process.readAllStandardError();
    return process.exitCode();
}

} // namespace

TEST(QLoader_Installed, Starts_The_Installed_Program_In_The_Users_Folder)
{
    Installed_Tree tree;
    // Copies the built launcher into the tree's bin folder under the name QLoader.
    tree.Install(QStringLiteral(QUOREL_BINARY_DIR "/QLoader"), "QLoader");
    const QString mark = tree.root.filePath("started");
    Write_File(tree.bin + "/QuorelGAS", "#!/bin/sh\npwd > \"" + mark.toLocal8Bit() + "\"\n");
    QFile::setPermissions(tree.bin + "/QuorelGAS", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QByteArray errors;
    const std::optional<int> rc = Run_QLoader(tree, errors);
    ASSERT_TRUE(rc);
    EXPECT_EQ(*rc, 0) << errors.constData();
    // QLoader ends after starting the program, so the test polls for the mark for up to 200 × 25
    // ms = 5 s.
    for (int i = 0; i < 200 && !QFile::exists(mark); ++i)
        QThread::msleep(25);

    EXPECT_EQ(Read_All(mark).trimmed(), tree.User_Folder().toLocal8Bit());
    // The user folder receives the program's files, with Sample.lng placed under Language, while
    // the working folder stays empty and the data folder keeps its own layout.
    EXPECT_EQ(tree.Files(tree.User_Folder()),
              (QStringList{"Language/Sample.lng", "Language/Sample_load.jpg", "QuorelGAS.dat"}));
    EXPECT_TRUE(tree.Files(tree.work).isEmpty()) << tree.Files(tree.work).join(' ').toStdString();
    EXPECT_EQ(tree.Files(tree.data), (QStringList{"Language/Sample_load.jpg", "QuorelGAS.dat", "Sample.lng"}));
}

// A QuorelGAS.ini in the working folder keeps that folder as the program folder, so the program
// starts there and no user folder is created.
TEST(QLoader_Installed, A_Folder_With_The_Settings_File_Stays_The_Program_Folder)
{
    Installed_Tree tree;
    tree.Install(QStringLiteral(QUOREL_BINARY_DIR "/QLoader"), "QLoader");
    Write_File(tree.work + "/QuorelGAS.ini", "Language English\r\n");
    // The relative "started" lands in whatever folder the program was started in.
    Write_File(tree.bin + "/QuorelGAS", "#!/bin/sh\npwd > started\n");
    QFile::setPermissions(tree.bin + "/QuorelGAS", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QByteArray errors;
    const std::optional<int> rc = Run_QLoader(tree, errors);
    ASSERT_TRUE(rc);
    EXPECT_EQ(*rc, 0);
    for (int i = 0; i < 200 && !QFile::exists(tree.work + "/started"); ++i)
        QThread::msleep(25);
    EXPECT_EQ(Read_All(tree.work + "/started").trimmed(), tree.work.toLocal8Bit());
    EXPECT_FALSE(QFile::exists(tree.User_Folder()));
}
