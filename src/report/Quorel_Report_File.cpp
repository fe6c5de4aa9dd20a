/*
 * Reads a car's configuration file for a report and rejects it unless every value would be taken
 * as it stands. Read_Report_File runs fixed stages and stops at the first failure by setting
 * Error: Read_Bytes checks existence and size, Longest_Line bounds line length, the bytes are
 * parsed into an Ini_File, Survey_Keys sorts each key into record key, calibration point or grid
 * cell while gathering problems and grid extents, and Size_Grids derives and checks the grid
 * sizes. Only then is the file loaded into a freshly started configuration. Finally the grid cells
 * are read, and any the grids refuse are named in Error. Problems_Text names the first few
 * problems and counts the rest.
 */
#include "report/Quorel_Report_File.h"

#include "config/Quorel_CFG_Editor.h"
#include "config/Quorel_Config_Defaults.h"
#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Option_Lists.h"
#include "files/Quorel_CFG_Keys.h"
#include "files/Quorel_CFG_Load.h"
#include "settings/Quorel_Ini.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>

namespace {

// The record's keys, upper case to their spelling.
const QHash<QString, QString>& Record_Keys()
{
    // Built once, on first use. The keys are upper case, so each entry's upper-case key finds its
    // spelling; if two spellings shared an upper case, the later one would win.
    static const QHash<QString, QString> keys = []() {
        QHash<QString, QString> all;
        for (const CFG_Key& key : CFG_Keys())
            all.insert(QString::fromLatin1(key.Key).toUpper(), QString::fromLatin1(key.Key));
        return all;
    }();
    return keys;
}

QString Quoted(const QString& value)
{
    // A value longer than 40 characters shows as its first 40 plus "..."; the quotes make empty or
    // space-padded values visible.
    constexpr int Shown = 40;
    const QString cut = value.size() > Shown ? value.left(Shown) + QStringLiteral("...") : value;
    return QLatin1Char('"') + cut + QLatin1Char('"');
}

// What is wrong with a record key's value, empty when nothing is.
QString Record_Problem(const QString& key, const QString& value)
{
    // Integer fields, plus Work_Gas and Work_Petrol, must convert with Ini_To_Int. Flags accept
    // True or False in any case ("true", "FALSE"). List keys must have a position above 0. Any
    // other record key is not checked.
    if (Find_Int_Field(key) || key == QLatin1String("Work_Gas") || key == QLatin1String("Work_Petrol")) {
        if (!Ini_To_Int(value))
            return QStringLiteral("%1 %2 is no whole number").arg(key, Quoted(value));
    } else if (Find_Flag_Field(key)) {
        const QString upper = value.toUpper();
        if (upper != QLatin1String("TRUE") && upper != QLatin1String("FALSE"))
            return QStringLiteral("%1 %2 is neither True nor False").arg(key, Quoted(value));
    } else if (const std::optional<Option_List> list = CFG_Option_List_Of(key)) {
        if (Option_Position(*list, value) <= 0)
            return QStringLiteral("%1 %2 is no entry of its list").arg(key, Quoted(value));
    }
    return QString();
}

// A cell key of the grids: its kind and its two numbers.
struct Cell_Key
{
    // Kind indexes Prefixes as well as the Columns and Rows arrays of Key_Survey.
    int Kind = 0;   // 0 pressure factors, 1 gas offsets, 2 petrol offsets
    qint64 First = 0;
    qint64 Second = 0;
};

std::optional<Cell_Key> Parse_Cell_Key(const QString& upper, QString& problem)
{
    // The prefixes are upper case because the key given is. A key with none of them returns
    // nullopt with problem left empty (not a cell key at all). A matching prefix with a bad tail
    // sets problem: "COR_FACTOR_3_12" gives kind 0, 3, 12, while "COR_FACTOR_0_5" and
    // "COR_FACTOR_1234567_1" are refused.
    static const char* const Prefixes[] = {"COR_FACTOR_", "OFFSET_GAS_", "OFFSET_PETROL_"};
    for (int kind = 0; kind < 3; ++kind) {
        const QLatin1String prefix(Prefixes[kind]);
        if (!upper.startsWith(prefix))
            continue;
        static const QRegularExpression numbers(QStringLiteral("^([0-9]{1,6})_([0-9]{1,6})$"));
        const QRegularExpressionMatch m = numbers.match(upper.mid(prefix.size()));
        if (!m.hasMatch()) {
            problem = QStringLiteral("%1 names no cell of a correction grid").arg(upper);
            return std::nullopt;
        }
        Cell_Key key{kind, m.captured(1).toLongLong(), m.captured(2).toLongLong()};
        if (key.First < 1 || key.Second < 1) {
            problem = QStringLiteral("%1 names no cell of a correction grid").arg(upper);
            return std::nullopt;
        }
        return key;
    }
    return std::nullopt;
}

// A key of the calibration points, spelled as the program writes it;
// empty for any other key.
QString Map_Key(const QString& upper)
{
    // Compares in upper case but returns the program's spelling, so "PETROL_POINT_3" becomes
    // "Petrol_Point_3". Only a single digit below Calibration_Map::Point_Count is accepted, so a
    // two-digit suffix is never a map key.
    for (const char* prefix : {"Petrol_Point_", "Factor_Point_"}) {
        const QString spelled = QLatin1String(prefix);
        if (!upper.startsWith(spelled.toUpper()))
            continue;
        const QString rest = upper.mid(spelled.size());
        if (rest.size() == 1 && rest.at(0) >= QLatin1Char('0')
            && rest.at(0) < QLatin1Char(char('0' + Calibration_Map::Point_Count)))
            return spelled + rest;
    }
    return QString();
}

QString Problems_Text(const QStringList& problems)
{
    // With seven problems, five are joined by "; " and " (and 2 more)" follows.
    QString text = problems.mid(0, Report_Problems_Named).join(QStringLiteral("; "));
    if (problems.size() > Report_Problems_Named)
        text += QStringLiteral(" (and %1 more)").arg(problems.size() - Report_Problems_Named);
    return text;
}

// The file's bytes, or why they cannot be read.
std::optional<QByteArray> Read_Bytes(const QString& path, QString& error)
{
    // Existence, kind and size are all checked before opening, so an oversized file is never read.
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("no such file");
        return std::nullopt;
    }
    if (!info.isFile()) {
        error = QStringLiteral("not a file");
        return std::nullopt;
    }
    if (info.size() > Ini_File::Max_File_Bytes) {
        error = QStringLiteral("%1 bytes: a configuration file holds a few kilobytes, this one is not read")
                    .arg(info.size());
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    // At most one byte more than allowed: a file that grew meanwhile shows.
    QByteArray bytes = file.read(Ini_File::Max_File_Bytes + 1);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    // Catches a file that passed the size check but had grown by the time it was read.
    if (bytes.size() > Ini_File::Max_File_Bytes) {
        error = QStringLiteral("more than %1 bytes: a configuration file holds a few kilobytes, this one is not read")
                    .arg(Ini_File::Max_File_Bytes);
        return std::nullopt;
    }
    return bytes;
}

// The longest line in bytes, and its number from 1.
std::pair<qsizetype, int> Longest_Line(const QByteArray& bytes)
{
    qsizetype longest = 0;
    int longest_line = 0, line = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\n' || bytes[i] == '\r') {
            if (i - start > longest) {
                longest = i - start;
                longest_line = line;
            }
            if (i < bytes.size() && bytes[i] == '\n')
                ++line;
            else if (i < bytes.size() && bytes[i] == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n'))
                ++line;
            start = i + 1;
        }
    }
    return {longest, longest_line};
}

