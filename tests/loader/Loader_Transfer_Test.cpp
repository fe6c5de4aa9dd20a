// A firmware upload through the simulated boot loader on the virtual line:
// the whole file, an interruption with its restart from the beginning,
// refusals before any loader frame, and the way back to normal mode.

#include "link/Connect_Rig.h"
#include "File_Test_Support.h"
#include "loader/Quorel_Firmware_Image.h"

#include <QDir>

namespace {

struct Loader_Rig : Connect_Rig
{
    using Connect_Rig::Connect_Rig;
    // Short access to the program's loader session and the simulated boot loader.
    Loader_Session& loader() { return context->Loader; }
    Sim_Boot_Loader& boot() { return ecu->Boot_Loader(); }

    QString Put_Image(const QByteArray& image, const QString& name = "QGstream_.hex")
    {
        QDir(dir.path()).mkpath("HEX");
        const QString path = dir.path() + "/HEX/" + name;
        Write_File(path, image);
        return path;
    }

    // Connected ECU, then the loader window and the boot loader's answer.
    void Open_Loader()
    {
        ASSERT_TRUE(Connect());
        // Window_Shown starts loader mode without the form, as opening the loader window would.
        loader().Window_Shown();
        ASSERT_TRUE(clock.Advance_Until([this]() { return loader().Loader_Connected(); }, 3000));
    }

    // Loader frames of this command written since `from`.
    int Loader_Frames(int command, size_t from = 0) const
    {
        int n = 0;
        const auto& writes = port->Writes();
        for (size_t i = from; i < writes.size(); ++i)
            if (writes[i].bytes.size() > 1 && quint8(writes[i].bytes[0]) == 0xFD
                && quint8(writes[i].bytes[1]) == command)
                ++n;
        return n;
    }
};

// Each image holds the information record plus the given number of records; the 7 passed to
// Make_Image has no meaning shown here.
QByteArray Image_421(int records = 20) { return Firmware::Make_Image(0x56, "4.21", records, 7); }

}   // namespace

TEST(Loader_Transfer, Whole_Image_Arrives_Once_In_Order_After_Temp_CFG)
{
    Loader_Rig rig;
    const QByteArray image = Image_421();
    const QString path = rig.Put_Image(image);
    rig.Open_Loader();
    EXPECT_TRUE(rig.context->Link.Loader_Mode);
    EXPECT_EQ(rig.context->Link.Frames.Sent_Frame[0], 0xFD);
    // The last frame written before the test goes on is this loader frame, and the session reads
    // chip 0x56 and version 0.05 from the answer.
    EXPECT_EQ(rig.port->Writes().back().bytes, QByteArray::fromHex("FD81818180"));
    EXPECT_EQ(rig.loader().Loader_Chip_Id(), 0x56);
    EXPECT_EQ(rig.loader().Version_Text(), "0.05");

    // With an expected image set, the simulated boot loader compares what it receives against it.
    rig.boot().Expected_Image = image;
    ASSERT_TRUE(rig.loader().Browse(path));
    EXPECT_EQ(rig.loader().File_Info().Version_Text, "4.21");
    EXPECT_TRUE(rig.loader().Load_Enabled());

    const QString temp = rig.dir.path() + "/Config/Temp.cfg";
    bool temp_before_first_announce = false;
    bool first = true;
    // Records whether Temp.cfg exists when the first request with command 0x83 finishes, the first
    // announce. The flag clears so only that one check counts.
    QObject::connect(&rig.context->Link.Events, &Link_Events::Request_Finished, [&]() {
        if (first && rig.context->Link.Frames.Tx_Frame[1] == 0x83) {
            first = false;
            temp_before_first_announce = QFile::exists(temp);
        }
    });
    ASSERT_TRUE(rig.loader().Load());
    EXPECT_FALSE(rig.loader().Browse_Enabled());
    EXPECT_FALSE(rig.loader().Load_Enabled());
    // Another file during the transfer is not taken, and the progress stays.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.boot().Tally().Records >= 5; }, 10000));
    const qint64 progress = rig.loader().Progress();
    const QString other = rig.Put_Image(Firmware::Make_Image(0x56, "4.22", 3), "Other_.hex");
    // During a transfer, both Browse and Load refuse, keeping the first file and its progress.
    EXPECT_FALSE(rig.loader().Browse(other));
    EXPECT_FALSE(rig.loader().Load());
    EXPECT_EQ(rig.loader().File_Name(), path);
    EXPECT_EQ(rig.loader().Progress(), progress);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.loader().Gauge_Complete(); }, 60000));
    EXPECT_TRUE(temp_before_first_announce);
    EXPECT_EQ(rig.boot().Image(), image);
    const auto tally = rig.boot().Tally();
    // Twenty records plus the information record: 21 arrive, with none bad, repeated or missing.
    EXPECT_EQ(tally.Records, 21);
    EXPECT_EQ(tally.Bad, 0);
    EXPECT_EQ(tally.Repeated, 0);
    EXPECT_EQ(tally.Missing, 0);
    EXPECT_EQ(rig.loader().Progress(), image.size());
    // The firmware file is closed once the last record is sent.
    EXPECT_FALSE(rig.loader().Firmware_File_Open());
    // Each record is sent as one announce (0x83) and one data frame (0x86), so both counts equal
    // the record count.
    EXPECT_EQ(rig.Loader_Frames(0x83), 21);
    EXPECT_EQ(rig.Loader_Frames(0x86), 21);
    // The boot loader is queried again afterwards.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.Last_Command() == 0x81; }, 1000));
}

