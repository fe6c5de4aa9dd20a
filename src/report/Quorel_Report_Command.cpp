/*
 * Implements the windowless --report command. Run_Report_Command first checks that --report was
 * asked for, then parses the line and checks that exactly one configuration file and one PDF name
 * are given and that they differ. Only after that does it set up an offscreen QGuiApplication. It
 * reads the program folder's settings and language, reads the configuration file, builds the
 * report facts and writes the PDF. Failures print "program: reason" on stderr and give status 1;
 * usage errors go through Usage_Error. Report_Messages and Previous_Handler together filter Qt's
 * log for the command's lifetime.
 */
#include "report/Quorel_Report_Command.h"

#include "core/Quorel_Command_Line.h"
#include "core/Quorel_Program_Folder.h"
#include "core/Quorel_Program_Info.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "report/Quorel_Report.h"
#include "report/Quorel_Report_File.h"
#include "settings/Quorel_Font_Keys.h"
#include "settings/Quorel_Ini.h"
#include "settings/Quorel_Settings.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScopeGuard>

#include <cstdio>

namespace {

// The report's facts for a file, from the settings of the program folder.
Report_Facts File_Facts(const Settings_Class& settings, const Report_File& file, const QString& program_name)
{
    // The workshop name and its non-empty address lines are trimmed. The program's name is joined
    // with its version, and the date is today's, in the system's short format. ECU_Known stays
    // false, so the client groups print their not-known text. Password_Set and the counter keep
    // their defaults.
    Report_Facts facts;
    facts.Car_Num = file.Config.Car_Num;
    facts.Workshop_Name = settings.About.Firm_Box_Name.trimmed();
    for (const About_Brand::Data_Line& line : settings.About.Lines)
        if (!line.Data.trimmed().isEmpty())
            facts.Workshop_Lines << line.Data.trimmed();
    facts.Program = program_name + QLatin1Char(' ') + QLatin1String(Program_Info::Version);
    facts.Made = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // The service time, the password and the counter live in the ECU only.
    facts.ECU_Known = false;
    facts.Map_Grid = settings.CLB_View_Grid;
    facts.Grid_Axes_Known = file.Grid_Axes_Known;
    return facts;
}

// Qt's notice that it makes up a runtime folder is no news for a report
// written from a script; everything else goes on to stderr.
QtMessageHandler Previous_Handler = nullptr;
// Drops only the message that starts with the runtime-folder notice. Every other message goes to
// the handler that was installed before, or is formatted onto stderr when there was none.
void Report_Messages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (Previous_Handler)
        Previous_Handler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Prints "program: text" on stderr and returns 1, which the caller passes on as the exit status.
int Fail(const QString& program, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(text));
    return 1;
}

} // namespace

QCommandLineOption Report_Option()
{
    return QCommandLineOption(QStringLiteral("report"),
                              QStringLiteral("Write the installation report of the car's configuration file "
                                             "FILE.cfg as the A4 PDF OUT.pdf and end, without a window. Exit status "
                                             "0 written, 1 failed (nothing written)."),
                              QStringLiteral("FILE.cfg"));
}

void Add_Report_Help(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("OUT.pdf"), QStringLiteral("With --report: the PDF file."),
                                 QStringLiteral("[OUT.pdf]"));
}

std::optional<int> Run_Report_Command(const QStringList& arguments, const QString& program,
                                      const QString& program_name, int& argc, char** argv)
{
    // No --report on the line: nothing is returned, so the caller goes on with the normal start.
    if (!Option_Asked(arguments, QStringLiteral("report")))
        return std::nullopt;
    const auto usage = [&program](const QString& text) { return Usage_Error(program, text); };
    QCommandLineParser parser;
    const QCommandLineOption option = Report_Option();
    parser.addOption(option);
    Add_Report_Help(parser);
    bool help = false;
    // A status from the parser ends the command as it is.
    if (const std::optional<int> end = Parse_Headless_Line(parser, arguments, program, help))
        return end;
    if (help)
        return std::nullopt;   // the program's own help
    const QStringList inputs = parser.values(option);
    const QStringList rest = parser.positionalArguments();
    // Exactly one --report value and exactly one positional name; anything else is a usage error.
    if (inputs.size() != 1 || rest.size() != 1)
        return usage(QStringLiteral("--report takes a configuration file and the PDF to write: "
                                    "--report FILE.cfg OUT.pdf"));
    const QString input = inputs.first(), output = rest.first();
    if (input.isEmpty() || output.isEmpty())
        return usage(QStringLiteral("--report needs the names of the configuration file and of the PDF."));
    const QFileInfo in_info(input), out_info(output);
    // The paths are compared only when both files exist, because canonicalFilePath is empty for a
    // missing file. This keeps the PDF from being written over its own input.
    if (out_info.exists() && in_info.exists() && out_info.canonicalFilePath() == in_info.canonicalFilePath())
        return usage(QStringLiteral("OUT.pdf names the configuration file itself: %1").arg(output));

    // Fonts without a display: the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The handler is installed before QGuiApplication is constructed, so that the messages logged
    // while it starts up already pass through the filter.
    Previous_Handler = qInstallMessageHandler(Report_Messages);
    QGuiApplication app(argc, argv);

    // The program folder's settings and language, read only.
    const QString folder = Program_Folder_Of_Process(program_name + QStringLiteral(".ini")).Folder;
    Settings_Class settings(folder, program_name);
    // Settings_Create runs before the settings are read, and the folder is set as the program
    // folder for the language calls below.
    settings.Settings_Create();
    Set_Program_Folder(folder);
    // The font keys of the selected language are read from the settings file. The scope guard
    // releases them on every later return, including the failure returns.
    Must_Own(Language().Load_Font_Keys.Own([path = settings.File_Path()](Language_State& state) {
                 Read_Font_Keys_File(state, path);
             }),
             "font keys of the selected language");
    const auto release_font_keys = qScopeGuard([]() { Language().Load_Font_Keys.Release(); });
    // Languages are listed before the settings' language is selected.
    List_Languages();
    Select_Language(settings.Language);

    // The file is read with the settings' name block and the language's charset. A non-empty Error
    // means failure, and no PDF is written.
    const Report_File file = Read_Report_File(input, settings.Name_Block_PIC, Language().Font_Charset);
    if (!file.Error.isEmpty())
        return Fail(program, input + QStringLiteral(": ") + file.Error);
    // The report holds references into file and dereferences its Grids; file stays alive until
    // this function returns.
    const Report_Input report{file.Config, file.Map, *file.Grids, File_Facts(settings, file, program_name)};
    // Write_Report_PDF returns the system's reason when writing fails, and nothing on success.
    if (const std::optional<QString> error = Write_Report_PDF(output, report))
        return Fail(program, output + QStringLiteral(": cannot be written: ") + *error);
    // On success stdout gets the output name and the report's title, flushed before the program
    // ends.
    std::printf("%s: %s\n", qPrintable(output), qPrintable(Text(QStringLiteral("Report_Title"))));
    std::fflush(stdout);
    return 0;
}
