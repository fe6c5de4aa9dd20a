#include "app/Quorel_Program.h"

#include "calibration/Quorel_Calibration_Owners.h"
#include "config/Quorel_Config_Codec_Owners.h"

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
      CFG_Files(Link, Config_Data, Calibration, Live_Data, Config_News),
      CLB_Actions(Link, Calibration)
{
    // Their timers are found by name under the program.
    Monitor.setParent(this);
    Editor.setParent(this);

    // A missing table is not fatal: temperatures then read 0 and the
    // table says why.
    Temperatures.Load_Or_Builtin(Temperature_Table::File_Path(program_folder, program_name));

    Install_Calibration_Owners(Link, Calibration);
    Install_Codec_Owners(Link, Config_Data, Temperatures, Config_News);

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
    ComPort->On_After_Open = nullptr;
    ComPort->On_After_Close = nullptr;
    ComPort->Port_Close();
    Monitor.setParent(nullptr);
    Editor.setParent(nullptr);
}

QString Quorel_Program::Help_Folder() const { return App_Settings.Program_Folder() + "/Help"; }
QString Quorel_Program::Language_Folder() const { return App_Settings.Program_Folder() + "/Language"; }
