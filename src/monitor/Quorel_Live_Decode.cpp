/*
 * Decodes one live-data answer into the shared live record in a fixed order: clock and work mode,
 * gas mask, level mode, status and errors, injection times, sensors, then averaging, engine-stop
 * clearing and means, and last a signal to everything that shows or records the sample. The answer
 * is first copied into a zero-padded array, so any position up to Last_Position can be read. The
 * optional steps object is called at its place in that order, so what it changes is seen by the
 * later steps. The averaging buffers persist across samples and are reset on the events below.
 */
#include "monitor/Quorel_Live_Decode.h"

#include "core/Quorel_Live_Convert.h"
#include "core/Quorel_Temperature_Table.h"

namespace {

// The answer's bytes 0..Last_Position, zero beyond the received length.
struct Answer_Bytes
{
    explicit Answer_Bytes(std::span<const quint8> answer)
    {
        // Copies only as many bytes as both hold, and the rest stay zero, so a 10-byte answer
        // reads 0 at every position from 10 on.
        const size_t n = qMin(answer.size(), bytes.size());
        for (size_t i = 0; i < n; ++i)
            bytes[i] = answer[i];
    }
    quint8 operator[](int i) const { return bytes[size_t(i)]; }
    // Reads positions i and i+1. The highest word used starts at 66 and ends at 67, inside the
    // 70-byte array.
    int Word(int i) const { return Word_Value(bytes[size_t(i)], bytes[size_t(i) + 1]); }

    std::array<quint8, Live_Decoder::Last_Position + 1> bytes{};
};

// Injectors whose petrol time is read for n injectors: 1 and 2 always, 3..6
// up to n, 7 and 8 only with 8.
int Decoded_Injectors(int inject_num)
{
    // Clamped to 2..8, and then 7 reads as 6: a configured 0 reads 2 injectors, 12 reads 8.
    const int n = qBound(2, inject_num, 8);
    return n == 7 ? 6 : n;
}

}   // namespace

Live_Decoder::Live_Decoder(Live_Data_Record& live_data, const Temperature_Table& table, Quorel_Timer& timer_cut_off,
                           Live_Settings& settings)
    : Settings(settings), live_(live_data), table_(table), engine_stop_(timer_cut_off)
{
}

void Live_Decoder::Decode_Live_Data(std::span<const quint8> answer)
{
    const Answer_Bytes b(answer);
    const bool software_level = Config.Level_Type == Level_Type_Software_Text;

    // 1. Work mode and processor clock
    live_.CPU_Freq_MHz = (b[2] & 0x80) ? 8 : 64;
    if (steps_)
        steps_->CPU_Freq_Read(live_.CPU_Freq_MHz);
    // The low seven bits give the mode; bit 7 gave the clock above.
    const int mode = b[2] & 0x7F;
    // Only a change is reported, and only for the petrol, automat and gas modes; any other mode is
    // stored without a call.
    if (mode != live_.Work_Mode) {
        live_.Work_Mode = mode;
        if (steps_
            && (mode == Live_Data_Record::Mode_Petrol || mode == Live_Data_Record::Mode_Automat
                || mode == Live_Data_Record::Mode_Gas))
            steps_->Work_Mode_Changed(mode);
    }
    live_.Gas_Mask = b[3];
    const bool on_gas = live_.Work_Mode == Live_Data_Record::Mode_Gas;
    // Only on gas does the mask set the buttons (bit i for injector i+1, so a mask of 0x05 puts 1
    // and 3 down). In other modes they keep their last state, which still decides below which gas
    // times are read.
    if (on_gas) {
        for (int i = 0; i < Live_Data_Record::Injector_Count; ++i)
            Gas_Button_Down[i] = (live_.Gas_Mask >> i) & 1;
        if (steps_)
            steps_->Injector_Buttons(live_.Gas_Mask);
    }

    // 2. Level mode
    live_.Level_Mode = b[57] & 0xF0;
    if (software_level && steps_)
        steps_->Level_Mode_Read(live_.Level_Mode);

    // 3..5. Status, errors, info line
    live_.Status = b.Word(4);
    // With steps, moving Status into Status_Prev is left to them; without steps it is copied here,
    // so that the next sample is compared with this one.
    if (steps_)
        steps_->Status_Read(live_.Status);
    else
        live_.Status_Prev = live_.Status;
    live_.Errors = b.Word(6);
    if (steps_)
        steps_->Errors_Read(live_.Errors);
    live_.Info_Flags = b[8];
    live_.Info_Value = b[9];
    if (steps_)
        steps_->Info_Read(live_.Info_Flags, live_.Info_Value);

    // 6. Injection times
    live_.Petrol_Time.fill(0);
    // Both arrays are cleared first, so injectors beyond the decoded count, and gas times of
    // buttons that are up, read 0 and not the last sample's value.
    live_.Gas_Time.fill(0);
    const int injectors = Decoded_Injectors(Config.Inject_Num);
    for (int i = 0; i < injectors; ++i) {
        // Injector i+1 has its petrol time at bytes 10+2i and its gas time at 26+2i; injector 3
        // reads bytes 14–15 and 30–31.
        live_.Petrol_Time[i] = b.Word(10 + 2 * i);
        if (steps_)
            steps_->Short_Pulse_Check(i + 1, live_.Petrol_Time[i]);
        if (Gas_Button_Down[i])
            live_.Gas_Time[i] = b.Word(26 + 2 * i);
    }

    // 7..13. Factor, engine speed, sensors
    live_.Factor = on_gas ? b[62] : 0;
    live_.RPM = Period_To_RPM(b[44], b[45]);
    live_.TempAUX1 = Adc_To_Temperature(b[54], b[55], table_);
    live_.Press_Volt = Adc_To_Volt(b[52], b[53]);
    // With PRESS_Averaging the pressure comes from bytes 52–53, the same bytes as Press_Volt,
    // instead of 60–61.
    live_.PressInject = Settings.PRESS_Averaging
                            ? Adc_To_Pressure(b[52], b[53], Config.MAP_Sensor_C1, Config.MAP_Sensor_C2)
                            : Adc_To_Pressure(b[60], b[61], Config.MAP_Sensor_C1, Config.MAP_Sensor_C2);
    // A 10-bit value, since the high nibble of byte 57 holds Level_Mode: 56 = 0x34 and 57 = 0x12
    // give 52 + 2·256 = 564.
    live_.Level = b[56] + 256 * (b[57] & 3);
    live_.Lambda = Adc_To_Volt(b[48], b[49]);
    live_.Power = Adc_To_Power(b[46], b[47]);
    live_.Pump_Value = b[63];
    // The word at 64 is the high half of the 32-bit counter.
    live_.Level_Counter = (quint32(b.Word(64)) << 16) | quint32(b.Word(66));

    // 14. Averaging
    if (Settings.GEN_Averaging) {
        // Buffers are cleared only when averaging switches from off to on, so old samples from
        // before it was switched off do not enter the new averages.
        if (!averaging_was_on_) {
            for (auto& buffer : petrol_buffers_)
                buffer.Reset();
            for (auto& buffer : gas_buffers_)
                buffer.Reset();
        }
        Average(Settings.Averaging_Num());
    } else {
        live_.Petrol_Time_Avg = live_.Petrol_Time;
        live_.Gas_Time_Avg = live_.Gas_Time;
    }
    // Remembered so that the next decode can detect the off-to-on switch.
    averaging_was_on_ = Settings.GEN_Averaging;

    // 15. Engine stop
    if (engine_stop_.Check(live_.Petrol_Time))
        Clear_Stopped_Engine();

    // 16. Means
    Means();

    // 17..23. Everything that shows or records the sample
    Q_EMIT Live_Sample_Decoded();
}

