/*
 * Runs an automatic calibration as a small slot program that is stepped by received frames.
 * ACB_Tick counts down a wait, and when it reaches zero Interpreter walks the slots until an
 * action yields. Codes 2 to 7 steer the program (jump, counted loop, wait, prompt), codes 20 to
 * 199 are actions, and codes 200 to 254 are conditions, each followed by a skip offset. The
 * actions switch the ECU between petrol and forced gas on the current injector group, sample the
 * live petrol time, compare the two means, shift every map factor and send the map. A send holds
 * the program until Configuration_Written arrives, under a wait-limit timer. A stop writes the
 * stop program over the first slots and restarts at slot 1.
 */
#include "autocal/Quorel_AutoCLB.h"

#include "calibration/Quorel_Calibration_Map.h"
#include "core/Quorel_Live_Data.h"
#include "core/Quorel_Owner.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Message.h"
#include "link/Quorel_Receive_Hooks.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "settings/Quorel_Settings.h"

#include <QtGlobal>

#include <cstdlib>

namespace {

// The run: begin, then for each group petrol pause and sampling, gas pause
// and sampling, compare; while out of range shift the map, send it and
// sample gas again. Offsets count from the slot of their condition or jump.
constexpr std::array<qint32, 25> Main_Program = {
    35,             // 1  begin, send the starting map
    203, 17,        // 2  a new group taken? no: to 20
    21,             // 4  start of a group
    22, 25,         // 5  petrol pause, petrol sampling
    26, 29,         // 7  gas pause, gas sampling
    201, -8,        // 9  out of range? no: next group
    213, 5,         // 11 shift done? no: to 17
    30, 27,         // 13 send the shifted map, gas pause
    2, -7,          // 15 jump to 8: sample gas again
    36,             // 17 send the map unchanged
    2, -14,         // 18 jump to 4: the same group again
    7, 13, 1,       // 20 prompt "completed"
    199,            // 23 finish
    37,             // 24 end
    0};
// Written over the first slots: gauge 0, restore and send the starting
// map, prompt "stopped", finish, end.
constexpr std::array<qint32, 7> Stop_Program = {32, 31, 7, 8, 3, 199, 37};

// Prompt codes are 1-based indexes into this list, read by Prompt_Text: code 8 gives the stopped
// prompt and code 13 the completion prompt that the two programs above use.
const char* const Prompt_Keys[] = {
    "ACB_Prompt_Run_AutoCalibration", "ACB_Prompt_Start",    "ACB_Prompt_Wait",
    "ACB_Prompt_Sec",                 "ACB_Prompt_CLB_Transmitt", "ACB_Prompt_CFG_Transmitt",
    "ACB_Prompt_Restore_CLB",         "ACB_Prompt_Stoped",   "ACB_Prompt_Failed",
    "ACB_Prompt_Min_Range",           "ACB_Prompt_Max_Range", "ACB_Prompt_Connect",
    "ACB_Prompt_Completion",          "ACB_Prompt_Finish",   "ACB_Prompt_Recommend_Min",
    "ACB_Prompt_Recommend_Max",       "ACB_Prompt_Not_Petrol"};

QString Prompt_Text(int number)
{
    // Codes outside 1..17 give an empty text, so a bad code after slot code 7 blanks the prompt
    // instead of reading past the list.
    if (number < 1 || number > int(std::size(Prompt_Keys)))
        return QString();
    return Text(QString::fromLatin1(Prompt_Keys[number - 1]));
}

// A key that a language file may supply; English has none.
QString Text_Or(const QString& key, const QString& english)
{
    // An empty translation counts as a missing key, so the English text is used, with its %1
    // placeholder kept for the caller's arg().
    const QString text = Text(key);
    return text.isEmpty() ? english : text;
}

} // namespace

