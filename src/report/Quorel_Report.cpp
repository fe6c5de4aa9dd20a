#include "report/Quorel_Report.h"

#include "assistants/Quorel_Priming.h"
#include "calibration/Quorel_Calibration_Editor.h"
#include "calibration/Quorel_Calibration_Map.h"
#include "calibration/Quorel_Factor_Grids.h"
#include "config/Quorel_CFG_Editor.h"
#include "config/Quorel_CFG_Rows.h"
#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Config_Pairs.h"
#include "config/Quorel_Config_Texts.h"
#include "config/Quorel_Configuration.h"
#include "config/Quorel_Version.h"
#include "core/Quorel_Atomic_Save.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using C = Configuration_Class;

// ---------------------------------------------------------------- texts

QString T(const char* key, const char* fallback = nullptr)
{
    return Caption_Text(QLatin1String(key), fallback ? QString::fromUtf8(fallback) : QString());
}

QString On_Off(bool on) { return on ? T("On", "On") : T("Off", "Off"); }

// A unit key of the language table, or a unit written as it stands.
QString Unit_Text(const QString& key)
{
    if (key.isEmpty())
        return QString();
    if (key == QLatin1String("Bar_Per_Volt"))
        return T("Dim_Bar_Long", "bar") + QLatin1Char('/') + T("Dim_Volt_Short", "v");
    if (!key.startsWith(QLatin1String("Dim_")))
        return key;
    return Caption_Text(key, QString());
}

// ---------------------------------------------------------------- the controls of the row table

enum class Way
{
    Value,     // the field as the tab's box shows it
    Caption,   // a label inside the row: its text
    Skip,      // buttons and live values
};

struct Control_Unit
{
    const char* Name;
    Way How;
    const char* Unit;   // a "Dim_" key, "Bar_Per_Volt", a literal, or ""
};

// Every control of the row table, how the report shows it and its unit.
constexpr Control_Unit Control_Units[] = {
    // RPM source
    {"ComboBox_CFG_RPM_Divider", Way::Value, ""},
    {"UpDown_CFG_RPM_Sensitiv", Way::Value, "Dim_Volt_Short"},
    {"Button_CFG_RPM_set", Way::Skip, ""},
    {"Button_CFG_RPM_Scaler", Way::Skip, ""},
    {"CheckBox_CFG_RPM_Virtual_ON", Way::Value, ""},
    {"CheckBox_CFG_RPM_AutoFilter_ON", Way::Value, ""},
    {"UpDown_CFG_RPM_Filter", Way::Value, "Dim_MS_Short"},
    // petrol to gas
    {"CheckBox_CFG_PG_DualFuelInject_ON", Way::Value, ""},
    {"UpDown_CFG_PG_PressInject", Way::Value, "Dim_Bar_Long"},
    {"UpDown_CFG_PG_RPM", Way::Value, "Dim_RPM_Short"},
    {"UpDown_CFG_PG_Time", Way::Value, "Dim_Sec_Long"},
    {"UpDown_CFG_PG_Delay", Way::Value, "Dim_Sec_Long"},
    {"UpDown_CFG_PG_PrimingTime", Way::Value, "Dim_Sec_Long"},
    {"Button_CFG_PG_PrimingTime", Way::Skip, ""},
    {"CheckBox_CFG_PG_GAS_Accident_ON", Way::Value, ""},
    {"UpDown_CFG_PG_GAS_Accident_Num", Way::Value, ""},
    // the ECU's counter: with the ECU's facts
    {"Edit_CFG_PG_GAS_Accident_Cnt", Way::Skip, ""},
    {"Button_CFG_PG_GAS_Accident_Clr", Way::Skip, ""},
    {"CheckBox_CFG_PG_GAS_Hot_Engine_ON", Way::Value, ""},
    // gas to petrol
    {"CheckBox_CFG_GP_Buzzer_ON", Way::Value, ""},
    {"CheckBox_CFG_GP_PressMore_ON", Way::Value, ""},
    {"UpDown_CFG_GP_PressMore", Way::Value, "Dim_Bar_Long"},
    {"CheckBox_CFG_GP_PressLess_ON", Way::Value, ""},
    {"UpDown_CFG_GP_PressLess", Way::Value, "Dim_Bar_Long"},
    {"UpDown_CFG_GP_Time", Way::Value, "Dim_Sec_Long"},
    {"CheckBox_CFG_GP_PressLow_ON", Way::Value, ""},
    {"UpDown_CFG_GP_PressDrop", Way::Value, "Dim_Bar_Long"},
    {"UpDown_CFG_GP_PressRise", Way::Value, "Dim_Bar_Long"},
    {"UpDown_CFG_GP_PressInit", Way::Value, "Dim_Bar_Long"},
    {"UpDown_CFG_GP_MinPetTime", Way::Value, "Dim_Sec_Long"},
    {"UpDown_CFG_GP_MinGasTime", Way::Value, "Dim_Sec_Long"},
    {"UpDown_CFG_GP_MaxPetTime", Way::Value, "Dim_Sec_Long"},
    {"UpDown_CFG_GP_StoreInterval", Way::Value, "Dim_Sec_Long"},
    {"UpDown_CFG_GP_BackStepNum", Way::Value, ""},
    // temporary switching and dual fuel
    {"CheckBox_CFG_GPG_RPM_Temp_ON", Way::Value, ""},
    {"UpDown_CFG_GPG_RPM_Petrol", Way::Value, "Dim_RPM_Short"},
    {"UpDown_CFG_GPG_RPM_Gas", Way::Value, "Dim_RPM_Short"},
    {"CheckBox_CFG_GPG_RPM_Idle_ON", Way::Value, ""},
    {"UpDown_CFG_GPG_RPM_Idle", Way::Value, "Dim_RPM_Short"},
    {"CheckBox_CFG_GPG_CutOff_Cycles_ON", Way::Value, ""},
    {"UpDown_CFG_GPG_CutOff_Cycles", Way::Value, ""},
    {"CheckBox_CFG_GPG_2Fuel_ON", Way::Value, ""},
    // degrees below minor 19, seconds of delay from 19 on
    {"UpDown_CFG_GPG_2Fuel_Temp", Way::Value, "Dim_Degree_Short"},
    {"UpDown_CFG_GPG_2Fuel_Period", Way::Value, "Dim_Sec_Long"},
    {"UpDown_CFG_GPG_2Fuel_RPM_1", Way::Value, "Dim_RPM_Short"},
    {"UpDown_CFG_GPG_2Fuel_RPM_2", Way::Value, "Dim_RPM_Short"},
    {"UpDown_CFG_GPG_2Fuel_Petrol_1", Way::Value, "Dim_MS_Short"},
    {"UpDown_CFG_GPG_2Fuel_Petrol_2", Way::Value, "Dim_MS_Short"},
    {"UpDown_CFG_GPG_2Fuel_Time_11", Way::Value, "Dim_Sec_Long"},
    {"UpDown_CFG_GPG_2Fuel_Time_12", Way::Value, "Dim_Sec_Long"},
    {"UpDown_CFG_GPG_2Fuel_Time_21", Way::Value, "Dim_Sec_Long"},
    {"UpDown_CFG_GPG_2Fuel_Time_22", Way::Value, "Dim_Sec_Long"},
    // gas injectors
    {"ComboBox_CFG_Inject_Type", Way::Value, ""},
    {"UpDown_CFG_Inject_Num", Way::Value, ""},
    {"UpDown_CFG_Inject_Range", Way::Value, "Dim_MS_Short"},
    {"UpDown_CFG_Inject_Start", Way::Value, "Dim_MKS_Short"},
    {"UpDown_CFG_Inject_Duty", Way::Value, "%"},
    {"UpDown_CFG_Inject_Period", Way::Value, "Dim_kHz_Short"},
    {"CheckBox_CFG_Inject_Delay_ON", Way::Value, ""},
    {"UpDown_CFG_Inject_Delay", Way::Value, "Dim_MS_Short"},
    // petrol injection
    {"CheckBox_CFG_Polarity_Pulse_Plus", Way::Value, ""},
    {"CheckBox_CFG_Polarity_Pulse_Minus", Way::Skip, ""},   // the plus box tells both
    {"Label_CFG_Polarity_Picture", Way::Skip, ""},
    {"RadioButton_CFG_SequentInjection", Way::Value, ""},
    {"RadioButton_CFG_NoSequentInjection", Way::Value, ""},
    {"RadioButton_CFG_MonoInjection", Way::Value, ""},
    {"CheckBox_CFG_Petrol_Filter_ON", Way::Value, ""},
    {"UpDown_CFG_Petrol_Filter_Time", Way::Value, "Dim_MS_Short"},
    {"UpDown_CFG_Petrol_Filter_Factor", Way::Value, ""},
    {"CheckBox_CFG_Petrol_Pass_ON", Way::Value, ""},
    {"CheckBox_CFG_MAZDA_Mode_ON", Way::Value, ""},
    {"UpDown_CFG_MAZDA_Mode_Factor", Way::Value, ""},
    {"Button_Inject_Detect", Way::Skip, ""},
    // gas pump
    {"ComboBox_CFG_Pump_Type", Way::Value, ""},
    {"CheckBox_CFG_Pump_Dry_Test_ON", Way::Value, ""},
    {"UpDown_CFG_Pump_MeasureDelay", Way::Value, "Dim_MS_Short"},
    {"UpDown_CFG_Pump_PressRise", Way::Value, "Dim_Bar_Long"},
    {"UpDown_CFG_Pump_Time", Way::Value, "Dim_Sec_Long"},
    {"CheckBox_CFG_Pump_Hydr_Cond_ON", Way::Value, ""},
    {"UpDown_CFG_Pump_Hydr_Cond_Time_On", Way::Value, "Dim_Sec_Long"},
    {"UpDown_CFG_Pump_Hydr_Cond_Time_Off", Way::Value, "Dim_Sec_Long"},
    // gas level sensor
    {"ComboBox_CFG_Level_Type", Way::Value, ""},
    {"Label_CFG_Level_Mode", Way::Skip, ""},   // the ECU's live level mode
    {"CheckBox_CFG_Level_Invert", Way::Value, ""},
    {"Label_CFG_Level_90_ON", Way::Caption, ""},
    {"CheckBox_CFG_Level_90", Way::Value, ""},
    {"UpDown_CFG_Level_Etalon", Way::Value, ""},
    {"Button_CFG_LevelSensor_Set", Way::Skip, ""},
    {"Button_CFG_LevelSensor_Clr", Way::Skip, ""},
    {"CheckBox_CFG_Level_Buzzer_ON", Way::Value, ""},
    {"TrackBar_CFG_Level1", Way::Value, "Dim_Volt_Short"},
    {"TrackBar_CFG_Level2", Way::Value, "Dim_Volt_Short"},
    {"TrackBar_CFG_Level3", Way::Value, "Dim_Volt_Short"},
    {"TrackBar_CFG_Level4", Way::Value, "Dim_Volt_Short"},
    {"TrackBar_CFG_Level5", Way::Value, "Dim_Volt_Short"},
    {"Label_CFG_Level1_Volt", Way::Skip, ""},   // the slider's value in volts already
    {"Label_CFG_Level2_Volt", Way::Skip, ""},
    {"Label_CFG_Level3_Volt", Way::Skip, ""},
    {"Label_CFG_Level4_Volt", Way::Skip, ""},
    {"Label_CFG_Level5_Volt", Way::Skip, ""},
    {"Edit_CFG_Level_Current", Way::Skip, ""},
    {"Edit_CFG_Level0", Way::Skip, ""},
    {"Panel_CFG_Led_Mimic", Way::Skip, ""},
    {"Image_CFG_Level_Sensor_Current", Way::Skip, ""},
    // pressure sensor
    {"ComboBox_CFG_Press_Type", Way::Value, ""},
    {"RadioButton_CFG_Press_Absolute", Way::Value, ""},
    {"RadioButton_CFG_Press_Relative", Way::Value, ""},
    {"Edit_CFG_Press_Volt", Way::Skip, ""},
    {"UpDown_CFG_MAP_Sensor_C1", Way::Value, "Bar_Per_Volt"},
    {"UpDown_CFG_MAP_Sensor_C2", Way::Value, "Dim_Bar_Long"},
    {"Edit_CFG_Press_Bar", Way::Skip, ""},
    {"Edit_CFG_Press_Aver_Freq", Way::Value, "Dim_MS_Short"},
    // lambda sensor
    {"CheckBox_CFG_Lambda_ON", Way::Value, ""},
    {"ComboBox_CFG_Lambda_Type", Way::Value, ""},
};

