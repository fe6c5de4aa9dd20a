/*
 * Drives the configuration editor against a virtual clock and a virtual serial port, checking how
 * each edit is clamped, coupled to related fields and stored, and then queued as a request on the
 * link. Each fixture builds settings, port, link, configuration and live data in a fresh temporary
 * folder and loads defaults with program version 4.19. Only then is the editor built on top of
 * them. Time moves only when a test calls clock.Advance, so the tests decide exactly when waits
 * end, and requests are read back from the link's pending and waiting queues. Stepping, level,
 * enabling and pressure helpers are also checked as free functions.
 */
#include "core/Quorel_Clock.h"
#include "core/Quorel_Live_Data.h"
#include "config/Quorel_CFG_Editor.h"
#include "config/Quorel_Config_Defaults.h"

#include <deque>
#include "config/Quorel_Config_Fields.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Serial_Virtual.h"
#include "settings/Quorel_Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using C = Configuration_Class;

// What the editor works on: the link, the record and the live data.
struct Editor_Parts
{
    // Members are built in declaration order, so App_Settings and line already exist when Link
    // receives them together with the shared clock; reordering the fields would hand Link unbuilt
    // objects.
    Editor_Parts(Virtual_Clock& clock, const QString& folder)
        : App_Settings(folder, QStringLiteral("QuorelGAS")), line(clock), Link(clock, line, App_Settings)
    {
    }
    Settings_Class App_Settings;
    Virtual_Serial_Port line;
    Link_Services Link;
    Configuration_Class Config_Data;
    Live_Data_Record Live_Data;
};

class CFG_Editor_Test : public ::testing::Test
{
protected:
    CFG_Editor_Test()
    {
        context = std::make_unique<Editor_Parts>(clock, dir.path());
        Set_Config_Defaults(context->Config_Data, false, context->App_Settings.Name_Block_PIC);
        context->Config_Data.Set_Program_Version(QStringLiteral("4.19"));
        context->Config_Data.Version_Number = 419;
        // The editor is built last, once the link, record and live data it is given hold their
        // defaults and version 419.
        editor = std::make_unique<CFG_Editor>(context->Link, context->Config_Data, context->Live_Data);
    }

    // The first test sends with only these two set, so the editor's send window is expected to be
    // enabled by default.
    void Connect_With_Transmit_Now()
    {
        context->Link.ECU_Connected = true;
        context->App_Settings.Transmit_Now = true;
    }

    C& Config() { return context->Config_Data; }

    // dir and clock are declared before context and editor, so they are built first and destroyed
    // last; context uses the folder path and the clock, and editor goes before the parts it was
    // handed.
    QTemporaryDir dir;
    Virtual_Clock clock;
    std::unique_ptr<Editor_Parts> context;
    std::unique_ptr<CFG_Editor> editor;
};

