#pragma once

#include "calibration/Quorel_Factor_Cells.h"

#include <QByteArray>
#include <QLocale>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct Live_Data_Record;

// The axes of the grids as the ECU announces them (identification words
// W2 .. W7 and W10 .. W12). C = Press_Last + 1 pressure columns,
// P = Petrol_Last + 1 petrol rows, V = Volt_Last + 1 voltage rows.
struct Factor_Grid_Geometry
{
    int Press_Start = 500;    // 0.01 bar
    int Press_Step = 125;     // 0.01 bar
    int Press_Last = 19;      // pressure columns - 1
    int Petrol_Start = 0;     // µs
    int Petrol_Step = 1000;   // µs
    int Petrol_Last = 23;     // petrol rows - 1
    int Volt_Start = 600;     // 0.01 V
    int Volt_Step = 100;      // 0.01 V
    int Volt_Last = 11;       // voltage rows - 1

    bool operator==(const Factor_Grid_Geometry&) const = default;
};

// Every cell of the three grids with the bytes they keep: one undo step.
// Factors_Changed is not part of it.
struct Grid_Snapshot
{
    std::array<Factor_Grid, Grid_Kind_Count> Grids;

    bool operator==(const Grid_Snapshot&) const = default;
};
Q_DECLARE_METATYPE(Grid_Snapshot)

// A cell value exactly as written: its magnitude in billionths, and whether
// non-zero digits follow the ninth decimal (the value is then a little more
// than Units). Integer parts beyond 999999999 count as 999999999.
struct Factor_Value
{
    bool Negative = false;
    qint64 Units = 0;
    bool Beyond = false;
};

// The three correction grids: their cell texts, the link's frame, the file
// keys and the live cell. Widget-free: the Configuration tab shows them and
// turns keys and buttons into the editing operations below.
class Factor_Grids : public QObject
{
    Q_OBJECT
public:
    // Longest frame the link takes.
    static constexpr int Frame_Limit = 1024;

    // Starts with the default geometry and tables.
    explicit Factor_Grids(QObject* parent = nullptr);

    // Geometry. Each of these builds the grids.
    void Set_Default_Geometry();
    // W1 .. W12 at w[0] .. w[11]; W1, W8 and W9 play no part.
    void Set_Geometry_From_Words(const std::array<int, 12>& w);
    // Sizes from the geometry, every cell from its default table; cells
    // beyond the tables are empty. Leaves Factors_Changed alone.
    void Build_Factor_Grids();
    const Factor_Grid_Geometry& Geometry() const { return geometry_; }
    // False when a dimension is below 1 or the frame would exceed
    // Frame_Limit. Unusable grids have no cells: nothing is encoded,
    // decoded, saved or loaded for them.
    bool Usable() const;

    // Shape and texts; data cells count from 1, 0 outside a usable grid.
    int Columns(Grid_Kind kind) const;
    int Rows(Grid_Kind kind) const;
    QString Corner(Grid_Kind kind) const;
    // Pressure in bar with two decimals; the petrol-offset grid's one
    // column is "OffSet". Empty outside the grid.
    QString Column_Heading(Grid_Kind kind, int c) const;
    // Petrol time in ms cut to tenths, or supply voltage in V with one
    // decimal. Empty outside the grid.
    QString Row_Heading(Grid_Kind kind, int r) const;
    // Empty outside the grid.
    QString Cell(Grid_Kind kind, int c, int r) const;
    // Its decimal separator goes into headings and into values the
    // program writes.
    QLocale Locale;
    QString Separator() const { return Locale.decimalPoint(); }
    // "Pressure factors", "Offset gas", "Offset petrol".
    static QString Grid_Name(Grid_Kind kind);

    // Value rules.
    // Not empty, digits, '.' and ',' only.
    static bool Is_Valid(const QString& text);
    // '.' and ',' both separate decimals, one leading '-' is allowed, blanks
    // around are ignored; empty is 0. Nothing when the text is no number.
    static std::optional<Factor_Value> Parse(const QString& text);
    // The text a cell takes: a valid text held to the grid's range
    // (0.01 .. 1.99 or 0.00 .. 2.55), else previous; two decimals.
    static QString Clamp(Grid_Kind kind, const QString& text, const QString& previous,
                         const QString& separator = QLocale().decimalPoint());
    // Wire byte: pressure factor the smallest b with b / 128 >= x, offsets
    // x * 100 cut; held to 0 .. 255. A text that is no number counts as 0.
    static quint8 Encode_Cell(Grid_Kind kind, const QString& text);
    // Two decimals, rounded half away from zero.
    static QString Format(const Factor_Value& value, const QString& separator = QLocale().decimalPoint());