const Control_Unit* Find_Control(const char* name)
{
    for (const Control_Unit& c : Control_Units)
        if (qstrcmp(c.Name, name) == 0)
            return &c;
    return nullptr;
}

bool Is(const CFG_Control& control, const char* name) { return qstrcmp(control.Name, name) == 0; }

// The list field a list box edits.
const QString& List_Value(const C& config, Option_List list)
{
    switch (list) {
    case Option_List::RPM_Divider: return config.RPM_Divider;
    case Option_List::Inject_Type: return config.Inject_Type;
    case Option_List::Pump_Type: return config.Pump_Type;
    case Option_List::Level_Type: return config.Level_Type;
    case Option_List::MAP_Sensor_Type: return config.MAP_Sensor_Type;
    case Option_List::Lambda_Type: break;
    }
    return config.Lambda_Type;
}

// A number as the control's spin box shows it after the full show step.
QString Number_Text(const CFG_Control& control, int value)
{
    if (control.Divisor == 1 && control.Decimals == 0 && !control.Whole_Tenths)
        return QString::number(value);
    const int shown = control.Whole_Tenths ? value / 10 * 10 : value;
    // The RPM threshold and filter show their shortest form always.
    const bool shortest = control.Number == &C::RPM_Sensitiv || control.Number == &C::RPM_Filter;
    return Decimal_Text(double(shown) / control.Divisor, control.Decimals, shortest);
}

struct Shown_Part
{
    QString Text;
    QString Unit_Key;
    bool Caption = false;   // a label inside the row
};

