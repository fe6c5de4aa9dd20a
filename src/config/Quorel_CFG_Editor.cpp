/*
 * Holds the rules for editing the configuration record and for sending changed values to the ECU.
 * Two tables map int and bool fields to one-character parameter codes, and free helpers derive
 * which fields are enabled and convert injector counts, level references and pressures. CFG_Editor
 * applies each edit to the shared Configuration_Class, keeping linked fields consistent, then
 * Schedule starts a 700 ms wait. When it expires, Transmit_Now_Fired posts the code and a 1000 ms
 * Sending phase follows, during which Code_Unlocked locks all coded edits. A disconnect drops a
 * change still waiting.
 */
#include "config/Quorel_CFG_Editor.h"

#include "config/Quorel_Car_Num_File.h"
#include "config/Quorel_Config_Codec.h"
#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Config_Pairs.h"
#include "config/Quorel_Config_Select.h"
#include "config/Quorel_Version.h"
#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "settings/Quorel_Settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

using C = Configuration_Class;

constexpr quint32 Magenta = 0xFF00FF;
// Code_Level is sent for the RPM divider and for the level reference.
constexpr int Code_Level = '^';
constexpr int Filter_Gap = 100;   // µs between the filter time and the shown delay
// Upper limit for the service-time hours.
constexpr int ST_Set_Max = 32000;
// Upper limit for the service-time speed.
constexpr int ST_Speed_Max = 200;

struct Int_Code
{
    int C::*Member;
    int Code;
};

// Several fields share one code, so the code names a block that is sent as a whole rather than a
// single field. Fields not listed get code 0, which Schedule treats as nothing to send.
constexpr Int_Code Int_Codes[] = {
    {&C::RPM_Sensitiv, 'F'},       {&C::RPM_Filter, 'G'},           {&C::PG_PressInject, 'H'},
    {&C::PG_RPM, 'I'},             {&C::PG_Time, '_'},              {&C::PG_Delay, '_'},
    {&C::PG_PrimingTime, 96},      {&C::PG_GAS_Accident_Num, 96},   {&C::GP_PressMore, 'J'},
    {&C::GP_PressLess, 'K'},       {&C::GP_Time, 'd'},              {&C::GP_PressDrop, 'L'},
    {&C::GP_PressRise, 'M'},       {&C::GP_PressInit, 'N'},         {&C::GP_MinPetTime, 'a'},
    {&C::GP_MinGasTime, 'a'},      {&C::GP_MaxPetTime, 'b'},        {&C::GP_StoreInterval, 'c'},
    {&C::GP_BackStepNum, 'c'},     {&C::GPG_RPM_Petrol, 'O'},       {&C::GPG_RPM_Gas, 'P'},
    {&C::GPG_RPM_Idle, 'Q'},       {&C::GPG_CutOff_Cycles, 'd'},    {&C::GPG_2Fuel_Temp, 'n'},
    {&C::GPG_2Fuel_Period, 'o'},   {&C::GPG_2Fuel_Delay, 'o'},      {&C::GPG_2Fuel_RPM_1, 'p'},
    {&C::GPG_2Fuel_RPM_2, 'q'},    {&C::GPG_2Fuel_Petrol_1, 'r'},   {&C::GPG_2Fuel_Petrol_2, 's'},
    {&C::GPG_2Fuel_Time_11, 't'},  {&C::GPG_2Fuel_Time_12, 't'},    {&C::GPG_2Fuel_Time_21, 'u'},
    {&C::GPG_2Fuel_Time_22, 'u'},  {&C::Inject_Num, 'e'},           {&C::Inject_Range, 'R'},
    {&C::Inject_Start, 'S'},       {&C::Inject_Duty, 'T'},          {&C::Inject_Period, 'U'},
    {&C::Inject_Delay, 'm'},       {&C::Petrol_Filter_Time, 'V'},   {&C::Petrol_Filter_Factor, 'f'},
    {&C::MAZDA_Mode_Factor, 'f'},  {&C::Pump_MeasureDelay, 'b'},    {&C::Pump_PressRise, 'W'},
    {&C::Pump_Time, 'g'},          {&C::Pump_Hydr_Cond_Time_On, 'l'}, {&C::Pump_Hydr_Cond_Time_Off, 'l'},
    {&C::Level1, 'X'},             {&C::Level2, 'Y'},               {&C::Level3, 'Z'},
    {&C::Level4, '['},             {&C::Level5, '\\'},              {&C::MAP_Sensor_C1, 'C'},
    {&C::MAP_Sensor_C2, 'D'},
    {&C::PG_PrimingTime_1, 'i'},   {&C::PG_PrimingTime_2, 'i'},     {&C::PG_PrimingTime_3, 'j'},
    {&C::PG_PrimingTime_4, 'j'},   {&C::PG_PrimingTime_5, 'k'},     {&C::PG_PrimingTime_6, 'k'},
};

