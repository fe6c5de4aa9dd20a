// TForm_RPM: the RPM diagnostics dialog.
#include "assistants/Quorel_RPM_Form.h"

#include "assistants/Quorel_RPM_Assistants.h"
#include "assistants/Quorel_RPM_Chart_Widget.h"
#include "config/Quorel_Configuration.h"
#include "config/Quorel_Option_Lists.h"
#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "settings/Quorel_Settings.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QComboBox>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// Sets the accessible name to the shown text, so screen readers announce the value rather than the
// control's name.
void Show_Text(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

// The threshold in volts, stepping 0.1 V below 3 V and 0.5 V above.
class Threshold_Box : public QSpinBox
{
public:
    explicit Threshold_Box(QWidget* parent) : QSpinBox(parent)
    {
        setRange(RPM_Threshold::Min, RPM_Threshold::Max);
        lineEdit()->setObjectName(QStringLiteral("Edit_RPM_Sensitiv"));
    }
    // Each arrow step goes through Step_Up or Step_Down once, so the steps follow the uneven grid
    // rather than QSpinBox's fixed singleStep. The sign of steps picks the direction, and setValue
    // keeps the result in range.
    void stepBy(int steps) override
    {
        int v = value();
        for (int i = 0; i < std::abs(steps); ++i)
            v = steps > 0 ? RPM_Threshold::Step_Up(v) : RPM_Threshold::Step_Down(v);
        setValue(v);
    }

protected:
    QString textFromValue(int value) const override { return RPM_Assistants::Threshold_Text(value); }
    // Text that cannot be parsed keeps the current value. Parsed text is clamped, so a typed value
    // past Max becomes Max.
    int valueFromText(const QString& text) const override
    {
        const std::optional<int> value = RPM_Assistants::Parse_Threshold(text);
        return value ? std::clamp(*value, minimum(), maximum()) : this->value();
    }
    // Text that is no number in the system's form stays intermediate: the
    // box then keeps its value when the edit ends, and nothing is written.
    QValidator::State validate(QString& text, int&) const override
    {
        return RPM_Assistants::Parse_Threshold(text) ? QValidator::Acceptable : QValidator::Intermediate;
    }
    // QSpinBox would drop "," as a group separator and read "1,5" as 15.
    void fixup(QString&) const override {}
};

// The busy marks, cycled one per receive event while the wait label is shown.
const QString Busy_Steps[] = {QStringLiteral("\u2191"), QStringLiteral("\u2192"), QStringLiteral("\u2193"),
                              QStringLiteral("\u2190")};

}   // namespace

