/*
 * Runs the whole program against a virtual serial line and a virtual clock, checking how settings,
 * timers, frame exchange and port events combine. Context_Rig can write a settings file into a
 * temporary directory, builds the program around a virtual port it keeps a pointer to, narrows the
 * port-presence check to that port and attaches a scripted far end. Open then sets and opens the
 * port named in the settings. Time moves only through clock.Advance, so each timer and serial
 * event fires at a known millisecond, and the assertions read link state, status panels and the
 * writes the port recorded.
 */
#include "Replace_Owner.h"
#include "Frame_Test_Support.h"

#include "app/Quorel_Program.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program's own wiring: settings, timers, frame exchange and the port
// events, over a virtual line.
struct Context_Rig
{
    // Declared first, so it is destroyed last and outlives the settings file the program reads
    // from its path.
    QTemporaryDir dir;
    Virtual_Clock clock;
    // Points into the port that the program owns once line is moved into it, so it is valid only
    // while context lives.
    Virtual_Serial_Port* port = nullptr;
    std::unique_ptr<Quorel_Program> context;
    std::unique_ptr<Scripted_Peer> peer;

    explicit Context_Rig(const QByteArray& ini_text = QByteArray())
    {
        // With no text, no file is written and the program starts without a settings file.
        if (!ini_text.isEmpty()) {
            // The file takes the program name passed to Quorel_Program below and is written before
            // the program is built.
            QFile f(dir.path() + "/QuorelGAS.ini");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(ini_text);
        }
        auto line = std::make_unique<Virtual_Serial_Port>(clock);
        // The pointer is taken before the move, because line is empty afterwards.
        port = line.get();
        context = std::make_unique<Quorel_Program>(clock, std::move(line), dir.path(), "QuorelGAS");
        // Reports presence only for the name ttyVIRT0 and only while the virtual line is present,
        // so Set_Present(false) makes the port look unplugged.
        Replace_Owner(context->Link.Frames.Port_Present, [this](const QString& name) {
            return name == "ttyVIRT0" && port->Present();
        });
        peer = std::make_unique<Scripted_Peer>(clock, *port);
        // Runs only after the presence check is replaced and the peer is attached.
        context->App_Settings.Settings_Create();
    }

    ~Context_Rig()
    {
        // The program is destroyed first, then the peer; the default member order would destroy
        // the peer first.
        context.reset();
        peer.reset();
    }

    void Open()
    {
        // The port name comes from the settings, so the file's Port_Name decides which port is
        // opened.
        context->ComPort->Set_Port(context->App_Settings.Port_Name);
        context->ComPort->Port_Open();
    }
};

// The identification request goes out only after Reply_Delay: nothing by 199 ms, one write at 200
// ms, whose last byte is the byte sum 0x1D + 3 * 0x21 = 0x80.
TEST(Frame_Context_Test, ReplyDelayFromTheSettingsFileTimesTheFirstRequest)
{
    Context_Rig rig("Port_Name                    ttyVIRT0 {}\r\nReply_Delay                  200 {}\r\n");
    ASSERT_EQ(rig.context->App_Settings.Reply_Delay, 200);
    rig.Open();
    EXPECT_TRUE(rig.context->Link.Link_Open);
    EXPECT_EQ(rig.context->Link.Panel_PortStatus.caption, "ttyVIRT0");
    EXPECT_EQ(rig.context->Link.Panel_PortStatus.background, Panel_Colours::Lime);
    EXPECT_EQ(rig.context->Link.Panel_PortStatus.text, Panel_Colours::Blue);
    rig.clock.Advance(199);
    EXPECT_TRUE(rig.port->Writes().empty());
    rig.clock.Advance(1);
    ASSERT_EQ(rig.port->Writes().size(), 1u);
    EXPECT_EQ(rig.port->Writes()[0].bytes, Bytes({0x1D, 0x21, 0x21, 0x21, 0x80}));
}

