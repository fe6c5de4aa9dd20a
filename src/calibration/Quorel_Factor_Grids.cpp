/*
 * Keeps the three correction grids as text cells and converts them between edits, the link frame
 * and configuration-file keys. The geometry decides each grid's size. Build_Factor_Grids resizes
 * all three and refills them from the default tables, and it runs on every geometry change and at
 * the start of each decode. Values are parsed into billionths (Factor_Value), so range checks and
 * byte encoding use exact integer arithmetic, and Format writes results with two decimals in the
 * locale's separator. Each editing operation snapshots the grids, sets Factors_Changed and ends in
 * Finish_Edit, which emits Edited only when a cell actually differs.
 */
#include "calibration/Quorel_Factor_Grids.h"

#include "calibration/Quorel_Default_Factors.h"
#include "core/Quorel_Live_Data.h"

#include <algorithm>
#include <limits>

namespace {

// Nine decimals are held exactly: 1.5 is 1500000000.
constexpr qint64 Unit = 1000000000;              // billionths of a Factor_Value
constexpr qint64 Hundredth = Unit / 100;
// With the whole part capped here, Units stays below 10^18, well inside qint64.
constexpr qint64 Integer_Part_Max = 999999999;

// The grid ranges in billionths.
constexpr qint64 Pressure_Min = 1 * Hundredth;        // 0.01
constexpr qint64 Pressure_Max = 199 * Hundredth;      // 1.99
// Equals 1992187500 exactly. File loads accept pressures up to this value, while Clamp holds edits
// to Pressure_Max.
constexpr qint64 Pressure_Byte_Max = 255 * Unit / 128;   // 1.9921875, byte 255
constexpr qint64 Offset_Max = 255 * Hundredth;        // 2.55, byte 255

// Dimensions past this cannot make a usable frame; they only bound the
// arithmetic of the reported length.
constexpr qint64 Dimension_Bound = qint64(1) << 24;

// Beyond counts as non-zero, so "0.0000000001" (Units 0, Beyond set) is above zero.
bool Is_Zero(const Factor_Value& v) { return v.Units == 0 && !v.Beyond; }
// "-0" and "-0.00" carry Negative but are zero, not below it.
bool Below_Zero(const Factor_Value& v) { return v.Negative && !Is_Zero(v); }
// v > bound (bound >= 0)
bool Above(const Factor_Value& v, qint64 bound)
{
    // Beyond breaks the tie at the bound: "1.9900000001" has Units equal to Pressure_Max but is
    // still above it.
    return !v.Negative && (v.Units > bound || (v.Units == bound && v.Beyond));
}
// v < bound (bound > 0)
bool Below(const Factor_Value& v, qint64 bound) { return v.Negative || v.Units < bound; }

// Beyond is always false here, because the input is whole billionths.
Factor_Value Value_Of(qint64 units)
{
    Factor_Value v;
    v.Negative = units < 0;
    v.Units = units < 0 ? -units : units;
    return v;
}

qint64 Signed_Units(const Factor_Value& v) { return v.Negative ? -v.Units : v.Units; }

// Whole and fraction of a signed fixed-point value with the given number of
// decimals: 1250, 2 -> "12.50".
QString Fixed_Text(qint64 value, int decimals, const QString& separator)
{
    // With 2 decimals the scale is 100. 1250 splits into 12 and 50, and 5 gives "0.05" through the
    // zero padding below.
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // The sign is printed once before the magnitude, so -5 becomes "-0.05" and not "0.-5".
    const qint64 magnitude = value < 0 ? -value : value;
    QString text = value < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / scale);
    if (decimals > 0)
        text += separator + QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QLatin1Char('0'));
    return text;
}

// Last index + 1, capped at 2^24 so that c * (p + v) in Factor_Block_Length stays near 2^49 and
// cannot overflow. A last index of -1 gives 0, which Usable rejects.
qint64 Dimension(int last) { return std::min(qint64(last) + 1, Dimension_Bound); }

}   // namespace

Factor_Grids::Factor_Grids(QObject* parent) : QObject(parent) { Set_Default_Geometry(); }

// --- Geometry --------------------------------------------------------------

