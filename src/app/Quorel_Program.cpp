#include "app/Quorel_Program.h"

#include "calibration/Quorel_Calibration_Owners.h"
#include "calibration/Quorel_Factor_Grid_Owners.h"
#include "config/Quorel_Config_Codec_Owners.h"
#include "config/Quorel_Config_Defaults.h"
#include "config/Quorel_Config_Fields.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "monitor/Quorel_Indicator_Owners.h"
#include "settings/Quorel_Ini.h"

#include <QFile>

#include <QScopedValueRollback>

Quorel_Program::Quorel_Program(Quorel_Clock& clock, std::unique_ptr<Serial_Port> port, const QString& program_folder,
                               const QString& program_name)
    : Clock(clock),
      App_Settings(program_folder, program_name),
      ComPort(std::move(port)),
      Link(clock, *ComPort, App_Settings, this),
      Search(Link),
      Supervisor(Link, &Search),
      Quality(Link),
      Monitor(Link, Config_News, Live_Data, Config_Data, Calibration, Temperatures, App_Settings),
      Editor(Link, Config_Data, Live_Data),
      CFG_Files(Link, Config_Data, Calibration, Grids, Live_Data, Config_News),
      CLB_Actions(Link, Calibration),
      CLB_Editor(Calibration, clock),
      Indicators(clock, App_Settings, Live_Data, Grids),
      Scope(Link, Live_Data, App_Settings),
      Inject_Detect(Link, Config_Data, Live_Data),
      ACB(Link, Calibration, Live_Data, ACB_Scripts, [this]() { return Inject_Num_Count(Config_Data.Inject_Num); }),
      RPM_Assistant(Link, Config_Data, Config_News, Live_Data, App_Settings),
      Wizard(Link, Config_Data, Config_News, CFG_Files),
      Password(Link, App_Settings),
      Priming(Editor, Config_Data, Live_Data),
      Loader(Link, Supervisor)
{
    Wire_Firmware_Upload();

    // Their timers are found by name under the program.
    Monitor.setParent(this);
    Editor.setParent(this);
    CLB_Editor.setParent(this);
    Indicators.setParent(this);

    // A missing table is not fatal: temperatures then read 0 and the
    // table says why.
    Temperatures.Load_Or_Builtin(Temperature_Table::File_Path(program_folder, program_name));

    Install_Calibration_Owners(Link, Calibration);
    Install_Codec_Owners(Link, Config_Data, Temperatures, Config_News);
    Install_Factor_Grid_Owners(Link, Grids);

    // An edit on the Configuration tab reaches the live displays at once.
    connect(&Editor, &CFG_Editor::Value_Edited, &Monitor, &Live_Monitor::Config_To_Decoder);

    // The live cell of the grids follows every live-data decode.
    connect(&Monitor.Live, &Live_Decoder::Live_Sample_Decoded, &Grids, [this]() { Grids.Track_Live_Cells(Live_Data); });
    // The indicator windows show those cells: wired after them.
    Install_Indicator_Owners(Link, Monitor.Live, App_Settings, Indicators);

    Wire_Oscilloscope();
    Wire_Assistants();
    Wire_Auto_Calibration();
    Wire_Edit_History();
    Wire_Password_And_Identity();
}

