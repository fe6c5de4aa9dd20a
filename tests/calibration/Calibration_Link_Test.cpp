/*
 * Drives the link's calibration requests without a real frame engine. Calibration_Rig builds
 * settings, a virtual serial line and Link_Services on a virtual clock, and installs the map's
 * owners. It then plays the ECU: each request the sequencer queues is copied into requests, and
 * the test's answer is written into Rx_Frame before the sequencer runs again. The tests post read
 * (5) or write (4) requests through Calibration_Actions, answer the live-data poll first, and then
 * check the map frame that is decoded or sent. Other tests check which request each action posts
 * for each connection and setting, and the order of the Default, Save and Load callbacks.
 */
#include "calibration/Quorel_Calibration_Actions.h"
#include "calibration/Quorel_Calibration_Map.h"
#include "calibration/Quorel_Calibration_Owners.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Serial_Virtual.h"
#include "settings/Quorel_Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The link with the map's owners only.
struct Calibration_Parts
{
    // Members are built in declaration order, so App_Settings and line exist before Link is handed
    // references to them; reordering the fields would give Link objects not yet constructed.
    Calibration_Parts(Virtual_Clock& clock, const QString& folder)
        : App_Settings(folder, "QuorelGAS"), line(clock), Link(clock, line, App_Settings)
    {
    }
    Settings_Class App_Settings;
    Virtual_Serial_Port line;
    Link_Services Link;
};

// The link on a virtual clock with the frame engine bypassed: each finished
// request is answered by the test, then the sequencer runs again.
struct Calibration_Rig
{
    QTemporaryDir dir;
    // Declared before context, so it is destroyed after the parts that hold a reference to it.
    Virtual_Clock clock;
    // Built in the constructor body, once dir has a path for the settings folder.
    std::unique_ptr<Calibration_Parts> context;
    Sequencer* seq = nullptr;
    Calibration_Map map;
    std::vector<QByteArray> requests;   // every finished request frame

    Calibration_Rig()
    {
        // Settings_Create runs right after construction, before anything reads App_Settings.
        context = std::make_unique<Calibration_Parts>(clock, dir.path());
        context->App_Settings.Settings_Create();
        seq = &context->Link.Sequence;
        // Presets the first byte of the last-sent frame to the same 0x1D class byte that every
        // answer built here carries.
        context->Link.Frames.Sent_Frame[0] = 0x1D;
        // With ECU_Connected false, Receive and Transmit return false and post no request, as the
        // table test below shows.
        context->Link.ECU_Connected = true;
        // Hooks the map into the link's command and payload tables; Map_Sizes_The_Sequencer checks
        // what this sets up.
        Install_Calibration_Owners(context->Link, map);
    }

    Frame_Exchange& Frames() { return context->Link.Frames; }
    // Byte 1 of the last recorded request, or 0 before any request was recorded.
    quint8 Last_Command() const { return requests.empty() ? 0 : quint8(requests.back()[1]); }

    // Copies Tx_Frame only while Tx_Pending is set, so a sequencer run that queued nothing adds no
    // entry.
    void Record()
    {
        if (Frames().Tx_Pending)
            requests.push_back(QByteArray(reinterpret_cast<const char*>(Frames().Tx_Frame.data()), Frames().Tx_Length));
    }

    // Polling list, stopped at its live-data request.
    void Start_Polling()
    {
        // Builds the polling list and runs it once from its start; the run stops at the first
        // request that waits for an answer, the 0x31 live-data request in the tests.
        seq->Build_List(0);
        seq->Instruction_Pointer = 0;
        seq->Run_Sequencer();
        Record();
    }

    // Stands in for the bypassed frame engine: it stores the answer bytes, marks the pending
    // request as sent, clears Tx_Pending, and lets the sequencer take its next step.
    void Answer(const QByteArray& answer)
    {
        for (int i = 0; i < answer.size(); ++i)
            Frames().Rx_Frame[size_t(i)] = quint8(answer[i]);
        Frames().Rx_Length = int(answer.size());
        // The first two bytes of the request go into Sent_Frame, as the frame engine would record
        // for a frame it had sent.
        Frames().Sent_Frame[0] = Frames().Tx_Frame[0];
        Frames().Sent_Frame[1] = Frames().Tx_Frame[1];
        // Cleared before the run, so the Record call afterwards sees a frame only if this run
        // queued one.
        Frames().Tx_Pending = false;
        seq->Run_Sequencer();
        Record();
    }

