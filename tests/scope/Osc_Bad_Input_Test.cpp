/*
 * Tests CSV export of recordings and the handling of recordings near the size limit. Samples_Of
 * parses raw bytes on its own, and Osc_CSV_Text turns those samples into the expected text, so
 * each export from disk is compared with a text built in memory. Failing exports must name the
 * path at fault and leave an existing target untouched. A sparse file just under the word limit is
 * inspected and read by windows, then one appended sample makes it full.
 */
#include "scope/Quorel_Osc_CSV.h"
#include "scope/Quorel_Osc_File.h"

#include "File_Test_Support.h"
#include "Osc_Test_Bytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Cuts bytes into whole samples of Osc_Sample::Bytes each and drops a cut sample at the end, so
// 9000 samples plus 5 stray bytes give 9000.
std::vector<Osc_Sample> Samples_Of(const QByteArray& bytes)
{
    std::vector<Osc_Sample> out;
    for (qsizetype i = 0; i + Osc_Sample::Bytes <= bytes.size(); i += Osc_Sample::Bytes)
        out.push_back(Osc_Sample::From_Bytes(bytes.constData() + i));
    return out;
}

// The export goes through a recording piece by piece; the text is the same
// as that of the whole recording at once, across every piece's border.
TEST(Osc_CSV, TheExportOfLongRecordingsIsTheirWholeText)
{
    struct Case
    {
        const char* what;
        QByteArray first;
        QByteArray second;   // empty: one recording
    };
    const Case cases[] = {
        {"one short", Counting_Recording(7), {}},
        {"one of several pieces, cut sample at the end", Counting_Recording(9000, -4000, 33) + QByteArray(5, '\7'), {}},
        {"two, the second longer", Counting_Recording(4096), Counting_Recording(4097, 100)},
        {"two, the first longer", Counting_Recording(8200, 7), Counting_Recording(1)},
        {"one empty", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QStringList paths{dir.filePath("a.osc")};
        Write_File(paths[0], c.first);
        std::vector<std::vector<Osc_Sample>> samples{Samples_Of(c.first)};
        if (!c.second.isEmpty()) {
            paths << dir.filePath("b.osc");
            Write_File(paths[1], c.second);
            samples.push_back(Samples_Of(c.second));
        }
        const QString out = dir.filePath("out.csv");
        const Osc_CSV_Result result = Osc_Export_CSV(paths, out);
        ASSERT_TRUE(result.Ok) << c.what << ": " << result.Error.toStdString();
        // With two recordings the row count follows the longer one: 4096 and 4097 samples give
        // 4097 rows.
        const qint64 rows = qint64(std::max(samples.front().size(), samples.back().size()));
        EXPECT_EQ(result.Rows, rows) << c.what;
        const QByteArray whole = Osc_CSV_Text(samples);
        EXPECT_EQ(Read_All(out), whole) << c.what;
        // The text has exactly one line more than it has rows, so no row is lost or doubled at a
        // piece's border.
        EXPECT_EQ(whole.count('\n'), rows + 1) << c.what;
        QString error;
        // The overload that reads the paths itself must give the same text and leave the error
        // empty.
        EXPECT_EQ(Osc_CSV_Text(paths, &error), whole) << c.what;
        EXPECT_TRUE(error.isEmpty()) << c.what;
    }
}

TEST(Osc_CSV, AnExportThatFailsLeavesTheOldFileAndNamesTheCulprit)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.csv");
    // The target already holds text, and every failing case below must leave it as it is.
    Write_File(out, "old");
    Write_File(dir.filePath("a.osc"), Counting_Recording(3));
    struct Case
    {
        const char* what;
        QStringList inputs;
        QString target;
        QString named;
    };
    const Case cases[] = {
        {"missing recording", {dir.filePath("none.osc")}, out, dir.filePath("none.osc")},
        {"a folder as the recording", {dir.path()}, out, dir.path()},
        {"no place to write", {dir.filePath("a.osc")}, dir.filePath("no/such/folder.csv"), dir.filePath("no/such/folder.csv")},
    };
    for (const Case& c : cases) {
        const Osc_CSV_Result result = Osc_Export_CSV(c.inputs, c.target);
        EXPECT_FALSE(result.Ok) << c.what;
        // The error begins with the path at fault, whether that is an input or the target.
        EXPECT_TRUE(result.Error.startsWith(c.named)) << c.what << ": " << result.Error.toStdString();
    }
    EXPECT_EQ(Read_All(out), "old");
}

// A recording just short of the largest size (some 268 million samples,
// made sparse here) opens and is read window by window: nothing reads it
// whole. One more sample makes it full, and it is refused.
TEST(Osc_File_Bad_Input, ARecordingNearTheLargestSizeIsReadByWindows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.osc");
    // A sample is Osc_Sample::Words 16-bit words, so removing one sample's words and doubling
    // leaves a byte size 16 bytes below the limit.
    const qint64 largest = (Osc_Max_Words - Osc_Sample::Words) * 2;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing leaves a zero-filled hole, and the one real sample fills the last 16 bytes, so
        // the file is exactly largest bytes long.
        ASSERT_TRUE(file.resize(largest - 16));
        ASSERT_TRUE(file.seek(largest - 16));
        ASSERT_EQ(file.write(Sample_Bytes({7000, 1, 2, 3, 0, 5, 6, 7})), 16);
    }
    const Osc_File_Info info = Osc_Inspect(path);
    ASSERT_TRUE(info.Opened) << info.Error.toStdString();
    EXPECT_FALSE(info.Full());
    EXPECT_EQ(info.Samples, largest / 16);
    std::vector<Osc_Sample> window;
    // Asking for 1000 samples two before the end yields only two: the zero-filled one and the
    // written one with 7000 in its first word.
    ASSERT_TRUE(Osc_Read_Window(path, info.Samples - 2, 1000, window));
    ASSERT_EQ(window.size(), 2u);
    EXPECT_EQ(window[0].Word[0], 0);
    EXPECT_EQ(window[1].Word[0], 7000);
    ASSERT_TRUE(Osc_Read_Window(path, info.Samples, 1000, window));
    EXPECT_TRUE(window.empty());

    {
        QFile file(path);
        // Appending one sample brings the file to the full word limit.
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(Sample_Bytes({1, 1, 1, 1, 0, 1, 1, 1})), 16);
    }
    EXPECT_TRUE(Osc_Inspect(path).Full());
    const Osc_CSV_Result refused = Osc_Export_CSV({path}, dir.filePath("huge.csv"));
    EXPECT_FALSE(refused.Ok);
    EXPECT_TRUE(refused.Error.contains("full")) << refused.Error.toStdString();
    // A refused export creates no output file.
    EXPECT_FALSE(QFile::exists(dir.filePath("huge.csv")));
}

} // namespace