Auto_Calibration::Auto_Calibration(Link_Services& link, Calibration_Map& map, const Live_Data_Record& live,
                                   ACB_Script_Settings& scripts, std::function<int()> inject_num, QObject* parent)
    : QObject(parent),
      Timer_ACB_View(link.Clock, QStringLiteral("Timer_ACB_View"), View_Ms, false, this),
      Timer_ACB_Wait_Limit(link.Clock, QStringLiteral("Timer_ACB_Wait_Limit"), Wait_Limit_Ms, false, this),
      link_(link),
      map_(map),
      live_(live),
      scripts_(scripts),
      inject_num_(std::move(inject_num))
{
    // The view timer fires once, because its handler disables it before asking for the return tab;
    // ACB_Transmission_Done restarts it after each animated map write.
    Timer_ACB_View.Set_Handler([this]() {
        Timer_ACB_View.Set_Enabled(false);
        Q_EMIT Show_Return_Tab();
    });
    Timer_ACB_Wait_Limit.Set_Handler([this]() { Wait_Limit_Over(); });
    prompt_ = Text(QStringLiteral("ACB_Prompt_Start"));
    prompt_colour_ = Prompt_Colour;
}

// Unregisters the hook and the condition, whose lambdas capture this, so the link stops calling
// into the destroyed object.
Auto_Calibration::~Auto_Calibration() { Uninstall(); }

void Auto_Calibration::Install()
{
    if (installed_)
        return;
    installed_ = true;
    // A repeated Install does nothing. The hook calls ACB_Tick after receives, but ACB_Start and
    // End_Run keep it active only during a run.
    Must_Own(link_.Frames.After_Receive.Register(Receive_Hook::Auto_Calibration, [this]() { ACB_Tick(); }),
             "auto-calibration receive hook");
    // Petrol requests carry the auto-calibration flag while the button is down.
    Must_Own(link_.Sequence.Conditions.Own(Condition::No_Auto_Calibration, [this]() { return !button_down_; }),
             "condition 208");
    // Configuration_Written ends a map write, and Port_Lost is handled exactly like Disconnected.
    connect(&link_.Events, &Link_Events::Configuration_Written, this, &Auto_Calibration::ACB_Transmission_Done);
    connect(&link_.Events, &Link_Events::Disconnected, this, &Auto_Calibration::Disconnected);
    connect(&link_.Events, &Link_Events::Port_Lost, this, &Auto_Calibration::Disconnected);
    connect(&link_.Events, &Link_Events::Connected, this, &Auto_Calibration::Connected);
}

void Auto_Calibration::Uninstall()
{
    if (!installed_)
        return;
    installed_ = false;
    link_.Frames.After_Receive.Unregister(Receive_Hook::Auto_Calibration);
    link_.Sequence.Conditions.Release(Condition::No_Auto_Calibration);
    // Drops every link-event connection to this object, so a later Install connects each one only
    // once.
    disconnect(&link_.Events, nullptr, this, nullptr);
}

int Auto_Calibration::Cycle_Ms() const
{
    // Clamped to at least 1 ms so that Ticks never divides by zero when both settings are 0.
    return qMax(1, link_.App_Settings.Reply_Delay + link_.App_Settings.Delay_Compensation);
}

// Converts a duration into receive cycles, never fewer than 3. With a 50 ms cycle, 500 ms gives 10
// ticks, and 100 ms gives 2, which is raised to 3.
int Auto_Calibration::Ticks(int ms) const { return qMax(3, ms / Cycle_Ms()); }

void Auto_Calibration::Compute_Ticks()
{
    run_.Settle = Ticks(500);
    run_.End_Wait = Ticks(2000);
    // The tick arrays are indexed from 1 to match run_.Step, so script step s reads Steps[s - 1].
    for (int s = 1; s <= ACB_SCR_Class::Max_Steps; ++s) {
        run_.Step_Pause[size_t(s)] = Ticks(scripts_.Steps[size_t(s - 1)].Pause_Ms);
        run_.Step_Sampling[size_t(s)] = Ticks(scripts_.Steps[size_t(s - 1)].Stabil_Ms);
    }
    // During a run only the tick counts change; the gauge keeps the length it got at the start.
    if (run_.Run_Flag)
        return;
    // The gauge's length: both phases of every step, three settle waits.
    const QString order = ACB_Script::Stored(scripts_.Script);
    const int groups = qMin(ACB_Script::Group_Count(order), ACB_SCR_Class::Max_Steps);
    gauge_max_ = 3 * run_.Settle;
    // Example: Settle 10 and one group with pause 20 and sampling 40 give 3*10 + 2*(20+40) = 150
    // ticks.
    for (int s = 1; s <= groups; ++s)
        gauge_max_ += 2 * (run_.Step_Pause[size_t(s)] + run_.Step_Sampling[size_t(s)]);
    Q_EMIT State_Changed();
}

