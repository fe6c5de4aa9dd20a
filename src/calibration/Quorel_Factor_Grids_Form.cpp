// TForm_QuorelGAS, TabSheet_Configuration: the correction factor grids.

#include "calibration/Quorel_Factor_Grids_Form.h"

#include "calibration/Quorel_Factor_Grids.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

const QColor Selected_Colour{0xA6, 0xCA, 0xF0};
const QColor Live_Gas_Colour{0x00, 0xFF, 0x00};
const QColor Live_Colour{0xFF, 0xFF, 0x00};

// The text the font is fitted to: the widest a grid's cells hold.
QString Fitting_Text(Grid_Kind kind)
{
    switch (kind) {
    case Grid_Kind::Pressure_Factor: return QStringLiteral("ms\\bar");
    case Grid_Kind::Gas_Offset: return QStringLiteral("30.00");
    case Grid_Kind::Petrol_Offset: return QStringLiteral("U bat");
    }
    return {};
}

const char* Grid_Name(Grid_Kind kind)
{
    switch (kind) {
    case Grid_Kind::Pressure_Factor: return "StringGrid_CFG_Cor_Fac";
    case Grid_Kind::Gas_Offset: return "StringGrid_CFG_OffSet_Gas";
    case Grid_Kind::Petrol_Offset: return "StringGrid_CFG_OffSet_Petrol";
    }
    return "";
}

const char* Panel_Name(Grid_Kind kind)
{
    switch (kind) {
    case Grid_Kind::Pressure_Factor: return "Panel_CFG_Cor_Fac";
    case Grid_Kind::Gas_Offset: return "Panel_CFG_OffSet_Gas";
    case Grid_Kind::Petrol_Offset: return "Panel_CFG_OffSet_Petrol";
    }
    return "";
}

// Accepts both the main Return key and the keypad Enter key, so either one commits or opens the
// value box.
bool Is_Enter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// ---------------------------------------------------------------- model

Factor_Grid_Model::Factor_Grid_Model(Factor_Grids& grids, Grid_Kind kind, QObject* parent)
    : QAbstractTableModel(parent), grids_(grids), kind_(kind)
{
}

int Factor_Grid_Model::rowCount(const QModelIndex& parent) const
{
    // Adds one heading row in front of the data rows, so 8 data rows give 9 model rows. A grid
    // with no data rows shows no heading row either, and a valid parent gets 0 because the table
    // is flat.
    const int rows = grids_.Rows(kind_);
    return parent.isValid() || rows == 0 ? 0 : rows + 1;
}

int Factor_Grid_Model::columnCount(const QModelIndex& parent) const
{
    const int columns = grids_.Columns(kind_);
    return parent.isValid() || columns == 0 ? 0 : columns + 1;
}

QVariant Factor_Grid_Model::data(const QModelIndex& index, int role) const
{
    // Only the display and accessible text roles carry a value; the delegate picks colours and
    // font itself, so the other roles return an empty QVariant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const int r = index.row(), c = index.column();
    if (r == 0 && c == 0)
        return grids_.Corner(kind_);
    if (r == 0)
        return grids_.Column_Heading(kind_, c);
    if (c == 0)
        return grids_.Row_Heading(kind_, r);
    // Passes the model's row and column unchanged, with the column first, so the first data cell
    // is asked for as column 1, row 1.
    return grids_.Cell(kind_, c, r);
}