void Factor_Grids::Set_Default_Geometry()
{
    // The header defaults give 20 pressure columns, 24 petrol rows and 12 voltage rows.
    geometry_ = Factor_Grid_Geometry{};
    Build_Factor_Grids();
}

void Factor_Grids::Set_Geometry_From_Words(const std::array<int, 12>& w)
{
    // w[0], w[7] and w[8] are not read. The words go in unchecked, and Usable, called from
    // Build_Factor_Grids, decides whether they make grids.
    geometry_.Press_Start = w[1];
    geometry_.Press_Step = w[2];
    geometry_.Press_Last = w[3];
    geometry_.Petrol_Start = w[4];
    geometry_.Petrol_Step = w[5];
    geometry_.Petrol_Last = w[6];
    geometry_.Volt_Start = w[9];
    geometry_.Volt_Step = w[10];
    geometry_.Volt_Last = w[11];
    Build_Factor_Grids();
}

bool Factor_Grids::Usable() const
{
    const qint64 c = Dimension(geometry_.Press_Last), p = Dimension(geometry_.Petrol_Last),
                 v = Dimension(geometry_.Volt_Last);
    // With the default geometry: 20 * (24 + 12) + 12 + 3 = 735, within Frame_Limit.
    return c >= 1 && p >= 1 && v >= 1 && Factor_Block_Length() <= Frame_Limit;
}

int Factor_Grids::Factor_Block_Length() const
{
    const qint64 c = Dimension(geometry_.Press_Last), p = Dimension(geometry_.Petrol_Last),
                 v = Dimension(geometry_.Volt_Last);
    if (c < 1 || p < 1 || v < 1)
        return 0;
    // The cells of the three grids (C*P + C*V + V) plus 3 frame bytes. A huge geometry is cut to
    // int max, so it simply fails the Frame_Limit test instead of wrapping.
    return int(std::min<qint64>(c * (p + v) + v + 3, std::numeric_limits<int>::max()));
}

void Factor_Grids::Build_Factor_Grids()
{
    const bool usable = Usable();
    // An unusable geometry leaves every grid at 0 by 0, so nothing is encoded, decoded or listed
    // for a file.
    const int c = usable ? geometry_.Press_Last + 1 : 0;
    const int p = usable ? geometry_.Petrol_Last + 1 : 0;
    const int v = usable ? geometry_.Volt_Last + 1 : 0;
    Grid(Grid_Kind::Pressure_Factor).Resize(c, p);
    Grid(Grid_Kind::Gas_Offset).Resize(c, v);
    Grid(Grid_Kind::Petrol_Offset).Resize(usable ? 1 : 0, v);
    // The tables are written after the resize, so every cell starts from its default, and the
    // cells a table lacks stay empty from Resize.
    for (int k = 0; k < Grid_Kind_Count; ++k)
        Fill_Default_Table(Grid_Kind(k), grids_[size_t(k)]);
    // This must follow the resize, so that the live indexes and Live_Cell_Text never point past a
    // grid that shrank.
    Keep_Live_Cells_Inside();
    Q_EMIT Grids_Built();
    Q_EMIT Cells_Changed();
}

void Factor_Grids::Keep_Live_Cells_Inside()
{
    const Factor_Grid& pressure = Grid(Grid_Kind::Pressure_Factor);
    // std::max(1, ...) keeps the range valid for an empty grid (Rows 0), where std::clamp with hi
    // below lo would be undefined.
    live_row_ = std::clamp(live_row_, 1, std::max(1, pressure.Rows));
    live_col_ = std::clamp(live_col_, 1, std::max(1, pressure.Columns));
    live_volt_row_ = std::clamp(live_volt_row_, 1, std::max(1, Grid(Grid_Kind::Gas_Offset).Rows));
}

// --- Shape and texts -------------------------------------------------------

int Factor_Grids::Columns(Grid_Kind kind) const { return Grid(kind).Columns; }

int Factor_Grids::Rows(Grid_Kind kind) const { return Grid(kind).Rows; }

