/*
 * Checks the factor grids: a pressure-factor grid plus gas- and petrol-offset grids, whose sizes
 * and headings come from twelve identification words. Their cells travel to and from the ECU as
 * one byte per cell: pressure factors row by row, then gas offsets, then the petrol column. The
 * tests drive the grids through their public calls and watch the Edited, Grids_Built,
 * Cells_Changed and Live_Cells_Moved signals through a small listener. They cover parsing,
 * clamping and encoding of values, user edits and their undo snapshots, decoding of 0x37 answers
 * without byte creep, file keys, geometries that are too large or empty to use, and tracking of
 * the live cell.
 */
#include "calibration/Quorel_Default_Factors.h"
#include "calibration/Quorel_Factor_Grids.h"
#include "core/Quorel_Live_Data.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Short names for the three grid kinds, used throughout the case tables.
constexpr Grid_Kind PF = Grid_Kind::Pressure_Factor;
constexpr Grid_Kind GO = Grid_Kind::Gas_Offset;
constexpr Grid_Kind PO = Grid_Kind::Petrol_Offset;

// Identification words with the default geometry, W4, W7 and W12 replaced.
std::array<int, 12> Words(int w4, int w7, int w12)
{
    // Each count is its word plus one, so the default gives 20 pressure columns (W4 19), 24 petrol
    // rows (W7 23) and 12 voltage rows (W12 11). W2 and W3 are the pressure start and step in
    // hundredths of a bar. W5 and W6 are the petrol start and step in µs. W10 and W11 are the
    // voltage start and step in hundredths of a volt.
    return {1, 500, 125, w4, 0, 1000, w7, 0, 0, 600, 100, w12};
}

// Grids whose headings use a point, whatever the machine's locale.
struct Point_Grids : Factor_Grids
{
    // Fixing the locale makes heading texts compare the same on any machine; Locale is a plain
    // field, so a test can swap it later.
    Point_Grids() { Locale = QLocale::c(); }
};

// A 0x37 answer: class, command, data, checksum.
QByteArray Answer_Of(const QByteArray& data)
{
    QByteArray frame = QByteArray("\x1D\x37", 2) + data;
    // The checksum is the byte sum of class, command and data, wrapping modulo 256, appended last;
    // 732 data bytes thus make a 735-byte answer.
    quint8 sum = 0;
    for (char c : frame)
        sum = quint8(sum + quint8(c));
    return frame + char(sum);
}

// What the grids told their listeners.
struct Grid_News
{
    // Description and pre-edit snapshot of each Edited signal, in order, so a test can check both
    // the undo text and that the snapshot predates the change.
    std::vector<std::pair<QString, Grid_Snapshot>> edits;
    // Counts of the other three signals, compared or reset by tests to see how often the grids
    // were rebuilt, redrawn or the live cell moved.
    int built = 0;
    int cells = 0;
    int moved = 0;

    // Connected without a context object, so each lambda writes into this object through the
    // captured pointer for as long as the grids emit.
    explicit Grid_News(Factor_Grids& grids)
    {
        QObject::connect(&grids, &Factor_Grids::Edited,
                         [this](const QString& what, const Grid_Snapshot& before) {
                             edits.emplace_back(what, before);
                         });
        QObject::connect(&grids, &Factor_Grids::Grids_Built, [this]() { ++built; });
        QObject::connect(&grids, &Factor_Grids::Cells_Changed, [this]() { ++cells; });
        QObject::connect(&grids, &Factor_Grids::Live_Cells_Moved, [this]() { ++moved; });
    }
    // Empty when nothing was edited, so checks on a quiet grid compare against an empty string
    // instead of reading an empty vector.
    QString Last_Edit() const { return edits.empty() ? QString() : edits.back().first; }
};

// Wraps the data in a full answer with class, command and checksum and hands the raw bytes to
// Decode_Factors, as a received frame would arrive.
void Decode(Factor_Grids& grids, const QByteArray& data)
{
    const QByteArray frame = Answer_Of(data);
    grids.Decode_Factors(reinterpret_cast<const quint8*>(frame.constData()), int(frame.size()));
}

TEST(Factor_Grids, Default_Geometry_Sizes_And_Headings)
{
    Point_Grids grids;
    EXPECT_TRUE(grids.Usable());
    // 735 is 480 + 240 + 12 cells plus class, command and checksum; Encode_Factors returns only
    // the 732 cell bytes.
    EXPECT_EQ(grids.Factor_Block_Length(), 735);
    EXPECT_EQ(grids.Encode_Factors().size(), 732);
    struct Shape { Grid_Kind kind; int columns; int rows; const char* corner; };
    for (const Shape s : {Shape{PF, 20, 24, "ms\\bar"}, Shape{GO, 20, 12, "v\\bar"}, Shape{PO, 1, 12, "U bat"}}) {
        EXPECT_EQ(grids.Columns(s.kind), s.columns);
        EXPECT_EQ(grids.Rows(s.kind), s.rows);
        EXPECT_EQ(grids.Corner(s.kind), s.corner);
    }
    struct Heading { Grid_Kind kind; bool column; int at; const char* text; };
    // Headings run from start by step. Pressure column 20 is 5.00 + 19 x 1.25 = 28.75, petrol row
    // 24 is 0 + 23 x 1 ms, and voltage row 12 is 6.0 + 11 x 1 V. Indices are 1-based: index 0, one
    // past the end and the petrol grid's second column give empty text.
    const Heading headings[] = {
        {PF, true, 1, "5.00"},  {PF, true, 2, "6.25"},   {PF, true, 20, "28.75"}, {GO, true, 3, "7.50"},
        {PO, true, 1, "OffSet"}, {PF, false, 1, "0.0"},  {PF, false, 24, "23.0"}, {GO, false, 1, "6.0"},
        {GO, false, 12, "17.0"}, {PO, false, 12, "17.0"}, {PF, true, 21, ""},     {PF, true, 0, ""},
        {PF, false, 25, ""},     {PO, true, 2, ""},      {GO, false, 13, ""},
    };
    for (const Heading& h : headings) {
        SCOPED_TRACE(testing::Message() << int(h.kind) << (h.column ? " column " : " row ") << h.at);
        EXPECT_EQ(h.column ? grids.Column_Heading(h.kind, h.at) : grids.Row_Heading(h.kind, h.at), h.text);
    }
    // the separator is the locale's
    grids.Locale = QLocale(QLocale::German);
    EXPECT_EQ(grids.Column_Heading(PF, 2), "6,25");
    EXPECT_EQ(grids.Row_Heading(GO, 2), "7,0");
}

