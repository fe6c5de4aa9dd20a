/*
 * Drives the RPM scaler search and the threshold sweep, plus a restore after a lost link, through
 * the sequencer. The constructor takes over two requests, two instructions and four conditions.
 * Either request installs Run_List, whose step instruction calls Step on every pass. Step runs a
 * stage machine (Sent, Confirming or Quiet, Fresh) and leaves route_ set. The four conditions
 * compare route_ with their branch, so the list sends the request of the chosen branch or just
 * polls. Actions come from search_, the sweep phase or the restore values. left_prescaler_ and
 * left_threshold_ follow each write, so any early end can report what the ECU may hold.
 */
#include "assistants/Quorel_RPM_Assistants.h"

#include "config/Quorel_Config_Codec.h"
#include "config/Quorel_Config_Events.h"
#include "config/Quorel_Configuration.h"
#include "config/Quorel_Option_Lists.h"
#include "core/Quorel_Clock.h"
#include "core/Quorel_Live_Data.h"
#include "core/Quorel_Owner.h"
#include "link/Quorel_Command.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Message.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "settings/Quorel_Settings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// The steps of a run and the branches to its requests.
constexpr int Step_Code = Instruction::RPM_Scaler_First;              // 99
// The instruction behind the list branch, which builds and sends the configuration block.
constexpr int List_Write_Code = Instruction::RPM_Scaler_First + 1;    // 100
// The four branch conditions, each true only while route_ names its branch.
constexpr int Is_Petrol = Condition::RPM_Scaler_First;                // 214
constexpr int Is_Threshold = Condition::RPM_Scaler_First + 1;         // 215
constexpr int Is_List = Condition::RPM_Scaler_First + 2;              // 216
constexpr int Is_Poll = Condition::RPM_Scaler_First + 3;              // 217

// 0: step; each branch sends its request and jumps back to the step.
const std::initializer_list<qint32> Run_List = {
    72, Step_Code,                            // 0 .. 1
    Is_Petrol, 5, 72, 24, 1, 2,               // 2 .. 7
    Is_Threshold, 5, 90, 80, 1, 2,            // 8 .. 13
    Is_List, 5, 26, List_Write_Code, 1, 2,    // 14 .. 19
    Is_Poll, 6, 72, 31, 51, 1, 2,             // 20 .. 26
    5, 0};                                    // 27: back to polling

// What the message window says when a run ends early. The language files
// hold no keys for these, so they stay English, as the link's own reports.
const QString No_Confirm_Text = QStringLiteral(
    "The ECU did not confirm the RPM setting within %1 s, so the run was stopped. The ECU may hold prescaler %2 "
    "and threshold %3 V; prescaler %4 and threshold %5 V are written back.");
// %1 and %2 are the values last sent; %3 and %4 are the values to be written back after
// reconnecting.
const QString Link_Lost_Text = QStringLiteral(
    "The connection was lost during the RPM run. The ECU may hold prescaler %1 and threshold %2 V. To restore: "
    "prescaler %3 and threshold %4 V; they are written back when the ECU answers again.");
const QString Closed_Text = QStringLiteral(
    "The RPM run was closed. The ECU held prescaler %1 and threshold %2 V; prescaler %3 and threshold %4 V are "
    "written back.");
const QString Restored_Text = QStringLiteral("Prescaler %1 and threshold %2 V were written back to the ECU.");

// The live status bits awaited after a list write and after a threshold write.
constexpr quint16 Data_Saved_Bit = 0x0008;
constexpr quint16 Threshold_Set_Bit = 0x2000;

}   // namespace

