// The recording file format both ways, short and odd files, windows that
// never read past the end, and the recorder writing as it runs.

#include "scope/Quorel_Osc_File.h"
#include "scope/Quorel_Osc_Recorder.h"

#include "File_Test_Support.h"
#include "core/File_Size_Limit.h"
#include "core/Quorel_Live_Data.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/fsuid.h>

#include <gtest/gtest.h>

namespace {

// Two samples as a reader elsewhere would write them: eight little-endian
// signed words each.
const QByteArray Fixture = QByteArray::fromHex("d007" "5e01" "3801" "c8ff" "0000" "4206" "6805" "2d00"
                                               "401f" "0000" "ffff" "e803" "0000" "0000" "fe07" "f401");

// Builds a test sample whose word w holds n × 10 + w, except the TempAUX2 word, which stays 0;
// Sample(3) gives 30, 31, 32, 33 and so on. Each n gives different words, so a shifted or repeated
// sample shows up in an equality check.
Osc_Sample Sample(int n)
{
    Osc_Sample s;
    for (int w = 0; w < Osc_Sample::Words; ++w)
        s.Word[size_t(w)] = w == Osc_Sample::TempAUX2 ? 0 : qint16(n * 10 + w);
    return s;
}

TEST(Osc_File_Format, FixtureBytesBothWays)
{
    // Each sample is 16 bytes, so the second starts at offset 16, and converting both back must
    // give the fixture byte for byte.
    const Osc_Sample a = Osc_Sample::From_Bytes(Fixture.constData());
    const Osc_Sample b = Osc_Sample::From_Bytes(Fixture.constData() + 16);
    EXPECT_EQ(a.Word, (std::array<qint16, 8>{2000, 350, 312, -56, 0, 1602, 1384, 45}));
    EXPECT_EQ(b.Word, (std::array<qint16, 8>{8000, 0, -1, 1000, 0, 0, 2046, 500}));
    EXPECT_EQ(a.To_Bytes() + b.To_Bytes(), Fixture);
    // The values as the page and the CSV show them.
    EXPECT_EQ(Channel_Text(int(Osc_Channel::Gas), a, true), "3.50");
    EXPECT_EQ(Channel_Text(int(Osc_Channel::AUX1), a, true), "-5.6");
    EXPECT_EQ(Channel_Text(int(Osc_Channel::Pressure), a, true), "16.02");
    EXPECT_EQ(Channel_Text(int(Osc_Channel::RPM), b, true), "8000");
}

TEST(Osc_File_Format, LiveValuesGiveTheirLow16Bits)
{
    Live_Data_Record live;
    live.RPM = 3120;
    live.Gas_Mean10 = 512;
    live.Petrol_Mean10 = 498;
    live.TempAUX1 = -123;
    live.TempAUX2 = 77;   // never written
    live.PressInject = 70000;   // beyond 16 bits: its low word
    live.Power = 1380;
    live.Lambda = 45;
    const Osc_Sample s = Osc_Sample::From_Live(live);
    // 70000 & 0xFFFF is 4464, the word that From_Live keeps for PressInject.
    EXPECT_EQ(s.Word, (std::array<qint16, 8>{3120, 512, 498, -123, 0, qint16(70000 & 0xFFFF), 1380, 45}));
}

TEST(Osc_File_Read, WholeSamplesOnlyAndNeverPastTheEnd)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* what;
        QByteArray bytes;
        qint64 samples;
        int tail;
    };
    QByteArray three_hundred;
    for (int n = 0; n < 300; ++n)
        three_hundred += Sample(n).To_Bytes();
    // Samples are the whole 16-byte blocks and Tail_Bytes the rest: 4808 bytes are 300 samples
    // with 8 bytes over, and 8 bytes alone are no sample.
    const Case cases[] = {
        {"empty", {}, 0, 0},
        {"fixture", Fixture, 2, 0},
        {"4800 bytes", three_hundred, 300, 0},
        {"4808 bytes", three_hundred + QByteArray(8, 'x'), 300, 8},
        {"half a sample", QByteArray(8, 'x'), 0, 8},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.what) + ".osc");
        Write_File(path, c.bytes);
        const Osc_File_Info info = Osc_Inspect(path);
        ASSERT_TRUE(info.Opened) << c.what;
        EXPECT_EQ(info.Samples, c.samples) << c.what;
        EXPECT_EQ(info.Tail_Bytes, c.tail) << c.what;
        EXPECT_FALSE(info.Full());
        std::vector<Osc_Sample> all;
        EXPECT_TRUE(Osc_Read_Window(path, 0, 1000, all)) << c.what;
        EXPECT_EQ(qint64(all.size()), c.samples) << c.what;
        // A window from the last sample holds one; from beyond it none.
        std::vector<Osc_Sample> last;
        // For the empty file the start is -1, and the window must still hold nothing.
        Osc_Read_Window(path, c.samples - 1, 101, last);
        EXPECT_EQ(last.size(), c.samples ? 1u : 0u) << c.what;
        // The vector starts with a sample, so the check proves that the read clears it rather than
        // merely adding nothing.
        std::vector<Osc_Sample> beyond{Sample(1)};
        EXPECT_TRUE(Osc_Read_Window(path, c.samples, 101, beyond));
        EXPECT_TRUE(beyond.empty()) << c.what;
    }
    std::vector<Osc_Sample> window;
    // From 250 with room for 101, only the 50 remaining whole samples come back; the 8 tail bytes
    // are never read as a sample.
    Osc_Read_Window(dir.filePath("4808 bytes.osc"), 250, 101, window);
    ASSERT_EQ(window.size(), 50u);
    EXPECT_EQ(window.front(), Sample(250));
    EXPECT_EQ(window.back(), Sample(299));

    const Osc_File_Info missing = Osc_Inspect(dir.filePath("none.osc"));
    EXPECT_FALSE(missing.Opened);
    EXPECT_FALSE(missing.Error.isEmpty());
    EXPECT_FALSE(Osc_Inspect(dir.path()).Opened);   // a folder is no recording
}

