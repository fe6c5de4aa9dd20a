// QLoader: the launcher. Shows the splash, puts pending updates in place and
// starts the program named by its first argument.

#include "core/Quorel_Clock.h"
#include "core/Quorel_Command_Line.h"
#include "core/Quorel_Program_Info.h"
#include "launcher/Quorel_Launcher_Form.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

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
    if (const auto rc = Read_Command_Line(parser, Command_Line_Arguments(argc, argv), QStringLiteral("QLoader"),
                                          QLatin1String(Program_Info::Version), true, 2))
        return *rc;
    const QStringList arguments = parser.positionalArguments();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QLoader"));
    QApplication::setApplicationVersion(QLatin1String(Program_Info::Version));

    Real_Clock clock;
    TForm_Loader window(clock, QDir::currentPath(), arguments.value(0), arguments.value(1));
    window.show();
    return app.exec();
}
