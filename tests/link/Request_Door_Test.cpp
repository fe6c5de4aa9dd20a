// Posting requests: what becomes of a request that comes while others wait.

#include "link/Connect_Rig.h"

#include "link/Quorel_Link_Services.h"

#include <algorithm>
#include <deque>

namespace {

using R = Post_Outcome;

struct Door_Rig
{
    QTemporaryDir dir;
    Virtual_Clock clock;
    Virtual_Serial_Port port{clock};
    Settings_Class settings{dir.path(), "QuorelGAS"};
    Link_Services link{clock, port, settings};
};

TEST(Request_Door, Posts_Queue_Merge_Replace_And_Refuse)
{
    struct Step
    {
        int code;
        R outcome;
        std::deque<int> waiting;   // afterwards, the pending one first
    };
    const Step steps[] = {
        {Request::Write_Map, R::Posted, {4}},
        {Request::Write_Map, R::Merged, {4}},           // the write reads the map when it runs
        {'e', R::Queued, {4, 'e'}},
        {'e', R::Merged, {4, 'e'}},
        {Request::Write_Map, R::Queued, {4, 'e', 4}},   // after 'e': it must run again
        {Request::Gas_Forcing, R::Queued, {4, 'e', 4, 6}},
        {Request::Petrol_Mode, R::Replaced, {4, 'e', 4, 7}},   // a newer click replaces the older
        {Request::Service, R::Queued, {4, 'e', 4, 7, 22}},
    };
    Door_Rig rig;
    EXPECT_EQ(rig.link.Post_Request(Request::Write_Map), R::Refused_Not_Connected);
    EXPECT_EQ(rig.link.Pending_Request(), 0);
    rig.link.ECU_Connected = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        EXPECT_EQ(rig.link.Post_Request(s.code), s.outcome);
        EXPECT_EQ(rig.link.Waiting_Requests(), s.waiting);
    }
    // Taken in the order they came.
    for (int expected : {4, int('e'), 4, 7, 22}) {
        EXPECT_EQ(rig.link.Pending_Request(), expected);
        EXPECT_EQ(rig.link.Take_Request(), expected);
    }
    EXPECT_EQ(rig.link.Take_Request(), 0);

    // A queue that never drains is bounded, and says so.
    for (int i = 0; i < Link_Services::Requests_Max; ++i)
        ASSERT_NE(rig.link.Post_Request(i % 2 ? 'A' : 'B'), R::Refused_Full);
    EXPECT_EQ(rig.link.Post_Request('C'), R::Refused_Full);
    rig.link.Clear_Requests();
    EXPECT_EQ(rig.link.Pending_Request(), 0);
}

TEST(Request_Door, In_Loader_Mode_The_Newer_Loader_Command_Stands_Alone)
{
    Door_Rig rig;
    rig.link.Loader_Mode = true;
    EXPECT_EQ(rig.link.Post_Request('!'), R::Posted);
    EXPECT_EQ(rig.link.Post_Request('Q'), R::Replaced);
    EXPECT_EQ(rig.link.Waiting_Requests(), std::deque<int>{'Q'});
}

// Forcing off is the one request that waits for the link: it goes through
// the same door, alone while the link is down, as any other once it is up.
TEST(Request_Door, Forcing_Off_Waits_Alone_For_The_Link)
{
    Door_Rig rig;
    EXPECT_EQ(rig.link.Post_Forcing_Off(), R::Posted);
    EXPECT_EQ(rig.link.Waiting_Requests(), std::deque<int>{Request::Petrol_Mode});
    EXPECT_EQ(rig.link.Post_Request(Request::Read_Map), R::Refused_Not_Connected);
    EXPECT_EQ(rig.link.Post_Forcing_Off(), R::Posted);
    EXPECT_EQ(rig.link.Waiting_Requests(), std::deque<int>{Request::Petrol_Mode});

    rig.link.ECU_Connected = true;
    rig.link.Clear_Requests();
    EXPECT_EQ(rig.link.Post_Request(Request::Write_Map), R::Posted);
    EXPECT_EQ(rig.link.Post_Request(Request::Gas_Forcing), R::Queued);
    EXPECT_EQ(rig.link.Post_Forcing_Off(), R::Replaced);
    EXPECT_EQ(rig.link.Waiting_Requests(), (std::deque<int>{Request::Write_Map, Request::Petrol_Mode}));

    rig.link.ECU_Connected = false;
    rig.link.Loader_Mode = true;
    EXPECT_EQ(rig.link.Post_Forcing_Off(), R::Refused_Not_Connected);
}

// On the line: a request posted while another request's list runs is
// taken at the next dispatch, after that list has returned to polling.
TEST(Request_Door, A_Request_Posted_While_A_List_Runs_Is_Carried_Out_After_It)
{
    Connect_Rig rig;
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.clock.Advance_Until(
        [&] { return rig.context->Link.Sequence.Polling() && rig.context->Link.Pending_Request() == 0; }, 20000));
    const size_t from = rig.port->Writes().size();
    rig.context->Link.Post_Request(Request::Read_Configuration);
    ASSERT_TRUE(rig.clock.Advance_Until([&] { return !rig.context->Link.Sequence.Polling(); }, 2000));
    rig.context->Link.Post_Request(Request::Read_Map);   // while list 2 runs
    ASSERT_TRUE(rig.clock.Advance_Until(
        [&] { return rig.context->Link.Sequence.Polling() && rig.context->Link.Pending_Request() == 0; }, 20000));
    rig.clock.Advance(1000);
    const std::vector<int> commands = rig.Commands(from);
    // List 2 reads the values and the correction factors; then request 5
    // reads the map.
    const auto values = std::find(commands.begin(), commands.end(), 0x35);
    ASSERT_NE(values, commands.end());
    const auto factors = std::find(values, commands.end(), 0x37);
    ASSERT_NE(factors, commands.end());
    EXPECT_NE(std::find(factors, commands.end(), 0x36), commands.end());
}

} // namespace
