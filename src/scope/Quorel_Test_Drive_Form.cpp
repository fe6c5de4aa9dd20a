// TForm_QG_Drive: the test drive.

#include "scope/Quorel_Test_Drive_Form.h"

#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "monitor/Quorel_Live_Decode.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// Builds a spin edit from one row of Test_Drive::Ranges, so the widget's limits, step and starting
// value are the same as the ones the model holds the field to.
QSpinBox* Make_Spin_Edit(QWidget* parent, const char* name, const Test_Drive::Range& range, const QRect& geometry)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setGeometry(geometry);
    spin->setRange(range.Min, range.Max);
    spin->setSingleStep(range.Step);
    // Nothing is connected to valueChanged yet (Build connects after all widgets exist), so this
    // starting value does not reach Test_Drive; the Refresh in the constructor later sets each
    // spin edit to Drive's own value.
    spin->setValue(range.Default);
    spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The change rules run once a value is entered, not at every keystroke.
    spin->setKeyboardTracking(false);
    return spin;
}

// The radio button has no text of its own; its caption is a separate label beside it, which the
// event filter makes clickable.
QRadioButton* Make_Radio(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* radio = new QRadioButton(parent);
    radio->setObjectName(QLatin1String(name));
    radio->setGeometry(geometry);
    return radio;
}

// The arrow from the speed "From" field to the Set button.
QLabel* Make_Arrow(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                   Qt::Alignment alignment)
{
    // The arrow's text also serves as its accessible name.
    QLabel* label = Make_Label(parent, name, geometry);
    label->setText(text);
    label->setAccessibleName(text);
    label->setAlignment(alignment);
    return label;
}

// Spaces the dashes out so that the arrow runs the whole width of its
// label, from under the speed "From" field to under the Set button.
void Stretch_Arrow(QLabel* arrow)
{
    // Spacing is reset to zero before measuring, so the width measured is that of the plain text
    // and a repeated call gives the same spacing instead of stacking it on the spacing already
    // set.
    QFont font = arrow->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const QString text = arrow->text();
    // For example, 45 free pixels over a 15-character text add 3 px after each character; if the
    // text already fills the label, or is a single character, the spacing stays zero.
    const int free = arrow->contentsRect().width() - QFontMetrics(font).horizontalAdvance(text) - 1;
    if (free > 0 && text.size() > 1)
        font.setLetterSpacing(QFont::AbsoluteSpacing, qreal(free) / qreal(text.size()));
    arrow->setFont(font);
}

// Text and accessible name change together, so a screen reader reads the value that is shown.
void Show_Value(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

} // namespace

