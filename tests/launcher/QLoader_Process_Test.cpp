/*
 * Runs the built QLoader as a child process in a temporary program folder, with small shell
 * scripts standing in for the program. The tests check that it applies the update list before
 * starting the program, starts nothing for an absent program, reports usage errors and help, and
 * can itself be replaced through Replace_Launcher. Run_Launcher gathers the exit code and output,
 * and Wait_For_File polls for a script's mark because the launcher ends while the program may
 * still be running.
 */
#include "app/Quorel_Launcher_Replace.h"
#include "core/Quorel_Program_Info.h"

#include "File_Test_Support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// The built QLoader, started in a fresh program folder with a small shell
// script in place of the program it starts.
namespace {

// QUOREL_BINARY_DIR is a build-time string macro, joined to "/QLoader" as a literal.
const QString Launcher_Binary = QStringLiteral(QUOREL_BINARY_DIR "/QLoader");

void Write_Script(const QString& path, const QByteArray& body)
{
    Write_File(path, "#!/bin/sh\n" + body);
    // The owner execute bit lets the launcher start the script directly through its "#!/bin/sh"
    // line.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

struct Launch_Run
{
    // -1 remains when the launcher did not end in time.
    int exit_code = -1;
    QByteArray output;
};

Launch_Run Run_Launcher(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the launcher's Qt code run with no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(Launcher_Binary, arguments);
    Launch_Run run;
    // On a timeout the launcher is killed and reaped, so no process outlives the test; the result
    // is -1 with empty output.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exit_code = process.exitCode();
    // Standard output and standard error are joined, to be shown with any failed expectation.
    run.output = process.readAllStandardOutput() + process.readAllStandardError();
    return run;
}

bool Wait_For_File(const QString& path)
{
    // Polls for at most 200 × 25 ms = 5 s, then reports whether the file is there.
    for (int i = 0; i < 200 && !QFile::exists(path); ++i)
        QThread::msleep(25);
    return QFile::exists(path);
}

TEST(QLoader_Process, Applies_Updates_Then_Starts_The_Program_And_Ends)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    ASSERT_TRUE(QDir().mkpath(folder + "/Language"));
    Write_Script(folder + "/QuorelGAS", "echo old > started\n");
    Write_Script(folder + "/QuorelGAS_tmp", "echo new \"$#\" > started\n");
    Write_File(folder + "/Language/Deutsch.lng", "old");
    Write_File(folder + "/Language/Deutsch_tmp.lng", "new");
    // The list has CRLF line ends and a "../outside" line, and neither may stop the other two
    // updates.
    Write_File(dir.path() + "/QuorelGAS.upd", "QuorelGAS\r\nDeutsch.lng\r\n../outside\r\n");

    // The lower-case argument still leads to QuorelGAS being updated and started.
    const Launch_Run run = Run_Launcher(folder, {QStringLiteral("quorelgas")});
    EXPECT_EQ(run.exit_code, 0) << run.output.constData();
    ASSERT_TRUE(Wait_For_File(folder + "/started"));
    // "$#" writes 0, which shows that the new script ran with no arguments.
    EXPECT_EQ(Read_All(folder + "/started"), "new 0\n") << "the new program, started without arguments";
    EXPECT_EQ(Read_All(folder + "/Language/Deutsch.lng"), "new");
    EXPECT_FALSE(QFile::exists(folder + "/QuorelGAS_tmp"));
}

TEST(QLoader_Process, Unknown_Absent_Program_Ends_Without_Starting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Write_File(dir.path() + "/Nothing.upd", "x\n");
    Write_File(dir.path() + "/x", "old");
    Write_File(dir.path() + "/x_tmp", "new");
    // An unknown program name and no argument at all must both end with exit code 0.
    for (const QStringList& arguments : {QStringList{"Nothing"}, QStringList{}}) {
        const Launch_Run run = Run_Launcher(dir.path(), arguments);
        EXPECT_EQ(run.exit_code, 0) << run.output.constData();
    }
    // x still holds "old", so no update was applied when nothing was started.
    EXPECT_EQ(Read_All(dir.path() + "/x"), "old") << "no update without a start";
}

TEST(QLoader_Process, Usage_Errors_And_Help)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Launch_Run help = Run_Launcher(dir.path(), {QStringLiteral("--help")});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.output.contains("program")) << help.output.constData();
    // Three positional arguments and an unknown option both count as usage errors, with exit code
    // 2.
    EXPECT_EQ(Run_Launcher(dir.path(), {"a", "b", "c"}).exit_code, 2);
    EXPECT_EQ(Run_Launcher(dir.path(), {"--no-such-option"}).exit_code, 2);
}

TEST(QLoader_Process, The_Main_Program_Puts_A_Waiting_Launcher_In_Place)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Write_File(dir.path() + "/QLoader", "old launcher");
    ASSERT_TRUE(QFile::copy(Launcher_Binary, dir.path() + "/QLoader_tmp"));
    // Replace_Launcher moves QLoader_tmp over QLoader; the copy then answers "--version" with
    // "QLoader " followed by the program version.
    ASSERT_TRUE(Replace_Launcher(dir.path()));
    EXPECT_FALSE(QFile::exists(dir.path() + "/QLoader_tmp"));

    QProcess process;
    process.start(dir.path() + "/QLoader", {QStringLiteral("--version")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray("QLoader ") + Program_Info::Version + "\n");
}

} // namespace
