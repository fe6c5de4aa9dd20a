#include "sim/Quorel_Sim_Boot_Loader.h"

#include "loader/Quorel_Firmware_Image.h"
#include "sim/Quorel_Sim_Blocks.h"

namespace
{
constexpr quint8 Class_Loader = 0xFD;
}

using Sim_Blocks::Checksum;
using Sim_Blocks::Make_Frame;

bool Sim_Boot_Loader::Take(quint8 byte, qint64 gap_ms)
{
    if (!ignition_)
        return true;   // nothing is heard
    if (!frame_.isEmpty() && gap_ms > 50) {
        ++counts_.Bad;
        frame_.clear();
    }
    if (frame_.isEmpty()) {
        if (byte != Class_Loader) {
            // A request of the ECU program: the new program has started.
            active_ = false;
            return false;
        }
        frame_.append(char(byte));
        return true;
    }
    if (frame_.size() == 1) {
        switch (byte) {
        case 0x81:
        case 0x83: frame_length_ = 5; break;
        case 0x86: frame_length_ = announced_length_; break;
        default: frame_length_ = 0; break;
        }
        if (frame_length_ < 3) {
            ++counts_.Bad;
            frame_.clear();
            return true;
        }
    }
    frame_.append(char(byte));
    if (frame_.size() == frame_length_) {
        const QByteArray frame = frame_;
        frame_.clear();
        Frame_Complete(frame);
    }
    return true;
}

void Sim_Boot_Loader::Frame_Complete(const QByteArray& frame)
{
    if (Checksum(frame.left(frame.size() - 1)) != quint8(frame.back())) {
        ++counts_.Bad;
        return;
    }
    const quint8 command = quint8(frame[1]);
    if (command == 0x81) {
        if (frame != QByteArray::fromHex("FD81818180")) {
            ++counts_.Bad;
            return;
        }
        ++counts_.Queries;
        // A boot loader from version 5 takes over at the query; an older
        // one only after a power cycle, and until then the running program
        // answers the query alone.
        if (Config.Version >= 5)
            active_ = true;
        answer_(Make_Frame(0x81, QByteArray() + char(Config.Version) + char(Config.Chip_Id), Class_Loader));
        return;
    }
    if (!active_)
        return;
    if (command == 0x83) {
        announced_type_ = quint8(frame[2]) & 0xC0;
        announced_length_ = quint8(frame[3]);
        answer_(QByteArray::fromHex("FD8380"));
        return;
    }
    // Record data: checked against its announce and its own rule.
    const QByteArray payload = frame.mid(2, frame.size() - 3);
    const int length = announced_type_ == Firmware::Type_Scrambled ? int(payload.size()) - 1 : int(payload.size());
    announced_length_ = 0;
    bool ok = length >= 0 && (announced_type_ == Firmware::Type_Plain || announced_type_ == Firmware::Type_Addressed
                              || announced_type_ == Firmware::Type_Scrambled);
    QByteArray record;
    if (ok) {
        const auto header = Firmware::Canonical_Header(announced_type_, length, Config.Chip_Id);
        ok = header.has_value();
        if (ok && announced_type_ == Firmware::Type_Scrambled) {
            const quint8 key = quint8(payload.back());
            const QByteArray data = payload.left(length);
            ok = Firmware::Descrambled_Sum(key, data) == key;
            record = QByteArray(1, char(*header)) + char(key) + data;
        } else if (ok) {
            record = QByteArray(1, char(*header)) + payload + char(Checksum(payload));
        }
    }
    if (!ok) {
        ++counts_.Bad;
        return;
    }
    if (Config.Lose_Ignition_At > 0 && !ignition_lost_ && int(records_.size()) + 1 == Config.Lose_Ignition_At) {
        // The ignition goes off before the record is taken or answered.
        ignition_lost_ = true;
        Set_Ignition(false);
        clock_.Call_After(Config.Ignition_Off_Ms, [this]() { Set_Ignition(true); });
        return;
    }
    if (payload == last_payload_ && !records_.empty() && records_.back() == record) {
        // Sent again because the acknowledgement was lost: taken once.
        ++counts_.Repeated;
    } else {
        records_.push_back(record);
        last_payload_ = payload;
    }
    answer_(QByteArray::fromHex("FD8683"));
}

void Sim_Boot_Loader::Set_Ignition(bool on)
{
    if (on == ignition_)
        return;
    ignition_ = on;
    frame_.clear();
    if (!on)
        return;
    // Powered up again: the boot loader starts afresh and waits for a whole file.
    ++counts_.Power_Cycles;
    active_ = true;
    records_.clear();
    last_payload_.clear();
    announced_length_ = 0;
}

QByteArray Sim_Boot_Loader::Image() const
{
    QByteArray image(1, char(Config.Chip_Id));
    for (const QByteArray& r : records_)
        image += r;
    return image;
}

Sim_Boot_Loader::Counts Sim_Boot_Loader::Tally() const
{
    Counts c = counts_;
    c.Records = int(records_.size());
    if (!Expected_Image.isEmpty()) {
        // Expected records not found among those taken.
        int expected = 0, previous = 0;
        const quint8 chip = quint8(Expected_Image[0]);
        for (qsizetype at = 1; at < Expected_Image.size(); ++expected) {
            const Firmware::Header h = Firmware::Decode_Header(quint8(Expected_Image[at]), chip, previous);
            previous = h.Length;
            at += 1 + h.Length + 1;
        }
        c.Missing = qMax(0, expected - c.Records);
    }
    return c;
}
