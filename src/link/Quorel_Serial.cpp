/*
 * Implements the device-independent part of Serial_Port: its open state, the sticky error flag, a
 * receive queue filled by Bytes_Arrived, and a read that does not block. Port_Read takes what is
 * already queued; Take_Queued moves further arrivals into the read buffer and restarts the gap
 * timer; Finish_Read completes the read on reaching the count or on timeout. Bytes that arrive
 * with no read pending are announced by Rx_Char from a zero-delay clock call.
 */
#include "link/Quorel_Serial.h"

#include "core/Quorel_Timer.h"

Serial_Port::Serial_Port(Quorel_Clock& clock, QObject* parent)
    : QObject(parent),
      clock_(clock), gap_timer_(std::make_unique<Quorel_Timer>(clock, "Timer_Read_Interval", Read_Interval_Ms, false))
{
    // When the gap timer expires, the read ends with the partial buffer.
    gap_timer_->Set_Handler([this]() { Finish_Read(); });
}

Serial_Port::~Serial_Port()
{
    // The pending Rx_Char call captures this, so it is cancelled before the object goes away.
    if (rx_event_)
        clock_.Cancel(rx_event_);
}

void Serial_Port::Set_Port(const QString& name)
{
    if (name == port_)
        return;
    port_ = name;
    if (open_) {
        Port_Close();
        Port_Open();
    }
}

void Serial_Port::Port_Open()
{
    if (open_)
        return;
    rx_queue_.clear();
    if (!Device_Open(port_))
        port_error_ = true;
    // The port counts as open even after a failed device open, so a later Port_Close still runs
    // and emits After_Close.
    open_ = true;
    Q_EMIT After_Open();
}

void Serial_Port::Port_Close()
{
    if (!open_)
        return;
    gap_timer_->Set_Enabled(false);
    if (rx_event_) {
        clock_.Cancel(rx_event_);
        rx_event_ = 0;
    }
    Device_Close();
    rx_queue_.clear();
    open_ = false;
    // A read cut off by the close ends with what it got.
    if (read_done_)
        Finish_Read();
    Q_EMIT After_Close();
}

int Serial_Port::Port_Write(const quint8* bytes, int count)
{
    if (port_error_ || !open_ || count <= 0)
        return 0;
    if (!Device_Write(QByteArray(reinterpret_cast<const char*>(bytes), count))) {
        port_error_ = true;
        return 0;
    }
    return count;
}

void Serial_Port::Port_Read(int count, Read_Done done)
{
    if (port_error_ || !open_ || count <= 0) {
        done(QByteArray());
        return;
    }
    read_buffer_.clear();
    read_count_ = count;
    read_done_ = std::move(done);
    Take_Queued();
}

void Serial_Port::Take_Queued()
{
    // Takes at most what the read still lacks: with read_count_ 11, 4 bytes buffered and 10
    // queued, it takes 7 and finishes. The 3 bytes left in the queue are then announced through
    // Raise_Rx.
    const int take = qMin<int>(read_count_ - read_buffer_.size(), rx_queue_.size());
    if (take > 0) {
        read_buffer_.append(rx_queue_.left(take));
        rx_queue_.remove(0, take);
    }
    if (read_buffer_.size() >= read_count_) {
        Finish_Read();
        return;
    }
    // The timer restarts only on progress, or when it is not running, so a call that brings no new
    // bytes does not extend the limit.
    if (take > 0 || !gap_timer_->Enabled()) {
        // restart the 300 ms inter-byte limit
        gap_timer_->Restart();
    }
}

void Serial_Port::Finish_Read()
{
    gap_timer_->Set_Enabled(false);
    // The callback is moved out and the buffer cleared before the call, so done may start a new
    // Port_Read. The check on read_done_ then skips Raise_Rx, because the new read collects those
    // bytes.
    Read_Done done = std::move(read_done_);
    read_done_ = nullptr;
    const QByteArray got = read_buffer_;
    read_buffer_.clear();
    if (done)
        done(got);
    // Bytes that came in meanwhile and were not purged raise a fresh event.
    if (open_ && !rx_queue_.isEmpty() && !read_done_)
        Raise_Rx();
}

void Serial_Port::Port_Clear(bool input, bool output)
{
    if (port_error_ || !open_)
        return;
    if (input)
        rx_queue_.clear();
    if (!Device_Purge(input, output))
        port_error_ = true;
}

void Serial_Port::Bytes_Arrived(const QByteArray& bytes)
{
    if (!open_ || bytes.isEmpty())
        return;
    rx_queue_.append(bytes);
    if (read_done_)
        Take_Queued();
    else
        Raise_Rx();
}

void Serial_Port::Raise_Rx()
{
    // Deliver from the event loop, never from inside a device callback or a
    // read completion, so that handlers do not nest.
    if (rx_event_)
        return;
    // While a call is pending, rx_event_ is nonzero, so bursts coalesce into one signal that
    // reports the count at delivery time. The call checks again because a read may have started,
    // or the port closed, in the meantime.
    rx_event_ = clock_.Call_After(0, [this]() {
        rx_event_ = 0;
        if (open_ && !read_done_ && !rx_queue_.isEmpty())
            Q_EMIT Rx_Char(int(rx_queue_.size()));
    });
}
