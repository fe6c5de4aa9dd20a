/*
 * Holds the static table behind option groups 0 to 9 of the Configuration tab. Each group lists
 * rows, and each row has a caption key, a hint key and its controls. Each control names a widget
 * and says how it binds: a Config_Data field, a display scale, a width and an enabling rule.
 * Controls of kind Form only reserve a named place; the tab builds those widgets itself through
 * its special controls. Everything is built at compile time through the constexpr helpers below,
 * and CFG_Groups() hands the table out as a span.
 */
#include "config/Quorel_CFG_Rows.h"

namespace {

using C = Configuration_Class;
using E = CFG_Enabling;
using K = CFG_Control_Kind;

// How the table below is written.
struct Control : CFG_Control
{
    // Only the kind and the widget name are set here; every other CFG_Control field keeps the
    // default CFG_Control gives it, so a bare Form control carries no field, scale or rule.
    constexpr Control(K kind, const char* name)
    {
        Kind = kind;
        Name = name;
    }
    // Each modifier copies *this, changes one field and returns the copy, so chains such as
    // Number(...).Shown(100, 2).When(...) read in any order. Shown gives the stored integer's
    // divisor and decimals; the Petrol rows' Shown(1000, 2).Tenths() turns 12345 into (12345 div
    // 10) / 100 = 12.34.
    constexpr Control Shown(int divisor, int decimals) const
    {
        Control c = *this;
        c.Divisor = divisor;
        c.Decimals = decimals;
        return c;
    }
    // Whole_Tenths is used here only together with Shown, with a divisor of 100 (pressures) or
    // 1000 (the 2Fuel petrol times).
    constexpr Control Tenths() const
    {
        Control c = *this;
        c.Whole_Tenths = true;
        return c;
    }
    // Width of the widget in pixels; List and Display pass their width through this, while Number
    // keeps the default width unless a row sets Wide (the four 2Fuel time boxes use 48).
    constexpr Control Wide(int width) const
    {
        Control c = *this;
        c.Width = width;
        return c;
    }
    // Names the CFG_Enabling flag that rules whether the control takes input; controls without
    // When have a null rule and are not tied to any flag.
    constexpr Control When(bool E::*rule) const
    {
        Control c = *this;
        c.Rule = rule;
        return c;
    }
    // Ties the control to an int field of Configuration_Class. Number uses it for its spin box,
    // and Form and Display controls also use it (level sliders, averaging period) so the table
    // still records which field the tab-built widget shows.
    constexpr Control Of(int C::*member) const
    {
        Control c = *this;
        c.Number = member;
        return c;
    }
};

// A spin box over an int field, with divisor and decimals left at the default unless Shown
// follows.
constexpr Control Number(const char* name, int C::*member) { return Control(K::Number, name).Of(member); }

// A check box over a bool field; the Number member stays unset, so a flag control never carries an
// int field.
constexpr Control Flag(const char* name, bool C::*member)
{
    Control c(K::Flag, name);
    c.Flag = member;
    return c;
}

// A combo box filled from one Option_List; the width is required because the lists differ widely
// (70 to 220 here).
constexpr Control List(const char* name, Option_List list, int width)
{
    Control c(K::List, name);
    c.List = list;
    return c.Wide(width);
}

// A read-only value box of the given width; it has no field unless Of is chained, as in the
// pressure averaging row.
constexpr Control Display(const char* name, int width) { return Control(K::Display, name).Wide(width); }

// A place the tab fills by hand, matched by name. Any Shown, When or Of chained onto it still
// reaches the tab, which gets this control when it builds the widget.
constexpr Control Form(const char* name) { return Control(K::Form, name); }

// Builder for CFG_Row, with the same copy-and-modify style as Control.
struct Row : CFG_Row
{
    // The comma fold runs left to right, so controls land in Controls[0], [1], … in the order
    // written; that order is the order the row shows them. The widest row here passes four
    // controls, and the unused slots keep their defaults.
    template <class... Controls> constexpr Row(const char* label, const char* hint, Controls... controls)
    {
        Label = label;
        Hint = hint;
        int i = 0;
        ((this->Controls[size_t(i++)] = controls), ...);
    }
    // Caption shown when the language has no text for the label key, e.g. "1" to "5" for the level
    // lamp rows or "C1" and "C2".
    constexpr Row Fallback_Caption(const char* caption) const
    {
        Row r = *this;
        r.Fallback = caption;
        return r;
    }
    // A second caption key the label switches to on other firmware versions; the tab makes the
    // caption column wide enough for either. For example, PressInit reads as PressRestart from
    // minor 15 on.
    constexpr Row Version_Caption(const char* key) const
    {
        Row r = *this;
        r.Other_Caption = key;
        return r;
    }
    // Set only on rows whose first control is an on/off check box and whose second is the number
    // it switches; Value_First tells the page to put the value ahead of the switch.
    constexpr Row Value_Before_Switch() const
    {
        Row r = *this;
        r.Value_First = true;
        return r;
    }
    // Tags the row as belonging to one level type, Sensor or Software, so the page can show only
    // the rows of the type selected; untagged rows keep the default level.
    constexpr Row For_Level(CFG_Row_Level level) const
    {
        Row r = *this;
        r.Level = level;
        return r;
    }
};

// Group 0. In the threshold row, the Set and Scaler buttons are Form controls beside the spin box;
// the tab builds them (Set belongs to the RPM diagnostics dialog, Scaler opens the scaler).
const CFG_Row RPM_Rows[] = {
    Row("Label_CFG_RPM_Prescaler", "RPM_Prescaler_Hint",
        List("ComboBox_CFG_RPM_Divider", Option_List::RPM_Divider, 70)),
    Row("Label_CFG_RPM_Sensitiv", "RPM_Sensitiv_Hint",
        Number("UpDown_CFG_RPM_Sensitiv", &C::RPM_Sensitiv).Shown(100, 2).When(&E::RPM_Threshold),
        Form("Button_CFG_RPM_set"), Form("Button_CFG_RPM_Scaler")),
    Row("Label_CFG_RPM_Virtual_ON", "RPM_Virtual_ON_Hint", Flag("CheckBox_CFG_RPM_Virtual_ON", &C::RPM_Virtual_ON)),
    Row("Label_CFG_RPM_AutoFilter_ON", "RPM_AutoFilter_ON_Hint",
        Flag("CheckBox_CFG_RPM_AutoFilter_ON", &C::RPM_AutoFilter_ON)),
    Row("Label_CFG_RPM_Filter", "RPM_Filter_Hint",
        Number("UpDown_CFG_RPM_Filter", &C::RPM_Filter).Shown(10, 1).When(&E::RPM_Filter)),
};

// Group 1. The priming time box and the priming table button follow separate rules, so on a given
// firmware one may be usable while the other is not. The accident counter row is entirely
// tab-built: a counter box and its clear button.
const CFG_Row Switch_PG_Rows[] = {
    Row("Label_CFG_PG_DualFuelInject_ON", "PG_DualFuelInject_ON_Hint",
        Flag("CheckBox_CFG_PG_DualFuelInject_ON", &C::PG_DualFuelInject_ON)),
    Row("Label_CFG_PG_PressInject", "PG_PressInject_Hint",
        Number("UpDown_CFG_PG_PressInject", &C::PG_PressInject).Shown(100, 1).Tenths()),
    Row("Label_CFG_PG_RPM", "PG_RPM_Hint", Number("UpDown_CFG_PG_RPM", &C::PG_RPM)),
    Row("Label_CFG_PG_Time", "PG_Time_Hint", Number("UpDown_CFG_PG_Time", &C::PG_Time).Shown(10, 1)),
    Row("Label_CFG_PG_Delay", "PG_Delay_Hint", Number("UpDown_CFG_PG_Delay", &C::PG_Delay)),
    Row("Label_CFG_PG_PrimingTime", "PG_PrimingTime_Hint",
        Number("UpDown_CFG_PG_PrimingTime", &C::PG_PrimingTime).When(&E::Priming_Time),
        Form("Button_CFG_PG_PrimingTime").When(&E::Priming_Table)),
    Row("Label_CFG_PG_GAS_Accident_ON", "PG_GAS_Accident_ON_Hint",
        Flag("CheckBox_CFG_PG_GAS_Accident_ON", &C::PG_GAS_Accident_ON)),
    Row("Label_CFG_PG_GAS_Accident_Num", "PG_GAS_Accident_Num_Hint",
        Number("UpDown_CFG_PG_GAS_Accident_Num", &C::PG_GAS_Accident_Num).When(&E::PG_GAS_Accident_Num)),
    Row("Label_CFG_PG_GAS_Accident_Cnt", "PG_GAS_Accident_Cnt_Hint", Form("Edit_CFG_PG_GAS_Accident_Cnt"),
        Form("Button_CFG_PG_GAS_Accident_Clr")),
    Row("Label_CFG_PG_GAS_Hot_Engine_ON", "PG_GAS_Hot_Engine_ON_Hint",
        Flag("CheckBox_CFG_PG_GAS_Hot_Engine_ON", &C::PG_GAS_Hot_Engine_ON)),
};

// Group 2. All rows after the PressLow switch share the single rule GP_PressLow_Fields, so one
// check box enables or disables the whole supervision block together.
const CFG_Row Switch_GP_Rows[] = {
    Row("Label_CFG_GP_Buzzer_ON", "GP_Buzzer_ON_Hint", Flag("CheckBox_CFG_GP_Buzzer_ON", &C::GP_Buzzer_ON)),
    Row("Label_CFG_GP_PressMore", "GP_PressMore_Hint", Flag("CheckBox_CFG_GP_PressMore_ON", &C::GP_PressMore_ON),
        Number("UpDown_CFG_GP_PressMore", &C::GP_PressMore).When(&E::GP_PressMore))
        .Value_Before_Switch(),
    Row("Label_CFG_GP_PressLess", "GP_PressLess_Hint", Flag("CheckBox_CFG_GP_PressLess_ON", &C::GP_PressLess_ON),
        Number("UpDown_CFG_GP_PressLess", &C::GP_PressLess).Shown(100, 1).Tenths().When(&E::GP_PressLess))
        .Value_Before_Switch(),
    Row("Label_CFG_GP_Time", "GP_Time_Hint", Number("UpDown_CFG_GP_Time", &C::GP_Time)),
    Row("Label_CFG_GP_PressLow_ON", "GP_PressDrop_Hint", Flag("CheckBox_CFG_GP_PressLow_ON", &C::GP_PressLow_ON))
        .Fallback_Caption("Pressure drop/rise"),
    // The six values the drop/rise supervision switches.
    Row("Label_CFG_GP_PressDrop", "GP_PressDrop_Hint",
        Number("UpDown_CFG_GP_PressDrop", &C::GP_PressDrop).Shown(100, 1).Tenths().When(&E::GP_PressLow_Fields)),
    Row("Label_CFG_GP_PressRise", "GP_PressRise_Hint",
        Number("UpDown_CFG_GP_PressRise", &C::GP_PressRise).Shown(100, 1).Tenths().When(&E::GP_PressLow_Fields)),
    // From minor 15 on the minimum restart pressure drop.
    Row("Label_CFG_GP_PressInit", "GP_PressInit_Hint",
        Number("UpDown_CFG_GP_PressInit", &C::GP_PressInit).Shown(100, 1).Tenths().When(&E::GP_PressLow_Fields))
        .Version_Caption("Label_CFG_GP_PressRestart"),
    Row("Label_CFG_GP_MinPetTime", "GP_MinPetTime_Hint",
        Number("UpDown_CFG_GP_MinPetTime", &C::GP_MinPetTime).Shown(10, 1).When(&E::GP_PressLow_Fields)),
    Row("Label_CFG_GP_MinGasTime", "GP_MinGasTime_Hint",
        Number("UpDown_CFG_GP_MinGasTime", &C::GP_MinGasTime).Shown(10, 1).When(&E::GP_PressLow_Fields)),
    Row("Label_CFG_GP_MaxPetTime", "GP_MaxPetTime_Hint",
        Number("UpDown_CFG_GP_MaxPetTime", &C::GP_MaxPetTime).Shown(10, 1).When(&E::GP_PressLow_Fields)),
    Row("Label_CFG_GP_StoreInterval", "GP_StoreInterval_Hint",
        Number("UpDown_CFG_GP_StoreInterval", &C::GP_StoreInterval).Shown(10, 1).When(&E::GP_PressLow_Fields)),
    Row("Label_CFG_GP_BackStepNum", "GP_BackStepNum_Hint",
        Number("UpDown_CFG_GP_BackStepNum", &C::GP_BackStepNum).When(&E::GP_PressLow_Fields)),
};

// Group 3. The 2Fuel check box has its own rule (GPG_2Fuel_Box), apart from the fields it governs.
// The temperature/delay box is a Form because its meaning changes with the firmware minor.
const CFG_Row Switch_GPG_Rows[] = {
    Row("Label_CFG_GPG_RPM_ON", "GPG_RPM_ON_Hint", Flag("CheckBox_CFG_GPG_RPM_Temp_ON", &C::GPG_RPM_Temp_ON)),
    Row("Label_CFG_GPG_RPM_Petrol", "GPG_RPM_Petrol_Hint",
        Number("UpDown_CFG_GPG_RPM_Petrol", &C::GPG_RPM_Petrol).When(&E::GPG_RPM_Temp_Fields)),
    Row("Label_CFG_GPG_RPM_Gas", "GPG_RPM_Gas_Hint",
        Number("UpDown_CFG_GPG_RPM_Gas", &C::GPG_RPM_Gas).When(&E::GPG_RPM_Temp_Fields)),
    Row("Label_CFG_GPG_RPM_Idle_ON", "GPG_RPM_Idle_ON_Hint", Flag("CheckBox_CFG_GPG_RPM_Idle_ON", &C::GPG_RPM_Idle_ON),
        Number("UpDown_CFG_GPG_RPM_Idle", &C::GPG_RPM_Idle).When(&E::GPG_RPM_Idle))
        .Value_Before_Switch(),
    Row("Label_CFG_GPG_CutOff_Cycles_ON", "GPG_CutOff_Cycles_ON_Hint",
        Flag("CheckBox_CFG_GPG_CutOff_Cycles_ON", &C::GPG_CutOff_Cycles_ON),
        Number("UpDown_CFG_GPG_CutOff_Cycles", &C::GPG_CutOff_Cycles).When(&E::GPG_CutOff_Cycles))
        .Value_Before_Switch(),
    Row("Label_CFG_GPG_2Fuel_ON", "GPG_2Fuel_ON_Hint",
        Flag("CheckBox_CFG_GPG_2Fuel_ON", &C::GPG_2Fuel_ON).When(&E::GPG_2Fuel_Box)),
    // Temperature below minor 19, delay from 19 on.
    Row("Label_CFG_GPG_2Fuel_Temp", "GPG_2Fuel_Temp_Hint",
        Form("UpDown_CFG_GPG_2Fuel_Temp").When(&E::GPG_2Fuel_Temperature))
        .Version_Caption("Label_CFG_GPG_2Fuel_Delay"),
    Row("Label_CFG_GPG_2Fuel_Period", "GPG_2Fuel_Period_Hint",
        Number("UpDown_CFG_GPG_2Fuel_Period", &C::GPG_2Fuel_Period).When(&E::GPG_2Fuel_Fields)),
    Row("Label_CFG_GPG_2Fuel_RPM", "GPG_2Fuel_RPM_Hint",
        Number("UpDown_CFG_GPG_2Fuel_RPM_1", &C::GPG_2Fuel_RPM_1).When(&E::GPG_2Fuel_Fields),
        Number("UpDown_CFG_GPG_2Fuel_RPM_2", &C::GPG_2Fuel_RPM_2).When(&E::GPG_2Fuel_Fields)),
    // (value div 10) / 100: ms with two decimals.
    Row("Label_CFG_GPG_2Fuel_Petrol", "GPG_2Fuel_Petrol_Hint",
        Number("UpDown_CFG_GPG_2Fuel_Petrol_1", &C::GPG_2Fuel_Petrol_1)
            .Shown(1000, 2)
            .Tenths()
            .When(&E::GPG_2Fuel_Fields),
        Number("UpDown_CFG_GPG_2Fuel_Petrol_2", &C::GPG_2Fuel_Petrol_2)
            .Shown(1000, 2)
            .Tenths()
            .When(&E::GPG_2Fuel_Fields)),
    Row("Label_CFG_GPG_2Fuel_Time", "GPG_2Fuel_Time_Hint",
        Number("UpDown_CFG_GPG_2Fuel_Time_11", &C::GPG_2Fuel_Time_11).Wide(48).When(&E::GPG_2Fuel_Fields),
        Number("UpDown_CFG_GPG_2Fuel_Time_12", &C::GPG_2Fuel_Time_12).Wide(48).When(&E::GPG_2Fuel_Fields),
        Number("UpDown_CFG_GPG_2Fuel_Time_21", &C::GPG_2Fuel_Time_21).Wide(48).When(&E::GPG_2Fuel_Fields),
        Number("UpDown_CFG_GPG_2Fuel_Time_22", &C::GPG_2Fuel_Time_22).Wide(48).When(&E::GPG_2Fuel_Fields)),
};

// Group 4. Duty and delay are Form controls because the tab computes what they show: duty as a
// percent of the period, and delay plus the filter time. The Shown(1000, 1) on the delay still
// reaches the tab through the control it is handed.
const CFG_Row Gas_Injectors_Rows[] = {
    Row("Label_CFG_Inject_Type", "Inject_Type_Hint", List("ComboBox_CFG_Inject_Type", Option_List::Inject_Type, 220)),
    Row("Label_CFG_Inject_Number", "Inject_Num_Hint", Number("UpDown_CFG_Inject_Num", &C::Inject_Num)),
    Row("Label_CFG_Inject_Range", "Inject_Range_Hint", Number("UpDown_CFG_Inject_Range", &C::Inject_Range)),
    Row("Label_CFG_Inject_Start", "Inject_Start_Hint",
        Number("UpDown_CFG_Inject_Start", &C::Inject_Start).When(&E::Inject_Another_Fields)),
    // The duty cycle in percent of the period.
    Row("Label_CFG_Inject_PWM_DutyCycle", "Inject_Duty_Hint",
        Form("UpDown_CFG_Inject_Duty").When(&E::Inject_Another_Fields)),
    // The period shown as its frequency in kHz.
    Row("Label_CFG_Inject_PWM_Freq", "Inject_Period_Hint",
        Number("UpDown_CFG_Inject_Period", &C::Inject_Period).When(&E::Inject_Another_Fields)),
    // The delay in ms as shown: plus the filter time while the filter is on.
    Row("Label_CFG_Inject_Delay_ON", "Inject_Delay_ON_Hint",
        Flag("CheckBox_CFG_Inject_Delay_ON", &C::Inject_Delay_ON).When(&E::Inject_Delay_Box),
        Form("UpDown_CFG_Inject_Delay").Shown(1000, 1).When(&E::Inject_Delay_Value)),
};

// Group 5. The polarity pair, its picture, the three injection-mode radio buttons and the detect
// button are all Form. The radio buttons fill one row each, and the tab keeps them as
// mode_radios_.
const CFG_Row Petrol_Injection_Rows[] = {
    Row("Label_CFG_Polarity_Pulse", "Polarity_Pulse_Hint", Form("CheckBox_CFG_Polarity_Pulse_Plus"),
        Form("CheckBox_CFG_Polarity_Pulse_Minus"), Form("Label_CFG_Polarity_Picture")),
    Row("Label_CFG_SequentInjection", "SequentInjection_Hint", Form("RadioButton_CFG_SequentInjection")),
    Row("Label_CFG_NoSequentInjection", "NoSequentInjection_Hint", Form("RadioButton_CFG_NoSequentInjection")),
    Row("Label_CFG_MonoInjection", "MonoInjection_Hint", Form("RadioButton_CFG_MonoInjection")),
    Row("Label_CFG_Petrol_Filter_ON", "Petrol_Filter_ON_Hint",
        Flag("CheckBox_CFG_Petrol_Filter_ON", &C::Petrol_Filter_ON).When(&E::Sequential_Boxes),
        Number("UpDown_CFG_Petrol_Filter_Time", &C::Petrol_Filter_Time).Shown(1000, 1).When(&E::Petrol_Filter_Fields)),
    Row("Label_CFG_Petrol_Filter_Factor", "Petrol_Filter_Factor_Hint",
        Number("UpDown_CFG_Petrol_Filter_Factor", &C::Petrol_Filter_Factor)
            .Shown(100, 2)
            .When(&E::Petrol_Filter_Fields)),
    Row("Label_CFG_Petrol_Pass_ON", "Petrol_Pass_ON_Hint",
        Flag("CheckBox_CFG_Petrol_Pass_ON", &C::Petrol_Pass_ON).When(&E::Petrol_Pass_Box)),
    Row("Label_CFG_MAZDA_Mode_Factor", "MAZDA_Mode_Factor_Hint",
        Flag("CheckBox_CFG_MAZDA_Mode_ON", &C::MAZDA_Mode_ON).When(&E::Sequential_Boxes),
        Number("UpDown_CFG_MAZDA_Mode_Factor", &C::MAZDA_Mode_Factor).Shown(100, 2).When(&E::MAZDA_Factor)),
    Row("Label_CFG_Inject_Detect", "Button_Inject_Detect_Hint", Form("Button_Inject_Detect"))
        .Fallback_Caption("Injection type"),
};

const CFG_Row Gas_Pump_Rows[] = {
    Row("Label_CFG_Pump_Type", "Pump_Type_Hint", List("ComboBox_CFG_Pump_Type", Option_List::Pump_Type, 120)),
    Row("Label_CFG_Pump_Dry_Test_ON", "Pump_Dry_Test_ON_Hint",
        Flag("CheckBox_CFG_Pump_Dry_Test_ON", &C::Pump_Dry_Test_ON)),
    Row("Label_CFG_Pump_MeasureDelay", "Pump_MeasureDelay_Hint",
        Number("UpDown_CFG_Pump_MeasureDelay", &C::Pump_MeasureDelay).When(&E::Pump_Dry_Fields)),
    Row("Label_CFG_Pump_PressRise", "Pump_PressRise_Hint",
        Number("UpDown_CFG_Pump_PressRise", &C::Pump_PressRise).Shown(100, 1).Tenths().When(&E::Pump_Dry_Fields)),
    Row("Label_CFG_Pump_Time", "Pump_Time_Hint",
        Number("UpDown_CFG_Pump_Time", &C::Pump_Time).Shown(10, 1).When(&E::Pump_Dry_Fields)),
    Row("Label_CFG_Pump_Hydr_Cond_ON", "Pump_Hydr_Cond_ON_Hint",
        Flag("CheckBox_CFG_Pump_Hydr_Cond_ON", &C::Pump_Hydr_Cond_ON).When(&E::Pump_Hydr_Cond_Box)),
    Row("Label_CFG_Pump_Hydr_Cond_T_On", "Pump_Hydr_Cond_T_On_Hint",
        Number("UpDown_CFG_Pump_Hydr_Cond_Time_On", &C::Pump_Hydr_Cond_Time_On)
            .Shown(10, 1)
            .When(&E::Pump_Hydr_Cond_Times)),
    Row("Label_CFG_Pump_Hydr_Cond_T_Off", "Pump_Hydr_Cond_T_Off_Hint",
        Number("UpDown_CFG_Pump_Hydr_Cond_Time_Off", &C::Pump_Hydr_Cond_Time_Off)
            .Shown(10, 1)
            .When(&E::Pump_Hydr_Cond_Times)),
};

// Group 7. The invert row is kept for the Sensor type and the reference row for the Software type.
// The five lamp sliders are Form but still name their fields Level1 to Level5 through Of, each
// with a tab-made volts label beside it.
const CFG_Row Gas_Level_Sensor_Rows[] = {
    Row("Label_CFG_Level_Type", "Level_Hint", List("ComboBox_CFG_Level_Type", Option_List::Level_Type, 120),
        Form("Label_CFG_Level_Mode"))
        .Fallback_Caption("Level type"),
    Row("Label_CFG_Level_Invert_ON", "Level_Invert_Hint", Flag("CheckBox_CFG_Level_Invert", &C::Level_Invert),
        Form("Label_CFG_Level_90_ON"), Flag("CheckBox_CFG_Level_90", &C::Level_90))
        .For_Level(CFG_Row_Level::Sensor),
    // The full-cylinder reference of the software level type, p / 10.
    Row("Label_CFG_Level_Etalon", "Level_Etalon_Hint", Form("UpDown_CFG_Level_Etalon").Shown(10, 1),
        Form("Button_CFG_LevelSensor_Set"), Form("Button_CFG_LevelSensor_Clr"))
        .For_Level(CFG_Row_Level::Software),
    Row("Label_CFG_Level_Buzzer_ON", "Level_Buzzer_ON_Hint", Flag("CheckBox_CFG_Level_Buzzer_ON", &C::Level_Buzzer_ON)),
    // The five lamp thresholds, each with its value in volts.
    Row("Label_CFG_Level1", "Level_Hint", Form("TrackBar_CFG_Level1").Of(&C::Level1).When(&E::Level_Sliders),
        Form("Label_CFG_Level1_Volt"))
        .Fallback_Caption("1"),
    Row("Label_CFG_Level2", "Level_Hint", Form("TrackBar_CFG_Level2").Of(&C::Level2).When(&E::Level_Sliders),
        Form("Label_CFG_Level2_Volt"))
        .Fallback_Caption("2"),
    Row("Label_CFG_Level3", "Level_Hint", Form("TrackBar_CFG_Level3").Of(&C::Level3).When(&E::Level_Sliders),
        Form("Label_CFG_Level3_Volt"))
        .Fallback_Caption("3"),
    Row("Label_CFG_Level4", "Level_Hint", Form("TrackBar_CFG_Level4").Of(&C::Level4).When(&E::Level_Sliders),
        Form("Label_CFG_Level4_Volt"))
        .Fallback_Caption("4"),
    Row("Label_CFG_Level5", "Level_Hint", Form("TrackBar_CFG_Level5").Of(&C::Level5).When(&E::Level_Sliders),
        Form("Label_CFG_Level5_Volt"))
        .Fallback_Caption("5"),
    // The live level: the sensor value (or the software counter) and its voltage.
    Row("Label_CFG_Level_Current", "Level_Current_Hint", Display("Edit_CFG_Level_Current", 90)),
    // The voltage means nothing for the software type's counter.
    Row("Label_CFG_Level_Current_Volt", "Level_Current_Volt_Hint",
        Display("Edit_CFG_Level0", 50).When(&E::Level_Sliders)),
    // The driver's switch-panel lamps and the level marker picture.
    Row("Label_CFG_Led_Mimic", "Level_Hint", Form("Panel_CFG_Led_Mimic"), Form("Image_CFG_Level_Sensor_Current"))
        .Fallback_Caption("Switch panel"),
};

// Group 8. The absolute and relative radio buttons and the converted bar box are tab-built. The
// sensor type list, the two coefficients in thousandths (Shown(1000, 3), so 1250 reads 1.250) and
// the live volt box come from the table.
const CFG_Row Pressure_Sensor_Rows[] = {
    Row("Label_CFG_Press_Type", "Press_Type_Hint",
        List("ComboBox_CFG_Press_Type", Option_List::MAP_Sensor_Type, 140)),
    Row("Label_CFG_Press_Absolute", "Press_Absolute_Hint", Form("RadioButton_CFG_Press_Absolute"))
        .Fallback_Caption("Absolute"),
    Row("Label_CFG_Press_Relative", "Press_Relative_Hint", Form("RadioButton_CFG_Press_Relative"))
        .Fallback_Caption("Relative"),
    // The live sensor output, to check the coefficients against.
    Row("Label_CFG_Press_Volt", "Press_Volt_Hint", Display("Edit_CFG_Press_Volt", 70)),
    Row("Label_CFG_MAP_Sensor_C1", "Press_Calc_Hint",
        Number("UpDown_CFG_MAP_Sensor_C1", &C::MAP_Sensor_C1).Shown(1000, 3))
        .Fallback_Caption("C1"),
    // C2 is subtracted: shown negative.
    Row("Label_CFG_MAP_Sensor_C2", "Press_Calc_Hint",
        Number("UpDown_CFG_MAP_Sensor_C2", &C::MAP_Sensor_C2).Shown(1000, 3))
        .Fallback_Caption("C2"),
    // The live output converted with the coefficients as they stand.
    Row("Label_CFG_Press_Bar", "Press_Bar_Hint", Form("Edit_CFG_Press_Bar")),
    // The averaging period in ms, kept in the configuration file only.
    Row("Label_CFG_Press_Aver_Freq", "Press_Aver_Freq_Hint",
        Display("Edit_CFG_Press_Aver_Freq", 70).Of(&C::MAP_Sensor_Aver_Freq)),
};

// Group 9 has no enabling rules: both controls are always left to their defaults.
const CFG_Row Lambda_Sensor_Rows[] = {
    Row("Label_CFG_Lambda_ON", "Lambda_ON_Hint", Flag("CheckBox_CFG_Lambda_ON", &C::Lambda_ON)),
    Row("Label_CFG_Lambda_Type", "Lambda_Type_Hint",
        List("ComboBox_CFG_Lambda_Type", Option_List::Lambda_Type, 120)),
};

// The first number is the option row, 0-based as Select_Option counts, and runs 0 to 9 in array
// order. The name is the group box's widget name, and each row array is passed as a whole.
const CFG_Group Groups[] = {
    {0, "GroupBox_CFG_RPM_Source", RPM_Rows},
    {1, "GroupBox_CFG_Switch_PG", Switch_PG_Rows},
    {2, "GroupBox_CFG_Switch_GP", Switch_GP_Rows},
    {3, "GroupBox_CFG_Switch_GPG", Switch_GPG_Rows},
    {4, "GroupBox_CFG_Gas_Injectors", Gas_Injectors_Rows},
    {5, "GroupBox_CFG_Petrol_Injection", Petrol_Injection_Rows},
    {6, "GroupBox_CFG_Gas_Pump", Gas_Pump_Rows},
    {7, "GroupBox_CFG_Gas_Level_Sensor", Gas_Level_Sensor_Rows},
    {8, "GroupBox_CFG_Pressure_Sensor", Pressure_Sensor_Rows},
    {9, "GroupBox_CFG_Lambda_Sensor", Lambda_Sensor_Rows},
};

}   // namespace

// The span views the static array directly, so it stays valid for the whole run and nothing is
// copied.
std::span<const CFG_Group> CFG_Groups() { return Groups; }