QString Factor_Grids::Corner(Grid_Kind kind) const
{
    switch (kind) {
    case Grid_Kind::Pressure_Factor: return QStringLiteral("ms\\bar");
    case Grid_Kind::Gas_Offset: return QStringLiteral("v\\bar");
    case Grid_Kind::Petrol_Offset: break;
    }
    return QStringLiteral("U bat");
}

QString Factor_Grids::Grid_Name(Grid_Kind kind)
{
    switch (kind) {
    case Grid_Kind::Pressure_Factor: return QStringLiteral("Pressure factors");
    case Grid_Kind::Gas_Offset: return QStringLiteral("Offset gas");
    case Grid_Kind::Petrol_Offset: break;
    }
    return QStringLiteral("Offset petrol");
}

qint64 Factor_Grids::Pressure_Heading(int c) const
{
    return qint64(geometry_.Press_Start) + qint64(c - 1) * geometry_.Press_Step;
}

// Default step 1000 µs: row 3 gives 2000 / 100 = 20 tenths, shown as "2.0". The division truncates
// toward zero.
qint64 Factor_Grids::Petrol_Heading(int r) const
{
    // microseconds cut to tenths of a millisecond
    return (qint64(geometry_.Petrol_Start) + qint64(r - 1) * geometry_.Petrol_Step) / 100;
}

qint64 Factor_Grids::Volt_Heading(int k) const
{
    const qint64 v = qint64(geometry_.Volt_Start) + qint64(k - 1) * geometry_.Volt_Step;
    // Rounds 0.01 V to 0.1 V half away from zero: 600 gives 60 ("6.0"), 655 gives 66, and -655
    // gives -66.
    return v < 0 ? -((-v + 5) / 10) : (v + 5) / 10;
}

QString Factor_Grids::Column_Heading(Grid_Kind kind, int c) const
{
    const Factor_Grid& grid = Grid(kind);
    if (c < 1 || c > grid.Columns)
        return QString();
    if (kind == Grid_Kind::Petrol_Offset)
        return QStringLiteral("OffSet");
    // With the defaults, column 1 is 500 ("5.00") and column 2 is 625 ("6.25").
    return Fixed_Text(Pressure_Heading(c), 2, Separator());
}

QString Factor_Grids::Row_Heading(Grid_Kind kind, int r) const
{
    const Factor_Grid& grid = Grid(kind);
    if (r < 1 || r > grid.Rows)
        return QString();
    // The pressure grid's rows are petrol times; the rows of both offset grids are voltages.
    if (kind == Grid_Kind::Pressure_Factor)
        return Fixed_Text(Petrol_Heading(r), 1, Separator());
    return Fixed_Text(Volt_Heading(r), 1, Separator());
}

QString Factor_Grids::Cell(Grid_Kind kind, int c, int r) const
{
    const Factor_Cell* cell = Grid(kind).At(c, r);
    return cell ? cell->Text : QString();
}

// --- Value rules -----------------------------------------------------------

bool Factor_Grids::Is_Valid(const QString& text)
{
    // '-' and blanks are refused here although Parse accepts them, so Clamp never takes a negative
    // typed value.
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar ch) {
        return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.') || ch == QLatin1Char(',');
    });
}

std::optional<Factor_Value> Factor_Grids::Parse(const QString& text)
{
    // Example: "-1,5" sets Negative, whole 1 and fraction 5 (one digit), giving Units 1500000000.
    const QString t = text.trimmed();
    Factor_Value v;
    qsizetype i = 0;
    if (i < t.size() && t[i] == QLatin1Char('-')) {
        v.Negative = true;
        ++i;
    }
    qint64 whole = 0;
    qint64 fraction = 0;
    int fraction_digits = 0;
    bool separator = false;
    int digits = 0;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch == QLatin1Char('.') || ch == QLatin1Char(',')) {
            if (separator)
                return std::nullopt;
            separator = true;
            continue;
        }
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        const int d = ch.unicode() - '0';
        ++digits;
        if (!separator) {
            // Capping at one past the maximum keeps whole * 10 from overflowing and marks an
            // oversized part, which is folded back to 999999999 below.
            whole = std::min(whole * 10 + d, Integer_Part_Max + 1);
        } else if (fraction_digits < 9) {
            fraction = fraction * 10 + d;
            ++fraction_digits;
        } else if (d != 0) {
            v.Beyond = true;
        }
    }
    // ".5" is 0.5, and "" gives Units 0.
    if (digits == 0 && (v.Negative || separator))
        return std::nullopt;   // "-", "." : no number; "" is 0
    // Pads the fraction to nine digits: "1.5" has fraction 5 with 1 digit, which becomes
    // 500000000.
    for (int k = fraction_digits; k < 9; ++k)
        fraction *= 10;
    v.Units = std::min(whole, Integer_Part_Max) * Unit + fraction;
    return v;
}