struct Flag_Code
{
    bool C::*Member;
    int Code;
};

// Most flags fall into a few shared codes, so changing any flag in a block sends the whole block.
constexpr Flag_Code Flag_Codes[] = {
    {&C::Lambda_ON, 'A'},          {&C::Pump_Dry_Test_ON, 'A'},     {&C::MonoInject, 'A'},
    {&C::GP_PressMore_ON, 'A'},    {&C::GP_PressLow_ON, 'A'},       {&C::NoSequentInject, 'A'},
    {&C::Polarity_Pulse_ON, 'A'},  {&C::GP_PressLess_ON, 'A'},      {&C::GPG_RPM_Temp_ON, 'A'},
    {&C::RPM_AutoFilter_ON, 'A'},  {&C::PG_DualFuelInject_ON, 'A'}, {&C::GPG_2Fuel_ON, 'A'},
    {&C::Petrol_Filter_ON, 'A'},   {&C::Petrol_Pass_ON, 'A'},       {&C::Pump_Hydr_Cond_ON, 'A'},
    {&C::Inject_Delay_ON, 'A'},    {&C::RPM_Virtual_ON, 'B'},       {&C::PG_GAS_Accident_ON, 'B'},
    {&C::MAZDA_Mode_ON, 'B'},      {&C::GPG_RPM_Idle_ON, 'B'},      {&C::GPG_CutOff_Cycles_ON, 'B'},
    {&C::PG_GAS_Hot_Engine_ON, 'B'}, {&C::GP_Buzzer_ON, 'X'},       {&C::Level_Invert, 'X'},
    {&C::Level_90, 'X'},           {&C::Level_Buzzer_ON, 'X'},
};

// A member with no field description is stored unchanged.
int In_Range(int C::*member, int value)
{
    const Int_Field_Description* field = Find_Int_Field(member);
    return field ? Clamp_To_Range(*field, value) : value;
}

// True when the injection type is at position 2 of its option list; positions start at 1, and 0
// means the text is not in the list.
bool Is_Another(const C& config) { return Option_Position(Option_List::Inject_Type, config.Inject_Type) == 2; }
bool Is_Software_Level(const C& config)
{
    return Option_Position(Option_List::Level_Type, config.Level_Type) == Level_Type_Software;
}

}   // namespace

// MonoInject wins over NoSequentInject when both are set.
Injection_Mode Injection_Mode_Of(const Configuration_Class& config)
{
    if (config.MonoInject)
        return Injection_Mode::Mono;
    return config.NoSequentInject ? Injection_Mode::Non_Sequential : Injection_Mode::Sequential;
}

