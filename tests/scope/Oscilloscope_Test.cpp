// The oscilloscope with the program around it, on the simulated ECU and the
// virtual clock: live points, recordings started and stopped as from the
// tab, what a lost link or the end of the program leaves in the file, and
// recordings loaded back, scrolled and compared.

#include "scope/Quorel_Oscilloscope.h"
#include "scope/Quorel_Osc_CSV.h"
#include "scope/Quorel_Osc_File.h"
#include "language/Quorel_Text.h"

#include "File_Test_Support.h"
#include "Replace_Owner.h"
#include "scope/Osc_Test_Bytes.h"
#include "link/Connect_Rig.h"

#include <QDir>
#include <QFileInfo>

#include <sys/fsuid.h>

#include <gtest/gtest.h>

namespace {

// A reader of recordings of its own: eight little-endian signed 16-bit
// words a sample, a trailing part ignored.
std::vector<std::array<int, 8>> Read_Recording(const QString& path)
{
    // Reading the file stops at the last whole 16-byte sample: 20 samples plus 5 bytes read as 20
    // samples.
    const QByteArray bytes = Read_All(path);
    std::vector<std::array<int, 8>> out;
    for (int i = 0; i + 16 <= bytes.size(); i += 16) {
        std::array<int, 8> s{};
        for (int w = 0; w < 8; ++w) {
            const auto lo = quint8(bytes[i + 2 * w]), hi = quint8(bytes[i + 2 * w + 1]);
            // Each word is low byte first and read as signed; bytes 0xFF 0xFF give -1.
            s[size_t(w)] = qint16(quint16(lo | hi << 8));
        }
        out.push_back(s);
    }
    return out;
}

// The words a recorded sample should hold for a decoded live record: word 4 is 0 and each value is
// cut to a signed 16-bit word.
std::array<int, 8> Words_Of(const Live_Data_Record& d)
{
    return {qint16(d.RPM),         qint16(d.Gas_Mean10), qint16(d.Petrol_Mean10), qint16(d.TempAUX1), 0,
            qint16(d.PressInject), qint16(d.Power),      qint16(d.Lambda)};
}

// The rig connected to a simulated engine on its drive cycle, the
// oscilloscope's dialogs answered by the test.
struct Scope_Rig : Connect_Rig
{
    // References the oscilloscope of the rig's program context, which the test steers directly
    // instead of through the tab.
    Oscilloscope& scope = context->Scope;
    QString chosen;                                     // what the file dialog returns
    // Answer to the yes/no/cancel question, changed by tests before pressing Record.
    Osc_Dialogs::Answer answer = Osc_Dialogs::Answer::Yes;
    // Each question asked, in order, so tests can count them.
    QStringList questions;
    QString dialog_folder, dialog_name;   // where the last file dialog opened
    // Copies of the live record made at each decode while keep_decodes is true; the file is
    // compared against them.
    std::vector<Live_Data_Record> decoded;              // every live decode
    bool keep_decodes = false;

    Scope_Rig()
    {
        // Records where and under what name the dialog opened, then returns chosen, or nullopt
        // when it is empty.
        Replace_Owner(scope.Dialogs.Choose_OSC_File,
                      [this](const QString& folder, const QString& name, bool) -> std::optional<QString> {
                          dialog_folder = folder;
                          dialog_name = name;
                          if (chosen.isEmpty())
                              return std::nullopt;
                          return chosen;
                      });
        Replace_Owner(scope.Dialogs.Ask_Yes_No_Cancel, [this](const QString& q) {
            questions << q;
            return answer;
        });
        // Every live decode is copied only while keep_decodes is set, so decodes before the
        // recording do not count.
        QObject::connect(&context->Monitor.Live, &Live_Decoder::Live_Sample_Decoded, [this]() {
            if (keep_decodes)
                decoded.push_back(context->Live_Data);
        });
    }