RPM_Assistants::RPM_Assistants(Link_Services& link, Configuration_Class& config, Config_Events& config_events,
                               const Live_Data_Record& live, Settings_Class& settings)
    : link_(link), config_(config), config_events_(config_events), live_(live), settings_(settings)
{
    Sequencer& seq = link_.Sequence;
    // Either start request builds the same list. The mode set by Begin decides what Step then
    // does.
    Must_Own(seq.Requests.Own(Request::RPM_Scaler_Start, [this]() { Build_Run_List(); }), "request 28");
    Must_Own(seq.Requests.Own(Request::RPM_Dialog_Start, [this]() { Build_Run_List(); }), "request 26");
    Must_Own(seq.Commands.Own(Step_Code, [this]() { Step(); }), "instruction 99");
    Must_Own(seq.Commands.Own(List_Write_Code,
                              [this]() {
                                  // Block_Length was set by Issue from this same payload, so the
                                  // frame length matches what is built here.
                                  const quint8 command = Written_Block::Configuration_Values;
                                  Build_Long_Write(link_.Frames, command, List_Payload(),
                                                   link_.Sequence.Block_Length);
                                  Q_EMIT link_.Events.Block_Written(command);
                              }),
             "instruction 100");
    const struct
    {
        int code;
        Route route;
    } branches[] = {{Is_Petrol, Route::Petrol}, {Is_Threshold, Route::Threshold}, {Is_List, Route::List},
                    {Is_Poll, Route::Poll}};
    // route_ is captured by reference through this, so each check sees the value Step left on the
    // current pass.
    for (const auto& b : branches)
        Must_Own(seq.Conditions.Own(b.code, [this, route = b.route]() { return route_ == route; }),
                 "RPM condition");
    // The hook starts inactive here. Set_Dialog_Open switches it on while a dialog is open.
    Must_Own(link_.Frames.After_Receive.Register(Receive_Hook::RPM_Assistants, [this]() { Q_EMIT Receive_Event(); }),
             "RPM receive hook");
    // Both kinds of loss end the run the same way and leave a restore owed.
    connect(&link_.Events, &Link_Events::Disconnected, this, &RPM_Assistants::Link_Lost);
    connect(&link_.Events, &Link_Events::Port_Lost, this, &RPM_Assistants::Link_Lost);
    connect(&link_.Events, &Link_Events::Connected, this, &RPM_Assistants::Reconnected);
}

RPM_Assistants::~RPM_Assistants()
{
    // The delayed message captures this, so it is cancelled before the object goes away.
    link_.Clock.Cancel(late_message_);
    Sequencer& seq = link_.Sequence;
    seq.Requests.Release(Request::RPM_Scaler_Start);
    seq.Requests.Release(Request::RPM_Dialog_Start);
    seq.Commands.Release(Step_Code);
    seq.Commands.Release(List_Write_Code);
    for (int code : {Is_Petrol, Is_Threshold, Is_List, Is_Poll})
        seq.Conditions.Release(code);
    link_.Frames.After_Receive.Unregister(Receive_Hook::RPM_Assistants);
}

int RPM_Assistants::Dwell_Seconds() const
{
    return std::clamp(settings_.RPM_Change_Time, Settings_Class::RPM_Change_Time_Min,
                      Settings_Class::RPM_Change_Time_Max);
}

void RPM_Assistants::Set_Dialog_Open(bool open)
{
    // Clamped at 0, so an extra close cannot leave the count below zero. For example, open, open,
    // close gives 1, and the hook stays active.
    open_dialogs_ = std::max(0, open_dialogs_ + (open ? 1 : -1));
    link_.Frames.After_Receive.Set_Active(Receive_Hook::RPM_Assistants, open_dialogs_ > 0);
}

int RPM_Assistants::Config_Prescaler() const { return Option_Position(Option_List::RPM_Divider, config_.RPM_Divider); }

bool RPM_Assistants::Begin(Mode mode)
{
    // Refuses while the link is down or any run is going, restore included, and queues nothing in
    // that case.
    if (!link_.ECU_Connected || Busy())
        return false;
    mode_ = mode;
    starting_ = true;
    stop_requested_ = failing_ = confirmed_ = false;
    // Set to Done so that no branch fires before Step has chosen one.
    route_ = Route::Done;
    // Search and sweep are measuring runs; a restore is not. List_Payload passes this flag into
    // every list written during the run.
    link_.Sequence.RPM_Measuring = mode != Mode::Restore;
    link_.Post_Request(mode == Mode::Sweep ? Request::RPM_Dialog_Start : Request::RPM_Scaler_Start);
    Q_EMIT Changed();
    return true;
}

bool RPM_Assistants::Start_Search()
{
    if (!Begin(Mode::Search))
        return false;
    search_.Start(Config_Prescaler(), config_.RPM_Sensitiv, !config_.RPM_Virtual_ON);
    // Before anything is sent, the ECU is taken to hold the starting values.
    left_prescaler_ = search_.Prescaler();
    left_threshold_ = search_.Threshold();
    return true;
}

void RPM_Assistants::Stop_Search()
{
    if (mode_ == Mode::Search)
        stop_requested_ = true;
}