TEST(Osc_File_Read, ADeviceWindowIsTheSameAsAFileWindow)
{
    QByteArray bytes = Fixture;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    std::vector<Osc_Sample> out;
    // Starting at sample 1 with room for 5 gives only the fixture's second sample, as a file
    // window would.
    EXPECT_TRUE(Osc_Read_Window(buffer, 1, 5, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Word[Osc_Sample::RPM], 8000);
}

TEST(Osc_File_Read, GarbageIsToldApartFromLiveData)
{
    std::vector<Osc_Sample> live;
    for (int n = 0; n < 50; ++n)
        live.push_back(Sample(n));
    EXPECT_EQ(Osc_Plausible_Count(live), 50);
    std::vector<Osc_Sample> text;
    const QByteArray words = QByteArray("This is a letter, not a recording of an engine at all!").repeated(20);
    // The text is cut into 16-byte samples the way a file would be, and fewer than half of them
    // may pass as plausible.
    for (int i = 0; i + 16 <= words.size(); i += 16)
        text.push_back(Osc_Sample::From_Bytes(words.constData() + i));
    EXPECT_LT(Osc_Plausible_Count(text) * 2, int(text.size()));
}

TEST(Osc_File_Read, AFileOfTheWordLimitIsFull)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.osc");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sparse: no disk space is used.
    ASSERT_TRUE(file.resize(Osc_Max_Words * 2));
    file.close();
    EXPECT_TRUE(Osc_Inspect(path).Full());
    // Sixteen bytes, one sample, below the limit the file is no longer full.
    ASSERT_TRUE(QFile(path).resize(Osc_Max_Words * 2 - 16));
    EXPECT_FALSE(Osc_Inspect(path).Full());
}

// ------------------------------------------------------------------ recorder

struct Recorder_Rig
{
    QTemporaryDir dir;
    // The recorder takes its time from this clock, which the tests move forward with Advance.
    Virtual_Clock clock;
    Osc_Recorder recorder{clock};
    // Collects each Failed signal, stored as the word full when its flag is set and as its text
    // otherwise.
    QStringList failures;
    Recorder_Rig()
    {
        QObject::connect(&recorder, &Osc_Recorder::Failed, [this](const QString& text, bool full) {
            failures << (full ? QStringLiteral("full") : text);
        });
    }
    QString Path(const char* name = "rec.osc") const { return dir.filePath(QLatin1String(name)); }
};