    QString File(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Connected and the ECU's data read: the ECU's controls are on.
    bool Ready()
    {
        // Connected and Start enabled within 30 s of virtual time.
        return Connect() && clock.Advance_Until([this]() { return scope.Start_Enabled(); }, 30000);
    }

    // Connected, the engine driving, recording armed and running.
    void Start_Recording(const QString& path)
    {
        // An ASSERT here returns only from this helper; tests that call it go on even after a
        // failed setup.
        ASSERT_TRUE(Ready());
        ecu->Set_Drive_Cycle(true);
        chosen = path;
        // Record before Start, with chosen set: arming asks for the file, and only an armed
        // recording begins writing at Start.
        scope.Record(true);
        ASSERT_TRUE(scope.Record_Armed());
        // Decodes are kept from here on, just before Start, so each sample of the file has a
        // matching decode.
        keep_decodes = true;
        scope.Start_Stop(true);
        ASSERT_TRUE(scope.Recording());
    }

    // Every decode since the start, as words.
    std::vector<std::array<int, 8>> Decoded_Words() const
    {
        std::vector<std::array<int, 8>> out;
        for (const Live_Data_Record& d : decoded)
            out.push_back(Words_Of(d));
        return out;
    }
};

// Starting and stopping the recording as the tab does leaves one sample for each decode, with the
// decoded values, up to and including the last one before the stop.
TEST(Oscilloscope_Recording, StartedAndStoppedFromTheTabHoldsEverySampleUpToTheStop)
{
    Scope_Rig rig;
    const QString path = rig.File("drive.osc");
    rig.Start_Recording(path);
    const qint64 started = rig.clock.Now_Ms();
    // Stopped between two writes of the running recording.
    rig.clock.Advance(30500);
    const qint64 polls = qint64(rig.decoded.size());
    rig.scope.Start_Stop(false);
    rig.keep_decodes = false;

    const auto file = Read_Recording(path);
    // One sample for every decode while it ran, with the values decoded,
    // the last one included.
    ASSERT_EQ(file.size(), size_t(polls));
    EXPECT_EQ(file, rig.Decoded_Words());
    // The polling rate: as many samples as answers while it ran.
    const auto answers = std::count_if(rig.answer_times.begin(), rig.answer_times.end(),
                                       [&](qint64 t) { return t > started; });
    EXPECT_GE(qint64(answers), polls);
    // More than 150 samples in 30 s: at least five polls a second.
    EXPECT_GT(polls, 30 * 5) << "at least five polls a second";
    // The engine moved: the file is no flat line.
    std::set<int> rpms;
    for (const auto& s : file)
        rpms.insert(s[0]);
    EXPECT_GT(rpms.size(), size_t(10));
    // One live point per receive event, scrolled at the capacity.
    EXPECT_EQ(rig.scope.Trace(0).Last(), rig.scope.Time().C);
}

// While running, the file trails the decodes by at most 20 samples at each second of virtual time.
TEST(Oscilloscope_Recording, SamplesReachTheFileWithinASecondWhileRunning)
{
    Scope_Rig rig;
    const QString path = rig.File("live.osc");
    rig.Start_Recording(path);
    // Checked after each of the first five seconds.
    for (int second = 0; second < 5; ++second) {
        rig.clock.Advance(1000);
        const size_t decoded = rig.decoded.size();
        const size_t in_file = Read_Recording(path).size();
        // Everything but the samples of the last second is in the file.
        EXPECT_LE(in_file, decoded);
        // At most 20 decodes may still wait in the buffer.
        EXPECT_GE(in_file + 20, decoded) << "second " << second;
        EXPECT_GT(in_file, size_t(0));
    }
}

// When the ECU falls silent, the port vanishes, or the program context is destroyed, the file ends
// up holding every decode of the recording.
TEST(Oscilloscope_Recording, ALostLinkOrTheEndOfTheProgramKeepsEverySample)
{
    struct Case
    {
        const char* what;
        std::function<void(Scope_Rig&)> end;
    };
    const Case cases[] = {
        {"the ECU falls silent",
         [](Scope_Rig& rig) {
             rig.Silence(true);
             // The link must drop within 30 s, stopping the oscilloscope and turning Start off.
             ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.context->Link.ECU_Connected; }, 30000));
             EXPECT_FALSE(rig.scope.Running());
             EXPECT_FALSE(rig.scope.Start_Enabled());
         }},
        {"the port goes",
         [](Scope_Rig& rig) {
             rig.port->Set_Present(false);
             // Only this case does not assert that the link dropped in time; the running state is
             // checked either way.
             rig.clock.Advance_Until([&]() { return !rig.context->Link.ECU_Connected; }, 30000);
             EXPECT_FALSE(rig.scope.Running());
         }},
        {"the program ends", [](Scope_Rig& rig) { rig.context.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scope_Rig rig;
        const QString path = rig.File("end.osc");
        // The file as the link goes, and what was decoded until then.
        std::optional<std::pair<size_t, size_t>> at_loss;
        const auto lost = [&]() {
            if (!at_loss)
                at_loss = {Read_Recording(path).size(), rig.decoded.size()};
        };
        QObject::connect(&rig.context->Link.Events, &Link_Events::Port_Lost, lost);
        QObject::connect(&rig.context->Link.Events, &Link_Events::Disconnected, lost);
        rig.Start_Recording(path);
        // A little past a whole second: samples wait in the buffer.
        rig.clock.Advance(3500);
        ASSERT_LT(Read_Recording(path).size(), rig.decoded.size());
        c.end(rig);
        rig.keep_decodes = false;
        // Compared only if a loss signal fired; when it did, the file was already complete at that
        // moment.
        if (at_loss) {
            EXPECT_EQ(at_loss->first, at_loss->second) << "written when the link went";
        }
        EXPECT_EQ(Read_Recording(path), rig.Decoded_Words());
        EXPECT_GT(rig.decoded.size(), size_t(10));
    }
}

// Onto an existing recording, Yes starts a new file, No appends after the old samples, and Cancel
// arms nothing and leaves the old file whole.
TEST(Oscilloscope_Recording, AnExistingFileIsReplacedOrAppendedAsAnswered)
{
    // The old file: seven samples whose RPM words are 0 to 6.
    const QByteArray old = Counting_Recording(7, 0, 50);
    struct Case
    {
        Osc_Dialogs::Answer answer;
        bool armed;
        // With No, the first seven samples of the file are still RPM 0 to 6.
        qint64 kept;   // samples of the old file at the start of the new one
    };
    for (const Case c : {Case{Osc_Dialogs::Answer::Yes, true, 0}, Case{Osc_Dialogs::Answer::No, true, 7},
                         Case{Osc_Dialogs::Answer::Cancel, false, 7}}) {
        Scope_Rig rig;
        const QString path = rig.File("old.osc");
        Write_File(path, old);
        ASSERT_TRUE(rig.Ready());
        rig.chosen = path;
        rig.answer = c.answer;
        rig.scope.Record(true);
        // Exactly one question is asked when arming onto an existing file.
        ASSERT_EQ(rig.questions.size(), 1);
        EXPECT_EQ(rig.scope.Record_Armed(), c.armed);
        rig.keep_decodes = true;
        rig.scope.Start_Stop(true);
        rig.clock.Advance(2000);
        rig.scope.Start_Stop(false);
        const auto file = Read_Recording(path);
        const auto old_samples = Read_Recording(rig.File("old.osc")).size();
        ASSERT_GE(old_samples, size_t(c.kept));
        for (qint64 i = 0; i < c.kept; ++i)
            EXPECT_EQ(file[size_t(i)][0], i);
        // A recording that was not armed adds nothing, so with Cancel the file stays at seven
        // samples.
        const size_t added = c.armed ? rig.decoded.size() : 0;
        EXPECT_EQ(file.size(), size_t(c.kept) + added);
        // The choice is remembered in the settings, and in their file at once.
        EXPECT_EQ(rig.context->App_Settings.OSC_File_Name, "old.osc");
        // The settings file is written at the time of the choice, holding both the file name and
        // the folder's absolute path.
        const QByteArray ini = Read_All(rig.dir.filePath("QuorelGAS.ini"));
        EXPECT_TRUE(ini.contains("OSC_File_Name") && ini.contains("old.osc")) << ini.toStdString();
        EXPECT_TRUE(ini.contains("OSC_File_Path") && ini.contains(QDir(rig.dir.path()).absolutePath().toUtf8()));
        EXPECT_EQ(QDir(rig.context->App_Settings.OSC_File_Path), QDir(rig.dir.path()));
    }
}

// A cancelled file dialog leaves the recording unarmed; Start then runs the oscilloscope without
// writing.
TEST(Oscilloscope_Recording, ACancelledChoiceArmsNothing)
{
    Scope_Rig rig;
    ASSERT_TRUE(rig.Ready());
    rig.chosen.clear();
    rig.scope.Record(true);
    EXPECT_FALSE(rig.scope.Record_Armed());
    // The dialog opened in the recordings' folder, made for it.
    EXPECT_EQ(rig.dialog_folder, rig.dir.filePath("Oscilloscope"));
    EXPECT_TRUE(QFileInfo(rig.dialog_folder).isDir());
    EXPECT_EQ(rig.dialog_name, "QuorelGAS.osc");
    rig.scope.Start_Stop(true);
    EXPECT_TRUE(rig.scope.Running());
    EXPECT_FALSE(rig.scope.Recording());
}

// When the chosen folder cannot be written, arming fails, no file is created and the message shown
// names the denial.
TEST(Oscilloscope_Recording, AReadOnlyFolderIsToldAndNothingRuns)
{
    Scope_Rig rig;
    ASSERT_TRUE(rig.Ready());
    const QString folder = rig.File("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto read_and_enter = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // The parent stays writable by its owner, but the locked folder may only be read and entered.
    ASSERT_TRUE(QFile::setPermissions(rig.dir.path(), read_and_enter | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(folder, read_and_enter));
    rig.chosen = folder + "/rec.osc";
    // With the file rights of an ordinary user, so that the folder refuses
    // even when the tests run as root.
    const int old = setfsuid(65534);
    rig.scope.Record(true);
    setfsuid(old);
    EXPECT_FALSE(rig.scope.Record_Armed());
    EXPECT_FALSE(QFileInfo::exists(rig.chosen));
    const QString message = rig.Shown_Message();
    EXPECT_TRUE(message.contains("denied", Qt::CaseInsensitive)) << message.toStdString();
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7700));
}

// ------------------------------------------------------------------ files shown

struct Files_Rig : Scope_Rig
{
    // Writes the bytes into the rig's directory under the name and returns the path.
    QString Put(const char* name, const QByteArray& bytes)
    {
        const QString path = File(name);
        Write_File(path, bytes);
        return path;
    }
    // Sets the path the dialog will return, then loads into the active slot.
    void Load(const QString& path)
    {
        chosen = path;
        scope.From_File();
    }
};

// The slider is clamped to 0 to 299 for 300 samples; the trace holds at most C + 1 points from the
// slider on, fewer near the end; the 8 trailing bytes are no sample.
TEST(Oscilloscope_Files, TheSliderEndsAtTheLastSampleAndNothingIsReadPastIt)
{
    Files_Rig rig;
    rig.Load(rig.Put("three.osc", Counting_Recording(300, 0, 50) + QByteArray(8, '\x7f')));
    const Osc_File_Slot& slot = rig.scope.Slot(1);
    ASSERT_TRUE(slot.Is_File);
    EXPECT_EQ(slot.Samples, 300);
    EXPECT_EQ(slot.Slider_Max(), 299);
    const int C = rig.scope.Time().C;
    struct Case
    {
        qint64 asked, position;
        int points;
    };
    // Positions at or below 300 - C - 1 give a full C + 1 points; 250 leaves 300 - 250 = 50; 300
    // and 100000 clamp to 299 with 1 point, -5 clamps to 0.
    for (const Case c : {Case{0, 0, C + 1}, Case{300 - C - 1, 300 - C - 1, C + 1}, Case{250, 250, 50},
                         Case{299, 299, 1}, Case{300, 299, 1}, Case{100000, 299, 1}, Case{-5, 0, C + 1}}) {
        rig.scope.Set_Slider(1, c.asked);
        EXPECT_EQ(rig.scope.Slot(1).Position, c.position) << c.asked;
        EXPECT_EQ(rig.scope.Trace(0).Count(), c.points) << c.asked;
        // The value fields show the sample at the slider.
        EXPECT_EQ(rig.scope.Value_Texts()[0], QString::number(c.position)) << c.asked;
    }
    rig.scope.Set_Slider(1, 10);
    // Single steps move the position by one in each direction.
    rig.scope.Step_Slider(1, +1);
    EXPECT_EQ(rig.scope.Slot(1).Position, 11);
    rig.scope.Step_Slider(1, -1);
    EXPECT_EQ(rig.scope.Slot(1).Position, 10);
}

// Two recordings in the two slots are drawn only over the shorter one's length; slot 2 in
// dash-dot; each slot's channel flags are its own until Both is on.
TEST(Oscilloscope_Files, TwoRecordingsAreComparedUpToTheShorter)
{
    Files_Rig rig;
    const QString a = rig.Put("a.osc", Counting_Recording(50, 0, 50));
    const QString b = rig.Put("b.osc", Counting_Recording(500, 0, 50));
    rig.Load(a);
    ASSERT_TRUE(rig.scope.Select_Slot(2));
    rig.Load(b);
    EXPECT_EQ(rig.scope.Name_Field(1), "a");
    EXPECT_EQ(rig.scope.Name_Field(2), "b");
    EXPECT_TRUE(rig.scope.Both_Enabled());
    // 50 and 500 samples: both traces hold 50 points.
    EXPECT_EQ(rig.scope.Trace(0).Count(), 50);
    EXPECT_EQ(rig.scope.Trace(1).Count(), 50);
    const auto drawn = rig.scope.Drawn_Sets();
    ASSERT_EQ(drawn.size(), size_t(2));
    EXPECT_FALSE(drawn[0].Dash_Dot);
    EXPECT_TRUE(drawn[1].Dash_Dot);
    // Slot 2 moved on: the traces differ by the offset.
    rig.scope.Set_Slider(2, 20);
    const Osc_Mapping& map = rig.scope.Trace(0).Mapping();
    EXPECT_EQ(rig.scope.Trace(1).Y(0, 0), map.Y(0, 20));
    EXPECT_EQ(rig.scope.Trace(0).Y(0, 0), map.Y(0, 0));
    // Each slot keeps its own channel flags unless "Both" is on.
    rig.scope.Set_View(int(Osc_Channel::RPM), true);
    EXPECT_TRUE(rig.scope.Slot(2).View[0]);
    EXPECT_FALSE(rig.scope.Slot(1).View[0]);
    // With Both on, one change sets the channel's flag in both slots.
    rig.scope.Set_Both(true);
    rig.scope.Set_View(int(Osc_Channel::Gas), false);
    EXPECT_FALSE(rig.scope.Slot(1).View[1]);
    EXPECT_FALSE(rig.scope.Slot(2).View[1]);
    // Clear All empties both.
    rig.scope.Clear_All();
    EXPECT_FALSE(rig.scope.Slot(1).Holds_Data);
    EXPECT_FALSE(rig.scope.Slot(2).Holds_Data);
    EXPECT_TRUE(rig.scope.Drawn_Sets().empty());
}

// Unreadable files are reported; files with no whole sample are not loaded, while files with a
// partial tail or with text are loaded and warned about.
TEST(Oscilloscope_Files, BadFilesAreToldAndLeaveTheSlotsAlone)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool loads;
        const char* says;   // part of the message
    };
    const QByteArray letter = QByteArray("Dear customer, your car is ready to be collected. ").repeated(10);
    const Case cases[] = {
        {"empty", {}, false, "no whole"},
        {"shorter than a sample", QByteArray(15, '\1'), false, "no whole"},
        {"cut short", Counting_Recording(20, 0, 50) + QByteArray(5, '\1'), true, "incomplete"},
        {"garbage", letter, true, "does not look"},
        {"missing", {}, false, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files_Rig rig;
        const QString path = rig.File("bad.osc");
        // The missing case writes no file, so loading fails with the system's error.
        if (QByteArray(c.what) != "missing")
            Write_File(path, c.bytes);
        rig.Load(path);
        EXPECT_EQ(rig.scope.Slot(1).Is_File, c.loads);
        if (c.loads) {
            // Samples is the number of whole 16-byte blocks in the file.
            EXPECT_EQ(rig.scope.Slot(1).Samples, c.bytes.size() / 16);
            EXPECT_GT(rig.scope.Trace(0).Count(), 0);
        }
        const QString message = rig.Shown_Message();
        EXPECT_TRUE(message.contains(c.says, Qt::CaseInsensitive)) << message.toStdString();
    }
}