TEST(Factor_Grids, Identification_Words_Give_The_Geometry)
{
    Point_Grids grids;
    Grid_News news(grids);
    std::array<int, 12> w = Words(9, 15, 7);
    w[1] = 300;    // pressure start 3.00 bar
    w[2] = 250;    // step 2.50 bar
    w[4] = 500;    // petrol start 0.5 ms
    w[5] = 1250;   // step 1.25 ms: shown cut to tenths
    w[9] = 650;    // 6.5 V
    w[10] = 50;
    w[0] = w[7] = w[8] = 12345;   // W1, W8, W9 play no part
    grids.Set_Geometry_From_Words(w);
    // One Grids_Built per geometry change.
    EXPECT_EQ(news.built, 1);
    // Geometry keeps the raw words: pressure start, step and column word, petrol start, step and
    // row word, voltage start, step and row word.
    EXPECT_EQ(grids.Geometry(), (Factor_Grid_Geometry{300, 250, 9, 500, 1250, 15, 650, 50, 7}));
    EXPECT_EQ(grids.Columns(PF), 10);
    EXPECT_EQ(grids.Rows(PF), 16);
    EXPECT_EQ(grids.Columns(GO), 10);
    EXPECT_EQ(grids.Rows(GO), 8);
    EXPECT_EQ(grids.Columns(PO), 1);
    EXPECT_EQ(grids.Rows(PO), 8);
    // 10 x 16 + 10 x 8 + 8 = 248 cells, plus three frame bytes, gives 251.
    EXPECT_EQ(grids.Factor_Block_Length(), 251);
    // 3.00 + 9 x 2.50 = 25.50 bar for the tenth column.
    EXPECT_EQ(grids.Column_Heading(GO, 10), "25.50");
    EXPECT_EQ(grids.Row_Heading(PF, 1), "0.5");
    // Row 3 starts at 500 + 2 x 1250 = 3000 µs.
    EXPECT_EQ(grids.Row_Heading(PF, 3), "3.0");
    EXPECT_EQ(grids.Row_Heading(PF, 4), "4.2");   // 4250 µs cut, not rounded
    // Voltage row 2 is 6.50 + 0.50 = 7.00 V, shown to one decimal.
    EXPECT_EQ(grids.Row_Heading(GO, 2), "7.0");
    const auto keys = grids.File_Keys();
    ASSERT_EQ(keys.size(), 248u);
    // Petrol keys follow the 160 pressure and 80 gas keys, and name their column one past the last
    // pressure column, here 11.
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(keys[size_t(239 + k)].first, QStringLiteral("OffSet_Petrol_11_%1").arg(k));
}

TEST(Factor_Grids, Default_Tables_Fill_The_Positions_They_Have)
{
    for (const auto& [kind, columns, rows] : {std::tuple{PF, 20, 24}, std::tuple{GO, 20, 12}, std::tuple{PO, 1, 12}}) {
        EXPECT_EQ(Default_Table(kind).Columns, columns);
        EXPECT_EQ(Default_Table(kind).Rows, rows);
    }
    // The default tables keep their own size whatever the geometry; a larger grid leaves extra
    // cells empty, a smaller one takes only the cells inside it.
    Point_Grids grids;
    struct Cell { Grid_Kind kind; int c; int r; const char* text; };
    // the uneven spots stand as listed
    for (const Cell cell : {Cell{PF, 1, 1, "1,35"}, Cell{PF, 20, 1, "0,56"}, Cell{PF, 19, 2, "0,56"},
                            Cell{PF, 20, 2, "0,63"}, Cell{PF, 20, 24, "0,63"}, Cell{GO, 7, 2, "1.26"},
                            Cell{GO, 1, 4, "0.81"}, Cell{GO, 2, 4, "1.13"}, Cell{GO, 20, 12, "0.69"},
                            Cell{PO, 1, 1, "2.22"}, Cell{PO, 1, 12, "0.36"}})
        EXPECT_EQ(grids.Cell(cell.kind, cell.c, cell.r), cell.text) << int(cell.kind) << " " << cell.c << "," << cell.r;
    // Pressure rows 16 to 24 repeat row 15 of the default table.
    for (int r = 16; r <= 24; ++r)
        for (int c = 1; c <= 20; ++c)
            EXPECT_EQ(grids.Cell(PF, c, r), grids.Cell(PF, c, 15));
    // written as the table says: 1.35 rounds up to 173
    const QByteArray bytes = grids.Encode_Factors();
    EXPECT_EQ(quint8(bytes[0]), 173);
    // Byte 480 is gas cell 1,1 (0.69 x 100 = 69) and byte 720 is petrol row 1 (2.22 x 100 = 222),
    // after the 480 pressure and 240 gas bytes.
    EXPECT_EQ(quint8(bytes[480]), 69);
    EXPECT_EQ(quint8(bytes[720]), 222);

    // smaller: only the cells inside the grid
    grids.Set_Geometry_From_Words(Words(9, 23, 11));
    EXPECT_EQ(grids.Cell(PF, 10, 1), "0,80");
    // Words(9, 23, 11) gives ten pressure columns, so column 11 lies outside the grid and reads
    // empty.
    EXPECT_EQ(grids.Cell(PF, 11, 1), "");
    // larger: cells beyond the tables are empty after a build, and the
    // Default button leaves them
    grids.Set_Geometry_From_Words(Words(20, 24, 12));
    grids.Commit_Value(PF, 21, 25, "1.5");
    grids.Commit_Value(PF, 1, 1, "1.5");
    // Default rewrites only the positions the table has, so cell 21,25 keeps the typed 1.50 while
    // 1,1 gets its listed text back.
    grids.Default(PF);
    EXPECT_EQ(grids.Cell(PF, 21, 25), "1.50");
    EXPECT_EQ(grids.Cell(PF, 1, 1), "1,35");
    // A rebuild starts every grid from its table again, emptying the extra row and column.
    grids.Build_Factor_Grids();
    EXPECT_EQ(grids.Cell(PF, 21, 25), "");
    EXPECT_EQ(grids.Cell(GO, 21, 13), "");
    EXPECT_EQ(grids.Cell(PO, 1, 13), "");
    // Byte 20 is pressure cell 21,1, now that a row holds 21 cells.
    EXPECT_EQ(quint8(grids.Encode_Factors()[20]), 0) << "an empty cell counts as 0";
}

