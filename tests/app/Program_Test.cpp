/*
 * Runs the built QuorelGAS program as a child process and checks its exit code and what it prints
 * for each command line. Run_Program starts it in a fresh temporary directory, waits up to 30 s
 * and collects stdout and stderr. It runs either with the offscreen platform or with every display
 * variable removed. The last test reads the command line with no display at all and checks two
 * things: version and help exit with 0, and unknown options or stray arguments exit with 2 and
 * write only to stderr.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Run_Result
{
    bool finished = false;
    // Stays -1 when the program could not be started.
    int exit_code = -1;
    QString output;
    QString errors;
};

// display: false runs the program as over ssh or from a script, with no
// window system at all.
Run_Result Run_Program(const QStringList& arguments, bool display = true)
{
    // The directory is removed when the function returns, so anything the program writes relative
    // to its working directory does not outlive the run.
    QTemporaryDir dir;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (display) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        // With all three gone, Qt has no platform or display to find, as on a plain terminal.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
    }
    // Leak reports in sanitizer builds would change the exit code and add text to stderr, which
    // the tests compare.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(QUOREL_BINARY_DIR "/QuorelGAS", arguments);
    Run_Result result;
    // waitForFinished returns false after 30 s; the process is then killed and its exit code and
    // output are read from the killed process.
    result.finished = process.waitForFinished(30000);
    if (!result.finished)
        process.kill();
    result.exit_code = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace

TEST(Program, Version_Option)
{
    const Run_Result run = Run_Program({"--version"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output.trimmed(), "QuorelGAS 1.19");
}

TEST(Program, Help_Option_Lists_The_Options)
{
    const Run_Result run = Run_Program({"--help"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.output.contains("--demo"));
    EXPECT_TRUE(run.output.contains("--version"));
    EXPECT_TRUE(run.output.contains("--help"));
}

TEST(Program, Command_Line_Is_Read_Without_A_Display)
{
    struct Case
    {
        QStringList arguments;
        int exit_code;
        const char* output;   // contained in stdout
        const char* errors;   // contained in stderr
    };
    // Empty strings are contained in any text, so "" means that stream is not checked; for
    // example, {"--bogus"} expects exit 2, "bogus" somewhere in stderr, and nothing checked in
    // stdout beyond the emptiness test below.
    const Case cases[] = {
        {{"--version"}, 0, "QuorelGAS 1.19", ""},
        {{"-v"}, 0, "QuorelGAS 1.19", ""},
        {{"--help"}, 0, "--demo", ""},
        {{"--bogus"}, 2, "", "bogus"},
        {{"stray"}, 2, "", "stray"},
        {{"-platform", "offscreen", "--version"}, 0, "QuorelGAS 1.19", ""},
    };
    for (const Case& c : cases) {
        const Run_Result run = Run_Program(c.arguments, false);
        const QString name = c.arguments.join(' ');
        ASSERT_TRUE(run.finished) << qPrintable(name);
        EXPECT_EQ(run.exit_code, c.exit_code) << qPrintable(name) << qPrintable(run.errors);
        EXPECT_TRUE(run.output.contains(c.output)) << qPrintable(name);
        EXPECT_TRUE(run.errors.contains(c.errors)) << qPrintable(name);
        // Exit code 2 marks a usage error, and for those even an unchecked stdout must be empty.
        if (c.exit_code == 2) {
            EXPECT_TRUE(run.output.isEmpty()) << qPrintable(name) << ": usage errors go to stderr only";
        }
    }
}