TEST(Loader_Transfer, Frames_On_The_Wire)
{
    // A plain record F3 01 02 03 06: announce with n 6 and a type-0x80 t,
    // then FD 86 01 02 03 89; a scrambled one of L 4: n 8, the key last.
    Loader_Rig rig;
    Firmware::Image_Record scrambled{Firmware::Type_Scrambled, QByteArray::fromHex("11223344"), 0};
    const QByteArray scrambled_bytes = Firmware::Encode_Record(scrambled, 0x56);
    // The information record comes first, then the plain record and then the scrambled one.
    const QByteArray info =
        Firmware::Encode_Record(Firmware::Info_Record("QGstreamLG4", "01.02.2024", "4.19"), 0x56);
    const QByteArray image = QByteArray::fromHex("56") + info + QByteArray::fromHex("F301020306") + scrambled_bytes;
    const QString path = rig.Put_Image(image);
    rig.Open_Loader();
    ASSERT_TRUE(rig.loader().Browse(path));
    const size_t from = rig.port->Writes().size();
    ASSERT_TRUE(rig.loader().Load());
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.loader().Gauge_Complete(); }, 5000));
    std::vector<QByteArray> frames;
    // Leaves out the 0x81 queries. Two frames per record leaves six: two for the information
    // record, then the plain one and the scrambled one.
    for (size_t i = from; i < rig.port->Writes().size(); ++i)
        if (quint8(rig.port->Writes()[i].bytes[1]) != 0x81)
            frames.push_back(rig.port->Writes()[i].bytes);
    ASSERT_EQ(frames.size(), 6u);
    frames.erase(frames.begin(), frames.begin() + 2);   // the information record
    EXPECT_EQ(frames[0].left(2), QByteArray::fromHex("FD83"));
    // The top two bits of the announce's third byte show the type: binary 10 for the plain record,
    // 11 for the scrambled one.
    EXPECT_EQ(quint8(frames[0][2]) & 0xC0, 0x80);
    EXPECT_LE(quint8(frames[0][2]), 0xBE);
    EXPECT_EQ(quint8(frames[0][3]), 6);
    EXPECT_EQ(frames[1], QByteArray::fromHex("FD8601020389"));
    EXPECT_EQ(quint8(frames[2][2]) & 0xC0, 0xC0);
    EXPECT_EQ(quint8(frames[2][3]), 8);
    // The data frame is FD 86, the four scrambled bytes, then the key, then one more byte. In the
    // encoded record the key sat at index 1, before the data.
    ASSERT_EQ(frames[3].size(), 8);
    EXPECT_EQ(frames[3].mid(2, 4), scrambled_bytes.mid(2, 4));
    EXPECT_EQ(frames[3][6], scrambled_bytes[1]);
    EXPECT_EQ(rig.boot().Image(), image);
}

