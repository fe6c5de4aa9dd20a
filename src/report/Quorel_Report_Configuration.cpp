// What the report says of the configuration: the Configuration tab's rows, control by control, as texts with units.

#include "report/Quorel_Report_Parts.h"

#include "assistants/Quorel_Priming.h"
#include "config/Quorel_CFG_Editor.h"
#include "config/Quorel_CFG_Rows.h"
#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Config_Layout.h"
#include "config/Quorel_Config_Pairs.h"
#include "config/Quorel_Config_Texts.h"
#include "config/Quorel_Configuration.h"
#include "config/Quorel_Version.h"
#include "language/Quorel_Apply_Texts.h"

#include <QLocale>

#include <optional>

using namespace Report_Parts;

namespace {

using C = Configuration_Class;

// A unit key of the language table, or a unit written as it stands.
QString Unit_Text(const QString& key)
{
    // An empty key means no unit. "Bar_Per_Volt" is composed as bar/v. A key without the "Dim_"
    // prefix, such as "%", is printed as written, and any other key is looked up as a caption with
    // an empty fallback.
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

// One entry of Control_Units: a control's name, how the report shows it and its unit.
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

// A linear search by exact name. A name that is not in the table gives nullptr, so Control_Text
// leaves the control out and Report_Unit_Of says it is not listed.
const Control_Unit* Find_Control(const char* name)
{
    for (const Control_Unit& c : Control_Units)
        if (qstrcmp(c.Name, name) == 0)
            return &c;
    return nullptr;
}

bool Is(const CFG_Control& control, const char* name) { return qstrcmp(control.Name, name) == 0; }

// The list field a list box edits.
const QString& List_Value(const C& config, Option_List list) { return config.*Option_Field_Of(list).Member; }

// A number as the control's spin box shows it after the full show step.
QString Number_Text(const CFG_Control& control, int value)
{
    // Plain integer controls are printed as they stand.
    if (control.Divisor == 1 && control.Decimals == 0 && !control.Whole_Tenths)
        return QString::number(value);
    // Whole_Tenths drops the units digit before dividing; e.g. 1234 becomes 1230, and with Divisor
    // 100 and one decimal it is printed as 12.3.
    const int shown = control.Whole_Tenths ? value / 10 * 10 : value;
    // The RPM threshold and filter show their shortest form always.
    const bool shortest = control.Number == &C::RPM_Sensitiv || control.Number == &C::RPM_Filter;
    // The RPM threshold and filter are printed in their shortest form, while every other control
    // keeps its fixed decimals.
    return Decimal_Text(double(shown) / control.Divisor, control.Decimals, shortest);
}

// The printed text of one control before it becomes a Report_Part, with its unit key still
// unresolved.
struct Shown_Part
{
    QString Text;
    QString Unit_Key;
    bool Caption = false;   // a label inside the row
};

// The text of one control, nothing for a control the report leaves out.
std::optional<Shown_Part> Control_Text(const CFG_Control& control, const C& config)
{
    // Controls missing from the table, or marked Skip, yield nothing.
    const Control_Unit* unit = Find_Control(control.Name);
    if (!unit || unit->How == Way::Skip)
        return std::nullopt;
    Shown_Part part;
    part.Unit_Key = QLatin1String(unit->Unit);
    // A Caption-way control shows its own label text, falling back to its name. Table_Row gives
    // captions no unit.
    if (unit->How == Way::Caption) {
        part.Caption = true;
        part.Text = Caption_Text(QLatin1String(control.Name), QLatin1String(control.Name));
        return part;
    }
    // Controls whose box shows more than the raw field are handled here first. The rest fall
    // through to the switch on the control's kind.
    const int version = config.Version_Number;
    // The field is chosen by version. From the version with the dual-fuel delay on, the unit
    // changes from the table's degrees to seconds.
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
        // The plus box alone stands for the polarity, as "+" or "-"; the minus box is skipped in
        // the table.
        part.Text = config.Polarity_Pulse_ON ? QStringLiteral("+") : QStringLiteral("-");
    } else if (Is(control, "RadioButton_CFG_SequentInjection")) {
        // Each of the three injection radio buttons shows On only when the one mode matches it, so
        // exactly one of them reads On.
        part.Text = On_Off(Injection_Mode_Of(config) == Injection_Mode::Sequential);
    } else if (Is(control, "RadioButton_CFG_NoSequentInjection")) {
        part.Text = On_Off(Injection_Mode_Of(config) == Injection_Mode::Non_Sequential);
    } else if (Is(control, "RadioButton_CFG_MonoInjection")) {
        part.Text = On_Off(Injection_Mode_Of(config) == Injection_Mode::Mono);
    } else if (Is(control, "RadioButton_CFG_Press_Absolute")) {
        // The absolute and relative buttons both read the same flag, inverted for relative.
        part.Text = On_Off(config.MAP_Sensor_C2_Absolute);
    } else if (Is(control, "RadioButton_CFG_Press_Relative")) {
        part.Text = On_Off(!config.MAP_Sensor_C2_Absolute);
    } else if (Is(control, "UpDown_CFG_Level_Etalon")) {
        // The level reference is printed in tenths with one decimal.
        part.Text = Decimal_Text(Level_Reference_Of(config.GF_ETALON) / 10.0, 1, false);
    } else if (Is(control, "UpDown_CFG_MAP_Sensor_C2")) {
        // subtracted: shown negative
        part.Text = Decimal_Text(-config.MAP_Sensor_C2 / 1000.0, 3, false);
    } else if (QByteArray(control.Name).startsWith("TrackBar_CFG_Level") && control.Number) {
        // The level sliders are shown in volts; their separate volt labels are skipped, so the
        // value is not printed twice.
        part.Text = Level_Threshold_Volts(config.*control.Number);
    } else {
        // The remaining controls are printed by kind: numbers through Number_Text, flags as
        // On/Off, and list boxes as the text of their field.
        switch (control.Kind) {
        case CFG_Control_Kind::Number:
            part.Text = Number_Text(control, config.*control.Number);
            break;
        case CFG_Control_Kind::Flag: part.Text = On_Off(config.*control.Flag); break;
        case CFG_Control_Kind::List: part.Text = List_Value(config, control.List); break;
        // A display control without a number field is left out.
        case CFG_Control_Kind::Display:
            if (!control.Number)
                return std::nullopt;
            part.Text = QString::number(config.*control.Number);
            break;
        // Form and None controls never give a value.
        case CFG_Control_Kind::Form:
        case CFG_Control_Kind::None: return std::nullopt;
        }
    }
    return part;
}

// Accepts a number in the system locale or in the C locale, so both "1,5" and "1.5" count.
// Table_Row uses this to decide which parts may share a unit.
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
    // Builds one row from its controls in table order and merges adjacent numbers that have the
    // same unit. It returns nothing when no control gave a value.
    Report_Row out;
    QString caption_key = QLatin1String(row.Label);
    const int version = config.Version_Number;
    // Two rows take their other caption when the version has the matching feature: the restart
    // pressure drop, or the dual-fuel delay.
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
        // A control with no rule is always enabled; otherwise the matching member of the enabling
        // rules decides whether its part is greyed.
        part.Enabled = control.Rule == nullptr || rules.*control.Rule;
        // Two numbers of one row side by side share their unit.
        const bool number = !shown->Caption && Is_Number(part.Text);
        // Two numbers in a row with the same non-empty unit merge into one part; e.g. 2500 and
        // 1800 in RPM become "2500 / 1800". The merged part is greyed if either number is
        // disabled.
        if (!out.Parts.empty() && number && last_numbers && shown->Unit_Key == last_unit && !last_unit.isEmpty()) {
            out.Parts.back().Text += QStringLiteral(" / ") + part.Text;
            out.Parts.back().Enabled = out.Parts.back().Enabled && part.Enabled;
            continue;
        }
        // When a new part starts, the previous part's unit is written into its text. Only the last
        // part's unit ends up in the row's Unit column.
        if (!out.Parts.empty() && !last_unit.isEmpty())
            out.Parts.back().Text += QLatin1Char(' ') + Unit_Text(last_unit);
        out.Parts.push_back(part);
        last_numbers = number;
        // A caption part clears the running unit, so the next number never merges across a label.
        last_unit = shown->Caption ? QString() : shown->Unit_Key;
        any_value = any_value || !shown->Caption;
    }
    // A row that holds only captions, or no parts at all, is dropped.
    if (!any_value)
        return std::nullopt;
    out.Unit = Unit_Text(last_unit);
    return out;
}

