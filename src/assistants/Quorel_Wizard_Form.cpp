// TForm_SBS: the step-by-step wizard.
#include "assistants/Quorel_Wizard_Form.h"

#include "assistants/Quorel_Wizard.h"
#include "config/Quorel_CFG_Editor.h"
#include "config/Quorel_Car_Num_File.h"
#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Config_Layout.h"
#include "config/Quorel_Config_Texts.h"
#include "config/Quorel_Option_Lists.h"
#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "settings/Quorel_Brand.h"
#include "settings/Quorel_Settings.h"
#include "widgets/Quorel_Make_Controls_Form.h"
#include "widgets/Quorel_Text_Colour_Widget.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

using C = Configuration_Class;

// The 44 pixels between Area_Height and Client_Height hold the Back, Next and Cancel row at y 325.
constexpr int Client_Width = 425, Client_Height = 361, Area_Height = 317;

// Each caption also becomes the accessible name, so what a screen reader reads matches what is
// shown.
void Show_Text(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

void Button_Text(QAbstractButton* button, const QString& text)
{
    button->setText(text);
    button->setAccessibleName(text);
}

// A text box shows its field; left alone while it already does, so that
// typing keeps its cursor.
void Show_Line(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
    edit->setAccessibleName(text);
}

void Paint(QLabel* panel, const QColor& background, const QColor& text)
{
    // Only the background and text roles change; the rest of the label's palette is kept.
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    panel->setPalette(palette);
}

// The text fields of pages 2 and 3: caption, box and the field it edits.
enum class Field_Box
{
    Car,
    Dates,
    Owner,
};

// One row for each plain text field. Member points into Configuration_Class, so one lambda writes
// every field and one loop in Show_Fields shows them all.
struct Text_Field_Row
{
    Field_Box Box;
    const char* Label;
    const char* Key;
    const char* Edit;
    QString C::*Member;
    QRect Label_Rect;
    QRect Edit_Rect;
};

// Text_Field picks rows by index: 0 and 1 on the car page, 2 in the dates box and 3 to 5 in the
// owner box, so the order must stay as it is.
constexpr Text_Field_Row Text_Field_Rows[] = {
    {Field_Box::Car, "Label_SBS_Car_Model", "Label_CFG_Car_Model", "Edit_SBS_Car_Model", &C::Car_Model,
     QRect(12, 56, 120, 20), QRect(140, 54, 240, 22)},
    {Field_Box::Car, "Label_SBS_Car_Engine", "Label_CFG_Car_Engine", "Edit_SBS_Car_Engine", &C::Car_Engine,
     QRect(12, 86, 120, 20), QRect(140, 84, 240, 22)},
    {Field_Box::Dates, "Label_SBS_Car_Date_Mounting", "Label_CFG_Car_Date_Mounting", "Edit_SBS_Car_Date_Mounting",
     &C::Date_Mounting, QRect(12, 84, 180, 20), QRect(200, 82, 120, 22)},
    {Field_Box::Owner, "Label_SBS_Owner_Name", "Label_CFG_Owner_Name", "Edit_SBS_Owner_Name", &C::User_Name,
     QRect(12, 26, 110, 20), QRect(126, 24, 248, 22)},
    {Field_Box::Owner, "Label_SBS_Owner_Phone", "Label_CFG_Owner_Phone", "Edit_SBS_Owner_Phone", &C::User_Phone,
     QRect(12, 56, 110, 20), QRect(126, 54, 248, 22)},
    {Field_Box::Owner, "Label_SBS_Owner_Address", "Label_CFG_Owner_Address", "Edit_SBS_Owner_Address",
     &C::User_Address, QRect(12, 86, 110, 20), QRect(126, 84, 248, 22)},
};

// The injection modes' radio buttons with their captions, in the order of
// Injection_Mode.
struct Radio_Row
{
    const char* Radio;
    const char* Label;
    const char* Key;
};

// Index i must equal the Injection_Mode value: a click passes Injection_Mode(i), and Show_Fields
// checks radios_ at the record's mode.
constexpr Radio_Row Radio_Rows[3] = {
    {"RadioButton_SBS_SequentInjection", "Label_SBS_SequentInjection", "Label_CFG_SequentInjection"},
    {"RadioButton_SBS_NoSequentInjection", "Label_SBS_NoSequentInjection", "Label_CFG_NoSequentInjection"},
    {"RadioButton_SBS_MonoInjection", "Label_SBS_MonoInjection", "Label_CFG_MonoInjection"},
};

} // namespace

