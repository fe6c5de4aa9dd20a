/*
 * Runs the headless --export-csv command. Run_Osc_Export_Command checks for the option before
 * parsing anything and parses with the option and the output's help registered. It then requires
 * exactly one recording and at most one output name, hands both to Osc_Export_CSV, and reports the
 * row count on stdout or the error on stderr.
 */
#include "scope/Quorel_Osc_Command.h"

#include "core/Quorel_Command_Line.h"
#include "scope/Quorel_Osc_CSV.h"

#include <QCommandLineParser>

#include <algorithm>

#include <cstdio>

QCommandLineOption Osc_Export_Option()
{
    return QCommandLineOption(QStringLiteral("export-csv"),
                              QStringLiteral("Write the oscilloscope recording FILE.osc as CSV to OUT.csv (default: "
                                             "FILE.csv beside it) and end, without a window."),
                              QStringLiteral("FILE.osc"));
}

void Add_Osc_Export_Help(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("OUT.csv"), QStringLiteral("With --export-csv: the CSV file."),
                                 QStringLiteral("[OUT.csv]"));
}

std::optional<int> Run_Osc_Export_Command(const QStringList& arguments, const QString& program)
{
    const bool asked = Option_Asked(arguments, QStringLiteral("export-csv"));
    // Without the option the program starts as usual.
    if (!asked)
        return std::nullopt;
    const auto usage = [&program](const QString& text) { return Usage_Error(program, text); };
    QCommandLineParser parser;
    const QCommandLineOption option = Osc_Export_Option();
    parser.addOption(option);
    Add_Osc_Export_Help(parser);
    bool help = false;
    // Parse_Headless_Line returns an exit status when parsing alone ends the run; otherwise it
    // sets help when --help was asked.
    if (const std::optional<int> end = Parse_Headless_Line(parser, arguments, program, help))
        return end;
    if (help)
        return std::nullopt;   // the program's own help
    const QStringList inputs = parser.values(option);
    const QStringList rest = parser.positionalArguments();
    // Repeating --export-csv yields several values, which is rejected as bad usage.
    if (inputs.size() != 1)
        return usage(QStringLiteral("--export-csv takes one recording."));
    if (inputs.first().isEmpty())
        return usage(QStringLiteral("--export-csv needs the name of a recording."));
    if (rest.size() > 1)
        return usage(QStringLiteral("unexpected argument '%1'.").arg(rest.at(1)));
    // Without an output name the CSV goes beside the recording: "run.osc" becomes "run.csv".
    const QString out = rest.isEmpty() ? Osc_CSV_Name(inputs.first()) : rest.first();
    const Osc_CSV_Result result = Osc_Export_CSV(inputs, out);
    if (!result.Ok) {
        // A failed export exits with 1 and the program's name before the reason.
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(result.Error));
        return 1;
    }
    std::printf("%s: %lld samples\n", qPrintable(out), static_cast<long long>(result.Rows));
    return 0;
}