Qt::ItemFlags Factor_Grid_Model::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headings are enabled but not selectable, so a drag or Shift selection picks up only data
    // cells.
    if (index.row() == 0 || index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void Factor_Grid_Model::Rebuilt()
{
    // A reset with nothing in between tells the view that the row and column counts may have
    // changed after the grids were rebuilt.
    beginResetModel();
    endResetModel();
}

void Factor_Grid_Model::Cells_Changed()
{
    // Checked first because index(-1, -1) is invalid on an empty grid. Otherwise the whole table
    // is marked changed, headings included.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

// ---------------------------------------------------------------- view

Factor_Grid_View::Factor_Grid_View(Factor_Grids& grids, Grid_Kind kind, QWidget* parent)
    : QTableView(parent), grids_(grids), kind_(kind), model_(grids, kind, this)
{
    setObjectName(QLatin1String(Grid_Name(kind)));
    setModel(&model_);
    // The delegate gets the view as its Qt parent, so the view owns it and deletes it.
    setItemDelegate(new Delegate(*this, grids_));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        // A minimum of 1 pixel lets Fit set very small sections. Fixed mode keeps the user from
        // dragging them to other sizes.
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Cells never edit in place; values are typed into the form's value box instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With Tab navigation off, Tab leaves the grid for the form's controls instead of walking
    // through the cells.
    setTabKeyNavigation(false);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAccessibleName(QString::fromLatin1(Factor_Grids::Grid_Name(kind).toLatin1()));
}

QSize Factor_Grid_View::Fit(QSize area)
{
    const int columns = model_.columnCount(), rows = model_.rowCount();
    if (columns == 0 || rows == 0)
        return {};
    // Each section gets an equal share of the area, and one pixel of the share is kept out of the
    // content width. Example: width 600 over 11 columns gives 54-pixel sections and a column_width
    // of 53.
    const int column_width = std::max(1, area.width() / columns - 1);
    const int row_height = std::max(1, area.height() / rows - 1);
    // The defaults cover any sections added later; the loops below size the sections that exist
    // now.
    horizontalHeader()->setDefaultSectionSize(column_width + 1);
    verticalHeader()->setDefaultSectionSize(row_height + 1);
    for (int c = 0; c < columns; ++c)
        setColumnWidth(c, column_width + 1);
    for (int r = 0; r < rows; ++r)
        setRowHeight(r, row_height + 1);

    // The largest font whose text fits a cell, from 6 points up.
    const QString text = Fitting_Text(kind_);
    QFont font = this->font();
    int size = 6;
    font.setPointSize(size);
    // Grows from 6 points until the line height reaches the row height, stopping at 72 at the
    // most.
    while (QFontMetrics(font).height() < row_height && size < 72)
        font.setPointSize(++size);
    // The growing loop stops on the first size that is tall enough, so it steps back one point.
    // Example: reaching 20 pixels at 14 points leaves 13.
    if (size > 6)
        font.setPointSize(--size);
    // Shrinks while the kind's sample text is wider than a cell, never below 6 points.
    while (QFontMetrics(font).horizontalAdvance(text) > column_width && size > 6)
        font.setPointSize(--size);
    cell_font_ = font;

    const int frame = 2 * frameWidth();
    // The size is exactly the sections plus the frame on both sides; the panel's layout centres a
    // view of this size.
    return {columns * (column_width + 1) + frame, rows * (row_height + 1) + frame};
}

QRect Factor_Grid_View::Block() const
{
    const QItemSelection selection = selectionModel() ? selectionModel()->selection() : QItemSelection();
    QRect block;
    for (const QItemSelectionRange& range : selection) {
        // Left and top are clamped to 1 so headings never count. A range lying wholly in a heading
        // gives right < left, for example columns 0 to 0 become 1 to 0. Such a rect is invalid and
        // is skipped.
        const QRect part(QPoint(std::max(1, range.left()), std::max(1, range.top())),
                         QPoint(range.right(), range.bottom()));
        if (part.isValid())
            block |= part;
    }
    return block;
}

void Factor_Grid_View::Collapse()
{
    const QRect block = Block();
    if (block.isEmpty())
        return;
    const QModelIndex corner = model_.index(block.top(), block.left());
    // ClearAndSelect makes the block's top-left cell both current and the only selected cell.
    selectionModel()->setCurrentIndex(corner, QItemSelectionModel::ClearAndSelect);
}

QModelIndex Factor_Grid_View::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The headings are never the current cell.
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (!next.isValid())
        return next;
    // Clamps the target to row and column 1. Example: Left from column 1 yields column 0, which is
    // pushed back to 1.
    return model_.index(std::max(1, next.row()), std::max(1, next.column()));
}

void Factor_Grid_View::keyPressEvent(QKeyEvent* event)
{
    // Emitted before the base handling, so the form's handler, which ignores the event first, can
    // accept Enter or Escape and keep them from the table. Other keys reach the table even when
    // accepted.
    Q_EMIT Key_Pressed(event);
    if (event->isAccepted() && (Is_Enter(event->key()) || event->key() == Qt::Key_Escape))
        return;
    QTableView::keyPressEvent(event);
}

void Factor_Grid_View::keyReleaseEvent(QKeyEvent* event)
{
    // The base class runs first, so the form's selection check sees the selection as it stands
    // after this key.
    QTableView::keyReleaseEvent(event);
    Q_EMIT Key_Released(event);
}

void Factor_Grid_View::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class finishes the selection before the form checks it.
    QTableView::mouseReleaseEvent(event);
    Q_EMIT Mouse_Released();
}