TEST(Factor_Grids, Value_Rules)
{
    // Is_Valid takes digits with a point or a comma; an empty text, a leading space or a sign
    // fails.
    for (const auto& [text, valid] : {std::pair{"1.5", true}, std::pair{"1,5", true}, std::pair{"12", true},
                                      std::pair{"", false}, std::pair{"a", false}, std::pair{" 1", false},
                                      std::pair{"-1", false}})
        EXPECT_EQ(Factor_Grids::Is_Valid(text), valid) << text;
    // Parse scales to nine decimal places, so 0.29 becomes 290000000 units and an empty text
    // counts as zero; a minus sign is read but kept apart in Negative.
    EXPECT_EQ(Factor_Grids::Parse("")->Units, 0);
    EXPECT_EQ(Factor_Grids::Parse("0.29")->Units, 290000000);
    EXPECT_EQ(Factor_Grids::Parse("1,35")->Units, 1350000000);
    EXPECT_TRUE(Factor_Grids::Parse("-0.5")->Negative);
    // Exponents, plus signs, a lone minus and a second separator give no value.
    for (const char* text : {"abc", "1.2.3", "-", "1e3", "+1"})
        EXPECT_FALSE(Factor_Grids::Parse(text)) << text;

    struct Clamp_Case
    {
        Grid_Kind kind;
        const char* text;
        const char* previous;
        const char* separator;
        const char* result;
    };
    // Clamp holds pressure factors to 0.01..1.99 and offsets to 0.00..2.55, rounds to two decimals
    // (1,355 gives 1.36) and writes the given separator. Unreadable or empty text falls back to
    // the previous value, reformatted: 1,35 becomes 1.35.
    const Clamp_Case clamps[] = {
        {PF, "3", "1.00", ".", "1.99"},      {PF, "0", "1.00", ".", "0.01"},       {GO, "3", "0.00", ".", "2.55"},
        {PO, "2.551", "0.00", ".", "2.55"},  {PF, "1,355", "1.00", ".", "1.36"},   {PF, "0.014", "1.00", ".", "0.01"},
        {PF, "abc", "1,35", ".", "1.35"},    {GO, "", "0.5", ".", "0.50"},         {PF, "1.2.3", "0.70", ".", "0.70"},
        {PF, "1.5", "1.00", ",", "1,50"},    {GO, "0", "1.00", ".", "0.00"},
    };
    for (const Clamp_Case& c : clamps)
        EXPECT_EQ(Factor_Grids::Clamp(c.kind, c.text, c.previous, c.separator), c.result) << c.text;

    struct Encode_Case { Grid_Kind kind; const char* text; int byte; };
    // Pressure factors take the smallest byte b with b/128 at or above the value, exactly: 1.18 x
    // 128 = 151.04 gives 152, and 1.0000000001 lifts 128 to 129. Offsets take x times 100 cut
    // down, so 1.005 gives 100 and 2.559 gives 255. Results stay within 0..255; negatives give 0,
    // and a fourteen-digit offset gives 255.
    const Encode_Case encodes[] = {
        {PF, "1.00", 128}, {PF, "1.35", 173}, {PF, "1,35", 173},  {PF, "1.99", 255},         {PF, "0.01", 2},
        {PF, "0", 0},      {PF, "", 0},       {PF, "5", 255},     {PF, "1.0000000001", 129}, {PF, "-1", 0},
        {PF, "1.18", 152}, {PF, "1.09", 140}, {PF, "1.01", 130}, {GO, "0.29", 29},  {GO, "0.57", 57},   {GO, "2.55", 255},         {GO, "2.559", 255},
        {GO, "9", 255},    {GO, "1.005", 100}, {GO, "", 0},       {PO, "0.01", 1},
        {PO, "99999999999999", 255},
    };
    for (const Encode_Case& e : encodes)
        EXPECT_EQ(Factor_Grids::Encode_Cell(e.kind, e.text), e.byte) << int(e.kind) << " " << e.text;
}