TEST(Osc_Recorder, SamplesReachTheFileWithinASecondAndTheTailAtTheEnd)
{
    Recorder_Rig rig;
    ASSERT_TRUE(rig.recorder.Begin(rig.Path(), false));
    // 12 samples a second, as the link polls.
    for (int n = 0; n < 12; ++n) {
        rig.recorder.Record_Sample(Sample(n));
        rig.clock.Advance(80);
    }
    // After twelve steps of 80 ms, 960 ms in all, nothing has been written yet.
    EXPECT_EQ(Read_All(rig.Path()).size(), 0);
    // The next 40 ms reach one second, and all twelve samples, 192 bytes, are written.
    rig.clock.Advance(40);
    EXPECT_EQ(Read_All(rig.Path()).size(), 12 * 16);   // a second has passed: written
    for (int n = 12; n < 17; ++n)
        rig.recorder.Record_Sample(Sample(n));
    EXPECT_EQ(Read_All(rig.Path()).size(), 12 * 16);
    // End writes the five samples still waiting, ends the recording and stops the flush timer.
    rig.recorder.End();
    QByteArray expected;
    for (int n = 0; n < 17; ++n)
        expected += Sample(n).To_Bytes();
    EXPECT_EQ(Read_All(rig.Path()), expected);
    EXPECT_FALSE(rig.recorder.Active());
    EXPECT_FALSE(rig.recorder.Timer_OSC_Flush.Enabled());
    // After the end nothing more is taken.
    rig.recorder.Record_Sample(Sample(99));
    rig.clock.Advance(2000);
    EXPECT_EQ(Read_All(rig.Path()), expected);
}

TEST(Osc_Recorder, AHundredWaitingSamplesAreWrittenAtOnce)
{
    Recorder_Rig rig;
    ASSERT_TRUE(rig.recorder.Begin(rig.Path(), false));
    for (int n = 0; n < 150; ++n)
        rig.recorder.Record_Sample(Sample(n));
    // No time passes, so only the count forces a write: at a hundred waiting samples 1600 bytes go
    // out, and the remaining 50 stay buffered.
    EXPECT_EQ(Read_All(rig.Path()).size(), 100 * 16);
    EXPECT_EQ(rig.recorder.Buffered(), 50);
}

TEST(Osc_Recorder, AppendKeepsWhatIsThereNewStartsEmpty)
{
    Recorder_Rig rig;
    const QByteArray old = Fixture + QByteArray("\x01\x02\x03", 3);   // cut short in its last sample
    Write_File(rig.Path(), old);
    // Appending to a file whose last sample is cut drops the three stray bytes before the new
    // sample goes on.
    ASSERT_TRUE(rig.recorder.Begin(rig.Path(), true));
    rig.recorder.Record_Sample(Sample(1));
    rig.recorder.End();
    // The incomplete bytes were no sample; the new one follows the whole ones.
    EXPECT_EQ(Read_All(rig.Path()), Fixture + Sample(1).To_Bytes());

    // Starting without append empties the file at once, before any sample is recorded.
    ASSERT_TRUE(rig.recorder.Begin(rig.Path(), false));
    EXPECT_EQ(Read_All(rig.Path()), QByteArray());
    rig.recorder.Record_Sample(Sample(2));
    rig.recorder.End();
    EXPECT_EQ(Read_All(rig.Path()), Sample(2).To_Bytes());
}

TEST(Osc_Recorder, AFullDiskEndsTheRecordingWithTheSystemsText)
{
    Recorder_Rig rig;
    // /dev/full opens but fails every write with the system's no-space error, so the failure shows
    // at the first flush one second later.
    ASSERT_TRUE(rig.recorder.Begin("/dev/full", true));
    rig.recorder.Record_Sample(Sample(1));
    rig.clock.Advance(1000);
    // The failure is reported once and ends the recording.
    ASSERT_EQ(rig.failures.size(), 1);
    EXPECT_TRUE(rig.failures[0].contains("space", Qt::CaseInsensitive)) << rig.failures[0].toStdString();
    EXPECT_FALSE(rig.recorder.Active());
}