int Auto_Calibration::Petrol_Petrol_Mean() const
{
    // With no samples it returns the sum itself, which is 0 after a sampling action has reset it.
    return run_.Petrol_Count > 0 ? run_.Petrol_Sum / run_.Petrol_Count : run_.Petrol_Sum;
}

int Auto_Calibration::Petrol_Gas_Mean() const
{
    return run_.Gas_Count > 0 ? run_.Gas_Sum / run_.Gas_Count : run_.Gas_Sum;
}

QString Auto_Calibration::Reason_Text(Stop_Reason reason)
{
    const QString failed = Text(QStringLiteral("ACB_Prompt_Failed"));
    // User and Reconnected share the stopped text, failures carry the failed text as a prefix, and
    // None gives an empty text, which action 199 reads as no stop.
    switch (reason) {
    case Stop_Reason::None: return QString();
    case Stop_Reason::User:
    case Stop_Reason::Reconnected: return Text(QStringLiteral("ACB_Prompt_Stoped"));
    case Stop_Reason::No_Petrol: return failed + QLatin1Char(' ') + Text(QStringLiteral("ACB_Prompt_Not_Petrol"));
    case Stop_Reason::Connection_Lost: return Text(QStringLiteral("ACB_Prompt_Connect"));
    case Stop_Reason::Wait_Limit:
        return failed + QLatin1Char(' ')
               + Text_Or(QStringLiteral("ACB_Prompt_Wait_Limit"),
                         QStringLiteral("The ECU did not take the map within %1 s."))
                     .arg(Wait_Limit_Ms / 1000);
    }
    return QString();
}

void Auto_Calibration::Set_Prompt(const QString& text, const QColor& colour)
{
    prompt_ = text;
    prompt_colour_ = colour;
}

void Auto_Calibration::Post(int request)
{
    // Requests are dropped while the ECU is disconnected, but Send_Map still starts its wait-limit
    // timer.
    if (link_.ECU_Connected)
        link_.Post_Request(request);
}

void Auto_Calibration::Button_ACB_StartStopClick(bool down)
{
    // Confirm_Start is asked on every click when a handler owns it, releases included, but a
    // refusal cancels only a press; State_Changed lets the button show up again.
    const bool confirmed = !Confirm_Start.Owned() || Confirm_Start();
    if (down && !confirmed) {
        Q_EMIT State_Changed();
        return;
    }
    // Only a change against button_down_ acts, so a repeated press or release just refreshes.
    if (down && !button_down_)
        ACB_Start();
    else if (!down && button_down_)
        ACB_Stop(Stop_Reason::User);
    Q_EMIT State_Changed();
}

void Auto_Calibration::ACB_Start()
{
    // The button needs a connected ECU; a run in progress is not restarted.
    if (!link_.ECU_Connected || run_.Run_Flag) {
        Q_EMIT State_Changed();
        return;
    }
    button_down_ = true;
    run_.Run_Flag = true;
    run_.Stopping = false;
    gauge_progress_ = 0;
    last_stop_ = Stop_Reason::None;
    stop_text_.clear();
    error_shown_ = false;
    restore_pending_ = false;
    writing_map_ = false;
    // The starting map is kept so that the stop program's action 31 and a late restore can put it
    // back.
    run_.Start_Petrol = map_.Petrol_Time;
    run_.Start_Factor = map_.Factor;
    // Timer_Cut_Off, when set, gets 5 s during a run; End_Run sets it back to 2 s.
    if (Timer_Cut_Off)
        Timer_Cut_Off->Set_Interval(5000);
    Q_EMIT Run_Changed(true);

    Load_Main_Program();
    run_.Order = ACB_Script::Stored(scripts_.Script);
    run_.Group_Count = ACB_Script::Group_Count(run_.Order);
    run_.Order_Position = 0;
    run_.Group.clear();
    run_.Petrol_Sum = run_.Petrol_Count = run_.Gas_Sum = run_.Gas_Count = 0;
    run_.Step = 0;
    // Run_Flag is dropped around Compute_Ticks because that method sizes the gauge only when no
    // run is flagged.
    run_.Run_Flag = false;   // the gauge is sized like an idle tab's
    Compute_Ticks();
    run_.Run_Flag = true;
    gauge_progress_ = 0;
    prompt_colour_ = Prompt_Colour;
    forced_mask_ = 0;
    // Action 20 runs at once, before the program: it posts petrol mode with no forced injectors
    // and waits Settle ticks, after which the interpreter starts at slot 1.
    Action(20);
    link_.Frames.After_Receive.Set_Active(Receive_Hook::Auto_Calibration, true);
    Q_EMIT State_Changed();
}