bool RPM_Assistants::Start_Sweep()
{
    if (!Begin(Mode::Sweep))
        return false;
    chart_.Clear();
    sweep_phase_ = Sweep_Phase::Petrol;
    sweep_prescaler_ = Config_Prescaler();
    // The sweep never changes the configured threshold. This copy is what goes back when it stops.
    sweep_restore_ = config_.RPM_Sensitiv;
    sweep_threshold_ = RPM_Threshold::Min;
    left_prescaler_ = sweep_prescaler_;
    left_threshold_ = sweep_restore_;
    return true;
}

void RPM_Assistants::Stop_Sweep()
{
    if (mode_ == Mode::Sweep)
        stop_requested_ = true;
}

void RPM_Assistants::Build_Run_List()
{
    // A start taken back before the list was built leaves polling alone.
    if (mode_ == Mode::None)
        return;
    link_.Sequence.Build_Entries(Run_List);
}

RPM_Action RPM_Assistants::First_Action()
{
    switch (mode_) {
    // Search and sweep first ask for petrol with their starting values. A restore writes prescaler
    // and threshold in one list.
    case Mode::Search: return {RPM_Action::Petrol, search_.Prescaler(), search_.Threshold()};
    case Mode::Sweep: return {RPM_Action::Petrol, sweep_prescaler_, sweep_threshold_};
    case Mode::Restore: return {RPM_Action::Write_Both, restore_prescaler_, restore_threshold_};
    case Mode::None: break;
    }
    return {};
}

// Called by the step instruction on each pass of the list. Its only effect on the list is the
// route_ it leaves for the four conditions.
void RPM_Assistants::Step()
{
    if (mode_ == Mode::None) {
        route_ = Route::Done;
        return;
    }
    // The first pass after Begin only issues the first action, unless a stop came first.
    if (starting_) {
        starting_ = false;
        if (stop_requested_) {
            // Stopped before anything was sent: nothing to put back.
            if (mode_ == Mode::Search)
                search_.Stop();
            End_Run();
            return;
        }
        Take(First_Action());
        return;
    }
    // Not while failing_, because the write-back after a timeout is already under way and must not
    // be replaced.
    if (stop_requested_ && !failing_) {
        stop_requested_ = false;
        // Any stage but Sent means a poll has come in since the last step, so the sample is still
        // recorded.
        if (stage_ != Stage::Sent)
            Sample_Taken();
        if (mode_ == Mode::Search) {
            const RPM_Action stop = search_.Stop();
            // When the search has nothing to write back, the step goes on through the stage switch
            // below.
            if (stop.What != RPM_Action::Finished) {
                Take(stop);
                Q_EMIT Changed();
                return;
            }
        } else if (mode_ == Mode::Sweep && sweep_phase_ != Sweep_Phase::Stopping) {
            sweep_phase_ = Sweep_Phase::Stopping;
            Take({RPM_Action::Write_Threshold, sweep_prescaler_, sweep_restore_});
            Q_EMIT Changed();
            return;
        }
    }
    switch (stage_) {
    case Stage::Sent:
        // Right after a request went out: wait for the flag when the action awaits one, otherwise
        // take one fresh sample.
        stage_ = awaiting_ ? Stage::Confirming : Stage::Fresh;
        route_ = Route::Poll;
        return;
    case Stage::Confirming: {
        Sample_Taken();
        const Sequencer& seq = link_.Sequence;
        if (!confirmed_)
            confirmed_ = Awaited_Bit() == Data_Saved_Bit ? seq.Data_Saved_211 : seq.Sensitivity_Reported_212;
        // dwell_until_ms_ is 0 except for a sweep step. For example, with 5 s of dwell and the
        // write issued at 10 000 ms, a confirmation at 10 300 ms still polls until 15 000 ms.
        if (confirmed_ && link_.Clock.Now_Ms() >= dwell_until_ms_)
            stage_ = Stage::Fresh;
        else if (!confirmed_ && Has_Timed_Out()) {
            Timed_Out();
            return;
        }
        route_ = Route::Poll;
        Q_EMIT Changed();
        return;
    }
    case Stage::Fresh:
        Sample_Taken();
        // Next_Action reads the RPM of the sample just taken.
        Take(Next_Action(live_.RPM));
        Q_EMIT Changed();
        return;
    case Stage::Quiet:
        Sample_Taken();
        // Issue waits until the awaited bit has fallen, so the rise after the write can be told
        // apart from an earlier one.
        if (!(live_.Status & Awaited_Bit())) {
            Issue();
            return;
        }
        if (Has_Timed_Out()) {
            Timed_Out();
            return;
        }
        route_ = Route::Poll;
        return;
    }
}