// Drive gets the dialog as its QObject parent. Build must come before Apply_Texts and Refresh,
// which both reach into the widgets. live_data_ is a reference, so the record must outlive the
// dialog.
TForm_QG_Drive::TForm_QG_Drive(Quorel_Clock& clock, Live_Decoder& live, const Live_Data_Record& live_data,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Drive(clock, this),
      live_data_(live_data)
{
    setObjectName(QStringLiteral("TForm_QG_Drive"));
    // Non-modal: show() in Open returns at once, and the rest of the program can be used while the
    // dialog is open.
    setModal(false);
    Build();
    Apply_Texts();
    Refresh();

    // Drive emits Changed for any shown change, live samples included, so Refresh runs many times
    // a second while data flows.
    connect(&Drive, &Test_Drive::Changed, this, &TForm_QG_Drive::Refresh);
    // The decoder's signal carries no value; the engine speed is read from the shared record at
    // the moment each decoded sample is announced.
    connect(&live, &Live_Decoder::Live_Sample_Decoded, this, [this]() { Drive.Live_RPM(live_data_.RPM); });
    // The listener is owned by the dialog and goes with it, together with its callback that
    // re-applies the texts.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

TForm_QG_Drive::~TForm_QG_Drive() = default;

void TForm_QG_Drive::Build()
{
    // All controls are placed at fixed pixel positions inside this 440×222 area, so the size is
    // fixed with them.
    setFixedSize(440, 222);

    Label_Drive_From = Make_Label(this, "Label_Drive_From", QRect(150, 8, 80, 20));
    Label_Drive_From->setAlignment(Qt::AlignCenter);
    Label_Drive_To = Make_Label(this, "Label_Drive_To", QRect(240, 8, 80, 20));
    Label_Drive_To->setAlignment(Qt::AlignCenter);

    RadioButton_Drive_RPM = Make_Radio(this, "RadioButton_Drive_RPM", QRect(12, 34, 20, 24));
    Label_Drive_RPM = Make_Label(this, "Label_Drive_RPM", QRect(34, 34, 112, 24));
    SpinEdit_Drive_RPM_From = Make_Spin_Edit(this, "SpinEdit_Drive_RPM_From", Test_Drive::Ranges[Test_Drive::RPM_From],
                                             QRect(150, 32, 80, 28));
    SpinEdit_Drive_RPM_To = Make_Spin_Edit(this, "SpinEdit_Drive_RPM_To", Test_Drive::Ranges[Test_Drive::RPM_To],
                                           QRect(240, 32, 80, 28));
    Label_Drive_RPM_Current = Make_Value_Panel(this, "Label_Drive_RPM_Current", QRect(334, 30, 94, 32));
    Set_Font(Label_Drive_RPM_Current, 14, true);

    RadioButton_Drive_Speed = Make_Radio(this, "RadioButton_Drive_Speed", QRect(12, 72, 20, 24));
    Label_Drive_Speed = Make_Label(this, "Label_Drive_Speed", QRect(34, 72, 112, 24));
    SpinEdit_Drive_Speed_From = Make_Spin_Edit(this, "SpinEdit_Drive_Speed_From",
                                               Test_Drive::Ranges[Test_Drive::Speed_From], QRect(150, 70, 80, 28));
    SpinEdit_Drive_Speed_To = Make_Spin_Edit(this, "SpinEdit_Drive_Speed_To", Test_Drive::Ranges[Test_Drive::Speed_To],
                                             QRect(240, 70, 80, 28));
    Button_Drive_Set = new QPushButton(this);
    Button_Drive_Set->setObjectName(QStringLiteral("Button_Drive_Set"));
    Button_Drive_Set->setGeometry(334, 68, 94, 30);
    // Push buttons in a QDialog are auto-default, so Enter in a spin edit would otherwise click
    // Set.
    Button_Drive_Set->setAutoDefault(false);

    // From below the speed "From" field along to the right, then up to Set.
    Label_Drive_Set_Up2 = Make_Arrow(this, "Label_Drive_Set_Up2", QStringLiteral("^"), QRect(374, 98, 14, 14),
                                     Qt::AlignHCenter | Qt::AlignTop);
    Label_Drive_Set_Up1 = Make_Arrow(this, "Label_Drive_Set_Up1", QStringLiteral("|"), QRect(374, 106, 14, 14),
                                     Qt::AlignHCenter | Qt::AlignVCenter);
    Label_Drive_Set_Right = Make_Arrow(this, "Label_Drive_Set_Right", QStringLiteral("-------------------->"),
                                       QRect(190, 116, 196, 16), Qt::AlignRight | Qt::AlignVCenter);
    // The dashes are spread over the full 196 px width of the label.
    Stretch_Arrow(Label_Drive_Set_Right);

    Panel_Drive_Time = new QFrame(this);
    Panel_Drive_Time->setObjectName(QStringLiteral("Panel_Drive_Time"));
    Panel_Drive_Time->setGeometry(12, 142, 416, 68);
    Panel_Drive_Time->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without auto-fill, the Window colour that Refresh puts in the panel's palette would not be
    // painted.
    Panel_Drive_Time->setAutoFillBackground(true);
    Label_Drive_Time = Make_Label(Panel_Drive_Time, "Label_Drive_Time", QRect(10, 2, 190, 64));
    Label_Drive_Time->setWordWrap(true);
    Label_Drive_Current_Time = Make_Label(Panel_Drive_Time, "Label_Drive_Current_Time", QRect(206, 2, 200, 64));
    Label_Drive_Current_Time->setAlignment(Qt::AlignCenter);
    Set_Font(Label_Drive_Current_Time, 24, true);

    // toggled fires for the button going off as well as the one going on; only the one going on
    // selects a mode, so one click gives one Select_Mode call.
    connect(RadioButton_Drive_RPM, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Drive.Select_Mode(Test_Drive::Mode::RPM);
    });
    connect(RadioButton_Drive_Speed, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Drive.Select_Mode(Test_Drive::Mode::Speed);
    });
    // The captions sit outside the radio buttons; the filter turns a click on them into a check of
    // the matching button.
    Label_Drive_RPM->installEventFilter(this);
    Label_Drive_Speed->installEventFilter(this);

    const std::pair<QSpinBox*, Test_Drive::Field> spins[] = {
        {SpinEdit_Drive_Speed_From, Test_Drive::Speed_From},
        {SpinEdit_Drive_Speed_To, Test_Drive::Speed_To},
        {SpinEdit_Drive_RPM_From, Test_Drive::RPM_From},
        {SpinEdit_Drive_RPM_To, Test_Drive::RPM_To},
    };
    for (const auto& [spin, field] : spins)
        connect(spin, &QSpinBox::valueChanged, this, [this, field = field](int value) { Drive.Set_Value(field, value); });
    // The button is enabled only while the speed From field is, which is the only time Drive.Set
    // may be called.
    connect(Button_Drive_Set, &QPushButton::clicked, this, [this]() { Drive.Set(); });
}

