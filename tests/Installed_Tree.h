#pragma once

// A program installed into a throw-away tree, started as its user would:
//   root/usr/bin                  the copied executables
//   root/usr/share/quorelgas      the installed data
//   root/home                     HOME (XDG_DATA_HOME unset)
//   root/work                     the working folder at start
//   root/tmp                      TMPDIR (the single-instance socket)

#include "File_Test_Support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Installed_Tree
{
    QTemporaryDir root;
    QString bin, data, home, work, tmp;

    Installed_Tree()
    {
        bin = root.filePath("usr/bin");
        data = root.filePath("usr/share/quorelgas");
        home = root.filePath("home");
        work = root.filePath("work");
        tmp = root.filePath("tmp");
        for (const QString& folder : {bin, data + "/Language", home, work, tmp})
            EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
        Write_File(data + "/QuorelGAS.dat", QByteArray(2048, '\0'));
        Write_File(data + "/Sample.lng", "Sample\r\nGas Gas\r\n");
        Write_File(data + "/Language/Sample_load.jpg", "picture");
    }

    // Copies a built program into usr/bin.
    void Install(const QString& built, const QString& name)
    {
        const QString target = bin + "/" + name;
        ASSERT_TRUE(QFile::copy(built, target)) << built.toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString User_Folder() const { return home + "/.local/share/QuorelGAS"; }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_DATA_HOME");
        env.insert("HOME", home);
        env.insert("TMPDIR", tmp);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        return env;
    }

    // Every file below a folder of the tree, relative to it, sorted.
    QStringList Files(const QString& folder) const
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder).relativeFilePath(it.next()));
        files.sort();
        return files;
    }
};

} // namespace
