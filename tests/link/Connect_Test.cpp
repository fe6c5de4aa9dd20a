/*
 * Drives the program against a simulated ECU over a virtual serial line on a virtual clock. Most
 * tests go through Connect_Rig, which writes a settings file with a 60 ms reply delay, builds the
 * context and records the time of every accepted answer. Each test opens the port, advances the
 * clock until a condition holds, then checks the command bytes written, the panel captions and
 * colours, and the message window. Losses come from silencing the simulated ECU or marking its
 * port vanished; the tests check when the loss is declared, which message key it shows and how the
 * link reconnects. Some tests call message and lookup functions directly.
 */
#include "app/Quorel_Program.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Connect.h"
#include "link/Quorel_Link_Quality.h"
#include "link/Quorel_Message.h"
#include "link/Quorel_Port_Permission.h"
#include "link/Quorel_Port_Search.h"
#include "link/Quorel_Sequencer.h"
#include "link/Quorel_Serial_Virtual.h"
#include "sim/Quorel_Sim_Ecu.h"
#include "sim/Quorel_Sim_Virtual.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include "Connect_Rig.h"

namespace {

// ---------------------------------------------------------------- connection list

TEST(Connect_Test, ConnectionListRunsInOrderThenPollsLiveData)
{
    // Each case pairs a firmware version with the command bytes its first writes must carry: the
    // connection list, then three 0x31 polls. For "3.02" the list has no 0x32 or 0x33, and its
    // 0x31 follows 0x30 directly.
    struct Case
    {
        const char* version;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"4.19", {0x21, 0x30, 0x32, 0x31, 0x33, 0x34, 0x35, 0x36, 0x37, 0x31, 0x31, 0x31}},
        {"6.05", {0x21, 0x30, 0x32, 0x31, 0x33, 0x34, 0x35, 0x36, 0x37, 0x31, 0x31, 0x31}},
        {"3.02", {0x21, 0x30, 0x31, 0x34, 0x35, 0x36, 0x37, 0x31, 0x31, 0x31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Connect_Rig rig(Firmware(c.version));
        rig.Open();
        // Commands() with no start index returns every write, so the comparison below is exact
        // only if the wait ends at the write that reaches the expected count.
        ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.port->Writes().size() >= c.expected.size(); }, 10000));
        EXPECT_EQ(rig.Commands(), c.expected);
        // The password-block check on the decoded version is expected to be true for every case
        // except "3.02".
        EXPECT_EQ(ECU_Has_Password_Block(rig.context->Link.Identification.Version_Number),
                  QString(c.version) != "3.02");
        EXPECT_TRUE(rig.context->Link.ECU_Connected);
        EXPECT_FALSE(rig.context->Link.Sequence.Script_Error_Shown);
    }
}

// Write k is paired with answer k-1. With the rig's Reply_Delay of 60, an answer accepted at 1234
// ms puts the next request at 1294 ms.
TEST(Connect_Test, EachRequestGoesOutReplyDelayAfterThePreviousAnswer)
{
    Connect_Rig rig;
    rig.Open();
    // Sixteen writes need fifteen accepted answers between them.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.port->Writes().size() >= 16; }, 10000));
    const auto& writes = rig.port->Writes();
    ASSERT_GE(rig.answer_times.size(), 15u);
    for (size_t k = 1; k < 16; ++k)
        EXPECT_EQ(writes[k].time_ms - rig.answer_times[k - 1], 60) << "request " << k;
}

