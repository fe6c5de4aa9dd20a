// TForm_QuorelGAS, TabSheet_Configuration: the correction factor grids.

#pragma once

#include "calibration/Quorel_Factor_Cells.h"
#include "core/Quorel_Owner.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <memory>

class Factor_Grids;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class Texts_Listener;

// One grid's cells for a table view: row 0 and column 0 are the headings.
class Factor_Grid_Model : public QAbstractTableModel
{
    Q_OBJECT
public:
    Factor_Grid_Model(Factor_Grids& grids, Grid_Kind kind, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void Rebuilt();
    void Cells_Changed();

private:
    Factor_Grids& grids_;
    Grid_Kind kind_;
};

// One correction grid as the Configuration tab shows it: every cell the
// same size with its text centred, the live cell green on gas and yellow
// otherwise, rectangular blocks selected with the mouse or Shift and the
// arrows. The data cells start at row 1, column 1.
class Factor_Grid_View : public QTableView
{
    Q_OBJECT
public:
    Factor_Grid_View(Factor_Grids& grids, Grid_Kind kind, QWidget* parent = nullptr);

    Grid_Kind Kind() const { return kind_; }
    Factor_Grid_Model& Model() { return model_; }
    // Cell sizes and the font for an area of this many pixels; returns the
    // grid's own size.
    QSize Fit(QSize area);
    const QFont& Cell_Font() const { return cell_font_; }
    // The selected block of data cells (columns, rows), or an empty rect.
    QRect Block() const;
    // The block shrinks to its top-left cell.
    void Collapse();

Q_SIGNALS:
    void Key_Pressed(QKeyEvent* event);
    void Key_Released(QKeyEvent* event);
    void Mouse_Released();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Delegate : public QStyledItemDelegate
    {
    public:
        Delegate(Factor_Grid_View& view, Factor_Grids& grids) : QStyledItemDelegate(&view), view_(view), grids_(grids) {}
        void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    private:
        Factor_Grid_View& view_;
        Factor_Grids& grids_;
    };

    Factor_Grids& grids_;
    Grid_Kind kind_;
    Factor_Grid_Model model_;
    QFont cell_font_;
};

// The three correction grids on the Configuration tab with the value box
// Edit_CFG_Factors and the Clear and Default buttons: the grid of the
// chosen option row (11 to 13) shows, the others hide. Keys and mouse in
// the grids and the value box become the grids' editing operations.
class Factor_Grids_Form : public QObject
{
    Q_OBJECT
public:
    // The grids lie over the Configuration tab, placed by its option list
    // and option area at their designed positions.
    Factor_Grids_Form(Factor_Grids& grids, QWidget* tab, const QRect& option_list, const QRect& option_area,
                      const QRect& controls);
    ~Factor_Grids_Form() override;

    // Row 0 .. 15 of the option list was chosen.
    void Option_Chosen(int row);
    // The installer works in a grid: the window's hot keys rest.
    bool Grid_Editing() const { return grid_editing_; }
    bool Block_Selected() const { return block_selected_; }
    // The grid of the chosen row, or nullptr.
    Factor_Grid_View* Selected_View() const { return selected_; }
    Factor_Grid_View* View(Grid_Kind kind) const { return views_[size_t(kind)]; }
    QLineEdit* Value_Box() const { return value_box_; }
    QPushButton* Clear_Button() const { return clear_; }
    QPushButton* Default_Button() const { return default_; }
    QPushButton* Undo_Button() const { return undo_; }
    QPushButton* Redo_Button() const { return redo_; }

    // Indicator windows 10, 11 and 12 open on a double click of a grid.
    Owner_Slot<void(int window)> Open_Indicator;

    void Apply_Texts();
    // The grids' cell sizes and fonts for the panels as they are now.
    void Layout_Factor_Grids();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build_Panel(Grid_Kind kind, const QRect& geometry, QSize inset);
    void Show_Current_Cell();
    void Value_Box_Changed(const QString& text);
    bool Value_Box_Key(QKeyEvent* event);
    void Grid_Key_Pressed(Factor_Grid_View* view, QKeyEvent* event);
    void Grid_Key_Released(Factor_Grid_View* view, QKeyEvent* event);
    void Grid_Mouse_Released(Factor_Grid_View* view);
    void Selection_Check(Factor_Grid_View* view, bool shift);
    void Collapse_Selection();
    QString Top_Left_Text() const;
    // The value box and the buttons, shown with a grid.
    std::array<QWidget*, 5> Controls() const;

    Factor_Grids& grids_;
    std::array<QFrame*, Grid_Kind_Count> panels_{};
    std::array<QSize, Grid_Kind_Count> insets_{};
    std::array<Factor_Grid_View*, Grid_Kind_Count> views_{};
    Factor_Grid_View* selected_ = nullptr;
    QLineEdit* value_box_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* default_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* redo_ = nullptr;
    bool grid_editing_ = false;
    bool block_selected_ = false;
    std::unique_ptr<Texts_Listener> texts_listener_;
};
