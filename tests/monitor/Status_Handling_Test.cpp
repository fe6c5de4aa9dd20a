/*
 * Tests how Status_Handling reacts to changes in the status word, the error word and short gas
 * pulses. Status_Rig runs a 2000 ms message timer and a 10000 ms short-pulse timer on one virtual
 * clock, feeds a QuorelMSG_Class message list, and records each signal as a text in calls.
 * Status_Changed compares the word with live.Status_Prev, posts or removes messages, flashes panel
 * texts and emits signals, and the tests expect the new word in Status_Prev afterwards.
 * Errors_Changed rebuilds the error and history lines, and Check_Short_Pulse posts a warning that
 * goes when its timer runs out.
 */
#include "core/Quorel_Clock.h"
#include "core/Quorel_Timer.h"
#include "core/Quorel_Live_Data.h"
#include "monitor/Quorel_Live_Inputs.h"
#include "monitor/Quorel_Status_Handling.h"
#include "monitor/Quorel_Status_Messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Status_Rig
{
    Virtual_Clock clock;
    // Every 2000 ms the panel moves on to the next listed message, and a flashed text is hidden.
    Quorel_Timer timer_error{clock, "Timer_Error", 2000, false};
    // The short-pulse warning goes when this timer runs out, 10000 ms after its last restart.
    Quorel_Timer timer_short_pulse{clock, "Timer_Short_Pulse", 10000, false};
    QuorelMSG_Class list{timer_error};
    Live_Data_Record live;
    Live_Config config;
    Status_Handling status{list, live, config, timer_short_pulse};
    // Signals in emission order as short texts, so one comparison checks both which signals fired
    // and their order.
    std::vector<QString> calls;

    Status_Rig()
    {
        Status_Handling* h = &status;
        QObject::connect(h, &Status_Handling::Gas_Buttons_Enabled,
                         [this](bool on) { calls.push_back(on ? "gas on" : "gas off"); });
        QObject::connect(h, &Status_Handling::Pump_Test_Start, [this]() { calls.push_back("pump start"); });
        QObject::connect(h, &Status_Handling::Pump_Test_Result,
                         [this](bool passed) { calls.push_back(passed ? "pump passed" : "pump failed"); });
        QObject::connect(h, &Status_Handling::Pump_Label_Hide, [this]() { calls.push_back("label hide"); });
        QObject::connect(h, &Status_Handling::Pumping_Started, [this]() { calls.push_back("pumping"); });
        QObject::connect(h, &Status_Handling::Data_Saved_Reported, [this]() { calls.push_back("saved"); });
        QObject::connect(h, &Status_Handling::Threshold_Set, [this]() { calls.push_back("threshold"); });
    }
    // The shown panel text, or <hidden> when nothing is visible, so tests can compare a single
    // string.
    QString Shown() const { return list.Shown().Visible ? list.Shown().Text : QStringLiteral("<hidden>"); }
    // Texts of the listed messages in list order; a flashed text such as Engine on is not listed.
    QStringList Listed() const
    {
        QStringList texts;
        for (int i = 0; i < list.Count(); ++i)
            texts << list.At(i).Text;
        return texts;
    }
};

// From the default Status_Prev 3, a zero word lists both warnings in red and emits gas off twice.
// The 2000 ms timer then alternates the two on the panel.
TEST(Status_Handling, Engine_Stopping_With_Low_Pressure_Alternates_Both_Warnings)
{
    Status_Rig rig;
    rig.status.Status_Changed(0);
    EXPECT_EQ(rig.Listed(), QStringList({"Engine off", "Low pressure"}));
    EXPECT_EQ(rig.list.Shown().Colour, QColor(255, 0, 0));
    EXPECT_EQ(rig.calls, (std::vector<QString>{"gas off", "gas off"}));
    EXPECT_EQ(rig.live.Status_Prev, 0);
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        rig.clock.Advance(2000);
        seen << rig.Shown();
    }
    EXPECT_EQ(seen, QStringList({"Engine off", "Low pressure", "Engine off", "Low pressure"}));
}