    // An answer of the expected length, data bytes filled with zeros.
    void Answer_Plain()
    {
        // Never shorter than class, command and checksum; for example, Rx_Expected 57 gives 57
        // bytes, and 0 still gives 3.
        QByteArray a(qMax(3, Frames().Rx_Expected), '\0');
        a[0] = char(0x1D);
        a[1] = char(Frames().Tx_Frame[1]);
        // The checksum covers every byte before the last and is written into the last one.
        a[a.size() - 1] = char(Frame_Exchange::Checksum(reinterpret_cast<const quint8*>(a.constData()),
                                                         int(a.size()) - 1));
        Answer(a);
    }
};

// Builds a 57-byte read-map answer: class 0x1D, command 0x36, then per point k a zero slope at
// 2+6k, the raw factor at 4+6k and the petrol time at 6+6k, then the checksum at 56.
QByteArray Map_Answer(const std::array<int, 9>& raw, const std::array<int, 9>& petrol)
{
    QByteArray a(57, '\0');
    a[0] = char(0x1D);
    a[1] = char(0x36);
    for (int k = 0; k < 9; ++k) {
        // Little-endian: raw 256 gives byte 0x00 at 4+6k and 0x01 at 5+6k.
        a[4 + 6 * k] = char(raw[size_t(k)] & 0xFF);
        a[5 + 6 * k] = char(raw[size_t(k)] >> 8);
        a[6 + 6 * k] = char(petrol[size_t(k)] & 0xFF);
        a[7 + 6 * k] = char(petrol[size_t(k)] >> 8);
    }
    a[56] = char(Frame_Exchange::Checksum(reinterpret_cast<const quint8*>(a.constData()), 56));
    return a;
}

TEST(Calibration_Owners, Read_Map_Request_Decodes_The_Answer)
{
    Calibration_Rig rig;
    // With Save_Load_Data false, Receive posts request 5 rather than 3.
    rig.context->App_Settings.Save_Load_Data = false;
    int cleared = 0;
    // Own returns true when the callback is installed; decoding the map must call it.
    ASSERT_TRUE(rig.map.Clear_Selection.Own([&cleared]() { ++cleared; }));
    Calibration_Actions actions(rig.context->Link, rig.map);

    rig.Start_Polling();
    ASSERT_EQ(rig.Last_Command(), 0x31);
    ASSERT_TRUE(actions.Receive());
    EXPECT_EQ(rig.context->Link.Pending_Request(), 5);
    rig.Answer_Plain();   // live data; 198 dispatches request 5
    ASSERT_EQ(rig.Last_Command(), 0x36);
    // The exact bytes of the read-map request frame.
    EXPECT_EQ(rig.requests.back(), QByteArray::fromHex("1D363636BF"));
    // 57 = class, command, 54 payload bytes and checksum.
    EXPECT_EQ(rig.Frames().Rx_Expected, 57);

    const std::array<int, 9> raw = {128, 172, 64, 0, 256, 200, 100, 150, 128};
    const std::array<int, 9> petrol = {0, 1800, 4100, 6000, 9000, 12500, 16000, 20000, 25000};
    // Decoding maps each raw value to a factor; raw 172 gives 13438, the value checked below.
    rig.Answer(Map_Answer(raw, petrol));
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(rig.map.Factor[size_t(k)], Factor_From_Raw(raw[size_t(k)]));
        EXPECT_EQ(rig.map.Petrol_Time[size_t(k)], petrol[size_t(k)]);
    }
    EXPECT_EQ(rig.map.Factor[1], 13438);
    // A full decode calls Clear_Selection exactly once.
    EXPECT_EQ(cleared, 1);
    // back to polling
    EXPECT_EQ(rig.Last_Command(), 0x31);
}

