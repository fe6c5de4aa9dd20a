/*
 * Tests the port search on a Search_Rig. Order_Ports and Build_Candidates turn the machine's port
 * list, the list seen before and the remembered port into an ordered candidate list, and
 * Port_Search walks that list on Timer_Select_ComPort. With no ports the timer enumerates every
 * 100 ms and turns the busy picture; once ports appear it switches to 1000 ms and opens the first
 * candidate on the next tick. Each candidate gets identification tries, and the third unanswered
 * one moves on; when no candidate is left, a fresh enumeration comes a second later. Closing the
 * search window stops the timer and keeps the current port.
 */
#include "Search_Rig.h"

#include "language/Quorel_Text.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- candidates

struct Candidate_Case
{
    const char* name;
    // previous is the list seen at the last enumeration, against which new ports are told from
    // known ones.
    QStringList ports;
    QStringList previous;
    QString remembered;
    QStringList expected;
    QString expected_port_name;   // empty: no preferred port
};

TEST(Port_Search_Candidates, OrderAndRepetitions)
{
    // The preferred port goes before each other port in turn, so P with A and B gives P, A, P, B,
    // and a lone preferred port appears once. A port new against previous is preferred, the last
    // one when several are new (N2 over N1). With previous empty, the remembered port is preferred
    // if it is present. Known-only lists, vanished ports or no remembered port keep the machine's
    // order unchanged.
    const Candidate_Case cases[] = {
        {"new port P among A, B", {"A", "B", "P"}, {"A", "B"}, "A", {"P", "A", "P", "B"}, "P"},
        {"remembered COM4 of two", {"COM1", "COM4"}, {}, "COM4", {"COM4", "COM1"}, "COM4"},
        {"remembered COM4 of three", {"COM1", "COM3", "COM4"}, {}, "COM4", {"COM4", "COM1", "COM4", "COM3"}, "COM4"},
        {"remembered port absent", {"COM1", "COM3"}, {}, "COM4", {"COM1", "COM3"}, ""},
        {"nothing remembered", {"COM1", "COM3"}, {}, "", {"COM1", "COM3"}, ""},
        {"known ports only: remembered one not preferred", {"COM1", "COM4"}, {"COM1", "COM4"}, "COM4",
         {"COM1", "COM4"}, ""},
        {"single preferred port", {"ttyUSB0"}, {}, "ttyUSB0", {"ttyUSB0"}, "ttyUSB0"},
        {"two new ports: the last one is tried between", {"A", "N1", "N2"}, {"A"}, "", {"N2", "N1", "N2", "A"},
         "N2"},
        {"a vanished port is no reason to prefer", {"A"}, {"A", "B"}, "", {"A"}, ""},
    };
    for (const Candidate_Case& c : cases) {
        const Port_Order order = Order_Ports(c.ports, c.previous, c.remembered);
        EXPECT_EQ(order.preferred_found, !c.expected_port_name.isEmpty()) << c.name;
        EXPECT_EQ(order.preferred_port, c.expected_port_name) << c.name;
        // With no preferred port the name passed in must not matter, so a name absent from every
        // list is passed to show it is ignored.
        const QString port_name = order.preferred_found ? order.preferred_port : QStringLiteral("unrelated");
        EXPECT_EQ(Build_Candidates(order.ordered, order.preferred_found, port_name), c.expected) << c.name;
    }
}