// Adds half a hundredth and then truncates, so 1992187500 gives 199 ("1.99") and 1.995 gives 200
// ("2.00"). Beyond is ignored.
QString Factor_Grids::Format(const Factor_Value& value, const QString& separator)
{
    // round to hundredths, half away from zero
    const qint64 hundredths = (value.Units + Hundredth / 2) / Hundredth;
    return Fixed_Text(value.Negative ? -hundredths : hundredths, 2, separator);
}

QString Factor_Grids::Clamp(Grid_Kind kind, const QString& text, const QString& previous, const QString& separator)
{
    // For invalid input the previous text comes back reformatted: with "." as separator, "abc"
    // over "1,35" gives "1.35". A previous text that is no number comes back unchanged.
    const std::optional<Factor_Value> v = Is_Valid(text) ? Parse(text) : std::nullopt;
    if (!v) {
        const std::optional<Factor_Value> old = Parse(previous);
        return old ? Format(*old, separator) : previous;
    }
    Factor_Value result = *v;
    // "2.5" becomes 1.99 and "0" becomes 0.01. Offsets need only the top bound, since Is_Valid has
    // already refused '-'.
    if (kind == Grid_Kind::Pressure_Factor) {
        if (Above(result, Pressure_Max))
            result = Value_Of(Pressure_Max);
        else if (Below(result, Pressure_Min))
            result = Value_Of(Pressure_Min);
    } else if (Above(result, Offset_Max)) {
        result = Value_Of(Offset_Max);
    }
    return Format(result, separator);
}

quint8 Factor_Grids::Encode_Cell(Grid_Kind kind, const QString& text)
{
    // A text that does not parse counts as Factor_Value{}, which is 0.
    const Factor_Value v = Parse(text).value_or(Factor_Value{});
    if (Below_Zero(v))
        return 0;
    if (kind == Grid_Kind::Pressure_Factor) {
        // Zero encodes as 0. Any positive value gets at least byte 1 through the clamp at the end.
        if (Is_Zero(v))
            return 0;
        if (Above(v, Pressure_Byte_Max))
            return 255;
        // The smallest byte b with b / 128 >= v: v * 128 rounded up. A cell
        // read from the ECU keeps its own byte while its text is unchanged.
        const qint64 scaled = v.Units * 128;
        // Example: 1.35 gives 172800000000 / 10^9 = 172 with a remainder, so b = 173, and 173 /
        // 128 = 1.3515625 >= 1.35. An exact 1.00 gives 128.
        qint64 b = scaled / Unit;
        if (scaled % Unit != 0 || v.Beyond)
            ++b;
        return quint8(std::clamp<qint64>(b, 1, 255));
    }
    if (Above(v, Offset_Max))
        return 255;
    // Offsets truncate: 0.69 and 0.695 both give 69, and Beyond is ignored.
    return quint8(v.Units / Hundredth);
}

// --- Editing ---------------------------------------------------------------

void Factor_Grids::Finish_Edit(const QString& what, const Grid_Snapshot& before)
{
    // The comparison includes the bytes. An edit that leaves every cell as it was emits nothing,
    // although the caller has already set Factors_Changed.
    if (before.Grids == grids_)
        return;
    Q_EMIT Cells_Changed();
    Q_EMIT Edited(what, before);
}