void Quorel_Program::Wire_Firmware_Upload()
{
    // Before an upload the configuration goes to "Temp.cfg"; the version
    // rule compares the file with the ECU last identified.
    Loader.setParent(this);
    Must_Own(Loader.Save_Temp.Own([this]() {
        const CFG_Save_Result saved = CFG_Files.Write_Temp();
        Temp_CFG_Saved = saved.Ok ? saved.Path : QString();
        car_file_name_ = App_Settings.CFG_File_Name;
        return saved.Ok ? QString() : saved.Error;
    }), "loader's temporary configuration");
    // After an upload the saved configuration goes back into the ECU once
    // it is connected again; the car's own file stays the current one.
    connect(&Loader, &Loader_Session::Transfer_Complete, this, [this]() { restore_temp_ = !Temp_CFG_Saved.isEmpty(); });
    connect(&Link.Events, &Link_Events::Connected, this, [this]() {
        if (!restore_temp_ || Link.Loader_Mode)
            return;
        restore_temp_ = false;
        if (!QFile::exists(Temp_CFG_Saved))
            return;
        restoring_ = true;
        CFG_Files.Load_Chosen(Temp_CFG_Saved);
    });
    // A reprogrammed ECU that reports no car number leaves the car's file
    // the current one (after the file step has cleared it).
    connect(&Config_News, &Config_Events::Car_Number_Read, this, [this](const QString& car_num) {
        if (!restoring_)
            return;
        restoring_ = false;
        if (car_num.isEmpty())
            App_Settings.CFG_File_Name = car_file_name_;
    });
    Must_Own(Loader.ECU_Version.Own([this]() { return Config_Data.Version_Number; }), "loader's ECU version");
}

void Quorel_Program::Wire_Oscilloscope()
{
    // The oscilloscope: a point per receive event while it runs, a recorded
    // sample per decode; a lost link writes what the recording holds.
    Scope.setParent(this);
    Must_Own(Link.Frames.After_Receive.Register(Receive_Hook::Oscilloscope, [this]() { Scope.Osc_Add_Sample(); }),
             "oscilloscope receive hook");
    connect(&Monitor.Live, &Live_Decoder::Live_Sample_Decoded, &Scope, &Oscilloscope::Live_Sample);
    connect(&Link.Events, &Link_Events::ECU_Controls_Enabled, &Scope, &Oscilloscope::Set_Link_Up);
    connect(&Link.Events, &Link_Events::Port_Lost, &Scope, &Oscilloscope::Link_Lost);
    connect(&Link.Events, &Link_Events::Disconnected, &Scope, &Oscilloscope::Link_Lost);
}

void Quorel_Program::Wire_Assistants()
{
    // The wizard follows the link and the engine; a pump test closes it.
    Wizard.setParent(this);
    connect(&Link.Events, &Link_Events::Connected, &Wizard, &Step_Wizard::Wizard_Link_Changed);
    connect(&Link.Events, &Link_Events::Disconnected, &Wizard, &Step_Wizard::Wizard_Link_Changed);
    connect(&Monitor.Status, &Status_Handling::Engine_State, &Wizard, &Step_Wizard::Set_Engine_On);
    connect(&Monitor.Board, &Dashboard::Pump_Test_Started, &Wizard, &Step_Wizard::Close_Requested);

    // The injection detection: its hook while it detects, its wait judged
    // on each decoded sample.
    Inject_Detect.setParent(this);
    Must_Own(Link.Frames.After_Receive.Register(Receive_Hook::Injection_Detection,
                                                [this]() { Inject_Detect.Receive_Step(); }),
             "injection detection receive hook");
    connect(&Inject_Detect, &Inject_Detection::Changed, this, [this]() {
        Link.Frames.After_Receive.Set_Active(Receive_Hook::Injection_Detection, Inject_Detect.Detecting_Flag());
    });
    connect(&Monitor.Live, &Live_Decoder::Live_Sample_Decoded, &Inject_Detect, &Inject_Detection::Live_Sample);
}