// An up-down over an integer field: a step is the editor's step of the
// field, and the value, range, text and enabling come from the record and
// the editor's rules.
class TForm_SBS::Field_Spin : public QSpinBox
{
public:
    Field_Spin(QWidget* parent, CFG_Editor& editor, int C::*member) : QSpinBox(parent), editor_(editor), member_(member)
    {
        // Typing is blocked, so the value changes only through the arrows, which go through
        // stepBy.
        lineEdit()->setReadOnly(true);
    }
    QLineEdit* Edit() const { return lineEdit(); }
    // The spin box's own value is not changed here: the editor changes the record, and its
    // Value_Edited signal brings the new value back through Show.
    void stepBy(int steps) override { editor_.Edit_Int(member_, editor_.Step_Value(member_, value(), steps)); }

    void Show(const C& config, const CFG_Enabling& rules)
    {
        // The result is used without a null check, so each member given to Spin needs an integer
        // field description.
        const Int_Field_Description* field = Find_Int_Field(member_);
        const bool threshold = member_ == &C::RPM_Sensitiv;
        const int value = config.*member_;
        // The threshold is held in 0.01 V, so 250 becomes 2.5 and is shown with two decimals.
        shown_ = threshold ? Decimal_Text(value / 100.0, 2, true) : QString::number(value);
        // Blocked so that setRange and setValue send nothing back while the record is being shown.
        const QSignalBlocker blocker(this);
        // The threshold spin is enabled only when the enabling rules allow it, and every spin only
        // while its parameter code is unlocked in the editor.
        setEnabled((!threshold || rules.RPM_Threshold) && editor_.Code_Unlocked(Parameter_Code_Of(member_)));
        // The injector count's upper bound comes from the editor instead of the field table.
        setRange(field->Min, member_ == &C::Inject_Num ? editor_.Inject_Num_Limit() : field->Max);
        setValue(value);
        // textFromValue also returns shown_, so the box keeps the formatted text and does not fall
        // back to the plain integer.
        lineEdit()->setText(shown_);
        setAccessibleName(shown_);
    }

protected:
    // Before the first Show, shown_ is empty and the plain number is shown.
    QString textFromValue(int value) const override { return shown_.isEmpty() ? QString::number(value) : shown_; }

private:
    CFG_Editor& editor_;
    int C::*member_;
    QString shown_;
};

// CustomizeWindowHint together with WindowTitleHint leaves only a title bar, with no close button,
// on a window that stays on top.
TForm_SBS::TForm_SBS(Step_Wizard& wizard, CFG_Editor& editor, const Live_Data_Record& live, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint),
      wizard_(wizard),
      editor_(editor),
      live_(live)
{
    setObjectName(QStringLiteral("TForm_SBS"));
    setFixedSize(Client_Width, Client_Height);
    // Build must come before Apply_Texts, which walks captions_ and uses the buttons that Build
    // creates.
    Build();
    Apply_Texts();
    connect(&wizard_, &Step_Wizard::Changed, this, &TForm_SBS::Refresh);
    connect(&wizard_, &Step_Wizard::Status_Changed, this, &TForm_SBS::Refresh_Status);
    connect(&wizard_, &Step_Wizard::Load_Fields, this, &TForm_SBS::Wizard_Load_Fields);
    connect(&wizard_, &Step_Wizard::Close_Requested, this, &QDialog::hide);
    // Whoever edits the record, the fields follow.
    for (auto changed : {&CFG_Editor::Value_Edited, &CFG_Editor::Lock_Changed})
        connect(&editor_, changed, this, [this]() {
            // Redraws only while the wizard is open; opening it loads the fields anyway.
            if (wizard_.Wizard_Open())
                Show_Fields();
        });
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
    // Hides every page except the wizard's current one before the window is first shown.
    Refresh();
}

TForm_SBS::~TForm_SBS() = default;

// ---------------------------------------------------------------- controls

QGroupBox* TForm_SBS::Box(QWidget* parent, const char* name, const char* key, const QRect& geometry)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    // Each box is recorded as a Title caption, so Apply_Texts sets its title from the key.
    captions_.push_back({box, key, Caption_Kind::Title});
    return box;
}

QGroupBox* TForm_SBS::Page(int step, const char* name, const char* key, int width, int height)
{
    // Pages are centred in the area above the buttons; page 1, at 380 by 150, sits at (22, 83).
    QGroupBox* box =
        Box(Panel_SBS, name, key, QRect((Client_Width - width) / 2, (Area_Height - height) / 2, width, height));
    box->hide();
    // Page for step n goes to slot n - 1; Build sizes pages_ to Last_Page first, so step must be
    // 1..8.
    pages_[size_t(step - 1)] = box;
    return box;
}

