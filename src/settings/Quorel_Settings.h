#pragma once

#include "core/Quorel_Owner.h"
#include "core/Quorel_Tab_Id.h"
#include "settings/Quorel_Brand.h"
#include "settings/Quorel_Font_Settings.h"
#include "settings/Quorel_Live_Settings.h"

#include <QString>

#include <array>
#include <functional>

class Ini_File;

// App_Settings: the one settings record, kept in program name + ".ini" in
// the program folder.
class Settings_Class : public Live_Settings
{
public:
    // Program folder and name, fixed at start (the folder is the working
    // folder at the moment the main window is created).
    Settings_Class(const QString& program_folder, const QString& program_name);

    QString Program_Folder() const { return program_folder_; }
    QString Program_Name() const { return program_name_; }
    QString File_Path() const;   // program folder + "/" + program name + ".ini"
    bool Is_Ambrisol() const;    // program name equals "Ambrisol", letter case ignored

    // Ranges of the Settings tab controls; file values are clamped to them.
    static constexpr int Reply_Delay_Min = 1, Reply_Delay_Max = 999;
    static constexpr int Delay_Compensation_Min = 1, Delay_Compensation_Max = 999;
    static constexpr int Delay_Step = 5;
    static constexpr int Hint_Length_Min = 1, Hint_Length_Max = 200;
    static constexpr int Page_Number_Min = 0, Page_Number_Max = Tab_Count - 1;
    static constexpr int Reply_Delay_Default = 60;

    // Core keys
    QString Port_Name = "COM1";
    bool Search_Port = false;
    int Reply_Delay = Reply_Delay_Default;   // 1 .. 999 ms
    int Delay_Compensation = 100;   // 1 .. 999 ms
    bool Save_Load_Data = true;
    bool Transmit_Now = false;
    int Position_Top = 0;
    int Position_Left = 0;
    bool Full_Screen = true;
    int Page_Number = 0;            // 0 .. 7
    bool Form_Style = false;
    bool CheckPassword = false;
    QString CFG_File_Path;
    QString CFG_File_Name;
    // The car number box was typed in since the last load, save or
    // overwrite confirmation (kept for this run only, never stored).
    bool CFG_Car_Num_Edited = false;
    QString OSC_File_Path;
    QString OSC_File_Name;

    // Language keys
    QString Language = "English";
    bool English_Menu = false;
    bool Show_Hint = true;
    int Hint_Length = 30;

    // Live data keys: PRESS_Averaging, GEN_Averaging, GEN_Averaging_Num
    // (Live_Settings), and this one. Read by nothing and without a default or range of its own: it keeps
    // what the file holds, also through "Default".
    int PID_Averaging_Num = 0;

    // Calibration graph: the dotted grid shown.
    bool CLB_View_Grid = true;

    // RPM diagnostics: seconds of live polling at each threshold of the
    // sweep, within its control's range (the nominal default 1000 lies
    // beyond it and is taken as its top).
    static constexpr int RPM_Change_Time_Min = 0, RPM_Change_Time_Max = 60;
    int RPM_Change_Time = RPM_Change_Time_Max;

    // Font keys: the common font, the live-data size offsets, and the inner
    // margin of the indicator windows, pixels 0 .. 20.
    Font_Settings Font;
    static constexpr int ICO_Disp_OffSet_Min = 0, ICO_Disp_OffSet_Max = 20;
    int ICO_Disp_OffSet = 4;
    // The font keys of the selected language (name + "_N", name + "_C"),
    // written after the keys of the live data and with the font keys.
    std::function<void(Ini_File&)> Write_Language_Font_Keys;
    // Font_Settings_Write: the font keys and the language's font keys, at
    // once, into the file. False when the file could not be written.
    bool Font_Settings_Write();
    // Oscilloscope: full scales, shown channels, grid, time base and the
    // height of the voltage band. Read clamped to the controls' ranges
    // (a full scale is never 0); the split is kept to 1 .. 98 here and to
    // the plot's divisions where it is used.
    static constexpr int OSC_Max_mls_Min = 1, OSC_Max_mls_Max = 32;
    static constexpr int OSC_Max_RPM_Min = 500, OSC_Max_RPM_Max = 8000;
    static constexpr int OSC_Max_Deg_Min = 1, OSC_Max_Deg_Max = 1540;
    static constexpr int OSC_Max_Bar_Min = 1, OSC_Max_Bar_Max = 3200;
    static constexpr int OSC_Max_Volt_Min = 1, OSC_Max_Volt_Max = 1500;
    static constexpr int OSC_Step_Grid_Min = 1, OSC_Step_Grid_Max = 7;
    static constexpr int OSC_Degree_Volt_Pos_Min = 1, OSC_Degree_Volt_Pos_Max = 98;
    int OSC_Max_mls = 32;
    int OSC_Max_RPM = 8000;
    int OSC_Max_Deg = 1000;
    int OSC_Max_Bar = 3200;
    int OSC_Max_Volt = 1500;
    bool OSC_View_RPM = false;
    bool OSC_View_Gas = true;
    bool OSC_View_Petrol = true;
    bool OSC_View_DegAUX1 = false;
    bool OSC_View_DegAUX2 = false;
    bool OSC_View_PressInject = true;
    bool OSC_View_Power = true;
    bool OSC_View_Lambda = true;
    bool OSC_View_Grid = true;
    int OSC_Step_Grid = 4;
    int OSC_Degree_Volt_Pos = 5;
    // "OSC_File_Path" and "OSC_File_Name" written at once, with their remarks.
    bool Save_OSC_File();

    // Branding, edited by hand only
    QString Title_Text;
    int Logo_Top = 2;
    int Logo_Width = 20;
    int Logo_Height = 30;
    std::array<QString, 3> Name_Block_PIC = {"KYT-4", "KYT-6", "KYT-8"};
    // The About tab's technical-support and firm boxes.
    About_Brand About;

    // The port name read at start: the preferred port of the first search.
    QString Preferred_Port;
    // False after a load found no file; true again after the next write.
    bool Load_Available = true;

    // Text of a remark key (key + "_Rem") in the selected language. Not
    // asked while "English_Menu" is on: English has no remark texts.
    std::function<QString(const QString&)> Remark_Text;
    // The indicator windows' keys, set at exit and on "Save" after the keys
    // above and before the font keys.
    Owner_Slot<void(Ini_File&)> Write_Indicator_Keys;
    // The auto-calibration keys: read with the file, reset by "Default",
    // written at exit only (after the oscilloscope keys).
    Owner_Slot<void(const Ini_File&)> Read_Auto_Calibration_Keys;
    Owner_Slot<void()> Auto_Calibration_Defaults;
    Owner_Slot<void(Ini_File&)> Write_Auto_Calibration_Keys;

    // All defaults, then the file.
    void Settings_Create();
    // Every default except "Port_Name", "CheckPassword", "Language", the
    // branding values and "PID_Averaging_Num".
    void Settings_Defaults();
    // Returns whether the file existed.
    bool Settings_Read();
    // At exit: every key of the exit list. Returns false when the file
    // could not be written.
    bool Settings_Write();
    // The Settings tab's "Save": adds the file keys.
    bool Settings_Save();

private:
    void Read_From(const Ini_File& ini);
    bool Write(bool with_file_keys);
    QString Remark(const QString& key) const;

    QString program_folder_;
    QString program_name_;
};