// A file of exactly Osc_Max_Words words is refused as full and leaves the slot empty.
TEST(Oscilloscope_Files, AFileAtTheWordLimitIsFull)
{
    Files_Rig rig;
    const QString path = rig.File("huge.osc");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A resized file needs no written data, so the word limit is reached without writing every
    // byte.
    ASSERT_TRUE(file.resize(Osc_Max_Words * 2));   // sparse
    file.close();
    rig.Load(path);
    EXPECT_FALSE(rig.scope.Slot(1).Holds_Data);
    EXPECT_TRUE(rig.Shown_Message().contains(Text("Text_Full_File")));
}

// A loaded file turns Start and Record off until Clear All; while running, no slot can be chosen
// and no file loaded.
TEST(Oscilloscope_Files, LoadingStopsLiveOperationUntilClearAll)
{
    Files_Rig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.scope.Start_Enabled());
    rig.Load(rig.Put("one.osc", Counting_Recording(30, 0, 50)));
    EXPECT_FALSE(rig.scope.Start_Enabled());
    EXPECT_FALSE(rig.scope.Record_Enabled());
    rig.scope.Start_Stop(true);
    EXPECT_FALSE(rig.scope.Running());
    rig.scope.Clear_All();
    EXPECT_TRUE(rig.scope.Start_Enabled());
    // While running no slot can be chosen and no file loaded.
    rig.scope.Start_Stop(true);
    EXPECT_FALSE(rig.scope.Select_Slot(2));
    // The file still exists; it is not loaded only because the oscilloscope runs.
    rig.Load(rig.File("one.osc"));
    EXPECT_FALSE(rig.scope.Slot(1).Is_File);
}

