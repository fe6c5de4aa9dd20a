/*
 * Times how long engine speed takes to climb from a lower to an upper RPM bound, using Live_RPM
 * samples and a periodic timer. Store and Run_Rule keep the four bounds in range and apart; in
 * speed mode the RPM bounds are derived from speeds through a ratio that Set captures. The
 * measuring window is active only while the drive is open and timing is enabled, and Follow_Window
 * cancels the run and disarms whenever the window changes. A run starts when RPM rises from below
 * the lower bound and ends with a time at the upper bound.
 */
#include "scope/Quorel_Test_Drive.h"

#include <QLocale>

Test_Drive::Test_Drive(Quorel_Clock& clock, QObject* parent)
    : QObject(parent), Timer_QG_Drive(clock, QStringLiteral("Timer_QG_Drive"), Tick_Ms, false, this), clock_(clock)
{
    for (int f = 0; f < Field_Count; ++f)
        values_[f] = Ranges[f].Default;
    Timer_QG_Drive.Set_Handler([this]() { Timer_QG_DriveTimer(); });
    // Starting from the current window means the first Follow_Window reacts only to a real change.
    window_ = Current_Window();
}

void Test_Drive::Select_Mode(Mode mode)
{
    mode_ = mode;
    if (mode == Mode::Speed) {
        Run_Rule(Speed_From);
        Run_Rule(Speed_To);
    } else {
        // Back to whole hundreds: v = (v + 50) div 100 * 100.
        Store(RPM_From, (values_[RPM_From] + 50) / 100 * 100);
        Store(RPM_To, (values_[RPM_To] + 50) / 100 * 100);
    }
    Follow_Window();
}

void Test_Drive::Set_Value(Field field, int value)
{
    Store(field, value);
    Follow_Window();
}

void Test_Drive::Set()
{
    if (!Speed_From_Enabled())
        return;
    Stop_Run();
    armed_ = false;
    ticks_ = 0;
    // The time of the window before goes with it.
    result_tenths_.reset();
    marked_ = true;
    set_done_ = true;
    // The live RPM becomes RPM_From and is paired with Speed_From as the ratio; for example, 3000
    // rpm at speed 60 maps speed 100 to 100 * 3000 / 60 = 5000 rpm.
    Store(RPM_From, current_rpm_);
    ratio_ = {values_[RPM_From], values_[Speed_From]};
    Run_Rule(Speed_To);
    Follow_Window();
}

void Test_Drive::Store(Field field, int value)
{
    const Range& r = Ranges[field];
    // Clamping comes before the equality check, so a value that stays at a range limit ends the
    // chain of rules.
    value = qBound(r.Min, value, r.Max);
    if (value == values_[field])
        return;
    values_[field] = value;
    Run_Rule(field);
}

// Each rule moves a "From" only down and a "To" only up, within their
// ranges, so the chain of rules always ends.
void Test_Drive::Run_Rule(Field field)
{
    int& speed_from = values_[Speed_From];
    int& speed_to = values_[Speed_To];
    int& rpm_from = values_[RPM_From];
    int& rpm_to = values_[RPM_To];
    switch (field) {
    case Speed_From:
        if (!set_done_)
            return;
        Store(RPM_From, Speed_To_RPM(speed_from));
        // Speed_To must stay at least 10 above Speed_From; moving the other bound by one step
        // calls Store again, which re-runs its rule.
        if (speed_to - 10 < speed_from) {
            if (speed_to + Ranges[Speed_To].Step > Ranges[Speed_To].Max)
                Store(Speed_From, speed_from - Ranges[Speed_From].Step);
            else
                Store(Speed_To, speed_to + Ranges[Speed_To].Step);
        }
        return;
    case Speed_To:
        if (!set_done_)
            return;
        Store(RPM_To, Speed_To_RPM(speed_to));
        if (speed_to - 10 < speed_from) {
            if (speed_from - Ranges[Speed_From].Step < Ranges[Speed_From].Min)
                Store(Speed_To, speed_to + Ranges[Speed_To].Step);
            else
                Store(Speed_From, speed_from - Ranges[Speed_From].Step);
        }
        return;
    case RPM_From:
        if (mode_ != Mode::RPM)
            return;
        // RPM_To must stay at least 200 above RPM_From here, and is pushed up unless that would
        // pass its maximum.
        if (rpm_to - 200 < rpm_from) {
            if (rpm_to + Ranges[RPM_To].Step > Ranges[RPM_To].Max)
                Store(RPM_From, rpm_from - Ranges[RPM_From].Step);
            else
                Store(RPM_To, rpm_to + Ranges[RPM_To].Step);
        }
        return;
    case RPM_To:
        if (mode_ != Mode::RPM)
            return;
        if (rpm_to - 10 < rpm_from) {
            if (rpm_from - Ranges[RPM_From].Step < Ranges[RPM_From].Min)
                Store(RPM_To, rpm_to + Ranges[RPM_To].Step);
            else
                Store(RPM_From, rpm_from - Ranges[RPM_From].Step);
        }
        return;
    case Field_Count:
        return;
    }
}