TEST(Port_Search, NoPortWaitsEnumeratingThenTriesThePortThatAppears)
{
    Search_Rig rig;
    rig.search->Start_Port_Search();

    const Quorel_Timer& timer = rig.search->Timer_Select_ComPort;
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 100);
    EXPECT_EQ(rig.link->Panel_PortStatus.caption, Text("No_Port"));
    EXPECT_EQ(rig.link->Panel_PortStatus.background, Panel_Colours::Red);
    EXPECT_FALSE(rig.link->Panel_ProtokolStatus.visible);
    EXPECT_TRUE(rig.Display().Shown);
    EXPECT_TRUE(rig.Display().Panel_Port_Search_Visible);
    EXPECT_FALSE(rig.Display().Panel_Port_Visible);
    EXPECT_EQ(rig.Display().Label_Port_Search, Text("Search_Port"));
    EXPECT_EQ(rig.Display().Label_Port_Search_Colour, Port_Search::Searching_Colour);
    EXPECT_EQ(rig.Display().Panel_Port_Quantity, "0");
    EXPECT_EQ(rig.button_select_shown, true);
    EXPECT_EQ(rig.edit_port_name, QString());
    EXPECT_EQ(rig.button_setup_enabled, false);

    const int enumerations = rig.enumerations;
    const int frame = rig.Display().Image_Port_Wait_Frame;
    rig.clock.Advance(1000);
    EXPECT_EQ(rig.enumerations - enumerations, 10) << "the machine is enumerated every 100 ms";
    // The busy frame moves once per 100 ms enumeration and wraps at Busy_Frames: ten ticks add ten
    // frames.
    EXPECT_EQ(rig.Display().Image_Port_Wait_Frame, (frame + 10) % Port_Search::Busy_Frames);
    EXPECT_EQ(rig.port->Open_Count(), 0);

    rig.ports = {"ttyUSB0"};
    // The enumeration that finds ttyUSB0 lengthens the interval to 1000 ms instead of opening the
    // port right away.
    rig.clock.Advance(100);
    EXPECT_EQ(rig.Display().Label_Port_Search, Text("Finds_Port"));
    EXPECT_EQ(rig.Display().Label_Port_Search_Colour, QColor(0x00, 0x80, 0x00));
    EXPECT_EQ(rig.Display().Memo_Ports_Name, QStringList{"ttyUSB0"});
    EXPECT_EQ(rig.Display().Panel_Port_Quantity, "1");
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_EQ(rig.button_setup_enabled, true);
    EXPECT_EQ(rig.port->Open_Count(), 0) << "the found port is tried on the next tick";
    const int frame_found = rig.Display().Image_Port_Wait_Frame;

    rig.clock.Advance(999);
    EXPECT_EQ(rig.port->Open_Count(), 0);
    // The open comes exactly one interval after the port was found: nothing at 999 ms, the open at
    // 1000 ms.
    rig.clock.Advance(1);
    EXPECT_EQ(rig.port->Port(), "ttyUSB0");
    EXPECT_TRUE(rig.link->Link_Open);
    // The timer is off while a candidate is being identified; from here on, moves come from
    // identification tries.
    EXPECT_FALSE(timer.Enabled());
    EXPECT_TRUE(rig.Display().Panel_Port_Visible);
    EXPECT_FALSE(rig.Display().Panel_Port_Search_Visible);
    EXPECT_EQ(rig.Display().Panel_Port_Name, "ttyUSB0");
    EXPECT_EQ(rig.Display().Label_Port_Number, "1");
    EXPECT_EQ(rig.Display().ProgressBar_Port_Max, 1);
    EXPECT_EQ(rig.Display().ProgressBar_Port_Position, 1);
    EXPECT_EQ(rig.Display().Image_Port_Wait_Frame, frame_found) << "no busy picture once ports exist";
    EXPECT_EQ(rig.link->Panel_PortStatus.caption, "ttyUSB0");
    EXPECT_EQ(rig.link->Panel_PortStatus.background, Panel_Colours::Lime);
    EXPECT_EQ(rig.edit_port_name, "ttyUSB0");
    // One successful open writes the port both to the setup edit and to settings.Port_Name.
    EXPECT_EQ(rig.settings.Port_Name, "ttyUSB0");
}

TEST(Port_Search, TwoUnansweredTriesThenTheNextCandidateThenAFreshRound)
{
    Search_Rig rig;
    rig.ports = {"ttyS0", "ttyS1"};
    rig.search->Start_Port_Search();
    EXPECT_EQ(rig.search->Candidates(), (QStringList{"ttyS0", "ttyS1"}));
    EXPECT_EQ(rig.port->Port(), "ttyS0");
    // Opening a candidate already counts as its first identification try.
    EXPECT_EQ(rig.search->Identification_Tries(), 1);
    EXPECT_EQ(rig.search->Candidate_Index(), 0);

    // The second build counts up; the third moves on.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.search->Identification_Tries() == 2; }, 1000));
    EXPECT_EQ(rig.port->Port(), "ttyS0");
    const qint64 second_try = rig.clock.Now_Ms();
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.port->Port() == "ttyS1"; }, 2000));
    EXPECT_GE(rig.clock.Now_Ms() - second_try, 500) << "an unanswered request has its full answer time";
    EXPECT_EQ(rig.frames_on.count("ttyS0"), 1);
    // Moving on sets the count back to 1, because opening ttyS1 builds its first try.
    EXPECT_EQ(rig.search->Identification_Tries(), 1);
    EXPECT_EQ(rig.search->Candidate_Index(), 1);
    // Label_Port_Number and the progress position are 1-based, so index 1 shows as 2.
    EXPECT_EQ(rig.Display().Label_Port_Number, "2");
    EXPECT_EQ(rig.Display().Panel_Port_Name, "ttyS1");
    EXPECT_EQ(rig.Display().ProgressBar_Port_Position, 2);
    EXPECT_EQ(rig.edit_port_name, "ttyS1");
    EXPECT_TRUE(rig.link->Link_Open);

    // ttyS1 unanswered as well: no candidate left, the search starts over
    // with a fresh enumeration a second later.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.search->Timer_Select_ComPort.Enabled(); }, 2000));
    EXPECT_EQ(rig.search->Timer_Select_ComPort.Interval(), 1000);
    // On the restart the port panel is emptied and the progress drops to 0 before the next
    // enumeration.
    EXPECT_TRUE(rig.Display().Panel_Port_Name.isEmpty());
    EXPECT_TRUE(rig.Display().Label_Port_Number.isEmpty());
    EXPECT_EQ(rig.Display().ProgressBar_Port_Position, 0);
    const int enumerations = rig.enumerations;
    rig.clock.Advance(999);
    EXPECT_EQ(rig.enumerations, enumerations);
    rig.clock.Advance(1);
    // The fresh round enumerates once, exactly 1000 ms later, and opens the first candidate again
    // at index 0.
    EXPECT_EQ(rig.enumerations, enumerations + 1);
    EXPECT_EQ(rig.port->Port(), "ttyS0");
    EXPECT_EQ(rig.search->Candidate_Index(), 0);
}

