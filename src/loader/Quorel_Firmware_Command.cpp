/*
 * Implements the command-line firmware check. Run_Firmware_Check_Command looks for
 * --check-firmware itself, parses the options with its own QCommandLineParser and validates the
 * chip and version arguments. It then runs Firmware::Scan and Firmware::Check_Image on the file
 * and prints a report to stdout. Usage errors go to stderr with exit status 2, and
 * Add_Firmware_Check_Options only registers the same option list on another parser.
 */
#include "loader/Quorel_Firmware_Command.h"

#include "loader/Quorel_Firmware_Image.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace
{
QList<QCommandLineOption> Options()
{
    return {
        {QStringLiteral("check-firmware"),
         QStringLiteral("Check the firmware file FILE.hex as the loader does before an upload (chip, every "
                        "record, version) and end, without a window. Exit status 0 when the file would be taken, "
                        "1 when it would be refused."),
         QStringLiteral("FILE.hex")},
        {QStringLiteral("chip"),
         QStringLiteral("With --check-firmware: the boot loader's chip identifier (hexadecimal, e.g. 56); "
                        "without it the file's own identifier is taken."),
         QStringLiteral("id")},
        {QStringLiteral("ecu-version"),
         QStringLiteral("With --check-firmware: the ECU's firmware version (e.g. 4.19) for the version rule; "
                        "without it the version rule is not applied."),
         QStringLiteral("version")},
        {QStringLiteral("no-version-control"),
         QStringLiteral("With --check-firmware: the version rule as with \"auto version control\" off.")},
    };
}

void Print(const QString& line) { std::fputs(qPrintable(line + QLatin1Char('\n')), stdout); }

// Accepts a major of 0 to 99 with a two-digit minor, giving major*100+minor: "4.19" gives 419,
// while "4.5" is refused because its minor has one digit. A plain number from 0 to 9999 is taken
// as it is, and anything else gives nothing.
std::optional<int> Parse_Version(const QString& text)
{
    // "4.19" or "419".
    bool ok = false;
    if (text.contains(QLatin1Char('.'))) {
        const QStringList parts = text.split(QLatin1Char('.'));
        if (parts.size() != 2 || parts[1].size() != 2)
            return std::nullopt;
        bool ok2 = false;
        const int major = parts[0].toInt(&ok), minor = parts[1].toInt(&ok2);
        if (!ok || !ok2 || major < 0 || major > 99 || minor < 0)
            return std::nullopt;
        return major * 100 + minor;
    }
    const int n = text.toInt(&ok);
    return ok && n >= 0 && n <= 9999 ? std::optional<int>(n) : std::nullopt;
}
}

namespace {

// What the scan found: chip, records, the information record, the first bad record.
void Print_Scan(const Firmware::Scan_Result& scan, std::optional<quint8> chip, bool with_ecu_version)
{
    // Prints two upper-case hex digits after a lower-case prefix, so 5 prints as 0x05 and 171 as
    // 0xAB.
    const auto hex = [](quint8 b) { return QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, '0').toUpper(); };
    Print(QStringLiteral("Chip: ") + hex(scan.Chip_Id)
          + (chip ? QStringLiteral(" (loader ") + hex(*chip) + QLatin1Char(')') : QString()));
    Print(QStringLiteral("Records: %1").arg(scan.Records));
    if (scan.File_Info.Present) {
        Print(QStringLiteral("Name: ") + scan.File_Info.Name);
        Print(QStringLiteral("Date: ") + scan.File_Info.Date);
        const auto number = scan.File_Info.Version_Number();
        Print(QStringLiteral("Version: ") + scan.File_Info.Version_Text
              + (number ? QStringLiteral(" (%1)").arg(*number) : QStringLiteral(" (not a version)")));
    } else {
        Print(QStringLiteral("Version: none (0)"));
    }
    // First_Bad counts from zero, so the report adds one.
    if (scan.First_Bad >= 0)
        Print(QStringLiteral("First bad record: %1 at offset %2 (%3)")
                  .arg(scan.First_Bad + 1)
                  .arg(scan.First_Bad_Offset)
                  .arg(scan.Bad_Reason));
    if (!with_ecu_version)
        Print(QStringLiteral("Version rule: not applied (no --ecu-version)"));
}

QString Verdict(const Firmware::Check_Result& result)
{
    QString verdict;
    switch (result.Refused) {
    case Firmware::Refusal::None: verdict = QStringLiteral("accepted"); break;
    case Firmware::Refusal::Empty: verdict = QStringLiteral("refused (empty file)"); break;
    case Firmware::Refusal::Chip: verdict = QStringLiteral("refused (wrong chip)"); break;
    case Firmware::Refusal::Record: verdict = QStringLiteral("refused (bad record)"); break;
    case Firmware::Refusal::Version_Text: verdict = QStringLiteral("refused (version text is not a version)"); break;
    case Firmware::Refusal::Size:
        verdict = QStringLiteral("refused (file too large: more than %1 bytes)").arg(Firmware::Max_Image_Bytes);
        break;
    case Firmware::Refusal::Version:
        // Minors are padded to two digits: major 4 with the range 10 to 99 prints "4.10 ... 4.99",
        // and 0 to 9 prints "4.00 ... 4.09".
        verdict = QStringLiteral("refused (version outside %1.%2 ... %1.%3)")
                      .arg(result.Versions.Range_Major)
                      .arg(result.Versions.Range_Low, 2, 10, QLatin1Char('0'))
                      .arg(result.Versions.Range_High, 2, 10, QLatin1Char('0'));
        break;
    }
    return verdict;
}

} // namespace

