#pragma once

#include "core/Quorel_Owner.h"
#include "core/Quorel_Tab_Id.h"
#include "settings/Quorel_Brand.h"
#include "settings/Quorel_Font_Settings.h"
#include "settings/Quorel_Live_Settings.h"

#include <QString>

#include <array>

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

    // The keys of the file. Each one's default, range, remark and place in
    // the file are one row of the key table (Quorel_Settings.cpp), which the
    // constructor, the defaults, the read and the writes walk.

    // Core keys
    QString Port_Name;
    bool Search_Port{};
    int Reply_Delay{};          // 1 .. 999 ms
    int Delay_Compensation{};   // 1 .. 999 ms
    bool Save_Load_Data{};
    bool Transmit_Now{};
    int Position_Top{};
    int Position_Left{};
    bool Full_Screen{};
    int Page_Number{};          // 0 .. Page_Number_Max
    bool Form_Style{};
    bool CheckPassword{};
    QString CFG_File_Path;
    QString CFG_File_Name;
    // The car number box was typed in since the last load, save or
    // overwrite confirmation (kept for this run only, never stored).
    bool CFG_Car_Num_Edited = false;
    QString OSC_File_Path;
    QString OSC_File_Name;

    // Language keys
    QString Language;
    bool English_Menu{};
    bool Show_Hint{};
    int Hint_Length{};

    // Live data keys: PRESS_Averaging, GEN_Averaging, GEN_Averaging_Num
    // (Live_Settings), and this one. Read by nothing and without a default or range of its own: it keeps
    // what the file holds, also through "Default".
    int PID_Averaging_Num{};

    // Calibration graph: the dotted grid shown.
    bool CLB_View_Grid{};

    // RPM diagnostics: seconds of live polling at each threshold of the
    // sweep, within its control's range (the nominal default 1000 lies
    // beyond it and is taken as its top).
    static constexpr int RPM_Change_Time_Min = 0, RPM_Change_Time_Max = 60;
    int RPM_Change_Time{};

    // Font keys: the common font, the live-data size offsets, and the inner
    // margin of the indicator windows, pixels 0 .. 20.
    Font_Settings Font;
    static constexpr int ICO_Disp_OffSet_Min = 0, ICO_Disp_OffSet_Max = 20;
    static constexpr int ICO_Disp_OffSet_Default = 4;
    int ICO_Disp_OffSet{};
    // The font keys of the selected language (name + "_N", name + "_C"),
    // written after the keys of the live data and with the font keys.
    Owner_Slot<void(Ini_File&)> Write_Language_Font_Keys;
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
    int OSC_Max_mls{};
    int OSC_Max_RPM{};
    int OSC_Max_Deg{};
    int OSC_Max_Bar{};
    int OSC_Max_Volt{};
    bool OSC_View_RPM{};
    bool OSC_View_Gas{};
    bool OSC_View_Petrol{};
    bool OSC_View_DegAUX1{};
    bool OSC_View_DegAUX2{};
    bool OSC_View_PressInject{};
    bool OSC_View_Power{};
    bool OSC_View_Lambda{};
    bool OSC_View_Grid{};
    int OSC_Step_Grid{};
    int OSC_Degree_Volt_Pos{};
    // "OSC_File_Path" and "OSC_File_Name" written at once, with their remarks.
    bool Save_OSC_File();

    // Branding, edited by hand only: read unless the program is the
    // built-in brand, never written.
    QString Title_Text;
    int Logo_Top{};
    int Logo_Width{};
    int Logo_Height{};
    std::array<QString, 3> Name_Block_PIC;
    // The About tab's technical-support and firm boxes.
    About_Brand About;

    // The port name read at start: the preferred port of the first search.
    QString Preferred_Port;
    // False after a load found no file; true again after the next write.
    bool Load_Available = true;

    // Text of a remark key (key + "_Rem") in the selected language. Not
    // asked while "English_Menu" is on: English has no remark texts.
    Owner_Slot<QString(const QString&)> Remark_Text;
    // The indicator windows' keys, set at exit and on "Save" after the keys
    // above and before the font keys.
    Owner_Slot<void(Ini_File&)> Write_Indicator_Keys;
    // The auto-calibration keys: read with the file, reset by "Default",
    // written at exit only (after the oscilloscope keys).
    Owner_Slot<void(const Ini_File&)> Read_Auto_Calibration_Keys;
    Owner_Slot<void()> Auto_Calibration_Defaults;
    Owner_Slot<void(Ini_File&)> Write_Auto_Calibration_Keys;

    // The remark of a key (key + "_Rem") in the selected language; none
    // while the menus are English.
    QString Remark(const QString& key) const;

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

    QString program_folder_;
    QString program_name_;
};
