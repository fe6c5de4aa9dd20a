// The report's tables: painted cell by cell, and the correction grids cut into tables that fit the page.

#include "report/Quorel_Report_Parts.h"

#include "calibration/Quorel_Factor_Grids.h"

#include <QFontMetricsF>

#include <algorithm>

namespace Report_Parts {

// Each row is the cell font's height plus 6 units above and 6 below.
double Table_Row_H(const Table& table) { return QFontMetricsF(table.Font).height() + 12; }

// The vertical steps are the same as Paint_Table's: title line + 14, note + 10, then the rows. The
// note is measured at Body_W.
double Table_Height(const Table& table)
{
    double h = 0;
    if (!table.Title.isEmpty())
        h += Line_Height(Bold_Font()) + 14;
    if (!table.Note.isEmpty())
        h += Wrapped_Height(Small_Font(), Body_W, table.Note) + 10;
    return h + double(table.Rows.size()) * Table_Row_H(table);
}

void Paint_Table(QPainter& p, const QRectF& rect, const Table& table)
{
    double y = rect.top();
    if (!table.Title.isEmpty()) {
        p.setFont(Bold_Font());
        p.setPen(Ink);
        p.drawText(QRectF(rect.left(), y, rect.width(), Line_Height(Bold_Font())), Qt::AlignLeft | Qt::AlignTop,
                   Elided(Bold_Font(), table.Title, rect.width()));
        y += Line_Height(Bold_Font()) + 14;
    }
    if (!table.Note.isEmpty()) {
        p.setFont(Small_Font());
        const double h = Wrapped_Height(Small_Font(), rect.width(), table.Note);
        p.drawText(QRectF(rect.left(), y, rect.width(), h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, table.Note);
        y += h + 10;
    }
    // Without rows only the title and note are painted.
    if (table.Rows.empty())
        return;
    // The heading row sets the column count: shorter rows get empty cells, and cells past that
    // count are not drawn.
    const int columns = int(table.Rows.front().size());
    // The heading column as wide as its texts, the others share the rest.
    const QFontMetricsF metrics(table.Font);
    double first_w = 0;
    for (const QStringList& row : table.Rows)
        if (!row.isEmpty())
            first_w = std::max(first_w, metrics.horizontalAdvance(row.front()) + 16 + Measure_Slack);
    // The other columns share what is left, capped at Column_Max; max(1, …) keeps a one-column
    // table from dividing by zero. With 1800 wide, first_w 200 and 9 columns, 1600 / 8 = 200.
    const double column_w = std::min(table.Column_Max, (rect.width() - first_w) / std::max(1, columns - 1));
    // With data columns present, the first column is widened to at least their width: 120 becomes
    // 180 when column_w is 180.
    first_w = std::max(first_w, columns > 1 ? std::min(column_w, table.Column_Max) : first_w);
    const double row_h = Table_Row_H(table);
    p.setFont(table.Font);
    for (size_t r = 0; r < table.Rows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const double left = c == 0 ? 0 : first_w + (c - 1) * column_w;
            const QRectF cell(rect.left() + left, y + double(r) * row_h, c == 0 ? first_w : column_w, row_h);
            // Row 0 and column 0 are headings and get the grey fill.
            if (r == 0 || c == 0)
                p.fillRect(cell, Heading_Fill);
            p.setPen(QPen(Rule, 1.5));
            p.drawRect(cell);
            const QString text = c < int(table.Rows[r].size()) ? table.Rows[r][c] : QString();
            p.setPen(Ink);
            // Text is cut to the cell width less 8 units.
            p.drawText(cell, Qt::AlignCenter, Elided(table.Font, text, cell.width() - 8));
        }
    }
    p.setPen(QPen(Ink, 3));
    p.setBrush(Qt::NoBrush);
    // The thick frame encloses only the cells, not the title or note.
    p.drawRect(QRectF(rect.left(), y, first_w + column_w * (columns - 1), row_h * double(table.Rows.size())));
}

std::vector<Table> Grid_Tables(const Factor_Grids& grids, Grid_Kind kind, const QString& title, bool axes_known)
{
    const int columns = grids.Columns(kind), rows = grids.Rows(kind);
    std::vector<Table> tables;
    if (columns < 1 || rows < 1)
        return tables;
    auto column_heading = [&](int c) {
        // Grid headings are used when the axes are known, and always for Petrol_Offset columns;
        // otherwise the indices themselves are shown.
        return axes_known || kind == Grid_Kind::Petrol_Offset ? grids.Column_Heading(kind, c) : QString::number(c);
    };
    auto row_heading = [&](int r) { return axes_known ? grids.Row_Heading(kind, r) : QString::number(r); };
    constexpr double Column_Min = 84;   // "28.75" at the cell font with room around it
    // With Body_W at 1800, 1800 / 84 gives 21 slots; one goes to the heading column, leaving 20
    // data columns per piece.
    const int per_table = std::max(1, int(Body_W / Column_Min) - 1);
    Table probe;
    // Height available between Body_Top and Body_Bottom, less 200 units, divided by the default
    // cell row height, less one row for the headings.
    const int rows_per_table = std::max(1, int((Body_Bottom - Body_Top - 200) / Table_Row_H(probe)) - 1);
    // Indices start at 1; column bands form the outer loop, so every row piece of one band comes
    // before the next band.
    for (int c0 = 1; c0 <= columns; c0 += per_table) {
        const int c1 = std::min(columns, c0 + per_table - 1);
        for (int r0 = 1; r0 <= rows; r0 += rows_per_table) {
            const int r1 = std::min(rows, r0 + rows_per_table - 1);
            Table table;
            table.Column_Max = kind == Grid_Kind::Petrol_Offset ? 150 : 200;
            // Only the first piece carries the title and the unknown-axes note.
            if (c0 == 1 && r0 == 1) {
                table.Title = title;
                if (!axes_known)
                    table.Note = T("Report_Axes_Unknown", "The configuration file does not keep the axes of this "
                                                          "grid: rows and columns are numbered.");
            }
            // Every piece repeats the corner and its own column headings.
            QStringList head{grids.Corner(kind)};
            for (int c = c0; c <= c1; ++c)
                head << column_heading(c);
            table.Rows.push_back(head);
            for (int r = r0; r <= r1; ++r) {
                QStringList line{row_heading(r)};
                for (int c = c0; c <= c1; ++c)
                    line << grids.Cell(kind, c, r);
                table.Rows.push_back(line);
            }
            tables.push_back(std::move(table));
        }
    }
    return tables;
}

} // namespace Report_Parts
