/*
 * Connects live-data decoding to the link. It holds the decoder, the message list, the status
 * handling, the dashboard and their timers, claims three sequencer instructions, and passes link,
 * status and configuration events on to them. It also serves as the decoder's steps object and
 * hands each decoding stage to the dashboard or the status handling. Configuration values are
 * copied into the decoder at construction, on each configuration change, after a configuration
 * read and before every decode. The destructor detaches itself from the decoder, the timer and the
 * sequencer.
 */
#include "monitor/Quorel_Live_Monitor.h"

#include "config/Quorel_Config_Events.h"
#include "config/Quorel_Configuration.h"
#include "core/Quorel_Owner.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"

#include <algorithm>

Live_Monitor::Live_Monitor(Link_Services& link, Config_Events& config_events, Live_Data_Record& live_data,
                           const Configuration_Class& config, const Calibration_Map& map,
                           const Temperature_Table& table, Live_Settings& averaging)
    : Timer_Cut_Off(link.Clock, "Timer_Cut_Off", 2000, true, this),
      Timer_Error(link.Clock, "Timer_Error", 2000, false, this),
      Timer_Short_Pulse(link.Clock, "Timer_Short_Pulse", 10000, false, this),
      Timer_Led_Automat(link.Clock, "Timer_Led_Automat", 500, false, this),
      Live(live_data, table, Timer_Cut_Off, averaging),
      Messages(Timer_Error),
      Status(Messages, live_data, Live.Config, Timer_Short_Pulse),
      Board(link, Live, live_data, config, map, Timer_Led_Automat),
      link_(link),
      live_data_(live_data),
      config_(config)
{
    // The cut-off watch switches itself off when it fires.
    Timer_Cut_Off.Set_Handler([this]() { Timer_Cut_Off.Set_Enabled(false); });
    // From here on, the decoder calls the step overrides below during each decode.
    Live.Set_Steps(this);

    Sequencer& seq = link_.Sequence;
    Must_Own(seq.Commands.Own(Instruction::Decode_Live_Data,
                              [this]() {
                                  // Decoded with the configuration as it is now,
                                  // whatever changed it since the last answer.
                                  Config_To_Decoder();
                                  const Frame_Exchange& frames = link_.Frames;
                                  // Rx_Length is clamped to 0..buffer size, so a negative or
                                  // oversized length still gives a valid span; the decoder reads
                                  // positions past it as zero.
                                  const int length = std::clamp(frames.Rx_Length, 0, int(frames.Rx_Frame.size()));
                                  Live.Decode_Live_Data({frames.Rx_Frame.data(), size_t(length)});
                                  // The link is given the work mode of the sample just decoded.
                                  link_.Work_Mode = live_data_.Work_Mode;
                              }),
             "instruction 51");
    // A full read of the ECU's data: noted while it runs, then flashed as
    // done. The ECU's controls are usable from then on.
    Must_Own(seq.Commands.Own(Instruction::Receiving_Data,
                              [this]() { Messages.Post_Message(Text("Error_Receiv_Data_On"), QColor(0, 255, 255)); }),
             "instruction 74");
    Must_Own(seq.Commands.Own(Instruction::Data_Received,
                              [this]() {
                                  // The "receiving" notice is dropped before the done message
                                  // flashes, so the two never show together.
                                  Messages.Drop_Message(Text("Error_Receiv_Data_On"));
                                  Messages.Flash_Message(Text("Error_Receiv_Data_Off"), QColor(0, 255, 0));
                                  // Controls are enabled only if the ECU is still connected at
                                  // that moment.
                                  link_.Enable_ECU_Controls(link_.ECU_Connected);
                              }),
             "instruction 75");

    const Link_Events* events = &link_.Events;
    connect(events, &Link_Events::Post_Status, this,
            [this](const QString& text, quint32 rgb) { Messages.Post_Message(text, QColor::fromRgb(QRgb(rgb))); });
    connect(events, &Link_Events::Drop_Status, this, [this](const QString& text) { Messages.Drop_Message(text); });
    connect(events, &Link_Events::Port_Opened, this, [this]() { Messages.Clear(); });
    // The gas mask shows 0, so no injector appears on gas. The clock is reset to 0, so the first
    // sample after reconnecting reports its frequency again even if it is unchanged.
    connect(events, &Link_Events::Disconnected, this, [this]() {
        Board.Reset_Pump_Status();
        Board.Show_Gas_Mask(0);
        Status.Link_Lost();
        Reset_CPU_Freq();
    });
    // After a configuration write the cut-off watch starts again.
    connect(events, &Link_Events::Configuration_Written, this, [this]() {
        Timer_Cut_Off.Set_Enabled(false);
        Timer_Cut_Off.Set_Enabled(true);
    });
    connect(&Live, &Live_Decoder::Live_Sample_Decoded, this, [this]() {
        // Reads the decoder's current Lambda_ON, which Config_To_Decoder keeps up to date.
        if (Live.Config.Lambda_ON)
            Board.Lambda_Sample();
    });

    connect(&Status, &Status_Handling::Pump_Refresh, &Board, &Dashboard::Pump_Refresh);
    connect(&Status, &Status_Handling::Gas_Buttons_Enabled, &Board, &Dashboard::Set_Gas_Buttons_Enabled);
    connect(&Status, &Status_Handling::Pump_Test_Start, &Board, &Dashboard::Pump_Test_Start);
    connect(&Status, &Status_Handling::Pump_Test_Result, &Board, &Dashboard::Pump_Test_Result);
    connect(&Status, &Status_Handling::Pump_Label_Hide, &Board, &Dashboard::Pump_Label_Hide);
    connect(&Status, &Status_Handling::Pumping_Started, &Board, &Dashboard::Pumping_Started);
    // Both saved flags are set together from one status report.
    connect(&Status, &Status_Handling::Data_Saved_Reported, this, [this]() {
        link_.Sequence.Data_Saved_209 = true;
        link_.Sequence.Data_Saved_211 = true;
    });
    connect(&Status, &Status_Handling::Threshold_Set, this, [this]() {
        link_.Sequence.Sensitivity_Reported_212 = true;
        Q_EMIT Threshold_Set();
    });
    connect(&Status, &Status_Handling::Errors_Rebuilt, this, &Live_Monitor::Errors_Changed);

    connect(&config_events, &Config_Events::Config_Changed, this, &Live_Monitor::Config_To_Decoder);
    // With mono injection no injector can be forced: after the ECU's
    // configuration has been read the gas buttons follow MonoInject.
    connect(&config_events, &Config_Events::Configuration_Read, this, [this]() {
        Config_To_Decoder();
        Board.Set_Gas_Buttons_Enabled(!config_.MonoInject);
    });
    Config_To_Decoder();
    // The status list's and the dashboard's texts in the selected language.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() {
        Status.Retranslate();
        Board.Retranslate();
    });
}