void Factor_Grid_View::Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    const int r = index.row(), c = index.column();
    const bool heading = r == 0 || c == 0;
    // Headings use the palette's button colour and data cells use white; a selected data cell
    // takes Selected_Colour.
    QColor background = heading ? option.palette.color(QPalette::Button) : QColor(Qt::white);
    if (!heading && (option.state & QStyle::State_Selected))
        background = Selected_Colour;
    if (!heading) {
        bool live = false;
        switch (view_.Kind()) {
        // The grids' live positions are compared directly with the model's row and column. The
        // pressure factor grid uses the live row, the gas grid the live voltage row, and the
        // petrol grid only column 1.
        case Grid_Kind::Pressure_Factor: live = c == grids_.Live_Col() && r == grids_.Live_Row(); break;
        case Grid_Kind::Gas_Offset: live = c == grids_.Live_Col() && r == grids_.Live_Volt_Row(); break;
        case Grid_Kind::Petrol_Offset: live = c == 1 && r == grids_.Live_Volt_Row(); break;
        }
        if (live)
            background = grids_.Live_On_Gas() ? Live_Gas_Colour : Live_Colour;
    }
    painter->fillRect(option.rect, background);
    painter->setFont(view_.Cell_Font());
    painter->setPen(Qt::black);
    // Draws the display text with the font chosen in Fit, centred on one line.
    painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, index.data().toString());
}

// ---------------------------------------------------------------- form