void TForm_QG_Drive::Apply_Texts()
{
    Set_Window_Title(this, Caption_Text(QStringLiteral("Form_Drive"), QStringLiteral("Test drive"), true));
    const std::pair<QWidget*, const char*> captions[] = {
        {Label_Drive_Time, "Label_Drive_Time"},   {Label_Drive_Speed, "Label_Drive_Speed"},
        {Label_Drive_RPM, "Label_Drive_RPM"},     {Label_Drive_From, "Label_Drive_From"},
        {Label_Drive_To, "Label_Drive_To"},       {Button_Drive_Set, "Button_Drive_Set"},
    };
    for (const auto& [control, key] : captions)
        Set_Caption(control, Text(QLatin1String(key)));
    Set_Hint(Button_Drive_Set, QStringLiteral("Button_Drive_Set_Hint"), QString(), false);

    // Controls without a caption of their own are named by the captions
    // they stand under and beside.
    const QString rpm = Label_Drive_RPM->text();
    const QString speed = Label_Drive_Speed->text();
    const QString from = Label_Drive_From->text();
    const QString to = Label_Drive_To->text();
    RadioButton_Drive_RPM->setAccessibleName(rpm);
    RadioButton_Drive_Speed->setAccessibleName(speed);
    SpinEdit_Drive_RPM_From->setAccessibleName(rpm + QLatin1Char(' ') + from);
    SpinEdit_Drive_RPM_To->setAccessibleName(rpm + QLatin1Char(' ') + to);
    SpinEdit_Drive_Speed_From->setAccessibleName(speed + QLatin1Char(' ') + from);
    SpinEdit_Drive_Speed_To->setAccessibleName(speed + QLatin1Char(' ') + to);
    // The time panel is named by the caption it contains.
    Panel_Drive_Time->setAccessibleName(Label_Drive_Time->text());
}

