/*
 * Checks the receive-hook registry. Each place holds at most one callback. Active hooks run in a
 * fixed order, whatever order they were registered in, and inactive or unregistered places run
 * nothing. The frame exchange runs the hooks after every receive event, after the ECU_Answer
 * signal.
 */
#include "Frame_Test_Support.h"

#include "link/Quorel_Receive_Hooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Receive_Hooks, Active_Hooks_Run_In_Their_Fixed_Order)
{
    Receive_Hooks hooks;
    std::vector<Receive_Hook> calls;
    // Registered in another order than they run.
    for (Receive_Hook place : {Receive_Hook::Injection_Detection, Receive_Hook::Oscilloscope,
                               Receive_Hook::RPM_Assistants, Receive_Hook::Auto_Calibration}) {
        // Each callback records its own place, so the vector shows the run order. The place is
        // captured by value because the loop variable changes on each pass.
        ASSERT_TRUE(hooks.Register(place, [&calls, place]() { calls.push_back(place); }));
        hooks.Set_Active(place, true);
    }
    hooks.Run();
    // The fixed run order differs from the registration order above, so this fails if Run walked
    // the hooks in registration order.
    EXPECT_EQ(calls, (std::vector<Receive_Hook>{Receive_Hook::Oscilloscope, Receive_Hook::Auto_Calibration,
                                                 Receive_Hook::RPM_Assistants, Receive_Hook::Injection_Detection}));

    // An inactive hook is not called at all.
    calls.clear();
    // Switching two hooks off leaves the remaining two in their same relative order.
    hooks.Set_Active(Receive_Hook::Auto_Calibration, false);
    hooks.Set_Active(Receive_Hook::Injection_Detection, false);
    hooks.Run();
    EXPECT_EQ(calls, (std::vector<Receive_Hook>{Receive_Hook::Oscilloscope, Receive_Hook::RPM_Assistants}));
    EXPECT_FALSE(hooks.Active(Receive_Hook::Auto_Calibration));
}

TEST(Receive_Hooks, A_Place_Has_One_Hook)
{
    Receive_Hooks hooks;
    int first = 0, second = 0;
    ASSERT_TRUE(hooks.Register(Receive_Hook::Oscilloscope, [&]() { ++first; }));
    // A second registration at an occupied place returns false and keeps the first callback, which
    // is why second stays 0 after Run.
    EXPECT_FALSE(hooks.Register(Receive_Hook::Oscilloscope, [&]() { ++second; }));
    hooks.Set_Active(Receive_Hook::Oscilloscope, true);
    hooks.Run();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // Gone with its owner: the place is free again and runs nothing.
    hooks.Unregister(Receive_Hook::Oscilloscope);
    hooks.Run();
    EXPECT_EQ(first, 1);
    // After Unregister the place accepts a new callback.
    EXPECT_TRUE(hooks.Register(Receive_Hook::Oscilloscope, [&]() { ++second; }));
}

// The frame exchange runs them after every receive event, accepted or not,
// and after the class owner has had the answer.
TEST(Receive_Hooks, Run_After_Every_Receive_Event_And_After_The_Sequencer)
{
    Frame_Rig rig;
    std::vector<QString> order;
    QObject::connect(&rig.events, &Link_Events::ECU_Answer, [&]() { order.push_back("sequencer"); });
    rig.Add_Receive_Hook([&]() { order.push_back("hook"); });
    // The scripted peer answers once five bytes have arrived with a valid frame, and at ten with a
    // frame whose checksum is wrong. So the first Prepare gets an accepted answer and the second a
    // dropped one.
    rig.peer.on_byte = [&](Scripted_Peer& p) {
        if (p.received.size() == 5)
            p.line.Send_To_Host(With_Checksum(Bytes({0x1D, 0x31, 7})));
        else if (p.received.size() == 10)
            p.line.Send_To_Host(Bytes({0x1D, 0x31, 7, 0}));   // checksum wrong
    };
    rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 4);
    rig.clock.Advance(150);
    // The ECU_Answer listener records before the hook does, which shows the hooks run after the
    // answer is handled.
    EXPECT_EQ(order, (std::vector<QString>{"sequencer", "hook"}));
    rig.Prepare(Bytes({0x1D, 0x31, 0x31, 0x31}), 4);
    rig.clock.Advance(150);
    // The wrong checksum means no ECU_Answer is emitted, so only a second hook entry is added.
    EXPECT_EQ(order, (std::vector<QString>{"sequencer", "hook", "hook"})) << "a dropped answer runs the hooks too";
}

} // namespace