TEST(Osc_Recorder, AFileThatCannotGrowKeepsItsWholeSamples)
{
    Recorder_Rig rig;
    ASSERT_TRUE(rig.recorder.Begin(rig.Path(), false));
    for (int n = 0; n < 5; ++n)
        rig.recorder.Record_Sample(Sample(n));
    // Five samples are flushed first, so the file holds 80 whole bytes before the limit is set.
    ASSERT_TRUE(rig.recorder.Flush());
    const QByteArray before = Read_All(rig.Path());
    {
        // Room for half a sample more: the write breaks off in the middle.
        const File_Size_Limit limit(before.size() + 8);
        ASSERT_TRUE(limit.Ok());
        for (int n = 5; n < 9; ++n)
            rig.recorder.Record_Sample(Sample(n));
        // Four waiting samples need 64 bytes but only 8 fit, so the flush fails, and the check
        // after the block shows the file kept its 80 bytes without the half-written sample.
        EXPECT_FALSE(rig.recorder.Flush());
    }
    ASSERT_EQ(rig.failures.size(), 1);
    EXPECT_FALSE(rig.failures[0].isEmpty());
    EXPECT_EQ(Read_All(rig.Path()), before);
}

// Runs a block with the file rights of an ordinary user, so that a folder
// without write permission refuses even when the tests run as root.
template <typename F> void As_Ordinary_User(F f)
{
    // setfsuid returns the previous file-system user id, which is restored after the block runs.
    const int old = setfsuid(65534);
    f();
    setfsuid(old);
}

TEST(Osc_Recorder, AReadOnlyFolderRefusesWithTheSystemsText)
{
    Recorder_Rig rig;
    const QString folder = rig.dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/rec.osc";
    // Writing starts while the folder is writable.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    ASSERT_TRUE(rig.recorder.Begin(path, false));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions(0x6666)));
    rig.recorder.Record_Sample(Sample(1));
    // One sample reaches the file while writing is still allowed.
    ASSERT_TRUE(rig.recorder.Flush());
    // Then the folder and the file become read-only.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther));
    As_Ordinary_User([&]() {
        rig.recorder.Record_Sample(Sample(2));
        // A second later the flush tries to write Sample(2) with ordinary rights and must fail
        // with a permission-denied text.
        rig.clock.Advance(1000);
        // A new recording there is refused at once.
        Osc_Recorder other(rig.clock);
        EXPECT_FALSE(other.Begin(folder + "/new.osc", false));
        EXPECT_TRUE(other.Error().contains("denied", Qt::CaseInsensitive)) << other.Error().toStdString();
    });
    ASSERT_EQ(rig.failures.size(), 1);
    EXPECT_TRUE(rig.failures[0].contains("denied", Qt::CaseInsensitive)) << rig.failures[0].toStdString();
    // The sample written earlier is still there, and nothing from the failed flush was added.
    EXPECT_EQ(Read_All(path), Sample(1).To_Bytes());   // still readable
    // Write rights come back so the temporary folder and its file can be removed when the rig is
    // destroyed.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
}

TEST(Osc_Recorder, AFullFileTakesNoMoreAndSaysSo)
{
    Recorder_Rig rig;
    QFile file(rig.Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A sparse file exactly at the word limit, which Osc_Inspect counts as full.
    ASSERT_TRUE(file.resize(Osc_Max_Words * 2));
    file.close();
    ASSERT_TRUE(rig.recorder.Begin(rig.Path(), true));
    rig.recorder.Record_Sample(Sample(1));
    // Begin in append mode succeeds, but the flush refuses the sample, reports full once and
    // leaves the size at the limit.
    EXPECT_FALSE(rig.recorder.Flush());
    EXPECT_EQ(rig.failures, QStringList{"full"});
    EXPECT_EQ(QFileInfo(rig.Path()).size(), Osc_Max_Words * 2);
}

} // namespace