TEST(Loader_Transfer, Lost_Ignition_Restarts_From_The_Beginning)
{
    // Back before the 5 s limit (the file stays open) and after it (the
    // file is closed and opened again).
    for (int off_ms : {2000, 8000}) {
        SCOPED_TRACE(off_ms);
        Loader_Rig rig;
        const QByteArray image = Image_421(30);
        const QString path = rig.Put_Image(image);
        rig.Open_Loader();
        rig.boot().Expected_Image = image;
        // The simulated boot loader drops the ignition at record 12 and keeps it off for off_ms.
        rig.boot().Config.Lose_Ignition_At = 12;
        rig.boot().Config.Ignition_Off_Ms = off_ms;
        ASSERT_TRUE(rig.loader().Browse(path));
        ASSERT_TRUE(rig.loader().Load());
        bool buttons_freed = false, interrupted_seen = false;
        ASSERT_TRUE(rig.clock.Advance_Until(
            [&]() {
                if (rig.loader().Gauge_Complete())
                    return true;
                // Sampled on each step: Browse and Load must stay off during the interruption, and
                // the interruption must be seen at least once.
                buttons_freed |= rig.loader().Browse_Enabled() || rig.loader().Load_Enabled();
                interrupted_seen |= rig.loader().Transfer_Interrupted();
                return false;
            },
            120000));
        EXPECT_TRUE(interrupted_seen);
        EXPECT_FALSE(buttons_freed);
        // One interruption gives one power cycle and a second attempt. That attempt starts from
        // the beginning, and the result still has every record once.
        EXPECT_EQ(rig.loader().Attempts(), 2);
        EXPECT_EQ(rig.boot().Tally().Power_Cycles, 1);
        EXPECT_EQ(rig.boot().Image(), image);
        EXPECT_EQ(rig.boot().Tally().Missing, 0);
        EXPECT_EQ(rig.boot().Tally().Bad, 0);
        // Done: the buttons are free again.
        EXPECT_TRUE(rig.loader().Browse_Enabled());
    }
}

TEST(Loader_Transfer, Refused_Files_Send_No_Loader_Frame)
{
    const QByteArray good = Image_421(6);
    QByteArray bad_sum = good;
    // Byte 20 is inside the records, so the file fails its record check.
    bad_sum[20] = char(bad_sum[20] ^ 0x01);
    const std::pair<const char*, QByteArray> cases[] = {
        {"wrong chip", QByteArray(1, char(0x57)) + good.mid(1)},
        {"bad record", bad_sum},
        {"incompatible", Firmware::Make_Image(0x56, "6.21", 4)},
        {"truncated", good.left(good.size() - 1)},
        {"empty", QByteArray()},
        {"version not digits", Firmware::Make_Image(0x56, "4.2a", 4)},
    };
    // Each case uses a fresh rig, so a Temp.cfg or frame from one case cannot count in the next.
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Loader_Rig rig;
        const QString path = rig.Put_Image(bytes);
        rig.Open_Loader();
        QString refusal;
        QObject::connect(&rig.loader(), &Loader_Session::File_Refused, [&](const QString& t) { refusal = t; });
        EXPECT_FALSE(rig.loader().Browse(path));
        EXPECT_TRUE(refusal.startsWith("The firmware file is not compatible with this ECU: " + path));
        EXPECT_FALSE(rig.loader().Load_Enabled());
        EXPECT_FALSE(rig.loader().Load());
        rig.clock.Advance(3000);
        // Three seconds later, no announce or data frame has been sent and Temp.cfg was never
        // written: refusal happens before anything reaches the loader.
        EXPECT_EQ(rig.Loader_Frames(0x83) + rig.Loader_Frames(0x86), 0);
        EXPECT_FALSE(QFile::exists(rig.dir.path() + "/Config/Temp.cfg"));
    }
}

TEST(Loader_Transfer, Temp_CFG_That_Cannot_Be_Written_Stops_The_Load)
{
    Loader_Rig rig;
    const QString path = rig.Put_Image(Image_421(4));
    // A file where the configuration folder should be.
    Write_File(rig.dir.path() + "/Config", "not a folder");
    rig.context->App_Settings.CFG_File_Path = rig.dir.path() + "/Config";
    rig.Open_Loader();
    ASSERT_TRUE(rig.loader().Browse(path));
    // Load fails before any announce. It leaves an error text, closes the firmware file and keeps
    // Load on for another try.
    EXPECT_FALSE(rig.loader().Load());
    EXPECT_FALSE(rig.loader().Error_Text().isEmpty());
    EXPECT_FALSE(rig.loader().Firmware_File_Open());
    rig.clock.Advance(3000);
    EXPECT_EQ(rig.Loader_Frames(0x83), 0);
    EXPECT_TRUE(rig.loader().Load_Enabled());
}

TEST(Loader_Transfer, Exit_Hands_Back_To_Normal_Mode)
{
    Loader_Rig rig;
    rig.Open_Loader();
    int closed = 0;
    QObject::connect(&rig.loader(), &Loader_Session::Closed, [&]() { ++closed; });
    rig.loader().Exit();
    // Connected: the window closes at the next answer.
    EXPECT_TRUE(rig.context->Link.Loader_Mode);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return closed == 1; }, 2000));
    EXPECT_FALSE(rig.context->Link.Loader_Mode);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.ECU_Connected; }, 10000));
    // Back in normal mode, frames start with 0x1D again instead of 0xFD.
    EXPECT_EQ(rig.context->Link.Frames.Sent_Frame[0], 0x1D);

    // Silent boot loader: at once.
    rig.loader().Window_Shown();
    // A silent boot loader has not answered for six seconds, so Exit closes at once instead of
    // waiting.
    rig.Silence(true);
    rig.clock.Advance(6000);
    EXPECT_FALSE(rig.loader().Loader_Connected());
    rig.loader().Exit();
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(rig.context->Link.Loader_Mode);
}