void Quorel_Program::Wire_Auto_Calibration()
{
    // The auto-calibration: a tick per receive event while it runs, a sample
    // per decode; its keys live in the settings file.
    ACB.setParent(this);
    ACB.Timer_Cut_Off = &Monitor.Timer_Cut_Off;
    ACB.Install();
    connect(&Monitor.Live, &Live_Decoder::Live_Sample_Decoded, &ACB, &Auto_Calibration::Live_Sample);
    connect(&CLB_Editor, &Calibration_Editor::Map_Received, &ACB, &Auto_Calibration::Map_Received);
    connect(&ACB, &Auto_Calibration::Map_Changed, this, &Quorel_Program::Map_Changed);
    connect(&Config_News, &Config_Events::Config_Changed, &ACB, [this]() {
        const int count = Inject_Num_Count(Config_Data.Inject_Num);
        if (count == ACB_Scripts.Injector_Count)
            return;
        Ini_File ini;
        const bool read = ini.Ini_Load(App_Settings.File_Path(), Ini_File::Own_Language_Charset);
        ACB_Scripts.Injector_Count_Changed(count, read ? &ini : nullptr);
        ACB.Compute_Ticks();
    });
    Must_Own(App_Settings.Read_Auto_Calibration_Keys.Own([this](const Ini_File& ini) {
        ACB_Scripts.Read(ini);
        if (ACB_Scripts.Set_Name != ACB_Script_Settings::Another_Name)
            ACB_Scripts.Take_Set(ACB_SCR_Class::Default_Set());
        ACB.Compute_Ticks();
    }),
             "auto-calibration keys");
    Must_Own(App_Settings.Auto_Calibration_Defaults.Own([this]() {
        ACB_Scripts.Defaults();
        ACB.Compute_Ticks();
    }),
             "auto-calibration defaults");
    Must_Own(App_Settings.Write_Auto_Calibration_Keys.Own([this](Ini_File& ini) {
        ACB_Scripts.Write(ini, [this](const QString& key) {
            return App_Settings.English_Menu || !App_Settings.Remark_Text.Owned() ? QString() : App_Settings.Remark_Text(key);
        });
    }),
             "auto-calibration key writing");

    Must_Own(CLB_Actions.Clear_Selection.Own([this]() { CLB_Editor.Clear_Selection(); }), "map selection");
    Must_Own(CLB_Actions.Redraw_Graph.Own([this]() { Q_EMIT Map_Changed(); }), "map drawing");
}

void Quorel_Program::Wire_Edit_History()
{
    // Undo and redo: each edit of the map or the grids is one step; a map
    // or grids received from the ECU, or a loaded file, start a new
    // baseline.
    connect(&Grids, &Factor_Grids::Edited, this, [this](const QString& what, const Grid_Snapshot& before) {
        if (recording_grids_)
            History.Record<Grid_Snapshot>(what, before, Grids.Snapshot(),
                                      [this](const Grid_Snapshot& snapshot) { Grids.Restore(snapshot); });
    });
    connect(&CLB_Editor, &Calibration_Editor::Edit_Finished, this,
            [this](const QString& what, const Calibration_Editor::Point_Values& petrol,
                   const Calibration_Editor::Point_Values& factor) { Record_Map_Edit(what, {petrol, factor}); });
    connect(&CLB_Editor, &Calibration_Editor::Released_For_Transmit, this, &Quorel_Program::Transmit_Map_Now);
    connect(&Grids, &Factor_Grids::Grids_Built, &History, &Edit_History::Clear);
    connect(&CLB_Editor, &Calibration_Editor::Map_Received, &History, &Edit_History::Clear);
    connect(&Config_News, &Config_Events::File_Loaded, &History, &Edit_History::Clear);
}

void Quorel_Program::Wire_Password_And_Identity()
{
    // The password: its block at each connection and its write. A factory
    // reset puts the configuration's and the map's defaults in place first.
    Password.Install();
    Must_Own(Password.Factory_Defaults.Own([this]() {
        Set_Config_Defaults(Config_Data, Link.ECU_Connected, App_Settings.Name_Block_PIC);
        {
            // Request 21 writes the grids too: the factory tables, not the old ones.
            const QScopedValueRollback<bool> quiet(recording_grids_, false);
            Grids.Set_All_Default_Factors();
        }
        Calibration.Set_Default_Map();
        Config_Changed();
        Q_EMIT Map_Changed();
    }),
             "factory defaults");
    // The priming time follows every decode and the error list.
    connect(&Monitor.Live, &Live_Decoder::Live_Sample_Decoded, &Priming,
            [this]() { Priming.Refresh_Priming_Display(Monitor.Board.Captured_Pumping_Time()); });
    connect(&Monitor, &Live_Monitor::Errors_Changed, &Priming, &Priming_Table::Temperature_Controls_Refresh);

    // The connected ECU names the configuration's firmware, version, date
    // and operating counters; its firmware and version select the
    // parameter list.
    connect(&Link.Events, &Link_Events::Identified, this, [this]() {
        const Identification_Class& id = Link.Identification;
        Config_Data.Set_Program_Name(id.ECU_Model_Name, App_Settings.Name_Block_PIC);
        Config_Data.Set_Program_Version(id.Program_Version);
        Config_Data.Program_Date = id.Program_Date;
        Config_Data.Work_Gas = id.Work_Gas;
        Config_Data.Work_Petrol = id.Work_Petrol;
    });
}