// An equal word does nothing. Gaining the running bit removes the listed Engine off, flashes
// Engine on in green without listing it and enables gas, and 2000 ms later the panel is empty.
TEST(Status_Handling, Engine_Start_Drops_The_Warning_And_Flashes_Good_News)
{
    Status_Rig rig;
    rig.live.Status_Prev = Status_Bit::Pressure_Normal;
    rig.status.Status_Changed(Status_Bit::Pressure_Normal);   // equal: nothing
    EXPECT_EQ(rig.list.Count(), 0);
    rig.list.Post_Message("Engine off", QColor(255, 0, 0));
    rig.status.Status_Changed(Status_Bit::Pressure_Normal | Status_Bit::Engine_Running);
    EXPECT_EQ(rig.list.Count(), 0);
    EXPECT_EQ(rig.Shown(), "Engine on");
    EXPECT_EQ(rig.list.Shown().Colour, QColor(0, 255, 0));
    EXPECT_EQ(rig.calls, (std::vector<QString>{"gas on"}));
    rig.clock.Advance(2000);
    EXPECT_EQ(rig.Shown(), "<hidden>");
}

// One transition: the previous and new word, and the list, panel text and signals expected
// afterwards.
struct Bit_Case
{
    int prev;
    int word;
    QStringList listed;      // the list afterwards
    QString shown;           // the panel afterwards
    std::vector<QString> calls;
};

// Each case uses a fresh rig, so only the tested bit change acts. Clearing a warning bit removes
// its message and hides the panel. Setting Data_Saved also removes the cyan Data transmission
// message. Clearing Pump_Test_Finished while Gas_Pump_On stays set reports a pump start.
TEST(Status_Handling, Each_Changed_Bit_Has_Its_Action)
{
    using namespace Status_Bit;
    // Most cases change this running state by one bit.
    const int base = Engine_Running | Pressure_Normal;
    const std::vector<Bit_Case> cases = {
        {base, Engine_Running | Pressure_High, {"High pressure"}, "High pressure", {"gas off"}},
        {base, base | Hold_Idle_To_Save, {"Data not saved in ECU"}, "Data not saved in ECU", {}},
        {base | Hold_Idle_To_Save, base, {}, "<hidden>", {}},
        {base, base | Data_Saved, {}, "Data saved in ECU", {"saved"}},
        {base | Data_Saved, base, {}, "<hidden>", {}},
        {base, base | Pump_Test_Running, {}, "<hidden>", {"pump start"}},
        {base, base | Pump_Test_Finished | Pump_Test_Passed, {}, "<hidden>", {"pump passed"}},
        {base, base | Pump_Test_Finished, {}, "<hidden>", {"pump failed"}},
        {base | Gas_Pump_On | Pump_Test_Finished, base | Gas_Pump_On, {}, "<hidden>", {"pump start"}},
        {base | Pump_Test_Finished, base, {}, "<hidden>", {}},
        {base, base | Start_Pressure_End, {}, "<hidden>", {"label hide"}},
        {base, base | Gas_Pumping, {}, "<hidden>", {"pumping"}},
        {base, base | Gas_Pump_On, {}, "Gas pump on", {}},
        {base | Gas_Pump_On, base, {}, "Gas pump off", {}},
        {base, base | Pressure_Drop, {"Pressure drop"}, "Pressure drop", {}},
        {base | Pressure_Drop, base, {}, "<hidden>", {}},
        {base, base | Sensitivity_Set, {}, "Sensitivity", {"threshold"}},
        {base | Sensitivity_Set, base, {}, "<hidden>", {}},
    };
    for (const Bit_Case& c : cases) {
        Status_Rig rig;
        rig.live.Status_Prev = c.prev;
        // Warnings that the previous word stands for are listed.
        if (c.prev & Hold_Idle_To_Save)
            rig.list.Post_Message("Data not saved in ECU", QColor(255, 0, 0));
        if (c.prev & Pressure_Drop)
            rig.list.Post_Message("Pressure drop", QColor(255, 0, 0));
        // The cases expect a Data_Saved word to remove this message, so it is listed first for the
        // removal to be seen.
        if (c.word & Data_Saved)
            rig.list.Post_Message("Data transmission", QColor(0, 255, 255));
        rig.status.Status_Changed(c.word);
        // Prints both words in hex in any failure message.
        SCOPED_TRACE(QString("prev %1 word %2").arg(c.prev, 0, 16).arg(c.word, 0, 16).toStdString());
        EXPECT_EQ(rig.Listed(), c.listed);
        EXPECT_EQ(rig.Shown(), c.shown);
        EXPECT_EQ(rig.calls, c.calls);
        // Whatever the bits, the new word ends up in Status_Prev.
        EXPECT_EQ(rig.live.Status_Prev, c.word);
    }
}