QString Factor_Grids::Commit_Value(Grid_Kind kind, int c, int r, const QString& text)
{
    Factor_Cell* cell = Grid(kind).At(c, r);
    if (!cell)
        return QString();
    // The snapshot is taken before any change, so Edited carries the pre-edit grids for undo.
    const Grid_Snapshot before = Snapshot();
    Factors_Changed = true;
    // Clamping against the cell's own text makes invalid input fall back to the current value,
    // reformatted.
    cell->Set_Text(Clamp(kind, text, cell->Text, Separator()));
    const QString now = cell->Text;
    Finish_Edit(QStringLiteral("Edit cell %1,%2 of %3").arg(c).arg(r).arg(Grid_Name(kind)), before);
    return now;
}

QString Factor_Grids::Step_Block(Grid_Kind kind, int c1, int r1, int c2, int r2, int direction)
{
    Factor_Grid& grid = Grid(kind);
    // The corners may come in either order and are clipped to the grid: c1 = 5 and c2 = 2 on a
    // 3-column grid give columns 2 .. 3.
    const int left = std::max(1, std::min(c1, c2)), right = std::min(grid.Columns, std::max(c1, c2));
    const int top = std::max(1, std::min(r1, r2)), bottom = std::min(grid.Rows, std::max(r1, r2));
    if (direction == 0 || left > right || top > bottom)
        return QString();
    const Grid_Snapshot before = Snapshot();
    Factors_Changed = true;
    // Example: an offset at "0.00" stepped down gives "-0.01", which Clamp refuses, so it stays
    // "0.00". A pressure factor at 0.01 stepped down gives "0.00", which Clamp raises back to
    // 0.01.
    const qint64 step = direction > 0 ? Hundredth : -Hundredth;
    QString last;
    for (int c = left; c <= right; ++c)
        for (int r = top; r <= bottom; ++r) {
            Factor_Cell& cell = *grid.At(c, r);
            // A cell that does not parse is left alone, but it still counts in the total and may
            // be the one returned.
            if (const std::optional<Factor_Value> v = Parse(cell.Text)) {
                const QString stepped = Format(Value_Of(Signed_Units(*v) + step), Separator());
                cell.Set_Text(Clamp(kind, stepped, cell.Text, Separator()));
            }
            last = cell.Text;
        }
    const int cells = (right - left + 1) * (bottom - top + 1);
    Finish_Edit(QStringLiteral("Step %1 cells of %2").arg(cells).arg(Grid_Name(kind)), before);
    return last;
}

void Factor_Grids::Clear(Grid_Kind kind)
{
    const Grid_Snapshot before = Snapshot();
    Factors_Changed = true;
    // Unit is 1.00, so pressure cells get "1.00" and offsets get "0.00".
    const QString text = Format(Value_Of(kind == Grid_Kind::Pressure_Factor ? Unit : 0), Separator());
    for (Factor_Cell& cell : Grid(kind).Cells)
        cell.Set_Text(text);
    Finish_Edit(QStringLiteral("Clear ") + Grid_Name(kind), before);
}

void Factor_Grids::Default(Grid_Kind kind)
{
    const Grid_Snapshot before = Snapshot();
    Factors_Changed = true;
    // The table texts go in as listed and may use a separator other than Separator(); Parse
    // accepts both.
    Fill_Default_Table(kind, Grid(kind));
    Finish_Edit(QStringLiteral("Default ") + Grid_Name(kind), before);
}

void Factor_Grids::Set_All_Default_Factors()
{
    const Grid_Snapshot before = Snapshot();
    Factors_Changed = true;
    for (int k = 0; k < Grid_Kind_Count; ++k)
        Fill_Default_Table(Grid_Kind(k), grids_[size_t(k)]);
    Finish_Edit(QStringLiteral("Default factors"), before);
}

// --- Link ------------------------------------------------------------------

QByteArray Factor_Grids::Encode_Factors() const
{
    QByteArray bytes;
    // Usable is checked because the sequencer may ask for a payload at any time.
    if (!Usable())
        return bytes;
    // Reserves the cell count, which is the frame length less the 2 leading bytes and the
    // checksum.
    bytes.reserve(Factor_Block_Length() - 3);
    for (int k = 0; k < Grid_Kind_Count; ++k)
        for (const Factor_Cell& cell : grids_[size_t(k)].Cells)
            bytes.append(char(cell.Kept_Byte() >= 0 ? quint8(cell.Kept_Byte()) : Encode_Cell(Grid_Kind(k), cell.Text)));
    return bytes;
}

