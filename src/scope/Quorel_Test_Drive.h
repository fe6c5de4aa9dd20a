#pragma once

#include "core/Quorel_Timer.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

// The test drive: the window of engine speed or road speed through which
// the installer times the car's acceleration (the dispersal time), and the
// timing itself. TForm_QG_Drive shows this state and feeds it clicks and
// the live engine speed.
//
// The timed window is always RPM "From" .. "To": in speed mode the change
// rules keep those two fields at the speeds times Drive_Ratio. Every live
// sample goes to Live_RPM():
// - a sample below the lower edge arms the measurement;
// - the first armed sample at or above the lower edge starts a run: tick
//   counter 0, Timer_QG_Drive started afresh, the time panel marked light
//   red with the value in aqua (as Set marks it); while the run lasts the
//   value shows the ticks counted, in tenths of a second;
// - the first sample at or above the upper edge ends the run: the time
//   between the starting and the ending sample, taken from the clock and
//   rounded to tenths of a second, is shown and kept; the timer stops, the
//   panel turns light yellow again and the measurement is unarmed;
// - a sample below the lower edge before that abandons the run: timer
//   stopped, the last result (or "0") shown again, the panel light yellow;
//   that sample arms the next run at once.
// - live samples missing for Silence_Ms (the link lost, polling stopped)
//   abandon the run as a dip does, but leave the measurement unarmed.
// A sample that jumps from below the lower edge to the upper edge or above
// times nothing (the rise passed between two samples) and leaves the
// measurement unarmed; so does every window whose upper edge is not above
// its lower edge. Nothing is timed while the dialog is closed or while the
// time display is disabled (speed mode before the first Set). Opening the
// dialog, moving an edge, changing what is timed and Set abandon a run and
// unarm: the engine speed has to be seen below the lower edge before a run
// can start. Set also drops the last result, which belonged to the window
// before.
class Test_Drive : public QObject
{
    Q_OBJECT
public:
    enum class Mode { RPM, Speed };
    enum Field { Speed_From, Speed_To, RPM_From, RPM_To, Field_Count };

    struct Range
    {
        int Min, Max, Step, Default;
    };
    static constexpr std::array<Range, Field_Count> Ranges = {{
        {20, 200, 1, 60},       // speed From, km/h
        {20, 200, 1, 100},      // speed To
        {800, 8000, 100, 2000}, // RPM From
        {800, 8000, 100, 4000}, // RPM To
    }};

    // RPM taken by Set over the speed "From" at that moment.
    struct Ratio
    {
        int Numerator = 0;
        int Denominator = 0;
        bool operator==(const Ratio&) const = default;
    };

    static constexpr int Tick_Ms = 100;
    // Live data comes ten or more times a second; a configuration write
    // holds it up for about a second.
    static constexpr int Silence_Ms = 3000;
    static constexpr QRgb Panel_Colour = qRgb(255, 255, 128);        // light yellow
    static constexpr QRgb Panel_Marked_Colour = qRgb(255, 140, 140); // light red
    static constexpr QRgb Time_Marked_Colour = qRgb(0, 255, 255);    // aqua

    explicit Test_Drive(Quorel_Clock& clock, QObject* parent = nullptr);

    // A click on a mode's radio button or its label.
    void Select_Mode(Mode mode);
    Mode Current_Mode() const { return mode_; }

    int Value(Field field) const { return values_[field]; }
    // A spin edit changed: the value, held in its range, then the change
    // rules, which call each other until no condition holds.
    void Set_Value(Field field, int value);

    // Button_Drive_Set; only while it is enabled.
    void Set();
    bool Set_Done() const { return set_done_; }
    Ratio Drive_Ratio() const { return ratio_; }

    // Enabling by mode. The Set button and the arrow labels follow the
    // speed "From" field.
    bool Speed_From_Enabled() const { return mode_ == Mode::Speed; }
    bool Speed_To_Enabled() const { return mode_ == Mode::Speed && set_done_; }
    bool RPM_Enabled() const { return mode_ == Mode::RPM; }
    bool Time_Enabled() const { return mode_ == Mode::RPM || set_done_; }

    // The engine speed of a live sample.
    void Live_RPM(int rpm);
    // What Label_Drive_RPM_Current shows, and what Set takes.
    int Current_RPM() const { return current_rpm_; }

    // The dialog shown and closed.
    void Opened();
    void Closed();
    bool Is_Open() const { return open_; }

    bool Armed() const { return armed_; }
    bool Running() const { return running_; }
    int Ticks() const { return ticks_; }
    // The dispersal time shown, in tenths of a second; none before the first
    // result.
    std::optional<int> Time_Tenths() const;
    // "0" before the first result, else seconds with one decimal.
    QString Time_Text() const;
    // The time panel light red with the value in aqua (Set, a run being
    // timed); light yellow otherwise.
    bool Marked() const { return marked_; }

    Quorel_Timer Timer_QG_Drive;

Q_SIGNALS:
    // Something shown changed.
    void Changed();

private:
    struct Window
    {
        bool Active = false;
        int Lower = 0;
        int Upper = 0;
        bool operator==(const Window&) const = default;
    };

    void Store(Field field, int value);
    void Run_Rule(Field field);
    int Speed_To_RPM(int speed) const;
    Window Current_Window() const;
    // After every action: a changed window abandons a run and unarms.
    void Follow_Window();
    void Stop_Run();
    void Start_Run();
    void Finish_Run();
    void Timer_QG_DriveTimer();

    Quorel_Clock& clock_;
    Mode mode_ = Mode::RPM;
    std::array<int, Field_Count> values_{};
    bool set_done_ = false;
    Ratio ratio_;
    int current_rpm_ = 0;

    bool open_ = false;
    Window window_;
    bool armed_ = false;
    bool running_ = false;
    qint64 run_start_ms_ = 0;
    qint64 last_sample_ms_ = 0;
    int ticks_ = 0;
    std::optional<int> result_tenths_;
    bool marked_ = false;
};
