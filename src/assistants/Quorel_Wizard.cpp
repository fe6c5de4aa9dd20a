/*
 * Moves the wizard between pages according to the link and engine flags, posts the configuration
 * write and runs a countdown on the last page, and loads a base configuration while keeping the
 * car and owner data typed earlier. Opening the wizard, a link change and an engine change all go
 * through Wizard_Link_Changed, which returns to page 1 and emits Status_Changed. Back and Next
 * move one page within First..Last. Changed is emitted after every page, button or countdown
 * change, so the window redraws from the getters.
 */
#include "assistants/Quorel_Wizard.h"

#include "config/Quorel_Config_Events.h"
#include "config/Quorel_Configuration.h"
#include "files/Quorel_CFG_Actions.h"
#include "files/Quorel_CFG_Current.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Message.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "settings/Quorel_Settings.h"

#include <QFileInfo>

namespace {

// Writes the RPM divider, the level sensor type and what depends on them.
constexpr int Request_RPM_And_Level = 94;

// The car and owner data typed into the wizard before a base file is loaded.
struct Car_Data
{
    QString Car_Num, Car_Model, Car_Engine, Date_Mounting, User_Name, User_Phone, User_Address, Car_Comments;

    static Car_Data Of(const Configuration_Class& c)
    {
        return {c.Car_Num,   c.Car_Model,  c.Car_Engine,   c.Date_Mounting,
                c.User_Name, c.User_Phone, c.User_Address, c.Car_Comments};
    }
    void Into(Configuration_Class& c) const
    {
        c.Car_Num = Car_Num;
        c.Car_Model = Car_Model;
        c.Car_Engine = Car_Engine;
        c.Date_Mounting = Date_Mounting;
        c.User_Name = User_Name;
        c.User_Phone = User_Phone;
        c.User_Address = User_Address;
        c.Car_Comments = Car_Comments;
    }
};

} // namespace

Step_Wizard::Step_Wizard(Link_Services& link, Configuration_Class& config, Config_Events& config_events,
                         CFG_Actions& files, QObject* parent)
    : QObject(parent),
      // Runs from creation: its first tick, with the count at 0, fills the label.
      Timer_SBS(link.Clock, "Timer_SBS", Tick_Ms, true, this),
      link_(link),
      config_(config),
      config_events_(config_events),
      files_(files)
{
    Timer_SBS.Set_Handler([this]() { Timer_SBSTimer(); });
}

// The handler captures this, so it is cleared before the members go.
Step_Wizard::~Step_Wizard() { Timer_SBS.Set_Handler(nullptr); }

bool Step_Wizard::Link_Up() const { return link_.ECU_Connected; }

const Settings_Class& Step_Wizard::Settings() const { return link_.App_Settings; }

const Panel_State& Step_Wizard::Connect_Panel() const { return link_.Panel_ConnectStatus; }

void Step_Wizard::Open()
{
    open_ = true;
    // With the link and the engine already up, page 1 is skipped and Load_Fields asks the window
    // to fill its fields; otherwise Wizard_Engine_Changed resets to page 1.
    if (Link_Up() && engine_on_) {
        step_ = 2;
        Wizard_Show_Step();
        Q_EMIT Load_Fields();
    } else {
        Wizard_Engine_Changed();
    }
}

void Step_Wizard::Close()
{
    // Only a wizard that is open emits Changed on closing, so repeated hides emit it once.
    if (!open_)
        return;
    open_ = false;
    Q_EMIT Changed();
}

void Step_Wizard::Wizard_Link_Changed()
{
    // The engine flag is cleared even while the window is closed, so opening it after the link was
    // lost starts on page 1.
    if (!Link_Up())
        engine_on_ = false;
    if (!open_)
        return;
    // Any link or engine change sends an open wizard back to page 1, even from a later page.
    step_ = First_Page;
    Q_EMIT Status_Changed();
    Wizard_Show_Step();
}

void Step_Wizard::Set_Engine_On(bool on)
{
    // Live samples that repeat the same bit do nothing, so the page is reset only on a real
    // change.
    if (on == engine_on_)
        return;
    engine_on_ = on;
    Wizard_Engine_Changed();
}

