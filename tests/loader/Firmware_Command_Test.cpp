// QuorelGAS --check-firmware FILE.hex, as support staff run it: no window
// system, the findings on stdout, exit 0 taken, 1 refused, 2 bad usage.

#include "loader/Quorel_Firmware_Image.h"
#include "File_Test_Support.h"
#include "Headless_Run.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The check as support staff run it.
Headless_Run Check(const QString& folder, const QStringList& arguments)
{
    // Runs the program without a window system in the given folder, so bare file names in the
    // arguments resolve there. A run that never finished is flagged, but its result is still
    // returned, and the case's own checks run on it too.
    Headless_Run run = Run_Headless(folder, arguments);
    EXPECT_TRUE(run.finished);
    return run;
}

}   // namespace

TEST(Firmware_Command, Reports_And_Judges_Files)
{
    QTemporaryDir dir;
    // Nine records are asked for; with the information record, the check reports "Records: 10".
    const QByteArray good = Firmware::Make_Image(0x56, "4.21", 9);
    QByteArray bad = good;
    // Flipping the lowest bit of the last byte breaks the last record's sum and nothing else, so
    // every earlier record still passes.
    bad[good.size() - 1] = char(bad[good.size() - 1] ^ 1);
    Write_File(dir.path() + "/good.hex", good);
    Write_File(dir.path() + "/bad.hex", bad);
    // A zero-byte file is refused as empty, not as a bad record or a missing version.
    Write_File(dir.path() + "/empty.hex", QByteArray());
    // No image is that large: refused unread.
    Write_File(dir.path() + "/huge.hex", good + QByteArray(Firmware::Max_Image_Bytes, '\0'));

    // Each expected entry is searched for anywhere in stdout, so an entry may be a whole line or
    // only part of one, such as "(checksum)".
    struct Case { QStringList args; int exit_code; QStringList lines; };
    // The three version cases show the range following the ECU version given: 4.19 gives 4.10 to
    // 4.99, so 4.21 passes, while 6.19 gives 6.10 to 6.99 and refuses it. A "--chip" value is read
    // as hex, so "56" is 0x56 and "57" makes the loader disagree with the file.
    const Case cases[] = {
        {{"--check-firmware", "good.hex"}, 0,
         {"Chip: 0x56", "Records: 10", "Version: 4.21 (421)", "Name: QGstreamLG4", "Result: accepted"}},
        {{"--check-firmware", "good.hex", "--ecu-version", "4.19", "--chip", "56"}, 0, {"Result: accepted"}},
        {{"--check-firmware", "good.hex", "--ecu-version", "6.19"}, 1,
         {"Result: refused (version outside 6.10 ... 6.99)"}},
        {{"--check-firmware", "good.hex", "--chip", "57"}, 1, {"Chip: 0x56 (loader 0x57)", "refused (wrong chip)"}},
        {{"--check-firmware", "bad.hex"}, 1, {"First bad record: 10 at offset", "(checksum)", "refused (bad record)"}},
        {{"--check-firmware", "empty.hex"}, 1, {"refused (empty file)"}},
        {{"--check-firmware", "huge.hex"}, 1,
         {QStringLiteral("Size: %1 bytes").arg(good.size() + Firmware::Max_Image_Bytes),
          QStringLiteral("Result: refused (file too large: more than %1 bytes)").arg(Firmware::Max_Image_Bytes)}},
    };
    for (const Case& c : cases) {
        const Headless_Run run = Check(dir.path(), c.args);
        // On failure this prints the arguments and stderr, so a wrong exit code shows which case
        // it was and why.
        EXPECT_EQ(run.exit_code, c.exit_code) << c.args.join(' ').toStdString() << run.errors.toStdString();
        for (const QString& line : c.lines)
            EXPECT_TRUE(run.output.contains(line)) << line.toStdString() << "\n" << run.output.toStdString();
    }
}

TEST(Firmware_Command, Bad_Usage_And_Help)
{
    QTemporaryDir dir;
    Write_File(dir.path() + "/good.hex", Firmware::Make_Image(0x56, "4.21", 2));
    // Each of these must be bad usage: no file name, a file that does not exist, a version that is
    // not a number, a chip beyond one byte, and a second file name.
    for (const QStringList& args : {QStringList{"--check-firmware"}, QStringList{"--check-firmware", "none.hex"},
                                    QStringList{"--check-firmware", "good.hex", "--ecu-version", "four"},
                                    QStringList{"--check-firmware", "good.hex", "--chip", "1FF"},
                                    QStringList{"--check-firmware", "good.hex", "extra.hex"}}) {
        const Headless_Run run = Check(dir.path(), args);
        EXPECT_EQ(run.exit_code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(run.errors.isEmpty());
        // Bad usage writes only to stderr; stdout stays empty, so no partial findings can be read
        // as a result.
        EXPECT_TRUE(run.output.isEmpty());
    }
    const Headless_Run help = Check(dir.path(), {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    // Help must name every option, including "--no-version-control", which no case above uses.
    for (const char* option : {"--check-firmware", "--ecu-version", "--chip", "--no-version-control"})
        EXPECT_TRUE(help.output.contains(option)) << option;
}