void Factor_Grids::Decode_Factors(const quint8* frame, int length)
{
    // Rebuilding first resets every cell to its default and drops the old bytes. Cells a short
    // answer does not reach therefore show defaults with no kept byte, and a null frame still
    // rebuilds.
    Build_Factor_Grids();
    if (!frame)
        return;
    // Data starts at index 2. Default length 735 covers indexes 2 .. 733, which is 732 cells: 480
    // + 240 + 12.
    int at = 2;
    const int data_end = length - 1;   // the last byte is the checksum
    for (int k = 0; k < Grid_Kind_Count; ++k) {
        const bool pressure = Grid_Kind(k) == Grid_Kind::Pressure_Factor;
        for (Factor_Cell& cell : grids_[size_t(k)].Cells) {
            if (at >= data_end)
                break;
            const int byte = frame[at++];
            // byte / 128 or byte / 100 in billionths
            const qint64 units = pressure ? qint64(byte) * Unit / 128 : qint64(byte) * Hundredth;
            cell.Text = Format(Value_Of(units), Separator());
            cell.Byte = byte;
            // Recording the shown text keeps bytes that do not survive re-encoding: byte 1 shows
            // "0.01", but encoding 0.01 gives 2. While the text is unchanged, Kept_Byte sends 1.
            cell.Byte_Text = cell.Text;
        }
    }
    Q_EMIT Cells_Changed();
}

// --- Files -----------------------------------------------------------------

std::vector<Factor_Grids::File_Cell> Factor_Grids::File_Cells() const
{
    // The keys carry column then row. Gas keys number the voltage rows, and the petrol key column
    // is gas.Columns + 1 (21 by default).
    std::vector<File_Cell> cells;
    const Factor_Grid& pressure = Grid(Grid_Kind::Pressure_Factor);
    const Factor_Grid& gas = Grid(Grid_Kind::Gas_Offset);
    const Factor_Grid& petrol = Grid(Grid_Kind::Petrol_Offset);
    cells.reserve(pressure.Cells.size() + gas.Cells.size() + petrol.Cells.size());
    for (int r = 1; r <= pressure.Rows; ++r)
        for (int c = 1; c <= pressure.Columns; ++c)
            cells.push_back({Grid_Kind::Pressure_Factor, c, r, QStringLiteral("Cor_Factor_%1_%2").arg(c).arg(r)});
    for (int k = 1; k <= gas.Rows; ++k)
        for (int c = 1; c <= gas.Columns; ++c)
            cells.push_back({Grid_Kind::Gas_Offset, c, k, QStringLiteral("OffSet_Gas_%1_%2").arg(c).arg(k)});
    // the petrol offsets are numbered as the column after the pressures
    for (int k = 1; k <= petrol.Rows; ++k)
        cells.push_back(
            {Grid_Kind::Petrol_Offset, 1, k, QStringLiteral("OffSet_Petrol_%1_%2").arg(gas.Columns + 1).arg(k)});
    return cells;
}

std::vector<std::pair<QString, QString>> Factor_Grids::File_Keys() const
{
    std::vector<std::pair<QString, QString>> keys;
    for (const File_Cell& cell : File_Cells())
        keys.emplace_back(cell.Key, Cell(cell.Kind, cell.C, cell.R));
    return keys;
}