Live_Monitor::~Live_Monitor()
{
    // Steps, timer handler and instruction handlers all reference this object, so they are
    // detached before its members are destroyed.
    Live.Set_Steps(nullptr);
    Timer_Cut_Off.Set_Handler(nullptr);
    Sequencer& seq = link_.Sequence;
    for (int code : {Instruction::Decode_Live_Data, Instruction::Receiving_Data, Instruction::Data_Received})
        seq.Commands.Release(code);
}

void Live_Monitor::CPU_Freq_Read(int mhz)
{
    // Only a change emits: 64, then 64 again, emits once.
    if (mhz == cpu_freq_)
        return;
    cpu_freq_ = mhz;
    Q_EMIT CPU_Freq_Changed();
}

void Live_Monitor::Work_Mode_Changed(int mode) { Board.Show_Work_Mode(mode); }

void Live_Monitor::Injector_Buttons(int gas_mask) { Board.Show_Gas_Mask(gas_mask); }

void Live_Monitor::Level_Mode_Read(int level_mode) { Board.Show_Level_Mode(level_mode); }

void Live_Monitor::Status_Read(int status)
{
    // Without a link Status_Prev keeps its value, so that the first real
    // answer reports what differs.
    if (link_.ECU_Connected)
        Status.Status_Changed(status);
}

void Live_Monitor::Errors_Read(int errors) { Status.Errors_Changed(errors); }

void Live_Monitor::Info_Read(int flags, int value) { Board.Show_Info(flags, value); }

// The injector number is ignored, so every injector's petrol time goes through the same check.
void Live_Monitor::Short_Pulse_Check(int, int petrol_time) { Status.Check_Short_Pulse(petrol_time); }

void Live_Monitor::Gas_Mean_Button() { Board.Refresh_Gas_Mean_Button(); }

void Live_Monitor::Config_To_Decoder()
{
    const Configuration_Class& config = config_;
    Live_Config& live = Live.Config;
    const int old_n = live.Inject_Num;
    // An out-of-range count keeps the previous value: 0 or 10 leaves the default 4.
    if (config.Inject_Num >= 2 && config.Inject_Num <= 8)
        live.Inject_Num = config.Inject_Num;
    live.MAP_Sensor_C1 = config.MAP_Sensor_C1;
    live.MAP_Sensor_C2 = config.MAP_Sensor_C2;
    live.Lambda_ON = config.Lambda_ON;
    live.Level_Type = config.Level_Type;
    live.GF_ETALON = quint16(config.GF_ETALON);
    live.Petrol_Filter_ON = config.Petrol_Filter_ON;
    live.Petrol_Filter_Time = config.Petrol_Filter_Time;
    // The dashboard is told only when the count actually changed, so 4 after 4 does nothing.
    if (live.Inject_Num != old_n)
        Board.Inject_Num_Changed();
    // lambda_type_ holds the last type seen, so the charts reset only when the type changes.
    if (config.Lambda_Type != lambda_type_) {
        lambda_type_ = config.Lambda_Type;
        Board.Reset_Lambda_Charts();
    }
}

void Live_Monitor::Reset_CPU_Freq()
{
    cpu_freq_ = 0;
    Q_EMIT CPU_Freq_Changed();
}

void Live_Monitor::Button_ERR_ClearClick()
{
    // Without a connection the button does nothing.
    if (!link_.ECU_Connected)
        return;
    // The bit is OR-ed in, so bits already pending stay set and one Service request can carry both
    // clearing errors and changing the clock.
    link_.Sequence.Error_Clear_Bits |= Service_Bit::Clear_Errors;
    link_.Post_Request(Request::Service);
    Status.Errors_Not_Shown();
}

void Live_Monitor::Button_ERR_Change_FreqClick()
{
    if (!link_.ECU_Connected)
        return;
    // The message is posted before the request is queued.
    Messages.Post_Message(Text("Error_Transmission"), Status_Colours::Aqua);
    link_.Sequence.Error_Clear_Bits |= Service_Bit::Change_Clock;
    link_.Post_Request(Request::Service);
}
