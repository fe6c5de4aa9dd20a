// QuorelGAS: the workshop program for the gas ECU.

#include "app/Quorel_Backup_Command.h"
#include "core/Quorel_Clock.h"
#include "core/Quorel_Command_Line.h"
#include "core/Quorel_Program_Folder.h"
#include "core/Quorel_Program_Info.h"
#include "core/Quorel_Signal_Quit.h"
#include "files/Quorel_CFG_Diff_Command.h"
#include "loader/Quorel_Firmware_Command.h"
#include "report/Quorel_Report_Command.h"
#include "app/Quorel_Program.h"
#include "app/Quorel_Main_Form.h"
#include "app/Quorel_Single_Instance.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Serial_Qt.h"
#include "scope/Quorel_Osc_Command.h"
#include "sim/Quorel_Sim_Ecu.h"
#include "sim/Quorel_Sim_Pty.h"

#include <QApplication>
#include <QLabel>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The executable's file name without its extension: the text up to the
// last "."; the whole name when it has none.
QString Program_Name_Of(const QString& executable)
{
    const QString file = QFileInfo(executable).fileName();
    const int dot = file.lastIndexOf(QChar('.'));
    return dot > 0 ? file.left(dot) : file;
}

} // namespace

namespace {

// The headless commands, each run alone before anything of the window
// exists, then the window's own options. A value is the exit code.
std::optional<int> Run_Command_Line(QCommandLineParser& parser, const QCommandLineOption& demo_option, int argc,
                                    char** argv)
{
    // The command line is read before the window system is touched: --help
    // and --version work without a display.
    parser.setApplicationDescription(QStringLiteral("Workshop program for sequential gas injection ECUs."));
    parser.addOption(demo_option);
    // --export-csv runs alone, before anything of the window exists.
    const QStringList arguments = Command_Line_Arguments(argc, argv);
    if (const auto rc = Run_Osc_Export_Command(arguments, QStringLiteral("QuorelGAS")))
        return rc;
    parser.addOption(Osc_Export_Option());
    Add_Osc_Export_Help(parser);
    // --diff compares two configuration files, also without a display.
    if (const auto rc = Run_CFG_Diff_Command(arguments, QStringLiteral("QuorelGAS")))
        return rc;
    parser.addOption(CFG_Diff_Option());
    Add_CFG_Diff_Help(parser);
    // --report writes a car's installation report, also without a display.
    if (const auto rc = Run_Report_Command(arguments, QStringLiteral("QuorelGAS"),
                                           Program_Name_Of(QString::fromLocal8Bit(argv[0])), argc, argv))
        return rc;
    parser.addOption(Report_Option());
    Add_Report_Help(parser);
    // --check-firmware looks at a firmware file, also without a display.
    if (const auto rc = Run_Firmware_Check_Command(arguments, QStringLiteral("QuorelGAS")))
        return rc;
    Add_Firmware_Check_Options(parser);
    // --backup and --restore talk to the ECU without a window.
    if (const auto rc = Run_Backup_Command(arguments, QStringLiteral("QuorelGAS"), argc, argv))
        return rc;
    parser.addOptions(Backup_Options());
    return Read_Command_Line(parser, arguments, QStringLiteral("QuorelGAS"), QLatin1String(Program_Info::Version),
                             true);
}

// An installed program keeps its files in the user's own folder; nothing
// when none can be used (the user was told).
std::optional<QString> Program_Folder(const QString& program_name)
{
    const Program_Folder_Start folder = Enter_Program_Folder(program_name + QStringLiteral(".ini"));
    if (!folder.Error.isEmpty()) {
        const QString text = Text(QStringLiteral("Error_Program_Folder")) + QLatin1Char(' ') + folder.Folder
                             + QLatin1Char('\n') + folder.Error;
        std::fprintf(stderr, "QuorelGAS: %s\n", qPrintable(text));
        QMessageBox::critical(nullptr, Text(QStringLiteral("Error_Message")), text);
        if (!folder.Usable)
            return std::nullopt;
    }
    return folder.Folder;
}

// A running program that reloads the ECU firmware finishes first.
void Wait_For_Busy_Older(Single_Instance& instance, const QString& program_name)
{
    if (!instance.Start() || instance.Older_Answer() != Single_Instance::Older::Busy)
        return;
    const QString text = QStringLiteral("The running %1 is reloading the ECU firmware.\n"
                                        "It closes when the transfer has ended; this program starts then.")
                             .arg(program_name);
    std::fprintf(stderr, "%s: %s\n", qPrintable(program_name), qPrintable(QString(text).replace('\n', ' ')));
    QLabel notice(text);
    notice.setWindowTitle(program_name);
    notice.setAccessibleName(text);
    notice.setMargin(16);
    notice.show();
    instance.Wait_For_Older_End();
}

// The demo's simulated ECU, answering on a pseudo-terminal in this process.
struct Demo_Ecu
{
    std::unique_ptr<Ecu_Simulator> Ecu;
    std::unique_ptr<Sim_Pty_Server> Server;

