#pragma once

#include "config/Quorel_Configuration.h"

#include <QObject>

#include <array>
#include <optional>

class CFG_Editor;
struct Live_Data_Record;

// The priming time by engine temperature: six bands, edited in their own
// dialog, sent as codes 'i' (bands 1, 2), 'j' (3, 4) and 'k' (5, 6).

inline constexpr int Priming_Band_Count = 6;
// Whole degrees; band b + 1 begins above threshold b.
inline constexpr std::array<int, 5> Priming_Thresholds = {-20, 0, 20, 40, 60};

// Band 1 .. 6 of a temperature in 0.1 °C: whole degrees truncated toward
// zero, then the last threshold exceeded decides.
int Priming_Band(int temp_aux1);
// The field, parameter code and row caption of band 1 .. 6.
int Configuration_Class::*Priming_Field(int band);
int Priming_Code(int band);
const char* Priming_Row_Caption(int band);

class Priming_Table : public QObject
{
    Q_OBJECT
public:
    Priming_Table(CFG_Editor& editor, const Configuration_Class& config, const Live_Data_Record& live_data);

    // The dialog and its toggle button (down while open).
    bool Is_Open() const { return open_; }
    void Open();
    void Close();
    void Toggle() { open_ ? Close() : Open(); }

    bool Sensor_Valid() const;
    // Seconds the ECU primes now: the single value without a valid sensor,
    // else the value of the temperature's band, whose spin edit is
    // highlighted while the dialog is open.
    int Priming_Time_Now();
    // Band highlighted in the dialog, 0 for none.
    int Highlighted_Band() const { return highlight_; }

    // Each live-data decode: with the single value's control disabled (a
    // valid sensor), the time it shows: the captured gas pumping time once
    // there is one, else the time of now. Nothing while it is enabled.
    std::optional<int> Refresh_Priming_Display(int captured_pumping_s);
    // After each rebuild of the error list: an invalid sensor closes the
    // dialog; the controls follow the sensor.
    void Temperature_Controls_Refresh();

    // A spin edit of the dialog stepped: the band's field, sent as its code.
    void Edit_Band(int band, int value);

Q_SIGNALS:
    void Open_Changed(bool open);
    void Highlight_Changed(int band);
    // The single value's control shows seconds (until the next decode).
    void Show_Time(int seconds);
    void Sensor_Changed(bool valid);

private:
    void Set_Highlight(int band);

    CFG_Editor& editor_;
    const Configuration_Class& config_;
    const Live_Data_Record& live_;
    bool open_ = false;
    int highlight_ = 0;
    int last_valid_ = -1;
};