int RPM_Assistants::Awaited_Bit() const
{
    // Zero whenever nothing is awaited, so Take never enters Quiet for a petrol request or a write
    // that waits for nothing.
    if (!awaiting_)
        return 0;
    switch (action_.What) {
    case RPM_Action::Write_Threshold: return Threshold_Set_Bit;
    case RPM_Action::Write_Prescaler:
    case RPM_Action::Write_Both: return Data_Saved_Bit;
    default: return 0;
    }
}

// Counted from wait_from_ms_, which Take and Issue reset. At 30 000 ms the limit is reached
// exactly.
bool RPM_Assistants::Has_Timed_Out() const { return link_.Clock.Now_Ms() - wait_from_ms_ >= Wait_Limit_Ms; }

void RPM_Assistants::Take(const RPM_Action& action, bool await)
{
    action_ = action;
    // The action is stored even when it finishes the run, so action_ always names the last one
    // taken.
    if (action.What == RPM_Action::Finished) {
        End_Run();
        return;
    }
    // A petrol request never awaits a flag. Timed_Out passes false so its write-back goes through
    // without one.
    awaiting_ = await && action.What != RPM_Action::Petrol;
    confirmed_ = false;
    // Reset here so that time spent in Quiet counts against the limit. Issue resets it again when
    // the request goes out.
    wait_from_ms_ = link_.Clock.Now_Ms();
    // The flag counts when it rises: while its bit still stands from an
    // earlier write, wait for it to fall first.
    if (Awaited_Bit() != 0 && (live_.Status & Awaited_Bit())) {
        stage_ = Stage::Quiet;
        route_ = Route::Poll;
        return;
    }
    Issue();
}

void RPM_Assistants::Issue()
{
    Sequencer& seq = link_.Sequence;
    const qint64 now = link_.Clock.Now_Ms();
    wait_from_ms_ = now;
    dwell_until_ms_ = 0;
    confirmed_ = false;
    switch (action_.What) {
    case RPM_Action::Petrol: route_ = Route::Petrol; break;
    case RPM_Action::Write_Threshold:
        // The sweep leaves the Configuration page's threshold as it was.
        if (mode_ != Mode::Sweep)
            config_.RPM_Sensitiv = action_.Threshold;
        else if (sweep_phase_ == Sweep_Phase::Stepping)
            dwell_until_ms_ = now + qint64(Dwell_Seconds()) * 1000;
        // The encoded threshold must be in the sequencer before the threshold branch sends it.
        seq.RPM_Sensitivity_Code = Encode_Volts25(action_.Threshold).Code;
        seq.Sensitivity_Reported_212 = false;
        left_threshold_ = action_.Threshold;
        route_ = Route::Threshold;
        break;
    case RPM_Action::Write_Prescaler:
    case RPM_Action::Write_Both: {
        // The list is built from config_, so the new prescaler goes there first. A search or
        // restore therefore also changes what the Configuration page shows.
        config_.RPM_Divider = Option_Text(Option_List::RPM_Divider, action_.Prescaler);
        if (action_.What == RPM_Action::Write_Both)
            config_.RPM_Sensitiv = action_.Threshold;
        list_both_ = action_.What == RPM_Action::Write_Both;
        // Sized from the payload as it stands now. Between here and the list instruction, config_
        // and list_both_ must stay the same, or the length and the content disagree.
        seq.Block_Length = int(List_Payload().size()) + 3;
        seq.Data_Saved_211 = false;
        left_prescaler_ = action_.Prescaler;
        if (list_both_)
            left_threshold_ = action_.Threshold;
        route_ = Route::List;
        break;
    }
    case RPM_Action::Finished: break;
    }
    // Every branch above ends in Sent, so the next Step decides from awaiting_ whether to confirm
    // or sample.
    stage_ = Stage::Sent;
}

QByteArray RPM_Assistants::List_Payload() const
{
    // The content depends on config_, list_both_ and the sequencer's measuring flag at the moment
    // of the call.
    QVector<quint8> codes = Companion_List('^', config_);
    if (list_both_)
        codes.append('F');
    Encode_Inputs inputs;
    inputs.RPM_Measuring = link_.Sequence.RPM_Measuring;
    return Write_Parameters_Payload(codes, config_, inputs);
}