TEST(Port_Search, NoCandidateLeftRestartsInOneSecondWithEmptyPortPanel)
{
    Search_Rig rig;
    rig.ports = {"ttyS0"};
    rig.search->Start_Port_Search();
    ASSERT_TRUE(rig.link->Link_Open);
    ASSERT_EQ(rig.link->Panel_PortStatus.caption, "ttyS0");

    // The single candidate is already in use, so this call runs out of candidates at once.
    rig.search->Try_Next_Candidate();
    // Running out closes the link, clears the status caption and the edit, and resets the tries to
    // 0, unlike a move to a next candidate.
    EXPECT_FALSE(rig.link->Link_Open);
    EXPECT_TRUE(rig.link->Panel_PortStatus.caption.isEmpty());
    EXPECT_EQ(rig.edit_port_name, QString());
    EXPECT_EQ(rig.search->Identification_Tries(), 0);
    EXPECT_TRUE(rig.search->Timer_Select_ComPort.Enabled());
    EXPECT_EQ(rig.search->Timer_Select_ComPort.Interval(), 1000);

    const int enumerations = rig.enumerations;
    rig.clock.Advance(999);
    EXPECT_EQ(rig.enumerations, enumerations);
    rig.clock.Advance(1);
    EXPECT_EQ(rig.enumerations, enumerations + 1);
    EXPECT_EQ(rig.search->Candidate_Index(), 0);
}

TEST(Port_Search, NewlyAppearedAdapterIsTriedFirstAndBetweenAllOthers)
{
    Search_Rig rig;
    // Preferred_Port in the settings plays the remembered port on the first search, where there is
    // no previous list.
    rig.settings.Preferred_Port = "ttyS1";
    rig.ports = {"ttyS0", "ttyS1"};
    rig.search->Start_Port_Search();
    EXPECT_EQ(rig.search->Candidates(), (QStringList{"ttyS1", "ttyS0"})) << "first search: the remembered port";

    rig.ports = {"ttyS0", "ttyS1", "ttyUSB0"};
    // ttyUSB0 is new against the last enumeration, so a later round prefers it: it goes first and
    // before each known port.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.search->Candidates().value(0) == "ttyUSB0"; }, 5000));
    EXPECT_EQ(rig.search->Candidates(), (QStringList{"ttyUSB0", "ttyS0", "ttyUSB0", "ttyS1"}));
    EXPECT_EQ(rig.search->Preferred_Port(), "ttyUSB0");
    EXPECT_EQ(rig.Display().Memo_Ports_Name, rig.ports);
    EXPECT_EQ(rig.Display().Panel_Port_Quantity, "3");
    // The maximum counts candidates with repetitions (4), while the quantity counts distinct ports
    // (3).
    EXPECT_EQ(rig.Display().ProgressBar_Port_Max, 4);

    const qsizetype first = rig.opened.size() - 1;
    ASSERT_EQ(rig.opened.value(first), "ttyUSB0");
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.opened.size() >= first + 4; }, 5000));
    // The last port opened starts the new round, and the next four opens follow Candidates
    // exactly, so each unanswered candidate is opened in turn.
    EXPECT_EQ(rig.opened.mid(first, 4), rig.search->Candidates());

    // Known from now on: the next round keeps the machine's order.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.search->Candidate_Count() == 3; }, 5000));
    EXPECT_EQ(rig.search->Candidates(), rig.ports);
}

