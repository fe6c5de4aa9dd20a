/*
 * Drives the sequencer with the frame engine bypassed. The rig fills the receive frame by hand,
 * marks the transmit finished and runs the sequencer again. It records the command byte of each
 * frame left pending and each owned callback that runs. The tests cover the connection list across
 * ECU versions, read lengths taken from the identification block, polling and its jump back,
 * posted requests, waits, long writes, script errors and absurd lengths. They then check the
 * one-owner rule of each registry and two helper functions.
 */
#include "link/Quorel_Link_Services.h"
#include "settings/Quorel_Settings.h"
#include "link/Quorel_Command.h"
#include "link/Quorel_Sequencer.h"
#include "link/Quorel_Serial_Virtual.h"
#include "sim/Quorel_Sim_Blocks.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The sequencer with the frame engine bypassed: every request it finishes
// is answered at once with a block of the expected length.
struct Seq_Rig
{
    // Settings are kept under a temporary directory, which is removed with the rig.
    QTemporaryDir dir;
    Virtual_Clock clock;
    Virtual_Serial_Port line{clock};
    Settings_Class settings{dir.path(), "QuorelGAS"};
    std::unique_ptr<Link_Services> context;
    // Points into context and is valid only while context is alive.
    Sequencer* seq = nullptr;
    // Describes the simulated ECU whose answers Answer builds. Tests change it before Start.
    Sim_Ecu_Config ecu;
    std::vector<int> requests;      // command byte of every finished request
    std::vector<int> owner_calls;   // owned commands in the order they ran
    // Every Show_Message as (kind, text); the third signal argument is dropped.
    std::vector<std::pair<int, QString>> messages;

    Seq_Rig()
    {
        settings.Settings_Create();
        context = std::make_unique<Link_Services>(clock, line, settings);
        seq = &context->Sequence;
        context->Frames.Sent_Frame[0] = 0x1D;   // as after an identification
        QObject::connect(&context->Events, &Link_Events::Show_Message,
                         [this](int kind, const QString& text, int) { messages.push_back({kind, text}); });
        // Owning these codes makes their execution visible in owner_calls. Codes left unowned go
        // to Unowned_Calls instead, as the test of entries 52, 70 and 202 shows.
        for (int code : {51, 53, 54, 55, 56, 57, 71, 75, 74, 76, 77, 83, 196})
            EXPECT_TRUE(seq->Commands.Own(code, [this, code]() { owner_calls.push_back(code); }));
        // 197 is not an owned code. It is recorded when Configuration_Written is emitted, so it
        // appears in the same sequence as the owned calls.
        QObject::connect(&context->Events, &Link_Events::Configuration_Written, [this]() { owner_calls.push_back(197); });
    }

    // Gives 0 when nothing has been recorded.
    int Last_Request() const { return requests.empty() ? 0 : requests.back(); }

    // Answers the request just finished and runs the sequencer once more.
    void Answer()
    {
        Frame_Exchange& f = context->Frames;
        // The command byte of the request just built decides the answer.
        const quint8 command = f.Tx_Frame[1];
        QByteArray answer;
        // 0x21 gets a one-byte payload carrying the identification data length, and 0x30 gets the
        // simulator's full identification block. Any other command gets a zero-filled payload of
        // Rx_Expected minus 3 bytes; the length test shows a 40-byte block expected as 43. qMax
        // keeps the count from going negative when Rx_Expected is below 3.
        if (command == 0x21)
            answer = Sim_Blocks::Make_Frame(0x21, QByteArray(1, char(ecu.Ident_Data_Length())));
        else if (command == 0x30)
            answer = Sim_Blocks::Identification_Block(ecu);
        else
            answer = Sim_Blocks::Make_Frame(command, QByteArray(qMax(0, f.Rx_Expected - 3), '\0'));
        for (int i = 0; i < answer.size(); ++i)
            f.Rx_Frame[size_t(i)] = quint8(answer[i]);
        f.Rx_Length = int(answer.size());
        // The request's two header bytes go to Sent_Frame, and clearing Tx_Pending marks the
        // exchange done so the sequencer proceeds past the read.
        f.Sent_Frame[0] = f.Tx_Frame[0];
        f.Sent_Frame[1] = f.Tx_Frame[1];
        f.Tx_Pending = false;
        seq->Run_Sequencer();
        // A run that builds no new frame adds nothing to requests.
        Record();
    }