// Every rule is derived from the record, the version number and whether the temperature sensor
// reads validly; nothing is stored. Example: the two-fuel temperature field needs version support,
// GPG_2Fuel_ON and a valid sensor, all three.
CFG_Enabling Enabling_Rules(const Configuration_Class& config, bool temperature_sensor_valid)
{
    const int version = config.Version_Number;
    const Injection_Mode mode = Injection_Mode_Of(config);
    CFG_Enabling on;
    on.RPM_Threshold = !config.RPM_Virtual_ON;
    // The filter is editable with virtual RPM on or with the automatic filter off.
    on.RPM_Filter = config.RPM_Virtual_ON || !config.RPM_AutoFilter_ON;
    on.GP_PressMore = config.GP_PressMore_ON;
    on.GP_PressLess = config.GP_PressLess_ON;
    on.GP_PressLow_Fields = config.GP_PressLow_ON;
    on.GPG_RPM_Temp_Fields = config.GPG_RPM_Temp_ON;
    on.GPG_RPM_Idle = config.GPG_RPM_Idle_ON;
    on.GPG_CutOff_Cycles = config.GPG_CutOff_Cycles_ON;
    on.GPG_2Fuel_Box = Version_Has_2Fuel(version);
    on.GPG_2Fuel_Fields = on.GPG_2Fuel_Box && config.GPG_2Fuel_ON;
    on.GPG_2Fuel_Temperature = on.GPG_2Fuel_Fields && temperature_sensor_valid;
    on.PG_GAS_Accident_Num = config.PG_GAS_Accident_ON;
    on.Pump_Dry_Fields = config.Pump_Dry_Test_ON;
    on.Pump_Hydr_Cond_Box = config.Pump_Dry_Test_ON && Version_Has_Hydr_Cond_And_Delay(version);
    on.Pump_Hydr_Cond_Times = on.Pump_Hydr_Cond_Box && config.Pump_Hydr_Cond_ON;
    on.Sequential_Boxes = mode == Injection_Mode::Sequential;
    on.Petrol_Pass_Box = mode == Injection_Mode::Non_Sequential;
    on.Petrol_Filter_Fields = config.Petrol_Filter_ON;
    on.MAZDA_Factor = config.MAZDA_Mode_ON;
    on.Inject_Delay_Box = on.Sequential_Boxes && Version_Has_Hydr_Cond_And_Delay(version);
    // Unlike the delay box, the delay value does not depend on sequential injection.
    on.Inject_Delay_Value = config.Inject_Delay_ON && Version_Has_Hydr_Cond_And_Delay(version);
    on.Inject_Another_Fields = Is_Another(config);
    on.Level_Software = Is_Software_Level(config);
    on.Level_Sliders = !on.Level_Software;
    // Priming uses the table with a valid temperature sensor and the single time without one;
    // exactly one of the two is enabled.
    on.Priming_Table = temperature_sensor_valid;
    on.Priming_Time = !temperature_sensor_valid;
    return on;
}

// The first matching entry wins; an unlisted member gives 0.
int Parameter_Code_Of(int Configuration_Class::*member)
{
    for (const Int_Code& entry : Int_Codes)
        if (entry.Member == member)
            return entry.Code;
    return 0;
}

int Parameter_Code_Of(bool Configuration_Class::*member)
{
    for (const Flag_Code& entry : Flag_Codes)
        if (entry.Member == member)
            return entry.Code;
    return 0;
}

// A step moves two injectors with pairs in parallel, otherwise one. Seven is never returned: from
// 6 upward it becomes 8, from 8 downward 6. Example: current 5 with step 2 gives 7, and since
// current is not 6 it becomes 6. The result is clamped to 2 up to the version's maximum.
int Next_Inject_Num(int current, int direction, bool pairs_in_parallel, int version_number)
{
    const int step = pairs_in_parallel ? 2 : 1;
    int next = current + (direction > 0 ? step : -step);
    if (next == 7)
        next = current == 6 ? 8 : 6;
    return std::clamp(next, 2, Inject_Num_Max(version_number));
}

// Example: 1000 gives trunc(186.41) = 186.
int Level_Reference_Of(int gf_etalon) { return int(std::trunc(double(gf_etalon) * 0.1864135)); }

// An estimate from the inverse factor is raised one at a time until it maps back to at least the
// reference, giving the smallest such value up to 65535. Example: reference 186 estimates 997,
// which maps to 185, so 998 (mapping to 186) is returned.
int GF_ETALON_For_Reference(int reference)
{
    reference = std::clamp(reference, 0, Level_Reference_Max);
    int gf = int(std::trunc(double(reference) * 5.3644));
    while (Level_Reference_Of(gf) < reference && gf < 65535)
        ++gf;
    return gf;
}

int Pressure_From_Volt(int volt, int c1, int c2)
{
    // The product runs in 64 bits so large voltages and factors cannot overflow; division
    // truncates toward zero. Example: volt 2000, c1 500, c2 30 gives (1000000 - 3000) / 1000 =
    // 997.
    const qint64 p = (qint64(volt) * c1 - qint64(c2) * 100) / 1000;
    return p < 0 ? 0 : int(p);
}

const char* File_Status_Key(CFG_File_Status status)
{
    switch (status) {
    case CFG_File_Status::Current: return "Error_CurrentWrite";
    case CFG_File_Status::Exists: return "Error_ExistWrite";
    case CFG_File_Status::New: return "Error_NewWrite";
    case CFG_File_Status::Hidden: break;
    }
    // Hidden has no message, so an empty key is returned.
    return "";
}

