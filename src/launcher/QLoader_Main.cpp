// QLoader: the launcher. Shows the splash, puts pending updates in place and
// starts the program named by its first argument.

#include "core/Quorel_Clock.h"
#include "core/Quorel_Command_Line.h"
#include "core/Quorel_Program_Folder.h"
#include "core/Quorel_Program_Info.h"
#include "language/Quorel_Text.h"
#include "launcher/Quorel_Launcher_Form.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char** argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Launcher: applies the update list of a program, then starts it from the working folder."));
    parser.addPositionalArgument(QStringLiteral("program"), QStringLiteral("Name of the program to start."),
                                 QStringLiteral("[program]"));
    parser.addPositionalArgument(QStringLiteral("look"),
                                 QStringLiteral("Known program whose slogan to show for an unknown program."),
                                 QStringLiteral("[look]"));
    // When Read_Command_Line yields a code, main returns it before any application or window is
    // created.
    if (const auto rc = Read_Command_Line(parser, Command_Line_Arguments(argc, argv), QStringLiteral("QLoader"),
                                          QLatin1String(Program_Info::Version), true, 2))
        return *rc;
    const QStringList arguments = parser.positionalArguments();

    // The application is created only after the command line has been accepted.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QLoader"));
    QApplication::setApplicationVersion(QLatin1String(Program_Info::Version));

    // The same program folder as the program it starts: the folder of that
    // program's settings file, or (installed) the user's own folder.
    QString program = arguments.value(0);
    // A case-insensitive match takes the known spelling, so "quorelgas" finds "QuorelGAS.ini".
    for (const Known_Program& known : Known_Programs)
        if (QLatin1String(known.Name).compare(program, Qt::CaseInsensitive) == 0)
            program = QLatin1String(known.Name);
    // An empty or unsafe name falls back to the first known program, but only for finding the
    // folder. The window still gets the raw first argument.
    if (!Safe_Program_Name(program))
        program = QLatin1String(Known_Programs[0].Name);
    const Program_Folder_Start folder = Enter_Program_Folder(program + QStringLiteral(".ini"));
    // The error goes to both stderr and a message box. The launcher exits with 1 only when the
    // folder is unusable; otherwise it goes on.
    if (!folder.Error.isEmpty()) {
        const QString text = Text(QStringLiteral("Error_Program_Folder")) + QLatin1Char(' ') + folder.Folder
                             + QLatin1Char('\n') + folder.Error;
        std::fprintf(stderr, "QLoader: %s\n", qPrintable(text));
        QMessageBox::critical(nullptr, Text(QStringLiteral("Error_Message")), text);
        if (!folder.Usable)
            return 1;
    }
    // Installed, the programs lie beside the launcher, not in that folder.
    QString executable_folder = folder.Folder;
    // The launcher's own folder is used only when the program is missing from the settings folder
    // and an installed data folder is found.
    if (!Program_Present(folder.Folder, program)
        && !Installed_Data_Folder(QCoreApplication::applicationDirPath()).isEmpty())
        executable_folder = QCoreApplication::applicationDirPath();

    Real_Clock clock;
    // The window gets both raw arguments; Select_Program does its own matching.
    TForm_Loader window(clock, folder.Folder, arguments.value(0), arguments.value(1), nullptr, executable_folder);
    window.show();
    return app.exec();
}