QStringList Factor_Grids::Read_File_Keys(const Key_Lookup& lookup)
{
    QStringList named;
    // An unusable geometry reads no keys and leaves the flag and the cells untouched.
    if (!Usable())
        return named;
    const Grid_Snapshot before = Snapshot();
    const QString separator = Separator();
    for (const File_Cell& at : File_Cells()) {
        // Missing keys are skipped and not listed.
        const std::optional<QString> value = lookup(at.Key);
        if (!value)
            continue;
        Factor_Cell& cell = *Grid(at.Kind).At(at.C, at.R);
        const QString text = value->trimmed();
        // Here an empty value counts as no number, unlike Parse, where "" is 0.
        const std::optional<Factor_Value> v = text.isEmpty() ? std::nullopt : Parse(text);
        if (!v) {
            named << at.Key;   // no number: the cell keeps its value
            continue;
        }
        // Values the wire byte cannot carry are held to the grid's range.
        std::optional<qint64> held;
        if (at.Kind == Grid_Kind::Pressure_Factor) {
            // Pressures in 1.99 .. 1.9921875, such as "1.992", are kept as written, since byte 255
            // still carries them.
            if (Below(*v, Pressure_Min))
                held = Pressure_Min;
            else if (Above(*v, Pressure_Byte_Max))
                held = Pressure_Max;
        } else if (Below_Zero(*v)) {
            held = 0;
        } else if (Above(*v, Offset_Max)) {
            held = Offset_Max;
        }
        if (held) {
            named << at.Key;
            // Replace_Text drops the kept byte, so loaded values are encoded fresh.
            cell.Replace_Text(Format(Value_Of(*held), separator));
        } else {
            // in range: as the file has it ("-0" made plain)
            cell.Replace_Text(Is_Valid(text) ? text : Format(*v, separator));
        }
    }
    // The flag is set even when no key matched; Finish_Edit then emits nothing.
    Factors_Changed = true;
    Finish_Edit(QStringLiteral("Load factors from file"), before);
    return named;
}

// --- Live cells ------------------------------------------------------------

void Factor_Grids::Track_Live_Cells(const Live_Data_Record& live)
{
    // The last row or column whose heading does not exceed the value, at least 1.
    auto scan = [](int count, auto heading, qint64 value) {
        // Starts at 1 so that values below the first heading map to the first row or column.
        int last = 1;
        for (int i = 1; i <= count; ++i) {
            if (heading(i) > value)
                break;
            last = i;
        }
        return last;
    };
    // The heading as shown (tenths, truncated) times 100 is compared, not the exact geometry
    // value. Default row 3 gives 2000: a value of 2500 lands in row 3, because row 4's 3000 is
    // larger.
    const int row = scan(Rows(Grid_Kind::Pressure_Factor), [this](int r) { return Petrol_Heading(r) * 100; },
                         live.Petrol_Mean);
    const int col = scan(Columns(Grid_Kind::Pressure_Factor), [this](int c) { return Pressure_Heading(c); },
                         live.PressInject);
    const int volt_row =
        scan(Rows(Grid_Kind::Gas_Offset), [this](int k) { return Volt_Heading(k) * 10; }, live.Power);
    const bool on_gas = live.Work_Mode == Live_Data_Record::Mode_Gas;
    // Live_Cells_Moved is emitted only when an index or the mode actually changes.
    if (row == live_row_ && col == live_col_ && volt_row == live_volt_row_ && on_gas == live_on_gas_)
        return;
    live_row_ = row;
    live_col_ = col;
    live_volt_row_ = volt_row;
    live_on_gas_ = on_gas;
    Q_EMIT Live_Cells_Moved();
}

QString Factor_Grids::Live_Cell_Text(Grid_Kind kind) const
{
    switch (kind) {
    case Grid_Kind::Pressure_Factor: return Cell(kind, live_col_, live_row_);
    case Grid_Kind::Gas_Offset: return Cell(kind, live_col_, live_volt_row_);
    case Grid_Kind::Petrol_Offset: break;
    }
    // The petrol-offset grid has one column, indexed by the voltage row alone.
    return Cell(kind, 1, live_volt_row_);
}

// --- Undo ------------------------------------------------------------------

Grid_Snapshot Factor_Grids::Snapshot() const { return Grid_Snapshot{grids_}; }

bool Factor_Grids::Restore(const Grid_Snapshot& snapshot)
{
    for (int k = 0; k < Grid_Kind_Count; ++k) {
        const Factor_Grid& now = grids_[size_t(k)];
        const Factor_Grid& then = snapshot.Grids[size_t(k)];
        // The shapes must match, so a snapshot taken under another geometry is refused before
        // anything is overwritten.
        if (then.Columns != now.Columns || then.Rows != now.Rows || then.Cells.size() != now.Cells.size())
            return false;
    }
    grids_ = snapshot.Grids;
    // The restored cells may differ from what the ECU holds, so the flag is raised.
    Factors_Changed = true;
    Q_EMIT Cells_Changed();
    return true;
}