Factor_Grids_Form::Factor_Grids_Form(Factor_Grids& grids, QWidget* tab, const QRect& option_list,
                                     const QRect& option_area, const QRect& controls)
    : QObject(tab), grids_(grids)
{
    // The two wide grids reach from the option list to the option area's
    // right edge, moved right by a tenth; the petrol offsets lie over the
    // option area.
    const int w = option_area.left() + option_area.width() - option_list.left();
    // w runs from the option list's left edge to the option area's right edge. Example: left 10
    // and an area from 200, 400 wide, give w = 590, so the grid starts at x 69 and is 531 wide.
    const QRect wide(option_list.left() + w * 10 / 100, option_area.top(), w - w * 10 / 100, option_list.height());
    const QRect narrow(option_area.left(), option_area.top(), option_area.width(), option_list.height());
    // The inset is taken off the panel size before fitting, so the wide grids keep a 10-pixel
    // margin while the petrol grid keeps a much larger one.
    Build_Panel(Grid_Kind::Pressure_Factor, wide, QSize(10, 10));
    Build_Panel(Grid_Kind::Gas_Offset, wide, QSize(10, 10));
    Build_Panel(Grid_Kind::Petrol_Offset, narrow, QSize(250, 100));

    value_box_ = new QLineEdit(tab);
    value_box_->setObjectName(QStringLiteral("Edit_CFG_Factors"));
    value_box_->setGeometry(controls.left(), controls.top() + 24, controls.width(), 24);
    value_box_->setAlignment(Qt::AlignCenter);
    // Read-only until a single cell is chosen; Selection_Check switches this as blocks come and
    // go.
    value_box_->setReadOnly(true);
    value_box_->setText(QStringLiteral("0"));
    value_box_->setAccessibleName(value_box_->text());
    value_box_->installEventFilter(this);
    // textEdited fires only on typing, so the setText in Value_Box_Changed does not call it again.
    connect(value_box_, &QLineEdit::textEdited, this, &Factor_Grids_Form::Value_Box_Changed);
    connect(value_box_, &QLineEdit::textChanged, value_box_,
            [this](const QString& text) { value_box_->setAccessibleName(text); });
    clear_ = new QPushButton(tab);
    clear_->setObjectName(QStringLiteral("Button_CFG_Factor_Clear"));
    clear_->setGeometry(controls.left(), controls.top() + 56, controls.width(), 28);
    clear_->setProperty("cfg_hint", QStringLiteral("Factor_Clear_Hint"));
    // With Tab focus only, a click on these buttons leaves the focus where it was.
    clear_->setFocusPolicy(Qt::TabFocus);
    default_ = new QPushButton(tab);
    default_->setObjectName(QStringLiteral("Button_CFG_Factor_Default"));
    default_->setGeometry(controls.left(), controls.top() + 90, controls.width(), 28);
    default_->setProperty("cfg_hint", QStringLiteral("Factor_Default_Hint"));
    default_->setFocusPolicy(Qt::TabFocus);
    undo_ = new QPushButton(tab);
    undo_->setObjectName(QStringLiteral("Button_CFG_Factor_Undo"));
    undo_->setGeometry(controls.left(), controls.top() + 128, controls.width(), 26);
    redo_ = new QPushButton(tab);
    redo_->setObjectName(QStringLiteral("Button_CFG_Factor_Redo"));
    redo_->setGeometry(controls.left(), controls.top() + 158, controls.width(), 26);
    for (QPushButton* button : {undo_, redo_})
        button->setFocusPolicy(Qt::NoFocus);
    connect(clear_, &QPushButton::clicked, this, [this]() {
        // With no grid shown, Clear and Default do nothing.
        if (selected_)
            grids_.Clear(selected_->Kind());
    });
    connect(default_, &QPushButton::clicked, this, [this]() {
        if (selected_)
            grids_.Default(selected_->Kind());
    });
    // Hidden until Option_Chosen shows a grid.
    for (QWidget* control : Controls())
        control->hide();

    // After a rebuild the counts may differ, so the models reset first and the panels are fitted
    // again. The value box is refreshed last.
    connect(&grids_, &Factor_Grids::Grids_Built, this, [this]() {
        for (Factor_Grid_View* view : views_)
            view->Model().Rebuilt();
        Layout_Factor_Grids();
        Show_Current_Cell();
    });
    // Only the values change here, so the sizes stay as they are.
    connect(&grids_, &Factor_Grids::Cells_Changed, this, [this]() {
        for (Factor_Grid_View* view : views_)
            view->Model().Cells_Changed();
        Show_Current_Cell();
    });
    // The live colour comes from the delegate, not from the model's data, so only a repaint of the
    // shown grids is needed.
    connect(&grids_, &Factor_Grids::Live_Cells_Moved, this, [this]() {
        for (Factor_Grid_View* view : views_)
            if (view->isVisible())
                view->viewport()->update();
    });
    Apply_Texts();
    // The captions are set now and again on each text change the listener reports; the listener
    // dies with the form.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

Factor_Grids_Form::~Factor_Grids_Form() = default;

void Factor_Grids_Form::Build_Panel(Grid_Kind kind, const QRect& geometry, QSize inset)
{
    // The panel lives on the tab, which is this form's QObject parent.
    auto* panel = new QFrame(qobject_cast<QWidget*>(parent()));
    panel->setObjectName(QLatin1String(Panel_Name(kind)));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(geometry);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new Factor_Grid_View(grids_, kind, panel);
    layout->addWidget(view, 0, 0, Qt::AlignCenter);
    // The filter catches the panel's resizes to fit the grids again.
    panel->installEventFilter(this);
    panel->hide();
    connect(view, &Factor_Grid_View::Key_Pressed, this,
            [this, view](QKeyEvent* event) { Grid_Key_Pressed(view, event); });
    connect(view, &Factor_Grid_View::Key_Released, this,
            [this, view](QKeyEvent* event) { Grid_Key_Released(view, event); });
    connect(view, &Factor_Grid_View::Mouse_Released, this, [this, view]() { Grid_Mouse_Released(view); });
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this, kind]() { Open_Indicator.Run(10 + int(kind)); });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, view]() {
        // Only the shown grid's selection feeds the value box.
        if (view == selected_)
            Show_Current_Cell();
    });
    // All three arrays are indexed by the kind's integer value.
    panels_[size_t(kind)] = panel;
    insets_[size_t(kind)] = inset;
    views_[size_t(kind)] = view;
}