void TForm_QG_Drive::Refresh()
{
    {
        // Blocked so that setting the check here does not call Select_Mode, which would change
        // Drive and emit Changed back into Refresh; the blockers end at the closing brace.
        const QSignalBlocker block_rpm(RadioButton_Drive_RPM);
        const QSignalBlocker block_speed(RadioButton_Drive_Speed);
        const bool speed_mode = Drive.Current_Mode() == Test_Drive::Mode::Speed;
        RadioButton_Drive_RPM->setChecked(!speed_mode);
        RadioButton_Drive_Speed->setChecked(speed_mode);
    }
    const std::pair<QSpinBox*, Test_Drive::Field> spins[] = {
        {SpinEdit_Drive_Speed_From, Test_Drive::Speed_From},
        {SpinEdit_Drive_Speed_To, Test_Drive::Speed_To},
        {SpinEdit_Drive_RPM_From, Test_Drive::RPM_From},
        {SpinEdit_Drive_RPM_To, Test_Drive::RPM_To},
    };
    // Only values that changed: setting a spin edit rewrites its text, and
    // every live sample comes here while the user may be typing a number.
    for (const auto& [spin, field] : spins) {
        if (spin->value() == Drive.Value(field))
            continue;
        // Blocked so that mirroring Drive's value does not call Set_Value and run the change rules
        // again.
        const QSignalBlocker block(spin);
        spin->setValue(Drive.Value(field));
    }

    // The Set button and the three arrow labels follow the speed From field, as the header
    // describes.
    SpinEdit_Drive_Speed_From->setEnabled(Drive.Speed_From_Enabled());
    Button_Drive_Set->setEnabled(Drive.Speed_From_Enabled());
    for (QLabel* arrow : {Label_Drive_Set_Right, Label_Drive_Set_Up1, Label_Drive_Set_Up2})
        arrow->setEnabled(Drive.Speed_From_Enabled());
    SpinEdit_Drive_Speed_To->setEnabled(Drive.Speed_To_Enabled());
    SpinEdit_Drive_RPM_From->setEnabled(Drive.RPM_Enabled());
    SpinEdit_Drive_RPM_To->setEnabled(Drive.RPM_Enabled());
    // Panel, caption and value are disabled together; Time_Enabled is false in speed mode until
    // the first Set.
    for (QWidget* part : {static_cast<QWidget*>(Panel_Drive_Time), static_cast<QWidget*>(Label_Drive_Time),
                          static_cast<QWidget*>(Label_Drive_Current_Time)})
        part->setEnabled(Drive.Time_Enabled());

    Show_Value(Label_Drive_RPM_Current, QString::number(Drive.Current_RPM()));
    Show_Value(Label_Drive_Current_Time, Drive.Time_Text());

    // Only the Window colour is replaced, so the panel's WindowText stays as it was and serves
    // below as the unmarked text colour.
    QPalette panel = Panel_Drive_Time->palette();
    panel.setColor(QPalette::Window,
                   QColor(Drive.Marked() ? Test_Drive::Panel_Marked_Colour : Test_Drive::Panel_Colour));
    Panel_Drive_Time->setPalette(panel);
    QPalette value = Label_Drive_Current_Time->palette();
    const QColor text = Drive.Marked() ? QColor(Test_Drive::Time_Marked_Colour)
                                       : Panel_Drive_Time->palette().color(QPalette::Active, QPalette::WindowText);
    // Set for the Active and Inactive groups so the colour holds when the dialog loses focus; the
    // Disabled group is left to the style's greyed text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        value.setColor(group, QPalette::WindowText, text);
    Label_Drive_Current_Time->setPalette(value);
}

// raise and activateWindow bring an already open dialog from behind other windows to the front.
void TForm_QG_Drive::Open()
{
    show();
    raise();
    activateWindow();
}

void TForm_QG_Drive::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // only a show by the program counts as opening, so restoring does not abandon a run.
    if (event->spontaneous())
        return;
    // Opening abandons any run and unarms before the texts are applied.
    Drive.Opened();
    Apply_Texts();
}

void TForm_QG_Drive::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimising is a spontaneous hide, so timing goes on while the dialog is minimised; only a
    // hide by the program closes the test drive.
    if (!event->spontaneous())
        Drive.Closed();
}

void TForm_QG_Drive::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange also comes when the dialog loses activation; only gaining it redoes texts,
    // the arrow spacing and the shown state.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Apply_Texts();
        Stretch_Arrow(Label_Drive_Set_Right);
        Refresh();
    }
}

bool TForm_QG_Drive::eventFilter(QObject* watched, QEvent* event)
{
    // A left-button release on a caption checks its radio button; if that button is already
    // checked no toggled signal follows and nothing changes.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label_Drive_RPM)
            RadioButton_Drive_RPM->setChecked(true);
        else if (watched == Label_Drive_Speed)
            RadioButton_Drive_Speed->setChecked(true);
    }
    // The event is passed on, not consumed, so the label still receives it.
    return QDialog::eventFilter(watched, event);
}

void Open_Test_Drive(QDialog* dialog)
{
    // qobject_cast gives null for any other dialog, so only this dialog is opened.
    if (auto* drive = qobject_cast<TForm_QG_Drive*>(dialog))
        drive->Open();
}