    void Start(Quorel_Clock& clock, Quorel_Program& program, TForm_QuorelGAS* window)
    {
        Ecu = std::make_unique<Ecu_Simulator>(clock);
        // Speed, load, pressure and voltage travel, so the live markers move.
        Ecu->Set_Drive_Cycle(true);
        Server = std::make_unique<Sim_Pty_Server>(*Ecu, clock);
        if (!Server->Start()) {
            std::fprintf(stderr, "QuorelGAS: cannot start the demo ECU: %s\n", qPrintable(Server->Error_Text()));
            return;
        }
        // The demo's device is not kept as the user's port.
        QObject::connect(window, &TForm_QuorelGAS::Settings_Writing,
                         [&program, port_name = program.App_Settings.Port_Name,
                          search = program.App_Settings.Search_Port]() {
                             program.App_Settings.Port_Name = port_name;
                             program.App_Settings.Search_Port = search;
                         });
        program.App_Settings.Port_Name = Server->Slave_Path();
        program.App_Settings.Search_Port = false;
        QObject::connect(Server.get(), &Sim_Pty_Server::Slave_Path_Changed, Server.get(),
                         [&program](const QString& path) { program.App_Settings.Port_Name = path; });
    }
    void Stop()
    {
        if (Server)
            Server->Stop();
    }
};

}   // namespace

int main(int argc, char** argv)
{
    QCommandLineParser parser;
    const QCommandLineOption demo_option(QStringLiteral("demo"),
                                         QStringLiteral("Connect to a simulated ECU on a pseudo-terminal."));
    if (const auto rc = Run_Command_Line(parser, demo_option, argc, argv))
        return *rc;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorelGAS"));
    QApplication::setApplicationVersion(QLatin1String(Program_Info::Version));

    const QString program_name = Program_Name_Of(QString::fromLocal8Bit(argv[0]));
    const std::optional<QString> program_folder = Program_Folder(program_name);
    if (!program_folder)
        return 1;

    Single_Instance instance(program_name);
    Wait_For_Busy_Older(instance, program_name);

    Real_Clock clock;
    auto port = std::make_unique<Qt_Serial_Port>(clock);
    Quorel_Program program(clock, std::move(port), *program_folder, program_name);

    auto* window = new TForm_QuorelGAS(program);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->Create_Dialogs();
    QPointer<TForm_QuorelGAS> window_guard(window);
    // A firmware upload is never cut off: the close waits for its end.
    Must_Own(instance.Busy.Own([&program]() { return program.Loader.Transfer_Running(); }), "instance busy");
    QObject::connect(&instance, &Single_Instance::Close_Requested, [window_guard, &program]() {
        program.Loader.When_Idle([window_guard]() {
            if (window_guard)
                window_guard->close();
        });
    });

    Demo_Ecu demo;
    if (parser.isSet(demo_option))
        demo.Start(clock, program, window);

    // SIGTERM and SIGINT close the window like its user would (settings saved).
    const Signal_Quit signal_quit([window_guard]() {
        if (window_guard)
            window_guard->close();
    });

    window->Start_Up();
    window->show();
    const int rc = app.exec();

    delete window;   // runs the exit sequence if the window was not closed
    demo.Stop();
    return rc;
}