quint32 File_Status_Colour(CFG_File_Status status)
{
    switch (status) {
    case CFG_File_Status::Current: return 0x008000;
    case CFG_File_Status::Exists: return 0xFF0000;
    case CFG_File_Status::New: return 0x0000FF;
    case CFG_File_Status::Hidden: break;
    }
    // Colours are 0xRRGGBB; Hidden gets 0.
    return 0;
}

// ---------------------------------------------------------------- editor

CFG_Editor::CFG_Editor(Link_Services& link, Configuration_Class& config, const Live_Data_Record& live_data)
    : Timer_Transmit_Now(link.Clock, "Timer_Transmit_Now", 700, false, this),
      Timer_Transmit_Save(link.Clock, "Timer_Transmit_Save", 1000, false, this),
      link_(link),
      config_(config),
      live_data_(live_data)
{
    // Handlers are set before any timer can be enabled.
    Timer_Transmit_Now.Set_Handler([this]() { Transmit_Now_Fired(); });
    Timer_Transmit_Save.Set_Handler([this]() { Transmit_Save_Fired(); });
    // A change still waiting to go out when the connection is lost will not
    // go: the values read at the next connection replace it. Said so.
    connect(&link_.Events, &Link_Events::Disconnected, this, [this]() {
        // Without an ECU the injector number may go up to 8 again.
        inject_num_limit_ = 8;
        // Only a change still waiting is dropped; one already sent finishes its Sending phase
        // through the save timer.
        if (state_ != Transmit_State::Waiting)
            return;
        Timer_Transmit_Now.Set_Enabled(false);
        state_ = Transmit_State::Idle;
        Q_EMIT Lock_Changed();
        Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Key, QStringLiteral("Error_CFG_Transmitt"),
                                         Message_Window::Colour_Red);
    });
    // The service mileage is derived from the record at construction.
    Record_Shown();
}

CFG_Editor::~CFG_Editor()
{
    // Handlers are cleared before the timers go, so a late firing finds no handler calling into
    // this editor.
    Timer_Transmit_Now.Set_Handler({});
    Timer_Transmit_Save.Set_Handler({});
}

// Code 0 is never locked. While a change waits, only its own code stays editable, so repeated
// edits of one block merge into the same send; while sending, every coded control is locked.
bool CFG_Editor::Code_Unlocked(int code) const
{
    if (code == 0)
        return true;
    switch (state_) {
    case Transmit_State::Idle: return true;
    case Transmit_State::Waiting: return code == code_;
    case Transmit_State::Sending: return false;
    }
    return true;
}

// Value_Edited is raised for every edit, even ones that are not sent. Nothing is scheduled for
// code 0, with immediate transmission off in the settings, with no ECU, or when an installed
// Window_Enabled check refuses.
void CFG_Editor::Schedule(int code)
{
    // Every edit passes here: whoever shows the record follows at once.
    Q_EMIT Value_Edited();
    if (code == 0 || !link_.App_Settings.Transmit_Now || !link_.ECU_Connected)
        return;
    if (Window_Enabled.Owned() && !Window_Enabled())
        return;
    code_ = code;
    state_ = Transmit_State::Waiting;
    // Every further change restarts the wait.
    Timer_Transmit_Now.Set_Enabled(false);
    Timer_Transmit_Now.Set_Enabled(true);
    Q_EMIT Lock_Changed();
}

// Sends at once, bypassing the wait and the lock states.
void CFG_Editor::Send_Now(int code)
{
    Q_EMIT Value_Edited();
    if (link_.ECU_Connected)
        link_.Post_Request(code);
}

void CFG_Editor::Transmit_Now_Fired()
{
    // The timer is used one-shot: it is stopped on each firing.
    Timer_Transmit_Now.Set_Enabled(false);
    if (state_ != Transmit_State::Waiting)
        return;
    // A lost connection ends the wait without sending.
    if (!link_.ECU_Connected) {
        state_ = Transmit_State::Idle;
        Q_EMIT Lock_Changed();
        return;
    }
    link_.Post_Request(code_);
    state_ = Transmit_State::Sending;
    // The save timer is restarted, so the lock holds for a full 1000 ms after this send.
    Timer_Transmit_Save.Set_Enabled(false);
    Timer_Transmit_Save.Set_Enabled(true);
    Q_EMIT Lock_Changed();
}

// Ends the Sending phase and unlocks every control.
void CFG_Editor::Transmit_Save_Fired()
{
    Timer_Transmit_Save.Set_Enabled(false);
    state_ = Transmit_State::Idle;
    Q_EMIT Lock_Changed();
}