TEST(Connect_Test, DeclaredConnectedShowsTheModelInLime)
{
    Connect_Rig rig;
    // Hidden beforehand, so the visibility check below shows that connecting made the panel
    // visible.
    rig.context->Link.Panel_ProtokolStatus.visible = false;
    ASSERT_TRUE(rig.Connect());
    const Link_Services& c = rig.context->Link;
    // The caption is the model name the default simulated ECU reports.
    EXPECT_EQ(c.Panel_ConnectStatus.caption, "KYT-4");
    EXPECT_EQ(c.Panel_ConnectStatus.background, Panel_Colours::Lime);
    EXPECT_EQ(c.Panel_ConnectStatus.text, Panel_Colours::Blue);
    EXPECT_EQ(c.Panel_ConnectStatus_PerCent.background, Panel_Colours::Lime);
    EXPECT_TRUE(c.Panel_ProtokolStatus.visible);
    EXPECT_EQ(c.Panel_PortStatus.caption, Line_Name);
    EXPECT_EQ(c.Panel_PortStatus.background, Panel_Colours::Lime);
    // Both timers must be running once connected, and no port search window may be open.
    EXPECT_TRUE(c.Timer_Check_Tx.Enabled());
    EXPECT_TRUE(c.Timer_Connect.Enabled());
    EXPECT_FALSE(rig.context->Search.Search_Window_Shown());
}

// ---------------------------------------------------------------- loss

TEST(Connect_Test, SilentEcuRepeatsThePollFallsToZeroAndIdentifiesAgainAfterFiveSeconds)
{
    Connect_Rig rig;
    ASSERT_TRUE(rig.Connect());
    // Silencing at a poll makes that poll the first unanswered one, so answer_times.back() is the
    // answer before it.
    ASSERT_TRUE(rig.Silence_At(0x31));
    const qint64 last_answer = rig.answer_times.back();
    // The index of that unanswered poll in the write log.
    const size_t silent_from = rig.port->Writes().size() - 1;

    qint64 zero_at = -1;
    ASSERT_TRUE(rig.clock.Advance_Until(
        [&]() {
            // Records the first moment the percent caption reads "0%". The loop keeps running
            // until the connection is declared lost.
            if (zero_at < 0 && rig.context->Link.Panel_ConnectStatus_PerCent.caption == "0%")
                zero_at = rig.clock.Now_Ms();
            return !rig.context->Link.ECU_Connected;
        },
        6000));
    const qint64 lost_at = rig.clock.Now_Ms();
    // Loss is declared exactly 5000 ms after the last accepted answer, and the percentage must
    // reach zero in the 500 ms before that.
    EXPECT_EQ(lost_at - last_answer, 5000);
    ASSERT_GE(zero_at, 0);
    EXPECT_GE(zero_at - last_answer, 4500);
    EXPECT_LE(zero_at - last_answer, 5000);

    // Unanswered polls were repeated every 500 ms after the last byte.
    const auto& writes = rig.port->Writes();
    const std::vector<int> polls = rig.Commands(silent_from);
    // The silenced poll goes out at last_answer + 60. The repeats go out at 60 + 506·n, and n ≤ 9
    // keeps them within the 5000 ms, so at least nine polls in all are expected.
    ASSERT_GE(polls.size(), 9u);
    for (size_t i = silent_from + 1; i < writes.size(); ++i) {
        EXPECT_EQ(quint8(writes[i].bytes[1]), 0x31);
        // Measured between write times, the gap between repeats is 506 ms.
        EXPECT_EQ(writes[i].time_ms - writes[i - 1].time_ms, 506);
    }

    EXPECT_EQ(rig.context->Link.Panel_ConnectStatus.caption, Text("Not_Connect"));
    EXPECT_EQ(rig.context->Link.Panel_ConnectStatus.background, Panel_Colours::Red);
    // The open count taken here shows below that reidentifying reuses the open port and does not
    // reopen it.
    const int opens = rig.port->Open_Count();
    const size_t before = writes.size();
    rig.clock.Advance(100);
    ASSERT_GT(rig.port->Writes().size(), before);
    EXPECT_EQ(quint8(rig.port->Writes()[before].bytes[1]), 0x21);
    // Identification (0x21) restarts one reply delay after the moment of loss.
    EXPECT_EQ(rig.port->Writes()[before].time_ms, lost_at + 60);
    EXPECT_EQ(rig.context->ComPort->Port(), Line_Name);
    EXPECT_EQ(rig.port->Open_Count(), opens);
    // A loss during polling says nothing.
    EXPECT_EQ(rig.Shown_Message(), QString());

    // Once the ECU answers again, the identification already being repeated is expected to connect
    // within 5 s.
    rig.Silence(false);
    EXPECT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.ECU_Connected; }, 5000));
}

