#pragma once

#include "config/Quorel_CFG_Editor.h"
#include "core/Quorel_Timer.h"

#include <QObject>
#include <QString>

class Configuration_Class;
class Link_Services;
struct Live_Data_Record;

// The injection type detection: asks the ECU to find the car's petrol
// injection type, waits until the ECU has stored its finding, and shows the
// type read back with the configuration. The request list carries the
// traffic; this module shows its progress, owns the result step, and keeps
// the wait for the ECU's answer honest and bounded:
// - only a data-saved flag that rises after the detection request counts
//   (the flag of the configuration write just before it can arrive late);
// - after Wait_Limit_Ms without an answer the wait ends, the request is
//   withdrawn from the ECU by the list's own clear of the service byte, the
//   work mode the ECU had before the detection put it on petrol is asked
//   for again, and the message window says so;
// - a lost link ends the detection with a message.
class Inject_Detection : public QObject
{
    Q_OBJECT
public:
    static constexpr int Wait_Limit_Ms = 30000;
    static constexpr int Countdown_Start = 3;
    static constexpr int Tick_Ms = 1000;
    static constexpr int Last_Tick_Ms = 500;
    // Status bit of the live data: the ECU has saved its data.
    static constexpr int Data_Saved_Bit = 1 << 3;

    enum class Phase
    {
        Closed,
        Detecting,   // the ECU works; the panels cycle
        Result,      // the type found, counting down to closing
        Stopped      // no answer or no link: the message window says why
    };

    Inject_Detection(Link_Services& link, const Configuration_Class& config, const Live_Data_Record& live_data,
                     QObject* parent = nullptr);
    ~Inject_Detection() override;

    // Opening starts the detection at once (request 18).
    void Open();
    // The opening button raised, or the countdown ended. A running request
    // still completes its list, its wait bounded as ever.
    void Close();

    Phase Current_Phase() const { return phase_; }
    bool Is_Open() const { return phase_ != Phase::Closed; }
    // The receive hook's switch: on from opening until the dialog closes.
    bool Detecting_Flag() const { return detecting_; }
    // The ECU's wait in the request list runs (independent of the dialog).
    bool Waiting() const { return waiting_; }
    // -1 before the first receive event, then 1 .. 3: Sequent, Non-sequent, Mono.
    int Cycle_Position() const { return cycle_; }
    int Busy_Phase() const { return busy_; }
    int Countdown() const { return countdown_; }
    Injection_Mode Found() const { return found_; }
    // The prompt of the idle-speed wait, built on opening.
    QString Prompt() const { return prompt_; }
    // Set on closing: the main window's next activation with the link up
    // asks for a full read; taking it clears it.
    bool Take_Fresh_Read();
    // The main window activated: with the link up, a closed dialog's wish
    // for a fresh read becomes request 3.
    void Main_Window_Activated();

    // The receive hook: one step of the busy picture and the highlight.
    void Receive_Step();
    // After each decoded live sample (the status word is current).
    void Live_Sample();

    Quorel_Timer Timer_Inject_Detect;

Q_SIGNALS:
    // Anything shown changed.
    void Changed();
    void Closed();

private:
    void Request_Built();
    void Result_Step();
    void Stop(const QString& text);
    void Timer_Inject_DetectTimer();
    void Limit_Reached();
    void Restore_Work_Mode();

    Link_Services& link_;
    const Configuration_Class& config_;
    const Live_Data_Record& live_data_;
    Quorel_Timer wait_limit_;

    Phase phase_ = Phase::Closed;
    bool detecting_ = false;
    bool waiting_ = false;
    bool seen_low_ = false;      // the saved bit was seen low after the request
    bool answered_ = false;      // a rise after the request
    bool timed_out_ = false;
    bool fresh_read_ = false;
    int cycle_ = -1;
    int busy_ = -1;
    int countdown_ = Countdown_Start;
    // The ECU's work mode and gas injectors when the detection was asked for.
    int mode_before_ = 0;
    int gas_mask_before_ = 0;
    bool restore_due_ = false;   // asked for with the first live sample after the list
    Injection_Mode found_ = Injection_Mode::Sequential;
    QString prompt_;
};
