#pragma once

#include "sim/Quorel_Sim_Store.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <vector>

// The engine speed signal as the ECU's RPM input sees it. Its pulses reach
// `Amplitude`, the noise between them `Noise`; a pulse is counted only while
// the threshold ('F') lies below the amplitude and above the noise. The
// wire gives `Pulses_Per_Event` pulses for every event the ECU should count,
// so a prescaler ('^' byte 1, 1:1 .. 1:6) other than that one scales the
// reported speed by pulses / prescaler: exactly one prescaler is right.
struct Sim_RPM_Config
{
    int Amplitude = 1200;        // 0.01 V
    int Noise = 100;             // 0.01 V
    int Pulses_Per_Event = 1;
    // When set, the speed reported at prescaler position 1 .. 6 (index
    // 0 .. 5), 0 for no signal, whatever the threshold and the engine.
    bool Fixed = false;
    std::array<int, 6> Fixed_RPM{};
    // After a write of the prescaler or threshold the ECU reports its data
    // saved (status bit 3) and, for the threshold, the threshold set (bit
    // 13), from Confirm_Delay_Ms on for Flag_Ms.
    bool Confirms = true;
    int Confirm_Delay_Ms = 150;
    int Flag_Ms = 300;
};

class Sim_RPM_Signal
{
public:
    static constexpr quint16 Data_Saved_Bit = 0x0008;
    static constexpr quint16 Threshold_Set_Bit = 0x2000;

    Sim_RPM_Config Config;

    // The codes of a parameter write the ECU took, at now_ms.
    void Parameters_Written(const std::vector<quint8>& codes, qint64 now_ms);
    // The speed the ECU reports for the engine's true speed.
    int Reported_RPM(double engine_rpm, const Sim_Ecu_Store& store) const;
    // The installer keeps the engine at idle while an RPM assistant works:
    // for this long after each write of the prescaler or the threshold.
    static constexpr qint64 Hold_Idle_Ms = 20'000;
    bool Holds_Idle(qint64 now_ms) const { return last_write_ms_ >= 0 && now_ms - last_write_ms_ < Hold_Idle_Ms; }
    // Status bits the live data carry at now_ms.
    quint16 Status_Bits(qint64 now_ms) const;
    // The live data's speed word and status word, in place (data bytes of
    // the answer, that is answer bytes 2 onwards).
    void Apply(QByteArray& live_data, const Sim_Ecu_Store& store, qint64 now_ms) const;

    // What the store holds: threshold in 0.01 V, prescaler position 1 .. 6
    // (0 when out of the list).
    static int Threshold(const Sim_Ecu_Store& store);
    static int Prescaler(const Sim_Ecu_Store& store);
    // The prescaler and the threshold window this signal makes right.
    bool Counts_At(int threshold) const { return threshold > Config.Noise && threshold < Config.Amplitude; }

private:
    qint64 last_write_ms_ = -1;
    qint64 saved_from_ms_ = -1;
    qint64 threshold_from_ms_ = -1;
};
