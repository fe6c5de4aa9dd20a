/*
 * Models how the ECU reports engine speed from the simulated signal, and the confirmation flags it
 * raises after prescaler or threshold writes. Parameters_Written stamps write times, Status_Bits
 * turns those stamps into time windows, and Apply rewrites the live data's period and status words
 * in place. Apply uses Reported_RPM, which reads the threshold and prescaler from the store. Flags
 * and the idle hold appear only once Parameters_Written is called for the writes the ECU accepted.
 */
#include "sim/Quorel_Sim_RPM.h"

#include <algorithm>
#include <cmath>

namespace {
// Answer byte 4 carries the status word, byte 44 the speed's period word.
constexpr int Status_At = 4 - 2;
constexpr int Period_At = 44 - 2;
// The period word p and the speed relate as rpm = 30 000 000 / p; for example, p = 37500 gives 800
// rpm.
constexpr double Period_Scale = 30'000'000.0;

// A code the store does not hold reads as 0.
quint16 Stored(const Sim_Ecu_Store& store, quint8 code)
{
    const auto it = store.Parameters.find(code);
    return it == store.Parameters.end() ? 0 : it->second;
}
}   // namespace

int Sim_RPM_Signal::Threshold(const Sim_Ecu_Store& store)
{
    // The low ten bits map 0 .. 1023 onto 0 .. 2500 with integer division; for example, code 512
    // gives 512 * 2500 / 1023 = 1251, that is 12.51 V.
    const int code = Stored(store, 'F') & 0x03FF;
    return code * 2500 / 1023;
}

int Sim_RPM_Signal::Prescaler(const Sim_Ecu_Store& store)
{
    // The position is the high byte; anything outside 1 .. 6 becomes 0, which Reported_RPM treats
    // as no signal.
    const int position = Stored(store, '^') >> 8;
    return position >= 1 && position <= 6 ? position : 0;
}

void Sim_RPM_Signal::Parameters_Written(const std::vector<quint8>& codes, qint64 now_ms)
{
    const bool prescaler = std::find(codes.begin(), codes.end(), quint8('^')) != codes.end();
    const bool threshold = std::find(codes.begin(), codes.end(), quint8('F')) != codes.end();
    // Stamped even when confirmations are off, so Holds_Idle still works.
    if (prescaler || threshold)
        last_write_ms_ = now_ms;
    if (!Config.Confirms)
        return;
    // A threshold write raises both windows at the same moment; a prescaler write raises only the
    // saved one.
    if (prescaler || threshold)
        saved_from_ms_ = now_ms + Config.Confirm_Delay_Ms;
    if (threshold)
        threshold_from_ms_ = now_ms + Config.Confirm_Delay_Ms;
}

int Sim_RPM_Signal::Reported_RPM(double engine_rpm, const Sim_Ecu_Store& store) const
{
    const int position = Prescaler(store);
    if (Config.Fixed)
        return position == 0 ? 0 : Config.Fixed_RPM[size_t(position - 1)];
    if (position == 0 || !Counts_At(Threshold(store)))
        return 0;
    // For example, engine 800 rpm, one pulse per event and prescaler 2 give 400; only a prescaler
    // equal to Pulses_Per_Event reports the true speed.
    return int(std::lround(engine_rpm * Config.Pulses_Per_Event / position));
}

quint16 Sim_RPM_Signal::Status_Bits(qint64 now_ms) const
{
    quint16 bits = 0;
    // -1 means never written. A write at 1000 ms, with delay 150 and Flag_Ms 300, sets the bit for
    // 1150 <= now < 1450.
    auto standing = [&](qint64 from) { return from >= 0 && now_ms >= from && now_ms < from + Config.Flag_Ms; };
    if (standing(saved_from_ms_))
        bits |= Data_Saved_Bit;
    if (standing(threshold_from_ms_))
        bits |= Threshold_Set_Bit;
    return bits;
}

void Sim_RPM_Signal::Apply(QByteArray& live_data, const Sim_Ecu_Store& store, qint64 now_ms) const
{
    // Data too short to hold the period word is left unchanged.
    if (live_data.size() < Period_At + 2)
        return;
    // Both words are little-endian.
    auto word = [&](int at) { return int(quint8(live_data[at])) | int(quint8(live_data[at + 1])) << 8; };
    auto put = [&](int at, int value) {
        live_data[at] = char(value & 0xFF);
        live_data[at + 1] = char((value >> 8) & 0xFF);
    };
    const int period = word(Period_At);
    // Periods of 0 and 0xFFFF read as a standing engine.
    const double engine_rpm = period > 0 && period < 0xFFFF ? Period_Scale / period : 0.0;
    const int rpm = Reported_RPM(engine_rpm, store);
    // Below the shortest period the decoder takes, the speed reads as 8000.
    put(Period_At, rpm > 0 ? std::clamp(int(std::lround(Period_Scale / rpm)), 1, 0xFFFE) : 0xFFFF);
    // The bits are ORed in, so status bits the answer already carries stay set.
    put(Status_At, word(Status_At) | Status_Bits(now_ms));
}