Quorel_Program::~Quorel_Program()
{
    QObject::disconnect(ComPort.get(), &Serial_Port::After_Open, nullptr, nullptr);
    QObject::disconnect(ComPort.get(), &Serial_Port::After_Close, nullptr, nullptr);
    ComPort->Port_Close();
    Monitor.setParent(nullptr);
    Editor.setParent(nullptr);
    CLB_Editor.setParent(nullptr);
    Indicators.setParent(nullptr);
    Scope.Shutdown();
    Scope.setParent(nullptr);
    Link.Frames.After_Receive.Unregister(Receive_Hook::Oscilloscope);
    Inject_Detect.setParent(nullptr);
    Link.Frames.After_Receive.Unregister(Receive_Hook::Injection_Detection);
    ACB.Uninstall();
    ACB.setParent(nullptr);
    Password.Uninstall();
}

void Quorel_Program::Start_Up_Records()
{
    Grids.Set_Default_Geometry();
    Start_Up_Config(Config_Data, App_Settings.Name_Block_PIC,
                    [this](Configuration_Class& config) { CFG_Files.Load_Last_File(config); });
    History.Clear();
}

void Quorel_Program::Record_Map_Edit(const QString& what, const Map_Points& before)
{
    const Map_Points after = Current_Map();
    if (after == before)
        return;
    History.Record<Map_Points>(what, before, after, [this](const Map_Points& points) { Restore_Map(points); });
}

void Quorel_Program::Restore_Map(const Map_Points& points)
{
    Calibration.Petrol_Time = points.Petrol;
    Calibration.Factor = points.Factor;
    CLB_Editor.Clear_Selection();
    Q_EMIT Map_Changed();
    Transmit_Map_Now();
}

void Quorel_Program::Map_Defaults()
{
    const Map_Points before = Current_Map();
    CLB_Actions.Default();
    Record_Map_Edit(QStringLiteral("Default map"), before);
}

void Quorel_Program::Arrow_Released()
{
    bool edited = false;
    const QMetaObject::Connection noted =
        connect(&CLB_Editor, &Calibration_Editor::Edit_Finished, this, [&edited]() { edited = true; });
    CLB_Editor.Arrow_Released();
    disconnect(noted);
    if (edited)
        Transmit_Map_Now();
}

void Quorel_Program::Transmit_Map_Now()
{
    if (App_Settings.Transmit_Now && Link.ECU_Connected)
        CLB_Actions.Transmit();
}

void Quorel_Program::Configuration_Defaults()
{
    Set_Config_Defaults(Config_Data, Link.ECU_Connected, App_Settings.Name_Block_PIC);
    // The tables and the map: one undo step.
    const Records before{Current_Map(), Grids.Snapshot()};
    {
        const QScopedValueRollback<bool> quiet(recording_grids_, false);
        Grids.Set_All_Default_Factors();
        if (App_Settings.Save_Load_Data)
            Calibration.Set_Default_Map();
    }
    const Records after{Current_Map(), Grids.Snapshot()};
    if (!(after == before))
        History.Record<Records>(QStringLiteral("Defaults"), before, after, [this](const Records& records) {
            Grids.Restore(records.Grids);
            Restore_Map(records.Map);
        });
    Config_Changed();
    Q_EMIT Map_Changed();
    if (App_Settings.Transmit_Now && Link.ECU_Connected)
        Link.Post_Request(Request::Write_Configuration);
}

QString Quorel_Program::Help_Folder() const { return App_Settings.Program_Folder() + "/Help"; }
QString Quorel_Program::Language_Folder() const { return App_Settings.Program_Folder() + "/Language"; }
