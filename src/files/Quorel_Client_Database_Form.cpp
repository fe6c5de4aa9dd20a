// TForm_DTB: the client database.

#include "files/Quorel_Client_Database_Form.h"

#include "files/Quorel_Client_List.h"
#include "language/Quorel_Apply_Texts.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>

namespace {

// The size the dialog opens at; resizeEvent places every child from the current width and height,
// so these two values decide the first layout.
constexpr int Dialog_Width = 780;
constexpr int Dialog_Height = 520;
constexpr int Below_Window_Top = 55;
// One width per column except the last, which keeps the view's default width; the loop below walks
// exactly this many entries.
constexpr int Column_Widths[Client_List::Column_Count - 1] = {60, 100, 55, 85, 100, 105, 80, 140};

}   // namespace

TForm_DTB::TForm_DTB(Client_Archive& archive, std::function<QString()> folder, QWidget* parent)
    : QDialog(parent), archive_(archive), folder_(std::move(folder))
{
    setObjectName(QStringLiteral("TForm_DTB"));
    setModal(false);
    resize(Dialog_Width, Dialog_Height);
    list_ = new Client_List(this);

    ListView_DTB = new QTableView(this);
    ListView_DTB->setObjectName(QStringLiteral("ListView_DTB"));
    ListView_DTB->setModel(list_);
    ListView_DTB->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView_DTB->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView_DTB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView_DTB->setWordWrap(false);
    ListView_DTB->verticalHeader()->hide();
    // Rows of one height need no measuring: thousands list at once.
    ListView_DTB->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView_DTB->verticalHeader()->setDefaultSectionSize(20);
    ListView_DTB->horizontalHeader()->setSectionsClickable(true);
    ListView_DTB->horizontalHeader()->setHighlightSections(false);
    ListView_DTB->horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < Client_List::Column_Count - 1; ++c)
        ListView_DTB->setColumnWidth(c, Column_Widths[c]);
    // The comments column carries the text for the box and is never seen.
    ListView_DTB->setColumnHidden(Client_List::Comments_Column, true);

    Label_DTB_Comments = new QLabel(this);
    Label_DTB_Comments->setObjectName(QStringLiteral("Label_DTB_Comments"));
    Memo_DTB_Comments = new QPlainTextEdit(this);
    Memo_DTB_Comments->setObjectName(QStringLiteral("Memo_DTB_Comments"));
    Memo_DTB_Comments->setReadOnly(true);
    Button_DTB_Load = new QPushButton(this);
    Button_DTB_Load->setObjectName(QStringLiteral("Button_DTB_Load"));
    Button_DTB_Load->setEnabled(false);
    // Shown while a rescan runs: the rows may still change.
    ProgressBar_DTB_Refresh = new QProgressBar(this);
    ProgressBar_DTB_Refresh->setObjectName(QStringLiteral("ProgressBar_DTB_Refresh"));
    ProgressBar_DTB_Refresh->setTextVisible(true);
    ProgressBar_DTB_Refresh->setFormat(QStringLiteral("%v / %m"));
    ProgressBar_DTB_Refresh->hide();

    // A hidden dialog ignores changes. It catches up when it is next activated, since changeEvent
    // then rebuilds the list from the archive.
    connect(&archive_, &Client_Archive::Entries_Changed, this, [this](const Client_Archive_Change& change) {
        if (isVisible())
            list_->Follow(change);
    });
    connect(&archive_, &Client_Archive::Entries_Reset, this, [this]() { list_->Clear(); });
    // One slot for all three signals: it ignores their arguments and reads the archive's own scan
    // state, so the bar also hides on Scan_Finished.
    connect(&archive_, &Client_Archive::Scan_Started, this, &TForm_DTB::Show_Progress);
    connect(&archive_, &Client_Archive::Scan_Progress, this, &TForm_DTB::Show_Progress);
    connect(&archive_, &Client_Archive::Scan_Finished, this, &TForm_DTB::Show_Progress);
    // Rows that come in later enable Load as the first ones do.
    connect(list_, &QAbstractItemModel::rowsInserted, this, [this]() { Button_DTB_Load->setEnabled(true); });
    // The selected client changed at another station: its comment follows.
    connect(list_, &QAbstractItemModel::dataChanged, this, [this]() { Show_Comment(); });

    // Sorting goes through the list model's Sort_By; the view's own sorting is not enabled here.
    connect(ListView_DTB->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { list_->Sort_By(column); });
    connect(ListView_DTB->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this]() { Show_Comment(); });
    connect(ListView_DTB, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Load_Selected();
    });
    connect(Button_DTB_Load, &QPushButton::clicked, this, [this]() { Load_Selected(); });
    // Texts are applied once now. The listener applies them again whenever it fires, so captions
    // and accessible names follow later text changes.
    Apply_Texts();
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

