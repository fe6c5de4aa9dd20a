#pragma once

#include "autocal/Quorel_AutoCLB_Script.h"
#include "core/Quorel_Owner.h"
#include "core/Quorel_Timer.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class Calibration_Map;
class Link_Services;
struct Live_Data_Record;

// The auto-calibration run: a small program of opcodes advanced by one tick
// on every receive event. Each step measures the mean petrol time with all
// cylinders on petrol and again with the step's injectors on gas; while the
// two differ by more than the step's range the whole map moves by 0.01 and
// goes to the ECU. A stop puts back the map the run started from.
class Auto_Calibration : public QObject
{
    Q_OBJECT
public:
    static constexpr int Program_Size = 100;
    static constexpr int Factor_Shift = 100;   // 0.01
    // Longest wait for a map transmission before the run gives up.
    static constexpr int Wait_Limit_Ms = 30000;
    static constexpr int View_Ms = 2000;
    static inline const QColor Prompt_Colour{0xFF, 0x80, 0x80};

    enum class Stop_Reason
    {
        None,
        User,
        No_Petrol,        // petrol times of injectors 1..4 all 0
        Connection_Lost,
        Wait_Limit,       // a map transmission did not finish in time
        Reconnected,      // the ECU came back while a run was down
    };

    // inject_num: the configuration's number of injectors.
    Auto_Calibration(Link_Services& link, Calibration_Map& map, const Live_Data_Record& live,
                     ACB_Script_Settings& scripts, std::function<int()> inject_num, QObject* parent = nullptr);
    ~Auto_Calibration() override;

    // Registers the receive hook and condition 208 and follows the link.
    void Install();
    void Uninstall();

    // Engine-stop watch of the live decoding: 5 s during a run.
    Quorel_Timer* Timer_Cut_Off = nullptr;
    Quorel_Timer Timer_ACB_View;
    Quorel_Timer Timer_ACB_Wait_Limit;

    // The toggle button: pressed down starts, released stops.
    void Button_ACB_StartStopClick(bool down);
    void ACB_Start();
    void ACB_Stop(Stop_Reason reason = Stop_Reason::User);
    void ACB_Tick();
    void ACB_Transmission_Done();
    // A decoded live sample: the running phase's petrol mean is summed.
    void Live_Sample();
    // The map was read from the ECU (after a reconnection the starting map
    // goes back to the ECU once the read is done).
    void Map_Received();
    void Connected();
    void Disconnected();
    // Ticks of the run from the settings and the step values.
    void Compute_Ticks();

    struct Run_Record
    {
        std::array<qint32, Program_Size + 1> Program{};
        int Position = 0;
        bool Run_Flag = false;
        int Wait = 0;
        int Settle = 3;
        int End_Wait = 3;
        int Wait_After_Transmission = 3;
        std::array<int, ACB_SCR_Class::Max_Steps + 1> Step_Pause{};
        std::array<int, ACB_SCR_Class::Max_Steps + 1> Step_Sampling{};
        int Step = 0;
        int Step_Pause_Ticks = 0;
        int Step_Sampling_Ticks = 0;
        QString Order;
        int Order_Position = 0;
        QString Group;
        int Group_Count = 0;
        bool Petrol_Phase = true;
        bool Pausing = true;
        qint32 Petrol_Sum = 0, Petrol_Count = 0;
        qint32 Gas_Sum = 0, Gas_Count = 0;
        std::array<qint32, 9> Start_Petrol{}, Start_Factor{};
        bool Stopping = false;
    };
    const Run_Record& Run() const { return run_; }

    // State the tab shows.
    bool Button_Down() const { return button_down_; }
    // Asked on every click of Start/Stop, before a start or a stop: the
    // current client file may be overwritten. False (another name was not
    // chosen) keeps a run from starting; a stop goes on.
    Owner_Slot<bool()> Confirm_Start;
    bool Running() const { return run_.Run_Flag; }
    QString Prompt() const { return prompt_; }
    QColor Prompt_Colour_Now() const { return prompt_colour_; }   // invalid: the window colour
    int Gauge_Max() const { return gauge_max_; }
    int Gauge_Progress() const { return gauge_progress_; }
    int Process_Left() const { return gauge_max_ - gauge_progress_; }
    // Accumulated means: sum div count, or the sum while the count is 0.
    int Petrol_Petrol_Mean() const;
    int Petrol_Gas_Mean() const;
    int Cycle_Ms() const;
    Stop_Reason Last_Stop() const { return last_stop_; }
    // Injectors forced onto gas by the run, bit 0 = injector 1.
    int Forced_Mask() const { return forced_mask_; }
    // Why the run stopped, as shown; empty for a completed run.
    static QString Reason_Text(Stop_Reason reason);

Q_SIGNALS:
    void State_Changed();
    // Start and end of a run: the controls a run locks.
    void Run_Changed(bool running);
    // "ACB_Animate": the Calibration tab while a map is sent, then back.
    void Show_Calibration_Tab();
    void Show_Return_Tab();
    // The whole map moved by delta (1/10000).
    void Map_Shifted(int delta);
    // The map changed under the graph (restore, default map).
    void Map_Changed();

private:
    void Load_Main_Program();
    void Load_Stop_Program();
    void Interpreter();
    // Runs one action; true when it yields.
    bool Action(int code);
    bool Condition(int code);
    void Take_Next_Group();
    bool Shift_Map();
    void Script_Error(int code);
    void Post(int request);
    void Send_Map();
    void Set_Forced_Group();
    void End_Run();
    void Set_Prompt(const QString& text, const QColor& colour);
    void Restore_Start_Map();
    void Wait_Limit_Over();
    int Ticks(int ms) const;

    Link_Services& link_;
    Calibration_Map& map_;
    const Live_Data_Record& live_;
    ACB_Script_Settings& scripts_;
    std::function<int()> inject_num_;

    Run_Record run_;
    bool installed_ = false;
    bool button_down_ = false;
    bool writing_map_ = false;
    bool error_shown_ = false;
    bool interrupt_ = false;
    bool restore_pending_ = false;
    bool reconnected_ = false;
    int forced_mask_ = 0;
    int gauge_max_ = 0;
    int gauge_progress_ = 0;
    QString prompt_;
    QString prompt_text_;   // set by opcode 7, shown by the finish
    QString stop_text_;
    QColor prompt_colour_;
    Stop_Reason last_stop_ = Stop_Reason::None;
};