QLabel* TForm_SBS::Label(QWidget* parent, const char* name, const char* key, const QRect& geometry)
{
    QLabel* label = Make_Label(parent, name, geometry);
    // A null key keeps the label out of captions_; those labels get their text from Show_Labels or
    // Refresh.
    if (key)
        captions_.push_back({label, key, Caption_Kind::Label});
    return label;
}

QPushButton* TForm_SBS::Button(QWidget* parent, const char* name, const char* key, const QRect& geometry)
{
    QPushButton* button = Make_Button(parent, name, geometry);
    if (key)
        captions_.push_back({button, key, Caption_Kind::Button});
    return button;
}

QLineEdit* TForm_SBS::Edit(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    // Line edits get their own filter so that Edit_Key sees Enter and the arrow keys; Build skips
    // line edits when it filters the other children.
    edit->installEventFilter(this);
    return edit;
}

QLineEdit* TForm_SBS::Text_Field(QWidget* parent, int row)
{
    const Text_Field_Row& field = Text_Field_Rows[row];
    Label(parent, field.Label, field.Key, field.Label_Rect);
    QLineEdit* edit = Edit(parent, field.Edit, field.Edit_Rect);
    QString C::*member = field.Member;
    // textEdited fires only when the user types, not on setText, so Show_Line in Show_Fields does
    // not feed back into the editor.
    connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
        editor_.Edit_Text(member, text);
        Show_Fields();
    });
    // texts_ lets Show_Fields show each row from the record; car_dependent_ lets Show_Labels
    // disable the row while there is no car number.
    texts_.push_back({edit, member});
    car_dependent_.push_back(edit);
    return edit;
}

QComboBox* TForm_SBS::List(QWidget* parent, const char* name, const QRect& geometry, Option_List list, int entries)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setGeometry(geometry);
    // Only the first entries of the option list are offered; Show_Fields still shows a stored
    // value that lies beyond them.
    combo->addItems(Option_Texts(list).mid(0, entries));
    // activated fires only on a user choice. A choice equal to the stored text leaves the record
    // alone, but the fields are redrawn either way.
    connect(combo, &QComboBox::activated, this, [this, combo, list](int index) {
        const QString text = combo->itemText(index);
        if (text != wizard_.Config().*Option_Field_Of(list).Member)
            editor_.Edit_List(list, text);
        Show_Fields();
    });
    return combo;
}

TForm_SBS::Field_Spin* TForm_SBS::Spin(QWidget* parent, const char* name, const char* edit_name,
                                       const QRect& geometry, int Configuration_Class::*member)
{
    auto* spin = new Field_Spin(parent, editor_, member);
    spin->setObjectName(QLatin1String(name));
    spin->Edit()->setObjectName(QLatin1String(edit_name));
    spin->setGeometry(geometry);
    // Show_Fields walks spins_ and passes each spin the record and the enabling rules.
    spins_.push_back(spin);
    return spin;
}

// ---------------------------------------------------------------- pages

void TForm_SBS::Build()
{
    Panel_SBS = new QWidget(this);
    Panel_SBS->setObjectName(QStringLiteral("Panel_SBS"));
    Panel_SBS->setGeometry(0, 0, Client_Width, Area_Height);
    // The Build_ calls below fill pages_ by step through Page, so each of the eight slots holds a
    // page before Refresh reads it.
    pages_.assign(Step_Wizard::Last_Page, nullptr);
    Build_Connect_Page();
    Build_Car_Page();
    Build_Owner_Page();
    Build_Config_Page();
    Build_RPM_Page();
    Build_Petrol_Page();
    Build_Gas_Page();
    Build_ACB_Page();
    Build_Buttons();
    // The window sees the keys first, whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        if (!qobject_cast<QLineEdit*>(child))
            child->installEventFilter(this);
}

void TForm_SBS::Build_Connect_Page()
{
    QGroupBox* page = Page(1, "GroupBox_SBS_Connect", "GroupBox_SBS_Connect", 380, 150);
    Label(page, "Label_SBS_Prompt_Connect", "Label_SBS_Prompt_Connect", QRect(12, 28, 200, 20));
    Panel_SBS_ConnectStatus = Make_Value_Panel(page, "Panel_SBS_ConnectStatus", QRect(220, 24, 148, 28));
    Label(page, "Label_SBS_Prompt_Engine", "Label_SBS_Prompt_Engine", QRect(12, 88, 200, 20));
    Panel_SBS_EngineStatus = Make_Value_Panel(page, "Panel_SBS_EngineStatus", QRect(220, 84, 148, 28));
}