void Auto_Calibration::ACB_Stop(Stop_Reason reason)
{
    // The button comes up in every case, but a run that has already ended or is already stopping
    // keeps its current program.
    button_down_ = false;
    if (!run_.Run_Flag || run_.Stopping) {
        Q_EMIT State_Changed();
        return;
    }
    last_stop_ = reason;
    stop_text_ = Reason_Text(reason);
    gauge_progress_ = 0;
    // Slots 1 to 7 are overwritten, and position 0 makes the next interpretation start at slot 1
    // after End_Wait ticks; slot 7 holds 37, so the main program's remaining slots are never
    // reached.
    Load_Stop_Program();
    run_.Position = 0;
    run_.Wait = run_.End_Wait;
    run_.Stopping = true;
    // If the stop comes while Interpreter is inside an action or condition, interrupt_ makes it
    // return instead of going on in the replaced program.
    interrupt_ = true;
    // User and reconnection stops show only the prompt; every other reason also raises a red
    // message.
    if (reason != Stop_Reason::User && reason != Stop_Reason::Reconnected)
        Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Text, stop_text_, Message_Window::Colour_Red);
    Q_EMIT State_Changed();
}

void Auto_Calibration::Load_Main_Program()
{
    // Slot 0 stays unused because positions count from 1; the fill also zeroes any counters that
    // slot code 3 keeps inside the program.
    run_.Program.fill(0);
    for (size_t i = 0; i < Main_Program.size(); ++i)
        run_.Program[i + 1] = Main_Program[i];
    run_.Position = 0;
}

void Auto_Calibration::Load_Stop_Program()
{
    for (size_t i = 0; i < Stop_Program.size(); ++i)
        run_.Program[i + 1] = Stop_Program[i];
}

void Auto_Calibration::ACB_Tick()
{
    // Between a loss and the reconnection the run waits.
    if (!run_.Run_Flag || !link_.ECU_Connected)
        return;
    // The petrol check applies only while the button is down; action 199 and ACB_Stop raise the
    // button, so the finish and the stop program are not cut short.
    if (button_down_) {
        bool any = false;
        for (int i = 0; i < 4; ++i)
            any = any || live_.Petrol_Time_Avg[size_t(i)] != 0;
        if (!any) {
            ACB_Stop(Stop_Reason::No_Petrol);
            return;
        }
    }
    // Wait counts received frames. A map send leaves it at 0, so it goes negative and the
    // interpreter is held until ACB_Transmission_Done sets a fresh positive wait.
    run_.Wait -= 1;
    // The gauge stands still during a map write and never passes gauge_max_.
    if (!writing_map_)
        gauge_progress_ = qMin(gauge_progress_ + 1, qMax(gauge_max_, 0));
    if (run_.Wait == 0)
        Interpreter();
    Q_EMIT State_Changed();
}

void Auto_Calibration::ACB_Transmission_Done()
{
    if (!run_.Run_Flag)
        return;
    writing_map_ = false;
    Timer_ACB_Wait_Limit.Set_Enabled(false);
    run_.Pausing = true;
    // Wait_After_Transmission is Settle, set by Send_Map, so the program resumes Settle frames
    // after the ECU took the map; Pausing keeps Live_Sample from counting during that settle.
    run_.Wait = run_.Wait_After_Transmission;
    if (scripts_.Animate) {
        // Disabling before enabling restarts the view countdown.
        Timer_ACB_View.Set_Enabled(false);
        Timer_ACB_View.Set_Enabled(true);
    }
}