    // Editing operations: each is one edit of the installer and sets
    // Factors_Changed. Edited follows each one that changed a cell's text.
    // Enter on a single cell: Clamp against the cell's text, store, and the
    // new text for the value box (empty outside the grid).
    QString Commit_Value(Grid_Kind kind, int c, int r, const QString& text);
    // Up (direction > 0) or Down (< 0) on a cell or block: every cell by
    // 0.01, column by column, top to bottom. The last cell's text for the
    // value box (empty when the block holds no cell).
    QString Step_Block(Grid_Kind kind, int c1, int r1, int c2, int r2, int direction);
    // Every cell "1.00" (pressure factors) or "0.00" (offsets).
    void Clear(Grid_Kind kind);
    // The grid's default table.
    void Default(Grid_Kind kind);
    // All three default tables (the defaults procedure).
    void Set_All_Default_Factors();
    // Enter on a block: the flag only.
    void Mark_Changed() { Factors_Changed = true; }

    // Link: the frame of commands 0x37 and 0x3D.
    // C * (P + V) + V + 3; 0 when a dimension is below 1.
    int Factor_Block_Length() const;
    // Bytes 2 .. L - 2 in frame order: a cell decoded from the ECU sends its
    // byte again as long as its text is unchanged. Empty when unusable.
    QByteArray Encode_Factors() const;
    // Builds the grids, then sets the cells from the answer (length bytes,
    // the last one the checksum): pressure factors byte / 128, offsets
    // byte / 100, two decimals. A short answer sets the cells it holds.
    void Decode_Factors(const quint8* frame, int length);

    // Configuration file: keys and cell texts in file order.
    std::vector<std::pair<QString, QString>> File_Keys() const;
    using Key_Lookup = std::function<std::optional<QString>(const QString& key)>;
    // Sets each cell whose key the lookup finds, then Factors_Changed. A
    // number beyond what the wire byte can carry is held to the grid's
    // range; a text that is no number leaves its cell. Returns the keys of
    // the cells so held or refused.
    QStringList Read_File_Keys(const Key_Lookup& lookup);

    // The cell the engine uses now, from the headings as shown.
    void Track_Live_Cells(const Live_Data_Record& live);
    int Live_Row() const { return live_row_; }
    int Live_Col() const { return live_col_; }
    int Live_Volt_Row() const { return live_volt_row_; }
    QString Live_Cell_Text(Grid_Kind kind) const;
    // The ECU reported work mode Gas at the last tracking.
    bool Live_On_Gas() const { return live_on_gas_; }

    // The grids differ from what was last written to the ECU; condition
    // 205 tests and clears it.
    bool Factors_Changed = false;

    // Undo.
    Grid_Snapshot Snapshot() const;
    // Sets every cell with its byte and Factors_Changed. False, and nothing
    // changes, when the snapshot's grids have other sizes than these.
    bool Restore(const Grid_Snapshot& snapshot);

Q_SIGNALS:
    // Geometry and headings may have changed (and every cell).
    void Grids_Built();
    // Any cell's text changed.
    void Cells_Changed();
    // Live row, column, voltage row or the gas colour changed.
    void Live_Cells_Moved();
    // After an editing operation or a file load that changed a cell: what
    // was done, in a few English words, and the grids before it.
    void Edited(const QString& what, const Grid_Snapshot& before);

private:
    Factor_Grid& Grid(Grid_Kind kind) { return grids_[size_t(kind)]; }
    const Factor_Grid& Grid(Grid_Kind kind) const { return grids_[size_t(kind)]; }
    // Heading values as shown: pressure in 0.01 bar, petrol time in 0.1 ms,
    // voltage in 0.1 V.
    qint64 Pressure_Heading(int c) const;
    qint64 Petrol_Heading(int r) const;
    qint64 Volt_Heading(int k) const;
    void Keep_Live_Cells_Inside();
    // Every data cell with its file key, in file order.
    struct File_Cell
    {
        Grid_Kind Kind;
        int C;
        int R;
        QString Key;
    };
    std::vector<File_Cell> File_Cells() const;
    // Emits Cells_Changed, and Edited when the cells differ from before.
    void Finish_Edit(const QString& what, const Grid_Snapshot& before);

    Factor_Grid_Geometry geometry_;
    std::array<Factor_Grid, Grid_Kind_Count> grids_;
    int live_row_ = 1;
    int live_col_ = 1;
    int live_volt_row_ = 1;
    bool live_on_gas_ = false;
};
