// TForm_QuorelGAS: its tabs and dialogs, each wired to its module.

// The tabs of the main window and the dialogs with a window of their own:
// each module's page, made on its tab and wired to the records and the
// other modules it works with.

#include "loader/Quorel_Loader_Form.h"
#include "app/Quorel_About_Form.h"
#include "assistants/Quorel_RPM_Form.h"
#include "assistants/Quorel_RPM_Scaler_Form.h"
#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "app/Quorel_Program.h"
#include "app/Quorel_Page_Wiring_Form.h"
#include "assistants/Quorel_Inject_Detect_Form.h"
#include "assistants/Quorel_Wizard_Form.h"
#include "assistants/Quorel_Priming_Form.h"
#include "autocal/Quorel_AutoCLB_Form.h"
#include "calibration/Quorel_Calibration_Form.h"
#include "config/Quorel_CFG_Editor_Form.h"
#include "config/Quorel_Car_Num_File.h"
#include "core/Quorel_Must_Find.h"
#include "core/Quorel_Program_Info.h"
#include "config/Quorel_Password_Form.h"
#include "files/Quorel_CFG_Current.h"
#include "files/Quorel_CFG_Dialog.h"
#include "files/Quorel_CFG_Diff_Form.h"
#include "files/Quorel_CFG_Diff_Report.h"
#include "files/Quorel_Client_Database_Form.h"
#include "files/Quorel_Client_Search_Form.h"
#include "language/Quorel_Language_State.h"
#include "link/Quorel_Message_Form.h"
#include "link/Quorel_Port_Search_Form.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "monitor/Quorel_Dashboard_Views_Form.h"
#include "monitor/Quorel_Errors_Form.h"
#include "monitor/Quorel_General_Form.h"
#include "monitor/Quorel_Indicator_Form.h"
#include "monitor/Quorel_Strip_Chart_Widget.h"
#include "report/Quorel_Report_Dialog.h"
#include "scope/Quorel_Test_Drive_Form.h"
#include "scope/Quorel_Oscilloscope_Form.h"
#include "settings/Quorel_Font_Form.h"
#include "settings/Quorel_Settings_Form.h"

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

bool Load_Configuration_File(Quorel_Program& program, TForm_QuorelGAS& window)
{
    const std::optional<Load_Choice> choice = Run_CFG_Load_Dialog(&window, program.App_Settings, window.CFG_Dialogs);
    if (choice)
        program.CFG_Files.Load_Chosen(choice->Load_Path);
    return choice.has_value();
}