void TForm_SBS::Build_Car_Page()
{
    QGroupBox* car = Page(2, "GroupBox_SBS_Car", "GroupBox_CFG_Car", 400, 290);
    Label(car, "Label_SBS_Car_Num", "Label_CFG_Car_Num", QRect(12, 26, 120, 20));
    Edit_SBS_Car_Num = Edit(car, "Edit_SBS_Car_Num", QRect(140, 24, 100, 22));
    // Uses the same length that Show_Fields cuts the file name to.
    Edit_SBS_Car_Num->setMaxLength(Car_Num_Max_Length);
    // Typing goes to Car_Num_Edited, where the editor decides which number is kept.
    connect(Edit_SBS_Car_Num, &QLineEdit::textEdited, this, [this]() { Car_Num_Edited(); });
    Label_SBS_Car_File = Label(car, "Label_SBS_Car_File", nullptr, QRect(250, 26, 140, 20));
    QLineEdit* model = Text_Field(car, 0);
    QLineEdit* engine = Text_Field(car, 1);
    Label_SBS_Car_Injectors = Label(car, "Label_SBS_Car_Injectors", nullptr, QRect(12, 114, 370, 20));
    QGroupBox* dates = Box(car, "GroupBox_SBS_Car_Date", "GroupBox_CFG_Car_Date", QRect(8, 142, 384, 138));
    Label_SBS_Car_Date_Current = Label(dates, "Label_SBS_Car_Date_Current", nullptr, QRect(12, 24, 360, 20));
    Label_SBS_Car_Date_Save = Label(dates, "Label_SBS_Car_Date_Save", nullptr, QRect(12, 52, 360, 20));
    QLineEdit* mounting = Text_Field(dates, 2);
    // The order of car_fields_ is the order that Enter and the arrow keys follow in Edit_Key; its
    // last entry is where Up lands on page 2.
    car_fields_ = {Edit_SBS_Car_Num, model, engine, mounting};
}

void TForm_SBS::Build_Owner_Page()
{
    QGroupBox* info = Page(3, "GroupBox_SBS_Information", "Information", 400, 290);
    QGroupBox* owner = Box(info, "GroupBox_SBS_Owner", "GroupBox_CFG_Owner", QRect(8, 20, 384, 120));
    // The owner fields, in the order Edit_Key and Window_Key walk them.
    owner_fields_ = {Text_Field(owner, 3), Text_Field(owner, 4), Text_Field(owner, 5)};
    QGroupBox* comments = Box(info, "GroupBox_SBS_Comments", "GroupBox_CFG_Comments", QRect(8, 146, 384, 136));
    Memo_SBS_Comments = new QPlainTextEdit(comments);
    Memo_SBS_Comments->setObjectName(QStringLiteral("Memo_SBS_Comments"));
    Memo_SBS_Comments->setGeometry(8, 20, 368, 108);
    Memo_SBS_Comments->installEventFilter(this);
    connect(Memo_SBS_Comments, &QPlainTextEdit::textChanged, this, [this]() {
        // showing_ keeps setPlainText in Show_Fields from writing the shown text back into the
        // record.
        if (!showing_)
            editor_.Edit_Text(&C::Car_Comments, Comments_Stored(Memo_SBS_Comments->toPlainText()));
    });
    car_dependent_.push_back(Memo_SBS_Comments);
}

void TForm_SBS::Build_Config_Page()
{
    QGroupBox* config = Page(4, "GroupBox_SBS_Config", "GroupBox_SBS_Config", 360, 140);
    Label(config, "Label_SBS_CFG", "Label_SBS_CFG", QRect(12, 30, 336, 40))->setWordWrap(true);
    QPushButton* load = Button(config, "Button_SBS_Load_CFG", "Button_SBS_Load_CFG", QRect(90, 84, 180, 30));
    connect(load, &QPushButton::clicked, this, [this]() { wizard_.Load_Base_Configuration(); });
}

void TForm_SBS::Build_RPM_Page()
{
    QGroupBox* rpm = Page(5, "GroupBox_SBS_RPM", "GroupBox_CFG_RPM_Source", 380, 230);
    Label(rpm, "Label_SBS_RPM_Prompt", "Label_SBS_RPM_Prompt", QRect(12, 24, 356, 20));
    Label(rpm, "Label_SBS_RPM_Source", "Label_CFG_RPM_Source", QRect(12, 56, 200, 20));
    Label_SBS_RPM_Current = Make_Value_Panel(rpm, "Label_SBS_RPM_Current", QRect(240, 52, 120, 26));
    Label(rpm, "Label_SBS_RPM_Prescaler", "Label_CFG_RPM_Prescaler", QRect(12, 96, 200, 20));
    // The six prescalers of the list.
    ComboBox_SBS_RPM_Divider =
        List(rpm, "ComboBox_SBS_RPM_Divider", QRect(240, 92, 120, 26), Option_List::RPM_Divider, 6);
    Label(rpm, "Label_SBS_RPM_Sensitiv", "Label_CFG_RPM_Sensitiv", QRect(12, 136, 200, 20));
    Spin(rpm, "UpDown_SBS_RPM_Sensitiv", "Edit_SBS_RPM_Sensitiv", QRect(240, 132, 120, 26), &C::RPM_Sensitiv);
    QPushButton* scaler =
        Button(rpm, "Button_SBS_RPM_Scaler", "Button_CFG_RPM_Scaler_Sensitiv", QRect(90, 180, 200, 30));
    // The scaler search does not run here; the click is passed on as Scaler_Requested.
    connect(scaler, &QPushButton::clicked, this, &TForm_SBS::Scaler_Requested);
}