// A typed, loaded or default pressure factor x goes out as the smallest
// byte b with b / 128 >= x; an offset as x * 100. Checked for every text a
// byte can show and for every hundredth of the pressure range.
TEST(Factor_Grids, EveryTextEncodesToTheSmallestByteThatReachesIt)
{
    // b x 100 >= h x 128 together with (b - 1) x 100 < h x 128 says b is the ceiling of h x 1.28;
    // using integers keeps the check free of float rounding.
    for (int hundredths = 1; hundredths <= 199; ++hundredths) {
        const QString text = QString::number(hundredths / 100.0, 'f', 2);
        const int b = Factor_Grids::Encode_Cell(Grid_Kind::Pressure_Factor, text);
        EXPECT_GE(b * 100, hundredths * 128) << qPrintable(text);
        EXPECT_LT((b - 1) * 100, hundredths * 128) << qPrintable(text);
    }
    // Each offset byte formatted to two decimals must encode back to itself, so Format and
    // Encode_Cell agree on all 256 values.
    for (int byte = 0; byte <= 255; ++byte) {
        Factor_Value v;
        v.Units = qint64(byte) * 10000000;
        EXPECT_EQ(Factor_Grids::Encode_Cell(Grid_Kind::Gas_Offset, Factor_Grids::Format(v, QStringLiteral("."))), byte);
    }
}

TEST(Factor_Grids, Edits_Clamp_Set_The_Flag_And_Report_Themselves)
{
    Point_Grids grids;
    Grid_News news(grids);
    struct Commit { Grid_Kind kind; const char* text; const char* result; };
    // Each commit is beyond its range and comes back clamped; the snapshot sent with Edited must
    // equal the state taken just before.
    for (const Commit c : {Commit{PF, "3", "1.99"}, Commit{PF, "0", "0.01"}, Commit{GO, "3", "2.55"},
                           Commit{PO, "2.6", "2.55"}}) {
        grids.Factors_Changed = false;
        const Grid_Snapshot before = grids.Snapshot();
        EXPECT_EQ(grids.Commit_Value(c.kind, 1, 1, c.text), c.result) << c.text;
        EXPECT_EQ(grids.Cell(c.kind, 1, 1), c.result);
        EXPECT_TRUE(grids.Factors_Changed);
        ASSERT_FALSE(news.edits.empty());
        EXPECT_EQ(news.edits.back().second, before);
    }
    // The description names the cell as column,row and the grid by its display name.
    EXPECT_EQ(news.Last_Edit(), "Edit cell 1,1 of Offset petrol");
    EXPECT_EQ(grids.Commit_Value(PO, 1, 2, "x"), "1.96") << "no valid text: the cell keeps its value";
    grids.Commit_Value(GO, 3, 5, "0.5");
    EXPECT_EQ(news.Last_Edit(), "Edit cell 3,5 of Offset gas");

    // an edit that changes no text leaves no undo step, but still marks the grids
    news.edits.clear();
    grids.Factors_Changed = false;
    grids.Commit_Value(GO, 3, 5, "0.50");
    EXPECT_TRUE(grids.Factors_Changed);
    EXPECT_TRUE(news.edits.empty());
    // outside the grid nothing happens
    grids.Factors_Changed = false;
    EXPECT_EQ(grids.Commit_Value(PO, 2, 1, "1"), "");
    // Columns 21 to 25 lie beyond the gas grid's 20, so the whole block is outside and the call
    // returns empty.
    EXPECT_EQ(grids.Step_Block(GO, 21, 1, 25, 3, 1), "");
    EXPECT_FALSE(grids.Factors_Changed);
    EXPECT_TRUE(news.edits.empty());

    // Up/Down at the ends of the range: the cell stays, the flag is set
    grids.Commit_Value(GO, 2, 2, "0");
    grids.Commit_Value(PF, 2, 2, "1.99");
    grids.Factors_Changed = false;
    // Stepping below 0.00 or above 1.99 is clamped back, so the text stays and only the flag shows
    // the key was pressed.
    EXPECT_EQ(grids.Step_Block(GO, 2, 2, 2, 2, -1), "0.00");
    EXPECT_EQ(grids.Step_Block(PF, 2, 2, 2, 2, +1), "1.99");
    EXPECT_TRUE(grids.Factors_Changed);

    // a block: every cell, column by column; corners in any order, clipped
    // to the grid; the last cell's text comes back
    grids.Commit_Value(PF, 19, 23, "0.50");
    grids.Commit_Value(PF, 20, 24, "0.70");
    // Corners 21,25 and 19,23 clip to columns 19..20 and rows 23..24. Four cells step, and the
    // text of 20,24, visited last, is returned.
    EXPECT_EQ(grids.Step_Block(PF, 21, 25, 19, 23, +1), "0.71");
    EXPECT_EQ(news.Last_Edit(), "Step 4 cells of Pressure factors");
    EXPECT_EQ(grids.Cell(PF, 19, 23), "0.51");
    EXPECT_EQ(grids.Cell(PF, 19, 24), "0.64");   // "0,63" + 0.01
    EXPECT_EQ(grids.Cell(PF, 20, 23), "0.64");
    EXPECT_EQ(grids.Cell(PF, 18, 23), "0,66") << "outside the block";
    // Stepping back with the corners given the other way round restores 0.50 and 0.70.
    EXPECT_EQ(grids.Step_Block(PF, 19, 23, 20, 24, -1), "0.70");
    EXPECT_EQ(grids.Cell(PF, 19, 23), "0.50");

    // Enter on a block: the flag only
    grids.Factors_Changed = false;
    const Grid_Snapshot before_mark = grids.Snapshot();
    news.edits.clear();
    grids.Mark_Changed();
    EXPECT_TRUE(grids.Factors_Changed);
    EXPECT_EQ(grids.Snapshot(), before_mark);
    EXPECT_TRUE(news.edits.empty());
}

