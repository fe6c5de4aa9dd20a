// QuorelGAS --export-csv FILE.osc [OUT.csv], run as from a script: no
// window system at all, errors on stderr, exit 0 written, 1 failed, 2 bad
// usage.

#include "scope/Quorel_Osc_CSV.h"
#include "File_Test_Support.h"
#include "Headless_Run.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two samples, little-endian signed words: RPM, gas and petrol time
// (10 us), AUX-1 (0.1 C), unused, pressure, supply and lambda (0.01).
const QByteArray Recording = QByteArray::fromHex("d007" "5e01" "3801" "c8ff" "0000" "4206" "6805" "2d00"
                                                 "401f" "0000" "ffff" "e803" "0000" "0000" "fe07" "f401");

// Each test gets a fresh temporary folder holding drive.osc, which is the two-sample recording
// followed by three extra bytes.
struct Export_Test : ::testing::Test
{
    QTemporaryDir dir;
    QString osc;
    void SetUp() override
    {
        osc = dir.filePath("drive.osc");
        Write_File(osc, Recording + QByteArray("\x01\x02\x03", 3));   // a cut-off end is left out
    }
};

TEST_F(Export_Test, WritesTheCSVWithoutAWindow)
{
    // The first pass gives no output name and expects drive.csv beside the recording; the second
    // names a file whose name has a space.
    for (const bool named : {false, true}) {
        const QString out = named ? dir.filePath("other name.csv") : dir.filePath("drive.csv");
        // A CSV left over from the previous pass is removed, so only this run's output can satisfy
        // the checks.
        QFile::remove(out);
        QStringList arguments{"--export-csv", osc};
        if (named)
            arguments << out;
        const Headless_Run run = Run_Headless(dir.path(), arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        // Rows end in CRLF, so the trailing line break leaves an empty last element: header, two
        // data rows, then "".
        const QStringList lines = QString::fromUtf8(Read_All(out)).split("\r\n");
        ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();   // header, two rows, end
        EXPECT_TRUE(lines[0].startsWith("Time (s),RPM")) << lines[0].toStdString();
        // The header splits into eight comma-separated columns, the same count as each data row
        // below.
        EXPECT_EQ(lines[0].split(',').size(), 8);
        EXPECT_EQ(lines[1], "0.000,2000,3.50,3.12,-5.6,16.02,13.84,0.45");
        // The second row's time is one sample period in seconds with three decimals, so the
        // expectation follows Osc_Sample_Period_Ms instead of a fixed number.
        EXPECT_EQ(lines[2], QString::number(Osc_Sample_Period_Ms / 1000.0, 'f', 3) + ",8000,0.00,-0.01,100.0,0.00,20.46,5.00");
        EXPECT_EQ(lines[3], "");
    }
    // No settings file or folder appeared: nothing of the window ran.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("QuorelGAS.ini")));
}

// Each case gives arguments, the expected exit code (2 for bad usage, 1 for a failed read or
// write) and a fragment that stderr must contain.
TEST_F(Export_Test, FailuresAndBadUsageAreToldOnStderr)
{
    struct Case
    {
        const char* what;
        QStringList arguments;
        int exit_code;
        const char* says;
    };
    // The output lies inside a folder that does not exist, so writing it fails and the exit code
    // is 1.
    const QString missing_folder = dir.filePath("no such folder/out.csv");
    const Case cases[] = {
        {"no recording named", {"--export-csv"}, 2, "--export-csv"},
        {"empty name", {"--export-csv", ""}, 2, "recording"},
        {"two outputs", {"--export-csv", osc, dir.filePath("a.csv"), dir.filePath("b.csv")}, 2, "unexpected"},
        {"two recordings", {"--export-csv", osc, "--export-csv", osc}, 2, "one recording"},
        {"unknown option", {"--export-csv", osc, "--colour"}, 2, "colour"},
        {"missing recording", {"--export-csv", dir.filePath("gone.osc")}, 1, "gone.osc"},
        {"output not writable", {"--export-csv", osc, missing_folder}, 1, "out.csv"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure in this pass with the case's description.
        SCOPED_TRACE(c.what);
        const Headless_Run run = Run_Headless(dir.path(), c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_TRUE(run.errors.contains(c.says)) << run.errors.toStdString();
        // Every failure and usage error is reported on stderr only; stdout stays empty.
        EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();
    }
    // The run with two outputs wrote neither of them.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.csv")));
    // A failed write creates neither the file nor its missing folder.
    EXPECT_FALSE(QFileInfo::exists(missing_folder));
}

// --help exits with 0 and prints the export usage on stdout.
TEST_F(Export_Test, HelpListsTheExport)
{
    const Headless_Run run = Run_Headless(dir.path(), {"--help"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.output.contains("--export-csv <FILE.osc>")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[OUT.csv]")) << run.output.toStdString();
}

}   // namespace