void TForm_SBS::Build_Petrol_Page()
{
    QGroupBox* petrol = Page(6, "GroupBox_SBS_Petrol_Injection", "GroupBox_CFG_Petrol_Injection", 360, 200);
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(petrol);
        radio->setObjectName(QLatin1String(Radio_Rows[i].Radio));
        // Rows are 32 pixels apart: radio i sits at y 28 + 32 i, and its caption one pixel lower.
        radio->setGeometry(16, 28 + 32 * i, 22, 22);
        QLabel* label = Label(petrol, Radio_Rows[i].Label, Radio_Rows[i].Key, QRect(44, 29 + 32 * i, 300, 20));
        // A click on the caption chooses its radio button.
        label->installEventFilter(this);
        // The property links the label to its radio for the mouse-release branch in eventFilter.
        label->setProperty("sbs_radio", QVariant::fromValue<QObject*>(radio));
        connect(radio, &QRadioButton::clicked, this, [this, i]() {
            // The mode is changed through the editor; Show_Fields then checks the radio for the
            // record's mode, which may differ from the one clicked.
            editor_.Edit_Injection_Mode(Injection_Mode(i));
            Show_Fields();
        });
        radios_[i] = radio;
        radio_labels_[i] = label;
    }
    Button_SBS_Inject_Detect =
        Button(petrol, "Button_SBS_Inject_Detect", "Button_Inject_Detect", QRect(90, 140, 180, 30));
    // Checkable so that it stays down while detection runs; Inject_Detect_Closed releases it.
    Button_SBS_Inject_Detect->setCheckable(true);
    connect(Button_SBS_Inject_Detect, &QPushButton::clicked, this, &TForm_SBS::Inject_Detect_Toggled);
}

void TForm_SBS::Build_Gas_Page()
{
    QGroupBox* gas = Page(7, "GroupBox_SBS_Gas_Injectors", "GroupBox_CFG_Gas_Injectors", 380, 150);
    Label(gas, "Label_SBS_Inject_Type", "Label_CFG_Inject_Type", QRect(12, 30, 140, 20));
    // Only the first injector type ("ANOTHER" is not offered).
    ComboBox_SBS_Inject_Type =
        List(gas, "ComboBox_SBS_Inject_Type", QRect(150, 26, 220, 26), Option_List::Inject_Type, 1);
    Label(gas, "Label_SBS_Inject_Number", "Label_CFG_Inject_Number", QRect(12, 80, 140, 20));
    Spin(gas, "UpDown_SBS_Inject_Num", "Edit_SBS_Inject_Num", QRect(150, 76, 80, 26), &C::Inject_Num);
}