namespace {


Quorel_Page* General_Tab(Quorel_Program& program, TForm_QuorelGAS& window, QWidget* tab)
{
    auto* page = new General_Page(tab, program.Monitor, program.Live_Data, program.Link);
    Must_Own(page->Window_Maximised.Own([&window]() { return window.Is_Maximised(); }), "general window state");
    Must_Own(page->Open_Indicator.Own([&program](int n) { program.Indicators.Open_Indicator(n); }),
             "general indicator windows");
    return page;
}

// The priming table behind its toggle button; the single priming time shows
// the time of now while the temperature sensor is valid.
void Install_Priming_Table(Quorel_Program& program, TForm_QuorelGAS& window, Configuration_Page& page,
                           QWidget* tab)
{
    Priming_Table& table = program.Priming;
    Configuration_Commands& commands = page.Commands;
    Own_While(window, commands.Priming_Table, [&table]() { table.Toggle(); }, "priming table");
    Own_While(window, commands.Close_Priming_Table, [&table]() { table.Close(); }, "priming table closing");
    auto* button = Must_Find<QPushButton>(tab, "Button_CFG_PG_PrimingTime");
    button->setCheckable(true);
    QObject::connect(&table, &Priming_Table::Open_Changed, button, [button](bool open) {
        const QSignalBlocker blocker(button);
        button->setChecked(open);
    });
    auto* spin = Must_Find<QSpinBox>(tab, "UpDown_CFG_PG_PrimingTime");
    QObject::connect(&table, &Priming_Table::Show_Time, tab, [spin](int seconds) {
        const QSignalBlocker blocker(spin);
        spin->setValue(seconds);
        spin->setAccessibleName(spin->text());
    });
    QObject::connect(&table, &Priming_Table::Sensor_Changed, tab, [&page]() { page.Show(); });
}

// After each connection, once the ECU's configuration, map and grids are
// read: when the car's file holds other values, the report lists them and
// the user decides. Nothing is written before that.
void Install_Difference_Report(Quorel_Program& program, TForm_QuorelGAS& window, QObject* owner)
{
    auto* trigger = new CFG_Diff_Trigger(owner);
    Link_Events* events = &program.Link.Events;
    QObject::connect(events, &Link_Events::Connected, trigger, &CFG_Diff_Trigger::Connected);
    QObject::connect(events, &Link_Events::Disconnected, trigger, &CFG_Diff_Trigger::Disconnected);
    QObject::connect(&program.Config_News, &Config_Events::Configuration_Read, trigger,
                     &CFG_Diff_Trigger::Configuration_Read);
    QObject::connect(&program.Monitor.Live, &Live_Decoder::Live_Sample_Decoded, trigger,
                     &CFG_Diff_Trigger::Live_Sample);
    auto* report = new TForm_CFG_Diff(&window);
    QObject::connect(trigger, &CFG_Diff_Trigger::Due, report, [&program, report]() {
        if (Strip_Extension(program.App_Settings.CFG_File_Name).isEmpty())
            return;
        std::vector<CFG_Grid_Cell> grids;
        for (auto& [key, value] : program.Grids.File_Keys())
            grids.push_back({key, value});
        const QString path = Current_CFG_Path(program.App_Settings);
        const std::vector<CFG_Difference> differences =
            ECU_File_Differences(path, program.Config_Data, program.Calibration, grids, Language().Font_Charset);
        if (!differences.empty())
            report->Show_Differences(path, differences);
    });
    // The ECU's values go into the file (with its history copy).
    QObject::connect(report, &TForm_CFG_Diff::Keep_ECU_Values_Chosen, report,
                     [&program]() { program.CFG_Files.Save_Requested(); });
    // The file's values are loaded and sent as the Transmit button sends.
    QObject::connect(report, &TForm_CFG_Diff::Write_File_Values_Chosen, report, [&program]() {
        if (!program.CFG_Files.Load(Current_CFG_Path(program.App_Settings)))
            return;
        if (program.Link.ECU_Connected)
            program.Link.Post_Request(Request::Write_Configuration);
    });
}

// The report of the configuration as the tab shows it, with what the
// connected ECU adds.
Report_Input Program_Report(Quorel_Program& program)
{
    const Settings_Class& settings = program.App_Settings;
    Report_Facts facts;
    facts.Car_Num = Strip_Extension(settings.CFG_File_Name).left(Car_Num_Max_Length);
    facts.Workshop_Name = settings.About.Firm_Box_Name.trimmed();
    for (const About_Brand::Data_Line& line : settings.About.Lines)
        if (!line.Data.trimmed().isEmpty())
            facts.Workshop_Lines << line.Data.trimmed();
    facts.Program = settings.Program_Name() + QLatin1Char(' ') + QLatin1String(Program_Info::Version);
    facts.Made = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    facts.ECU_Known = program.Link.ECU_Connected;
    facts.Password_Set = !program.Password.Ecu_Password.isEmpty();
    facts.Gas_Accident_Cnt = program.Link.Identification.Gas_Accident_Cnt;
    facts.Temperature_Sensor_Valid = Temperature_Sensor_Valid(program.Live_Data.Errors);
    facts.Map_Grid = settings.CLB_View_Grid;
    return Report_Input{program.Config_Data, program.Calibration, program.Grids, facts};
}

// "Report": a small menu, the PDF beside the car's file or the printer.
void Install_Report(Quorel_Program& program, TForm_QuorelGAS& window, Configuration_Page& page, QWidget* tab)
{
    auto* button = Must_Find<QPushButton>(tab, "Button_CFG_Report");
    Own_While(window, page.Commands.Report,
              [&program, &window, button]() {
                  const auto proposal = [&program]() {
                      const QString folder = QFileInfo(Current_CFG_Path(program.App_Settings)).absolutePath();
                      return Report_Proposal(folder, Strip_Extension(program.App_Settings.CFG_File_Name));
                  };
                  Show_Report_Menu(button, window.Report_Dialogs, [&program]() { return Program_Report(program); },
                                   proposal);
              },
              "configuration report");
}

// The Configuration tab's buttons: the ECU transfers, the files, and the
// dialogs behind them.
void Install_Configuration_Commands(Quorel_Program& program, TForm_QuorelGAS& window, Configuration_Page* page,
                                    QWidget* tab)
{
    Link_Services& link = program.Link;
    Configuration_Commands& commands = page->Commands;
    Must_Own(commands.Receive.Own([&link]() {
        if (link.ECU_Connected)
            link.Post_Request(Request::Read_Configuration);
    }),
             "configuration receive");
    Must_Own(commands.Transmit.Own([&link]() {
        if (link.ECU_Connected)
            link.Post_Request(Request::Write_Configuration);
    }),
             "configuration transmit");
    Must_Own(commands.Save.Own([&program]() { program.CFG_Files.Save_Requested(); }), "configuration save");
    Must_Own(commands.Load.Own([&program, &window]() { Load_Configuration_File(program, window); }),
             "configuration load");
    Must_Own(commands.Defaults.Own([&program]() { program.Configuration_Defaults(); }), "configuration defaults");
    Install_Factor_Grids(program, window, *page, tab);
    // "Auto detect": the injection type detection, centred over the window.
    Own_While(window, commands.Inject_Detect,
              [&window]() {
                  if (Dialog_Shells* dialogs = window.Dialogs())
                      Toggle_Inject_Detect(dialogs->Dialog("TForm_Inject_Detect"), &window);
              },
              "injection detection");
    // The RPM assistants' dialogs behind the RPM source buttons.
    Own_While(window, commands.RPM_Scaler,
              [&window]() {
                  if (Dialog_Shells* dialogs = window.Dialogs())
                      Open_RPM_Scaler(dialogs->Dialog("TForm_RPM_Scaler"));
              },
              "RPM scaler");
    Own_While(window, commands.RPM_Diagnostics,
              [&window, page]() {
                  if (Dialog_Shells* dialogs = window.Dialogs())
                      Toggle_RPM_Diagnostics(dialogs->Dialog("TForm_RPM"), page->RPM_Set_Button());
              },
              "RPM diagnostics");

    // The password dialog behind "Password".
    Own_While(window, commands.Password,
              [&window]() {
                  if (Dialog_Shells* dialogs = window.Dialogs())
                      Open_Password_Dialog(dialogs->Dialog("TForm_PSW"));
              },
              "password dialog");
}

// The client search over the kept clients, and Archive's clients database.
void Install_Client_Search(Quorel_Program& program, TForm_QuorelGAS& window, Configuration_Page* page, QWidget* tab)
{
    // The client search attaches a client's car and owner data; Archive
    // opens the clients database.
    auto* search = new Client_Search_Form(tab, program.CFG_Files.Clients, program.App_Settings, program.Config_Data,
                                          [page]() { page->Show(); }, [page]() { page->Show_Car_Data(); });
    // The file status beside the car number asks the kept clients, not the folder.
    Own_While(window, program.Editor.Client_File_Kept,
              [&program](const QString& folder, const QString& file_name) {
                  const Client_Archive& clients = program.CFG_Files.Clients;
                  if (!clients.Keeps(folder))
                      return -1;
                  if (clients.Find(file_name))
                      return 1;
                  return clients.Listed() ? 0 : -1;
              },
              "client files kept");
    QObject::connect(page, &Configuration_Page::Option_Chosen, search, [search](int) { search->Controls_Shown(); });
    QObject::connect(Must_Find<QPushButton>(tab, "Button_CFG_User_Archive"), &QPushButton::clicked, &window,
                     [&window]() {
                         if (Dialog_Shells* dialogs = window.Dialogs())
                             Open_Client_Database(dialogs->Dialog("TForm_DTB"));
                     });

}

// What the configuration files ask the window.
void Install_File_Questions(Quorel_Program& program, TForm_QuorelGAS& window)
{
    // The configuration files ask the window for a name and for the tab shown.
    CFG_Actions& files = program.CFG_Files;
    Own_While(window, files.Choose_Save_Name,
              [&program, &window]() {
                  return Run_CFG_Save_Dialog(&window, program.App_Settings, window.CFG_Dialogs).has_value();
              },
              "save name");
    // A save over a file another station changed since it was loaded here.
    Own_While(window, files.Confirm_Overwrite_Changed,
              [&window](const QString& path) {
                  return window.CFG_Dialogs.Yes_To(
                      &window, QStringLiteral("The file %1 was changed at another station since it was loaded or "
                                              "saved here. Overwrite?")
                                   .arg(path));
              },
              "overwrite of a changed file");
    Own_While(window, files.Visible_Tab,
              [&window]() {
                  switch (window.Current_Tab()) {
                  case Tab_Id::Configuration: return CFG_Load_Tab::Configuration;
                  case Tab_Id::Calibration: return CFG_Load_Tab::Calibration;
                  default: return CFG_Load_Tab::Other;
                  }
              },
              "visible tab");
}

Quorel_Page* Configuration_Tab(Quorel_Program& program, TForm_QuorelGAS& window, QWidget* tab)
{
    auto* page = new Configuration_Page(tab, program.Editor, program.Link, program.Config_Data, program.Live_Data,
                                            program.Config_News);
    QWidget* client = window.centralWidget();
    Must_Own(page->Window_Enabled.Own([client]() { return client->isEnabled(); }), "configuration window enabled");
    auto* views = new Dashboard_Views(program.Monitor, *page, tab);
    // The Calibration page, made after this one, carries a copy of the pump panel.
    QObject::connect(&window, &TForm_QuorelGAS::Pages_Made, views,
                     [views, &window]() { views->Add_Pump_Copy(window.Must_Page<Calibration_Page>().Pump_Panel()); });
    Install_Configuration_Commands(program, window, page, tab);
    Install_Priming_Table(program, window, *page, tab);
    Install_Report(program, window, *page, tab);
    Install_Client_Search(program, window, page, tab);
    Install_Difference_Report(program, window, page);
    Install_File_Questions(program, window);
    return page;
}

Quorel_Page* Settings_Tab(Quorel_Program& program, TForm_QuorelGAS& window, QWidget* tab)
{
    auto* page = new Settings_Page(tab, program.App_Settings);
    QObject::connect(page, &Settings_Page::Setup_Port_Clicked, &window, &TForm_QuorelGAS::Button_Setup_PortClick);
    QObject::connect(page, &Settings_Page::Form_Style_Changed, &window, &TForm_QuorelGAS::Apply_Form_Style);
    QObject::connect(page, &Settings_Page::Setup_Font_Clicked, &window, &TForm_QuorelGAS::Button_Setup_FontClick);
    Own_While(window, page->Window_State_To_Record, [&window]() { window.Window_State_To_Settings(); },
              "window state for the settings");
    QObject::connect(page, &Settings_Page::Settings_Reloaded, &window, [&window, &program]() {
        // The face of the selected language as the file now holds it.
        Language().Load_Font_Keys.Run(Language());
        window.Apply_Fonts();
        program.Indicators.Layout_All_Indicators();
        // The branding as the file now holds it: logo, title, About boxes.
        window.Apply_Branding();
        window.Refresh_Caption();
        if (auto* about = window.Page<About_Page>())
            about->Layout_About_Boxes();
    });
    page->Set_Language_List(Language().Languages);
    return page;
}

// The Oscilloscope tab: its test drive button opens the dialog, and the
// indicator windows copy its value fields while Start is disabled.
Quorel_Page* Oscilloscope_Tab(Quorel_Program& program, TForm_QuorelGAS& window, QWidget* tab)
{
    auto* page = new Oscilloscope_Page(tab, program.Scope);
    Own_While(window, page->Open_Test_Drive,
              [&window]() {
                  if (Dialog_Shells* dialogs = window.Dialogs())
                      Open_Test_Drive(dialogs->Dialog("TForm_QG_Drive"));
              }, "test drive");
    Indicator_Set& indicators = program.Indicators;
    Own_While(window, indicators.Oscilloscope_Start_Enabled, [page]() { return page->Start_Enabled(); },
              "indicators' oscilloscope state");
    Own_While(window, indicators.Oscilloscope_Texts, [page]() { return page->Value_Texts(); },
              "indicators' oscilloscope texts");
    // The oscilloscope's AUX-1 channel needs the priming table's temperature sensor.
    QObject::connect(&program.Priming, &Priming_Table::Sensor_Changed, page, &Oscilloscope_Page::Set_AUX1_Sensor);
    // A recording's sample shown by the slider reaches the windows at once.
    QObject::connect(page, &Oscilloscope_Page::Value_Texts_Changed, &indicators, [&indicators]() {
        if (indicators.Any_Open())
            indicators.Refresh_Indicators();
    });
    return page;
}

// The AutoCalibration tab: the run and its scripts; the lambda chart is the
// live monitor's third one; the means open indicator windows 2 and 3.
Quorel_Page* AutoCalibration_Tab(Quorel_Program& program, TForm_QuorelGAS& window, QWidget* tab)
{
    auto* page = new AutoCLB_Page(tab, program.ACB, program.ACB_Scripts, program.App_Settings, program.Live_Data);
    // A car number typed since the last load or save may name another
    // client's file: asked before each start or stop.
    Own_While(window, program.ACB.Confirm_Start,
              [&program, &window]() {
                  return Confirm_CFG_Overwrite(&window, program.App_Settings, program.App_Settings.CFG_Car_Num_Edited,
                                               window.CFG_Dialogs);
              },
              "auto-calibration overwrite question");
    Must_Own(page->Lambda_On.Own([&program]() { return program.Config_Data.Lambda_ON; }), "auto-calibration lambda");
    Must_Own(page->Mono_Inject.Own([&program]() { return program.Config_Data.MonoInject; }),
             "auto-calibration mono injection");
    Must_Own(page->Inject_Num.Own([&program]() { return program.ACB_Scripts.Injector_Count; }),
             "auto-calibration injector count");
    Must_Own(page->Link_Up.Own([&program]() { return program.Link.ECU_Connected; }), "auto-calibration link");
    Must_Own(page->Open_Indicator.Own([&program](int n) { program.Indicators.Open_Indicator(n); }),
             "auto-calibration indicator windows");
    auto* chart = new Strip_Chart_Widget(program.Monitor.Board.Chart(2), page);
    chart->setObjectName(QStringLiteral("Image_ACB_Lambda"));
    chart->setGeometry(AutoCLB_Page::Lambda_Chart_Rect);
    program.Monitor.Board.Set_Chart_Size(2, chart->width(), chart->height());
    QObject::connect(&program.Monitor.Board, &Dashboard::Charts_Changed, chart, [chart, &program]() {
        chart->Chart_Changed(QLocale().toString(program.Live_Data.Lambda / 100.0, 'f', 2));
    });
    // A changed map is shown on the Calibration tab while it is sent.
    QObject::connect(&program.ACB, &Auto_Calibration::Show_Calibration_Tab, &window,
                     [&window]() { window.Show_Tab(Tab_Id::Calibration); });
    QObject::connect(&program.ACB, &Auto_Calibration::Show_Return_Tab, &window,
                     [&window]() { window.Show_Tab(Tab_Id::AutoCalibration); });
    QObject::connect(&program.ACB, &Auto_Calibration::Run_Changed, &window, &TForm_QuorelGAS::Hold_For_Run);
    return page;
}

} // namespace