    void Record()
    {
        // Only a frame left pending counts as a request.
        if (context->Frames.Tx_Pending)
            requests.push_back(context->Frames.Tx_Frame[1]);
    }

    void Start()
    {
        // The first frame the connection list builds is recorded here, so a list of n requests
        // needs n minus 1 Answer calls.
        seq->Load_Connection_List();
        Record();
    }

    void Answer_Times(int n)
    {
        for (int i = 0; i < n; ++i)
            Answer();
    }
};

TEST(Sequencer_Test, ConnectionListReadsInOrderThenPolls)
{
    struct Case
    {
        const char* version;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        // 4xx: password block and service time are read
        {"4.19", {0x21, 0x30, 0x32, 0x31, 0x33, 0x34, 0x35, 0x36, 0x37, 0x31, 0x31}},
        // 3xx: neither
        {"3.05", {0x21, 0x30, 0x31, 0x34, 0x35, 0x36, 0x37, 0x31, 0x31}},
    };
    for (const Case& c : cases) {
        Seq_Rig rig;
        rig.ecu.Program_Version = c.version;
        rig.Start();
        // Start already recorded the first request, hence one answer fewer than the expected
        // count.
        rig.Answer_Times(int(c.expected.size()) - 1);
        EXPECT_EQ(rig.requests, c.expected) << c.version;
        // 71 declares the connection after the password block and before live data
        const auto& calls = rig.owner_calls;
        ASSERT_FALSE(calls.empty()) << c.version;
        // The first owned call depends on the version: 76 when the password block 0x32 is read, 74
        // otherwise.
        EXPECT_EQ(calls.front(), c.expected[2] == 0x32 ? 76 : 74) << c.version;
        EXPECT_NE(std::find(calls.begin(), calls.end(), 71), calls.end()) << c.version;
        // "4.19" becomes 419 by dropping the dot.
        EXPECT_EQ(rig.context->Identification.Version_Number, QString(c.version).remove('.').toInt()) << c.version;
    }
}

TEST(Sequencer_Test, ReadLengthsFollowTheIdentificationBlock)
{
    Seq_Rig rig;
    rig.ecu.Live_Length = 40;
    rig.ecu.Config_Length = 90;
    rig.ecu.W[3] = 5;   // W4
    rig.ecu.W[6] = 3;   // W7
    rig.ecu.W[11] = 2;  // W12
    rig.Start();
    std::map<int, int> expected_rx;
    // Each pass stores the length the sequencer expects for the request it has just built, then
    // answers it. Ten passes reach every read checked below.
    for (int i = 0; i < 10; ++i) {
        expected_rx[rig.context->Frames.Tx_Frame[1]] = rig.context->Frames.Rx_Expected;
        rig.Answer();
    }
    EXPECT_EQ(expected_rx[0x21], 4);
    EXPECT_EQ(expected_rx[0x30], rig.ecu.Ident_Data_Length() + 3);
    // Live data is 40 plus 3, so 43; configuration below is 90 plus 3, so 93.
    EXPECT_EQ(expected_rx[0x31], 43);
    EXPECT_EQ(expected_rx[0x32], 67);
    EXPECT_EQ(expected_rx[0x33], 11);
    EXPECT_EQ(expected_rx[0x34], 11);
    EXPECT_EQ(expected_rx[0x36], 57);
    EXPECT_EQ(expected_rx[0x35], 93);
    // With W4 = 5, W7 = 3 and W12 = 2 the correction answer is (5+1)*(3+2+2)+2+4 = 48 bytes.
    EXPECT_EQ(expected_rx[0x37], (5 + 1) * (3 + 2 + 2) + 2 + 4);
}

TEST(Sequencer_Test, TooNewEcuIsDeclaredConnectedAndPolledWithTheMessage)
{
    Seq_Rig rig;
    // These identification values still lead to a connection and polling. A single kind-10 message
    // carries W13 = 125 shown as "1.25", and owner 71 runs first.
    rig.ecu.Ident_Code = 7;
    rig.ecu.W13 = 125;
    rig.Start();
    rig.Answer_Times(4);
    // After identification the list goes straight to polling and reads no other block.
    EXPECT_EQ(rig.requests, (std::vector<int>{0x21, 0x30, 0x31, 0x31, 0x31}));
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0].first, 10);
    EXPECT_EQ(rig.messages[0].second, "1.25");
    EXPECT_EQ(rig.owner_calls.front(), 71);
}