RPM_Action RPM_Assistants::Next_Action(int rpm)
{
    // Once the write-back after a timeout has gone through, no further step comes from the search
    // or the sweep.
    if (failing_)
        return {};
    switch (mode_) {
    case Mode::Search: return search_.Next(rpm);
    case Mode::Sweep: return Next_Sweep_Action();
    case Mode::Restore:
        // Reached only after the restore's list write was confirmed and one more sample was taken.
        // Only then is the owed restore cleared.
        Show(Restored_Text.arg(Prescaler_Text(restore_prescaler_), Threshold_Text(restore_threshold_)));
        restore_owed_ = false;
        return {};
    case Mode::None: break;
    }
    return {};
}

RPM_Action RPM_Assistants::Next_Sweep_Action()
{
    switch (sweep_phase_) {
    // The first call after the petrol request only switches to stepping, then takes the first step
    // up from Min.
    case Sweep_Phase::Petrol: sweep_phase_ = Sweep_Phase::Stepping; break;
    case Sweep_Phase::Stepping: break;
    case Sweep_Phase::Stopping: return {};
    }
    // At or above Max, the next write is the configured threshold instead of another step, and the
    // phase becomes Stopping.
    if (sweep_threshold_ >= RPM_Threshold::Max) {
        sweep_phase_ = Sweep_Phase::Stopping;
        return {RPM_Action::Write_Threshold, sweep_prescaler_, sweep_restore_};
    }
    sweep_threshold_ = RPM_Threshold::Step_Up(sweep_threshold_);
    return {RPM_Action::Write_Threshold, sweep_prescaler_, sweep_threshold_};
}

void RPM_Assistants::Sample_Taken()
{
    // Samples before the write of the new threshold still show the old one.
    if (mode_ == Mode::Sweep && sweep_phase_ == Sweep_Phase::Stepping && stage_ != Stage::Quiet)
        chart_.Store(sweep_threshold_, live_.RPM);
}

void RPM_Assistants::Restore_Values(int& prescaler, int& threshold) const
{
    // The sweep restores its own copies, and a restore run repeats its own values. For a search,
    // the values depend on whether it had reached a result.
    if (mode_ == Mode::Sweep) {
        prescaler = sweep_prescaler_;
        threshold = sweep_restore_;
    } else if (mode_ == Mode::Restore) {
        prescaler = restore_prescaler_;
        threshold = restore_threshold_;
    } else if (search_.Result() != RPM_Scaler_Search::Outcome::Running) {
        // The result was being written: that is what the ECU should keep.
        prescaler = search_.Result_Prescaler();
        threshold = search_.Result_Threshold();
    } else {
        prescaler = search_.Start_Prescaler();
        threshold = search_.Start_Threshold();
    }
}

void RPM_Assistants::Timed_Out()
{
    int prescaler = 0, threshold = 0;
    Restore_Values(prescaler, threshold);
    // A restore run that times out just ends. restore_owed_ stays set, so the next Connected
    // signal starts it again.
    if (failing_ || mode_ == Mode::Restore) {
        End_Run();
        return;
    }
    failing_ = true;
    // %1 is the limit in whole seconds (30), %2 and %3 are the values last sent, and %4 and %5 are
    // the values being written back.
    Show(No_Confirm_Text
             .arg(Wait_Limit_Ms / 1000)
             .arg(Prescaler_Text(left_prescaler_), Threshold_Text(left_threshold_), Prescaler_Text(prescaler),
                  Threshold_Text(threshold)));
    if (mode_ == Mode::Sweep) {
        sweep_phase_ = Sweep_Phase::Stopping;
        // The sweep writes back only the threshold, since it never changes the prescaler.
        Take({RPM_Action::Write_Threshold, prescaler, threshold}, false);
    } else {
        Take({RPM_Action::Write_Both, prescaler, threshold}, false);
    }
    Q_EMIT Changed();
}

void RPM_Assistants::Dialog_Closed()
{
    // A restore run, or no run at all, has nothing to report on closing.
    if (mode_ != Mode::Search && mode_ != Mode::Sweep)
        return;
    int prescaler = 0, threshold = 0;
    Restore_Values(prescaler, threshold);
    Show(Closed_Text.arg(Prescaler_Text(left_prescaler_), Threshold_Text(left_threshold_),
                                      Prescaler_Text(prescaler), Threshold_Text(threshold)));
    // Step does the writing back on its next pass. This only asks for it.
    stop_requested_ = true;
}