// Pump_Refresh fires for every word, repeats included, while pump start fires only when the bit,
// 0x100 here, turns on.
TEST(Status_Handling, The_Pump_Display_Is_Refreshed_On_Every_Word)
{
    Status_Rig rig;
    std::vector<int> refreshed;
    QObject::connect(&rig.status, &Status_Handling::Pump_Refresh, [&](int word) { refreshed.push_back(word); });
    rig.status.Status_Changed(3);
    rig.status.Status_Changed(3 | Status_Bit::Pump_Test_Running);
    rig.status.Status_Changed(3 | Status_Bit::Pump_Test_Running);
    EXPECT_EQ(refreshed, (std::vector<int>{3, 0x103, 0x103}));
    EXPECT_EQ(rig.calls, (std::vector<QString>{"pump start"}));
}

// Bits 0, 1 and 3 of 0x000B give the three lines, and bit 0 also makes Temperature_Valid false. An
// unchanged word is rebuilt once more, then not again until Errors_Not_Shown.
TEST(Status_Handling, Error_Word_Lists_Each_Set_Bit)
{
    Status_Rig rig;
    int rebuilt = 0;
    QObject::connect(&rig.status, &Status_Handling::Errors_Rebuilt, [&]() { ++rebuilt; });
    EXPECT_EQ(rig.status.Error_Lines(), QStringList({"OK"}));   // from the start

    rig.status.Errors_Changed(0x000B);
    EXPECT_EQ(rig.status.Error_Lines(), QStringList({"Temperature AUX1", "Injection pressure", "Short circuit"}));
    EXPECT_FALSE(rig.status.Temperature_Valid());
    EXPECT_EQ(rebuilt, 1);

    rig.status.Errors_Changed(0x000B);
    EXPECT_EQ(rebuilt, 2);   // unchanged, not yet marked shown: rebuilt once more
    rig.status.Errors_Changed(0x000B);
    EXPECT_EQ(rebuilt, 2);   // unchanged and shown
    rig.status.Errors_Not_Shown();
    rig.status.Errors_Changed(0x000B);
    EXPECT_EQ(rebuilt, 3);   // the clear button asks for a fresh list
    rig.status.Errors_Changed(0x000B);
    EXPECT_EQ(rebuilt, 3);

    rig.status.Errors_Changed(0x0002);
    EXPECT_EQ(rig.status.Error_Lines(), QStringList({"Injection pressure"}));
    EXPECT_TRUE(rig.status.Temperature_Valid());
    rig.status.Errors_Changed(0);
    EXPECT_EQ(rig.status.Error_Lines(), QStringList({"OK"}));
}

// History keeps each line ever seen once, in first-seen order, even after the word returns to 0.
// Bits 2 and 4..7 have no text.
TEST(Status_Handling, History_Keeps_Each_Error_Once_In_The_Order_Seen)
{
    Status_Rig rig;
    EXPECT_TRUE(rig.status.History_Lines().isEmpty());
    rig.status.Errors_Changed(0x0008);
    rig.status.Errors_Changed(0);          // cleared in the ECU
    EXPECT_EQ(rig.status.Error_Lines(), QStringList({"OK"}));
    EXPECT_EQ(rig.status.History_Lines(), QStringList({"Short circuit"}));
    rig.status.Errors_Changed(0x0009);     // short circuit again, and the sensor
    rig.status.Errors_Changed(0x0002);
    EXPECT_EQ(rig.status.History_Lines(), QStringList({"Short circuit", "Temperature AUX1", "Injection pressure"}));
    rig.status.Errors_Changed(0x00F4);     // bits without a meaning leave no line
    EXPECT_EQ(rig.status.History_Lines().size(), 3);
}

