#pragma once

#include "core/Quorel_Timer.h"
#include "monitor/Quorel_Dashboard.h"
#include "monitor/Quorel_Live_Decode.h"
#include "monitor/Quorel_Status_Handling.h"
#include "monitor/Quorel_Status_Messages.h"

#include <QObject>

#include <memory>

class Calibration_Map;
class Config_Events;
class Configuration_Class;
class Link_Services;
class Temperature_Table;
class Texts_Listener;
struct Live_Data_Record;

// The live monitoring behind the General and Errors pages: the decoding of
// the live data (instruction 51), the status message list, the status and
// error handling and the dashboard, with their timers.
class Live_Monitor : public QObject, public Live_Decode_Steps
{
    Q_OBJECT
public:
    // averaging: the settings record's averaging keys.
    Live_Monitor(Link_Services& link, Config_Events& config_events, Live_Data_Record& live_data,
                 const Configuration_Class& config, const Calibration_Map& map, const Temperature_Table& table,
                 Live_Settings& averaging);
    ~Live_Monitor() override;

    // Service requests of the Errors page; both only queue while the link is up.
    void Button_ERR_ClearClick();
    void Button_ERR_Change_FreqClick();
    // Copies what the decoding reads from the configuration record.
    void Config_To_Decoder();

    // Processor clock the ECU reported, 0 before the first answer.
    int CPU_Freq_MHz() const { return cpu_freq_; }
    void Reset_CPU_Freq();

    Quorel_Timer Timer_Cut_Off;
    Quorel_Timer Timer_Error;
    Quorel_Timer Timer_Short_Pulse;
    Quorel_Timer Timer_Led_Automat;

    Live_Decoder Live;
    QuorelMSG_Class Messages;
    Status_Handling Status;
    Dashboard Board;

Q_SIGNALS:
    void Errors_Changed();
    void CPU_Freq_Changed();
    // The ECU reported its RPM sensitivity threshold set.
    void Threshold_Set();

private:
    // The decoding's steps; the decoder calls them through its interface.
    void CPU_Freq_Read(int mhz) override;
    void Work_Mode_Changed(int mode) override;
    void Injector_Buttons(int gas_mask) override;
    void Level_Mode_Read(int level_mode) override;
    void Status_Read(int status) override;
    void Errors_Read(int errors) override;
    void Info_Read(int flags, int value) override;
    void Short_Pulse_Check(int injector, int petrol_time) override;
    void Gas_Mean_Button() override;

    Link_Services& link_;
    Live_Data_Record& live_data_;
    const Configuration_Class& config_;
    int cpu_freq_ = 0;
    QString lambda_type_;
    std::unique_ptr<Texts_Listener> texts_listener_;
};