void Auto_Calibration::Live_Sample()
{
    // Only sampling actions clear Pausing. Both phases read the same live petrol mean, and
    // Petrol_Phase picks the sum it goes to.
    if (!button_down_ || run_.Pausing)
        return;
    if (run_.Petrol_Phase) {
        run_.Petrol_Sum += live_.Petrol_Mean;
        run_.Petrol_Count += 1;
    } else {
        run_.Gas_Sum += live_.Petrol_Mean;
        run_.Gas_Count += 1;
    }
}

void Auto_Calibration::Interpreter()
{
    interrupt_ = false;
    auto& p = run_.Program;
    // Positions outside 1..Program_Size read 0, which ends the program instead of indexing outside
    // the array.
    auto slot = [&p](int position) { return position >= 1 && position <= Program_Size ? p[size_t(position)] : 0; };
    // A program can loop without yielding only through an error; bound it.
    for (int guard = 0; guard < 10 * Program_Size; ++guard) {
        // The position points at the last slot handled, and each pass first steps past it. A
        // condition's offset counts from the condition itself: 201 at slot 9 with -8 lands on slot
        // 1, and the step then reads slot 2.
        int& pos = run_.Position;
        pos += 1;
        switch (slot(pos)) {
        // Jump: the offset sits in the next slot. Slot 15 with -7 lands on slot 8, and the action
        // there runs in this same pass.
        case 2: pos += slot(pos + 1); break;
        // Counted loop: slot +1 is the back distance, +2 the limit and +3 a counter kept in the
        // program. Below the limit the counter goes up and the position moves back; otherwise the
        // counter resets and the position moves past all four slots.
        case 3: {
            const int d = slot(pos + 1), n = slot(pos + 2);
            if (pos + 3 <= Program_Size && slot(pos + 3) < n) {
                p[size_t(pos + 3)] += 1;
                pos -= d;
            } else {
                if (pos + 3 <= Program_Size)
                    p[size_t(pos + 3)] = 0;
                pos += 4;
            }
            break;
        }
        case 4:
            run_.Wait = Ticks(1000);
            pos += 2;
            break;
        // Prompt: slot +1 holds the prompt code, whose text is kept for action 199, and one more
        // slot is skipped, so 7, 13, 1 at slot 20 lands on 199 at slot 23.
        case 7:
            prompt_text_ = Prompt_Text(slot(pos + 1));
            pos += 3;
            break;
        default: break;
        }
        const int s = slot(pos);
        if (s == 0) {
            // The end of a program: a run that did not end itself ends here.
            if (run_.Run_Flag)
                End_Run();
            return;
        }
        if (s >= 20 && s <= 199) {
            // An action that yields returns true and leaves the position on its own slot, so the
            // next call resumes at the slot after it.
            if (Action(s) || interrupt_)
                return;
        } else if (s >= 200 && s <= 254) {
            const bool holds = Condition(s);
            if (interrupt_)
                return;
            // A condition that holds steps onto its offset slot, so the next pass skips it;
            // otherwise the offset is added. For example, 203 at slot 2 that fails adds 17, and
            // the next pass reads slot 20.
            pos += holds ? 1 : slot(pos + 1);
        } else if (!error_shown_) {
            error_shown_ = true;
            Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Text,
                                             QStringLiteral("Error In Script\n\rScript number : %1\n\rScript : %2")
                                                 .arg(pos)
                                                 .arg(s),
                                             Message_Window::Colour_Red);
        }
    }
    End_Run();
}

void Auto_Calibration::Set_Forced_Group()
{
    // run_.Group holds every group taken so far, so the mask covers them all. Digits 1 to 8 set
    // bits 0 to 7, so "36" gives 0x24, and any other character is ignored.
    for (const QChar c : run_.Group) {
        const int injector = c.digitValue();
        if (injector >= 1 && injector <= 8)
            forced_mask_ |= 1 << (injector - 1);
    }
    // The mask is published for the forced gas injectors; petrol actions that post reset it to 0.
    link_.Sequence.Forced_Injector_Mask = forced_mask_;
}