TEST_F(CFG_Editor_Test, QuickChangesSendOneWriteWithTheLastValue)
{
    Connect_With_Transmit_Now();
    // Edits land at 0, 300 and 600 ms, and each one restarts the wait, so the write is due at 600
    // + 700 = 1300 ms carrying the last value, 420.
    editor->Edit_Int(&C::PG_PressInject, 400);
    clock.Advance(300);
    editor->Edit_Int(&C::PG_PressInject, 410);
    clock.Advance(300);
    editor->Edit_Int(&C::PG_PressInject, 420);
    EXPECT_EQ(editor->State(), CFG_Editor::Transmit_State::Waiting);
    // While waiting, only the parameter being changed ('H' here) and code 0 stay unlocked; other
    // codes such as 'K' are locked.
    EXPECT_TRUE(editor->Code_Unlocked('H'));
    EXPECT_FALSE(editor->Code_Unlocked('K')) << "only the changed parameter stays editable";
    EXPECT_TRUE(editor->Code_Unlocked(0));

    clock.Advance(699);
    EXPECT_EQ(context->Link.Pending_Request(), 0) << "each change restarts the 700 ms wait";
    clock.Advance(1);
    EXPECT_EQ(context->Link.Pending_Request(), 'H');
    EXPECT_EQ(Config().PG_PressInject, 420);
    // Once the request is queued the editor is Sending, and even 'H' is locked until that phase
    // ends.
    EXPECT_EQ(editor->State(), CFG_Editor::Transmit_State::Sending);
    EXPECT_FALSE(editor->Code_Unlocked('H'));

    context->Link.Clear_Requests();   // the sequencer took it
    // Sending lasts 1000 ms after the request went out: at 999 ms it is still Sending, and one
    // millisecond later it is Idle with every code unlocked again.
    clock.Advance(999);
    EXPECT_EQ(editor->State(), CFG_Editor::Transmit_State::Sending);
    clock.Advance(1);
    EXPECT_EQ(editor->State(), CFG_Editor::Transmit_State::Idle);
    EXPECT_TRUE(editor->Code_Unlocked('K'));
    clock.Advance(5000);
    EXPECT_EQ(context->Link.Pending_Request(), 0) << "one write only";
}

TEST_F(CFG_Editor_Test, ImmediateTransmissionNeedsAllConditions)
{
    struct Case
    {
        bool transmit_now, connected, window_enabled, expect_send;
    };
    // Only the first row meets all three conditions, and each other row drops one; the value must
    // be stored even when nothing is queued.
    const Case cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    for (const Case& c : cases) {
        // Clears the previous row's request so that Pending_Request reflects only this row.
        context->Link.Clear_Requests();
        context->App_Settings.Transmit_Now = c.transmit_now;
        context->Link.ECU_Connected = c.connected;
        // Release frees the window predicate so that Own can install one returning this row's
        // flag; ASSERT stops the test if Own refuses.
        editor->Window_Enabled.Release();
        ASSERT_TRUE(editor->Window_Enabled.Own([&c]() { return c.window_enabled; }));
        editor->Edit_Int(&C::GP_Time, 7);
        // 2000 ms is well past the 700 ms wait, so any allowed send has happened by now; 'd' is
        // the code expected for GP_Time.
        clock.Advance(2000);
        EXPECT_EQ(context->Link.Pending_Request(), c.expect_send ? 'd' : 0)
            << c.transmit_now << c.connected << c.window_enabled;
        EXPECT_EQ(Config().GP_Time, 7) << "the value is stored in every case";
    }
}

TEST_F(CFG_Editor_Test, CoupledRpmLimitsMoveTheirPartner)
{
    Connect_With_Transmit_Now();
    Config().PG_RPM = 1500;
    Config().GPG_RPM_Idle = 1100;
    // Lowering PG_RPM to 1000, under the idle limit of 1100, pulls GPG_RPM_Idle down to 900,
    // keeping it 100 below; the pending request is 'I', the code of the edited field.
    editor->Edit_Int(&C::PG_RPM, 1000);
    EXPECT_EQ(Config().PG_RPM, 1000);
    EXPECT_EQ(Config().GPG_RPM_Idle, 900);
    clock.Advance(700);
    EXPECT_EQ(context->Link.Pending_Request(), 'I');

    // Direct assignments bypass the editor; raising the idle limit to 700, above PG_RPM at 600,
    // pushes PG_RPM up to 800, again a gap of 100.
    Config().PG_RPM = 600;
    Config().GPG_RPM_Idle = 500;
    editor->Edit_Int(&C::GPG_RPM_Idle, 700);
    EXPECT_EQ(Config().GPG_RPM_Idle, 700);
    EXPECT_EQ(Config().PG_RPM, 800);
}