// The CSV has a header and one line per sample: time in seconds, then seven channels in the
// program's units, the always-zero word 4 left out.
TEST(Oscilloscope_Files, TheCSVOfARecordingHoldsItsWordsInUnits)
{
    Files_Rig rig;
    // Twelve counting samples and one of extreme words, including negative ones, whose divided
    // values must keep their signs.
    const QString path = rig.Put("rec.osc", Counting_Recording(12, 0, 50) + Sample_Bytes({-1, 1, 32767, -400, 0, 5, 1499, 0}));
    rig.Load(path);
    QString proposed;
    const QString out = rig.File("out.csv");
    Replace_Owner(rig.scope.Dialogs.Choose_CSV_File, [&](const QString& p) -> std::optional<QString> {
        proposed = p;
        return out;
    });
    rig.scope.Export_CSV();
    // The proposed CSV name is the recording's base name with ".csv".
    EXPECT_EQ(QFileInfo(proposed).fileName(), "rec.csv");
    const QStringList lines = QString::fromUtf8(Read_All(out)).split("\r\n", Qt::SkipEmptyParts);
    const auto file = Read_Recording(path);
    ASSERT_EQ(lines.size(), int(file.size()) + 1);
    EXPECT_EQ(lines[0].split(',').size(), 8);
    // Words of the file divided into the program's units, by column.
    const int word_of[7] = {0, 1, 2, 3, 5, 6, 7};
    const double divisor[7] = {1, 100, 100, 10, 100, 100, 100};
    for (size_t r = 0; r < file.size(); ++r) {
        const QStringList fields = lines[int(r) + 1].split(',');
        ASSERT_EQ(fields.size(), 8) << r;
        // Row r's time is r sample periods in seconds.
        EXPECT_DOUBLE_EQ(fields[0].toDouble(), r * Osc_Sample_Period_Ms / 1000.0);
        for (int c = 0; c < 7; ++c) {
            bool ok = false;
            EXPECT_NEAR(fields[c + 1].toDouble(&ok), file[r][size_t(word_of[c])] / divisor[c], 1e-9) << r << " " << c;
            EXPECT_TRUE(ok) << fields[c + 1].toStdString();
        }
    }
}

