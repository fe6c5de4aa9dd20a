// QuorelGAS --backup FILE.cfg / --restore FILE.cfg, run as from a script
// (no window system at all) against simulated ECUs on pseudo-terminals:
// exit 0 done, 1 failed with the reason on stderr, 2 bad usage.

#include "File_Test_Support.h"
#include "Headless_Run.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Sim_Process.h"

namespace {

// The simulated ECU program, built next to QuorelGAS.
const QString Sim_Binary = QStringLiteral(QUOREL_BINARY_DIR "/QuorelSim");


// The lines of a configuration file but the date of the save.
QStringList Values_Of(const QString& file)
{
    // The file is read as Latin-1 and split on CRLF, the line ends of a saved configuration.
    QStringList lines = QString::fromLatin1(Read_All(file)).split(QStringLiteral("\r\n"));
    // The save date differs between any two saves, so it is left out of comparisons.
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Date_Save")); });
    return lines;
}

// A pressure factor of a file goes into the ECU as the smallest byte b with
// b / 128 >= x; read back it shows b / 128 to two decimals. Other lines
// come back as they are.
QString Read_Back_As(const QString& line)
{
    // Captures the key with its spacing, the value, and any rest of the line.
    static const QRegularExpression parts(QStringLiteral("^(Cor_Factor_\\S+\\s+)(\\S+)(.*)$"));
    const QRegularExpressionMatch m = parts.match(line);
    if (!m.hasMatch())
        return line;
    const QString value = m.captured(2);
    // The value in hundredths, either separator accepted. For example, 1.01 gives 101.
    const int hundredths = int(std::lround(QString(value).replace(',', '.').toDouble() * 100));
    // Smallest byte b with b/128 >= x, by rounding hundredths*128/100 up. For 101: (12928+99)/100
    // = 130, and 130/128 = 1.0156.
    const int byte = (hundredths * 128 + 99) / 100;
    // b/128 in hundredths, rounded half up. For 130: (26000+128)/256 = 102, so 1.01 reads back as
    // 1.02.
    const int shown = (byte * 100 * 2 + 128) / 256;   // b / 128 in hundredths, half up
    // The read-back value keeps the separator the file used.
    const QChar point = value.contains(',') ? QChar(',') : QChar('.');
    return m.captured(1) + QString::number(shown / 100) + point + QStringLiteral("%1").arg(shown % 100, 2, 10, QChar('0'))
           + m.captured(3);
}

// Each test gets a fresh temporary folder as QuorelGAS's working folder.
struct Backup_Restore_Test : ::testing::Test
{
    QTemporaryDir dir;
    void SetUp() override { ASSERT_TRUE(QFileInfo(Sim_Binary).isExecutable()) << "build the QuorelSim target"; }

    Headless_Run Run(const QStringList& arguments) { return Run_Headless(dir.path(), arguments); }
};

TEST_F(Backup_Restore_Test, RestoreIntoAnotherEcuLeavesItHoldingTheFirstOnesValues)
{
    // A varied ECU and a plain one with different car names, so their values differ before the
    // restore.
    Sim_Ecu first({"--vary", "11", "--car", "AB12"});
    Sim_Ecu second({"--car", "XY99"});
    // An empty path means the simulator gave no port to connect to.
    ASSERT_FALSE(first.path.isEmpty());
    ASSERT_FALSE(second.path.isEmpty());
    const QString a = dir.filePath("first.cfg"), b_before = dir.filePath("second before.cfg"),
                  b_after = dir.filePath("second after.cfg");

    Headless_Run run = Run({"--backup", a, "--port", first.path});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
    // Progress goes to stderr, and stdout stays empty for a successful backup.
    EXPECT_TRUE(run.errors.contains("connected on " + first.path)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("saved")) << run.errors.toStdString();
    EXPECT_TRUE(run.output.isEmpty());
    run = Run({"--backup", b_before, "--port", second.path});
    ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
    // Without this difference, the restore below could pass without changing anything.
    ASSERT_NE(Values_Of(a), Values_Of(b_before)) << "the two ECUs start out different";

    run = Run({"--restore", a, "--port", second.path});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("read back as in the file, the correction tables as sent"))
        << run.errors.toStdString();

    // This time the port comes from the settings file, as in the window.
    Write_File(dir.filePath("QuorelGAS.ini"), ("Port_Name " + second.path + "\r\n").toLatin1());
    // Without --port, the port comes from Port_Name in the QuorelGAS.ini of the working folder.
    run = Run({"--backup", b_after});
    ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
    const QStringList first_values = Values_Of(a), second_values = Values_Of(b_after);
    ASSERT_EQ(first_values.size(), second_values.size());
    // Every line of the first ECU's file must come back from the second ECU, with pressure factors
    // as the byte rounding leaves them.
    for (qsizetype i = 0; i < first_values.size(); ++i)
        EXPECT_EQ(second_values[i].toStdString(), Read_Back_As(first_values[i]).toStdString());
    // Only the backup file was written; the settings file is as it was.
    EXPECT_EQ(Read_All(dir.filePath("QuorelGAS.ini")), ("Port_Name " + second.path + "\r\n").toLatin1());
    // A backup creates no Config folder in the working folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Config")));
}