TEST(Connect_Test, VanishedPortReconnectsWhenItIsBack)
{
    Connect_Rig rig;
    ASSERT_TRUE(rig.Connect());
    const int opens = rig.port->Open_Count();
    Sim_Faults faults;
    faults.Port_Vanished = true;
    rig.ecu->Set_Faults(faults);
    // A vanished port closes the link (Link_Open false) rather than just repeating requests, and
    // the link stays down for as long as the port is gone.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.context->Link.ECU_Connected; }, 2000));
    EXPECT_FALSE(rig.context->Link.Link_Open);
    rig.clock.Advance(3000);
    EXPECT_FALSE(rig.context->Link.ECU_Connected);

    rig.ecu->Set_Faults(Sim_Faults{});
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.ECU_Connected; }, 5000));
    // Reconnecting needed at least one new open of the port.
    EXPECT_GT(rig.port->Open_Count(), opens);
    EXPECT_EQ(rig.context->Link.Panel_ConnectStatus.caption, "KYT-4");
    // The connection list runs to its end and polling follows.
    const size_t now = rig.port->Writes().size();
    rig.clock.Advance(3000);
    const std::vector<int> later = rig.Commands(now);
    // At least six writes are expected in the 3 s window. 0x37 ends the connection list seen in
    // the first test, and the last three writes must be polls.
    ASSERT_GE(later.size(), 6u);
    EXPECT_NE(std::find(later.begin(), later.end(), 0x37), later.end());
    EXPECT_EQ(std::vector<int>(later.end() - 3, later.end()), std::vector<int>(3, 0x31));
}

TEST(Connect_Test, LossDuringAConfigurationReadIsToldAtEveryLoss)
{
    Connect_Rig rig;
    ASSERT_TRUE(rig.Connect());

    // A first loss during polling: no message, and no guard for later ones.
    ASSERT_TRUE(rig.Silence_At(0x31));
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.context->Link.ECU_Connected; }, 6000));
    // This loss comes from polling, so there must be no message. It also must not stop the reads
    // below from reporting theirs.
    EXPECT_EQ(rig.Shown_Message(), QString());

    for (int command : {0x32, 0x35, 0x37}) {
        SCOPED_TRACE(command);
        // Unsilencing lets the ECU reconnect and run the connection list again, so the silence can
        // land on the chosen read.
        rig.Silence(false);
        ASSERT_TRUE(rig.Silence_At(command));
        ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.Messages.Shown(); }, 6000));
        EXPECT_EQ(rig.context->Link.Messages.Kind(), Message_Window::Kind_Key);
        EXPECT_EQ(rig.context->Link.Messages.Message_Text(), Text("Error_CFG_Receiv"));
        EXPECT_EQ(rig.context->Link.Messages.Colour(), QColor(0xFF, 0x00, 0x00));
        // Closed so that the next iteration's Shown() waits for a new message.
        rig.context->Link.Messages.Close();
    }
}

TEST(Connect_Test, LossDuringAWriteIsDeclaredAlthoughTheWriteIsResent)
{
    // Each overdue write is resent; the resends must not keep the link alive.
    for (int command : {0x3B, 0x3C}) {
        SCOPED_TRACE(command);
        Connect_Rig rig;
        ASSERT_TRUE(rig.Connect());
        // Gives the connection list time to finish, so the write starts from polling.
        rig.clock.Advance(3000);
        rig.context->Link.Post_Request(2);   // write the whole configuration and the map
        ASSERT_TRUE(rig.Silence_At(command));
        const qint64 silent_at = rig.clock.Now_Ms();
        ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.Messages.Shown(); }, 8000));
        EXPECT_FALSE(rig.context->Link.ECU_Connected);
        // Declared within the 5 s loss time plus 600 ms, even though resends kept going out.
        EXPECT_LE(rig.clock.Now_Ms() - silent_at, 5000 + 600);
        EXPECT_EQ(rig.context->Link.Messages.Message_Text(), Text("Error_CFG_Transmitt"));
        const std::vector<int> sent = rig.Commands();
        // At least three writes of the cut-off command, counting the first send and its resends.
        EXPECT_GE(std::count(sent.begin(), sent.end(), command), 3) << "resent meanwhile";
    }
}