TEST(Sequencer_Test, PollingRunsDecodeDispatchAndJumpsBackToTheNextPoll)
{
    Seq_Rig rig;
    // Builds list 0 and starts it at its first entry.
    rig.seq->Build_List(0);
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();
    rig.Record();
    ASSERT_EQ(rig.Last_Request(), 0x31);
    // The pointer rests past the poll while its answer is awaited.
    EXPECT_EQ(rig.seq->Instruction_Pointer, 2);
    rig.owner_calls.clear();
    rig.Answer();
    EXPECT_EQ(rig.owner_calls, std::vector<int>{51});
    EXPECT_EQ(rig.Last_Request(), 0x31);
    // The answer runs decode owner 51 once. The list then jumps back and sends the next poll,
    // leaving the pointer where it was.
    EXPECT_EQ(rig.seq->Instruction_Pointer, 2) << "72 and 31 ran again from entry 0";
    EXPECT_EQ(rig.context->Frames.Tx_Length, 5);
    EXPECT_TRUE(rig.context->Timer_Connect.Enabled()) << "every run restarts the 5 s limit";
}

TEST(Sequencer_Test, BootLoaderRequestPollsEightTimesThenOpensTheLoader)
{
    Seq_Rig rig;
    // Post_Request refuses while not connected, so the flag is set first.
    rig.context->ECU_Connected = true;
    rig.seq->Build_List(0);
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();
    rig.Record();
    // Request 16 is posted while the first poll is pending, so it is taken when that poll's answer
    // is processed.
    rig.context->Post_Request(16);
    rig.requests.clear();
    rig.owner_calls.clear();
    rig.Answer();   // the poll's answer: 198 builds the loader list
    // Answers until owner 83 has run, at most 20 times, so a list that never reaches 83 still ends
    // the loop.
    for (int i = 0; i < 20 && std::find(rig.owner_calls.begin(), rig.owner_calls.end(), 83) == rig.owner_calls.end(); ++i)
        rig.Answer();
    // petrol mode, then eight live-data polls, then the loader window
    ASSERT_GE(rig.requests.size(), 9u);
    EXPECT_EQ(rig.requests[0], 0x22);
    // Sent_Frame[0] keeps the 0x1D header byte throughout, since Answer copies it from each built
    // frame.
    EXPECT_EQ(rig.context->Frames.Sent_Frame[0], 0x1D);
    EXPECT_EQ(std::count(rig.requests.begin() + 1, rig.requests.end(), 0x31), 8);
    EXPECT_EQ(rig.owner_calls.back(), 83);
    // Nine decodes: the first poll's answer plus the eight polls before the loader opens.
    EXPECT_EQ(std::count(rig.owner_calls.begin(), rig.owner_calls.end(), 51), 1 + 8);
}

TEST(Sequencer_Test, ScriptErrorIsShownOnceWithItsPositionAndCode)
{
    Seq_Rig rig;
    // 7 is not a valid entry in this position. The message gives script number 1 and code 7, and
    // the interpreter goes on to build the 0x31 poll from the entries after it.
    rig.seq->Build_Entries({7, 72, 31, 51, 198, 1, 1});
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0].first, 4);
    EXPECT_EQ(rig.messages[0].second, "Error In Script\n\rScript number : 1\n\rScript : 7");
    EXPECT_EQ(rig.context->Frames.Tx_Frame[1], 0x31) << "the interpreter goes on with the next entry";

    // A second bad script on the same rig shows nothing, because the report is made once.
    rig.seq->Build_Entries({255, 250, 0, 72, 31});
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();
    EXPECT_EQ(rig.messages.size(), 1u) << "later script errors show nothing";
}

TEST(Sequencer_Test, RequestPostedWhileListTwoRunsIsTakenBackInPolling)
{
    Seq_Rig rig;
    // With these settings list 2 reads five blocks, including service time 0x33, as the expected
    // sequence below shows.
    rig.settings.Save_Load_Data = true;
    rig.context->Identification.Version_Number = 419;   // has the service-time counter
    rig.context->ECU_Connected = true;
    rig.seq->Build_List(0);
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();
    rig.Record();
    rig.context->Post_Request(3);
    rig.requests.clear();
    rig.Answer();               // 198 builds list 2: first the car number
    ASSERT_EQ(rig.Last_Request(), 0x34);
    // Posted mid-list, request 5 waits until list 2 returns to polling. The next dispatch then
    // takes it, which gives the lone 0x36 between two polls.
    rig.context->Post_Request(5);   // posted while list 2 runs
    rig.Answer_Times(8);
    // list 2: car number, configuration values (0x35), correction factors,
    // map (0x36), service time; then polling, which takes request 5: the
    // calibration map alone
    const std::vector<int> expected = {0x34, 0x35, 0x37, 0x36, 0x33, 0x31, 0x36, 0x31, 0x31};
    EXPECT_EQ(rig.requests, expected);
    // Nothing remains queued once request 5 has run.
    EXPECT_EQ(rig.context->Pending_Request(), 0);
}

