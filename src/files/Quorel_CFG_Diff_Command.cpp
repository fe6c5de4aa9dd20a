/*
 * Runs the --diff command line mode: it parses the line without a window, compares the two files
 * with Compare_CFG_Files and prints one tab-separated line per differing key, key, first value,
 * second value, in the local 8-bit encoding. It returns 0 when nothing differs, 1 when something
 * does and 2 when a file cannot be read; it returns nothing when --diff is absent or help is
 * asked.
 */
#include "files/Quorel_CFG_Diff_Command.h"

#include "core/Quorel_Command_Line.h"
#include "files/Quorel_CFG_Diff.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>

QCommandLineOption CFG_Diff_Option()
{
    return QCommandLineOption(QStringLiteral("diff"),
                              QStringLiteral("Compare the configuration files A.cfg and B.cfg (parameters, "
                                             "correction grids, calibration points), print the differing keys "
                                             "with both values and end, without a window. Exit status 0 when "
                                             "they agree, 1 when they differ."),
                              QStringLiteral("A.cfg"));
}

void Add_CFG_Diff_Help(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("B.cfg"), QStringLiteral("With --diff: the second configuration file."),
                                 QStringLiteral("[B.cfg]"));
}

std::optional<int> Run_CFG_Diff_Command(const QStringList& arguments, const QString& program)
{
    const bool asked = Option_Asked(arguments, QStringLiteral("diff"));
    if (!asked)
        return std::nullopt;
    const auto usage = [&program](const QString& text) { return Usage_Error(program, text); };
    QCommandLineParser parser;
    const QCommandLineOption option = CFG_Diff_Option();
    parser.addOption(option);
    bool help = false;
    if (const std::optional<int> end = Parse_Headless_Line(parser, arguments, program, help))
        return end;
    // The normal start-up then prints the program's help.
    if (help)
        return std::nullopt;   // the program's own help
    const QStringList firsts = parser.values(option);
    const QStringList rest = parser.positionalArguments();
    // Exactly one --diff value and one positional file: "--diff A.cfg" alone, or with two more
    // files, gets the usage message.
    if (firsts.size() != 1 || rest.size() != 1)
        return usage(QStringLiteral("--diff takes two configuration files: --diff A.cfg B.cfg"));
    const CFG_Diff_Files result = Compare_CFG_Files(firsts.first(), rest.first());
    if (result.Error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(*result.Error));
        return 2;
    }
    for (const CFG_Difference& d : result.Differences)
        std::printf("%s\t%s\t%s\n", d.Key.toLocal8Bit().constData(), d.First.toLocal8Bit().constData(),
                    d.Second.toLocal8Bit().constData());
    // The lines are flushed before the exit status goes back.
    std::fflush(stdout);
    return result.Differences.empty() ? 0 : 1;
}