void Auto_Calibration::Send_Map()
{
    run_.Wait_After_Transmission = run_.Settle;
    writing_map_ = true;
    Post(Request::Write_Map);
    Timer_ACB_Wait_Limit.Set_Enabled(false);
    // The wait-limit timer restarts for each send and is stopped by ACB_Transmission_Done; if it
    // fires first, Wait_Limit_Over stops the run or ends it.
    Timer_ACB_Wait_Limit.Set_Enabled(true);
    if (scripts_.Animate)
        Q_EMIT Show_Calibration_Tab();
}

void Auto_Calibration::Restore_Start_Map()
{
    // Restores the factors and petrol times taken at ACB_Start and tells the views; sending the
    // map is left to the caller.
    map_.Petrol_Time = run_.Start_Petrol;
    map_.Factor = run_.Start_Factor;
    Q_EMIT Map_Changed();
}

bool Auto_Calibration::Action(int code)
{
    // petrol(true) releases the forced injectors and posts petrol mode; with false it only marks
    // the phase.
    auto petrol = [this](bool post) {
        run_.Petrol_Phase = true;
        if (post) {
            forced_mask_ = 0;
            link_.Sequence.Forced_Injector_Mask = 0;
            Post(Request::Petrol_Mode);
        }
    };
    // gas always rebuilds the forced mask from the current group, but posts gas forcing only when
    // asked to.
    auto gas = [this](bool post) {
        run_.Petrol_Phase = false;
        Set_Forced_Group();
        if (post)
            Post(Request::Gas_Forcing);
    };
    switch (code) {
    case 20:
        run_.Group.clear();
        run_.Pausing = true;
        run_.Wait = run_.Settle;
        petrol(true);
        return true;
    // Marks the start of a group and lets the program go on at once.
    case 21: return false;
    case 22:   // pause on petrol (posting the mode), 23 without posting
    case 23:
    case 26:   // the same on gas
    case 27:
        run_.Pausing = true;
        // The pause and sampling lengths are those of the current step, copied in by
        // Take_Next_Group.
        run_.Wait = run_.Step_Pause_Ticks;
        code < 26 ? petrol(code == 22) : gas(code == 26);
        return true;
    case 24:   // sample petrol times (posting the mode), 25 without posting
    case 25:
        // Sampling clears the sum and count of its phase and clears Pausing, so Live_Sample counts
        // for the whole sampling wait.
        run_.Petrol_Sum = run_.Petrol_Count = 0;
        run_.Pausing = false;
        run_.Wait = run_.Step_Sampling_Ticks;
        petrol(code == 24);
        return true;
    case 28:   // sample on gas
    case 29:
        run_.Gas_Sum = run_.Gas_Count = 0;
        run_.Pausing = false;
        run_.Wait = run_.Step_Sampling_Ticks;
        gas(code == 28);
        return true;
    case 30:
    // Code 30 sends the shifted map and 36 the unchanged one; both hold the program until the
    // write is reported.
    case 36: Send_Map(); return true;
    case 31:
        // Stop program restore: the starting map goes back and is sent, and Pausing keeps samples
        // out in the meantime.
        run_.Pausing = true;
        Restore_Start_Map();
        Set_Prompt(Text(QStringLiteral("ACB_Prompt_Wait")) + QLatin1Char(' ')
                       + Text(QStringLiteral("ACB_Prompt_Restore_CLB")),
                   prompt_colour_);
        Send_Map();
        return true;
    case 32:
        gauge_progress_ = 0;
        // With gauge_max_ at 0, the gauge stays at 0 through the rest of the stop program.
        gauge_max_ = 0;
        return false;
    case 33:
        run_.Pausing = true;
        run_.Wait = run_.Settle;
        gas(true);
        run_.Wait_After_Transmission = run_.Settle;
        return true;
    case 34:
        // Restarts the group order from its beginning and takes the first group, if there is one.
        run_.Order_Position = 0;
        run_.Step = 0;
        run_.Group.clear();
        if (run_.Order_Position < run_.Order.size())
            Take_Next_Group();
        return false;
    case 35:
        run_.Step = 0;
        // With Default_CLB set, the map is first reset to its default; a stop still restores the
        // map saved by ACB_Start.
        if (scripts_.Default_CLB) {
            map_.Set_Default_Map();
            Q_EMIT Map_Changed();
        }
        run_.Pausing = true;
        Set_Prompt(Text(QStringLiteral("ACB_Prompt_Wait")) + QLatin1Char(' ')
                       + Text(QStringLiteral("ACB_Prompt_Run_AutoCalibration")),
                   prompt_colour_);
        Send_Map();
        return true;
    case 37: End_Run(); return true;
    case 199:
        // Finish: a stop reason's text wins over the prompt set by code 7. The button comes up,
        // the injectors go back to petrol, and the program waits End_Wait before reaching its end
        // slot.
        run_.Stopping = false;
        Set_Prompt(stop_text_.isEmpty() ? prompt_text_ : stop_text_, QColor());
        run_.Wait = run_.End_Wait;
        button_down_ = false;
        forced_mask_ = 0;
        link_.Sequence.Forced_Injector_Mask = 0;
        Post(Request::Petrol_Mode);
        return true;
    }
    // Returning false makes the interpreter carry on as if the action had not yielded.
    Script_Error(code);
    return false;
}