TEST(Connect_Test, LossMessageKeyByInterruptedRequest)
{
    // An empty key means no message: identification, polling and some other commands show none,
    // reads give Error_CFG_Receiv and writes give Error_CFG_Transmitt.
    const std::pair<int, const char*> cases[] = {
        {0x21, ""}, {0x30, "Error_CFG_Receiv"}, {0x31, ""}, {0x32, "Error_CFG_Receiv"},
        {0x37, "Error_CFG_Receiv"}, {0x38, "Error_CFG_Transmitt"}, {0x3D, "Error_CFG_Transmitt"},
        {0x3E, ""}, {0x40, ""}, {0x41, "Error_CFG_Transmitt"}, {0x75, "Error_CFG_Transmitt"},
        {0x76, ""}, {0x23, ""}, {0x24, ""},
    };
    for (const auto& [command, key] : cases)
        EXPECT_EQ(Link_Supervisor::Loss_Message_Key(quint8(command)), QString(key)) << std::hex << command;

    // With the request that was waiting: a write posted and not yet taken,
    // or announced and not yet sent, is cut off as well.
    struct Pending_Case { int command; int pending; const char* key; };
    // The second argument is the request that was waiting. A waiting write request turns a silent
    // poll loss into Error_CFG_Transmitt, a read or service request does not, and a read in
    // progress (0x35) keeps its Receiv key even with a write waiting.
    const Pending_Case pending_cases[] = {
        {0x31, Request::Write_Configuration, "Error_CFG_Transmitt"}, {0x31, Request::Write_Map, "Error_CFG_Transmitt"},
        {0x31, 'G', "Error_CFG_Transmitt"},  {0x31, Request::Password_Write, "Error_CFG_Transmitt"},
        {0x31, Request::Read_Configuration, ""}, {0x31, Request::Service, ""}, {0x31, 0, ""},
        {0x23, 0, "Error_CFG_Transmitt"},    {0x35, Request::Write_Configuration, "Error_CFG_Receiv"},
        {0x24, 0, ""},
    };
    for (const Pending_Case& c : pending_cases)
        EXPECT_EQ(Link_Supervisor::Loss_Message_Key(quint8(c.command), c.pending), QString(c.key))
            << std::hex << c.command << " " << std::dec << c.pending;
}

// A write the installer asked for must not vanish unnoticed when the port
// goes: lost during the write, or while it waited to be taken.
TEST(Connect_Test, PortLostDuringOrBeforeAConfigurationWriteIsTold)
{
    for (const bool before_taken : {false, true}) {
        SCOPED_TRACE(before_taken ? "posted, not yet taken" : "while being written");
        Connect_Rig rig;
        ASSERT_TRUE(rig.Connect());
        rig.clock.Advance(3000);
        // Two timings: the write is posted but still waits behind a poll's answer, or its 0x3B
        // frame is already on the line.
        if (before_taken) {
            // posted the moment a live-data request went out: it waits for its answer
            const size_t from = rig.port->Writes().size();
            ASSERT_TRUE(rig.clock.Advance_Until(
                [&]() { return rig.port->Writes().size() > from && rig.Last_Command() == 0x31; }, 2000));
            rig.context->Link.Post_Request(Request::Write_Configuration);
        } else {
            rig.context->Link.Post_Request(Request::Write_Configuration);
            const size_t from = rig.port->Writes().size();
            ASSERT_TRUE(rig.clock.Advance_Until(
                [&]() { return rig.port->Writes().size() > from && rig.Last_Command() == 0x3B; }, 5000));
        }
        Sim_Faults faults;
        faults.Port_Vanished = true;
        rig.ecu->Set_Faults(faults);
        ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.context->Link.ECU_Connected; }, 2000));
        // Both timings must show the transmit error.
        EXPECT_EQ(rig.Shown_Message(), Text("Error_CFG_Transmitt"));
    }
}