const Page_Registry& Registered_Pages()
{
    static const Page_Registry registry = {{
        {Tab_Id::General, &General_Tab},
        {Tab_Id::Configuration, &Configuration_Tab},
        {Tab_Id::Calibration, &Calibration_Tab},
        {Tab_Id::Oscilloscope, &Oscilloscope_Tab},
        {Tab_Id::AutoCalibration, &AutoCalibration_Tab},
        {Tab_Id::Errors,
         [](Quorel_Program& program, TForm_QuorelGAS&, QWidget* tab) -> Quorel_Page* {
             return new Errors_Page(tab, program.Monitor);
         }},
        {Tab_Id::Settings, &Settings_Tab},
        {Tab_Id::About,
         [](Quorel_Program&, TForm_QuorelGAS& window, QWidget* tab) -> Quorel_Page* {
             return new About_Page(tab, window);
         }},
    }};
    return registry;
}

namespace {

// While the dialog's run goes, the main window's page control takes no input.
template <class Dialog>
Dialog* Holding_Pages(Dialog* dialog, QWidget* owner)
{
    if (auto* window = qobject_cast<TForm_QuorelGAS*>(owner))
        QObject::connect(dialog, &Dialog::Run_Lock, window, [window](bool locked) { window->Set_Pages_Enabled(!locked); });
    return dialog;
}

// The step-by-step wizard over the main window: the window takes no input
// while the wizard is shown; the wizard edits the configuration through the
// editor and opens the scaler and detection dialogs and the auto-calibration.
TForm_SBS* Make_Step_Wizard(Quorel_Program& program, TForm_QuorelGAS* window)
{
    // What the run button needs is looked up once, at start-up.
    AutoCLB_Page* acb_page = &window->Must_Page<AutoCLB_Page>();
    if (!acb_page->Button_ACB_StartStop)
        qFatal("Step-by-step wizard: the AutoCalibration page has no run button");
    auto* form = new TForm_SBS(program.Wizard, program.Editor, program.Live_Data, window);
    Step_Wizard& wizard = program.Wizard;
    QWidget* client = window->centralWidget();
    auto shown = std::make_shared<bool>(false);
    QObject::connect(&wizard, &Step_Wizard::Changed, form, [&wizard, client, shown]() {
        if (wizard.Wizard_Open() == *shown)
            return;
        *shown = wizard.Wizard_Open();
        client->setEnabled(!*shown);
    });
    QObject::connect(&program.Monitor.Live, &Live_Decoder::Live_Sample_Decoded, form, &TForm_SBS::Show_RPM);
    // After the Configuration page showed a new record.
    QObject::connect(&program.Config_News, &Config_Events::Config_Changed, form, [&wizard, form]() {
        if (wizard.Wizard_Open())
            form->Wizard_Load_Fields();
    });
    QObject::connect(form, &TForm_SBS::Scaler_Requested, window, [window]() {
        if (Dialog_Shells* dialogs = window->Dialogs())
            Open_RPM_Scaler(dialogs->Dialog("TForm_RPM_Scaler"));
    });
    QObject::connect(form, &TForm_SBS::Inject_Detect_Toggled, window, [window, form](bool) {
        if (Dialog_Shells* dialogs = window->Dialogs())
            Toggle_Inject_Detect(dialogs->Dialog("TForm_Inject_Detect"), form);
    });
    QObject::connect(&program.Inject_Detect, &Inject_Detection::Closed, form, &TForm_SBS::Inject_Detect_Closed);
    Own_While(*window, wizard.Choose_File,
              [&program, window, form]() { return Run_CFG_Load_Dialog(form, program.App_Settings, window->CFG_Dialogs); },
              "wizard file choice");
    QObject::connect(&wizard, &Step_Wizard::Start_Autocalibration, window,
                     [window, acb_page, &program](bool start_run) {
                         window->Show_Tab(Tab_Id::AutoCalibration);
                         window->centralWidget()->setEnabled(true);
                         QPushButton* button = acb_page->Button_ACB_StartStop;
                         if (start_run && !program.ACB.Running() && !button->isChecked())
                             button->click();
                     });
    Own_While(*window, window->Actions.Step_by_Step, [form]() { Open_Step_Wizard(form); }, "step by step");
    return form;
}

}   // namespace