// The text of one control, nothing for a control the report leaves out.
std::optional<Shown_Part> Control_Text(const CFG_Control& control, const C& config)
{
    const Control_Unit* unit = Find_Control(control.Name);
    if (!unit || unit->How == Way::Skip)
        return std::nullopt;
    Shown_Part part;
    part.Unit_Key = QLatin1String(unit->Unit);
    if (unit->How == Way::Caption) {
        part.Caption = true;
        part.Text = Caption_Text(QLatin1String(control.Name), QLatin1String(control.Name));
        return part;
    }
    const int version = config.Version_Number;
    if (Is(control, "UpDown_CFG_GPG_2Fuel_Temp")) {
        part.Text = QString::number(config.*Two_Fuel_Temperature_Field(version));
        if (Version_Has_2Fuel_Delay(version))
            part.Unit_Key = QStringLiteral("Dim_Sec_Long");
    } else if (Is(control, "UpDown_CFG_Inject_Duty")) {
        part.Text = QString::number(Inject_Duty_Percent(config.Inject_Duty, config.Inject_Period));
    } else if (Is(control, "UpDown_CFG_Inject_Period")) {
        part.Text = Frequency_Text(config.Inject_Period);
    } else if (Is(control, "UpDown_CFG_Inject_Delay")) {
        part.Text = Decimal_Text(Inject_Delay_Shown(config) / 1000.0, 1, false);
    } else if (Is(control, "CheckBox_CFG_Polarity_Pulse_Plus")) {
        part.Text = config.Polarity_Pulse_ON ? QStringLiteral("+") : QStringLiteral("-");
    } else if (Is(control, "RadioButton_CFG_SequentInjection")) {
        part.Text = On_Off(Injection_Mode_Of(config) == Injection_Mode::Sequential);
    } else if (Is(control, "RadioButton_CFG_NoSequentInjection")) {
        part.Text = On_Off(Injection_Mode_Of(config) == Injection_Mode::Non_Sequential);
    } else if (Is(control, "RadioButton_CFG_MonoInjection")) {
        part.Text = On_Off(Injection_Mode_Of(config) == Injection_Mode::Mono);
    } else if (Is(control, "RadioButton_CFG_Press_Absolute")) {
        part.Text = On_Off(config.MAP_Sensor_C2_Absolute);
    } else if (Is(control, "RadioButton_CFG_Press_Relative")) {
        part.Text = On_Off(!config.MAP_Sensor_C2_Absolute);
    } else if (Is(control, "UpDown_CFG_Level_Etalon")) {
        part.Text = Decimal_Text(Level_Reference_Of(config.GF_ETALON) / 10.0, 1, false);
    } else if (Is(control, "UpDown_CFG_MAP_Sensor_C2")) {
        // subtracted: shown negative
        part.Text = Decimal_Text(-config.MAP_Sensor_C2 / 1000.0, 3, false);
    } else if (QByteArray(control.Name).startsWith("TrackBar_CFG_Level") && control.Number) {
        part.Text = Level_Threshold_Volts(config.*control.Number);
    } else {
        switch (control.Kind) {
        case CFG_Control_Kind::Number:
            part.Text = Number_Text(control, config.*control.Number);
            break;
        case CFG_Control_Kind::Flag: part.Text = On_Off(config.*control.Flag); break;
        case CFG_Control_Kind::List: part.Text = List_Value(config, control.List); break;
        case CFG_Control_Kind::Display:
            if (!control.Number)
                return std::nullopt;
            part.Text = QString::number(config.*control.Number);
            break;
        case CFG_Control_Kind::Form:
        case CFG_Control_Kind::None: return std::nullopt;
        }
    }
    return part;
}

bool Is_Number(const QString& text)
{
    bool ok = false;
    QLocale::system().toDouble(text, &ok);
    if (!ok)
        QLocale::c().toDouble(text, &ok);
    return ok;
}

// A row of the table: its caption and its controls' parts.
std::optional<Report_Row> Table_Row(const CFG_Row& row, const C& config, const CFG_Enabling& rules)
{
    Report_Row out;
    QString caption_key = QLatin1String(row.Label);
    const int version = config.Version_Number;
    if (row.Other_Caption
        && ((qstrcmp(row.Label, "Label_CFG_GP_PressInit") == 0 && Version_Has_Restart_Press_Drop(version))
            || (qstrcmp(row.Label, "Label_CFG_GPG_2Fuel_Temp") == 0 && Version_Has_2Fuel_Delay(version))))
        caption_key = QLatin1String(row.Other_Caption);
    out.Caption = Caption_Text(caption_key, row.Fallback ? QLatin1String(row.Fallback) : caption_key);
    bool any_value = false;
    bool last_numbers = false;   // the last part holds numbers only
    QString last_unit;
    for (const CFG_Control& control : row.Controls) {
        if (control.Kind == CFG_Control_Kind::None)
            continue;
        const std::optional<Shown_Part> shown = Control_Text(control, config);
        if (!shown)
            continue;
        Report_Part part;
        part.Text = shown->Text;
        part.Enabled = control.Rule == nullptr || rules.*control.Rule;
        // Two numbers of one row side by side share their unit.
        const bool number = !shown->Caption && Is_Number(part.Text);
        if (!out.Parts.empty() && number && last_numbers && shown->Unit_Key == last_unit && !last_unit.isEmpty()) {
            out.Parts.back().Text += QStringLiteral(" / ") + part.Text;
            out.Parts.back().Enabled = out.Parts.back().Enabled && part.Enabled;
            continue;
        }
        if (!out.Parts.empty() && !last_unit.isEmpty())
            out.Parts.back().Text += QLatin1Char(' ') + Unit_Text(last_unit);
        out.Parts.push_back(part);
        last_numbers = number;
        last_unit = shown->Caption ? QString() : shown->Unit_Key;
        any_value = any_value || !shown->Caption;
    }
    if (!any_value)
        return std::nullopt;
    out.Unit = Unit_Text(last_unit);
    return out;
}

// The priming time of each temperature band, under the priming time.
void Add_Priming_Rows(Report_Group& group, const C& config, bool sensor_valid)
{
    Report_Row head;
    head.Caption = T("Form_TMP", "Priming time setting");
    head.Indented = true;
    group.Rows.push_back(head);
    for (int band = 1; band <= Priming_Band_Count; ++band) {
        Report_Row row;
        row.Caption = QString::fromUtf8(Priming_Row_Caption(band)) + QLatin1Char(' ') + T("Dim_Degree_Short", "");
        row.Indented = true;
        row.Parts.push_back({QString::number(config.*Priming_Field(band)), sensor_valid});
        row.Unit = T("Dim_Sec_Long", "sec");
        group.Rows.push_back(row);
    }
}

Report_Row Text_Row(const char* key, const char* fallback, const QString& value, bool wrapped = true)
{
    Report_Row row;
    row.Caption = T(key, fallback);
    row.Parts.push_back({value, true});
    row.Wrapped = wrapped;
    return row;
}

Report_Row Value_Row(const char* key, const char* fallback, const QString& value, const QString& unit)
{
    Report_Row row = Text_Row(key, fallback, value, false);
    row.Unit = unit;
    return row;
}

} // namespace

Report_Unit Report_Unit_Of(const char* control_name)
{
    Report_Unit unit;
    const Control_Unit* found = Find_Control(control_name);
    if (!found)
        return unit;
    unit.Listed = true;
    unit.Shown = found->How != Way::Skip;
    unit.Unit_Key = QLatin1String(found->Unit);
    return unit;
}

