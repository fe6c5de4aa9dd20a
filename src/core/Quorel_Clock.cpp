/*
 * Clock_Queue keeps callbacks in a binary heap of (due time, handle) keys beside a table of the
 * live ones. The real clock drains it from one single-shot Qt timer, and the virtual clock drains
 * it when a test advances time. Cancelling takes a callback out of the table at once, but its key
 * leaves the heap only when it reaches the top or when a rebuild drops it. Both clocks take
 * callbacks through Take_Due one at a time, so a running callback may schedule or cancel others.
 */
#include "core/Quorel_Clock.h"

#include <algorithm>

Quorel_Clock::Handle Clock_Queue::Add(qint64 due_ms, Quorel_Clock::Callback fn)
{
    // Handles start at 1 and only grow, so 0 stays free to mean "any" in Take_Due, and a larger
    // handle always means scheduled later, which breaks ties of equal due times.
    const Quorel_Clock::Handle handle = next_handle_++;
    live_.emplace(handle, std::move(fn));
    heap_.push_back(Key{due_ms, handle});
    std::push_heap(heap_.begin(), heap_.end());
    return handle;
}

void Clock_Queue::Cancel(Quorel_Clock::Handle handle)
{
    // erase gives 0 for a handle that already ran, was already cancelled or never existed; the
    // heap is then left untouched.
    if (live_.erase(handle) != 0)
        Drop_Cancelled();
}

void Clock_Queue::Drop_Cancelled()
{
    while (!heap_.empty() && !live_.contains(heap_.front().seq)) {
        std::pop_heap(heap_.begin(), heap_.end());
        heap_.pop_back();
    }
    // Many cancelled keys deep in the heap: rebuild it from the live ones.
    if (heap_.size() > 64 && heap_.size() > 4 * live_.size()) {
        // For example, 100 keys of which 20 are live: 100 > 64 and 100 > 80, so the 80 dead keys
        // are removed and the heap is rebuilt in one pass.
        std::erase_if(heap_, [this](const Key& k) { return !live_.contains(k.seq); });
        std::make_heap(heap_.begin(), heap_.end());
    }
}

bool Clock_Queue::Take_Due(qint64 now_ms, qint64& due_ms, Quorel_Clock::Callback& fn, Quorel_Clock::Handle before)
{
    if (heap_.empty() || heap_.front().due > now_ms)
        return false;
    // Run_Due passes the handle counter as it stood when its round began, so a callback added
    // during the round waits for the next round, even when it is already due.
    if (before != 0 && heap_.front().seq >= before)
        return false;
    const Key first = heap_.front();
    std::pop_heap(heap_.begin(), heap_.end());
    heap_.pop_back();
    auto it = live_.find(first.seq);
    due_ms = first.due;
    // The top key is always live, because Drop_Cancelled runs after every pop and every cancel, so
    // this find never misses.
    fn = std::move(it->second);
    live_.erase(it);
    Drop_Cancelled();
    return true;
}

Real_Clock::Real_Clock(QObject* parent) : QObject(parent), timer_(new QTimer(this))
{
    elapsed_.start();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this]() { Run_Due(); });
}

Real_Clock::~Real_Clock() = default;

qint64 Real_Clock::Now_Ms() const { return elapsed_.elapsed(); }

Quorel_Clock::Handle Real_Clock::Call_At(qint64 due_ms, Callback fn)
{
    // This is decided before Add, because afterwards the new callback would already count as the
    // earliest.
    const bool earlier = queue_.Empty() || due_ms < queue_.Earliest();
    const Handle handle = queue_.Add(due_ms, std::move(fn));
    if (earlier)
        Rearm();
    return handle;
}

void Real_Clock::Cancel(Handle handle)
{
    queue_.Cancel(handle);
    // A timer left set for a cancelled callback only wakes Run_Due early.
}

void Real_Clock::Run_Due()
{
    // What callbacks schedule for now runs in the next round of the event
    // loop, so a chain of them cannot starve it.
    running_ = true;
    const Handle before = queue_.Next_Handle();
    const qint64 now = Now_Ms();
    qint64 due = 0;
    Callback fn;
    while (queue_.Take_Due(now, due, fn, before))
        fn();
    running_ = false;
    Rearm();
}

void Real_Clock::Rearm()
{
    if (running_)
        return;   // Run_Due sets the timer when it is done
    if (queue_.Empty()) {
        timer_->stop();
        return;
    }
    // Bounded to 0 ms for a time already passed and to one day, so that the value fits an int; a
    // far callback is reached by rearming after each wake.
    timer_->start(int(qBound(qint64(0), queue_.Earliest() - Now_Ms(), qint64(24 * 3600 * 1000))));
}

void Virtual_Clock::Advance_To(qint64 target_ms)
{
    qint64 due = 0;
    Callback fn;
    while (queue_.Take_Due(target_ms, due, fn)) {
        // Before a callback runs, time jumps to its due time, so Now_Ms reads that time inside it;
        // qMax keeps time from moving backwards.
        now_ = qMax(now_, due);
        fn();
    }
    now_ = qMax(now_, target_ms);
}

void Virtual_Clock::Advance(qint64 delta_ms) { Advance_To(now_ + delta_ms); }

bool Virtual_Clock::Advance_Until(const std::function<bool()>& pred, qint64 limit_ms)
{
    const qint64 end = now_ + limit_ms;
    while (!pred()) {
        if (now_ >= end)
            return false;
        // pred is checked before each 1 ms step, so a limit of 0 returns true only when pred
        // already holds.
        Advance(1);
    }
    return true;
}
