/*
 * Reads a program's arguments with QCommandLineParser before any application object exists, and
 * prints help, version and usage errors itself as exit statuses. Read_Command_Line handles a
 * program's main line. Option_Asked lets a program spot a headless option first and then pass the
 * line to Parse_Headless_Line with that command's own parser. The toolkit's window options are
 * registered hidden, so the parser accepts them and leaves them for the application object.
 */
#include "core/Quorel_Command_Line.h"

#include <algorithm>

#include <cstdio>

namespace {

// The toolkit's options for window programs, with and without a value.
constexpr const char* Window_Value_Options[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                                "qmljsdebugger", "qwindowgeometry", "qwindowicon", "qwindowtitle",
                                                "session", "display", "geometry", "title", "style", "stylesheet",
                                                "name", "visual", "ncols"};
// These take no value, unlike the names above.
constexpr const char* Window_Flag_Options[] = {"reverse", "widgetcount", "nograb", "dograb", "cmap", "sync"};

} // namespace

int Usage_Error(const QString& program, const QString& text)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", qPrintable(program), qPrintable(text), qPrintable(program));
    return 2;
}

std::optional<int> Parse_Headless_Line(QCommandLineParser& parser, const QStringList& arguments,
                                       const QString& program, bool& help)
{
    const QCommandLineOption help_option = parser.addHelpOption();
    // A parse error is printed here; help is only reported back through `help`, for the caller's
    // own help text to answer.
    if (!parser.parse(arguments))
        return Usage_Error(program, parser.errorText());
    help = parser.isSet(help_option);
    return std::nullopt;
}

bool Option_Asked(const QStringList& arguments, const QString& name)
{
    const QString plain = QStringLiteral("--") + name, with_value = plain + QLatin1Char('=');
    // argv[0] is skipped, and qMin keeps the start inside an empty list. For example, name "log"
    // matches "--log" and "--log=x" but not "--logfile".
    return std::any_of(arguments.begin() + qMin<qsizetype>(1, arguments.size()), arguments.end(),
                       [&](const QString& a) { return a == plain || a.startsWith(with_value); });
}

std::optional<int> Read_Command_Line(QCommandLineParser& parser, const QStringList& arguments,
                                     const QString& program, const QString& version, bool window_options,
                                     int max_positional)
{
    const QCommandLineOption help = parser.addHelpOption();
    std::optional<QCommandLineOption> version_option;
    if (!version.isEmpty())
        version_option = parser.addVersionOption();
    if (window_options) {
        // -platform and the like are single-dash words.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        for (const char* name : Window_Value_Options) {
            // Giving a value name makes the option take a value, so "-platform xcb" consumes "xcb"
            // instead of leaving it as a positional argument.
            QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
        for (const char* name : Window_Flag_Options) {
            QCommandLineOption option{QString::fromLatin1(name)};
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
    }
    if (!parser.parse(arguments)) {
        // Usage_Error already returns 2, but that value is ignored here and 2 is returned
        // directly.
        Usage_Error(program, parser.errorText());
        return 2;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Without an application object the usage line has no program name.
        QString text = parser.helpText();
        // The placeholder replaced here stands where the usage line would name the program.
        text.replace(QLatin1String("<executable_name>"), program);
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (version_option && parser.isSet(*version_option)) {
        std::printf("%s %s\n", qPrintable(program), qPrintable(version));
        return 0;
    }
    const QStringList extra = parser.positionalArguments();
    if (extra.size() > max_positional) {
        // The first surplus argument is named; for example, with max_positional 1 and two plain
        // arguments, the second one is reported.
        Usage_Error(program, QStringLiteral("unexpected argument '%1'.").arg(extra.at(max_positional)));
        return 2;
    }
    return std::nullopt;
}

QStringList Command_Line_Arguments(int argc, char** argv)
{
    QStringList arguments;
    // argv[0] is kept, because parse expects the program name first and Option_Asked skips it.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}