TEST(Loader_Transfer, Old_Boot_Loader_Asks_For_The_Ignition)
{
    Loader_Rig rig;
    // A boot loader at version 3 first asks for the ignition to be turned off, and Browse stays
    // off until it is back.
    rig.boot().Config.Version = 3;
    rig.Open_Loader();
    EXPECT_EQ(rig.loader().Prompt_Shown(), Loader_Session::Prompt::Ignition_Off);
    EXPECT_TRUE(rig.loader().Prompt_Visible());
    EXPECT_FALSE(rig.loader().Browse_Enabled());
    const bool red = rig.loader().Prompt_Red();
    rig.clock.Advance(1000);
    // The prompt's colour changes within a second.
    EXPECT_NE(rig.loader().Prompt_Red(), red);   // blinks

    rig.boot().Set_Ignition(false);
    // With the ignition off the loader stops answering, and the prompt asks for the ignition on.
    // Once on, the loader answers again and Browse is freed.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.loader().Loader_Connected(); }, 7000));
    EXPECT_EQ(rig.loader().Prompt_Shown(), Loader_Session::Prompt::Ignition_On);
    rig.boot().Set_Ignition(true);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.loader().Loader_Connected(); }, 3000));
    EXPECT_FALSE(rig.loader().Prompt_Visible());
    EXPECT_TRUE(rig.loader().Browse_Enabled());
}

TEST(Loader_Transfer, Lost_Port_Ends_Loader_Mode)
{
    Loader_Rig rig;
    rig.Open_Loader();
    int closed = 0;
    QObject::connect(&rig.loader(), &Loader_Session::Closed, [&]() { ++closed; });
    Sim_Faults faults = rig.ecu->Faults();
    faults.Port_Vanished = true;
    rig.ecu->Set_Faults(faults);
    // The lost port closes the session once, and loader mode ends.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return closed == 1; }, 3000));
    EXPECT_FALSE(rig.context->Link.Loader_Mode);
}

TEST(Loader_Transfer, Saved_Configuration_Comes_Back_After_The_Upload)
{
    // The reprogrammed ECU knows no car number: "Temp.cfg" brings the
    // car's configuration back, and its file stays the current one.
    Loader_Rig rig;
    const QString path = rig.Put_Image(Image_421(5));
    rig.Open_Loader();
    rig.context->App_Settings.CFG_File_Name = "AB123.cfg";
    // A value the ECU does not hold: it comes from the file alone.
    const int pg_time = rig.context->Config_Data.PG_Time + 37;
    rig.context->Config_Data.PG_Time = pg_time;
    ASSERT_TRUE(rig.loader().Browse(path));
    ASSERT_TRUE(rig.loader().Load());
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.loader().Gauge_Complete(); }, 20000));
    int loads = 0;
    // Counts configuration changes from here on, so only the restore after Exit is seen.
    QObject::connect(&rig.context->Config_News, &Config_Events::Config_Changed, [&]() { ++loads; });
    rig.loader().Exit();
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.ECU_Connected; }, 10000));
    // The ECU's own values are read first, then the file's come back.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Config_Data.PG_Time != pg_time; }, 20000));
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Config_Data.PG_Time == pg_time; }, 20000));
    rig.clock.Advance(3000);
    EXPECT_GT(loads, 0);
    EXPECT_EQ(rig.context->Config_Data.PG_Time, pg_time);
    // The configuration file name set before the upload is kept; Temp.cfg does not replace it.
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "AB123.cfg");
    EXPECT_TRUE(rig.context->Temp_CFG_Saved.endsWith("/Config/Temp.cfg"));
}

TEST(Loader_Transfer, Nothing_Restored_Without_A_Saved_Configuration)
{
    Loader_Rig rig;
    rig.Open_Loader();
    rig.loader().Exit();
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.ECU_Connected; }, 10000));
    // After five more seconds, with no upload, no Temp.cfg was saved or written.
    rig.clock.Advance(5000);
    EXPECT_TRUE(rig.context->Temp_CFG_Saved.isEmpty());
    EXPECT_FALSE(QFile::exists(rig.dir.path() + "/Config/Temp.cfg"));
}