TEST(Factor_Grids, Clear_And_Default_Act_On_One_Grid)
{
    Point_Grids grids;
    Grid_News news(grids);
    grids.Commit_Value(PF, 1, 1, "0.5");
    grids.Factors_Changed = false;
    // Clearing gas sets every gas cell to 0.00 and leaves the other grids as they were.
    grids.Clear(GO);
    EXPECT_TRUE(grids.Factors_Changed);
    EXPECT_EQ(news.Last_Edit(), "Clear Offset gas");
    for (int r = 1; r <= 12; ++r)
        for (int c = 1; c <= 20; ++c)
            ASSERT_EQ(grids.Cell(GO, c, r), "0.00");
    EXPECT_EQ(grids.Cell(PF, 1, 1), "0.50");
    EXPECT_EQ(grids.Cell(PO, 1, 1), "2.22");
    // Pressure factors clear to 1.00, which encodes to byte 128, rather than to zero.
    grids.Clear(PF);
    EXPECT_EQ(grids.Cell(PF, 20, 24), "1.00");

    grids.Factors_Changed = false;
    grids.Default(GO);
    EXPECT_TRUE(grids.Factors_Changed);
    EXPECT_EQ(news.Last_Edit(), "Default Offset gas");
    EXPECT_EQ(grids.Cell(GO, 1, 1), "0.69");
    EXPECT_EQ(grids.Cell(PF, 1, 1), "1.00") << "the other grids stay";

    grids.Commit_Value(PO, 1, 3, "0");
    grids.Factors_Changed = false;
    // Set_All_Default_Factors resets all three grids in one undo step, matching a freshly built
    // instance.
    grids.Set_All_Default_Factors();
    EXPECT_TRUE(grids.Factors_Changed);
    EXPECT_EQ(news.Last_Edit(), "Default factors");
    EXPECT_EQ(grids.Snapshot(), Point_Grids().Snapshot());
}

TEST(Factor_Grids, Reading_And_Building_Leave_The_Flag)
{
    Point_Grids grids;
    Grid_News news(grids);
    Decode(grids, QByteArray(732, char(100)));
    // Decoding, rebuilding and changing geometry only redraw: each emits Cells_Changed but raises
    // no flag and adds no undo step.
    grids.Build_Factor_Grids();
    grids.Set_Geometry_From_Words(Words(9, 15, 7));
    grids.Set_Default_Geometry();
    EXPECT_FALSE(grids.Factors_Changed);
    EXPECT_TRUE(news.edits.empty());
    EXPECT_GE(news.cells, 4);
}

TEST(Factor_Grids, Decoding_Shows_Two_Decimals_And_A_Short_Answer_Sets_What_It_Holds)
{
    Point_Grids grids;
    QByteArray data(732, char(0));
    // Pressure bytes show byte/128 to two decimals: 128 gives 1.00, 2 gives 0.015625, shown 0.02,
    // and 151 gives 1.1796875, shown 1.18. Offsets show byte/100.
    data[0] = char(128);
    data[1] = char(2);
    data[2] = char(151);
    data[3] = char(16);     // 0.125: half rounds away from zero
    data[480] = char(29);
    data[731] = char(255);
    Decode(grids, data);
    EXPECT_EQ(grids.Cell(PF, 1, 1), "1.00");
    EXPECT_EQ(grids.Cell(PF, 2, 1), "0.02");
    EXPECT_EQ(grids.Cell(PF, 3, 1), "1.18");
    EXPECT_EQ(grids.Cell(PF, 4, 1), "0.13");
    EXPECT_EQ(grids.Cell(GO, 1, 1), "0.29");
    EXPECT_EQ(grids.Cell(PO, 1, 12), "2.55");

    // 10 bytes: class, command, 7 cells, checksum; the rest is the default
    // table, stale bytes behind the answer play no part
    std::array<quint8, 1024> frame{};
    // Filling with 0x55 leaves stale bytes behind the answer; the length passed, not the buffer,
    // says where the answer ends.
    frame.fill(0x55);
    frame[0] = 0x1D;
    frame[1] = 0x37;
    for (int i = 2; i < 9; ++i)
        frame[size_t(i)] = 64;
    grids.Decode_Factors(frame.data(), 10);
    // Seven cells of 64 show 64/128 = 0.50. Cell 8 and the petrol cell previously set to 2.55 take
    // the default table's texts.
    EXPECT_EQ(grids.Cell(PF, 7, 1), "0.50");
    EXPECT_EQ(grids.Cell(PF, 8, 1), "0,88");
    EXPECT_EQ(grids.Cell(PO, 1, 12), "0.36");
    // After an empty answer and a null pointer, pressure cell 1,1 shows its default-table text
    // instead of the 0.50 just decoded.
    grids.Decode_Factors(frame.data(), 0);
    grids.Decode_Factors(nullptr, 100);
    EXPECT_EQ(grids.Cell(PF, 1, 1), "1,35");
}

