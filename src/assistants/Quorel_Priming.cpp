/*
 * Sorts an engine temperature in tenths of a degree into one of six bands, each backed by its own
 * priming-time field of the configuration, and gives each band's field, parameter code and
 * caption. Priming_Table holds the state of the band dialog: whether it is open, which band is
 * highlighted and whether the temperature sensor last counted as valid. It reads the live record
 * and the configuration but writes fields only through the editor. It reports every change as a
 * signal that the form and the single value's control follow. The highlight follows the
 * temperature only while the dialog is open, and the dialog opens only with a valid sensor.
 */
#include "assistants/Quorel_Priming.h"

#include "config/Quorel_CFG_Editor.h"
#include "core/Quorel_Live_Data.h"

namespace {

using C = Configuration_Class;

// Indexed by band − 1. The order must match Captions and the rising order of Priming_Thresholds,
// or a band would show or edit another band's time.
constexpr int C::*Fields[Priming_Band_Count] = {&C::PG_PrimingTime_1, &C::PG_PrimingTime_2, &C::PG_PrimingTime_3,
                                                &C::PG_PrimingTime_4, &C::PG_PrimingTime_5, &C::PG_PrimingTime_6};
constexpr const char* Captions[Priming_Band_Count] = {"< -20", "-20 .. 0", "0 .. 20", "20 .. 40", "40 .. 60", "> 60"};

// Every lookup by band goes through this check, so band 0 or 7 gives a null field, code 0 or an
// empty caption instead of reading past the tables.
bool Band_Ok(int band) { return band >= 1 && band <= Priming_Band_Count; }

} // namespace

// Thresholds rise, so the last one exceeded is also the highest one exceeded. For example, 205
// gives t = 20, which exceeds −20 and 0 but not 20, so the band is 3. Both −205 and −199 are cut
// to −20 and −19, so −205 stays in band 1 while −199 lands in band 2.
int Priming_Band(int temp_aux1)
{
    const int t = temp_aux1 / 10;   // C++ division truncates toward zero
    int band = 1;
    for (size_t k = 0; k < Priming_Thresholds.size(); ++k)
        if (t > Priming_Thresholds[k])
            band = int(k) + 2;
    return band;
}

int Configuration_Class::*Priming_Field(int band) { return Band_Ok(band) ? Fields[band - 1] : nullptr; }

// Bands share a code in pairs. Band 4 gives (4 − 1) / 2 = 1, so its code is 'j'.
int Priming_Code(int band) { return Band_Ok(band) ? 'i' + (band - 1) / 2 : 0; }

const char* Priming_Row_Caption(int band) { return Band_Ok(band) ? Captions[band - 1] : ""; }

Priming_Table::Priming_Table(CFG_Editor& editor, const Configuration_Class& config, const Live_Data_Record& live_data)
    : editor_(editor), config_(config), live_(live_data)
{
}

bool Priming_Table::Sensor_Valid() const { return Temperature_Sensor_Valid(live_.Errors); }

void Priming_Table::Open()
{
    // A second Open, or an Open without a valid sensor, changes nothing and emits nothing.
    if (open_ || !Sensor_Valid())
        return;
    open_ = true;
    Q_EMIT Open_Changed(true);
    // Called after open_ is set, so the current band is highlighted as the dialog appears.
    Priming_Time_Now();
}

void Priming_Table::Close()
{
    if (!open_)
        return;
    open_ = false;
    // The highlight is cleared before the dialog is told to close, so a later Open starts from no
    // band.
    Set_Highlight(0);
    Q_EMIT Open_Changed(false);
}

void Priming_Table::Set_Highlight(int band)
{
    // Emits only on a real change, so repeated calls with the same band cost nothing.
    if (band == highlight_)
        return;
    highlight_ = band;
    Q_EMIT Highlight_Changed(band);
}

int Priming_Table::Priming_Time_Now()
{
    if (!Sensor_Valid()) {
        Set_Highlight(0);
        return config_.PG_PrimingTime;
    }
    const int band = Priming_Band(live_.TempAUX1);
    if (open_)
        Set_Highlight(band);
    // Priming_Band only returns 1 to 6, so the index always stays within Fields.
    return config_.*Fields[band - 1];
}

std::optional<int> Priming_Table::Refresh_Priming_Display(int captured_pumping_s)
{
    std::optional<int> shown;
    // The single value's control is disabled exactly while the sensor is valid.
    if (Sensor_Valid()) {
        // A captured time of 0 counts as none captured, and the band's time is shown instead.
        shown = captured_pumping_s != 0 ? captured_pumping_s : Priming_Time_Now();
        Q_EMIT Show_Time(*shown);
    }
    // Keeps the highlight following the temperature even when the captured time was shown, because
    // Priming_Time_Now was not called on that path.
    if (open_)
        Priming_Time_Now();
    return shown;
}

void Priming_Table::Temperature_Controls_Refresh()
{
    const bool valid = Sensor_Valid();
    if (!valid) {
        Close();
        // Emitted on every call while the sensor is invalid, not only on the change.
        Q_EMIT Show_Time(config_.PG_PrimingTime);
    }
    // last_valid_ starts at −1, so the first call always emits Sensor_Changed whichever way the
    // sensor stands.
    if (last_valid_ != int(valid)) {
        last_valid_ = int(valid);
        Q_EMIT Sensor_Changed(valid);
    }
}

void Priming_Table::Edit_Band(int band, int value)
{
    if (!Band_Ok(band))
        return;
    // The editor may store something other than value, so the signal reports what the field holds
    // afterwards.
    editor_.Edit_Int(Fields[band - 1], value);
    Q_EMIT Show_Time(config_.*Fields[band - 1]);
}