TEST_F(Backup_Restore_Test, FailuresAreToldAndNothingIsWritten)
{
    Sim_Ecu kyt4;
    // A simulator reporting version 6.16, which the restore names a KYT-6.
    Sim_Ecu kyt6({"--version", "6.16"});
    // A password-locked ECU: both backup and restore must refuse it.
    Sim_Ecu locked({"--password", "secret", "--password-owner", "01.02.2024/Ann"});
    // A simulator that never answers.
    Sim_Ecu silent({"--silence"});
    for (const Sim_Ecu* sim : {&kyt4, &kyt6, &locked, &silent})
        ASSERT_FALSE(sim->path.isEmpty());
    const QString good = dir.filePath("kyt4.cfg");
    const Headless_Run made = Run({"--backup", good, "--port", kyt4.path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.toStdString();
    // a file that lacks the tables of the ECU
    QByteArray cut = Read_All(good);
    // Keeps the file up to its first correction table line, so the tables are missing.
    cut = cut.left(cut.indexOf("Cor_Factor_1_1"));
    Write_File(dir.filePath("cut.cfg"), cut);
    // a value the record can't take
    QString odd = QString::fromLatin1(Read_All(good));
    const QRegularExpressionMatch delay = QRegularExpression("\r\nPG_Delay +(\\d+)").match(odd);
    ASSERT_TRUE(delay.hasMatch());
    // Puts a non-number in place of PG_Delay's digits.
    odd.replace(delay.capturedStart(1), delay.capturedLength(1), "5x");
    Write_File(dir.filePath("odd.cfg"), odd.toLatin1());

    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* reason;   // on stderr
    };
    const Case cases[] = {
        {"another model", {"--restore", good, "--port", kyt6.path}, "the connected ECU is a KYT-6"},
        {"tables missing", {"--restore", dir.filePath("cut.cfg"), "--port", kyt4.path}, "lacks the value COR_FACTOR_1_1"},
        {"value not taken", {"--restore", dir.filePath("odd.cfg"), "--port", kyt4.path}, "PG_DELAY = 5x can't be taken"},
        {"no such file", {"--restore", dir.filePath("none.cfg"), "--port", kyt4.path}, "cannot read"},
        {"no such port", {"--backup", dir.filePath("x.cfg"), "--port", "/dev/ttyNOTHERE7"}, "no serial port"},
        {"no ECU answers", {"--backup", dir.filePath("x.cfg"), "--port", silent.path}, "no ECU answers"},
        {"locked", {"--backup", dir.filePath("x.cfg"), "--port", locked.path}, "locked by a password"},
        {"locked restore", {"--restore", good, "--port", locked.path}, "locked by a password"},
        {"unwritable", {"--backup", dir.filePath("no folder/x.cfg"), "--port", kyt4.path}, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Headless_Run run = Run(c.arguments);
        ASSERT_TRUE(run.finished);
        // Each failure ends with status 1, and the case's reason is on stderr.
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.reason))) << run.errors.toStdString();
        // No failed backup leaves its target file behind.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.cfg")));
    }
}

TEST_F(Backup_Restore_Test, BadUsageEndsWithStatus2AndHelpListsTheOptions)
{
    // Bad usage: both modes at once, a port with no mode, a mode without a file, an extra
    // argument, and a mode given twice.
    const QStringList usage[] = {
        {"--backup", "a.cfg", "--restore", "b.cfg"},
        {"--port", "/dev/ttyS0"},
        {"--backup"},
        {"--backup", "a.cfg", "extra"},
        {"--backup", "a.cfg", "--backup", "b.cfg"},
    };
    for (const QStringList& arguments : usage) {
        const Headless_Run run = Run(arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 2) << arguments.join(' ').toStdString();
        // Every bad usage points to --help on stderr.
        EXPECT_TRUE(run.errors.contains("--help")) << run.errors.toStdString();
    }
    const Headless_Run help = Run({"--help"});
    // --help succeeds and lists the options on stdout.
    EXPECT_EQ(help.exit_code, 0);
    for (const char* option : {"--backup <FILE.cfg>", "--restore <FILE.cfg>", "--port <P>"})
        EXPECT_TRUE(help.output.contains(QLatin1String(option))) << option;
}

}   // namespace
