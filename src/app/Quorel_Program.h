#pragma once

#include "assistants/Quorel_Inject_Detect.h"
#include "assistants/Quorel_Priming.h"
#include "autocal/Quorel_AutoCLB.h"
#include "autocal/Quorel_AutoCLB_Script.h"
#include "assistants/Quorel_RPM_Assistants.h"
#include "assistants/Quorel_Wizard.h"
#include "calibration/Quorel_Calibration_Actions.h"
#include "calibration/Quorel_Calibration_Editor.h"
#include "calibration/Quorel_Calibration_Map.h"
#include "calibration/Quorel_Factor_Grids.h"
#include "config/Quorel_CFG_Editor.h"
#include "config/Quorel_Config_Events.h"
#include "config/Quorel_Configuration.h"
#include "config/Quorel_Password_Control.h"
#include "core/Quorel_Edit_History.h"
#include "core/Quorel_Live_Data.h"
#include "core/Quorel_Temperature_Table.h"
#include "files/Quorel_CFG_Actions.h"
#include "loader/Quorel_Loader.h"
#include "link/Quorel_Connect.h"
#include "link/Quorel_Link_Quality.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Port_Search.h"
#include "link/Quorel_Serial.h"
#include "monitor/Quorel_Indicators.h"
#include "monitor/Quorel_Live_Monitor.h"
#include "scope/Quorel_Oscilloscope.h"
#include "settings/Quorel_Settings.h"

#include <QObject>

#include <memory>

class Quorel_Clock;

// The program without its windows: the one place that creates the records
// and the subsystems and wires them together. Nothing below this folder
// sees it; each subsystem takes the few records and services it uses.
// The main window and the tests make one.
class Quorel_Program : public QObject
{
    Q_OBJECT
public:
    Quorel_Program(Quorel_Clock& clock, std::unique_ptr<Serial_Port> port, const QString& program_folder,
                   const QString& program_name);
    ~Quorel_Program() override;

    Quorel_Clock& Clock;
    Settings_Class App_Settings;
    std::unique_ptr<Serial_Port> ComPort;

    // The ECU's records.
    Configuration_Class Config_Data;
    Config_Events Config_News;
    Calibration_Map Calibration;
    Factor_Grids Grids;
    Live_Data_Record Live_Data;
    Temperature_Table Temperatures;

    // The link and its supervision.
    Link_Services Link;
    Port_Search Search;
    Link_Supervisor Supervisor;
    Link_Quality Quality;

    // Subsystems.
    Live_Monitor Monitor;
    CFG_Editor Editor;
    CFG_Actions CFG_Files;
    Calibration_Actions CLB_Actions;
    Calibration_Editor CLB_Editor;
    // Undo and redo of the map's and the grids' edits.
    Edit_History History;
    // The floating indicator windows; their host dialog makes them.
    Indicator_Set Indicators;
    // Live traces, recordings and their files.
    Oscilloscope Scope;
    // The injection type detection behind its dialog.
    Inject_Detection Inject_Detect;
    // The auto-calibration: its keys and script, and the run.
    ACB_Script_Settings ACB_Scripts;
    Auto_Calibration ACB;
    // The scaler search and the RPM diagnostics' threshold sweep.
    RPM_Assistants RPM_Assistant;
    // The step-by-step wizard's course through a first installation.
    Step_Wizard Wizard;
    // The configuration password and the lock of the tabs.
    Password_Control Password;
    // The priming time by engine temperature.
    Priming_Table Priming;
    // Loader mode: the boot loader's transfer of a firmware file.
    Loader_Session Loader;
    // "Temp.cfg" as written before the last upload; empty when none was.
    QString Temp_CFG_Saved;

    // The map's nine points, as undo keeps them.
    struct Map_Points
    {
        Calibration_Editor::Point_Values Petrol{};
        Calibration_Editor::Point_Values Factor{};
        bool operator==(const Map_Points&) const = default;
    };
    Map_Points Current_Map() const { return {Calibration.Petrol_Time, Calibration.Factor}; }
    // An edit of the map done: one undo step.
    void Record_Map_Edit(const QString& what, const Map_Points& before);
    // The Calibration tab's Default: the default map, one undo step.
    void Map_Defaults();
    // After a change of the map by the user: with "Transmit_Now" on and the
    // ECU connected, the map goes out (with the configuration while
    // "Save_Load_Data" is on).
    void Transmit_Map_Now();
    // An arrow key let go: a keyboard move of a point that changed the map
    // goes out as a mouse drag does.
    void Arrow_Released();

    // Config_Data changed as a whole: whoever shows it refreshes.
    void Config_Changed() { Q_EMIT Config_News.Config_Changed(); }

    // At start, once the settings are read: the grids' default geometry and
    // tables, the configuration's defaults, then the last used file, whose
    // grids land in the grids just built.
    void Start_Up_Records();
    // The Configuration tab's Default: the configuration's defaults with the
    // default factor tables, the default map while "Save_Load_Data" is on;
    // sent at once with "Transmit_Now" and a connected ECU.
    void Configuration_Defaults();

    QString Help_Folder() const;
    QString Language_Folder() const;

private:
    // The constructor's wiring, part by part, in this order.
    void Wire_Firmware_Upload();
    void Wire_Oscilloscope();
    void Wire_Assistants();
    void Wire_Auto_Calibration();
    void Wire_Edit_History();
    void Wire_Password_And_Identity();

    bool restore_temp_ = false;
    bool restoring_ = false;
    QString car_file_name_;   // the current file when "Temp.cfg" was written
    // The map and the grids together, for the defaults procedure's step.
    struct Records
    {
        Map_Points Map;
        Grid_Snapshot Grids;
        bool operator==(const Records&) const = default;
    };
    void Restore_Map(const Map_Points& points);
    // Off while a step of its own records the grids' change.
    bool recording_grids_ = true;

Q_SIGNALS:
    // The map was put back by undo or redo, or set to its defaults: the
    // graph is drawn again.
    void Map_Changed();
};
