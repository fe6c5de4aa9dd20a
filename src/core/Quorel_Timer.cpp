/*
 * Builds a restartable periodic timer on Quorel_Clock with one pending Call_At at a time. due_ is
 * when the period really ends and scheduled_ is when the pending call comes. Restart moves only
 * due_, and Fire reschedules when its call arrives early.
 */
#include "core/Quorel_Timer.h"

Quorel_Timer::Quorel_Timer(Quorel_Clock& clock, const QString& name, int interval_ms, bool enabled,
                           QObject* parent)
    : QObject(parent), clock_(clock), interval_(interval_ms)
{
    setObjectName(name);
    Set_Enabled(enabled);
}

Quorel_Timer::~Quorel_Timer() { Disarm(); }

void Quorel_Timer::Set_Enabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on)
        Arm();
    else
        Disarm();
}

void Quorel_Timer::Set_Interval(int interval_ms)
{
    if (interval_ms == interval_)
        return;
    interval_ = interval_ms;
    if (enabled_) {
        Disarm();
        Arm();
    }
}

void Quorel_Timer::Arm()
{
    if (interval_ <= 0)
        return;
    due_ = clock_.Now_Ms() + interval_;
    Schedule();
}

void Quorel_Timer::Schedule()
{
    armed_ = true;
    scheduled_ = due_;
    handle_ = clock_.Call_At(due_, [this]() { Fire(); });
}

void Quorel_Timer::Restart()
{
    if (!enabled_ || !armed_ || interval_ <= 0) {
        Set_Enabled(false);
        Set_Enabled(true);
        return;
    }
    due_ = clock_.Now_Ms() + interval_;
}

void Quorel_Timer::Disarm()
{
    if (armed_)
        clock_.Cancel(handle_);
    armed_ = false;
}

void Quorel_Timer::Fire()
{
    // For example, interval 100 armed at 0 schedules a call at 100; a Restart at 60 sets due_ to
    // 160, so the call at 100 only reschedules for 160.
    if (due_ > scheduled_) {
        Schedule();   // restarted meanwhile
        return;
    }
    armed_ = false;
    if (!enabled_)
        return;
    Arm(); // next period; the handler may switch off or re-time it
    if (handler_)
        handler_();
}