void Step_Wizard::Wizard_Engine_Changed()
{
    // A closed wizard only keeps the flag; Open acts on it later.
    if (!open_)
        return;
    Wizard_Link_Changed();
}

// Example: with the link up and the engine off, First and Last are both 1, so Back and Next are
// both disabled on page 1.
int Step_Wizard::First() const { return Link_Up() && engine_on_ ? 2 : First_Page; }

int Step_Wizard::Last() const { return Link_Up() && engine_on_ ? Last_Page : First_Page; }

bool Step_Wizard::Back_Enabled() const { return !final_wait_ && step_ > First(); }

bool Step_Wizard::Next_Enabled() const { return step_ < Last(); }

void Step_Wizard::Back()
{
    if (!Back_Enabled())
        return;
    --step_;
    Wizard_Show_Step();
}

void Step_Wizard::Next()
{
    if (!Next_Enabled())
        return;
    ++step_;
    Wizard_Show_Step();
}

void Step_Wizard::Wizard_Show_Step()
{
    // final_wait_ keeps later calls during the wait from posting the write again or restarting the
    // count.
    if (Last() == Last_Page && step_ >= Last_Page && !final_wait_) {
        // The final page: the whole configuration goes to the ECU (and the
        // file is saved) while the count runs down.
        final_wait_ = true;
        if (Link_Up())
            link_.Post_Request(Request::Write_Configuration);
        countdown_ = Countdown_Start;
        Timer_SBS.Set_Enabled(false);
        Timer_SBS.Set_Enabled(true);
    }
    Q_EMIT Changed();
}

void Step_Wizard::Timer_SBSTimer()
{
    // The count goes from 5 down to 0 over five ticks, and the sixth tick stops the timer and ends
    // the wait. At creation the count is 0, so the first tick only stops the timer and emits
    // Changed.
    if (countdown_ > 0) {
        --countdown_;
    } else {
        Timer_SBS.Set_Enabled(false);
        final_wait_ = false;
    }
    Q_EMIT Changed();
}

void Step_Wizard::Run_Autocalibration()
{
    const bool start_run = !config_.MonoInject;
    Q_EMIT Start_Autocalibration(start_run);
    // Close_Requested comes after Start_Autocalibration, so the window hides only after the app
    // has been told to show its tab.
    Q_EMIT Close_Requested();
}

void Step_Wizard::Not_Selected()
{
    Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Key, QStringLiteral("Error_CFG_file_not_select"),
                                     Message_Window::Colour_Red);
}

bool Step_Wizard::Load_Base_Configuration()
{
    Settings_Class& settings = link_.App_Settings;
    // Taken before the dialog because the Load dialog makes the chosen file current; they are
    // needed to restore it.
    const QString folder_before = settings.CFG_File_Path;
    const QString name_before = settings.CFG_File_Name;
    // Copied now so that they can be written back after the file is loaded.
    const Car_Data typed = Car_Data::Of(config_);
    // A Choose_File slot with no owner counts the same as a cancelled dialog.
    const std::optional<Load_Choice> choice = Choose_File.Owned() ? Choose_File() : std::nullopt;
    if (!choice || Split_Path(choice->Load_Path).Folder.isEmpty()) {
        Not_Selected();
        return false;
    }
    const QFileInfo file(choice->Load_Path);
    if (!file.isFile() || !file.isReadable() || !files_.Load(choice->Load_Path)) {
        // Nothing was read: the car's file stays current.
        Store_Current_CFG(settings, folder_before, name_before);
        Not_Selected();
        return false;
    }
    // own_file: a car number was typed and the chosen file is the one that was already current;
    // the loaded data then stays as it is.
    const bool own_file = !typed.Car_Num.isEmpty() && choice->CFG_File_Path == folder_before
                          && choice->CFG_File_Name == name_before;
    // With no car number typed, the base file's data and its name stay as loaded.
    if (!typed.Car_Num.isEmpty() && !own_file) {
        typed.Into(config_);
        Store_Current_CFG(settings, folder_before, name_before);
        Q_EMIT config_events_.Config_Changed();
    }
    // Request 94 follows every successful load, whether or not the typed data was written back.
    if (Link_Up())
        link_.Post_Request(Request_RPM_And_Level);
    return true;
}
