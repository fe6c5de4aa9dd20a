#pragma once

#include <QString>

#include <vector>

// The three correction grids: pressure factors over petrol time and gas
// pressure, gas offsets over supply voltage and gas pressure, petrol offsets
// over supply voltage.
enum class Grid_Kind
{
    Pressure_Factor,
    Gas_Offset,
    Petrol_Offset,
};
inline constexpr int Grid_Kind_Count = 3;

// One data cell: the text it shows, and the byte it was last read from the
// ECU as with the text that byte was shown as (-1 when it has none).
// Whenever an edit leaves the cell showing that text, writing sends that
// byte: a read-write cycle never moves a value, not even after an edit that
// was taken back. A text that comes from a file or a table replaces the
// cell: it is encoded whatever the ECU held.
struct Factor_Cell
{
    QString Text;
    int Byte = -1;
    QString Byte_Text;

    void Set_Text(const QString& text) { Text = text; }
    void Replace_Text(const QString& text)
    {
        Text = text;
        Byte = -1;
        Byte_Text.clear();
    }
    // The byte to send, or -1 when the text must be encoded.
    int Kept_Byte() const { return Byte >= 0 && Text == Byte_Text ? Byte : -1; }
    bool operator==(const Factor_Cell&) const = default;
};

// The data cells of one grid, row after row, each row column after column;
// columns and rows count from 1 as the grid shows them.
struct Factor_Grid
{
    int Columns = 0;
    int Rows = 0;
    std::vector<Factor_Cell> Cells;

    // All cells empty.
    void Resize(int columns, int rows)
    {
        Columns = columns > 0 && rows > 0 ? columns : 0;
        Rows = Columns > 0 ? rows : 0;
        Cells.assign(size_t(Columns) * size_t(Rows), Factor_Cell{});
    }
    bool Contains(int c, int r) const { return c >= 1 && c <= Columns && r >= 1 && r <= Rows; }
    // nullptr outside the grid.
    Factor_Cell* At(int c, int r) { return Contains(c, r) ? &Cells[Index(c, r)] : nullptr; }
    const Factor_Cell* At(int c, int r) const { return Contains(c, r) ? &Cells[Index(c, r)] : nullptr; }
    bool operator==(const Factor_Grid&) const = default;

private:
    size_t Index(int c, int r) const { return size_t(r - 1) * size_t(Columns) + size_t(c - 1); }
};