int Test_Drive::Speed_To_RPM(int speed) const
{
    // At most 200 * 8000: no overflow. Set makes the denominator at least 20.
    return speed * ratio_.Numerator / ratio_.Denominator;
}

void Test_Drive::Live_RPM(int rpm)
{
    current_rpm_ = rpm;
    last_sample_ms_ = clock_.Now_Ms();
    // Falling below the lower bound aborts a run but arms again, so the next climb starts a fresh
    // one. If the first sample at or above the lower bound is already at the upper bound, the
    // drive only disarms.
    if (window_.Active) {
        if (running_) {
            if (rpm < window_.Lower) {
                Stop_Run();
                armed_ = true;
            } else if (rpm >= window_.Upper) {
                Finish_Run();
            }
        } else if (rpm < window_.Lower) {
            armed_ = true;
        } else if (armed_) {
            armed_ = false;
            if (rpm < window_.Upper)
                Start_Run();
        }
    }
    Q_EMIT Changed();
}

void Test_Drive::Opened()
{
    open_ = true;
    armed_ = false;
    Follow_Window();
}

void Test_Drive::Closed()
{
    open_ = false;
    Timer_QG_Drive.Set_Enabled(false);
    Follow_Window();
}

std::optional<int> Test_Drive::Time_Tenths() const
{
    // While a run is going, the timer tick count is shown. Afterwards the rounded clock result is
    // shown.
    if (running_)
        return ticks_;
    return result_tenths_;
}

QString Test_Drive::Time_Text() const
{
    const std::optional<int> tenths = Time_Tenths();
    if (!tenths)
        return QStringLiteral("0");
    // For example, 57 tenths gives "5.7" with the system decimal separator.
    return QLocale::system().toString(*tenths / 10.0, 'f', 1);
}

Test_Drive::Window Test_Drive::Current_Window() const
{
    if (!open_ || !Time_Enabled())
        return {};
    return {true, values_[RPM_From], values_[RPM_To]};
}

void Test_Drive::Follow_Window()
{
    const Window window = Current_Window();
    if (!(window == window_)) {
        window_ = window;
        Stop_Run();
        armed_ = false;
    }
    Q_EMIT Changed();
}

void Test_Drive::Stop_Run()
{
    if (!running_)
        return;
    running_ = false;
    Timer_QG_Drive.Set_Enabled(false);
    marked_ = false;
}

void Test_Drive::Start_Run()
{
    running_ = true;
    run_start_ms_ = clock_.Now_Ms();
    ticks_ = 0;
    Timer_QG_Drive.Set_Enabled(false);
    Timer_QG_Drive.Set_Enabled(true);
    marked_ = true;
}

void Test_Drive::Finish_Run()
{
    const qint64 elapsed_ms = clock_.Now_Ms() - run_start_ms_;
    // Rounded to tenths: 5649 ms gives 56 and 5650 ms gives 57.
    result_tenths_ = int((elapsed_ms + 50) / 100);
    Stop_Run();
}

void Test_Drive::Timer_QG_DriveTimer()
{
    ++ticks_;
    // If no live sample arrives for Silence_Ms, the run is dropped without a result and must be
    // armed again.
    if (clock_.Now_Ms() - last_sample_ms_ >= Silence_Ms) {
        Stop_Run();
        armed_ = false;
    }
    Q_EMIT Changed();
}