// The priming time of each temperature band, under the priming time.
void Add_Priming_Rows(Report_Group& group, const C& config, bool sensor_valid)
{
    // A heading row without parts, indented under the priming time.
    Report_Row head;
    head.Caption = T("Form_TMP", "Priming time setting");
    head.Indented = true;
    group.Rows.push_back(head);
    // One row per temperature band, numbered 1 to Priming_Band_Count, with the degree unit after
    // the band's caption. Its value is greyed when the priming table rule is off.
    for (int band = 1; band <= Priming_Band_Count; ++band) {
        Report_Row row;
        row.Caption = QString::fromUtf8(Priming_Row_Caption(band)) + QLatin1Char(' ') + T("Dim_Degree_Short", "");
        row.Indented = true;
        row.Parts.push_back({QString::number(config.*Priming_Field(band)), sensor_valid});
        row.Unit = T("Dim_Sec_Long", "sec");
        group.Rows.push_back(row);
    }
}

} // namespace

// Answers what the report does with a control of the row table. An unknown name gives Listed
// false; a Skip control is listed but not shown.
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

// The enabling rules are computed once from the configuration and the sensor's validity. Every
// group of the row table becomes one report group, even when none of its rows survive.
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
            // The band rows follow the priming time row even when that row itself produced no
            // value.
            if (qstrcmp(row.Label, "Label_CFG_PG_PrimingTime") == 0)
                Add_Priming_Rows(group, config, rules.Priming_Table);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}