std::vector<Report_Group> Report_Configuration(const Configuration_Class& config, const Report_Facts& facts)
{
    const CFG_Enabling rules = Enabling_Rules(config, facts.Temperature_Sensor_Valid);
    std::vector<Report_Group> groups;
    for (const CFG_Group& table : CFG_Groups()) {
        Report_Group group;
        group.Title = Caption_Text(QLatin1String(table.Name), QLatin1String(table.Name));
        for (const CFG_Row& row : table.Rows) {
            // The level sensor's row or the software level's, by the type.
            if ((row.Level == CFG_Row_Level::Sensor && rules.Level_Software)
                || (row.Level == CFG_Row_Level::Software && !rules.Level_Software))
                continue;
            if (std::optional<Report_Row> shown = Table_Row(row, config, rules))
                group.Rows.push_back(std::move(*shown));
            if (qstrcmp(row.Label, "Label_CFG_PG_PrimingTime") == 0)
                Add_Priming_Rows(group, config, rules.Priming_Table);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<Report_Group> Report_Client(const Configuration_Class& config, const Report_Facts& facts)
{
    std::vector<Report_Group> groups;
    const QString hours = T("Dim_Hour_Short", "h");

    Report_Group car{T("GroupBox_CFG_Car", "Car"), {}};
    car.Rows.push_back(Text_Row("Label_CFG_Car_Num", "Number", facts.Car_Num));
    car.Rows.push_back(Text_Row("Label_CFG_Car_Model", "Model", config.Car_Model));
    car.Rows.push_back(Text_Row("Label_CFG_Car_Engine", "Engine", config.Car_Engine));
    car.Rows.push_back(Text_Row("Label_CFG_Car_Injectors", "Injectors", config.Inject_Type));
    groups.push_back(std::move(car));

    Report_Group owner{T("GroupBox_CFG_Owner", "Owner"), {}};
    owner.Rows.push_back(Text_Row("Label_CFG_Owner_Name", "Name", config.User_Name));
    owner.Rows.push_back(Text_Row("Label_CFG_Owner_Phone", "Phone", config.User_Phone));
    owner.Rows.push_back(Text_Row("Label_CFG_Owner_Address", "Address", config.User_Address));
    groups.push_back(std::move(owner));

    Report_Group dates{T("GroupBox_CFG_Car_Date", "Dates"), {}};
    dates.Rows.push_back(Text_Row("Label_CFG_Car_Date_Mounting", "Installed", config.Date_Mounting));
    dates.Rows.push_back(Text_Row("Label_CFG_Car_Date_Save", "Saved", config.Date_Save));
    dates.Rows.push_back(Text_Row("Report_Made", "Report made", facts.Made));
    groups.push_back(std::move(dates));

    const QString ecu_only = T("Report_ECU_Only", "not known: only the connected ECU holds it");
    Report_Group ecu{T("Report_ECU", "Gas ECU"), {}};
    ecu.Rows.push_back(Text_Row("Report_ECU_Model", "ECU model", config.Program_Name));
    ecu.Rows.push_back(Text_Row("Report_Firmware_Version", "Firmware version", config.Program_Version));
    ecu.Rows.push_back(Text_Row("Report_Firmware_Date", "Firmware date", config.Program_Date));
    ecu.Rows.push_back(Value_Row("Label_About_Work_Gas", "Running on gas", Hours_Text(config.Work_Gas), hours));
    ecu.Rows.push_back(
        Value_Row("Label_About_Work_Petrol", "Running on petrol", Hours_Text(config.Work_Petrol), hours));
    ecu.Rows.push_back(Text_Row("Label_CFG_PG_GAS_Accident_Cnt", "Emergency starts used",
                                facts.ECU_Known ? QString::number(facts.Gas_Accident_Cnt) : ecu_only));
    groups.push_back(std::move(ecu));

    Report_Group service{T("GroupBox_CFG_Service_Time", "Service time"), {}};
    if (facts.ECU_Known) {
        const QLocale locale = QLocale::system();
        service.Rows.push_back(Value_Row("Label_CFG_ST_Set", "Interval", QString::number(config.ST_Set), hours));
        service.Rows.push_back(Value_Row("Label_CFG_ST_Speed", "Average speed", QString::number(config.ST_Speed),
                                         T("Dim_kmh_Short", "km/h")));
        service.Rows.push_back(Value_Row("Label_CFG_ST_Mileage", "Mileage",
                                         QString::number(qint64(config.ST_Set) * config.ST_Speed),
                                         T("Dim_km_Short", "km")));
        service.Rows.push_back(Value_Row("Label_CFG_ST_Remains", "Remaining",
                                         locale.toString(config.ST_Remains / 60.0, 'f', 2), hours));
        service.Rows.push_back(Value_Row("Label_CFG_ST_Block_Gas", "Block gas when due", On_Off(config.ST_Block_Gas),
                                         QString()));
    } else {
        service.Rows.push_back(Text_Row("Label_CFG_ST_Set", "Interval", ecu_only));
    }
    groups.push_back(std::move(service));

    Report_Group password{T("Report_Password", "Configuration password"), {}};
    password.Rows.push_back(Report_Row{
        QString(),
        {{facts.ECU_Known ? (facts.Password_Set ? T("Report_Password_Set", "set") : T("Report_Password_None", "not set"))
                          : ecu_only,
          true}},
        QString(), false, true});
    groups.push_back(std::move(password));
    return groups;
}

// ================================================================ layout and painting

namespace {

// Page coordinates in tenths of a millimetre on A4.
constexpr double Page_W = 2100;
constexpr double Page_H = 2970;
constexpr double Margin_X = 150;
constexpr double Body_W = Page_W - 2 * Margin_X;
constexpr double Body_Top = 150;
constexpr double Body_Bottom = Page_H - 170;
constexpr double Footer_Y = Page_H - 120;
constexpr double Gap = 40;
constexpr double Column_Gap = 60;
constexpr double Half_W = (Body_W - Column_Gap) / 2;

const QColor Ink(0, 0, 0);
const QColor Grey_Ink(0x8A, 0x8A, 0x8A);
const QColor Rule(0xA8, 0xA8, 0xA8);
const QColor Title_Fill(0xDC, 0xEA, 0xDC);
const QColor Heading_Fill(0xF0, 0xF0, 0xF0);

// The graph's colours, as the Calibration tab draws them.
const QColor Face{0xC0, 0xDC, 0xC0};
const QColor Yellow{0xFF, 0xFF, 0x00};
const QColor Mint{0x69, 0xFC, 0xBD};
const QColor Magenta{0xFF, 0x00, 0xFF};
const QColor Point_Yellow{0xF8, 0xDF, 0x03};

// A font of the given points in page units (1 pt = 3.528 tenths of a mm).
QFont Font(double points, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, int(std::lround(points * 254.0 / 72.0))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // A spacing too small to see keeps ligatures out, so that "fi" stays two
    // letters for whoever searches or copies the text.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return font;
}

QFont Body_Font() { return Font(8.5); }
QFont Bold_Font() { return Font(8.5, true); }
QFont Small_Font() { return Font(7); }
QFont Cell_Font() { return Font(6.5); }
QFont Heading_Font() { return Font(11, true); }
QFont Title_Font() { return Font(17, true); }

double Line_Height(const QFont& font) { return QFontMetricsF(font).height(); }

double Wrapped_Height(const QFont& font, double width, const QString& text)
{
    if (text.isEmpty())
        return Line_Height(font);
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text)
        .height();
}

// A text cut to what fits on one line of width.
QString Elided(const QFont& font, const QString& text, double width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

// Free texts are kept to a few lines.
constexpr int Free_Text_Max = 400;
QString Free_Text(const QString& text)
{
    QString flat = text;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat.size() > Free_Text_Max ? flat.left(Free_Text_Max) + QChar(0x2026) : flat;
}

// ---------------------------------------------------------------- the flow of blocks over the pages

using Painter_Fn = std::function<void(QPainter&, const QRectF&)>;

struct Placed
{
    int Page = 0;
    QRectF Rect;
    Painter_Fn Paint;
};

// Blocks go down the page; half-width blocks fill the left column, then the
// right one, then the next page. A block that does not fit below starts a
// new page unless it already stands at the top.
class Flow
{
public:
    explicit Flow(double first_top) : y_(first_top) {}

    // A full-width block; keep: the height that must fit below it too.
    // gap: the space below it.
    void Full(double height, Painter_Fn paint, double keep = 0, double gap = Gap)
    {
        End_Columns();
        if (y_ + height + keep > Body_Bottom && y_ > Body_Top + 1)
            New_Page();
        items_.push_back({page_, QRectF(Margin_X, y_, Body_W, height), std::move(paint)});
        y_ += height + gap;
    }

    void Half(double height, Painter_Fn paint)
    {
        if (!in_columns_) {
            in_columns_ = true;
            column_ = 0;
            column_top_ = y_;
            column_y_[0] = column_y_[1] = y_;
        }
        if (column_y_[column_] + height > Body_Bottom && column_y_[column_] > column_top_ + 1) {
            if (column_ == 0) {
                column_ = 1;
            }
            if (column_ == 1 && column_y_[1] + height > Body_Bottom && column_y_[1] > column_top_ + 1) {
                New_Page();
                in_columns_ = true;
                column_ = 0;
                column_top_ = y_;
                column_y_[0] = column_y_[1] = y_;
            }
        }
        const double x = Margin_X + column_ * (Half_W + Column_Gap);
        items_.push_back({page_, QRectF(x, column_y_[column_], Half_W, height), std::move(paint)});
        column_y_[column_] += height + Gap;
    }

    // Half-width blocks in their order over two columns: the left column
    // first, then the right one, each page's pair about even once the rest
    // fits on the page.
    void Columns(const std::vector<std::pair<double, Painter_Fn>>& blocks)
    {
        End_Columns();
        size_t i = 0;
        while (i < blocks.size()) {
            if (y_ + blocks[i].first > Body_Bottom && y_ > Body_Top + 1)
                New_Page();
            double rest = 0;
            for (size_t k = i; k < blocks.size(); ++k)
                rest += blocks[k].first + Gap;
            const double target = std::min(Body_Bottom - y_, std::max(rest / 2, blocks[i].first + Gap));
            double y[2] = {y_, y_};
            for (int column = 0; column < 2; ++column) {
                bool first = true;
                while (i < blocks.size()) {
                    const double h = blocks[i].first;
                    const bool fits = y[column] + h <= Body_Bottom;
                    const bool even = column == 1 || y[column] + h + Gap - y_ <= target + 1;
                    if (!first && !(fits && even))
                        break;
                    if (first && !fits && y[column] > Body_Top + 1)
                        break;
                    const double x = Margin_X + column * (Half_W + Column_Gap);
                    items_.push_back({page_, QRectF(x, y[column], Half_W, h), blocks[i].second});
                    y[column] += h + Gap;
                    ++i;
                    first = false;
                }
            }
            y_ = std::max(y[0], y[1]);
            if (i < blocks.size())
                New_Page();
        }
    }

    // The next half-width block goes into the right column.
    void Column_Break()
    {
        if (in_columns_)
            column_ = 1;
    }

    void End_Columns()
    {
        if (!in_columns_)
            return;
        in_columns_ = false;
        y_ = std::max(column_y_[0], column_y_[1]);
    }

    void New_Page()
    {
        ++page_;
        y_ = Body_Top;
        in_columns_ = false;
    }

    double Room() const { return Body_Bottom - y_; }
    const std::vector<Placed>& Items() const { return items_; }
    int Pages() const { return page_ + 1; }

private:
    std::vector<Placed> items_;
    int page_ = 0;
    double y_;
    bool in_columns_ = false;
    int column_ = 0;
    double column_top_ = 0;
    double column_y_[2] = {0, 0};
};

// ---------------------------------------------------------------- a group of captions and values

constexpr double Box_Title_H = 52;
constexpr double Row_Pad = 7;
constexpr double Cell_Pad = 14;
constexpr double Indent = 40;
// Text is measured this much narrower than it is painted: the device's
// metrics may differ from the measure's by a fraction.
constexpr double Measure_Slack = 12;

double Caption_Width(const Report_Group& group, double width)
{
    const QFontMetricsF metrics(Body_Font());
    double widest = 0;
    for (const Report_Row& row : group.Rows)
        widest = std::max(widest, metrics.horizontalAdvance(row.Caption) + (row.Indented ? Indent : 0));
    if (widest <= 0)
        return 0;
    return std::min(widest + 2 * Cell_Pad + 2 * Measure_Slack, width * 0.6);
}

QString Row_Value(const Report_Row& row)
{
    QStringList parts;
    for (const Report_Part& part : row.Parts)
        parts << part.Text;
    QString text = parts.join(QStringLiteral("   "));
    if (!row.Unit.isEmpty())
        text += QLatin1Char(' ') + row.Unit;
    return text;
}

// Where the parts of a row go: each part's text with its unit, its line and
// its offset; a part that does not fit behind the one before starts a line.
struct Placed_Part
{
    QString Text;
    bool Enabled = true;
    int Line = 0;
    double X = 0;
};
std::vector<Placed_Part> Place_Parts(const Report_Row& row, double width)
{
    const QFontMetricsF metrics(Body_Font());
    const double space = metrics.horizontalAdvance(QStringLiteral("   "));
    std::vector<Placed_Part> placed;
    double x = 0;
    int line = 0;
    for (size_t k = 0; k < row.Parts.size(); ++k) {
        Placed_Part part{row.Parts[k].Text, row.Parts[k].Enabled, line, x};
        if (k + 1 == row.Parts.size() && !row.Unit.isEmpty())
            part.Text += QLatin1Char(' ') + row.Unit;
        const double w = metrics.horizontalAdvance(part.Text);
        if (k > 0 && x + space + w > width) {
            ++line;
            x = 0;
        } else if (k > 0) {
            x += space;
        }
        part.Line = line;
        part.X = x;
        x += w;
        placed.push_back(part);
    }
    return placed;
}

double Row_Height(const Report_Row& row, double caption_w, double width)
{
    if (caption_w <= 0)
        caption_w = -Cell_Pad;   // the value takes the whole width
    const double value_w = width - caption_w - 2 * Cell_Pad - Measure_Slack;
    double h = Line_Height(Body_Font());
    if (row.Wrapped)
        h = std::max(h, Wrapped_Height(Body_Font(), value_w, Free_Text(Row_Value(row))));
    else if (const std::vector<Placed_Part> parts = Place_Parts(row, value_w); !parts.empty())
        h = std::max(h, (parts.back().Line + 1) * Line_Height(Body_Font()));
    // A caption wider than its column wraps.
    if (caption_w > 0)
        h = std::max(h, Wrapped_Height(Body_Font(),
                                       caption_w - 2 * Cell_Pad - Measure_Slack - (row.Indented ? Indent : 0),
                                       row.Caption));
    return h + 2 * Row_Pad;
}

double Group_Height(const Report_Group& group, double width)
{
    const double caption_w = Caption_Width(group, width);
    double h = Box_Title_H;
    for (const Report_Row& row : group.Rows)
        h += Row_Height(row, caption_w, width);
    return h + 4;
}

void Paint_Box_Title(QPainter& p, const QRectF& rect, const QString& title)
{
    const QRectF bar(rect.left(), rect.top(), rect.width(), Box_Title_H);
    p.fillRect(bar, Title_Fill);
    p.setFont(Bold_Font());
    p.setPen(Ink);
    p.drawText(bar.adjusted(Cell_Pad, 0, -Cell_Pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
               Elided(Bold_Font(), title, bar.width() - 2 * Cell_Pad));
}

void Paint_Group(QPainter& p, const QRectF& rect, const Report_Group& group)
{
    Paint_Box_Title(p, rect, group.Title);
    const double caption_w = Caption_Width(group, rect.width());
    double y = rect.top() + Box_Title_H;
    p.setFont(Body_Font());
    for (size_t i = 0; i < group.Rows.size(); ++i) {
        const Report_Row& row = group.Rows[i];
        const double h = Row_Height(row, caption_w, rect.width());
        if (i > 0) {
            p.setPen(QPen(Rule, 1.5));
            p.drawLine(QPointF(rect.left() + Cell_Pad, y), QPointF(rect.right() - Cell_Pad, y));
        }
        const double indent = row.Indented ? Indent : 0;
        p.setPen(Ink);
        if (caption_w > 0)
            p.drawText(QRectF(rect.left() + Cell_Pad + indent, y + Row_Pad, caption_w - 2 * Cell_Pad - indent,
                              h - 2 * Row_Pad),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.Caption);
        const double value_left = caption_w > 0 ? caption_w + Cell_Pad : Cell_Pad;
        const QRectF value(rect.left() + value_left, y + Row_Pad, rect.width() - value_left - Cell_Pad,
                           h - 2 * Row_Pad);
        if (row.Wrapped) {
            p.drawText(value, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Free_Text(Row_Value(row)));
        } else {
            // Each part in its own colour; the unit goes with the last.
            const double line_h = Line_Height(Body_Font());
            for (const Placed_Part& part : Place_Parts(row, value.width() - Measure_Slack)) {
                const double x = value.left() + part.X;
                const double room = value.right() - x;
                p.setPen(part.Enabled ? Ink : Grey_Ink);
                p.drawText(QRectF(x, value.top() + part.Line * line_h, room, line_h), Qt::AlignLeft | Qt::AlignTop,
                           Elided(Body_Font(), part.Text, room));
            }
        }
        y += h;
    }
    p.setPen(QPen(Rule, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect.left(), rect.top(), rect.width(), y - rect.top()));
}

double Heading_Height() { return Line_Height(Heading_Font()) + 20; }

void Paint_Heading(QPainter& p, const QRectF& rect, const QString& text)
{
    p.setFont(Heading_Font());
    p.setPen(Ink);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop, Elided(Heading_Font(), text, rect.width()));
    p.setPen(QPen(Ink, 3));
    const double y = rect.top() + Line_Height(Heading_Font()) + 6;
    p.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
}

// ---------------------------------------------------------------- the calibration graph

// Drawn in the tab's design pixels, scaled to the rectangle.
void Paint_Map(QPainter& p, const QRectF& rect, const Calibration_Map& map, bool grid)
{
    using E = Calibration_Editor;
    const int W = E::Image_Width, H = E::Image_Height;
    const int plot_w = E::Plot_Width, plot_h = E::Plot_Height;
    p.save();
    p.translate(rect.topLeft());
    p.scale(rect.width() / W, rect.height() / H);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, W, H), Face);
    p.fillRect(QRectF(0, plot_h + 20, W, H - (plot_h + 20)), Yellow);

    // Title: Diagram Petrol - Factor, each word on its colour.
    QFont title_font = Body_Font();
    title_font.setPixelSize(13);
    title_font.setBold(true);
    p.setFont(title_font);
    const QFontMetricsF title(title_font);
    const std::pair<QString, QColor> parts[] = {
        {T("Diagram", "Diagram") + QLatin1Char(' '), Face},
        {T("Petrol", "Petrol"), Yellow},
        {QStringLiteral(" - "), Face},
        {T("Factor", "Factor"), Mint},
    };
    double title_width = 0;
    for (const auto& [text, colour] : parts)
        title_width += title.horizontalAdvance(text);
    double x = (W - title_width) / 2 + 10;
    p.setPen(Ink);
    for (const auto& [text, colour] : parts) {
        const QRectF box(x, 2, title.horizontalAdvance(text), title.height());
        p.fillRect(box, colour);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
        x += box.width();
    }

    // Petrol scale under the plot, in ms; factor scale on both sides.
    QFont scale_font = Body_Font();
    scale_font.setPixelSize(11);
    p.setFont(scale_font);
    const QFontMetricsF scale(scale_font);
    for (int ms = 0; ms <= 25; ms += 5) {
        const QString text = QString::number(ms);
        const double centre = E::Plot_Left + E::X_Of(ms * 1000);
        p.drawText(QRectF(centre - 20, plot_h + 22, 40, scale.height()), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    p.drawText(QRectF(W - 60, plot_h + 22, 56, scale.height()), Qt::AlignRight | Qt::AlignTop, T("Dim_MS_Short", "ms"));
    p.fillRect(QRectF(0, E::Plot_Top, E::Plot_Left, plot_h), Mint);
    p.fillRect(QRectF(plot_w + E::Plot_Left, E::Plot_Top, W - (plot_w + E::Plot_Left), plot_h), Mint);
    const QLocale locale = QLocale::system();
    for (int f = 2000; f <= 18000; f += 2000) {
        const QString text = locale.toString(f / 10000.0, 'f', 2);
        const double middle = E::Plot_Top + E::Y_Of(f);
        for (double left : {0.0, double(plot_w + E::Plot_Left)})
            p.drawText(QRectF(left, middle - scale.height() / 2, E::Plot_Left, scale.height()), Qt::AlignCenter, text);
    }

    // The plot.
    p.translate(E::Plot_Left, E::Plot_Top);
    const QRectF plot(0, 0, plot_w, plot_h);
    p.fillRect(plot, Face);
    p.setClipRect(plot);
    if (grid) {
        p.setPen(QPen(Ink, 0.6, Qt::DotLine));
        for (int t = 1000; t < 25000; t += 1000)
            p.drawLine(QPointF(E::X_Of(t), 0), QPointF(E::X_Of(t), plot_h));
        for (int f = 2000; f < 20000; f += 2000)
            p.drawLine(QPointF(0, E::Y_Of(f)), QPointF(plot_w, E::Y_Of(f)));
    }
    // A loaded map is drawn as it stands; points far outside stay outside.
    auto at = [&map](int k) {
        const double px = std::clamp(double(E::X_Of(map.Petrol_Time[size_t(k)])), -1000.0, 2000.0);
        const double py = std::clamp(double(E::Y_Of(map.Factor[size_t(k)])), -1000.0, 2000.0);
        return QPointF(px, py);
    };
    QPolygonF curve;
    for (int k = 0; k < Calibration_Map::Point_Count; ++k)
        curve << at(k);
    p.setPen(QPen(Magenta, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(curve);
    for (const QPointF& centre : curve) {
        p.setPen(QPen(Ink, 2));
        p.drawEllipse(centre, 6, 6);
        p.setPen(QPen(Point_Yellow, 4));
        p.drawEllipse(centre, 2, 2);
    }
    p.setClipping(false);
    p.setPen(QPen(Ink, 1));
    p.drawRect(plot);
    p.restore();
    p.setPen(QPen(Ink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
}

// ---------------------------------------------------------------- tables

struct Table
{
    QString Title;
    QString Note;                  // under the title, may be empty
    std::vector<QStringList> Rows;   // row 0 and column 0 are headings
    double Column_Max = 200;       // widest column
    QFont Font = Cell_Font();
};

double Table_Row_H(const Table& table) { return QFontMetricsF(table.Font).height() + 12; }

double Table_Height(const Table& table)
{
    double h = 0;
    if (!table.Title.isEmpty())
        h += Line_Height(Bold_Font()) + 14;
    if (!table.Note.isEmpty())
        h += Wrapped_Height(Small_Font(), Body_W, table.Note) + 10;
    return h + double(table.Rows.size()) * Table_Row_H(table);
}

void Paint_Table(QPainter& p, const QRectF& rect, const Table& table)
{
    double y = rect.top();
    if (!table.Title.isEmpty()) {
        p.setFont(Bold_Font());
        p.setPen(Ink);
        p.drawText(QRectF(rect.left(), y, rect.width(), Line_Height(Bold_Font())), Qt::AlignLeft | Qt::AlignTop,
                   Elided(Bold_Font(), table.Title, rect.width()));
        y += Line_Height(Bold_Font()) + 14;
    }
    if (!table.Note.isEmpty()) {
        p.setFont(Small_Font());
        const double h = Wrapped_Height(Small_Font(), rect.width(), table.Note);
        p.drawText(QRectF(rect.left(), y, rect.width(), h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, table.Note);
        y += h + 10;
    }
    if (table.Rows.empty())
        return;
    const int columns = int(table.Rows.front().size());
    // The heading column as wide as its texts, the others share the rest.
    const QFontMetricsF metrics(table.Font);
    double first_w = 0;
    for (const QStringList& row : table.Rows)
        if (!row.isEmpty())
            first_w = std::max(first_w, metrics.horizontalAdvance(row.front()) + 16 + Measure_Slack);
    const double column_w = std::min(table.Column_Max, (rect.width() - first_w) / std::max(1, columns - 1));
    first_w = std::max(first_w, columns > 1 ? std::min(column_w, table.Column_Max) : first_w);
    const double row_h = Table_Row_H(table);
    p.setFont(table.Font);
    for (size_t r = 0; r < table.Rows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const double left = c == 0 ? 0 : first_w + (c - 1) * column_w;
            const QRectF cell(rect.left() + left, y + double(r) * row_h, c == 0 ? first_w : column_w, row_h);
            if (r == 0 || c == 0)
                p.fillRect(cell, Heading_Fill);
            p.setPen(QPen(Rule, 1.5));
            p.drawRect(cell);
            const QString text = c < int(table.Rows[r].size()) ? table.Rows[r][c] : QString();
            p.setPen(Ink);
            p.drawText(cell, Qt::AlignCenter, Elided(table.Font, text, cell.width() - 8));
        }
    }
    p.setPen(QPen(Ink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect.left(), y, first_w + column_w * (columns - 1), row_h * double(table.Rows.size())));
}

// A grid cut into tables that fit the page: columns into pieces no wider
// than the body, rows into pieces no longer than a page; the headings are
// repeated in every piece.
std::vector<Table> Grid_Tables(const Factor_Grids& grids, Grid_Kind kind, const QString& title, bool axes_known)
{
    const int columns = grids.Columns(kind), rows = grids.Rows(kind);
    std::vector<Table> tables;
    if (columns < 1 || rows < 1)
        return tables;
    auto column_heading = [&](int c) {
        return axes_known || kind == Grid_Kind::Petrol_Offset ? grids.Column_Heading(kind, c) : QString::number(c);
    };
    auto row_heading = [&](int r) { return axes_known ? grids.Row_Heading(kind, r) : QString::number(r); };
    constexpr double Column_Min = 84;   // "28.75" at the cell font with room around it
    const int per_table = std::max(1, int(Body_W / Column_Min) - 1);
    Table probe;
    const int rows_per_table = std::max(1, int((Body_Bottom - Body_Top - 200) / Table_Row_H(probe)) - 1);
    for (int c0 = 1; c0 <= columns; c0 += per_table) {
        const int c1 = std::min(columns, c0 + per_table - 1);
        for (int r0 = 1; r0 <= rows; r0 += rows_per_table) {
            const int r1 = std::min(rows, r0 + rows_per_table - 1);
            Table table;
            table.Column_Max = kind == Grid_Kind::Petrol_Offset ? 150 : 200;
            if (c0 == 1 && r0 == 1) {
                table.Title = title;
                if (!axes_known)
                    table.Note = T("Report_Axes_Unknown", "The configuration file does not keep the axes of this "
                                                          "grid: rows and columns are numbered.");
            }
            QStringList head{grids.Corner(kind)};
            for (int c = c0; c <= c1; ++c)
                head << column_heading(c);
            table.Rows.push_back(head);
            for (int r = r0; r <= r1; ++r) {
                QStringList line{row_heading(r)};
                for (int c = c0; c <= c1; ++c)
                    line << grids.Cell(kind, c, r);
                table.Rows.push_back(line);
            }
            tables.push_back(std::move(table));
        }
    }
    return tables;
}

Table Map_Table(const Calibration_Map& map)
{
    const QLocale locale = QLocale::system();
    Table table;
    table.Font = Small_Font();
    table.Column_Max = Body_W / (Calibration_Map::Point_Count + 2);
    QStringList points{T("Report_Point", "Point")};
    QStringList petrol{T("Petrol", "Petrol") + QStringLiteral(", ") + T("Dim_MS_Short", "ms")};
    QStringList factor{T("Factor", "Factor")};
    for (int k = 0; k < Calibration_Map::Point_Count; ++k) {
        points << QString::number(k);
        petrol << locale.toString(map.Petrol_Time[size_t(k)] / 1000.0, 'f', 2);
        factor << locale.toString(map.Factor[size_t(k)] / 10000.0, 'f', 2);
    }
    table.Rows = {points, petrol, factor};
    return table;
}

// ---------------------------------------------------------------- page header, workshop and footer

constexpr double Workshop_W = 620;

QStringList Workshop_Texts(const Report_Facts& facts)
{
    QStringList lines;
    if (!facts.Workshop_Name.isEmpty())
        lines << facts.Workshop_Name;
    for (const QString& line : facts.Workshop_Lines)
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

double Header_Height(const Report_Facts& facts)
{
    const double lines = std::max<qsizetype>(4, Workshop_Texts(facts).size());
    return Box_Title_H + lines * Line_Height(Body_Font()) + 30;
}

void Paint_First_Header(QPainter& p, const Report_Facts& facts)
{
    const double h = Header_Height(facts);
    // The title and the car on the left.
    p.setPen(Ink);
    p.setFont(Title_Font());
    const double title_w = Body_W - Workshop_W - Column_Gap;
    p.drawText(QRectF(Margin_X, Body_Top, title_w, Line_Height(Title_Font())), Qt::AlignLeft | Qt::AlignTop,
               Elided(Title_Font(), T("Report_Title", "Installation report"), title_w));
    p.setFont(Heading_Font());
    const double car_y = Body_Top + Line_Height(Title_Font()) + 20;
    p.drawText(QRectF(Margin_X, car_y, title_w, Line_Height(Heading_Font())), Qt::AlignLeft | Qt::AlignTop,
               Elided(Heading_Font(), T("GroupBox_CFG_Car", "Car") + QStringLiteral(": ") + facts.Car_Num, title_w));
    // The workshop's box, room for a stamp when nothing names it.
    const QRectF box(Margin_X + Body_W - Workshop_W, Body_Top, Workshop_W, h);
    Paint_Box_Title(p, box, T("Report_Workshop", "Workshop"));
    double y = box.top() + Box_Title_H + 10;
    const QStringList lines = Workshop_Texts(facts);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QFont& font = i == 0 && !facts.Workshop_Name.isEmpty() ? Bold_Font() : Body_Font();
        p.setFont(font);
        p.setPen(Ink);
        p.drawText(QRectF(box.left() + Cell_Pad, y, box.width() - 2 * Cell_Pad, Line_Height(font)),
                   Qt::AlignLeft | Qt::AlignTop, Elided(font, lines[i], box.width() - 2 * Cell_Pad));
        y += Line_Height(font);
    }
    p.setPen(QPen(Rule, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
}

void Paint_Page_Frame(QPainter& p, const Report_Facts& facts, int page, int pages)
{
    p.setFont(Small_Font());
    p.setPen(QPen(Rule, 2));
    p.drawLine(QPointF(Margin_X, Footer_Y - 12), QPointF(Margin_X + Body_W, Footer_Y - 12));
    p.setPen(Ink);
    const double h = Line_Height(Small_Font());
    const double third = Body_W / 3;
    p.drawText(QRectF(Margin_X, Footer_Y, third, h), Qt::AlignLeft | Qt::AlignTop,
               Elided(Small_Font(), T("Report_Title", "Installation report") + QStringLiteral(" \u00B7 ") + facts.Program,
                      third));
    p.drawText(QRectF(Margin_X + third, Footer_Y, third, h), Qt::AlignHCenter | Qt::AlignTop,
               Elided(Small_Font(), facts.Car_Num, third));
    p.drawText(QRectF(Margin_X + 2 * third, Footer_Y, third, h), Qt::AlignRight | Qt::AlignTop,
               T("Report_Page", "Page") + QStringLiteral(" %1 / %2").arg(page).arg(pages));
}

// ---------------------------------------------------------------- comments and signatures

// The comment's lines as the page width breaks them.
QStringList Comment_Lines(const QString& comments)
{
    QStringList lines;
    const QString shown = Comments_Shown(comments);
    for (QString paragraph : shown.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (paragraph.trimmed().isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, Body_Font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(Body_W - 2 * Cell_Pad);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

double Signature_Height() { return Heading_Height() + 260; }

void Paint_Signatures(QPainter& p, const QRectF& rect)
{
    Paint_Heading(p, QRectF(rect.left(), rect.top(), rect.width(), Heading_Height()),
                  T("Report_Signatures", "Signatures"));
    const QString captions[3] = {T("Report_Sign_Installer", "Installer"), T("Report_Sign_Customer", "Customer"),
                                 T("Date", "Date")};
    const double w = (rect.width() - 2 * Column_Gap) / 3;
    const double line_y = rect.top() + Heading_Height() + 180;
    for (int i = 0; i < 3; ++i) {
        const double x = rect.left() + i * (w + Column_Gap);
        p.setPen(QPen(Ink, 3));
        p.drawLine(QPointF(x, line_y), QPointF(x + w, line_y));
        p.setFont(Body_Font());
        p.drawText(QRectF(x, line_y + 10, w, Line_Height(Body_Font())), Qt::AlignLeft | Qt::AlignTop,
                   Elided(Body_Font(), captions[i], w));
    }
}

// ---------------------------------------------------------------- the whole report

struct Layout
{
    std::vector<Placed> Items;
    int Pages = 1;
};

Layout Lay_Out(const Report_Input& input)
{
    const Report_Facts& facts = input.Facts;
    Flow flow(Body_Top + Header_Height(facts) + Gap);

    // Car, owner and dates on the left; the ECU, service time and password on the right.
    const std::vector<Report_Group> client = Report_Client(input.Config, facts);
    for (size_t i = 0; i < client.size(); ++i) {
        if (i == 3)
            flow.Column_Break();
        const Report_Group group = client[i];
        flow.Half(Group_Height(group, Half_W), [group](QPainter& p, const QRectF& r) { Paint_Group(p, r, group); });
    }

    // The comments, line by line so that long ones go on over the page.
    const QStringList lines = Comment_Lines(input.Config.Car_Comments);
    if (!lines.isEmpty()) {
        const QString title = T("GroupBox_CFG_Comments", "Comments");
        const double line_h = Line_Height(Body_Font());
        flow.Full(Box_Title_H, [title](QPainter& p, const QRectF& r) { Paint_Box_Title(p, r, title); }, line_h, 10);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i];
            flow.Full(line_h, [line](QPainter& p, const QRectF& r) {
                p.setFont(Body_Font());
                p.setPen(Ink);
                p.drawText(r.adjusted(Cell_Pad, 0, -Cell_Pad, 0), Qt::AlignLeft | Qt::AlignTop, line);
            }, 0, i + 1 == lines.size() ? Gap : 0);
        }
    }

    // The configuration, group by group in the option list's order.
    const std::vector<Report_Group> groups = Report_Configuration(input.Config, facts);
    const QString configuration = T("Report_Configuration", "Configuration");
    flow.Full(Heading_Height(), [configuration](QPainter& p, const QRectF& r) { Paint_Heading(p, r, configuration); },
              groups.empty() ? 0 : Group_Height(groups.front(), Half_W));
    std::vector<std::pair<double, Painter_Fn>> blocks;
    for (const Report_Group& group : groups)
        blocks.emplace_back(Group_Height(group, Half_W),
                            [group](QPainter& p, const QRectF& r) { Paint_Group(p, r, group); });
    flow.Columns(blocks);

    // The calibration map: the graph and its points.
    const double graph_h = Body_W * Calibration_Editor::Image_Height / Calibration_Editor::Image_Width;
    const Table points = Map_Table(input.Map);
    const QString map_title = T("Report_Calibration_Map", "Calibration map");
    const Calibration_Map* map = &input.Map;
    const bool grid = facts.Map_Grid;
    flow.Full(Heading_Height() + graph_h + 30 + Table_Height(points),
              [map_title, map, grid, points, graph_h](QPainter& p, const QRectF& r) {
                  Paint_Heading(p, QRectF(r.left(), r.top(), r.width(), Heading_Height()), map_title);
                  Paint_Map(p, QRectF(r.left(), r.top() + Heading_Height(), r.width(), graph_h), *map, grid);
                  Paint_Table(p, QRectF(r.left(), r.top() + Heading_Height() + graph_h + 30, r.width(),
                                        Table_Height(points)),
                              points);
              });

    // The correction grids.
    const QString correction = T("Report_Correction", "Correction factors");
    const Grid_Kind kinds[] = {Grid_Kind::Pressure_Factor, Grid_Kind::Gas_Offset, Grid_Kind::Petrol_Offset};
    const char* names[][2] = {{"CFG_Option_Factor_Press_Petrol", "Pressure factors"},
                              {"CFG_Option_Factor_Press_Power", "Offset gas"},
                              {"CFG_Option_Factor_OffSet_Petrol", "Offset petrol"}};
    bool first = true;
    for (int i = 0; i < 3; ++i) {
        for (const Table& table : Grid_Tables(input.Grids, kinds[i], T(names[i][0], names[i][1]), facts.Grid_Axes_Known)) {
            const double h = Table_Height(table);
            if (first) {
                flow.Full(Heading_Height(), [correction](QPainter& p, const QRectF& r) { Paint_Heading(p, r, correction); },
                          h);
                first = false;
            }
            flow.Full(h, [table](QPainter& p, const QRectF& r) { Paint_Table(p, r, table); });
        }
    }

    flow.Full(Signature_Height(), [](QPainter& p, const QRectF& r) { Paint_Signatures(p, r); });

    Layout layout;
    layout.Items = flow.Items();
    layout.Pages = flow.Pages();
    return layout;
}

} // namespace

int Paint_Report(QPagedPaintDevice& device, const Report_Input& input)
{
    const Layout layout = Lay_Out(input);
    QPainter p;
    if (!p.begin(&device))
        return 0;
    // A4 in tenths of a millimetre, scaled to the device's paper.
    const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const double scale = std::min(paper.width() / Page_W, paper.height() / Page_H);
    for (int page = 0; page < layout.Pages; ++page) {
        if (page > 0 && !device.newPage()) {
            p.end();
            return 0;
        }
        p.resetTransform();
        p.translate((paper.width() - Page_W * scale) / 2, 0);
        p.scale(scale, scale);
        if (page == 0)
            Paint_First_Header(p, input.Facts);
        for (const Placed& item : layout.Items)
            if (item.Page == page) {
                p.save();
                item.Paint(p, item.Rect);
                p.restore();
            }
        Paint_Page_Frame(p, input.Facts, page + 1, layout.Pages);
    }
    return p.end() ? layout.Pages : 0;
}

QByteArray Report_PDF(const Report_Input& input, int* pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    int count = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // One device pixel is a tenth of a millimetre.
        writer.setResolution(254);
        writer.setTitle(T("Report_Title", "Installation report") + QStringLiteral(" ") + input.Facts.Car_Num);
        writer.setCreator(input.Facts.Program);
        count = Paint_Report(writer, input);
    }
    buffer.close();
    if (pages)
        *pages = count;
    if (count == 0)
        bytes.clear();
    return bytes;
}

std::optional<QString> Write_Report_PDF(const QString& path, const Report_Input& input)
{
    const QByteArray pdf = Report_PDF(input);
    if (pdf.isEmpty())
        return QStringLiteral("the report could not be painted");
    const Atomic_Save_Result saved = Atomic_Save(path, pdf);
    if (!saved.Ok)
        return saved.Error;
    return std::nullopt;
}