void TForm_SBS::Build_ACB_Page()
{
    QGroupBox* acb = Page(8, "GroupBox_SBS_ACB", "GroupBox_SBS_ACB", 380, 230);
    Label(acb, "Label_SBS_ACB", "Label_SBS_ACB", QRect(12, 28, 356, 20));
    Button_SBS_Start_ACB = Button(acb, "Button_SBS_Start_ACB", "Button_SBS_Start_ACB", QRect(90, 64, 200, 34));
    connect(Button_SBS_Start_ACB, &QPushButton::clicked, this, [this]() { wizard_.Run_Autocalibration(); });
    // No key: Refresh fills this label with either the countdown or the support text.
    Label_SBS_About_Technic = Label(acb, "Label_SBS_About_Technic", nullptr, QRect(12, 110, 356, 110));
    Label_SBS_About_Technic->setWordWrap(true);
    Label_SBS_About_Technic->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void TForm_SBS::Build_Buttons()
{
    Button_SBS_Back = Make_Button(this, "Button_SBS_Back", QRect(12, 325, 120, 28));
    Button_SBS_Next = Make_Button(this, "Button_SBS_Next", QRect(152, 325, 120, 28));
    Button_SBS_Cancel = Make_Button(this, "Button_SBS_Cancel", QRect(293, 325, 120, 28));
    // Both start disabled; Refresh sets them from the wizard.
    Button_SBS_Back->setEnabled(false);
    Button_SBS_Next->setEnabled(false);
    // Back and Next go straight to the wizard, which checks its own enable rules and emits
    // Changed.
    connect(Button_SBS_Back, &QPushButton::clicked, &wizard_, &Step_Wizard::Back);
    connect(Button_SBS_Next, &QPushButton::clicked, &wizard_, &Step_Wizard::Next);
    // Cancel only hides; hideEvent then closes the wizard.
    connect(Button_SBS_Cancel, &QPushButton::clicked, this, &QDialog::hide);
}

// ---------------------------------------------------------------- texts and state

void TForm_SBS::Apply_Texts()
{
    setWindowTitle(Menu_Text(QStringLiteral("Form_SBS")));
    Button_Text(Button_SBS_Back, QStringLiteral("< ") + Text("Back"));
    Button_Text(Button_SBS_Next, Text("Next") + QStringLiteral(" >"));
    Button_Text(Button_SBS_Cancel, Text("Cancel"));
    // Each entry is cast back according to its kind, so the kind recorded must match the widget's
    // type.
    for (const Caption_Entry& caption : captions_) {
        const QString text = Text(QLatin1String(caption.Key));
        switch (caption.Kind) {
        case Caption_Kind::Title:
            static_cast<QGroupBox*>(caption.Control)->setTitle(text);
            caption.Control->setAccessibleName(text);
            break;
        case Caption_Kind::Label: Show_Text(static_cast<QLabel*>(caption.Control), text); break;
        case Caption_Kind::Button: Button_Text(static_cast<QAbstractButton*>(caption.Control), text); break;
        }
    }
    // The current date, in the system's short format, is set only when the texts are applied, not
    // on each refresh.
    Show_Text(Label_SBS_Car_Date_Current, Text("Label_CFG_Car_Date_Current") + QStringLiteral(" : ")
                                              + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    for (int i = 0; i < 3; ++i)
        radios_[i]->setAccessibleName(radio_labels_[i]->text());
    // Both refreshes build their strings from Text, so they follow the texts.
    Refresh_Status();
    Refresh();
}

void TForm_SBS::Refresh_Status()
{
    // The connection panel shows the link's state, as the main window's does.
    const Panel_State& link = wizard_.Connect_Panel();
    // An invalid panel background falls back to red.
    const QColor back = link.background.isValid() ? link.background : QColor(Qt::red);
    Show_Text(Panel_SBS_ConnectStatus, link.caption);
    Paint(Panel_SBS_ConnectStatus, back, link.text);
    // Without a link, the engine panel shows engine off in the link panel's colours.
    if (!wizard_.Link_Up()) {
        Show_Text(Panel_SBS_EngineStatus, Text("Error_Engine_off"));
        Paint(Panel_SBS_EngineStatus, back, link.text);
    } else if (wizard_.Engine_On()) {
        Show_Text(Panel_SBS_EngineStatus, Text("Error_Engine_on"));
        Paint(Panel_SBS_EngineStatus, QColor(0, 255, 0), QColor(0, 0, 255));
    } else {
        Show_Text(Panel_SBS_EngineStatus, Text("Error_Engine_off"));
        Paint(Panel_SBS_EngineStatus, QColor(255, 0, 0), Qt::white);
    }
}

void TForm_SBS::Refresh()
{
    const int step = wizard_.Wizard_Step();
    // Only the page whose number matches the wizard's step is visible.
    for (int i = 0; i < int(pages_.size()); ++i)
        pages_[size_t(i)]->setVisible(i + 1 == step);
    Button_SBS_Back->setEnabled(wizard_.Back_Enabled());
    Button_SBS_Next->setEnabled(wizard_.Next_Enabled());
    const bool waiting = wizard_.Final_Wait();
    Button_SBS_Cancel->setEnabled(!waiting);
    Button_SBS_Start_ACB->setEnabled(!waiting);
    if (waiting) {
        // Example: with the count at 3, the label shows the wait text, a line break, then "3" and
        // the long seconds unit.
        Show_Text(Label_SBS_About_Technic, Text("Label_SBS_ACB_Wait") + QStringLiteral("\n\r")
                                               + QString::number(wizard_.Wizard_Countdown()) + QLatin1Char(' ')
                                               + Text("Dim_Sec_Long"));
    } else {
        // The technical-support text of the About tab.
        const Settings_Class& settings = wizard_.Settings();
        // Text is passed as the lookup, so the support text follows the current language.
        const About_Texts about = About_Box_Texts(settings.About, settings.Program_Name(), settings.Is_Ambrisol(),
                                                  Language().Is_English(), [](const QString& key) { return Text(key); });
        Show_Text(Label_SBS_About_Technic, about.Technic);
    }
}

void TForm_SBS::Wizard_Load_Fields() { Show_Fields(); }

void TForm_SBS::Show_Fields()
{
    const C& config = wizard_.Config();
    showing_ = true;
    // The car number box shows the current file name without its extension, cut to the box's
    // length, not a field of the record.
    Show_Line(Edit_SBS_Car_Num, Strip_Extension(wizard_.Settings().CFG_File_Name).left(Car_Num_Max_Length));
    for (const Text_Binding& text : texts_)
        Show_Line(text.Edit, config.*text.Member);
    // Not while it is written in: the stored form may differ from the typed one.
    if (!Memo_SBS_Comments->hasFocus() && Memo_SBS_Comments->toPlainText() != Comments_Shown(config.Car_Comments))
        Memo_SBS_Comments->setPlainText(Comments_Shown(config.Car_Comments));
    for (auto [combo, stored] : {std::pair{ComboBox_SBS_RPM_Divider, config.RPM_Divider},
                                 std::pair{ComboBox_SBS_Inject_Type, config.Inject_Type}}) {
        // The stored text stays, also when it is not offered: it is shown,
        // not added to the entries.
        const QSignalBlocker blocker(combo);
        const int at = combo->findText(stored);
        // Missing from the entries: the combo becomes editable with a read-only line, index -1
        // clears the choice and setEditText shows the stored text. When the text is found, editing
        // is switched off again.
        combo->setEditable(at < 0);
        combo->setCurrentIndex(at);
        if (at < 0) {
            combo->lineEdit()->setReadOnly(true);
            combo->setEditText(stored);
        }
        // Set after the index or edit text, so it reads what is shown.
        combo->setAccessibleName(combo->currentText());
    }
    // The rules also take the live error bits, so the temperature sensor's state can change which
    // spins are enabled.
    const CFG_Enabling rules = Enabling_Rules(config, Temperature_Sensor_Valid(live_.Errors));
    for (Field_Spin* spin : spins_)
        spin->Show(config, rules);
    // Injection_Mode_Of must give 0..2, since it indexes the three radios.
    radios_[int(Injection_Mode_Of(config))]->setChecked(true);
    // Cleared before Show_Labels, which sets no edit or memo text.
    showing_ = false;
    Show_Labels();
}

void TForm_SBS::Show_Labels()
{
    const C& config = wizard_.Config();
    // The status follows the number in the box, not a field of the record.
    const CFG_File_Status status = editor_.File_Status(Edit_SBS_Car_Num->text());
    Label_SBS_Car_File->setVisible(status != CFG_File_Status::Hidden);
    if (status != CFG_File_Status::Hidden) {
        Show_Text(Label_SBS_Car_File, Text(QLatin1String(File_Status_Key(status))));
        Set_Text_Colour(Label_SBS_Car_File, QColor(QRgb(File_Status_Colour(status))));
    }
    Show_Text(Label_SBS_Car_Injectors, Caption_Text(QStringLiteral("Label_CFG_Car_Injectors"), QStringLiteral("Injectors"))
                                           + QStringLiteral(" : ") + config.Inject_Type);
    Show_Text(Label_SBS_Car_Date_Save, Text("Label_CFG_Car_Date_Save") + QStringLiteral(" : ") + config.Date_Save);
    // The other fields of pages 2 and 3 only with a car number.
    const bool with_number = !Edit_SBS_Car_Num->text().isEmpty();
    for (QWidget* w : car_dependent_)
        w->setEnabled(with_number);
}

void TForm_SBS::Car_Num_Edited()
{
    const QString typed = Edit_SBS_Car_Num->text();
    const QString kept = editor_.Edit_Car_Num(typed);
    // The editor's rule may have cut or changed it.
    if (kept != typed) {
        const int at = Edit_SBS_Car_Num->cursorPosition();
        Edit_SBS_Car_Num->setText(kept);
        // The cursor stays where it was, limited to the new length: at 6 in a text cut to 5
        // characters, it goes to 5.
        Edit_SBS_Car_Num->setCursorPosition(qMin(at, int(kept.size())));
    }
    Show_Fields();
}

void TForm_SBS::Show_RPM()
{
    // The live speed is shown only while the wizard is open.
    if (wizard_.Wizard_Open())
        Show_Text(Label_SBS_RPM_Current, QString::number(live_.RPM));
}

void TForm_SBS::Inject_Detect_Closed() { Button_SBS_Inject_Detect->setChecked(false); }

void TForm_SBS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent also runs when the window is hidden and shown again; the open check keeps texts,
    // page and fields from being reset then.
    if (!wizard_.Wizard_Open()) {
        Apply_Texts();
        wizard_.Open();
        // When the link and the engine are both up, Open emits no Status_Changed, so the panels
        // are refreshed here.
        Refresh_Status();
        Wizard_Load_Fields();
    }
}

void TForm_SBS::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A window that is hidden only to be shown again (its owner's flags
    // changed) stays open: the wizard closes when it is still hidden once
    // the events are handled.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (!isVisible())
                wizard_.Close();
        },
        Qt::QueuedConnection);
}