TEST(Connect_Test, PortLostDuringPollingShowsNothing)
{
    // The control case for the test above: the same fault without a write shows nothing.
    Connect_Rig rig;
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(3000);
    Sim_Faults faults;
    faults.Port_Vanished = true;
    rig.ecu->Set_Faults(faults);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.context->Link.ECU_Connected; }, 2000));
    EXPECT_EQ(rig.Shown_Message(), QString());
}

// ---------------------------------------------------------------- too new

TEST(Connect_Test, TooNewEcuShowsTheVersionMessageAndStillPolls)
{
    // This configuration makes the simulator report a newer ECU. The test expects the W13 value
    // 125 to appear in the version message as "1.25".
    Sim_Ecu_Config config;
    config.Ident_Code = 7;
    config.W13 = 125;
    Connect_Rig rig(config);
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.Messages.Shown(); }, 500));
    EXPECT_EQ(rig.context->Link.Messages.Kind(), Message_Window::Kind_Version);
    EXPECT_TRUE(rig.context->Link.Messages.Message_Text().contains("1.25"));
    const size_t from = rig.port->Writes().size();
    rig.clock.Advance(2000);
    const std::vector<int> later = rig.Commands(from);
    ASSERT_GE(later.size(), 5u);
    // After the version message, only polls follow and the link stays connected.
    for (int command : later)
        EXPECT_EQ(command, 0x31);
    EXPECT_TRUE(rig.context->Link.ECU_Connected);
}

// ---------------------------------------------------------------- permission

TEST(Connect_Test, RefusedPortIsNamedAndItsFixToldOnce)
{
    Connect_Rig rig;
    // The first open is refused. The port caption then carries the Port_Denied_Caption suffix and
    // turns red, and the link stays closed.
    rig.port->Set_Open_Denied(true);
    rig.Open();
    EXPECT_EQ(rig.context->Link.Panel_PortStatus.caption, Line_Name + " (no permission)");
    EXPECT_EQ(rig.context->Link.Panel_PortStatus.background, Panel_Colours::Red);
    EXPECT_FALSE(rig.context->Link.Link_Open);
    const QString text = rig.Shown_Message();
    EXPECT_EQ(rig.context->Link.Messages.Kind(), Message_Window::Kind_Text);
    // The message names the device path and tells the user to log in again.
    EXPECT_TRUE(text.contains("/dev/" + Line_Name)) << text.toStdString();
    EXPECT_TRUE(text.contains("log in again")) << text.toStdString();
    rig.context->Link.Messages.Close();

    // The send timer keeps trying the port; the message is not repeated.
    rig.clock.Advance(3000);
    EXPECT_FALSE(rig.context->Link.Messages.Shown());
    EXPECT_FALSE(rig.context->Link.Messages.Pending());
    EXPECT_EQ(rig.context->Link.Panel_PortStatus.caption, Line_Name + " (no permission)");
    // The supervisor keeps the ports it has already told about, and the check below expects the
    // name to be recorded there once.
    EXPECT_EQ(rig.context->Supervisor.Denied_Ports_Told(), QStringList{Line_Name});

    // Permission granted: the port opens by itself and the ECU connects.
    rig.port->Set_Open_Denied(false);
    // No explicit Open() here: the send timer's retries must open the port once access is allowed.
    EXPECT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.ECU_Connected; }, 5000));
    EXPECT_EQ(rig.context->Link.Panel_PortStatus.caption, Line_Name);
}

