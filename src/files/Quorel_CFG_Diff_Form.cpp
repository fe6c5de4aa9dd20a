// TForm_CFG_Diff: the report of a car file that differs from the ECU.

#include "files/Quorel_CFG_Diff_Form.h"

#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The dialog keeps this fixed size; label, table and button row are placed from it.
constexpr int Report_Width = 560;
constexpr int Report_Height = 400;

// A button of the bottom row.
QRect Button_Place(int x) { return QRect(x, Report_Height - 40, 170, 30); }

}   // namespace

TForm_CFG_Diff::TForm_CFG_Diff(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm_CFG_Diff"));
    // Not modal, so the main window stays usable while the report is open.
    setModal(false);
    setFixedSize(Report_Width, Report_Height);
    Label_CFG_Diff_File = new QLabel(this);
    Label_CFG_Diff_File->setObjectName(QStringLiteral("Label_CFG_Diff_File"));
    Label_CFG_Diff_File->setWordWrap(true);
    Label_CFG_Diff_File->setGeometry(8, 6, Report_Width - 16, 40);
    // Three columns, key, ECU value and file value; Show_Differences sets the rows.
    ListView_CFG_Diff = new QTableWidget(0, 3, this);
    ListView_CFG_Diff->setObjectName(QStringLiteral("ListView_CFG_Diff"));
    ListView_CFG_Diff->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView_CFG_Diff->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView_CFG_Diff->verticalHeader()->hide();
    ListView_CFG_Diff->horizontalHeader()->setStretchLastSection(true);
    ListView_CFG_Diff->setColumnWidth(0, 220);
    ListView_CFG_Diff->setColumnWidth(1, 150);
    ListView_CFG_Diff->setGeometry(8, 50, Report_Width - 16, Report_Height - 100);
    // One row of buttons 30 pixels high, 40 pixels above the bottom edge: at x 8, 190, and 178
    // pixels in from the right edge.
    Button_CFG_Diff_Keep = Make_Button(this, "Button_CFG_Diff_Keep", Button_Place(8), Qt::StrongFocus);
    Button_CFG_Diff_Write = Make_Button(this, "Button_CFG_Diff_Write", Button_Place(190), Qt::StrongFocus);
    Button_CFG_Diff_Close =
        Make_Button(this, "Button_CFG_Diff_Close", Button_Place(Report_Width - 178), Qt::StrongFocus);
    // Keep and Write hide the report before emitting, so a handler that shows it again finds it
    // hidden.
    connect(Button_CFG_Diff_Keep, &QPushButton::clicked, this, [this]() {
        hide();
        Q_EMIT Keep_ECU_Values_Chosen();
    });
    connect(Button_CFG_Diff_Write, &QPushButton::clicked, this, [this]() {
        hide();
        Q_EMIT Write_File_Values_Chosen();
    });
    // Close only hides: no signal is emitted.
    connect(Button_CFG_Diff_Close, &QPushButton::clicked, this, &QDialog::hide);
    Apply_Texts();
    // Apply_Texts runs again each time the listener calls back.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

TForm_CFG_Diff::~TForm_CFG_Diff() = default;

void TForm_CFG_Diff::Apply_Texts()
{
    Set_Window_Title(this, Caption_Text(QStringLiteral("Form_CFG_Diff"), QString(), true));
    // The label joins its caption and the stored file path with a space, so the path survives each
    // text update.
    Set_Caption(Label_CFG_Diff_File,
                Caption_Text(QStringLiteral("Label_CFG_Diff_File"), QString()) + QStringLiteral(" ") + file_path_);
    for (QPushButton* button : {Button_CFG_Diff_Keep, Button_CFG_Diff_Write, Button_CFG_Diff_Close})
        Set_Caption(button, Caption_Text(button->objectName(), QString()));
    ListView_CFG_Diff->setHorizontalHeaderLabels(
        {Text(QStringLiteral("Column_CFG_Diff_Key")), Text(QStringLiteral("Column_CFG_Diff_ECU")),
         Text(QStringLiteral("Column_CFG_Diff_File"))});
    ListView_CFG_Diff->setAccessibleName(windowTitle());
}

void TForm_CFG_Diff::Show_Differences(const QString& file_path, const std::vector<CFG_Difference>& differences)
{
    file_path_ = file_path;
    // Setting the row count drops rows left from an earlier report; every cell then gets a new
    // item.
    ListView_CFG_Diff->setRowCount(int(differences.size()));
    for (int r = 0; r < int(differences.size()); ++r) {
        const CFG_Difference& d = differences[size_t(r)];
        const QString cells[3] = {d.Key, d.First, d.Second};
        for (int c = 0; c < 3; ++c)
            ListView_CFG_Diff->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Run after file_path_ is stored so the label shows the new path.
    Apply_Texts();
    show();
    // Brings an already open report to the front.
    raise();
}