// The ECU's bytes come back unchanged however often the grids are read and
// written, for every byte in every grid, although the shown texts alone
// would not always encode to them.
TEST(Factor_Grids, No_Creep_Over_The_Whole_Byte_Range)
{
    Point_Grids grids;
    for (int shift = 0; shift < 256; ++shift) {
        QByteArray data(732, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char((i * 7 + shift) % 256);
        Decode(grids, data);
        // Encoding right after decoding must reproduce the bytes, and so must a second round trip,
        // so no drift builds up.
        const QByteArray bytes = grids.Encode_Factors();
        ASSERT_EQ(bytes, data) << "shift " << shift;
        Decode(grids, bytes);
        ASSERT_EQ(grids.Encode_Factors(), data) << "shift " << shift;
    }
    // a pattern with every byte, ten cycles
    QByteArray cycled(732, '\0');
    for (int i = 0; i < cycled.size(); ++i)
        cycled[i] = char(i % 256);
    const QByteArray first = cycled;
    for (int cycle = 0; cycle < 10; ++cycle) {
        // Ten round trips of the identity pattern must end where they began.
        Decode(grids, cycled);
        cycled = grids.Encode_Factors();
    }
    EXPECT_EQ(cycled, first);
    // 151 shows "1.18", which alone encodes to 151 as well
    QByteArray data(732, char(151));
    Decode(grids, data);
    EXPECT_EQ(grids.Cell(PF, 1, 1), "1.18");
    // an edit that keeps the text keeps the byte; another text is encoded,
    // and taking the edit back sends the ECU's byte again
    grids.Commit_Value(PF, 1, 1, "1.18");
    grids.Commit_Value(PF, 2, 1, "x");
    // Cell 1,1 was recommitted unchanged and cell 2,1 got unreadable text, so both still carry the
    // ECU's 151.
    EXPECT_EQ(grids.Encode_Factors().left(2), QByteArray(2, char(151)));
    grids.Step_Block(PF, 3, 1, 3, 1, +1);
    EXPECT_EQ(grids.Cell(PF, 3, 1), "1.19");
    EXPECT_EQ(quint8(grids.Encode_Factors()[2]), 153);   // 1.19 x 128 = 152.32
    grids.Step_Block(PF, 3, 1, 3, 1, -1);
    // Stepping back to the text that was read sends the read byte 151 again, not the 152 that 1.18
    // encodes to on its own.
    EXPECT_EQ(grids.Cell(PF, 3, 1), "1.18");
    EXPECT_EQ(quint8(grids.Encode_Factors()[2]), 151);
    grids.Commit_Value(PF, 4, 1, "1.180");
    EXPECT_EQ(quint8(grids.Encode_Factors()[3]), 151) << "the value box's text is held to two decimals";
    // undo brings the byte back
    Decode(grids, data);
    const Grid_Snapshot read = grids.Snapshot();
    grids.Clear(PF);
    // The snapshot includes the held ECU bytes, so after the clear the read data comes back
    // exactly.
    ASSERT_TRUE(grids.Restore(read));
    EXPECT_EQ(grids.Encode_Factors(), data);
}

TEST(Factor_Grids, File_Keys_In_File_Order)
{
    Point_Grids grids;
    // Keys run through the pressure factors row by row, then the gas offsets row by row, then the
    // petrol column. Values are the cell texts as shown, so default pressure factors keep their
    // comma.
    const auto keys = grids.File_Keys();
    ASSERT_EQ(keys.size(), 732u);
    struct Key { size_t at; const char* key; const char* value; };
    for (const Key k : {Key{0, "Cor_Factor_1_1", "1,35"}, Key{1, "Cor_Factor_2_1", "1,25"},
                        Key{20, "Cor_Factor_1_2", "1,35"},
                        Key{479, "Cor_Factor_20_24", "0,63"}, Key{480, "OffSet_Gas_1_1", "0.69"},
                        Key{500, "OffSet_Gas_1_2", "0.83"}, Key{720, "OffSet_Petrol_21_1", "2.22"},
                        Key{731, "OffSet_Petrol_21_12", "0.36"}}) {
        EXPECT_EQ(keys[k.at].first, k.key);
        EXPECT_EQ(keys[k.at].second, k.value);
    }
}

TEST(Factor_Grids, Loading_Holds_Values_To_What_A_Byte_Carries)
{
    Point_Grids grids;
    Grid_News news(grids);
    // Each entry tests one loading rule. Values: above range; just under and just over the
    // 1.9921875 a byte can carry; below 0.01; unreadable; comma; negative; spaces; empty;
    // exponent. One key is absent from this geometry.
    const std::map<QString, QString> file = {
        {"Cor_Factor_1_1", "2.5"},     {"Cor_Factor_2_1", "1.992"},  {"Cor_Factor_3_1", "1.9922"},
        {"Cor_Factor_4_1", "0.004"},   {"Cor_Factor_5_1", "abc"},    {"Cor_Factor_6_1", "0,7"},
        {"Cor_Factor_7_1", "-1"},      {"Cor_Factor_8_1", " 0.9 "},  {"OffSet_Gas_1_1", "2.56"},
        {"OffSet_Gas_2_1", "-0.5"},    {"OffSet_Gas_3_1", "2.55"},   {"OffSet_Gas_4_1", "-0"},
        {"OffSet_Petrol_21_1", ""},    {"OffSet_Petrol_21_2", "1e3"}, {"OffSet_Petrol_21_3", "0.3"},
        {"OffSet_Petrol_22_4", "0.4"},   // not a key of this geometry
    };
    // Read_File_Keys asks the callback for every key of the geometry and returns those whose value
    // was out of range or unreadable, in key order.
    const QStringList named = grids.Read_File_Keys([&file](const QString& key) -> std::optional<QString> {
        const auto it = file.find(key);
        return it == file.end() ? std::nullopt : std::optional<QString>(it->second);
    });
    EXPECT_EQ(named, (QStringList{"Cor_Factor_1_1", "Cor_Factor_3_1", "Cor_Factor_4_1", "Cor_Factor_5_1",
                                  "Cor_Factor_7_1", "OffSet_Gas_1_1", "OffSet_Gas_2_1", "OffSet_Petrol_21_1",
                                  "OffSet_Petrol_21_2"}));
    struct Cell { Grid_Kind kind; int c; int r; const char* text; int byte; };
    // 1.992 stays as written because 1.992 x 128 = 254.98 still fits byte 255, while 1.9922 would
    // need 256 and is cut to 1.99. 0.004 rises to the floor 0.01, byte 2. Unreadable values keep
    // their default.
    const Cell cells[] = {
        {PF, 1, 1, "1.99", 255}, {PF, 2, 1, "1.992", 255}, {PF, 3, 1, "1.99", 255}, {PF, 4, 1, "0.01", 2},
        {PF, 5, 1, "0,98", 126}, {PF, 6, 1, "0,7", 90},    {PF, 7, 1, "0.01", 2},   {PF, 8, 1, "0.9", 116},
        {GO, 1, 1, "2.55", 255}, {GO, 2, 1, "0.00", 0},    {GO, 3, 1, "2.55", 255}, {GO, 4, 1, "0.00", 0},
        {PO, 1, 1, "2.22", 222}, {PO, 1, 2, "1.96", 196},  {PO, 1, 3, "0.3", 30},   {PO, 1, 4, "1.30", 130},
    };
    const QByteArray bytes = grids.Encode_Factors();
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.c << "," << c.r);
        EXPECT_EQ(grids.Cell(c.kind, c.c, c.r), c.text);
        // frame order: 20 x 24 pressure factors, 20 x 12 gas offsets, 12 petrol offsets
        const int at = c.kind == PF   ? (c.r - 1) * 20 + c.c - 1
                       : c.kind == GO ? 480 + (c.r - 1) * 20 + c.c - 1
                                      : 719 + c.r;
        EXPECT_EQ(quint8(bytes[at]), c.byte);
    }
    EXPECT_TRUE(grids.Factors_Changed);
    // The whole load is a single undo step.
    ASSERT_EQ(int(news.edits.size()), 1);
    EXPECT_EQ(news.Last_Edit(), "Load factors from file");

    // a file without grid keys changes nothing but still marks the grids
    grids.Factors_Changed = false;
    const Grid_Snapshot before = grids.Snapshot();
    EXPECT_TRUE(grids.Read_File_Keys([](const QString&) { return std::nullopt; }).isEmpty());
    EXPECT_TRUE(grids.Factors_Changed);
    EXPECT_EQ(grids.Snapshot(), before);
    EXPECT_EQ(int(news.edits.size()), 1);
}

