#pragma once

#include "assistants/Quorel_RPM_Search.h"
#include "assistants/Quorel_RPM_Sweep.h"

#include <QObject>
#include <QString>

#include <optional>

class Config_Events;
class Configuration_Class;
class Link_Services;
class Settings_Class;
struct Live_Data_Record;

// Runs the scaler search and the threshold sweep on the ECU: an instruction
// list of their own, interleaved with live polling, that asks for petrol,
// writes a prescaler or a threshold, waits for the ECU's data-saved or
// threshold-set flag and takes a fresh sample before the next step. No
// wait lasts longer than Wait_Limit_Ms: then the run stops, the starting
// values go back to the ECU and the message window says so. A run cut
// short by a lost link or by closing its dialog reports what the ECU holds
// and what is to be restored; after a lost link the restore is written
// once the ECU is back.
class RPM_Assistants : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 Wait_Limit_Ms = 30'000;

    RPM_Assistants(Link_Services& link, Configuration_Class& config, Config_Events& config_events,
                   const Live_Data_Record& live, Settings_Class& settings);
    ~RPM_Assistants() override;

    enum class Mode
    {
        None,
        Search,
        Sweep,
        Restore
    };
    Mode Running() const { return mode_; }
    bool Busy() const { return mode_ != Mode::None; }

    // The scaler dialog's start button: false (nothing queued) while the
    // link is down or a run is going.
    bool Start_Search();
    // Its button released: the starting values go back.
    void Stop_Search();
    const RPM_Scaler_Search& Search() const { return search_; }

    // The diagnostics dialog's start button and its second press.
    bool Start_Sweep();
    void Stop_Sweep();
    const RPM_Sweep_Chart& Chart() const { return chart_; }
    // The threshold the sweep stands at (0.01 V), and whether the ECU has
    // confirmed it yet.
    int Sweep_Threshold() const { return sweep_threshold_; }
    bool Waiting_Confirmation() const { return Busy() && awaiting_ && !confirmed_; }
    // Seconds of polling at each threshold: "RPM_Change_Time" within its range.
    int Dwell_Seconds() const;

    // A dialog closed by the user while its run goes: the run stops and
    // the message window names the values left and those being restored.
    void Dialog_Closed();
    // While a dialog is open its receive-event hook runs (one call each
    // for opening and closing).
    void Set_Dialog_Open(bool open);

    // Hand changes in the diagnostics dialog, written as single changes.
    void Set_Prescaler_By_Hand(int position);
    void Set_Threshold_By_Hand(int threshold);

    // Restore owed to the ECU after a lost link (0 when none).
    int Restore_Prescaler() const { return restore_prescaler_; }
    int Restore_Threshold() const { return restore_threshold_; }
    bool Restore_Owed() const { return restore_owed_; }

Q_SIGNALS:
    // A receive event while a dialog is open.
    void Receive_Event();
    // Progress: panels, comment, threshold, chart.
    void Changed();
    // The run ended (finished, stopped, failed or cut).
    void Run_Ended();

public:
    static QString Prescaler_Text(int position);
    static QString Threshold_Text(int threshold);   // volts, 2 decimals, the system's separator
    // A threshold typed in volts, 0.01 V; none when the text is no number.
    static std::optional<int> Parse_Threshold(const QString& text);

private:
    enum class Route
    {
        Petrol,
        Threshold,
        List,
        Poll,
        Done
    };
    enum class Stage
    {
        Sent,         // the request of an action is out
        Confirming,   // polling for the ECU's flag (and the sweep's dwell)
        Fresh,        // one more sample before the next step
        Quiet         // polling until the flag's status bit has fallen
    };
    enum class Sweep_Phase
    {
        Petrol,
        Stepping,
        Stopping
    };

    bool Begin(Mode mode);
    int Config_Prescaler() const;
    void Build_Run_List();
    RPM_Action First_Action();
    void Step();
    void Take(const RPM_Action& action, bool await = true);
    void Issue();
    RPM_Action Next_Action(int rpm);
    RPM_Action Next_Sweep_Action();
    void Sample_Taken();
    void Restore_Values(int& prescaler, int& threshold) const;
    void Timed_Out();
    void End_Run();
    void Link_Lost();
    void Reconnected();
    bool Has_Timed_Out() const;
    int Awaited_Bit() const;
    QByteArray List_Payload() const;
    void Show(const QString& text);

    Link_Services& link_;
    Configuration_Class& config_;
    Config_Events& config_events_;
    const Live_Data_Record& live_;
    Settings_Class& settings_;

    Mode mode_ = Mode::None;
    Route route_ = Route::Done;
    Stage stage_ = Stage::Sent;
    RPM_Action action_;
    bool starting_ = false;
    bool stop_requested_ = false;
    bool awaiting_ = false;     // the action waits for a flag
    bool confirmed_ = false;    // and the flag has come
    bool failing_ = false;      // a wait ran out: the restore is being written
    bool list_both_ = false;    // the list write carries the threshold too
    qint64 wait_from_ms_ = 0;
    qint64 dwell_until_ms_ = 0;
    // What the ECU may hold: the values last sent.
    int left_prescaler_ = 0, left_threshold_ = 0;

    RPM_Scaler_Search search_;
    RPM_Sweep_Chart chart_;
    Sweep_Phase sweep_phase_ = Sweep_Phase::Petrol;
    int sweep_threshold_ = 0;
    int sweep_prescaler_ = 0;
    int sweep_restore_ = 0;     // the Configuration page's threshold

    quint64 late_message_ = 0;
    int open_dialogs_ = 0;
    bool restore_owed_ = false;
    int restore_prescaler_ = 0, restore_threshold_ = 0;
};