TEST(Calibration_Owners, Short_Answer_Leaves_The_Rest_Of_The_Map)
{
    Calibration_Rig rig;
    rig.context->App_Settings.Save_Load_Data = false;
    // Posted before polling starts, so the live-data answer below is followed by the read request.
    rig.context->Link.Post_Request(5);
    rig.Start_Polling();
    rig.Answer_Plain();
    ASSERT_EQ(rig.Last_Command(), 0x36);
    // Stale bytes of an earlier answer lie behind the short one.
    rig.Frames().Rx_Frame.fill(0x55);
    QByteArray full = Map_Answer({64, 64, 64, 64, 64, 64, 64, 64, 64}, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    QByteArray short_answer = full.left(20);   // points 0 and 1, checksum last
    short_answer[19] = char(Frame_Exchange::Checksum(reinterpret_cast<const quint8*>(short_answer.constData()), 19));
    rig.Answer(short_answer);
    // Point 0 arrived in full: raw 64 gives 64 × 10000 / 128 = 5000.
    EXPECT_EQ(rig.map.Factor[0], 5000);
    EXPECT_EQ(rig.map.Petrol_Time[1], 2);
    EXPECT_EQ(rig.map.Factor[2], 5000);       // bytes 16..17 arrived
    EXPECT_EQ(rig.map.Petrol_Time[2], 4000);  // bytes 18..19 did not: 19 is the checksum
    // Point 3 lies wholly past the 20 bytes and keeps its default 10000, not the 0x55 filler left
    // in Rx_Frame.
    EXPECT_EQ(rig.map.Factor[3], 10000);
    EXPECT_EQ(rig.map.Petrol_Time[8], 25000);
}

TEST(Calibration_Owners, Write_Map_Request_Sends_The_Encoded_Map)
{
    Calibration_Rig rig;
    rig.context->App_Settings.Save_Load_Data = false;
    // Factor 5000 encodes as raw 64; factor 13500 encodes as raw 172 (13500 × 128 / 10000 = 172.8,
    // rounded down).
    rig.map.Factor[1] = 5000;
    rig.map.Factor[2] = 13500;
    Calibration_Actions actions(rig.context->Link, rig.map);

    rig.Start_Polling();
    ASSERT_TRUE(actions.Transmit());
    EXPECT_EQ(rig.context->Link.Pending_Request(), 4);
    rig.Answer_Plain();   // live data; request 4: 65 26 43 ...
    ASSERT_EQ(rig.Last_Command(), 0x23);
    // The exact bytes of the announcement that comes before the map frame.
    EXPECT_EQ(rig.requests.back(), QByteArray::fromHex("1D23003979"));
    rig.Answer_Plain();   // acknowledgement of the announcement
    ASSERT_EQ(rig.Last_Command(), 0x3C);
    const QByteArray frame = rig.requests.back();
    // Class, command, 54 payload bytes and checksum.
    ASSERT_EQ(frame.size(), 57);
    EXPECT_EQ(quint8(frame[0]), 0x1D);
    EXPECT_EQ(frame.mid(2, 54), rig.map.Map_Payload());
    EXPECT_EQ(quint8(frame[56]), Frame_Exchange::Checksum(reinterpret_cast<const quint8*>(frame.constData()), 56));
    // After the map frame, only a 3-byte acknowledgement is awaited.
    EXPECT_EQ(rig.Frames().Rx_Expected, 3);
    // point 1: slope 128 -> 64 over 2 ms, raw 64, petrol 2000; point 2: raw 172
    EXPECT_EQ(frame.mid(8, 6), QByteArray::fromHex("180440 00D007").replace(' ', ""));
    // Byte 16 = 4 + 6 × 2 is point 2's raw low byte.
    EXPECT_EQ(quint8(frame[16]), 172);
}

// Installing the owners sets the last point to 8 (nine points), claims command 55, and registers a
// builder for 0x3C whose payload is 9 × 6 = 54 bytes.
TEST(Calibration_Owners, Map_Sizes_The_Sequencer)
{
    Calibration_Rig rig;
    EXPECT_EQ(rig.seq->Map_Last_Point, 8);
    EXPECT_TRUE(rig.seq->Commands.Owned(55));
    ASSERT_TRUE(rig.seq->Payloads.Owned(0x3C));
    EXPECT_EQ((*rig.seq->Payloads.Find(0x3C))().size(), 54);
}

TEST(Calibration_Actions, Receive_And_Transmit_Post_Their_Requests)
{
    struct Case
    {
        bool connected;
        bool save_load_data;
        int receive;
        int transmit;
    };
    // Connected with Save_Load_Data posts 3 and 2, connected without it posts 5 and 4, and
    // disconnected returns false and leaves nothing pending.
    for (const Case c : {Case{true, true, 3, 2}, Case{true, false, 5, 4}, Case{false, true, 0, 0},
                         Case{false, false, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.connected << c.save_load_data);
        Calibration_Rig rig;
        rig.context->Link.ECU_Connected = c.connected;
        rig.context->App_Settings.Save_Load_Data = c.save_load_data;
        Calibration_Actions actions(rig.context->Link, rig.map);
        EXPECT_EQ(actions.Receive(), c.connected);
        EXPECT_EQ(rig.context->Link.Pending_Request(), c.receive);
        // Cleared so that the Transmit check sees only its own request.
        rig.context->Link.Clear_Requests();
        EXPECT_EQ(actions.Transmit(), c.connected);
        EXPECT_EQ(rig.context->Link.Pending_Request(), c.transmit);
    }
}

TEST(Calibration_Actions, Default_Resets_The_Map_And_Redraws)
{
    Calibration_Rig rig;
    Calibration_Actions actions(rig.context->Link, rig.map);
    std::vector<QString> calls;
    // Each callback captures Factor[4] at the moment it is called: "clear 777" shows the selection
    // is cleared before the reset, and "redraw 10000" shows the redraw comes after it.
    ASSERT_TRUE(actions.Clear_Selection.Own([&]() { calls.push_back("clear " + QString::number(rig.map.Factor[4])); }));
    ASSERT_TRUE(actions.Redraw_Graph.Own([&]() { calls.push_back("redraw " + QString::number(rig.map.Factor[4])); }));
    rig.map.Factor[4] = 777;
    rig.map.Petrol_Time[4] = 9500;
    actions.Default();
    EXPECT_EQ(rig.map.Factor, Calibration_Map().Factor);
    EXPECT_EQ(rig.map.Petrol_Time, Calibration_Map().Petrol_Time);
    EXPECT_EQ(calls, (std::vector<QString>{"clear 777", "redraw 10000"}));
    rig.context->Link.ECU_Connected = false;   // works offline too
    rig.map.Factor[0] = 1;
    actions.Default();
    EXPECT_EQ(rig.map.Factor[0], 10000);
}

TEST(Calibration_Actions, Save_And_Load_Go_Through_The_Configuration_File)
{
    Calibration_Rig rig;
    Calibration_Actions actions(rig.context->Link, rig.map);
    // Without owned callbacks, both return false and do nothing.
    EXPECT_FALSE(actions.Save());
    EXPECT_FALSE(actions.Load());
    int saves = 0, redraws = 0;
    bool loaded = false;
    ASSERT_TRUE(actions.Save_Configuration.Own([&]() { ++saves; }));
    // Load returns whatever the owner returns; false stands for a cancelled load.
    ASSERT_TRUE(actions.Load_Configuration.Own([&]() { return loaded; }));
    ASSERT_TRUE(actions.Redraw_Graph.Own([&]() { ++redraws; }));
    EXPECT_TRUE(actions.Save());
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(actions.Load());   // cancelled: nothing to redraw
    EXPECT_EQ(redraws, 0);
    loaded = true;
    EXPECT_TRUE(actions.Load());
    // Only a successful load redraws the graph.
    EXPECT_EQ(redraws, 1);
}

} // namespace