TEST(Sequencer_Test, OverdueLongWriteIsRebuiltOneEntryBack)
{
    Seq_Rig rig;
    // The payload owner for 0x3A supplies the data bytes of the long write.
    ASSERT_TRUE(rig.seq->Payloads.Own(0x3A, []() { return QByteArray("AB12"); }));
    rig.seq->Build_Entries({64, 26, 41, 5, 0});
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();
    // The list first sends a 0x23 frame; only its answer lets the 0x3A long write be built.
    EXPECT_EQ(rig.context->Frames.Tx_Frame[1], 0x23);
    rig.Answer();
    ASSERT_EQ(rig.context->Frames.Tx_Frame[1], 0x3A);
    const std::vector<quint8> car(rig.context->Frames.Tx_Frame.begin(), rig.context->Frames.Tx_Frame.begin() + 11);
    // Eleven bytes: the two header bytes, the payload "AB12" as 0x41 0x42 0x31 0x32, four 0xFF
    // bytes and a final byte.
    EXPECT_EQ(car, (std::vector<quint8>{0x1D, 0x3A, 0x41, 0x42, 0x31, 0x32, 0xFF, 0xFF, 0xFF, 0xFF, 0x39}));
    rig.context->Frames.Tx_Frame[1] = 0;   // as if another frame had been built
    // Stepping one entry back rebuilds the long write, restoring the 0x3A frame and its length of
    // 11 after the frame was overwritten.
    rig.seq->Step_Back(1);
    EXPECT_EQ(rig.context->Frames.Tx_Frame[1], 0x3A);
    EXPECT_EQ(rig.context->Frames.Tx_Length, 11);
}

TEST(Sequencer_Test, WaitPollsUntilTimerWaitHasElapsed)
{
    Seq_Rig rig;
    // pump test: wait 3 s while polling, then clear errors
    rig.context->ECU_Connected = true;
    rig.seq->Build_Entries({4, 3, 31, 51, 210, -3, 27, 5, 0});
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();
    rig.Record();
    // The wait starts Timer_Wait, and while it runs each answer brings another poll.
    EXPECT_TRUE(rig.context->Timer_Wait.Enabled());
    rig.Answer_Times(3);
    EXPECT_EQ(rig.Last_Request(), 0x31) << "still waiting";
    // Advancing the virtual clock by 3000 ms lets Timer_Wait expire. The next answer then leaves
    // the wait and sends 0x24.
    rig.clock.Advance(3000);
    EXPECT_FALSE(rig.context->Timer_Wait.Enabled());
    rig.Answer();
    EXPECT_EQ(rig.Last_Request(), 0x24);
}

TEST(Sequencer_Test, AbsurdLengthsAreSkippedAndReportedOnce)
{
    Seq_Rig rig;
    rig.ecu.W[3] = 200;   // W4: a correction block far beyond 1024 bytes
    rig.ecu.W[6] = 200;
    rig.Start();
    rig.Answer_Times(10);
    // The oversized correction read is never requested, so decoder 57 never runs on stale data. A
    // single kind-4 message reports it.
    EXPECT_EQ(std::count(rig.requests.begin(), rig.requests.end(), 0x37), 0);
    EXPECT_EQ(std::count(rig.owner_calls.begin(), rig.owner_calls.end(), 57), 0) << "nothing stale is decoded";
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0].first, 4);
    // the same ECU again: no second report
    rig.requests.clear();
    // Restarting the connection list on the same rig skips the read again, adds no second message
    // and ends in polling.
    rig.Start();
    rig.Answer_Times(10);
    EXPECT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.Last_Request(), 0x31);
}