void Auto_Calibration::Take_Next_Group()
{
    // Step counts groups from 1 and stops at Max_Steps, so later groups reuse the last step's
    // timing and range.
    run_.Step = qMin(run_.Step + 1, int(ACB_SCR_Class::Max_Steps));
    run_.Step_Pause_Ticks = run_.Step_Pause[size_t(run_.Step)];
    run_.Step_Sampling_Ticks = run_.Step_Sampling[size_t(run_.Step)];
    // Groups are separated by '+'. For "12+34" the first call appends "12" and moves to 3; the
    // second appends "34" and moves to 5, the end, so condition 203 fails after that.
    int end = run_.Order.indexOf(QLatin1Char('+'), run_.Order_Position);
    if (end < 0)
        end = int(run_.Order.size());
    run_.Group += run_.Order.mid(run_.Order_Position, end - run_.Order_Position);
    run_.Order_Position = qMin(end + 1, int(run_.Order.size()));
}

bool Auto_Calibration::Condition(int code)
{
    switch (code) {
    case 200:
    case 201: {
        // Means of the latest sampling of each phase, 0 with no samples. With petrol 3000, gas
        // 3120 and Compare_Us 100, the difference of 120 is out of range, so 201 holds; step 0
        // reads step 1's range.
        const int petrol = run_.Petrol_Count > 0 ? run_.Petrol_Sum / run_.Petrol_Count : 0;
        const int gas = run_.Gas_Count > 0 ? run_.Gas_Sum / run_.Gas_Count : 0;
        const int step = qBound(1, run_.Step, int(ACB_SCR_Class::Max_Steps));
        const bool in_range = std::abs(petrol - gas) <= scripts_.Steps[size_t(step - 1)].Compare_Us;
        return code == 200 ? in_range : !in_range;
    }
    case 202:
    case 203: {
        // Taking a group is a side effect of this test, so each evaluation moves the order on.
        bool exhausted = true;
        if (run_.Order_Position < run_.Order.size()) {
            Take_Next_Group();
            exhausted = false;
        }
        return code == 202 ? exhausted : !exhausted;
    }
    case 213:
    case 214: {
        const bool done = Shift_Map();
        return code == 213 ? done : !done;
    }
    }
    Script_Error(code);
    return false;
}

void Auto_Calibration::Script_Error(int code)
{
    // Shown once after each start; the program goes on with the next slot.
    if (error_shown_)
        return;
    error_shown_ = true;
    Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Text,
                                     QStringLiteral("Error In Script\n\rScript number : %1\n\rScript : %2")
                                         .arg(run_.Position)
                                         .arg(code),
                                     Message_Window::Colour_Red);
}

bool Auto_Calibration::Shift_Map()
{
    const int petrol = run_.Petrol_Count > 0 ? run_.Petrol_Sum / run_.Petrol_Count : 0;
    const int gas = run_.Gas_Count > 0 ? run_.Gas_Sum / run_.Gas_Count : 0;
    // Gas above petrol raises every factor by Factor_Shift; otherwise, equal means included, every
    // factor is lowered.
    const int d = gas > petrol ? Factor_Shift : -Factor_Shift;
    // No factor leaves its range: the map goes out unchanged and the step
    // starts again, until the comparison passes or the user stops.
    for (const qint32 f : map_.Factor)
        if (!(0 < f + d && f + d < Calibration_Map::Factor_Max))
            return false;
    for (qint32& f : map_.Factor)
        f += d;
    // The gauge is wound back by the pause, sampling and settle ticks that the repeated gas round
    // adds.
    const int step_ticks = run_.Step_Pause_Ticks + run_.Step_Sampling_Ticks + run_.Settle;
    gauge_progress_ = qMax(0, gauge_progress_ - step_ticks);
    Q_EMIT Map_Shifted(d);
    Q_EMIT Map_Changed();
    return true;
}