TForm_DTB::~TForm_DTB() = default;

// The list takes what the comments box (120 pixels) leaves.
void TForm_DTB::resizeEvent(QResizeEvent* event)
{
    // Layout for a 780 by 520 dialog: the list is 764 by 352 at (8, 8). The memo is 650 by 126 at
    // (8, 386) and ends 8 pixels above the bottom. The Load button is at (668, 480), and the
    // progress bar sits at (540, 364) on the label's row.
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    ListView_DTB->setGeometry(8, 8, w - 16, h - 168);
    Label_DTB_Comments->setGeometry(8, h - 154, 300, 18);
    Memo_DTB_Comments->setGeometry(8, h - 134, w - 130, 126);
    Button_DTB_Load->setGeometry(w - 112, h - 40, 104, 30);
    ProgressBar_DTB_Refresh->setGeometry(w - 240, h - 156, 232, 18);
}

void TForm_DTB::Show_Progress()
{
    ProgressBar_DTB_Refresh->setVisible(archive_.Scanning());
    // Busy until the listing gives the number of files.
    ProgressBar_DTB_Refresh->setRange(0, archive_.Scan_Total());
    ProgressBar_DTB_Refresh->setValue(archive_.Scan_Done());
}

void TForm_DTB::Show_Comment()
{
    // The memo is only rewritten when the text differs. dataChanged fires for any row, and
    // rewriting would reset the memo's scroll and selection each time.
    const QModelIndex current = ListView_DTB->selectionModel()->currentIndex();
    const QString comment = current.isValid() ? list_->Comment_Shown(current.row()) : QString();
    if (comment != Memo_DTB_Comments->toPlainText())
        Memo_DTB_Comments->setPlainText(comment);
}

void TForm_DTB::Apply_Texts()
{
    Set_Window_Title(this, Caption_Text(QStringLiteral("Form_DTB"), QStringLiteral("Clients database"), true));
    Set_Caption(Label_DTB_Comments, Caption_Text(QStringLiteral("Label_DTB_Comments"), QStringLiteral("Comments")));
    Set_Caption(Button_DTB_Load, Caption_Text(QStringLiteral("Button_DTB_Load"), QStringLiteral("Load")));
    Memo_DTB_Comments->setAccessibleName(Label_DTB_Comments->text());
    ListView_DTB->setAccessibleName(windowTitle());
    list_->Texts_Changed();
}

void TForm_DTB::Place()
{
    // Without a parent the dialog stays where it is. Otherwise its left edge meets the owner
    // window's frame and its top sits Below_Window_Top pixels below that frame's top.
    if (QWidget* owner = parentWidget()) {
        const QWidget* window = owner->window();
        move(window->frameGeometry().left(), window->frameGeometry().top() + Below_Window_Top);
    }
}

void TForm_DTB::Open()
{
    // Activating the window also triggers changeEvent, which places and rebuilds the dialog.
    Place();
    show();
    raise();
    activateWindow();
}

void TForm_DTB::Rebuild()
{
    Memo_DTB_Comments->clear();
    // Keep comes first: for another folder it drops what is kept and loads that folder's index, so
    // the list below is rebuilt from it. The Refresh that follows then finds a scan running and
    // does nothing. For the folder already kept, Keep does nothing and Refresh starts a rescan. A
    // missing folder function gives an empty folder name.
    const QString folder = folder_ ? folder_() : QString();
    archive_.Keep(folder);
    list_->Rebuild(archive_);
    // Load is only ever enabled here, never disabled, so it stays on once any row has been seen.
    if (list_->rowCount() > 0)
        Button_DTB_Load->setEnabled(true);
    archive_.Refresh(folder);
    Show_Progress();
}

void TForm_DTB::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Each time the dialog becomes the active window it is placed and rebuilt again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Place();
        Rebuild();
    }
}

void TForm_DTB::Load_Selected()
{
    const QModelIndex current = ListView_DTB->selectionModel()->currentIndex();
    // Loading needs a current row that is also selected. For example, after a rebuild the current
    // index may be valid but not selected, and then nothing happens.
    if (list_->rowCount() == 0 || !current.isValid() ||
        !ListView_DTB->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return;
    // The name comes from the folder listing, never from a file's text.
    const QString name = list_->Cell(current.row(), 0) + QStringLiteral(".cfg");
    // The dialog emits the chosen name first and only then closes.
    Q_EMIT Client_Chosen(name);
    close();
}

void Open_Client_Database(QDialog* dialog)
{
    // A dialog of any other type is left alone.
    if (auto* clients = qobject_cast<TForm_DTB*>(dialog))
        clients->Open();
}