void CFG_Editor::Request(int code)
{
    if (link_.ECU_Connected)
        link_.Post_Request(code);
}

void CFG_Editor::Drop_Status(const char* key) { Q_EMIT link_.Events.Drop_Status(Text(QLatin1String(key))); }

void CFG_Editor::Post_Status(const char* key, quint32 rgb)
{
    Q_EMIT link_.Events.Post_Status(Text(QLatin1String(key)), rgb);
}

void CFG_Editor::Edit_Int(int Configuration_Class::*member, int value)
{
    // Fields with linked values go through their Set_ helpers; the period is clamped before its
    // helper runs.
    if (member == &C::PG_PressInject)
        Set_PG_PressInject(config_, value);
    else if (member == &C::GP_PressLess)
        Set_GP_PressLess(config_, value);
    else if (member == &C::PG_RPM)
        Set_PG_RPM(config_, value);
    else if (member == &C::GPG_RPM_Idle)
        Set_GPG_RPM_Idle(config_, value);
    else if (member == &C::GPG_RPM_Petrol)
        Set_GPG_RPM_Petrol(config_, value);
    else if (member == &C::GPG_RPM_Gas)
        Set_GPG_RPM_Gas(config_, value);
    else if (member == &C::GPG_2Fuel_RPM_1)
        Set_GPG_2Fuel_RPM_1(config_, value);
    else if (member == &C::GPG_2Fuel_RPM_2)
        Set_GPG_2Fuel_RPM_2(config_, value);
    else if (member == &C::GPG_2Fuel_Petrol_1)
        Set_GPG_2Fuel_Petrol_1(config_, value);
    else if (member == &C::GPG_2Fuel_Petrol_2)
        Set_GPG_2Fuel_Petrol_2(config_, value);
    else if (member == &C::Inject_Period)
        Set_Inject_Period(config_, std::clamp(value, Inject_Period_Edit_Min, 32000));
    else if (member == &C::Inject_Num) {
        // The injector count and the delay schedule their own codes, so they return before the
        // shared Schedule call.
        Edit_Inject_Num(value);
        return;
    } else if (member == &C::Inject_Delay) {
        Edit_Inject_Delay_Shown(value);
        return;
    } else if (member == &C::Petrol_Filter_Time) {
        // The shown delay is read before the filter time changes and then kept: the stored delay
        // takes the difference, never below Filter_Gap. Example: shown 500 and a new filter time
        // 300 give a delay of 200; a filter time of 450 gives 100.
        const int shown = Inject_Delay_Shown(config_);
        config_.Petrol_Filter_Time = In_Range(member, value);
        if (config_.Petrol_Filter_ON) {
            if (shown < config_.Petrol_Filter_Time + Filter_Gap)
                config_.Inject_Delay = Filter_Gap;
            else
                config_.Inject_Delay = shown - config_.Petrol_Filter_Time;
        }
    } else if (member == &C::MAP_Sensor_C2) {
        config_.MAP_Sensor_C2 = In_Range(member, value);
        // The absolute form of C2 is derived again from the new offset.
        Derive_MAP_Sensor_C2_Absolute(config_);
    } else
        config_.*member = In_Range(member, value);
    Schedule(Parameter_Code_Of(member));
}

void CFG_Editor::Edit_Flag(bool Configuration_Class::*member, bool on)
{
    if (member == &C::RPM_Virtual_ON) {
        Set_RPM_Virtual(config_, on);
    } else if (member == &C::Petrol_Filter_ON) {
        // Turning the filter on splits the shown delay into filter time and stored delay; turning
        // it off adds the filter time back, so the shown delay stays the same either way.
        const int shown = Inject_Delay_Shown(config_);
        const bool was_on = config_.Petrol_Filter_ON;
        config_.Petrol_Filter_ON = on;
        if (on && !was_on) {
            if (shown < config_.Petrol_Filter_Time + Filter_Gap)
                config_.Inject_Delay = Filter_Gap;
            else
                config_.Inject_Delay = shown - config_.Petrol_Filter_Time;
        } else if (!on && was_on) {
            // The shown delay stays as it was.
            config_.Inject_Delay += config_.Petrol_Filter_Time;
        }
    } else if (member == &C::Inject_Delay_ON) {
        config_.Inject_Delay_ON = on;
        // When the filter already covers the shown delay, the filter time drops by 100 and the
        // delay keeps its floor. Example: shown 400, filter 350 gives filter 250 and delay
        // max(100, 150) = 150.
        if (on && config_.Petrol_Filter_ON) {
            const int shown = Inject_Delay_Shown(config_);
            if (config_.Petrol_Filter_Time + Filter_Gap >= shown) {
                config_.Petrol_Filter_Time = In_Range(&C::Petrol_Filter_Time, config_.Petrol_Filter_Time - 100);
                config_.Inject_Delay = std::max(Filter_Gap, shown - config_.Petrol_Filter_Time);
            }
        }
    } else if (member == &C::Petrol_Pass_ON) {
        config_.Petrol_Pass_ON = on;
    } else {
        config_.*member = on;
    }
    Schedule(Parameter_Code_Of(member));
}