void Auto_Calibration::End_Run()
{
    // Run_Changed(false) is emitted only if a run was flagged, so a second End_Run merely
    // refreshes.
    const bool was_running = run_.Run_Flag;
    run_.Run_Flag = false;
    run_.Stopping = false;
    button_down_ = false;
    writing_map_ = false;
    gauge_progress_ = 0;
    Timer_ACB_Wait_Limit.Set_Enabled(false);
    if (Timer_Cut_Off)
        Timer_Cut_Off->Set_Interval(2000);
    link_.Frames.After_Receive.Set_Active(Receive_Hook::Auto_Calibration, false);
    if (was_running)
        Q_EMIT Run_Changed(false);
    Q_EMIT State_Changed();
}

void Auto_Calibration::Wait_Limit_Over()
{
    Timer_ACB_Wait_Limit.Set_Enabled(false);
    if (!run_.Run_Flag)
        return;
    // A first timeout in a normal run starts the stop program, which sends the starting map under
    // its own wait limit.
    if (!run_.Stopping && last_stop_ == Stop_Reason::None) {
        ACB_Stop(Stop_Reason::Wait_Limit);
        return;
    }
    // The restore itself was not taken: the program holds the starting map
    // and sends it when the ECU reads its map again.
    Restore_Start_Map();
    restore_pending_ = true;
    const QString text = Reason_Text(Stop_Reason::Wait_Limit);
    Set_Prompt(text, QColor());
    // The red message is not repeated when the run was already stopping for this same reason.
    if (last_stop_ != Stop_Reason::Wait_Limit)
        Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Text, text, Message_Window::Colour_Red);
    last_stop_ = Stop_Reason::Wait_Limit;
    End_Run();
}

void Auto_Calibration::Disconnected()
{
    // The tab says that the ECU is not there. A run is not stopped: it
    // waits, and its stop program runs when the ECU is back.
    gauge_progress_ = 0;
    Set_Prompt(Reason_Text(Stop_Reason::Connection_Lost), QColor());
    // ACB_Tick idles while the ECU is disconnected, so the run keeps its position and wait.
    if (run_.Run_Flag) {
        // A map write cut off by the loss is not waited for.
        writing_map_ = false;
        Timer_ACB_Wait_Limit.Set_Enabled(false);
    }
    Q_EMIT State_Changed();
}

void Auto_Calibration::Connected()
{
    // A run still down when the link comes back is stopped: the starting
    // map goes back, the stopped prompt, all injectors on petrol.
    if (button_down_ && run_.Run_Flag && !run_.Stopping) {
        // ACB_Stop loads the stop program with its End_Wait, which runs as ticks arrive again.
        ACB_Stop(Stop_Reason::Reconnected);
    } else if (!run_.Run_Flag && last_stop_ == Stop_Reason::None
               && prompt_ == Reason_Text(Stop_Reason::Connection_Lost)) {
        // The ECU is back and no run failed: the tab invites a start again.
        Set_Prompt(QString(), QColor());
        Q_EMIT State_Changed();
    }
}

void Auto_Calibration::Map_Received()
{
    // The map read at a reconnection is the trial map the ECU holds: the
    // stop program sends the starting map in its place.
    if (run_.Run_Flag && run_.Stopping) {
        Restore_Start_Map();
        return;
    }
    // Only a restore left by Wait_Limit_Over, with the ECU connected and no run going, sends the
    // starting map again; the flag is cleared first, so a later map read does not send it once
    // more.
    if (!restore_pending_ || !link_.ECU_Connected || run_.Run_Flag)
        return;
    restore_pending_ = false;
    Restore_Start_Map();
    Post(Request::Write_Map);
    Q_EMIT State_Changed();
}