void Add_Firmware_Check_Options(QCommandLineParser& parser) { parser.addOptions(Options()); }

std::optional<int> Run_Firmware_Check_Command(const QStringList& arguments, const QString& program)
{
    // Only arguments after the program name are searched, and qMin keeps begin()+1 inside an empty
    // list. Both "--check-firmware FILE" and "--check-firmware=FILE" match.
    const bool asked = std::any_of(arguments.begin() + qMin<qsizetype>(1, arguments.size()), arguments.end(),
                                   [](const QString& a) {
                                       return a == QLatin1String("--check-firmware")
                                              || a.startsWith(QLatin1String("--check-firmware="));
                                   });
    if (!asked)
        return std::nullopt;
    const auto usage = [&program](const QString& text) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", qPrintable(program), qPrintable(text), qPrintable(program));
        return 2;
    };
    QCommandLineParser parser;
    parser.addOptions(Options());
    const QCommandLineOption help = parser.addHelpOption();
    // parse() expects the program name first, as in the full argument list passed here.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    // Returning nothing leaves --help to the caller instead of printing this parser's help.
    if (parser.isSet(help))
        return std::nullopt;   // the program's own help
    const QStringList files = parser.values(QStringLiteral("check-firmware"));
    // Repeating --check-firmware or adding a stray file name is a usage error, not a second check.
    if (files.size() != 1 || !parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("--check-firmware takes one firmware file"));
    std::optional<quint8> chip;
    if (parser.isSet(QStringLiteral("chip"))) {
        bool ok = false;
        // The value is read as base 16, so "56" is 0x56. "100" fits a uint but exceeds 0xFF, so it
        // is refused.
        const uint id = parser.value(QStringLiteral("chip")).toUInt(&ok, 16);
        if (!ok || id > 0xFF)
            return usage(QStringLiteral("--chip needs a hexadecimal byte, e.g. 56"));
        chip = quint8(id);
    }
    std::optional<int> ecu_version;
    if (parser.isSet(QStringLiteral("ecu-version"))) {
        ecu_version = Parse_Version(parser.value(QStringLiteral("ecu-version")));
        if (!ecu_version)
            return usage(QStringLiteral("--ecu-version needs a version such as 4.19"));
    }

    const QString path = files.first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s: %s\n", qPrintable(program), qPrintable(path), qPrintable(file.errorString()));
        return 2;
    }
    // The size limit is tested before any read. The report stops after the size line with status
    // 1, matching Check_Image's Size refusal.
    if (file.size() > Firmware::Max_Image_Bytes) {
        // Not read at all: no image is that large.
        Print(QStringLiteral("File: ") + QFileInfo(path).absoluteFilePath());
        Print(QStringLiteral("Size: %1 bytes").arg(file.size()));
        Print(QStringLiteral("Result: refused (file too large: more than %1 bytes)").arg(Firmware::Max_Image_Bytes));
        std::fflush(stdout);
        return 1;
    }
    // The file is scanned without an expected chip, so the report lists records even when --chip
    // differs. Check_Image then scans it again from offset 0 with the loader's chip.
    const Firmware::Scan_Result scan = Firmware::Scan(file);
    // Without --chip the loader chip is the file's own identifier, so the chip comparison passes.
    const quint8 loader_chip = chip.value_or(scan.Chip_Id);
    Firmware::Check_Result result =
        Firmware::Check_Image(file, loader_chip, ecu_version.value_or(0), !parser.isSet("no-version-control"));
    // Without an ECU version only the file itself is judged.
    if (!ecu_version && result.Refused == Firmware::Refusal::Version)
        result.Refused = Firmware::Refusal::None;

    Print(QStringLiteral("File: ") + QFileInfo(path).absoluteFilePath());
    Print(QStringLiteral("Size: %1 bytes").arg(scan.Size));
    // An empty file has no chip byte or records to report, so only its size and refusal are
    // printed.
    if (scan.Empty) {
        Print(QStringLiteral("Result: refused (empty file)"));
        std::fflush(stdout);
        return 1;
    }
    Print_Scan(scan, chip, ecu_version.has_value());
    Print(QStringLiteral("Result: ") + Verdict(result));
    std::fflush(stdout);
    // result.Accepted() sets the exit status, taking into account the version refusal cleared
    // above.
    return result.Accepted() ? 0 : 1;
}