void CFG_Editor::Edit_Injection_Mode(Injection_Mode mode)
{
    // Both flags are set from the mode, so exactly one mode holds afterwards. Petrol pass survives
    // only in non-sequential mode. Mono folds the filter time back into the delay and turns off
    // the filter, MAZDA mode and the delay. Entering sequential from another mode turns the filter
    // on and splits the delay as in Edit_Flag. All of it is sent under code 'A'.
    const Injection_Mode before = Injection_Mode_Of(config_);
    config_.NoSequentInject = mode == Injection_Mode::Non_Sequential;
    config_.MonoInject = mode == Injection_Mode::Mono;
    if (mode != Injection_Mode::Non_Sequential)
        config_.Petrol_Pass_ON = false;
    if (mode == Injection_Mode::Mono) {
        if (config_.Petrol_Filter_ON) {
            config_.Inject_Delay += config_.Petrol_Filter_Time;
            config_.Petrol_Filter_ON = false;
        }
        config_.MAZDA_Mode_ON = false;
        config_.Inject_Delay_ON = false;
    }
    if (mode == Injection_Mode::Sequential && before != Injection_Mode::Sequential && !config_.Petrol_Filter_ON) {
        // Short pulse processing comes on with sequential injection.
        const int shown = Inject_Delay_Shown(config_);
        config_.Petrol_Filter_ON = true;
        config_.Inject_Delay = shown < config_.Petrol_Filter_Time + Filter_Gap ? Filter_Gap
                                                                                : shown - config_.Petrol_Filter_Time;
    }
    Schedule('A');
}

void CFG_Editor::Edit_Polarity(bool positive)
{
    config_.Polarity_Pulse_ON = positive;
    Schedule('A');
}

bool CFG_Editor::Edit_List(Option_List list, const QString& text)
{
    // Position 0 means the text is not in the list; the record is left unchanged and false tells
    // the caller to show the stored text again.
    const int position = Option_Position(list, text);
    if (position == 0)
        return false;
    switch (list) {
    case Option_List::RPM_Divider:
        config_.RPM_Divider = text;
        // A new divider is sent at once whenever an ECU is connected.
        Send_Now(Code_Level);
        return true;
    case Option_List::Inject_Type:
        Select_Inject_Type(config_, position);
        Schedule('e');
        return true;
    case Option_List::Pump_Type:
        Select_Pump_Type(config_, position);
        Schedule('g');
        return true;
    case Option_List::Level_Type:
        Select_Level_Type(config_, position);
        // level_setup_ is true only when the software level type was chosen.
        level_setup_ = position == Level_Type_Software;
        Schedule(Code_Level);
        return true;
    case Option_List::MAP_Sensor_Type:
        Select_MAP_Sensor_Type(config_, position);
        Schedule('h');
        return true;
    case Option_List::Lambda_Type:
        Select_Lambda_Type(config_, position);
        Schedule('h');
        return true;
    }
    return false;
}

// Only the record changes; nothing is scheduled for sending.
void CFG_Editor::Edit_Text(QString Configuration_Class::*member, const QString& text)
{
    config_.*member = text;
    Q_EMIT Value_Edited();
}

int CFG_Editor::Step_Value(int Configuration_Class::*member, int value, int steps) const
{
    // The injector count moves one step at a time through Next_Inject_Num, so 7 is skipped on each
    // step, and then is capped at the limit set from the version or by a disconnect.
    if (member == &C::Inject_Num) {
        for (; steps != 0; steps += steps > 0 ? -1 : 1)
            value = Next_Inject_Num(value, steps, config_.Petrol_Pass_ON, config_.Version_Number);
        return std::min(value, inject_num_limit_);
    }
    const Int_Field_Description* field = Find_Int_Field(member);
    // A field with no description steps by one per step.
    if (!field)
        return value + steps;
    for (; steps > 0; --steps)
        value = Step_Up(*field, value);
    for (; steps < 0; ++steps)
        value = Step_Down(*field, value);
    return value;
}