TEST(Frame_Context_Test, OutOfRangeReplyDelayCannotStallTheLink)
{
    // The values are too large, negative and zero; the settings must bring each into 1..999, and a
    // request must still be written within 1000 ms.
    for (const char* value : {"5000", "-3", "0"}) {
        // Each value gets a fresh rig, directory and clock.
        Context_Rig rig(QByteArray("Port_Name ttyVIRT0\r\nReply_Delay ") + value + "\r\n");
        const int delay = rig.context->App_Settings.Reply_Delay;
        EXPECT_GE(delay, 1) << value;
        EXPECT_LE(delay, 999) << value;
        rig.Open();
        rig.clock.Advance(1000);
        EXPECT_FALSE(rig.port->Writes().empty()) << value;
    }
}

TEST(Frame_Context_Test, VanishingPortIsLostAndReopenedWhenBack)
{
    Context_Rig rig("Port_Name ttyVIRT0\r\n");
    rig.Open();
    rig.clock.Advance(100);
    ASSERT_EQ(rig.port->Writes().size(), 1u);
    // The line is unplugged after the first request; within 600 ms the port shows an error, the
    // link is closed and the connect panel is red.
    rig.port->Set_Present(false);
    rig.clock.Advance(600);
    EXPECT_TRUE(rig.port->Port_Error());
    EXPECT_FALSE(rig.context->Link.Link_Open);
    EXPECT_EQ(rig.context->Link.Panel_ConnectStatus.background, Panel_Colours::Red);

    rig.port->Set_Present(true);
    // Counted after presence returns, so only writes on the reopened port pass the final check.
    const size_t before = rig.port->Writes().size();
    rig.clock.Advance(2000);
    EXPECT_FALSE(rig.port->Port_Error());
    EXPECT_TRUE(rig.context->Link.Link_Open);
    EXPECT_GT(rig.port->Writes().size(), before) << "identification goes out again on the reopened port";
}

TEST(Frame_Context_Test, PortThatCannotBeOpenedNeverHangs)
{
    Context_Rig rig("Port_Name ttyVIRT0\r\n");
    // The name now always counts as listed while the virtual line stays absent, so opening is
    // tried on a line that cannot work.
    Replace_Owner(rig.context->Link.Frames.Port_Present, [](const QString&) { return true; }); // listed, but held elsewhere
    rig.port->Set_Present(false);
    rig.Open();
    // The open is marked but flagged with an error; over ten seconds nothing is written and
    // Open_Count stays 0.
    EXPECT_TRUE(rig.port->Port_Is_Open());
    EXPECT_TRUE(rig.port->Port_Error());
    rig.clock.Advance(10000);
    EXPECT_TRUE(rig.port->Writes().empty());
    EXPECT_EQ(rig.port->Open_Count(), 0);
}

} // namespace

namespace {

TEST(Frame_Context_Test, LinkQualityShowsAnswersAndFallsToZeroWhenTheyStop)
{
    Context_Rig rig("Port_Name ttyVIRT0\r\n");
    int answers = 0;
    rig.peer->on_byte = [&](Scripted_Peer& p) {
        // Five received bytes are one whole request with its checksum; answers++ == 0 limits the
        // reply to the first request.
        if (p.received.size() == 5 && answers++ == 0)
            p.line.Send_To_Host(With_Checksum(Bytes({0x1D, 0x21, 66})));
    };
    rig.Open();
    rig.clock.Advance(200);
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(rig.context->Link.Panel_ConnectStatus_PerCent.caption, "100%");
    EXPECT_EQ(rig.context->Link.Panel_ConnectStatus_PerCent.background, Panel_Colours::Lime);
    // With no further answers, the figure has left 100% after another 4000 ms and reaches 0% on
    // red by 5700 ms.
    rig.clock.Advance(4000);
    EXPECT_NE(rig.context->Link.Panel_ConnectStatus_PerCent.caption, "100%");
    rig.clock.Advance(1500);
    EXPECT_EQ(rig.context->Link.Panel_ConnectStatus_PerCent.caption, "0%");
    EXPECT_EQ(rig.context->Link.Panel_ConnectStatus_PerCent.background, Panel_Colours::Red);
}

} // namespace