TEST(Factor_Grids, Unusable_Geometries_Have_No_Cells_And_Move_No_Bytes)
{
    struct Case { const char* what; std::array<int, 12> words; bool usable; int length; };
    // The usable cases fit the full answer, cells plus three frame bytes, into 1024. Words(9, 100,
    // 0) gives 10 x 101 + 10 x 1 + 1 = 1021 cells, 1024 bytes, and one more petrol row makes 1034.
    // The largest words saturate the length at INT_MAX, and huge starts or steps with small counts
    // still give a usable 39 bytes.
    const Case cases[] = {
        {"frame of 1024 bytes", Words(9, 100, 0), true, 1024},
        {"frame of 1034 bytes", Words(9, 101, 0), false, 1034},
        {"far beyond a frame", Words(200, 200, 11), false, 201 * 213 + 15},
        {"largest words", Words(65535, 65535, 65535), false, std::numeric_limits<int>::max()},
        {"no pressure column", Words(-1, 23, 11), false, 0},
        {"no voltage row", Words(19, 23, -5), false, 0},
        {"words beyond int steps", {0, INT_MAX, INT_MAX, 3, INT_MIN, INT_MAX, 3, 0, 0, INT_MAX, INT_MAX, 3}, true, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Point_Grids grids;
        grids.Set_Geometry_From_Words(c.words);
        EXPECT_EQ(grids.Usable(), c.usable);
        EXPECT_EQ(grids.Factor_Block_Length(), c.length);
        // headings and tracking stay inside whatever the words
        Live_Data_Record live;
        live.Petrol_Mean = 30000;
        live.PressInject = 5000;
        live.Power = 1400;
        grids.Track_Live_Cells(live);
        for (int k = 0; k < Grid_Kind_Count; ++k) {
            const Grid_Kind kind = Grid_Kind(k);
            grids.Column_Heading(kind, grids.Columns(kind));
            grids.Row_Heading(kind, grids.Rows(kind));
            grids.Live_Cell_Text(kind);
        }
        if (c.usable) {
            EXPECT_EQ(grids.Encode_Factors().size(), c.length - 3);
            continue;
        }
        // An unusable geometry reports zero sizes, and every read, write, decode, load and edit
        // below returns empty or changes nothing.
        for (int k = 0; k < Grid_Kind_Count; ++k) {
            EXPECT_EQ(grids.Columns(Grid_Kind(k)), 0);
            EXPECT_EQ(grids.Rows(Grid_Kind(k)), 0);
            EXPECT_EQ(grids.Cell(Grid_Kind(k), 1, 1), "");
            EXPECT_EQ(grids.Live_Cell_Text(Grid_Kind(k)), "");
        }
        EXPECT_EQ(grids.Live_Row(), 1);
        EXPECT_TRUE(grids.Encode_Factors().isEmpty());
        EXPECT_TRUE(grids.File_Keys().empty());
        std::array<quint8, 1024> frame{};
        frame.fill(7);
        grids.Decode_Factors(frame.data(), int(frame.size()));
        EXPECT_TRUE(grids.Read_File_Keys([](const QString&) { return QString("1.00"); }).isEmpty());
        EXPECT_EQ(grids.Commit_Value(PF, 1, 1, "1"), "");
        EXPECT_EQ(grids.Step_Block(GO, 1, 1, 5, 5, 1), "");
        grids.Clear(PO);
        grids.Default(PF);
        EXPECT_TRUE(grids.Encode_Factors().isEmpty());
        // usable again with sane words
        grids.Set_Default_Geometry();
        EXPECT_EQ(grids.Cell(PF, 1, 1), "1,35");
    }
}

TEST(Factor_Grids, Restore_Refuses_Other_Sizes)
{
    Point_Grids grids;
    Grid_News news(grids);
    const Grid_Snapshot defaults = grids.Snapshot();
    grids.Clear(PF);
    grids.Factors_Changed = false;
    news.cells = 0;
    // A snapshot of the same size replaces every cell, raises the flag and redraws exactly once.
    ASSERT_TRUE(grids.Restore(defaults));
    EXPECT_EQ(grids.Snapshot(), defaults);
    EXPECT_TRUE(grids.Factors_Changed);
    EXPECT_EQ(news.cells, 1);
    EXPECT_EQ(int(news.edits.size()), 1) << "restoring is no new edit";

    grids.Set_Geometry_From_Words(Words(9, 23, 11));
    grids.Clear(GO);
    const Grid_Snapshot small = grids.Snapshot();
    grids.Factors_Changed = false;
    // The defaults snapshot holds 20 x 24 pressure cells while the grids now have 10 x 24, so it
    // is refused and nothing changes.
    EXPECT_FALSE(grids.Restore(defaults));
    EXPECT_EQ(grids.Snapshot(), small);
    EXPECT_FALSE(grids.Factors_Changed);
    Grid_Snapshot broken = small;
    // With one cell dropped from the second grid, the snapshot no longer matches the geometry and
    // is refused as well.
    broken.Grids[1].Cells.pop_back();
    EXPECT_FALSE(grids.Restore(broken));
}

TEST(Factor_Grids, Live_Cells_Follow_The_Headings_As_Shown)
{
    struct Case { qint32 petrol_mean, press, power, mode; int row, col, volt_row; bool gas; };
    // Readings go to the last heading at or below them: Petrol_Mean in µs against petrol rows,
    // PressInject in hundredths of a bar against pressure columns, Power in hundredths of a volt
    // against voltage rows. Readings outside the headings clamp to the ends; work mode 4 counts as
    // on gas here, 1 and 2 do not.
    const Case cases[] = {
        {0, 0, 0, 2, 1, 1, 1, false},                 // engine off: the first data cells
        {2500, 624, 1250, 4, 3, 1, 7, true},          // 2.0 ms, below 6.25 bar, 12.0 V, on gas
        {3000, 625, 1299, 1, 4, 2, 7, false},
        {999999, 100000, 99999, 4, 24, 20, 12, true}, // beyond the last headings
        {-5, -5, -5, 2, 1, 1, 1, false},
    };
    Point_Grids grids;
    // Clearing makes every other pressure cell 1.00, so the 1.50 committed below shows up only if
    // the live cell is found.
    grids.Clear(PF);
    grids.Commit_Value(PF, 2, 4, "1.50");
    grids.Commit_Value(GO, 2, 7, "0.70");
    grids.Commit_Value(PO, 1, 7, "0.80");
    // Connected after the setup commits, so only the moves caused by the cases are counted.
    Grid_News news(grids);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.petrol_mean << " " << c.press << " " << c.power);
        Live_Data_Record live;
        live.Petrol_Mean = c.petrol_mean;
        live.PressInject = c.press;
        live.Power = c.power;
        live.Work_Mode = c.mode;
        grids.Track_Live_Cells(live);
        EXPECT_EQ(grids.Live_Row(), c.row);
        EXPECT_EQ(grids.Live_Col(), c.col);
        EXPECT_EQ(grids.Live_Volt_Row(), c.volt_row);
        EXPECT_EQ(grids.Live_On_Gas(), c.gas);
    }
    // Four moves from five cases: the first case lands on the cell where tracking starts.
    EXPECT_EQ(news.moved, 4);
    Live_Data_Record live;
    live.Petrol_Mean = 3000;
    live.PressInject = 625;
    live.Power = 1200;
    grids.Track_Live_Cells(live);
    // 3000 µs, 6.25 bar and 12.00 V hit pressure cell 2,4, gas cell 2,7 and petrol row 7, where
    // the setup committed its values.
    EXPECT_EQ(grids.Live_Cell_Text(PF), "1.50");
    EXPECT_EQ(grids.Live_Cell_Text(GO), "0.70");
    EXPECT_EQ(grids.Live_Cell_Text(PO), "0.80");
    grids.Track_Live_Cells(live);
    EXPECT_EQ(news.moved, 5) << "a repeat moves nothing";

    // petrol rows 1.25 ms apart are shown cut to tenths and scanned so:
    // row 4 shows 3.7 although it starts at 3750 µs
    std::array<int, 12> w = Words(19, 23, 11);
    // Row 4 is reached from 3700 µs, its shown 3.7 ms, not from its 3750 µs start; 3699 still
    // falls in row 3.
    w[5] = 1250;
    grids.Set_Geometry_From_Words(w);
    for (const auto& [mean, row] : {std::pair{3700, 4}, std::pair{3699, 3}}) {
        live.Petrol_Mean = mean;
        grids.Track_Live_Cells(live);
        EXPECT_EQ(grids.Live_Row(), row) << mean;
    }
    // a smaller geometry keeps the live cell inside it
    live.Petrol_Mean = 30000;
    grids.Track_Live_Cells(live);
    // 30000 µs put the live row at the last of 24 rows; the new geometry has 16, so the row is
    // clamped to 16 and still names a cell with text.
    grids.Set_Geometry_From_Words(Words(9, 15, 7));
    EXPECT_EQ(grids.Live_Row(), 16);
    EXPECT_FALSE(grids.Live_Cell_Text(PF).isEmpty());
}

} // namespace
