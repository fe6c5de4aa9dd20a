/*
 * Simulates a serial line on the clock. Each byte written by the program, or sent by the peer,
 * becomes its own clock callback, timed for when it would finish crossing the wire. Each direction
 * keeps a deque of callback handles, so closing, purging, vanishing or destroying the port can
 * cancel bytes still in flight. tx_free_ and rx_free_ mark where each wire goes idle, and both are
 * reset when an open succeeds.
 */
#include "link/Quorel_Serial_Virtual.h"

#include <algorithm>

Virtual_Serial_Port::Virtual_Serial_Port(Quorel_Clock& clock) : Serial_Port(clock) {}

Virtual_Serial_Port::~Virtual_Serial_Port()
{
    Cancel_All(tx_pending_);
    Cancel_All(rx_pending_);
}

void Virtual_Serial_Port::Cancel_All(std::deque<Quorel_Clock::Handle>& handles)
{
    for (auto h : handles)
        clock_.Cancel(h);
    handles.clear();
}

void Virtual_Serial_Port::Set_Present(bool present)
{
    present_ = present;
    if (!present && device_open_) {
        Cancel_All(tx_pending_);
        Cancel_All(rx_pending_);
        device_open_ = false;
    }
}

bool Virtual_Serial_Port::Device_Open(const QString& name)
{
    denied_ = false;
    busy_ = false;
    // A missing device or an unknown name fails without setting denied_, so neither Open_Denied
    // nor Open_Busy reports it. When both deny flags are set, deny_open_ wins.
    if (!present_ || (!device_name_.isEmpty() && name != device_name_))
        return false;
    if (deny_open_ || busy_open_) {
        denied_ = true;
        busy_ = !deny_open_;
        return false;
    }
    device_open_ = true;
    ++open_count_;
    tx_free_ = rx_free_ = Now_Units();
    if (peer_)
        peer_->Host_Opened();
    return true;
}

void Virtual_Serial_Port::Device_Close()
{
    Cancel_All(tx_pending_);
    Cancel_All(rx_pending_);
    if (device_open_ && peer_)
        peer_->Host_Closed();
    device_open_ = false;
}

bool Virtual_Serial_Port::Device_Write(const QByteArray& bytes)
{
    if (!device_open_ || !present_)
        return false;
    writes_.push_back({clock_.Now_Ms(), bytes});
    // Bytes queue behind those still on the wire. For example, at 10 ms (480 units) on an idle
    // line, three bytes end at 530, 580 and 630 units, which round up to due times of 12, 13 and
    // 14 ms.
    qint64 t = std::max(tx_free_, Now_Units());
    for (char c : bytes) {
        t += Byte_Units;
        const quint8 byte = quint8(c);
        tx_pending_.push_back(clock_.Call_At(Due_Ms(t), [this, byte]() {
            // This removes the byte's own handle, which is at the front because bytes fire in
            // order.
            tx_pending_.pop_front();
            if (peer_ && device_open_)
                peer_->Byte_From_Host(byte);
        }));
    }
    tx_free_ = t;
    return true;
}

bool Virtual_Serial_Port::Device_Purge(bool /*input*/, bool output)
{
    if (!device_open_ || !present_)
        return false;
    // Input is not purged, so bytes already scheduled towards the program still arrive.
    if (output) {
        // what has not left the transmit queue yet never reaches the wire
        Cancel_All(tx_pending_);
        tx_free_ = Now_Units();
    }
    return true;
}

void Virtual_Serial_Port::Send_To_Host(const QByteArray& bytes)
{
    if (!device_open_ || !present_)
        return;
    qint64 t = std::max(rx_free_, Now_Units());
    for (char c : bytes) {
        t += Byte_Units;
        const char byte = c;
        rx_pending_.push_back(clock_.Call_At(Due_Ms(t), [this, byte]() {
            rx_pending_.pop_front();
            if (device_open_)
                Bytes_Arrived(QByteArray(1, byte));
        }));
    }
    rx_free_ = t;
}
