#include "link/Connect_Rig.h"

#include "assistants/Quorel_Inject_Detect.h"
#include "config/Quorel_CFG_Editor.h"
#include "files/Quorel_CFG_Actions.h"
#include "monitor/Quorel_Live_Decode.h"
#include "settings/Quorel_Ini.h"

#include <QDir>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Phase = Inject_Detection::Phase;
using Type = Sim_Inject::Type;

// The program against the simulated ECU, with a client file named by the
// ECU's car number, so that the detection's result reaches it.
struct Inject_Rig : Connect_Rig
{
    Inject_Detection& detection;
    struct Sample
    {
        qint64 Ms;
        bool Saved;
    };
    std::vector<Sample> samples;   // the saved bit of every decoded live sample
    std::optional<qint64> request_ms;   // the service byte with the detection bit went out
    std::optional<qint64> withdrawn_ms; // ... and the one without it

    explicit Inject_Rig(const Sim_Inject::Settings& settings, const QString& car = "INJ1")
        : detection(context->Inject_Detect)
    {
        Sim_Ecu_Store store = ecu->Store();
        store.Car_Num = Sim_Ecu_Store::Make_Car_Num(car);
        ecu->Set_Store(store);
        ecu->Inject().Set_Settings(settings);
        context->App_Settings.CFG_File_Path = Config_Folder();
        QDir().mkpath(Config_Folder());
        QObject::connect(&context->Monitor.Live, &Live_Decoder::Live_Sample_Decoded, [this]() {
            samples.push_back({clock.Now_Ms(), (context->Live_Data.Status & 0x08) != 0});
        });
        QObject::connect(&context->Link.Events, &Link_Events::Request_Finished, [this]() {
            const auto& tx = context->Link.Frames.Tx_Frame;
            if (tx[1] != 0x24)
                return;
            if (tx[3] & 0x01)
                request_ms = clock.Now_Ms();
            else if (request_ms)
                withdrawn_ms = clock.Now_Ms();
        });
    }

    QString Config_Folder() const { return dir.path() + "/Config"; }

    std::optional<bool> File_Flag(const QString& name, const QString& key) const
    {
        Ini_File ini;
        if (!ini.Ini_Load(Config_Folder() + "/" + name))
            return std::nullopt;
        return ini.Ini_Read_Bool(key);
    }

    void Connect_And_Settle()
    {
        ASSERT_TRUE(Connect());
        clock.Advance(3000);   // the connection list has read everything
        ASSERT_TRUE(context->Link.ECU_Connected);
    }

    bool Run_Until(Phase phase, qint64 limit_ms)
    {
        return clock.Advance_Until([&]() { return detection.Current_Phase() == phase; }, limit_ms);
    }
};

Injection_Mode Mode_Of(Type type)
{
    switch (type) {
    case Type::Mono: return Injection_Mode::Mono;
    case Type::Non_Sequential: return Injection_Mode::Non_Sequential;
    default: return Injection_Mode::Sequential;
    }
}

Sim_Inject::Settings Car(Type type, int detect_ms = 4000)
{
    Sim_Inject::Settings s;
    s.Car_Injection = type;
    s.Detect_Ms = detect_ms;
    return s;
}

class Inject_Whole_Detection : public ::testing::TestWithParam<Type>
{};

// Opening runs the whole detection: the ECU finds the type, the program
// reads it back, shows it, saves it with the client file, withdraws the
// request and closes after the countdown.
TEST_P(Inject_Whole_Detection, TakesTheFoundTypeIntoTheConfigurationAndTheSavedFile)
{
    const Type car = GetParam();
    Inject_Rig rig(Car(car));
    rig.Connect_And_Settle();
    EXPECT_EQ(Injection_Mode_Of(rig.context->Config_Data), Injection_Mode::Sequential) << "factory ECU";
    const qint64 opened = rig.clock.Now_Ms();

    rig.detection.Open();
    EXPECT_EQ(rig.detection.Current_Phase(), Phase::Detecting);
    EXPECT_TRUE(rig.context->Link.Frames.After_Receive.Active(Receive_Hook::Injection_Detection));
    ASSERT_TRUE(rig.Run_Until(Phase::Result, 20000));

    EXPECT_EQ(rig.detection.Found(), Mode_Of(car));
    EXPECT_EQ(Injection_Mode_Of(rig.context->Config_Data), Mode_Of(car));
    EXPECT_EQ(rig.ecu->Inject().Findings_Stored(), 1);
    ASSERT_TRUE(rig.request_ms && rig.withdrawn_ms);
    EXPECT_GE(*rig.withdrawn_ms - *rig.request_ms, rig.ecu->Inject().Get_Settings().Detect_Ms)
        << "the read-back waits for the ECU's finding";
    EXPECT_LT(rig.clock.Now_Ms() - opened, 10000);
    EXPECT_EQ(rig.ecu->Error_Clear_Bits(), 0) << "the detection bit is cleared in the ECU again";
    EXPECT_EQ(rig.ecu->Work_Mode(), 1) << "the detection runs in petrol mode";
    EXPECT_GT(rig.detection.Busy_Phase(), -1) << "the hook stepped the busy picture";
    EXPECT_FALSE(rig.context->Link.Messages.Shown() || rig.context->Link.Messages.Pending());

    // The result reaches the client file the list saves.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.Pending_Request() == 0
                                                        && rig.Last_Command() == 0x31; }, 3000));
    EXPECT_EQ(rig.File_Flag("INJ1.cfg", "MonoInject"), car == Type::Mono);
    EXPECT_EQ(rig.File_Flag("INJ1.cfg", "NoSequentInject"), car == Type::Non_Sequential);

    // 3 s of countdown, then half a second, then the dialog closes.
    const qint64 shown = rig.clock.Now_Ms();
    ASSERT_TRUE(rig.Run_Until(Phase::Closed, 5000));
    EXPECT_NEAR(double(rig.clock.Now_Ms() - shown), 3500.0, 600.0);
    EXPECT_FALSE(rig.context->Link.Frames.After_Receive.Active(Receive_Hook::Injection_Detection));
    EXPECT_TRUE(rig.detection.Take_Fresh_Read());
    EXPECT_FALSE(rig.detection.Take_Fresh_Read());
}