// What the keys of a file say before it is read as a record.
struct Key_Survey
{
    QStringList Problems;
    bool Configuration_Keys = false;
    // The highest first and second cell numbers seen for each Kind, 0 when a grid has no keys.
    std::array<qint64, 3> Columns{}, Rows{};   // highest numbers per grid
    std::vector<Cell_Key> Cells;
};

// Every value the program reads must be one it takes as it stands.
Key_Survey Survey_Keys(const Ini_File& ini)
{
    Key_Survey out;
    QSet<QString> seen;
    for (const Ini_File::Entry& entry : ini.Entries()) {
        const QString& upper = entry.key;
        if (seen.contains(upper))
            continue;   // the first of duplicates counts
        seen.insert(upper);
        // Values are trimmed before any check, so surrounding spaces never cause a problem.
        const QString value = entry.value.trimmed();
        // A key of any of the three kinds marks the file as a configuration, even when its value
        // has a problem; keys of none of them are ignored.
        if (const auto record = Record_Keys().constFind(upper); record != Record_Keys().constEnd()) {
            out.Configuration_Keys = true;
            const QString problem = Record_Problem(*record, value);
            if (!problem.isEmpty())
                out.Problems << problem;
        } else if (const QString map_key = Map_Key(upper); !map_key.isEmpty()) {
            out.Configuration_Keys = true;
            bool ok = false;
            // Calibration points must parse as base-10 integers; an empty value fails.
            value.toInt(&ok, 10);
            if (!ok)
                out.Problems << QStringLiteral("%1 %2 is no whole number").arg(map_key, Quoted(value));
        } else {
            QString problem;
            // A key that starts like a grid cell but names none becomes a problem; a key unrelated
            // to the grids adds nothing.
            if (const std::optional<Cell_Key> cell = Parse_Cell_Key(upper, problem)) {
                out.Configuration_Keys = true;
                out.Cells.push_back(*cell);
                out.Columns[size_t(cell->Kind)] = std::max(out.Columns[size_t(cell->Kind)], cell->First);
                out.Rows[size_t(cell->Kind)] = std::max(out.Rows[size_t(cell->Kind)], cell->Second);
            } else if (!problem.isEmpty()) {
                out.Problems << problem;
            }
        }
    }
    return out;
}

