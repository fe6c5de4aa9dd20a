#pragma once

#include "monitor/Quorel_Engine_Stop.h"
#include "monitor/Quorel_Live_Averaging.h"
#include "core/Quorel_Live_Data.h"
#include "monitor/Quorel_Live_Inputs.h"
#include "settings/Quorel_Live_Settings.h"

#include <QObject>

#include <array>
#include <span>

class Quorel_Timer;
class Temperature_Table;

// The steps that act while a sample is decoded, at their place in the
// decoding: what they change (the gas buttons, Status_Prev) is what the
// later steps read. The live monitoring takes them.
class Live_Decode_Steps
{
public:
    virtual ~Live_Decode_Steps() = default;
    virtual void CPU_Freq_Read(int mhz) = 0;               // every sample
    virtual void Work_Mode_Changed(int mode) = 0;     // became 1, 2 or 4
    virtual void Injector_Buttons(int gas_mask) = 0;  // on gas
    virtual void Level_Mode_Read(int level_mode) = 0;      // level type "SOFTWARE"
    // Compares Status with Status_Prev, then stores it.
    virtual void Status_Read(int status) = 0;
    virtual void Errors_Read(int errors) = 0;
    virtual void Info_Read(int flags, int value) = 0;
    virtual void Short_Pulse_Check(int injector, int petrol_time) = 0;   // injector 1..8, as received
    virtual void Gas_Mean_Button() = 0;               // on gas, after the means
};

// Turns an accepted live-data answer into Live_Data; the finished sample is
// announced to everything that shows or records it.
class Live_Decoder : public QObject
{
    Q_OBJECT
public:
    // Highest byte position the answer layout uses.
    static constexpr int Last_Position = 69;

    // settings: the averaging keys of the settings record, read at every decode.
    Live_Decoder(Live_Data_Record& live_data, const Temperature_Table& table, Quorel_Timer& timer_cut_off,
                 Live_Settings& settings);

    // The decode step. `answer` is the received answer (echo, data,
    // checksum); positions beyond it read as 0, so a short answer or an
    // empty buffer decodes to consistent values.
    void Decode_Live_Data(std::span<const quint8> answer);

    Live_Config Config;
    Live_Settings& Settings;
    // Without steps the decoder stores Status in Status_Prev itself.
    void Set_Steps(Live_Decode_Steps* steps) { steps_ = steps; }

    // Injector buttons 1..8 (index 0..7): down = running on gas. On gas
    // the ECU's injector mask sets them.
    std::array<bool, Live_Data_Record::Injector_Count> Gas_Button_Down{};

    const Averaging_Buffer& Petrol_Buffer(int index) const { return petrol_buffers_[index]; }
    const Averaging_Buffer& Gas_Buffer(int index) const { return gas_buffers_[index]; }

Q_SIGNALS:
    // The sample is in Live_Data: displays, recordings, indicator windows,
    // grids, assistants.
    void Live_Sample_Decoded();

private:
    void Average(int n);
    void Clear_Stopped_Engine();
    void Means();

    Live_Data_Record& live_;
    const Temperature_Table& table_;
    Live_Decode_Steps* steps_ = nullptr;
    Engine_Stop_Detector engine_stop_;
    std::array<Averaging_Buffer, Live_Data_Record::Injector_Count> petrol_buffers_{};
    std::array<Averaging_Buffer, Live_Data_Record::Injector_Count> gas_buffers_{};
    bool averaging_was_on_ = false;
};