void Live_Decoder::Average(int n)
{
    for (int i = 0; i < Live_Data_Record::Injector_Count; ++i)
        live_.Petrol_Time_Avg[i] = petrol_buffers_[i].Step(live_.Petrol_Time[i], n);
    // Injectors whose button is up restart their gas buffer on every sample, so their average
    // starts from fresh samples once the button goes down.
    if (live_.Work_Mode == Live_Data_Record::Mode_Gas) {
        for (int i = 0; i < Live_Data_Record::Injector_Count; ++i) {
            if (!Gas_Button_Down[i])
                gas_buffers_[i].Reset();
            live_.Gas_Time_Avg[i] = gas_buffers_[i].Step(live_.Gas_Time[i], n);
        }
    } else {
        // Off gas, the averages copy the raw gas times and every gas buffer is emptied, so a
        // return to gas averages only new samples.
        live_.Gas_Time_Avg = live_.Gas_Time;
        for (auto& buffer : gas_buffers_)
            buffer.Reset();
    }
}

void Live_Decoder::Clear_Stopped_Engine()
{
    // Raw times, averaged times and every buffer are cleared, so a stopped engine shows zeros and
    // averaging starts again from new samples.
    live_.Petrol_Time.fill(0);
    live_.Gas_Time.fill(0);
    live_.Petrol_Time_Avg.fill(0);
    live_.Gas_Time_Avg.fill(0);
    for (auto& buffer : petrol_buffers_)
        buffer.Reset();
    for (auto& buffer : gas_buffers_)
        buffer.Reset();
}

void Live_Decoder::Means()
{
    qint64 sum = 0;
    int k = 0;
    // Only nonzero times count. Times 1000, 1200, 0, … give 2200/2 = 1100 and Mean10 110. If every
    // time is 0, the mean is 0 and no division by zero takes place.
    for (qint32 t : live_.Petrol_Time) {
        sum += t;
        k += t != 0;
    }
    live_.Petrol_Mean = k > 0 ? qint32(sum / k) : 0;
    live_.Petrol_Mean10 = quint16(live_.Petrol_Mean / 10);

    if (live_.Work_Mode == Live_Data_Record::Mode_Gas) {
        sum = 0;
        k = 0;
        for (int i = 0; i < Live_Data_Record::Injector_Count; ++i) {
            sum += live_.Gas_Time[i];
            // The sum takes all gas times, but gas times of buttons that are up were left at 0
            // above. The divisor counts only buttons that are down with a nonzero time.
            k += Gas_Button_Down[i] && live_.Gas_Time[i] != 0;
        }
        live_.Gas_Mean = k > 0 ? qint32(sum / k) : 0;
        // Called after Gas_Mean is set but before Gas_Mean10 is set.
        if (steps_)
            steps_->Gas_Mean_Button();
        live_.Gas_Mean10 = quint16(live_.Gas_Mean / 10);
    } else {
        live_.Gas_Mean = 0;
        live_.Gas_Mean10 = 0;
        // Clears the gas averages that Average copied from the raw times when not on gas.
        live_.Gas_Time_Avg.fill(0);
    }
}