// Build must come before Apply_Texts: Apply_Texts reads the labels' object names and calls
// Refresh, which touches every control.
TForm_RPM::TForm_RPM(RPM_Assistants& rpm, Configuration_Class& config, const Live_Data_Record& live,
                     Settings_Class& settings, QWidget* parent)
    : RPM_Dialog(rpm, RPM_Assistants::Mode::Sweep, parent),
      config_(config),
      live_(live),
      settings_(settings)
{
    setObjectName(QStringLiteral("TForm_RPM"));
    Build();
    Apply_Texts();
    connect(&rpm_, &RPM_Assistants::Changed, this, &TForm_RPM::Refresh);
    connect(&rpm_, &RPM_Assistants::Run_Ended, this, &TForm_RPM::Refresh);
    // On each receive event the current speed is redrawn. The busy mark moves on only while
    // visible, and the chart repaints only during a sweep, the only time its samples change.
    connect(&rpm_, &RPM_Assistants::Receive_Event, this, [this]() {
        Show_Text(Panel_RPM_Current, QString::number(live_.RPM));
        if (Image_Sensitive_Wait->isVisible()) {
            busy_step_ = (busy_step_ + 1) % int(std::size(Busy_Steps));
            Image_Sensitive_Wait->setText(Busy_Steps[busy_step_]);
        }
        if (rpm_.Running() == RPM_Assistants::Mode::Sweep)
            Image_RPM->update();
    });
    // The listener is owned through unique_ptr, so its callback into this form cannot outlive the
    // form.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

// Defined here, not in the header, because unique_ptr needs Texts_Listener complete where it is
// destroyed, and the header only declares it.
TForm_RPM::~TForm_RPM() = default;

void TForm_RPM::Build()
{
    setFixedSize(560, 420);
    Label_RPM_RPM = Make_Label(this, "Label_RPM_RPM", QRect(12, 14, 130, 22));
    Panel_RPM_Current = Make_Value_Panel(this, "Panel_RPM_Current", QRect(150, 8, 120, 34));
    Set_Font(Panel_RPM_Current, 13, true);
    Label_RPM_Scaler = Make_Label(this, "Label_RPM_Scaler", QRect(12, 52, 130, 22));
    ComboBox_RPM_Source = new QComboBox(this);
    ComboBox_RPM_Source->setObjectName(QStringLiteral("ComboBox_RPM_Source"));
    ComboBox_RPM_Source->setGeometry(150, 48, 120, 28);
    ComboBox_RPM_Source->addItems(Option_Texts(Option_List::RPM_Divider));
    Label_RPM_Sensitiv = Make_Label(this, "Label_RPM_Sensitiv", QRect(12, 88, 130, 22));
    UpDown_RPM_Sensitiv = new Threshold_Box(this);
    UpDown_RPM_Sensitiv->setObjectName(QStringLiteral("UpDown_RPM_Sensitiv"));
    UpDown_RPM_Sensitiv->setGeometry(150, 84, 120, 28);
    // Without keyboard tracking, valueChanged fires when the edit ends or on arrow steps, not on
    // every keystroke. Typing "1.5" therefore writes no intermediate 1.
    UpDown_RPM_Sensitiv->setKeyboardTracking(false);
    Label_RPM_Time = Make_Label(this, "Label_RPM_Time", QRect(290, 14, 130, 22));
    UpDown_RPM_Timer = new QSpinBox(this);
    UpDown_RPM_Timer->setObjectName(QStringLiteral("UpDown_RPM_Timer"));
    UpDown_RPM_Timer->setGeometry(430, 10, 80, 28);
    UpDown_RPM_Timer->setRange(Settings_Class::RPM_Change_Time_Min, Settings_Class::RPM_Change_Time_Max);
    Image_Sensitive_Wait = Make_Label(this, "Image_Sensitive_Wait", QRect(290, 80, 40, 36));
    Image_Sensitive_Wait->setAlignment(Qt::AlignCenter);
    Set_Font(Image_Sensitive_Wait, 20, true);
    // Hidden until Refresh finds a sweep waiting for confirmation.
    Image_Sensitive_Wait->hide();
    Button_RPM_StartStop = Make_Button(this, "Button_RPM_StartStop", QRect(430, 80, 118, 34));
    Button_RPM_StartStop->setCheckable(true);
    // Not auto-default, so Enter in a spin box does not press Start or Stop.
    Button_RPM_StartStop->setAutoDefault(false);
    Image_RPM = new RPM_Chart_Widget(rpm_.Chart(), this);
    Image_RPM->setGeometry(12, 126, 536, 282);

    // activated fires only on a user's choice, not on setCurrentIndex in Refresh. The +1 matches
    // the 1-based Option_Position that Refresh subtracts 1 from.
    connect(ComboBox_RPM_Source, &QComboBox::activated, this,
            [this](int index) { rpm_.Set_Prescaler_By_Hand(index + 1); });
    connect(UpDown_RPM_Sensitiv, &QSpinBox::valueChanged, this, [this](int value) {
        // An unchanged value is not written again.
        if (value != config_.RPM_Sensitiv)
            rpm_.Set_Threshold_By_Hand(value);
    });
    connect(UpDown_RPM_Timer, &QSpinBox::valueChanged, this, [this](int value) { settings_.RPM_Change_Time = value; });
    connect(Button_RPM_StartStop, &QPushButton::clicked, this, &TForm_RPM::Start_Stop);
}

void TForm_RPM::Apply_Texts()
{
    for (QLabel* label : {Label_RPM_RPM, Label_RPM_Scaler, Label_RPM_Sensitiv, Label_RPM_Time})
        Show_Text(label, Text(label->objectName()));
    Refresh();
}

// The signal blockers keep values set from state from coming back through valueChanged as hand
// writes. During a sweep the threshold box shows the sweep's threshold instead of the configured
// one, and all three inputs are disabled.
void TForm_RPM::Refresh()
{
    const bool sweeping = rpm_.Running() == RPM_Assistants::Mode::Sweep;
    {
        const QSignalBlocker b1(ComboBox_RPM_Source), b2(UpDown_RPM_Sensitiv), b3(UpDown_RPM_Timer);
        ComboBox_RPM_Source->setCurrentIndex(Option_Position(Option_List::RPM_Divider, config_.RPM_Divider) - 1);
        UpDown_RPM_Sensitiv->setValue(sweeping ? rpm_.Sweep_Threshold() : config_.RPM_Sensitiv);
        UpDown_RPM_Timer->setValue(rpm_.Dwell_Seconds());
    }
    ComboBox_RPM_Source->setAccessibleName(ComboBox_RPM_Source->currentText());
    UpDown_RPM_Sensitiv->setAccessibleName(UpDown_RPM_Sensitiv->text());
    UpDown_RPM_Timer->setAccessibleName(UpDown_RPM_Timer->text());
    Show_Text(Panel_RPM_Current, QString::number(live_.RPM));
    for (QWidget* w : {static_cast<QWidget*>(ComboBox_RPM_Source), static_cast<QWidget*>(UpDown_RPM_Sensitiv),
                       static_cast<QWidget*>(UpDown_RPM_Timer)})
        w->setEnabled(!sweeping);
    Image_Sensitive_Wait->setVisible(sweeping && rpm_.Waiting_Confirmation());
    Button_RPM_StartStop->setChecked(sweeping);
    const QString caption = Text(sweeping ? "Stop" : "Start");
    Button_RPM_StartStop->setText(caption);
    Button_RPM_StartStop->setAccessibleName(caption);
    Image_RPM->update();
    // Last, so the close icon and Run_Lock follow the controls already updated above.
    Show_Running(sweeping);
}

// down is the button's checked state after the click: checked starts the sweep, unchecked stops
// it.
void TForm_RPM::Start_Stop(bool down)
{
    if (down)
        rpm_.Start_Sweep();
    else
        rpm_.Stop_Sweep();
    Refresh();
    // A second press keeps the button down until the threshold is back.
    if (!down && rpm_.Busy())
        Button_RPM_StartStop->setChecked(true);
}

void TForm_RPM::Toggle()
{
    if (isVisible()) {
        // Closing through reject lets RPM_Dialog::reject end a running sweep and restore the
        // starting values, the same as the close icon.
        reject();
        return;
    }
    show();
    raise();
    activateWindow();
}

void Toggle_RPM_Diagnostics(QDialog* dialog, QAbstractButton* button)
{
    auto* rpm = qobject_cast<TForm_RPM*>(dialog);
    // Any other dialog type leaves the button up and opens nothing.
    if (!rpm) {
        if (button)
            button->setChecked(false);
        return;
    }
    if (button)
        QObject::connect(rpm, &TForm_RPM::Shown, button, &QAbstractButton::setChecked, Qt::UniqueConnection);
    rpm->Toggle();
    if (button)
        button->setChecked(rpm->isVisible());
}