TEST(Connect_Test, PermissionMessageNamesTheGroupAndTheNewLogin)
{
    // With a known group, the text quotes it and gives the usermod command for it.
    const QString text = Port_Denied_Message("ttyUSB0", "/dev/ttyUSB0", "dialout");
    EXPECT_TRUE(text.contains("ttyUSB0"));
    EXPECT_TRUE(text.contains("/dev/ttyUSB0"));
    EXPECT_TRUE(text.contains("group \"dialout\""));
    EXPECT_TRUE(text.contains("usermod -aG dialout $USER"));
    EXPECT_TRUE(text.contains("log out and log in again"));

    // With no group, the text names the owner of the path and leaves out the empty quotes.
    const QString unknown = Port_Denied_Message("ttyS1", "/dev/ttyS1", QString());
    EXPECT_TRUE(unknown.contains("the group that owns /dev/ttyS1"));
    EXPECT_FALSE(unknown.contains("\"\""));
    EXPECT_TRUE(unknown.contains("log in again"));

    EXPECT_EQ(Port_Denied_Caption("ttyACM0"), "ttyACM0 (no permission)");
}

TEST(Connect_Test, DeviceGroupIsTheFilesOwningGroup)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("device"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The test expects a newly created file to carry the process's effective group, and it
    // compares by name.
    const struct group* own = getgrgid(getegid());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Device_Group(file.fileName()), QString::fromLocal8Bit(own->gr_name));
    // A missing file and an empty path both give an empty group.
    EXPECT_EQ(Device_Group(dir.filePath("absent")), QString());
    EXPECT_EQ(Device_Group(QString()), QString());
}

} // namespace

namespace {

TEST(Connect_Data_Test, ConnectionDecodesTheMapAndPollingDecodesLiveData)
{
    Connect_Rig rig;
    ASSERT_TRUE(rig.Connect());
    // The 3 s let the connection list and some polls finish before the decoded values are
    // compared.
    rig.clock.Advance(3000);
    // the map read on connection is the ECU's, byte for byte
    EXPECT_EQ(rig.context->Calibration.Map_Payload(), rig.ecu->Store().Map);
    // live data decoded from the polls: the simulated engine idles
    EXPECT_GT(rig.context->Live_Data.RPM, 0);
    EXPECT_EQ(rig.context->Link.Work_Mode, rig.context->Live_Data.Work_Mode);
    EXPECT_TRUE(std::find(rig.context->Link.Sequence.Unowned_Calls.begin(), rig.context->Link.Sequence.Unowned_Calls.end(),
                          51) == rig.context->Link.Sequence.Unowned_Calls.end());
}

} // namespace

namespace {

// A change that waits its 700 ms to go out when the connection goes: not
// sent later with whatever the reconnection read, and the installer is told.
TEST(Connect_Test, ChangeWaitingToBeSentWhenTheConnectionGoesIsDroppedAndTold)
{
    // Transmit_Now is switched on in the settings, so an edit waits to be sent instead of staying
    // local.
    Connect_Rig rig({}, QByteArray("Transmit_Now True\r\n"));
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(3000);
    CFG_Editor& editor = rig.context->Editor;
    editor.Edit_Int(&Configuration_Class::Inject_Start, rig.context->Config_Data.Inject_Start + 100);
    // The edit must be waiting to be sent before the port is lost.
    ASSERT_EQ(editor.State(), CFG_Editor::Transmit_State::Waiting);

    Sim_Faults faults;
    faults.Port_Vanished = true;
    rig.ecu->Set_Faults(faults);
    // The 700 ms limit makes the loss land before the waiting change would have gone out.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.context->Link.ECU_Connected; }, 700));
    // The loss must return the editor to Idle and show the transmit error.
    EXPECT_EQ(editor.State(), CFG_Editor::Transmit_State::Idle);
    EXPECT_EQ(rig.Shown_Message(), Text("Error_CFG_Transmitt"));

    rig.ecu->Set_Faults({});
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.ECU_Connected; }, 5000));
    const size_t from = rig.port->Writes().size();
    rig.clock.Advance(5000);
    const std::vector<int> later = rig.Commands(from);
    // During 5 s after the reconnection there must be no configuration write (0x3B) and no pending
    // request: the dropped change is gone, not held back.
    EXPECT_EQ(std::count(later.begin(), later.end(), 0x3B), 0) << "nothing sent for the dropped change";
    EXPECT_EQ(rig.context->Link.Pending_Request(), 0);
}

}   // namespace