TEST(Sequencer_Test, ListThatNeverSendsDoesNotHang)
{
    Seq_Rig rig;
    // This list has no sending instruction. Run_Sequencer returns without a pending frame and
    // without setting Sequencer_Stop.
    rig.seq->Build_Entries({0, 1, 1});
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();   // returns instead of spinning
    EXPECT_FALSE(rig.context->Frames.Tx_Pending);
    EXPECT_FALSE(rig.seq->Sequencer_Stop);
}

TEST(Sequencer_Test, UnownedEntriesAreObservableNoOps)
{
    Seq_Rig rig;
    rig.seq->Build_Entries({52, 70, 202, 1, 72, 31});
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();
    // Unowned codes do nothing but are listed in order in Unowned_Calls, and the list still
    // reaches the poll.
    EXPECT_EQ(rig.seq->Unowned_Calls, (std::vector<int>{52, 70, 202}));
    EXPECT_EQ(rig.context->Frames.Tx_Frame[1], 0x31);
}

TEST(Sequencer_Test, EachCodeHasOneOwner)
{
    Seq_Rig rig;
    std::vector<int> calls;
    // 51 is the rig's already: a second owner is refused and the first one stays.
    EXPECT_FALSE(rig.seq->Commands.Own(51, [&]() { calls.push_back(2); }));
    // Each registry (Commands, Conditions, Requests, Payloads and Prepare_All_Values) accepts the
    // first Own and refuses any later one with false.
    EXPECT_TRUE(rig.seq->Conditions.Own(203, [&]() { return true; }));
    EXPECT_FALSE(rig.seq->Conditions.Own(203, [&]() { return false; }));
    EXPECT_TRUE(rig.seq->Requests.Own(9, [&]() { calls.push_back(9); }));
    EXPECT_FALSE(rig.seq->Requests.Own(9, [&]() { calls.push_back(-9); }));
    EXPECT_TRUE(rig.seq->Payloads.Own(0x3A, []() { return QByteArray("AB"); }));
    EXPECT_FALSE(rig.seq->Payloads.Own(0x3A, []() { return QByteArray("XY"); }));
    EXPECT_TRUE(rig.seq->Prepare_All_Values.Own([]() { return 1; }));
    EXPECT_FALSE(rig.seq->Prepare_All_Values.Own([]() { return 2; }));

    rig.seq->Build_Entries({51, 203, 1, 72, 31});
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();
    // Only the rig's original 51 owner runs, and the refused callbacks are never called.
    EXPECT_EQ(rig.owner_calls, std::vector<int>{51});
    EXPECT_TRUE(calls.empty());
    // 203 has an owner, so it is not listed as unowned.
    EXPECT_EQ(rig.seq->Unowned_Calls, std::vector<int>{}) << "203 held: the first owner answered";
    // Prepare_All_Values still calls its first owner, which returns 1.
    EXPECT_EQ(rig.seq->Prepare_All_Values(), 1);

    rig.context->ECU_Connected = true;
    rig.context->Post_Request(9);
    // Entry 198 takes the posted request 9 and calls its owner.
    rig.seq->Build_Entries({198, 72, 31});
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();
    EXPECT_EQ(calls, std::vector<int>{9});

    // Released, the code takes a new owner.
    rig.seq->Commands.Release(51);
    EXPECT_TRUE(rig.seq->Commands.Own(51, [&]() { calls.push_back(51); }));
}

TEST(Sequencer_Test, SplitOfSixteenBitNumbers)
{
    // The expected high and low byte pairs are fixed for each input, the two negative inputs
    // included.
    EXPECT_EQ(Split_16(78), (std::pair<quint8, quint8>{0x00, 0x4E}));
    EXPECT_EQ(Split_16(0x1234), (std::pair<quint8, quint8>{0x12, 0x34}));
    EXPECT_EQ(Split_16(-1), (std::pair<quint8, quint8>{0x00, 0xFF}));
    EXPECT_EQ(Split_16(-256), (std::pair<quint8, quint8>{0xFF, 0x00}));
}

TEST(Sequencer_Test, CapabilityRuleCoversTheThreeFamilies)
{
    // Versions 400, 419, 605 and 899 have both the password block and service time, while 0, 302,
    // 501, 700 and 900 have neither. The two rules must agree on every listed version.
    for (int v : {400, 419, 605, 899})
        EXPECT_TRUE(ECU_Has_Password_Block(v) && ECU_Has_Service_Time(v)) << v;
    for (int v : {0, 302, 501, 700, 900})
        EXPECT_FALSE(ECU_Has_Password_Block(v) || ECU_Has_Service_Time(v)) << v;
}

} // namespace
