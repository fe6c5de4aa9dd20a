#pragma once

#include "calibration/Quorel_Factor_Cells.h"

// The factory tables of the three grids, by cell position (not by heading
// value): whatever geometry the ECU announces, a table fills the same
// positions. The texts are kept as listed: pressure factors with a comma
// ("1,35"), offsets with a point ("0.69").
struct Default_Factor_Table
{
    int Columns;
    int Rows;
    const char* const* Texts;   // row after row

    // nullptr outside the table.
    const char* Text(int c, int r) const
    {
        return c >= 1 && c <= Columns && r >= 1 && r <= Rows ? Texts[(r - 1) * Columns + (c - 1)] : nullptr;
    }
};

const Default_Factor_Table& Default_Table(Grid_Kind kind);

// Writes the table of that kind into the grid, cell by cell, row after row:
// only the cells both have; every other cell keeps its text. The texts go
// in unchanged, and no flag is touched: callers that need Factors_Changed
// set it themselves.
void Fill_Default_Table(Grid_Kind kind, Factor_Grid& grid);
