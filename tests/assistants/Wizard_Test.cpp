#include "link/Connect_Rig.h"

#include "assistants/Quorel_Wizard.h"
#include "calibration/Quorel_Calibration_Map.h"
#include "files/Quorel_CFG_Current.h"
#include "files/Quorel_CFG_Save.h"
#include "language/Quorel_Text.h"

#include <QDir>

namespace {

// The wizard over the program and the simulated ECU on the virtual clock.
struct Wizard_Rig : Connect_Rig
{
    Step_Wizard& wizard;
    std::vector<int> posted;   // requests posted while the wizard moved

    Wizard_Rig() : wizard(context->Wizard) {}

    void Connect_Running()
    {
        ASSERT_TRUE(Connect());
        clock.Advance(3000);
        ASSERT_TRUE(wizard.Engine_On()) << "the status handler tells the wizard the engine runs";
    }
    QString Config_Folder() const { return dir.path() + "/Config"; }
};

TEST(Step_Wizard, WithoutTheECUOnlyTheFirstPageShows)
{
    Wizard_Rig rig;
    rig.wizard.Open();
    EXPECT_TRUE(rig.wizard.Wizard_Open());
    EXPECT_EQ(rig.wizard.Wizard_Step(), 1);
    EXPECT_FALSE(rig.wizard.Back_Enabled());
    EXPECT_FALSE(rig.wizard.Next_Enabled());
    rig.wizard.Next();
    EXPECT_EQ(rig.wizard.Wizard_Step(), 1);
}

// With the link up and the engine running the wizard moves between pages
// 2 and 8; a stalled engine takes it back to page 1, and after a restart
// Next leads to page 2, not to the page it left.
TEST(Step_Wizard, LinkAndEngineGateThePages)
{
    Wizard_Rig rig;
    rig.Connect_Running();
    rig.wizard.Open();
    EXPECT_EQ(rig.wizard.Wizard_Step(), 2);
    EXPECT_FALSE(rig.wizard.Back_Enabled());
    EXPECT_TRUE(rig.wizard.Next_Enabled());
    for (int i = 0; i < 3; ++i)
        rig.wizard.Next();
    EXPECT_EQ(rig.wizard.Wizard_Step(), 5);
    EXPECT_TRUE(rig.wizard.Back_Enabled());

    rig.wizard.Set_Engine_On(false);
    EXPECT_EQ(rig.wizard.Wizard_Step(), 1);
    EXPECT_FALSE(rig.wizard.Next_Enabled());
    rig.wizard.Set_Engine_On(true);
    EXPECT_EQ(rig.wizard.Wizard_Step(), 1);
    ASSERT_TRUE(rig.wizard.Next_Enabled());
    rig.wizard.Next();
    EXPECT_EQ(rig.wizard.Wizard_Step(), 2);
    EXPECT_FALSE(rig.wizard.Back_Enabled()) << "Back never returns to page 1";

    // A lost link clears the engine state and shows page 1.
    rig.port->Set_Present(false);
    ASSERT_TRUE(rig.clock.Advance_Until([&] { return !rig.context->Link.ECU_Connected; }, 20000));
    EXPECT_EQ(rig.wizard.Wizard_Step(), 1);
    EXPECT_FALSE(rig.wizard.Engine_On());
}

// The final page writes the configuration once and counts 5 .. 0; Back,
// Cancel and the run button come back a second after the 0.
TEST(Step_Wizard, TheFinalPageWritesTheConfigurationAndCountsDown)
{
    Wizard_Rig rig;
    rig.Connect_Running();
    rig.wizard.Open();
    std::vector<int> counts;
    QObject::connect(&rig.wizard, &Step_Wizard::Changed, [&] {
        if (rig.wizard.Final_Wait() && (counts.empty() || counts.back() != rig.wizard.Wizard_Countdown()))
            counts.push_back(rig.wizard.Wizard_Countdown());
    });
    for (int i = 0; i < 5; ++i)
        rig.wizard.Next();
    ASSERT_EQ(rig.wizard.Wizard_Step(), 7);
    const size_t from = rig.port->Writes().size();
    rig.wizard.Next();
    EXPECT_EQ(rig.wizard.Wizard_Step(), 8);
    EXPECT_EQ(rig.context->Link.Pending_Request(), Request::Write_Configuration);
    EXPECT_TRUE(rig.wizard.Final_Wait());
    EXPECT_FALSE(rig.wizard.Back_Enabled());
    EXPECT_FALSE(rig.wizard.Next_Enabled());
    const qint64 reached = rig.clock.Now_Ms();
    ASSERT_TRUE(rig.clock.Advance_Until([&] { return !rig.wizard.Final_Wait(); }, 10000));
    EXPECT_EQ(rig.clock.Now_Ms() - reached, 6000);
    EXPECT_EQ(counts, (std::vector<int>{5, 4, 3, 2, 1, 0}));
    EXPECT_TRUE(rig.wizard.Back_Enabled());
    // The configuration went out: a long parameter write among the frames.
    bool written = false;
    for (size_t i = from; i < rig.port->Writes().size(); ++i)
        written = written || rig.port->Writes()[i].bytes.size() > 60;
    EXPECT_TRUE(written);
}

TEST(Step_Wizard, RunStartsTheAutocalibrationUnlessMono)
{
    for (const bool mono : {false, true}) {
        Wizard_Rig rig;
        rig.context->Config_Data.MonoInject = mono;
        std::vector<bool> starts;
        int closes = 0;
        QObject::connect(&rig.wizard, &Step_Wizard::Start_Autocalibration, [&](bool run) { starts.push_back(run); });
        QObject::connect(&rig.wizard, &Step_Wizard::Close_Requested, [&] { ++closes; });
        rig.wizard.Open();
        rig.wizard.Run_Autocalibration();
        EXPECT_EQ(starts, std::vector<bool>{!mono});
        EXPECT_EQ(closes, 1);
    }
}

// A base configuration loaded on its page keeps the car and owner data
// typed before and the car's own file name, so that the base file's name
// never becomes the car number; the car's own file loads as it is.
TEST(Step_Wizard, ABaseConfigurationKeepsTheTypedCarAndItsFileName)
{
    Wizard_Rig rig;
    Configuration_Class& config = rig.context->Config_Data;
    Settings_Class& settings = rig.context->App_Settings;
    QDir().mkpath(rig.Config_Folder());
    // The base file and the car's own file, with their own owners.
    const auto write_file = [&](const QString& name, const QString& owner, int inject_num) {
        Configuration_Class file_config = config;
        file_config.User_Name = owner;
        file_config.Car_Model = owner + " car";
        file_config.Inject_Num = inject_num;
        ASSERT_TRUE(Save_CFG_File(rig.Config_Folder() + "/" + name, file_config, rig.context->Calibration,
                                  "01.01.2026", {})
                        .Ok);
    };
    write_file("BASE.cfg", "Base owner", 6);
    write_file("CAR1.cfg", "Own owner", 3);

    const auto typed = [&] {
        config.Car_Num = "CAR1";
        config.Car_Model = "Typed model";
        config.User_Name = "Typed owner";
        config.Inject_Num = 4;
        Store_Current_CFG(settings, rig.Config_Folder(), "CAR1.cfg");
    };
    QString chosen;
    ASSERT_TRUE(rig.wizard.Choose_File.Own([&]() -> std::optional<Load_Choice> {
        if (chosen.isEmpty())
            return std::nullopt;
        const Load_Choice choice = Decide_Load_Choice(settings.CFG_File_Path, settings.CFG_File_Name, chosen);
        Store_Current_CFG(settings, choice.CFG_File_Path, choice.CFG_File_Name);
        return choice;
    }));

    typed();
    chosen = rig.Config_Folder() + "/BASE.cfg";
    ASSERT_TRUE(rig.wizard.Load_Base_Configuration());
    EXPECT_EQ(config.Inject_Num, 6) << "the base file's configuration is loaded";
    EXPECT_EQ(config.Car_Num, "CAR1");
    EXPECT_EQ(config.Car_Model, "Typed model");
    EXPECT_EQ(config.User_Name, "Typed owner");
    EXPECT_EQ(settings.CFG_File_Name, "CAR1.cfg");
    EXPECT_EQ(settings.CFG_File_Path, rig.Config_Folder());

    typed();
    chosen = rig.Config_Folder() + "/CAR1.cfg";
    ASSERT_TRUE(rig.wizard.Load_Base_Configuration());
    EXPECT_EQ(config.Inject_Num, 3);
    EXPECT_EQ(config.User_Name, "Own owner") << "the car's own file brings its own data";
    EXPECT_EQ(settings.CFG_File_Name, "CAR1.cfg");

    // Nothing chosen, or a file that is not there: the message, nothing loaded.
    for (const QString& none : {QString(), rig.Config_Folder() + "/MISSING.cfg"}) {
        typed();
        chosen = none;
        EXPECT_FALSE(rig.wizard.Load_Base_Configuration());
        EXPECT_EQ(config.Inject_Num, 4);
        EXPECT_EQ(settings.CFG_File_Name, "CAR1.cfg");
        EXPECT_EQ(rig.Shown_Message(), Text("Error_CFG_file_not_select"));
    }
}

} // namespace