void CFG_Editor::Edit_Inject_Num(int value)
{
    // A typed 7 becomes 8 when the stored count was 6 and 6 otherwise, matching the arrow steps.
    int num = std::clamp(value, 2, Inject_Num_Max(config_.Version_Number));
    if (num == 7)
        num = config_.Inject_Num == 6 ? 8 : 6;
    config_.Inject_Num = num;
    Schedule('e');
}

void CFG_Editor::Edit_Inject_Duty_Percent(int percent)
{
    Set_Inject_Duty_Percent(config_, std::clamp(percent, 0, 100));
    Schedule('T');
}

void CFG_Editor::Edit_Inject_Delay_Shown(int shown)
{
    // The Inject_Delay field description must exist; it is used without a check.
    const Int_Field_Description* field = Find_Int_Field(&C::Inject_Delay);
    shown = Clamp_To_Range(*field, shown);
    // With the filter on, the filter time gives way so the stored delay keeps at least Filter_Gap.
    // Example: filter 300 and shown 350 give filter 200 and delay 150; shown 150 with filter 300
    // first gives 200, then (150 - 100) / 100 * 100 = 0 before the range clamp.
    if (config_.Petrol_Filter_ON) {
        if (config_.Petrol_Filter_Time + Filter_Gap >= shown)
            config_.Petrol_Filter_Time = In_Range(&C::Petrol_Filter_Time, config_.Petrol_Filter_Time - 100);
        // The stored delay never falls below its floor: the filter time
        // gives way further where one step was not enough.
        if (shown - config_.Petrol_Filter_Time < Filter_Gap)
            config_.Petrol_Filter_Time = In_Range(&C::Petrol_Filter_Time, (shown - Filter_Gap) / 100 * 100);
        config_.Inject_Delay = std::max(Filter_Gap, shown - config_.Petrol_Filter_Time);
    } else {
        config_.Inject_Delay = shown;
    }
    Schedule('m');
}

void CFG_Editor::Edit_C2_Absolute(bool absolute)
{
    // Only the offset changes; nothing is sent by itself.
    Set_MAP_Sensor_C2_Absolute(config_, absolute);
    // Raised so the display follows even though nothing is scheduled.
    Q_EMIT Value_Edited();
}

// ---------------------------------------------------------------- service time

void CFG_Editor::Edit_ST_Set(int hours)
{
    // The mileage follows hours times speed: 100 hours at speed 50 gives 5000.
    config_.ST_Set = std::clamp(hours, 0, ST_Set_Max);
    mileage_ = config_.ST_Set * config_.ST_Speed;
}

void CFG_Editor::Edit_ST_Speed(int speed)
{
    config_.ST_Speed = std::clamp(speed, 0, ST_Speed_Max);
    // With a speed of zero the hours are left as they were, avoiding a division by zero. Example:
    // mileage 5000 at speed 40 gives 125 hours.
    if (config_.ST_Speed > 0)
        config_.ST_Set = std::clamp(mileage_ / config_.ST_Speed, 0, ST_Set_Max);
}

void CFG_Editor::Edit_ST_Mileage(int mileage)
{
    // Negative mileage is stored as 0; the hours follow only for a nonzero speed.
    mileage_ = std::max(0, mileage);
    if (config_.ST_Speed > 0)
        config_.ST_Set = std::clamp(mileage_ / config_.ST_Speed, 0, ST_Set_Max);
}

void CFG_Editor::Edit_ST_Block_Gas(bool on)
{
    config_.ST_Block_Gas = on;
    // The block indicator is posted only when a service time is set, none remains and blocking is
    // on; in every other case it is dropped.
    if (config_.ST_Set > 0 && config_.ST_Remains == 0 && on)
        Post_Status("ST_Message_Block_Indic", Magenta);
    else
        Drop_Status("ST_Message_Block_Indic");
}

void CFG_Editor::ST_Set()
{
    // The remaining time is stored in minutes, sixty per set hour.
    config_.ST_Remains = config_.ST_Set * 60;
    Request(Request::Service_Time_Write);
    Drop_Status("ST_Message_Din_Indic");
    Drop_Status("ST_Message_Block_Indic");
}