// The grids' sizes from their keys: pressure columns of the factors and
// gas offsets, petrol rows of the factors, voltage rows of both offsets.
// The reason when they name no grids an ECU has.
std::optional<QString> Size_Grids(const Key_Survey& keys, Factor_Grids& grids, bool& axes_known)
{
    const auto& columns = keys.Columns;
    const auto& rows = keys.Rows;
    const Factor_Grid_Geometry defaults;
    // Each size comes from the highest numbers among its grids' keys and falls back to the default
    // geometry when there are none. The factor and gas-offset keys give the pressure count c, the
    // factor rows give p, and the offset rows give v.
    qint64 c = columns[0] || columns[1] ? std::max(columns[0], columns[1]) : defaults.Press_Last + 1;
    qint64 p = rows[0] ? rows[0] : defaults.Petrol_Last + 1;
    qint64 v = rows[1] || rows[2] ? std::max(rows[1], rows[2]) : defaults.Volt_Last + 1;
    // The petrol offsets are numbered as the column after the pressures.
    if (columns[2] && !columns[0] && !columns[1])
        c = columns[2] - 1;
    // As many cells as the ECU's frame carries.
    if (c < 1 || c > Factor_Grids::Frame_Limit || p > Factor_Grids::Frame_Limit || v > Factor_Grids::Frame_Limit
        || c * (p + v) + v + 3 > Factor_Grids::Frame_Limit) {
        // Each size alone, and the total c × (p + v) + v + 3, must stay within Frame_Limit; c =
        // 10, p = 8, v = 5 needs 10 × 13 + 5 + 3 = 138.
        return QStringLiteral("the correction grid keys name grids of %1 x %2 and %1 x %3 cells, more cells "
                              "than an ECU has")
            .arg(c)
            .arg(p)
            .arg(v);
    }
    // Every petrol-offset key must sit in column c + 1. With c = 8 only OFFSET_PETROL_9_n fits,
    // and OFFSET_PETROL_10_2 is refused.
    for (const Cell_Key& cell : keys.Cells)
        if (cell.Kind == 2 && cell.First != c + 1) {
            return QStringLiteral("OFFSET_PETROL_%1_%2 does not fit the correction grids of the other keys "
                                  "(their petrol offsets are numbered %3)")
                .arg(cell.First)
                .arg(cell.Second)
                .arg(c + 1);
        }
    // Axes count as known only when all three sizes equal the defaults; in that case the grids
    // keep their default geometry untouched.
    axes_known = c == defaults.Press_Last + 1 && p == defaults.Petrol_Last + 1 && v == defaults.Volt_Last + 1;
    if (!axes_known) {
        // Starts and steps come from the defaults and the counts are stored as last indices (count
        // − 1); words 0, 7 and 8 stay zero.
        std::array<int, 12> words{};
        words[1] = defaults.Press_Start;
        words[2] = defaults.Press_Step;
        words[3] = int(c - 1);
        words[4] = defaults.Petrol_Start;
        words[5] = defaults.Petrol_Step;
        words[6] = int(p - 1);
        words[9] = defaults.Volt_Start;
        words[10] = defaults.Volt_Step;
        words[11] = int(v - 1);
        grids.Set_Geometry_From_Words(words);
    }
    return std::nullopt;
}

} // namespace

