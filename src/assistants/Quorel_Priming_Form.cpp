// TForm_TMP: the priming time table.
#include "assistants/Quorel_Priming_Form.h"

#include "assistants/Quorel_Priming.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// Row pitch in pixels. Each row's panel and spin box are 4 px shorter, which leaves a gap between
// rows.
constexpr int Row_Height = 28;
constexpr int Top = 40;
constexpr int Column_Width = 170;

// A spin box that is stepped only, never typed into.
class Step_Only_Spin : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;
    // lineEdit() is protected in QSpinBox. This makes it reachable so the constructor can make the
    // text read-only.
    QLineEdit* Line() const { return lineEdit(); }
};

} // namespace

TForm_TMP::TForm_TMP(Priming_Table& table, const Configuration_Class& config, QWidget* parent)
    : QDialog(parent), table_(table), config_(config)
{
    // With a fixed-size hint and no minimize or maximize button, the dialog stays on top of the
    // main window while open.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint
                   | Qt::WindowStaysOnTopHint);
    // Width 2 × 170 + 30 = 370 and height 40 + 6 × 28 + 14 = 222, which fits two columns and six
    // rows below the headings.
    setFixedSize(2 * Column_Width + 30, Top + Priming_Band_Count * Row_Height + 14);
    Label_TMP_Cap1 = Make_Label(this, "Label_TMP_Cap1", QRect(10, 8, Column_Width, 26));
    Label_TMP_Cap2 = Make_Label(this, "Label_TMP_Cap2", QRect(20 + Column_Width, 8, Column_Width, 26));
    for (QLabel* heading : {Label_TMP_Cap1, Label_TMP_Cap2}) {
        heading->setAlignment(Qt::AlignCenter);
        heading->setFrameShape(QFrame::Panel);
        heading->setFrameShadow(QFrame::Raised);
    }
    for (int band = 1; band <= Priming_Band_Count; ++band) {
        // Band 3, for example, sits at y = 40 + 2 × 28 = 96, with its caption panel on the left
        // and its spin box in the right column.
        const int y = Top + (band - 1) * Row_Height;
        QLabel* panel =
            Make_Label(this, QByteArray("Panel_TMP_").append(QByteArray::number(band)).constData(),
                       QRect(10, y, Column_Width, Row_Height - 4));
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        Set_Caption(panel, QString::fromUtf8(Priming_Row_Caption(band)));
        panels_[size_t(band - 1)] = panel;

        auto* spin = new Step_Only_Spin(this);
        spin->setObjectName(QStringLiteral("SpinEdit_TMP_Time_%1").arg(band));
        spin->setGeometry(20 + Column_Width, y, Column_Width, Row_Height - 4);
        // The bounds and step are those of the box alone. Whatever the field accepts is set back
        // into the box by the valueChanged handler below.
        spin->setRange(2, 500);
        spin->setSingleStep(2);
        spin->setAlignment(Qt::AlignCenter);
        // With the text read-only, only the arrows and the step keys change the value.
        spin->Line()->setReadOnly(true);
        spin->setAutoFillBackground(true);
        // Each box captures its own band, so one handler serves all six rows.
        connect(spin, &QSpinBox::valueChanged, this, [this, band, spin](int value) {
            table_.Edit_Band(band, value);
            // The field may have been limited: the box shows what it holds.
            const int held = config_.*Priming_Field(band);
            if (spin->value() != held) {
                // Blocked so that the correction does not run this handler again and send a second
                // edit.
                const QSignalBlocker blocker(spin);
                spin->setValue(held);
            }
            // Kept equal to the shown text so that a screen reader announces the current time.
            spin->setAccessibleName(spin->text());
        });
        spins_[size_t(band - 1)] = spin;
    }
    Apply_Texts();
    // Titles and captions are set once here and again each time the listener calls back.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
    connect(&table_, &Priming_Table::Open_Changed, this, &TForm_TMP::Open_Changed);
    connect(&table_, &Priming_Table::Highlight_Changed, this, &TForm_TMP::Show_Highlight);
    // The boxes hold the configured times before the dialog is first shown.
    Fill_Priming_Table();
}

TForm_TMP::~TForm_TMP() = default;

void TForm_TMP::Apply_Texts()
{
    Set_Window_Title(this, Caption_Text(QStringLiteral("Form_TMP"), QStringLiteral("Priming time setting"), true));
    Set_Caption(Label_TMP_Cap1, Text("Label_TMP_Cap1") + QStringLiteral(", \u00B0C"));
    Set_Caption(Label_TMP_Cap2, Text("Label_TMP_Cap2") + QStringLiteral(", ") + Text("Dim_Sec_Long"));
}

void TForm_TMP::Fill_Priming_Table()
{
    for (int band = 1; band <= Priming_Band_Count; ++band) {
        QSpinBox* spin = spins_[size_t(band - 1)];
        // Blocked so that loading a value is not taken as a user edit and sent to the ECU.
        const QSignalBlocker blocker(spin);
        spin->setValue(config_.*Priming_Field(band));
        spin->setAccessibleName(spin->text());
    }
}

void TForm_TMP::Open_Changed(bool open)
{
    if (open) {
        // Refilled on each opening, because the fields may have changed while the dialog was
        // hidden.
        Fill_Priming_Table();
        Show_Highlight(table_.Highlighted_Band());
        if (QWidget* owner = parentWidget())
            move(owner->window()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
        show();
        raise();
    } else {
        hide();
    }
}

void TForm_TMP::Show_Highlight(int band)
{
    for (int b = 1; b <= Priming_Band_Count; ++b) {
        QSpinBox* spin = spins_[size_t(b - 1)];
        QPalette palette = spin->palette();
        // The band in use gets a yellow base, and every other band gets the dialog's own base
        // colour back, so only one box is ever yellow.
        palette.setColor(QPalette::Base, b == band ? QColor(255, 255, 0) : QWidget::palette().color(QPalette::Base));
        spin->setPalette(palette);
        spin->setProperty("highlighted", b == band);
    }
}

void TForm_TMP::hideEvent(QHideEvent* event)
{
    // Escape hides the dialog without closing it: the toggle rises all the same.
    QDialog::hideEvent(event);
    // Close returns at once when the table is already closed. A hide caused by Open_Changed(false)
    // therefore does not loop back.
    table_.Close();
}

void TForm_TMP::closeEvent(QCloseEvent* event)
{
    // The window's close button: the table closes and raises its button.
    QDialog::closeEvent(event);
    // The close also hides the dialog, so hideEvent calls Close as well, and the second call
    // changes nothing.
    table_.Close();
}