// 850 shows as 0.8 ms and as Largest_Short_Pulse 8, both truncated to tenths. A smaller pulse
// keeps the text but restarts the 10000 ms timer, so after 6000 + 9999 ms the warning is still
// listed and it goes one millisecond later.
TEST(Status_Handling, Short_Pulse_Warning_Keeps_The_Largest_And_Expires)
{
    Status_Rig rig;
    rig.status.Check_Short_Pulse(850);
    const QString text = "Gas injection time too short: 0.8 ms";
    EXPECT_EQ(rig.Listed(), QStringList({text}));
    EXPECT_EQ(rig.list.At(0).Colour, QColor(255, 0, 0));
    EXPECT_EQ(rig.status.Largest_Short_Pulse(), 8);

    rig.clock.Advance(6000);
    rig.status.Check_Short_Pulse(700);   // smaller: same text, timer restarted
    EXPECT_EQ(rig.Listed(), QStringList({text}));
    rig.clock.Advance(9999);
    EXPECT_EQ(rig.Listed(), QStringList({text}));
    rig.clock.Advance(1);
    EXPECT_EQ(rig.list.Count(), 0);
    EXPECT_FALSE(rig.timer_short_pulse.Enabled());

    rig.status.Check_Short_Pulse(1100);
    EXPECT_EQ(rig.Listed(), QStringList({"Gas injection time too short: 1.1 ms"}));
    rig.status.Check_Short_Pulse(960);   // the larger value stays
    EXPECT_EQ(rig.Listed(), QStringList({"Gas injection time too short: 1.1 ms"}));
}

// 50 truncates to 0.0 ms yet still posts a text, and 350 then replaces it.
TEST(Status_Handling, A_First_Pulse_Below_A_Tenth_Millisecond_Posts_A_Real_Text)
{
    Status_Rig rig;
    rig.status.Check_Short_Pulse(50);
    EXPECT_EQ(rig.Listed(), QStringList({"Gas injection time too short: 0.0 ms"}));
    rig.status.Check_Short_Pulse(350);
    EXPECT_EQ(rig.Listed(), QStringList({"Gas injection time too short: 0.3 ms"}));
}

// 1050 truncates to 1.0 ms and replaces the 0.8 ms text.
TEST(Status_Handling, A_Larger_Pulse_Replaces_The_Posted_Text)
{
    Status_Rig rig;
    rig.status.Check_Short_Pulse(850);
    rig.status.Check_Short_Pulse(1050);
    EXPECT_EQ(rig.Listed(), QStringList({"Gas injection time too short: 1.0 ms"}));
}

struct Pulse_Case
{
    bool filter_on;
    int filter_time;
    int pulse;
    bool posted;
};

// Without the filter, only pulses above 0 and below 1200 post a warning. With the filter at 1000,
// a pulse must also exceed 1000. The timer runs exactly when a warning is posted.
TEST(Status_Handling, Pulses_Outside_The_Range_Or_Filtered_Post_Nothing)
{
    const std::vector<Pulse_Case> cases = {
        {false, 1000, 0, false},   {false, 1000, 1200, false}, {false, 1000, 5000, false},
        {false, 1000, 1199, true}, {true, 1000, 900, false},   {true, 1000, 1000, false},
        {true, 1000, 1100, true},
    };
    for (const Pulse_Case& c : cases) {
        Status_Rig rig;
        rig.config.Petrol_Filter_ON = c.filter_on;
        rig.config.Petrol_Filter_Time = c.filter_time;
        rig.status.Check_Short_Pulse(c.pulse);
        EXPECT_EQ(rig.list.Count() == 1, c.posted) << c.pulse;
        EXPECT_EQ(rig.timer_short_pulse.Enabled(), c.posted) << c.pulse;
    }
}

// A pulse at or under the filter time removes a posted warning and stops its timer.
TEST(Status_Handling, A_Filtered_Pulse_Removes_The_Warning)
{
    Status_Rig rig;
    rig.config.Petrol_Filter_ON = true;
    rig.config.Petrol_Filter_Time = 1000;
    rig.status.Check_Short_Pulse(1100);
    ASSERT_EQ(rig.list.Count(), 1);
    rig.status.Check_Short_Pulse(900);
    EXPECT_EQ(rig.list.Count(), 0);
    EXPECT_FALSE(rig.timer_short_pulse.Enabled());
}

}   // namespace