Report_File Read_Report_File(const QString& path, const Model_Names& model_names, int charset)
{
    Report_File out;
    QString error;
    const std::optional<QByteArray> bytes = Read_Bytes(path, error);
    if (!bytes) {
        out.Error = error;
        return out;
    }
    // A line longer than Report_Line_Max is refused before the file is parsed.
    const auto [longest, line] = Longest_Line(*bytes);
    if (longest > Report_Line_Max) {
        out.Error = QStringLiteral("line %1 is %2 bytes long; no line of a configuration file is longer than %3")
                        .arg(line)
                        .arg(longest)
                        .arg(Report_Line_Max);
        return out;
    }
    Ini_File ini;
    // charset decodes a file that is not UTF-8.
    ini.Parse(*bytes, charset);

    const Key_Survey keys = Survey_Keys(ini);
    if (!keys.Configuration_Keys) {
        out.Error = QStringLiteral("holds no configuration keys: not a configuration file");
        return out;
    }
    if (!keys.Problems.isEmpty()) {
        out.Error = QStringLiteral("not a configuration file the program takes as it stands: ")
                    + Problems_Text(keys.Problems);
        return out;
    }
    // Grids is created together with Report_File, so the dereference is never on null.
    Factor_Grids& grids = *out.Grids;
    if (const std::optional<QString> wrong = Size_Grids(keys, grids, out.Grid_Axes_Known)) {
        out.Error = *wrong;
        return out;
    }

    // As a program just started loads it with its Load button.
    Start_Up_Config(out.Config, model_names, {});
    CFG_Load_Result result;
    Read_CFG_Keys(ini, out.Config, out.Map, CFG_Load_Scope::Everything, false, model_names, result);
    Apply_Version_Rules(out.Config);
    // The car number is the file name without its last suffix, cut to 8 characters: "car.v2.cfg"
    // gives "car.v2", and "AB-1234X9.cfg" gives "AB-1234X".
    out.Config.Car_Num = QFileInfo(path).completeBaseName().left(8);
    // The returned keys are the ones the grids refused. Each value is read again: if
    // Factor_Grids::Parse takes it, it lay out of range, otherwise it was no number. Unlike the
    // earlier stages, this one leaves Config and Map filled when it sets Error.
    const QStringList held = grids.Read_File_Keys([&ini](const QString& key) { return ini.Ini_Read_Text(key); });
    if (!held.isEmpty()) {
        QStringList named;
        for (const QString& key : held) {
            const QString value = ini.Ini_Read_Text(key).value_or(QString()).trimmed();
            named << (Factor_Grids::Parse(value) ? QStringLiteral("%1 %2 lies beyond its grid's range")
                                                 : QStringLiteral("%1 %2 is no number"))
                         .arg(key, Quoted(value));
        }
        out.Error = QStringLiteral("not a configuration file the program takes as it stands: ") + Problems_Text(named);
    }
    return out;
}