void CFG_Editor::ST_Clear()
{
    config_.ST_Set = 0;
    config_.ST_Remains = 0;
    config_.ST_Block_Gas = false;
    mileage_ = 0;
    Request(Request::Service_Time_Write);
    Drop_Status("ST_Message_Din_Indic");
    Drop_Status("ST_Message_Block_Indic");
}

void CFG_Editor::ST_Refresh() { Request(Request::Service_Time_Read); }

void CFG_Editor::Accident_Clear()
{
    // Without an ECU the clear bit is not set, so it cannot be sent at a later connection.
    if (!link_.ECU_Connected)
        return;
    link_.Sequence.Error_Clear_Bits |= Service_Bit::Clear_Accident;
    Request(Request::Service);
}

// ---------------------------------------------------------------- level reference

void CFG_Editor::Edit_Level_Reference(int reference)
{
    // Only the record changes; Level_Reference_Set sends it.
    config_.GF_ETALON = GF_ETALON_For_Reference(reference);
    Q_EMIT Value_Edited();
}

void CFG_Editor::Level_Reference_Set() { Send_Now(Code_Level); }

void CFG_Editor::Level_Reference_Clear()
{
    config_.GF_ETALON = 0;
    Send_Now(Code_Level);
}

// ---------------------------------------------------------------- car number

QString CFG_Editor::Edit_Car_Num(const QString& text)
{
    // The number travels to the ECU: characters its block cannot carry are
    // refused as they are typed.
    QString accepted;
    // Characters the ECU block cannot carry are dropped rather than refused as a whole, then the
    // text is cut to the maximum length.
    for (QChar c : text)
        if (ECU_Text_Char_Acceptable(c))
            accepted.append(c);
    const QString cut = accepted.left(Car_Num_Max_Length);
    // The configuration file name follows the accepted car number, and the edit is marked in the
    // settings.
    link_.App_Settings.CFG_File_Name = CFG_Name_For_Car_Num(cut);
    link_.App_Settings.CFG_Car_Num_Edited = true;
    Q_EMIT Value_Edited();
    return cut;
}

CFG_File_Status CFG_Editor::File_Status(const QString& box_text) const
{
    if (box_text.isEmpty())
        return CFG_File_Status::Hidden;
    // A box matching the current car number, in any letter case, is Current without looking at
    // files.
    if (box_text.compare(config_.Car_Num, Qt::CaseInsensitive) == 0)
        return CFG_File_Status::Current;
    QString folder = link_.App_Settings.CFG_File_Path;
    // With no folder set, the Config folder under the program folder is used.
    if (folder.isEmpty())
        folder = link_.App_Settings.Program_Folder() + QStringLiteral("/Config");
    const QString name = CFG_Name_For_Car_Num(box_text);
    // An installed Client_File_Kept check answers first; a negative result falls back to looking
    // for the file on disk.
    const int kept = Client_File_Kept.Owned() ? Client_File_Kept(folder, name) : -1;
    if (kept >= 0)
        return kept ? CFG_File_Status::Exists : CFG_File_Status::New;
    return QFileInfo(QDir(folder).filePath(name)).isFile() ? CFG_File_Status::Exists : CFG_File_Status::New;
}

// ---------------------------------------------------------------- display support

int CFG_Editor::Pressure_Preview() const
{
    // The preview combines the live sensor voltage with the record's factors.
    return Pressure_From_Volt(live_data_.Press_Volt, config_.MAP_Sensor_C1, config_.MAP_Sensor_C2);
}

void Apply_Version_Rules(Configuration_Class& config)
{
    // Version flags are forced before the pressure rule is applied.
    Force_Version_Flags(config, config.Version_Number);
    // From minor 15 on the field is the minimum restart pressure drop.
    if (Version_Has_Restart_Press_Drop(config.Version_Number))
        config.GP_PressInit = 50;
}

void CFG_Editor::Apply_Version_Layout()
{
    Apply_Version_Rules(config_);
    // The injector limit is reset from the version, undoing the 8 set at disconnect.
    inject_num_limit_ = Inject_Num_Max(config_.Version_Number);
}

// The service mileage is derived again from the record shown, so later speed or hours edits start
// from it.
void CFG_Editor::Record_Shown() { mileage_ = config_.ST_Set * config_.ST_Speed; }