QDialog* Make_Dialog(Quorel_Program& program, const char* name, QWidget* owner)
{
    const QLatin1String which(name);
    if (which == QLatin1String("TForm_DTB")) {
        auto* clients = new TForm_DTB(program.CFG_Files.Clients,
                                      [&program]() { return program.App_Settings.CFG_File_Path; }, owner);
        // The chosen client becomes the current file (the folder stays) and
        // is loaded: at once, or through the sequencer with an ECU.
        QObject::connect(clients, &TForm_DTB::Client_Chosen, clients, [&program](const QString& file_name) {
            program.App_Settings.CFG_File_Name = file_name;
            program.CFG_Files.Load_Chosen(Current_CFG_Path(program.App_Settings));
        });
        return clients;
    }
    if (which == QLatin1String("TForm_QG_Drive"))
        return new TForm_QG_Drive(program.Clock, program.Monitor.Live, program.Live_Data, owner);
    if (which == QLatin1String("TForm_Inject_Detect"))
        return new TForm_Inject_Detect(program.Inject_Detect, owner);
    if (which == QLatin1String("TForm_Port"))
        return new TForm_Port(program.Search, owner);
    if (which == QLatin1String("TForm_MSG"))
        return new TForm_MSG(program.Link.Messages, owner);
    if (which == QLatin1String("TForm_RPM_Scaler"))
        return Holding_Pages(new TForm_RPM_Scaler(program.RPM_Assistant, program.Config_Data, program.Live_Data, owner),
                             owner);
    if (which == QLatin1String("TForm_RPM"))
        return Holding_Pages(new TForm_RPM(program.RPM_Assistant, program.Config_Data, program.Live_Data,
                                           program.App_Settings, owner),
                             owner);
    if (which == QLatin1String("TForm_SBS"))
        if (auto* window = qobject_cast<TForm_QuorelGAS*>(owner))
            return Make_Step_Wizard(program, window);
    if (which == QLatin1String("TForm_Loader")) {
        auto* loader = new TForm_Boot_Loader(program.Loader, program.Quality, program.App_Settings.Program_Folder(),
                                             owner ? owner->window() : nullptr);
        if (auto* window = qobject_cast<TForm_QuorelGAS*>(owner)) {
            // The main window gives up staying on top while the loader window is open.
            Must_Own(window->Actions.HEX_Loader.Own([&program, window]() {
                window->Apply_Form_Style(false);
                program.Loader.Open();
            }),
                     "loader window");
            // Back with Exit, and also when a lost port closes the loader window.
            const auto own_style = [&program, window]() { window->Apply_Form_Style(program.App_Settings.Form_Style); };
            QObject::connect(&program.Loader, &Loader_Session::Exit_Clicked, window, own_style);
            QObject::connect(&program.Loader, &Loader_Session::Closed, window, own_style);
        }
        return loader;
    }
    if (which == QLatin1String("TForm_PSW"))
        return new TForm_PSW(program.Password, owner);
    if (which == QLatin1String("TForm_TMP")) {
        auto* form = new TForm_TMP(program.Priming, program.Config_Data, owner);
        QObject::connect(&program.Config_News, &Config_Events::Config_Changed, form, [form, &program]() {
            if (program.Priming.Is_Open())
                form->Fill_Priming_Table();
        });
        return form;
    }
    // The indicator windows' host: it makes them on demand.
    if (which == QLatin1String("TForm_ICO"))
        return new Indicator_Host(program.Indicators, owner);
    if (which == QLatin1String("TForm_Font"))
        return new TForm_Font(program.App_Settings, owner);
    return nullptr;
}