// With two slots the CSV has a time column and seven columns per recording, runs to the longer
// recording, and leaves the shorter one's fields empty past its end.
TEST(Oscilloscope_Files, TheCSVOfTwoComparedRecordingsRunsToTheLongerOne)
{
    Files_Rig rig;
    const QString a = rig.Put("a.osc", Counting_Recording(3, 0, 50));
    // The 9 extra bytes are no whole sample, so b still has 5 rows.
    const QString b = rig.Put("b.osc", Counting_Recording(5, 0, 50) + QByteArray(9, '\1'));
    rig.Load(a);
    ASSERT_TRUE(rig.scope.Select_Slot(2));
    rig.Load(b);
    const QString out = rig.File("both.csv");
    Replace_Owner(rig.scope.Dialogs.Choose_CSV_File, [&](const QString&) -> std::optional<QString> { return out; });
    rig.scope.Export_CSV();
    const QStringList lines = QString::fromUtf8(Read_All(out)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 5);
    const QStringList header = lines[0].split(',');
    // 1 + 2 * 7 = 15 columns; the second recording's columns start at 8, each header prefixed with
    // its slot number.
    ASSERT_EQ(header.size(), 1 + 2 * 7);
    EXPECT_TRUE(header[1].startsWith("1 RPM")) << header[1].toStdString();
    EXPECT_TRUE(header[8].startsWith("2 RPM")) << header[8].toStdString();
    const auto first = Read_Recording(a), second = Read_Recording(b);
    for (int r = 0; r < 5; ++r) {
        const QStringList fields = lines[r + 1].split(',');
        ASSERT_EQ(fields.size(), 15) << r;
        // The first recording's fields stay empty past its end.
        EXPECT_EQ(fields[1], r < 3 ? QString::number(first[size_t(r)][0]) : QString()) << r;
        EXPECT_EQ(fields[7].isEmpty(), r >= 3) << r;
        EXPECT_EQ(fields[8], QString::number(second[size_t(r)][0])) << r;
        // Gas words are divided by 100.
        EXPECT_EQ(fields[9].toDouble(), second[size_t(r)][1] / 100.0) << r;
    }
    // Cancelled: nothing written.
    QFile::remove(out);
    // A cancelled CSV dialog must leave no file behind.
    Replace_Owner(rig.scope.Dialogs.Choose_CSV_File,
                  [](const QString&) -> std::optional<QString> { return std::nullopt; });
    rig.scope.Export_CSV();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// Each Point_Added event adds one point to the live trace; a new full scale erases it, and once
// stopped no point is added.
TEST(Oscilloscope_Live, PointsFollowTheReceiveEventsAndARescaleStartsAgain)
{
    Scope_Rig rig;
    ASSERT_TRUE(rig.Ready());
    int events = 0;
    QObject::connect(&rig.scope, &Oscilloscope::Point_Added, [&]() { ++events; });
    rig.scope.Start_Stop(true);
    // Up to 20 s of virtual time for 40 point events.
    rig.clock.Advance_Until([&]() { return events == 40; }, 20000);
    EXPECT_EQ(rig.scope.Trace(0).Count(), 40);
    // A new full scale erases the trace; the next point is at the left edge.
    rig.scope.Set_Scale(Oscilloscope::Scale::RPM, 4000);
    EXPECT_EQ(rig.scope.Trace(0).Count(), 0);
    rig.clock.Advance_Until([&]() { return events == 41; }, 2000);
    EXPECT_EQ(rig.scope.Trace(0).Count(), 1);
    // Stopped: no points are taken, the trace stays.
    rig.scope.Start_Stop(false);
    rig.clock.Advance(2000);
    EXPECT_EQ(events, 41);
    EXPECT_EQ(rig.scope.Trace(0).Count(), 1);
    // The stopped trace is still drawn, as one set.
    EXPECT_EQ(rig.scope.Drawn_Sets().size(), size_t(1));
}

}   // namespace