// reject only hides; hideEvent then decides whether the wizard closes.
void TForm_SBS::reject() { hide(); }

void TForm_SBS::Focus_Field(QWidget* field)
{
    // A disabled field is not focused; the focus stays where it was.
    if (field && field->isEnabled())
        field->setFocus();
}

bool TForm_SBS::Edit_Key(QLineEdit* edit, int key)
{
    // The edit is looked up in the car list and then in the owner list; an edit in neither gives
    // false.
    for (const auto* fields : {&car_fields_, &owner_fields_}) {
        const auto it = std::find(fields->begin(), fields->end(), edit);
        if (it == fields->end())
            continue;
        const size_t at = size_t(it - fields->begin());
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            // Enter and Down focus the next enabled field after this one; on the last field
            // nothing moves, but the key is still taken.
            for (size_t k = at + 1; k < fields->size(); ++k)
                if ((*fields)[k]->isEnabled()) {
                    (*fields)[k]->setFocus();
                    break;
                }
            return true;
        case Qt::Key_Up:
            // k-- > 0 walks from at - 1 down to 0 without the unsigned index going below zero.
            for (size_t k = at; k-- > 0;)
                if ((*fields)[k]->isEnabled()) {
                    (*fields)[k]->setFocus();
                    break;
                }
            return true;
        case Qt::Key_Left:
            // Left and Right turn the page only when the box is empty; in a filled box they move
            // the cursor.
            if (!edit->text().isEmpty())
                return false;
            wizard_.Back();
            return true;
        case Qt::Key_Right:
            if (!edit->text().isEmpty())
                return false;
            wizard_.Next();
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool TForm_SBS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key that Edit_Key does not handle falls through to QDialog::eventFilter.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            return Edit_Key(edit, key->key()) || QDialog::eventFilter(watched, event);
        // Not while the comments have the focus; elsewhere the window's keys.
        if (watched->isWidgetType() && !qobject_cast<QPlainTextEdit*>(focusWidget())
            && !qobject_cast<QLineEdit*>(focusWidget()) && Window_Key(key->key()))
            return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // A click on the label beside a radio button chooses it.
        if (auto* radio = qobject_cast<QRadioButton*>(watched->property("sbs_radio").value<QObject*>())) {
            if (radio->isEnabled())
                radio->click();
            // The release is taken even when the radio is disabled.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TForm_SBS::Window_Key(int key)
{
    const int step = wizard_.Wizard_Step();
    switch (key) {
    // Left and Right are always taken, even while Back or Next is disabled.
    case Qt::Key_Left: wizard_.Back(); return true;
    case Qt::Key_Right: wizard_.Next(); return true;
    case Qt::Key_Up:
        if (step == 2) {
            // Up on page 2 goes to the mounting date, or to the car number when the date is
            // disabled for lack of a number.
            QWidget* mounting = car_fields_.back();
            Focus_Field(mounting->isEnabled() ? mounting : Edit_SBS_Car_Num);
        } else if (step == 3) {
            Focus_Field(owner_fields_.back());
        }
        return true;
    case Qt::Key_Down:
        // Down goes to the first field of page 2 or page 3; on other pages the key is only taken.
        if (step == 2)
            Focus_Field(Edit_SBS_Car_Num);
        else if (step == 3)
            Focus_Field(owner_fields_.front());
        return true;
    default: return false;
    }
}

void TForm_SBS::keyPressEvent(QKeyEvent* event)
{
    QWidget* focus = focusWidget();
    const bool editing = qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
    // Keys that reach the window itself go through the same Window_Key, unless a text box has the
    // focus.
    if (!editing && Window_Key(event->key()))
        return;
    if (event->key() == Qt::Key_Escape)
        return;   // no border icons: Cancel closes the window
    QDialog::keyPressEvent(event);
}

void Open_Step_Wizard(QDialog* dialog)
{
    // A dialog that is not a TForm_SBS, null included, is ignored.
    if (auto* wizard = qobject_cast<TForm_SBS*>(dialog)) {
        // The first show runs showEvent, which opens the wizard; raise and activateWindow bring a
        // window that is already shown to the front.
        wizard->show();
        wizard->raise();
        wizard->activateWindow();
    }
}
