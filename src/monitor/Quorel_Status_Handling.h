#pragma once

#include "link/Quorel_Sequencer_Codes.h"

#include <QColor>
#include <QObject>
#include <QStringList>

#include <vector>

class QuorelMSG_Class;
class Quorel_Timer;
struct Live_Config;
struct Live_Data_Record;

namespace Status_Colours {
inline const QColor Red{255, 0, 0};
inline const QColor Green{0, 255, 0};
inline const QColor Aqua{0, 255, 255};
inline const QColor Fuchsia{255, 0, 255};
inline const QColor Light_Green{149, 255, 149};
} // namespace Status_Colours

// Bits of the status word.
namespace Status_Bit {
constexpr int Engine_Running = 1 << 0;
constexpr int Pressure_Normal = 1 << 1;
constexpr int Hold_Idle_To_Save = 1 << 2;
constexpr int Data_Saved = 1 << 3;
constexpr int Pressure_High = 1 << 4;
constexpr int Pressure_Drop = 1 << 5;
constexpr int Gas_Pump_On = 1 << 7;
constexpr int Pump_Test_Running = 1 << 8;
constexpr int Pump_Test_Finished = 1 << 9;
constexpr int Pump_Test_Passed = 1 << 10;
constexpr int Gas_Pumping = 1 << 11;
constexpr int Start_Pressure_End = 1 << 12;
constexpr int Sensitivity_Set = 1 << 13;
} // namespace Status_Bit

// Bits of the error word.
namespace Error_Bit {
constexpr int TempAUX1 = 1 << 0;
constexpr int PressInject = 1 << 1;
constexpr int Short_Circuit = 1 << 3;
} // namespace Error_Bit

// What the status and error words of the live data mean to the installer:
// the warnings of the status message list, the ECU's error list, the
// short-pulse warning and the flags with which requests wait for the ECU.
class Status_Handling : public QObject
{
    Q_OBJECT
public:
    static constexpr int Short_Pulse_Limit_Us = 1200;

    Status_Handling(QuorelMSG_Class& messages, Live_Data_Record& live, const Live_Config& config,
                    Quorel_Timer& timer_short_pulse);

    void Status_Changed(int word);
    void Errors_Changed(int word);
    void Check_Short_Pulse(int time_us);
    // The error list again in the selected language.
    void Retranslate() { Rebuild_Errors(last_errors_); }
    // The next error word rebuilds the list even if it is unchanged.
    void Errors_Not_Shown() { errors_shown_ = false; }
    // The link went: the engine's state is told afresh with the first
    // status after the next connection.
    void Link_Lost() { engine_told_ = -1; }

    // Lines of Memo_ERR_Current.
    const QStringList& Error_Lines() const { return error_lines_; }
    // Every error the ECU reported since start, once each, in the order it
    // first appeared; clearing the ECU's memory leaves it.
    QStringList History_Lines() const;
    bool Temperature_Valid() const { return temperature_valid_; }
    // Largest short pulse since start, 0.1 ms.
    int Largest_Short_Pulse() const { return largest_pulse_; }
    const QString& Short_Pulse_Text() const { return pulse_text_; }

Q_SIGNALS:
    void Pump_Refresh(int status);   // every word: bits 8 and 11
    void Engine_State(bool running);  // bit 0 differs from what was last told
    void Gas_Buttons_Enabled(bool on);
    void Pump_Test_Start();
    void Pump_Test_Result(bool passed);
    void Pump_Label_Hide();
    void Pumping_Started();
    void Data_Saved_Reported();       // both data-saved flags
    void Threshold_Set();
    void Errors_Rebuilt();            // Error_Lines and Temperature_Valid are new

private:
    void Rebuild_Errors(int word);
    void Drop_Short_Pulse();

    QuorelMSG_Class& messages_;
    Live_Data_Record& live_;
    const Live_Config& config_;
    Quorel_Timer& timer_short_pulse_;
    int last_errors_ = 0;
    bool errors_shown_ = false;
    QStringList error_lines_;
    std::vector<int> history_bits_;
    bool temperature_valid_ = true;
    int largest_pulse_ = 0;
    QString pulse_text_;
    int engine_told_ = -1;
};