TEST(Port_Search, CandidateThatWillNotOpenDoesNotStopTheRound)
{
    Search_Rig rig;
    rig.port->Set_Device_Name("ttyS1");   // ttyS0 is listed but held elsewhere
    rig.port->Set_Port_Error();           // left over from an earlier port
    rig.ports = {"ttyS0", "ttyS1"};
    rig.search->Start_Port_Search();
    // ttyS0 will not open, so the same start goes straight on to ttyS1; the leftover port error is
    // gone by then.
    EXPECT_EQ(rig.port->Port(), "ttyS1");
    EXPECT_TRUE(rig.link->Link_Open);
    EXPECT_FALSE(rig.port->Port_Error());
    EXPECT_EQ(rig.search->Candidate_Index(), 1);
    EXPECT_EQ(rig.Display().Label_Port_Number, "2");
    // The timer stays off because ttyS1 opened; the failed ttyS0 started no wait.
    EXPECT_FALSE(rig.search->Timer_Select_ComPort.Enabled());
    rig.clock.Advance(70);
    // Within 70 ms frames go out on ttyS1 only, and nothing goes to the port that would not open.
    EXPECT_EQ(rig.frames_on, QStringList{"ttyS1"});
}

TEST(Port_Search, ClosedWindowStopsTheSearchAndTheTryCount)
{
    Search_Rig rig;
    int close_requests = 0;
    // Close_Window is what a shown form reacts to; it must fire once for each Close_Search_Window.
    QObject::connect(rig.search.get(), &Port_Search::Close_Window, [&]() { ++close_requests; });
    rig.ports = {"ttyS0", "ttyS1"};
    rig.search->Start_Port_Search();
    ASSERT_TRUE(rig.search->Search_Window_Shown());

    rig.search->Close_Search_Window();
    EXPECT_EQ(close_requests, 1);
    EXPECT_FALSE(rig.search->Search_Window_Shown());
    EXPECT_FALSE(rig.search->Timer_Select_ComPort.Enabled());

    // A connected ECU keeps its port: the builder no longer moves on.
    for (int i = 0; i < 5; ++i)
        rig.search->Identification_Try();
    // Five tries are past the third, which would move on, yet the index stays 0.
    EXPECT_EQ(rig.port->Port(), "ttyS0");
    EXPECT_EQ(rig.search->Candidate_Index(), 0);
    // Three more seconds show that no timer is left to start a new round either.
    rig.clock.Advance(3000);
    EXPECT_EQ(rig.port->Port(), "ttyS0");
}

TEST(Port_Search, LoaderQueriesCountAsTriesAndMoveTheSearchOn)
{
    // In loader mode the boot loader's query takes the identification's
    // place, tries included: three unanswered queries on a candidate move
    // the search on, and every frame on the wire is a query.
    Search_Rig rig;
    int queries = 0;
    // Own must succeed in taking Loader_Query for this counting handler, which builds one fixed
    // five-byte request expecting five bytes back; Release at the end undoes it.
    ASSERT_TRUE(rig.supervisor->Loader_Query.Own([&]() {
        ++queries;
        Frame_Exchange& f = rig.link->Frames;
        f.Tx_Frame[0] = 0xFD;
        f.Tx_Frame[1] = f.Tx_Frame[2] = f.Tx_Frame[3] = 0x81;
        f.Tx_Length = 5;
        f.Rx_Expected = 5;
        f.Finish_Request();
    }));
    // Loader_Mode makes the search send Loader_Query in place of the identification.
    rig.link->Loader_Mode = true;
    rig.ports = {"ttyS0", "ttyS1"};
    rig.search->Start_Port_Search();
    EXPECT_EQ(rig.port->Port(), "ttyS0");
    EXPECT_EQ(rig.search->Identification_Tries(), 1);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.port->Port() == "ttyS1"; }, 3000));
    EXPECT_EQ(rig.search->Candidate_Index(), 1);
    // The same course as the ECU identification's: a try at the opening,
    // a second, and the third moves on; the opening of ttyS1 builds its first.
    EXPECT_EQ(rig.frames_on.count("ttyS0"), 1);
    EXPECT_EQ(queries, 3);
    EXPECT_EQ(rig.search->Identification_Tries(), 1);
    const QByteArray& wire = rig.peer->received;
    // The wire must hold whole five-byte frames, each with the same bytes, so nothing but the
    // query was sent.
    ASSERT_EQ(wire.size() % 5, 0);
    for (qsizetype i = 0; i < wire.size(); i += 5)
        EXPECT_EQ(wire.mid(i, 5), QByteArray::fromHex("FD81818180")) << "frame at " << i;

    // The boot loader's answer closes the search window: no more moving on.
    rig.supervisor->Close_Search_Window();
    EXPECT_FALSE(rig.search->Search_Window_Shown());
    // Identification_Try still returns true with the window closed, but the port stays on ttyS1.
    EXPECT_TRUE(rig.supervisor->Identification_Try());
    rig.clock.Advance(3000);
    EXPECT_EQ(rig.port->Port(), "ttyS1");
    rig.supervisor->Loader_Query.Release();
}

} // namespace