void RPM_Assistants::Link_Lost()
{
    if (mode_ == Mode::None)
        return;
    int prescaler = 0, threshold = 0;
    Restore_Values(prescaler, threshold);
    // After the link's own report of the loss, which would replace it.
    const QString text = Link_Lost_Text
                             .arg(Prescaler_Text(left_prescaler_), Threshold_Text(left_threshold_),
                                  Prescaler_Text(prescaler), Threshold_Text(threshold));
    // Only one delayed report is ever pending, so a second loss replaces the first message.
    link_.Clock.Cancel(late_message_);
    // Delayed by twice the message window's delay so that this report comes after the link's own.
    late_message_ = link_.Clock.Call_After(Message_Window::Show_Delay_Ms * 2, [this, text]() {
        late_message_ = 0;
        Show(text);
    });
    // Kept until a Restore run confirms its write, which only Reconnected starts.
    restore_owed_ = true;
    restore_prescaler_ = prescaler;
    restore_threshold_ = threshold;
    // The program shows what the ECU is to hold again.
    config_.RPM_Divider = Option_Text(Option_List::RPM_Divider, prescaler);
    config_.RPM_Sensitiv = threshold;
    End_Run();
}

void RPM_Assistants::Reconnected()
{
    if (restore_owed_ && mode_ == Mode::None)
        Begin(Mode::Restore);
}

void RPM_Assistants::End_Run()
{
    if (mode_ == Mode::Sweep)
        chart_.Set_Current(RPM_Sweep_Chart::Samples);
    route_ = Route::Done;
    mode_ = Mode::None;
    // Every run flag is cleared here, so the next Begin starts from a known state. route_ = Done
    // stops the branches at once.
    starting_ = stop_requested_ = failing_ = awaiting_ = confirmed_ = false;
    link_.Sequence.RPM_Measuring = false;
    // Sent on every end, because search, restore and link loss may have changed the divider or
    // threshold in config_.
    Q_EMIT config_events_.Config_Changed();
    Q_EMIT Changed();
    Q_EMIT Run_Ended();
}

void RPM_Assistants::Set_Prescaler_By_Hand(int position)
{
    config_.RPM_Divider = Option_Text(Option_List::RPM_Divider, position);
    Q_EMIT config_events_.Config_Changed();
    // During a run, or without a link, the new value stays only in config_.
    if (link_.ECU_Connected && !Busy())
        link_.Post_Request('^');
}

void RPM_Assistants::Set_Threshold_By_Hand(int threshold)
{
    // Clamped here, so a typed value out of range, which Parse_Threshold lets through, never
    // reaches config_ or the ECU.
    config_.RPM_Sensitiv = std::clamp(threshold, RPM_Threshold::Min, RPM_Threshold::Max);
    Q_EMIT config_events_.Config_Changed();
    if (link_.ECU_Connected && !Busy()) {
        link_.Sequence.RPM_Sensitivity_Code = Encode_Volts25(config_.RPM_Sensitiv).Code;
        link_.Post_Request(Request::RPM_Sensitivity);
    }
}

QString RPM_Assistants::Prescaler_Text(int position)
{
    return Option_Text(Option_List::RPM_Divider, position);
}

// Thresholds are kept in 0.01 V. For example, 125 shows as 1.25, or as 1,25 where the system uses
// a comma.
QString RPM_Assistants::Threshold_Text(int threshold) { return QLocale().toString(threshold / 100.0, 'f', 2); }

std::optional<int> RPM_Assistants::Parse_Threshold(const QString& text)
{
    // Digits with at most one decimal separator of the system's form; no
    // grouping, no exponent.
    const QString point = QLocale().decimalPoint();
    QString plain = text.trimmed();
    // More than 12 characters is refused before any parsing.
    if (plain.isEmpty() || plain.size() > 12)
        return std::nullopt;
    int points = 0, digits = 0;
    for (int i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (QString(c) == point)
            ++points;
        else if (!(c == QChar('-') && i == 0))
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    plain.replace(point, QStringLiteral("."));
    bool ok = false;
    const double volts = plain.toDouble(&ok);
    if (!ok || !std::isfinite(volts))
        return std::nullopt;
    // Rounded to the nearest 0.01 V, with no range check. For example, "-0.3" gives −30.
    return int(std::lround(volts * 100.0));
}

void RPM_Assistants::Show(const QString& text)
{
    // Every report of this class goes out as red text in the message window.
    Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Text, text, Message_Window::Colour_Red);
}