TEST_F(CFG_Editor_Test, TypedValuesAreClampedToTheRange)
{
    struct Case
    {
        int C::*member;
        int typed;
        int stored;
    };
    // Each row types a value outside the field's range and expects the nearest bound: 5 rises to
    // the minimum of 10, 99999 falls to 2000, 2000 in Level3 stops at 1023, and -3 in Pump_Time
    // rises to 0.
    const Case cases[] = {
        {&C::RPM_Sensitiv, 5, 10},        {&C::RPM_Sensitiv, 99999, 2000}, {&C::GP_PressMore, 40, 30},
        {&C::Pump_Time, -3, 0},           {&C::MAP_Sensor_C1, 0, 100},    {&C::Inject_Period, 0, 1},
        {&C::GPG_2Fuel_Delay, 300, 255},  {&C::Level3, 2000, 1023},
    };
    for (const Case& c : cases) {
        editor->Edit_Int(c.member, c.typed);
        EXPECT_EQ(Config().*c.member, c.stored) << Find_Int_Field(c.member)->Key << " " << c.typed;
    }
}

TEST(CFG_Editor_Inject_Num, StepsSkipSevenAndFollowPairsAndFamily)
{
    struct Case
    {
        int current, direction;
        bool pairs;
        int version, next;
    };
    // Reading the rows: from 6 upward the next value is 8, skipping 7, and from 8 downward it is
    // 6; with pairs, 4 steps to 6. For 819, 8 is the top and 2 the bottom, so both stay put. For
    // 419 the top is 4 and for 619 it is 6; with pairs under 619, 2 steps to 4.
    const Case cases[] = {
        {6, +1, false, 819, 8}, {8, -1, false, 819, 6}, {5, +1, false, 819, 6}, {4, +1, true, 819, 6},
        {8, +1, false, 819, 8}, {2, -1, false, 819, 2}, {4, +1, false, 419, 4}, {6, +1, false, 619, 6},
        {2, +1, true, 619, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Next_Inject_Num(c.current, c.direction, c.pairs, c.version), c.next)
            << c.current << " " << c.direction << " " << c.pairs << " " << c.version;
}

TEST_F(CFG_Editor_Test, FilterOffKeepsTheShownDelay)
{
    Config().Petrol_Filter_ON = true;
    Config().Petrol_Filter_Time = 1200;
    // With the filter on, the shown delay is Inject_Delay plus Petrol_Filter_Time, so typing 2000
    // stores 2000 − 1200 = 800.
    editor->Edit_Inject_Delay_Shown(2000);
    EXPECT_EQ(Config().Inject_Delay, 800);
    // Turning the filter off folds the filter time into the stored delay (800 + 1200 = 2000), so
    // the shown value does not change.
    editor->Edit_Flag(&C::Petrol_Filter_ON, false);
    EXPECT_EQ(Config().Inject_Delay, 2000);
    EXPECT_EQ(Inject_Delay_Shown(Config()), 2000);
}

TEST_F(CFG_Editor_Test, FilterOnWithShortDelaySetsTheFloor)
{
    Config().Petrol_Filter_ON = false;
    Config().Petrol_Filter_Time = 1200;
    Config().Inject_Delay = 1000;
    // The shown delay was 1000, under the filter time of 1200 plus the floor of 100, so ticking
    // the filter stores the floor of 100 and the shown value becomes 1300.
    editor->Edit_Flag(&C::Petrol_Filter_ON, true);
    EXPECT_EQ(Config().Inject_Delay, 100);
    EXPECT_EQ(Inject_Delay_Shown(Config()), 1300);

    editor->Edit_Int(&C::Petrol_Filter_Time, 1000);   // shown 1300 >= 1000 + 100
    // Lowering the filter time to 1000 keeps the shown 1300, so the stored delay grows to 300.
    EXPECT_EQ(Config().Inject_Delay, 300);
    EXPECT_EQ(Inject_Delay_Shown(Config()), 1300);
}

TEST_F(CFG_Editor_Test, EditedDelayNeverStoresBelowItsFloor)
{
    struct Case
    {
        int filter_time, shown, filter_after, delay_after;
    };
    // Each row types a shown delay and expects it to read back unchanged, split between filter
    // time and delay with the delay at least 100: 1300 becomes 1100 + 200, 1200 becomes 1100 +
    // 100, 200 takes the filter down to 100 + 100, and 3000 keeps 1200 + 1800.
    const Case cases[] = {
        {1200, 1300, 1100, 200},   // one step of the filter time is enough
        {1200, 1200, 1100, 100},
        {1200, 200, 100, 100},     // the filter time gives way to its minimum
        {1200, 3000, 1200, 1800},
    };
    for (const Case& c : cases) {
        // The flag and the filter time are reset for every row because an earlier row may have
        // lowered the filter time.
        Config().Petrol_Filter_ON = true;
        Config().Petrol_Filter_Time = c.filter_time;
        editor->Edit_Inject_Delay_Shown(c.shown);
        EXPECT_EQ(Config().Petrol_Filter_Time, c.filter_after) << c.shown;
        EXPECT_EQ(Config().Inject_Delay, c.delay_after) << c.shown;
        EXPECT_EQ(Inject_Delay_Shown(Config()), c.shown);
    }
}

TEST_F(CFG_Editor_Test, ListTextNotAnEntryChangesNothing)
{
    context->Link.ECU_Connected = true;
    Config().RPM_Divider = "1:2";
    // '1:9' is not in the divider list, so the call reports false and neither the stored text nor
    // the link changes; an unknown pump type is refused the same way.
    EXPECT_FALSE(editor->Edit_List(Option_List::RPM_Divider, QStringLiteral("1:9")));
    EXPECT_EQ(Config().RPM_Divider, "1:2");
    EXPECT_EQ(context->Link.Pending_Request(), 0);
    EXPECT_FALSE(editor->Edit_List(Option_List::Pump_Type, QStringLiteral("Ostra")));

    // A divider goes out at once, without "Transmit_Now".
    EXPECT_TRUE(editor->Edit_List(Option_List::RPM_Divider, QStringLiteral("1:3")));
    EXPECT_EQ(Config().RPM_Divider, "1:3");
    // '^' is queued with only ECU_Connected set, unlike the numeric edits above, which need
    // Transmit_Now and the 700 ms wait.
    EXPECT_EQ(context->Link.Pending_Request(), '^');
}

TEST_F(CFG_Editor_Test, InjectorTypeAnotherCopiesItsTiming)
{
    // Choosing ANOTHER fills the injector timing with 1500, 240 and 800 and enables its own
    // fields; picking a named type afterwards zeroes Inject_Period and disables those fields
    // again.
    ASSERT_TRUE(editor->Edit_List(Option_List::Inject_Type, QStringLiteral("ANOTHER")));
    EXPECT_EQ(Config().Inject_Start, 1500);
    EXPECT_EQ(Config().Inject_Duty, 240);
    EXPECT_EQ(Config().Inject_Period, 800);
    EXPECT_TRUE(Enabling_Rules(Config(), true).Inject_Another_Fields);
    ASSERT_TRUE(editor->Edit_List(Option_List::Inject_Type, QStringLiteral("Dresko Alternative Fuel System")));
    EXPECT_EQ(Config().Inject_Period, 0);
    EXPECT_FALSE(Enabling_Rules(Config(), true).Inject_Another_Fields);
}

TEST_F(CFG_Editor_Test, CarNumberNamesTheFileAndItsStatus)
{
    // The configuration folder holds only an empty OLD1.cfg, which the Exists case below depends
    // on.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Config")));
    context->App_Settings.CFG_File_Path = dir.filePath(QStringLiteral("Config"));
    QFile existing(dir.filePath(QStringLiteral("Config/OLD1.cfg")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    Config().Car_Num = "AB123";

    // Input is cut to 8 characters, and the file name follows the edited number with .cfg
    // appended.
    EXPECT_EQ(editor->Edit_Car_Num(QStringLiteral("ABCDEFGHI")), "ABCDEFGH");
    EXPECT_EQ(context->App_Settings.CFG_File_Name, "ABCDEFGH.cfg");
    // characters the ECU's block cannot carry are refused, the rest kept
    EXPECT_EQ(editor->Edit_Car_Num(QString::fromUtf8("AЖ1€") + QChar(0xFF) + QChar(0) + "Ü2"), QString::fromUtf8("A1Ü2"));
    EXPECT_EQ(context->App_Settings.CFG_File_Name, QString::fromUtf8("A1Ü2.cfg"));

    struct Case
    {
        const char* text;
        CFG_File_Status status;
    };
    // Expected statuses after the edits above: empty text hides the status, ab123 counts as
    // Current, a number whose .cfg file is in the folder counts as Exists, and any other counts as
    // New.
    const Case cases[] = {
        {"", CFG_File_Status::Hidden},
        {"ab123", CFG_File_Status::Current},
        {"OLD1", CFG_File_Status::Exists},
        {"NEW9", CFG_File_Status::New},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor->File_Status(QLatin1String(c.text)), c.status) << c.text;
    EXPECT_STREQ(File_Status_Key(CFG_File_Status::Exists), "Error_ExistWrite");
}

TEST_F(CFG_Editor_Test, ServiceTimeMileageAndSpeed)
{
    context->Link.ECU_Connected = true;
    Config().ST_Speed = 50;
    // With a speed of 50, an interval of 200 means a mileage of 200 × 50 = 10000; typing 15000
    // then sets the interval to 15000 / 50 = 300.
    editor->Edit_ST_Set(200);
    EXPECT_EQ(editor->ST_Mileage(), 10000);
    editor->Edit_ST_Mileage(15000);
    EXPECT_EQ(Config().ST_Set, 300);
    // A new speed keeps the mileage and recomputes the interval: 15000 / 60 = 250.
    editor->Edit_ST_Speed(60);
    EXPECT_EQ(Config().ST_Speed, 60);
    EXPECT_EQ(Config().ST_Set, 250);
    editor->Edit_ST_Speed(0);
    editor->Edit_ST_Mileage(9000);
    EXPECT_EQ(Config().ST_Set, 250) << "speed 0 leaves the interval";

    // ST_Set stores the remaining count as interval × 60 = 15000 and queues request 23; ST_Refresh
    // then queues 24 behind it instead of replacing it.
    editor->ST_Set();
    EXPECT_EQ(Config().ST_Remains, 250 * 60);
    EXPECT_EQ(context->Link.Pending_Request(), 23);
    editor->ST_Refresh();
    EXPECT_EQ(context->Link.Waiting_Requests(), std::deque<int>({23, 24})) << "the read waits behind the write";
    context->Link.Clear_Requests();
    // Clearing zeroes the interval and the remainder, unticks gas blocking, and queues the write
    // 23 again.
    editor->ST_Clear();
    EXPECT_EQ(Config().ST_Set, 0);
    EXPECT_EQ(Config().ST_Remains, 0);
    EXPECT_FALSE(Config().ST_Block_Gas);
    EXPECT_EQ(context->Link.Pending_Request(), 23);
}

TEST_F(CFG_Editor_Test, RequestsNeedAConnectedEcu)
{
    // With the ECU disconnected none of these calls queues anything, though the divider edit still
    // reports success.
    context->Link.ECU_Connected = false;
    editor->ST_Set();
    editor->ST_Refresh();
    editor->Accident_Clear();
    editor->Level_Reference_Set();
    EXPECT_TRUE(editor->Edit_List(Option_List::RPM_Divider, QStringLiteral("1:4")));
    EXPECT_EQ(context->Link.Pending_Request(), 0);
    context->Link.ECU_Connected = true;
    // After reconnecting, Accident_Clear queues request 22.
    editor->Accident_Clear();
    EXPECT_EQ(context->Link.Pending_Request(), 22);
}

TEST(CFG_Editor_Level, ReferenceRoundTrip)
{
    // For each reference p, GF_ETALON_For_Reference must give the smallest 16-bit value whose
    // reference is exactly p: one less must read below p, unless the value is already 0.
    for (int p : {0, 1, 10, 240, 1000, 5000, Level_Reference_Max}) {
        const int gf = GF_ETALON_For_Reference(p);
        EXPECT_EQ(Level_Reference_Of(gf), p) << p;
        EXPECT_TRUE(gf == 0 || Level_Reference_Of(gf - 1) < p) << "smallest GF_ETALON for " << p;
        EXPECT_LE(gf, 65535);
    }
    // Worked example: a GF_ETALON of 1288 reads as a reference of 240.
    EXPECT_EQ(Level_Reference_Of(1288), 240);
}

TEST(CFG_Editor_Enabling, FollowsVersionAndSensorState)
{
    Configuration_Class config;
    // Here the defaults take an explicit list of name-block entries instead of the fixture's
    // settings.
    Set_Config_Defaults(config, false, {"KYT-4", "KYT-6", "KYT-8"});
    config.Pump_Dry_Test_ON = true;
    config.GPG_2Fuel_ON = true;
    config.Inject_Delay_ON = true;
    struct Case
    {
        int version;
        bool hydr_box, delay_value, two_fuel_box;
    };
    // 415 enables none of the three boxes, 416 the hydraulic box and the delay value, 417 and 419
    // all three, and 516 none.
    const Case cases[] = {{415, false, false, false}, {416, true, true, false}, {417, true, true, true},
                          {419, true, true, true},    {516, false, false, false}};
    for (const Case& c : cases) {
        config.Version_Number = c.version;
        const CFG_Enabling on = Enabling_Rules(config, true);
        EXPECT_EQ(on.Pump_Hydr_Cond_Box, c.hydr_box) << c.version;
        EXPECT_EQ(on.Inject_Delay_Value, c.delay_value) << c.version;
        EXPECT_EQ(on.GPG_2Fuel_Box, c.two_fuel_box) << c.version;
    }
    config.Version_Number = 419;
    EXPECT_TRUE(Enabling_Rules(config, true).GPG_2Fuel_Temperature);
    // GPG_2Fuel_Temperature follows the second argument, the sensor state; with that state false
    // at 419, Priming_Time is on and Priming_Table is off.
    EXPECT_FALSE(Enabling_Rules(config, false).GPG_2Fuel_Temperature) << "needs a valid temperature sensor";
    EXPECT_TRUE(Enabling_Rules(config, false).Priming_Time);
    EXPECT_FALSE(Enabling_Rules(config, false).Priming_Table);

    // Mono injection turns off the sequential boxes and the petrol pass box; non-sequential
    // injection without mono turns the pass box back on.
    config.MonoInject = true;
    EXPECT_FALSE(Enabling_Rules(config, true).Sequential_Boxes);
    EXPECT_FALSE(Enabling_Rules(config, true).Petrol_Pass_Box);
    config.MonoInject = false;
    config.NoSequentInject = true;
    EXPECT_TRUE(Enabling_Rules(config, true).Petrol_Pass_Box);
}

TEST_F(CFG_Editor_Test, MonoInjectionUnticksItsBoxes)
{
    Config().Petrol_Filter_ON = true;
    Config().Petrol_Filter_Time = 1200;
    Config().Inject_Delay = 800;
    Config().MAZDA_Mode_ON = true;
    Config().Inject_Delay_ON = true;
    // Going mono unticks the filter and the other two boxes set above; with the filter off, the
    // stored delay becomes the shown value, 800 + 1200 = 2000.
    editor->Edit_Injection_Mode(Injection_Mode::Mono);
    EXPECT_TRUE(Config().MonoInject);
    EXPECT_FALSE(Config().NoSequentInject);
    EXPECT_FALSE(Config().Petrol_Filter_ON);
    EXPECT_FALSE(Config().MAZDA_Mode_ON);
    EXPECT_FALSE(Config().Inject_Delay_ON);
    EXPECT_EQ(Config().Inject_Delay, 2000) << "the shown delay is kept";

    // Returning to sequential ticks the filter again and splits the delay so that the shown value
    // stays 2000.
    editor->Edit_Injection_Mode(Injection_Mode::Sequential);
    EXPECT_FALSE(Config().MonoInject);
    EXPECT_TRUE(Config().Petrol_Filter_ON) << "ticked when the injection becomes sequential";
    EXPECT_EQ(Inject_Delay_Shown(Config()), 2000);
}

TEST_F(CFG_Editor_Test, PressurePreviewUsesTheNewCoefficients)
{
    context->Live_Data.Press_Volt = 250;   // 2.50 V
    Config().MAP_Sensor_C1 = 6600;
    Config().MAP_Sensor_C2 = 1307;
    // The preview is (volts × C1 − C2 × 100) / 1000: (250 × 6600 − 130700) / 1000 = 1519, and
    // after C1 becomes 10000 it is 2369. At 0 V the result would be −130, which comes out as 0.
    EXPECT_EQ(editor->Pressure_Preview(), (250 * 6600 - 130700) / 1000);
    editor->Edit_Int(&C::MAP_Sensor_C1, 10000);
    EXPECT_EQ(editor->Pressure_Preview(), (250 * 10000 - 130700) / 1000);
    EXPECT_EQ(Pressure_From_Volt(0, 6600, 1307), 0) << "never negative";
}

TEST_F(CFG_Editor_Test, C2EditingDerivesAbsolute)
{
    // After choosing this sensor type, a C2 of 807 is expected to set the absolute flag and 808 to
    // clear it; ticking absolute then sets C2 to 307.
    ASSERT_TRUE(editor->Edit_List(Option_List::MAP_Sensor_Type, QStringLiteral("KELLER 30 BAR")));
    editor->Edit_Int(&C::MAP_Sensor_C2, 807);
    EXPECT_TRUE(Config().MAP_Sensor_C2_Absolute);
    editor->Edit_Int(&C::MAP_Sensor_C2, 808);
    EXPECT_FALSE(Config().MAP_Sensor_C2_Absolute);
    editor->Edit_C2_Absolute(true);
    EXPECT_EQ(Config().MAP_Sensor_C2, 307);
}

}   // namespace

namespace {

TEST_F(CFG_Editor_Test, BlockGasShowsItsMessageOnlyWhenTheTimeIsOver)
{
    QStringList posted, dropped;
    // Both signals are collected into local lists so that the test can see which status text was
    // posted and which was dropped.
    QObject::connect(&context->Link.Events, &Link_Events::Post_Status,
                     [&posted](const QString& text, quint32) { posted.append(text); });
    QObject::connect(&context->Link.Events, &Link_Events::Drop_Status,
                     [&dropped](const QString& text) { dropped.append(text); });
    // An interval is set and nothing remains, so ticking the block posts the block message once,
    // and unticking drops the same text.
    Config().ST_Set = 10;
    Config().ST_Remains = 0;
    editor->Edit_ST_Block_Gas(true);
    EXPECT_EQ(posted, QStringList{Text("ST_Message_Block_Indic")});
    editor->Edit_ST_Block_Gas(false);
    EXPECT_EQ(dropped, QStringList{Text("ST_Message_Block_Indic")});
    // With time remaining, ticking stores the flag but posts nothing new.
    Config().ST_Remains = 60;
    editor->Edit_ST_Block_Gas(true);
    EXPECT_EQ(posted.size(), 1) << "time not over: no message";
    EXPECT_TRUE(Config().ST_Block_Gas);
}

}   // namespace