INSTANTIATE_TEST_SUITE_P(Types, Inject_Whole_Detection,
                         ::testing::Values(Type::Mono, Type::Non_Sequential, Type::Sequential));

// The configuration write just before the detection request has the ECU
// save its data; with no poll between the write and the request, the
// write's saved flag is first seen after the request. It is no answer to
// the detection: only a flag seen low after the request and then high is.
TEST(Inject_Detect, ALateSavedFlagOfTheConfigurationWriteIsNotTheAnswer)
{
    for (const int late_ms : {0, 50, 150}) {
        Sim_Inject::Settings settings = Car(Type::Mono, 5000);
        settings.Write_Saved_Delay_Ms = late_ms;
        Inject_Rig rig(settings);
        rig.Connect_And_Settle();
        rig.detection.Open();
        ASSERT_TRUE(rig.Run_Until(Phase::Result, 20000)) << late_ms;
        ASSERT_TRUE(rig.request_ms.has_value());
        const auto first_after = std::find_if(rig.samples.begin(), rig.samples.end(),
                                              [&](const auto& s) { return s.Ms > *rig.request_ms; });
        ASSERT_NE(first_after, rig.samples.end());
        EXPECT_TRUE(first_after->Saved) << late_ms << ": the write's flag is first seen after the request";
        const qint64 found_ms = *rig.request_ms + settings.Detect_Ms;
        EXPECT_GE(*rig.withdrawn_ms, found_ms) << late_ms;
        EXPECT_EQ(rig.detection.Found(), Injection_Mode::Mono) << late_ms;
        EXPECT_TRUE(rig.context->Config_Data.MonoInject) << late_ms;
    }
}

struct Earlier_Mode
{
    const char* Name;
    quint8 Mode;       // the ECU's work mode before the detection
    quint8 Gas_Mask;   // and its gas injectors
};

class Inject_No_Answer : public ::testing::TestWithParam<Earlier_Mode>
{};

// The wait has its limit; then the request is withdrawn in the ECU, the
// work mode it had before the detection put it on petrol comes back, and
// the message window says so.
TEST_P(Inject_No_Answer, EndsTheWaitWithinItsLimitWithdrawsTheRequestAndPutsTheWorkModeBack)
{
    const Earlier_Mode before = GetParam();
    Sim_Inject::Settings settings = Car(Type::Mono);
    settings.Never_Answers = true;
    Inject_Rig rig(settings);
    rig.ecu->Engine().Ambient_C = -30;   // cold: automat stays on petrol throughout
    rig.Connect_And_Settle();
    rig.ecu->Engine().Request_Work_Mode(before.Gas_Mask, before.Mode);
    rig.clock.Advance(1000);
    ASSERT_EQ(rig.context->Live_Data.Work_Mode, before.Mode);
    const bool mono_before = rig.context->Config_Data.MonoInject;
    rig.detection.Open();
    ASSERT_TRUE(rig.Run_Until(Phase::Stopped, Inject_Detection::Wait_Limit_Ms + 5000));
    ASSERT_TRUE(rig.request_ms && rig.withdrawn_ms);
    const qint64 waited = *rig.withdrawn_ms - *rig.request_ms;
    EXPECT_GE(waited, Inject_Detection::Wait_Limit_Ms);
    EXPECT_LT(waited, Inject_Detection::Wait_Limit_Ms + 1000);
    EXPECT_FALSE(rig.ecu->Inject().Searching()) << "the request was withdrawn in the ECU";
    EXPECT_EQ(rig.ecu->Error_Clear_Bits(), 0);
    EXPECT_EQ(rig.context->Config_Data.MonoInject, mono_before);
    const QString shown = rig.Shown_Message();
    EXPECT_TRUE(shown.contains("30 s")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("withdrawn")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("earlier work mode")) << shown.toStdString();
    EXPECT_FALSE(rig.context->Link.Frames.After_Receive.Active(Receive_Hook::Injection_Detection));
    // The link polls on, and the earlier work mode is back in the ECU.
    const size_t from = rig.port->Writes().size();
    rig.clock.Advance(2000);
    EXPECT_GT(rig.port->Writes().size(), from);
    EXPECT_TRUE(rig.context->Link.ECU_Connected);
    EXPECT_EQ(rig.ecu->Work_Mode(), before.Mode);
    if (before.Mode == Live_Data_Record::Mode_Gas) {
        EXPECT_EQ(rig.ecu->Engine().Gas_Mask(), before.Gas_Mask);
    }
    EXPECT_EQ(rig.context->Live_Data.Work_Mode, before.Mode);
}