std::array<QWidget*, 5> Factor_Grids_Form::Controls() const
{
    return {value_box_, clear_, default_, undo_, redo_};
}

void Factor_Grids_Form::Apply_Texts()
{
    Set_Caption(clear_, Text("Clear"));
    Set_Caption(default_, Text("Default"));
}

void Factor_Grids_Form::Layout_Factor_Grids()
{
    for (int k = 0; k < Grid_Kind_Count; ++k) {
        QFrame* panel = panels_[size_t(k)];
        const QSize inset = insets_[size_t(k)];
        // Fit returns an empty size when a grid has no cells; such a view is then given zero size
        // and hidden.
        const QSize size = views_[size_t(k)]->Fit(panel->size() - inset);
        views_[size_t(k)]->setFixedSize(size.isEmpty() ? QSize(0, 0) : size);
        views_[size_t(k)]->setVisible(!size.isEmpty());
    }
}

bool Factor_Grids_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && std::find(panels_.begin(), panels_.end(), watched) != panels_.end()) {
        // Any panel's resize fits all three grids. Returning false lets the panel still handle the
        // event.
        Layout_Factor_Grids();
        return false;
    }
    if (watched == value_box_ && event->type() == QEvent::KeyPress)
        return Value_Box_Key(static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

void Factor_Grids_Form::Option_Chosen(int row)
{
    grid_editing_ = false;
    block_selected_ = false;
    // Option rows 10, 11 and 12 select grids 0, 1 and 2. Any other row leaves no grid, hides every
    // panel and hides the controls.
    const int grid = row - 10;
    selected_ = grid >= 0 && grid < Grid_Kind_Count ? views_[size_t(grid)] : nullptr;
    for (int k = 0; k < Grid_Kind_Count; ++k)
        panels_[size_t(k)]->setVisible(k == grid);
    for (QWidget* control : Controls())
        control->setVisible(selected_ != nullptr);
    if (!selected_)
        return;
    panels_[size_t(grid)]->raise();
    // On the first showing, when the grid has at least one data row, the current cell starts at
    // the first data cell.
    if (!selected_->currentIndex().isValid() && selected_->model()->rowCount() > 1)
        selected_->setCurrentIndex(selected_->model()->index(1, 1));
    selected_->Collapse();
    Show_Current_Cell();
}

QString Factor_Grids_Form::Top_Left_Text() const
{
    if (!selected_)
        return {};
    const QRect block = selected_->Block();
    if (block.isEmpty())
        return {};
    // The top-left cell of the block is looked up as column then row, with surrounding spaces
    // trimmed.
    return grids_.Cell(selected_->Kind(), block.left(), block.top()).trimmed();
}

void Factor_Grids_Form::Show_Current_Cell()
{
    // Without a block the box keeps its last text.
    if (!selected_ || selected_->Block().isEmpty())
        return;
    value_box_->setText(Top_Left_Text());
}

void Factor_Grids_Form::Value_Box_Changed(const QString& text)
{
    // Only digits and the separators: anything else puts the cell's value back.
    if (!Factor_Grids::Is_Valid(text))
        value_box_->setText(Top_Left_Text());
}

bool Factor_Grids_Form::Value_Box_Key(QKeyEvent* event)
{
    // With no grid shown every key goes to the line edit.
    if (!selected_)
        return false;
    const int key = event->key();
    const QRect block = selected_->Block();
    if (Is_Enter(key)) {
        // Marks the grids changed on every Enter, even when nothing is committed.
        grids_.Mark_Changed();
        // Only a single cell takes the typed value; the box then shows the text Commit_Value
        // returns.
        if (!block_selected_ && !block.isEmpty())
            value_box_->setText(grids_.Commit_Value(selected_->Kind(), block.left(), block.top(), value_box_->text()));
        // Focus goes back to the grid, and the selection shrinks to its top-left cell.
        Collapse_Selection();
        return true;
    }
    if (key == Qt::Key_Escape) {
        Collapse_Selection();
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !(event->modifiers() & Qt::ShiftModifier)) {
        if (!block.isEmpty()) {
            // Up adds one step and Down subtracts one, applied over every cell in the block. The
            // box shows the text that comes back.
            const QString last = grids_.Step_Block(selected_->Kind(), block.left(), block.top(), block.right(),
                                                   block.bottom(), key == Qt::Key_Up ? 1 : -1);
            value_box_->setText(last);
        }
        // Up and Down never move the line edit's cursor; they are swallowed even when there is no
        // block.
        return true;
    }
    // Shift with Up or Down is swallowed too, and every other key reaches the line edit.
    return key == Qt::Key_Up || key == Qt::Key_Down;
}

void Factor_Grids_Form::Collapse_Selection()
{
    block_selected_ = false;
    if (!selected_)
        return;
    selected_->setFocus();
    selected_->Collapse();
}

void Factor_Grids_Form::Selection_Check(Factor_Grid_View* view, bool shift)
{
    const QRect block = view->Block();
    // True for more than one cell. Example: a 2 by 3 block gives 6; an empty block gives 0 and
    // counts as false.
    block_selected_ = block.width() * block.height() > 1;
    if (block.isEmpty())
        return;
    if (value_box_->hasFocus()) {
        // While the box has focus, a block makes it read-only, and a single cell makes it
        // editable.
        value_box_->setReadOnly(block_selected_);
    } else if (!shift && block_selected_) {
        value_box_->setFocus();
        // A block made without Shift moves the focus to the box, but only for stepping. A single
        // cell does not take the focus away from the grid.
        value_box_->setReadOnly(true);
    }
}

void Factor_Grids_Form::Grid_Key_Pressed(Factor_Grid_View* view, QKeyEvent* event)
{
    // Ignored by default, so the view runs its own handling unless one of the cases below accepts
    // the key.
    event->ignore();
    if (event->modifiers() & Qt::ShiftModifier)
        return;
    const int key = event->key();
    if (Is_Enter(key)) {
        value_box_->setFocus();
        Selection_Check(view, false);
        event->accept();
    } else if (key == Qt::Key_Right) {
        grid_editing_ = true;
    } else if (key == Qt::Key_Escape && !block_selected_) {
        grid_editing_ = false;
        // Escape is consumed only when a single cell is selected; with a block it goes on to the
        // table.
        event->accept();
    }
}

void Factor_Grids_Form::Grid_Key_Released(Factor_Grid_View* view, QKeyEvent* event)
{
    const int key = event->key();
    // Enter and Escape were already handled when they were pressed.
    if (Is_Enter(key) || key == Qt::Key_Escape)
        return;
    // Releasing Shift itself counts as no Shift. Once a Shift+arrow block is finished, letting go
    // of Shift hands the block to the value box.
    const bool shift = (event->modifiers() & Qt::ShiftModifier) && key != Qt::Key_Shift;
    Selection_Check(view, shift);
}

void Factor_Grids_Form::Grid_Mouse_Released(Factor_Grid_View* view)
{
    // Every mouse release sends the focus to the value box. Selection_Check then sets read-only
    // from the size of the block.
    grid_editing_ = true;
    value_box_->setFocus();
    Selection_Check(view, false);
}