INSTANTIATE_TEST_SUITE_P(Modes, Inject_No_Answer,
                         ::testing::Values(Earlier_Mode{"Petrol", Live_Data_Record::Mode_Petrol, 0},
                                           Earlier_Mode{"Automat", Live_Data_Record::Mode_Automat, 0},
                                           Earlier_Mode{"AllOnGas", Live_Data_Record::Mode_Gas, 0x0F},
                                           Earlier_Mode{"TwoForcedOnGas", Live_Data_Record::Mode_Gas, 0x05}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Inject_Detect, ALostLinkEndsTheDetectionWithAMessage)
{
    Inject_Rig rig(Car(Type::Non_Sequential, 8000));
    rig.Connect_And_Settle();
    rig.detection.Open();
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.request_ms.has_value(); }, 5000));
    rig.clock.Advance(500);
    rig.Silence(true);
    const qint64 silenced = rig.clock.Now_Ms();
    ASSERT_TRUE(rig.Run_Until(Phase::Stopped, 10000));
    EXPECT_LT(rig.clock.Now_Ms() - silenced, 7000);
    EXPECT_FALSE(rig.context->Link.ECU_Connected);
    EXPECT_FALSE(rig.detection.Waiting());
    EXPECT_TRUE(rig.Shown_Message().contains("no connection"));
    EXPECT_FALSE(rig.context->Config_Data.NoSequentInject);
}

// Closed by the user while the ECU works: the list still runs to its end,
// and the finding is taken.
TEST(Inject_Detect, ClosingDuringTheDetectionLetsTheListFinish)
{
    Inject_Rig rig(Car(Type::Non_Sequential));
    rig.Connect_And_Settle();
    rig.detection.Open();
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.request_ms.has_value(); }, 5000));
    rig.clock.Advance(1000);
    const int cycle = rig.detection.Cycle_Position();
    EXPECT_GE(cycle, 1);
    EXPECT_LE(cycle, 3);
    rig.detection.Close();
    EXPECT_EQ(rig.detection.Current_Phase(), Phase::Closed);
    EXPECT_FALSE(rig.context->Link.Frames.After_Receive.Active(Receive_Hook::Injection_Detection));
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.withdrawn_ms.has_value(); }, 10000));
    rig.clock.Advance(2000);
    EXPECT_TRUE(rig.context->Config_Data.NoSequentInject);
    EXPECT_EQ(rig.detection.Current_Phase(), Phase::Closed) << "a closed dialog stays closed";
}

TEST(Inject_Detect, OpeningWithoutALinkSaysSoAndPostsNothing)
{
    Inject_Rig rig(Car(Type::Mono));
    rig.detection.Open();
    EXPECT_EQ(rig.detection.Current_Phase(), Phase::Stopped);
    EXPECT_EQ(rig.context->Link.Pending_Request(), 0);
    EXPECT_TRUE(rig.Shown_Message().contains("no connection"));
}

} // namespace

namespace {

// After closing, the main window's next activation with the link up asks
// for a full read once; without the link the wish waits.
TEST(Inject_Detect, TheNextActivationAfterClosingReadsTheConfigurationOnce)
{
    Inject_Rig rig(Car(Type::Sequential, 1000));
    rig.detection.Main_Window_Activated();
    EXPECT_EQ(rig.context->Link.Pending_Request(), 0) << "nothing was closed yet";
    rig.Connect_And_Settle();
    rig.detection.Open();
    ASSERT_TRUE(rig.Run_Until(Phase::Closed, 20000));
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.Pending_Request() == 0
                                                        && rig.Last_Command() == 0x31; }, 3000));
    rig.Silence(true);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.context->Link.ECU_Connected; }, 10000));
    rig.detection.Main_Window_Activated();
    EXPECT_EQ(rig.context->Link.Pending_Request(), 0) << "no link: the wish waits";
    rig.Silence(false);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.ECU_Connected; }, 20000));
    rig.detection.Main_Window_Activated();
    EXPECT_EQ(rig.context->Link.Pending_Request(), Request::Read_Configuration);
    rig.context->Link.Clear_Requests();
    rig.detection.Main_Window_Activated();
    EXPECT_EQ(rig.context->Link.Pending_Request(), 0) << "once";
}

} // namespace
