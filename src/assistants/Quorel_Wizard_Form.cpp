#include "assistants/Quorel_Wizard_Form.h"

#include "assistants/Quorel_Wizard.h"
#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "widgets/Quorel_Make_Controls_Form.h"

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
#include <QSpinBox>

namespace {

constexpr int Client_Width = 425, Client_Height = 361, Area_Height = 317;

void Show_Text(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

void Caption(QAbstractButton* button, const QString& text)
{
    button->setText(text);
    button->setAccessibleName(text);
}

// An up-down whose steps are the Configuration page control's: a step is
// handed to that control, and the value and text come back from it.
class Mirror_Spin : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;
    QLineEdit* Edit() const { return lineEdit(); }
    std::function<void(int)> On_Step;
    QString Shown;
    void stepBy(int steps) override
    {
        if (On_Step)
            On_Step(steps);
    }

protected:
    QString textFromValue(int value) const override { return Shown.isEmpty() ? QString::number(value) : Shown; }
};

} // namespace

// One wizard control and the Configuration page control it mirrors.
struct TForm_SBS::Mirror
{
    QWidget* Wizard = nullptr;
    const char* Page_Name = "";
    std::function<void(QWidget* page)> Load;   // page -> wizard
};

TForm_SBS::TForm_SBS(Step_Wizard& wizard, const Live_Data_Record& live, QWidget* controls, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint),
      wizard_(wizard),
      live_(live),
      controls_(controls)
{
    setObjectName(QStringLiteral("TForm_SBS"));
    setFixedSize(Client_Width, Client_Height);
    Build();
    Apply_Texts();
    connect(&wizard_, &Step_Wizard::Changed, this, &TForm_SBS::Refresh);
    connect(&wizard_, &Step_Wizard::Status_Changed, this, &TForm_SBS::Refresh_Status);
    connect(&wizard_, &Step_Wizard::Load_Fields, this, &TForm_SBS::Wizard_Load_Fields);
    connect(&wizard_, &Step_Wizard::Close_Requested, this, &QDialog::hide);
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
    Refresh();
}

TForm_SBS::~TForm_SBS() = default;

bool TForm_SBS::Page_Enabled(const QWidget* control) const
{
    // The main window's content is disabled while the wizard shows: what
    // counts is the control's own state below it.
    const QWidget* top = control;
    while (top->parentWidget() && top->parentWidget() != controls_)
        top = top->parentWidget();
    return control->isEnabledTo(const_cast<QWidget*>(top));
}

QWidget* TForm_SBS::Control(const char* name) const
{
    return controls_ ? controls_->findChild<QWidget*>(QLatin1String(name)) : nullptr;
}

QGroupBox* TForm_SBS::Page(int step, const char* name, int width, int height)
{
    auto* box = new QGroupBox(Panel_SBS);
    box->setObjectName(QLatin1String(name));
    box->setGeometry((Client_Width - width) / 2, (Area_Height - height) / 2, width, height);
    box->hide();
    pages_[size_t(step - 1)] = box;
    return box;
}

QLabel* TForm_SBS::Label(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    return Make_Label(parent, name, QRect(x, y, w, h));
}

QLineEdit* TForm_SBS::Edit(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, w, 22);
    edit->installEventFilter(this);
    return edit;
}

void TForm_SBS::Build()
{
    Panel_SBS = new QWidget(this);
    Panel_SBS->setObjectName(QStringLiteral("Panel_SBS"));
    Panel_SBS->setGeometry(0, 0, Client_Width, Area_Height);
    pages_.assign(Step_Wizard::Last_Page, nullptr);

    const auto line_mirror = [this](QLineEdit* edit, const char* page_name) {
        auto m = std::make_unique<Mirror>();
        m->Wizard = edit;
        m->Page_Name = page_name;
        m->Load = [edit](QWidget* page) {
            if (auto* p = qobject_cast<QLineEdit*>(page)) {
                edit->setText(p->text());
                edit->setAccessibleName(p->text());
            }
        };
        connect(edit, &QLineEdit::textEdited, this, [this, edit, page_name](const QString& text) {
            if (auto* p = qobject_cast<QLineEdit*>(Control(page_name))) {
                p->setText(text);
                Q_EMIT p->textEdited(text);
            }
            Copy_Back();
            edit->setAccessibleName(edit->text());
        });
        mirrors_.push_back(std::move(m));
    };

    // 1 connection and engine
    QGroupBox* connect_page = Page(1, "GroupBox_SBS_Connect", 380, 150);
    Label(connect_page, "Label_SBS_Prompt_Connect", 12, 28, 200);
    Panel_SBS_ConnectStatus = Make_Value_Panel(connect_page, "Panel_SBS_ConnectStatus", QRect(220, 24, 148, 28));
    Label(connect_page, "Label_SBS_Prompt_Engine", 12, 88, 200);
    Panel_SBS_EngineStatus = Make_Value_Panel(connect_page, "Panel_SBS_EngineStatus", QRect(220, 84, 148, 28));

    // 2 car and dates
    QGroupBox* car = Page(2, "GroupBox_SBS_Car", 400, 290);
    Label(car, "Label_SBS_Car_Num", 12, 26, 120);
    Edit_SBS_Car_Num = Edit(car, "Edit_SBS_Car_Num", 140, 24, 100);
    Edit_SBS_Car_Num->setMaxLength(8);
    Label_SBS_Car_File = Label(car, "Label_SBS_Car_File", 250, 26, 140);
    Label(car, "Label_SBS_Car_Model", 12, 56, 120);
    QLineEdit* model = Edit(car, "Edit_SBS_Car_Model", 140, 54, 240);
    Label(car, "Label_SBS_Car_Engine", 12, 86, 120);
    QLineEdit* engine = Edit(car, "Edit_SBS_Car_Engine", 140, 84, 240);
    Label_SBS_Car_Injectors = Label(car, "Label_SBS_Car_Injectors", 12, 114, 370);
    auto* dates = new QGroupBox(car);
    dates->setObjectName(QStringLiteral("GroupBox_SBS_Car_Date"));
    dates->setGeometry(8, 142, 384, 138);
    Label_SBS_Car_Date_Current = Label(dates, "Label_SBS_Car_Date_Current", 12, 24, 360);
    Label_SBS_Car_Date_Save = Label(dates, "Label_SBS_Car_Date_Save", 12, 52, 360);
    Label(dates, "Label_SBS_Car_Date_Mounting", 12, 84, 180);
    QLineEdit* mounting = Edit(dates, "Edit_SBS_Car_Date_Mounting", 200, 82, 120);
    connect(Edit_SBS_Car_Num, &QLineEdit::textEdited, this, [this]() { Car_Num_Edited(); });
    {
        auto m = std::make_unique<Mirror>();
        m->Wizard = Edit_SBS_Car_Num;
        m->Page_Name = "Edit_CFG_Car_Num";
        m->Load = [this](QWidget* page) {
            if (auto* p = qobject_cast<QLineEdit*>(page)) {
                Edit_SBS_Car_Num->setText(p->text());
                Edit_SBS_Car_Num->setAccessibleName(p->text());
            }
        };
        mirrors_.push_back(std::move(m));
    }
    line_mirror(model, "Edit_CFG_Car_Model");
    line_mirror(engine, "Edit_CFG_Car_Engine");
    line_mirror(mounting, "Edit_CFG_Car_Date_Mounting_set");
    car_fields_ = {Edit_SBS_Car_Num, model, engine, mounting};

    // 3 owner and comments
    QGroupBox* info = Page(3, "GroupBox_SBS_Information", 400, 290);
    auto* owner = new QGroupBox(info);
    owner->setObjectName(QStringLiteral("GroupBox_SBS_Owner"));
    owner->setGeometry(8, 20, 384, 120);
    Label(owner, "Label_SBS_Owner_Name", 12, 26, 110);
    QLineEdit* name = Edit(owner, "Edit_SBS_Owner_Name", 126, 24, 248);
    Label(owner, "Label_SBS_Owner_Phone", 12, 56, 110);
    QLineEdit* phone = Edit(owner, "Edit_SBS_Owner_Phone", 126, 54, 248);
    Label(owner, "Label_SBS_Owner_Address", 12, 86, 110);
    QLineEdit* address = Edit(owner, "Edit_SBS_Owner_Address", 126, 84, 248);
    line_mirror(name, "Edit_CFG_Owner_Name");
    line_mirror(phone, "Edit_CFG_Owner_Phone");
    line_mirror(address, "Edit_CFG_Owner_Address");
    owner_fields_ = {name, phone, address};
    auto* comments = new QGroupBox(info);
    comments->setObjectName(QStringLiteral("GroupBox_SBS_Comments"));
    comments->setGeometry(8, 146, 384, 136);
    Memo_SBS_Comments = new QPlainTextEdit(comments);
    Memo_SBS_Comments->setObjectName(QStringLiteral("Memo_SBS_Comments"));
    Memo_SBS_Comments->setGeometry(8, 20, 368, 108);
    Memo_SBS_Comments->installEventFilter(this);
    connect(Memo_SBS_Comments, &QPlainTextEdit::textChanged, this, [this]() {
        if (copying_)
            return;
        if (auto* p = qobject_cast<QPlainTextEdit*>(Control("Memo_CFG_Comments")))
            if (p->toPlainText() != Memo_SBS_Comments->toPlainText())
                p->setPlainText(Memo_SBS_Comments->toPlainText());
    });
    {
        auto m = std::make_unique<Mirror>();
        m->Wizard = Memo_SBS_Comments;
        m->Page_Name = "Memo_CFG_Comments";
        m->Load = [this](QWidget* page) {
            if (auto* p = qobject_cast<QPlainTextEdit*>(page))
                if (p->toPlainText() != Memo_SBS_Comments->toPlainText())
                    Memo_SBS_Comments->setPlainText(p->toPlainText());
        };
        mirrors_.push_back(std::move(m));
    }
    car_dependent_ = {model, engine, mounting, name, phone, address, Memo_SBS_Comments};

    // 4 base configuration
    QGroupBox* config = Page(4, "GroupBox_SBS_Config", 360, 140);
    Label(config, "Label_SBS_CFG", 12, 30, 336, 40)->setWordWrap(true);
    QPushButton* load = Make_Button(config, "Button_SBS_Load_CFG", QRect(90, 84, 180, 30));
    connect(load, &QPushButton::clicked, this, [this]() { wizard_.Load_Base_Configuration(); });

    // 5 RPM signal
    QGroupBox* rpm = Page(5, "GroupBox_SBS_RPM", 380, 230);
    Label(rpm, "Label_SBS_RPM_Prompt", 12, 24, 356);
    Label(rpm, "Label_SBS_RPM_Source", 12, 56, 200);
    Label_SBS_RPM_Current = Make_Value_Panel(rpm, "Label_SBS_RPM_Current", QRect(240, 52, 120, 26));
    Label(rpm, "Label_SBS_RPM_Prescaler", 12, 96, 200);
    auto* divider = new QComboBox(rpm);
    divider->setObjectName(QStringLiteral("ComboBox_SBS_RPM_Divider"));
    divider->setGeometry(240, 92, 120, 26);
    Label(rpm, "Label_SBS_RPM_Sensitiv", 12, 136, 200);
    auto* sensitiv = new Mirror_Spin(rpm);
    sensitiv->setObjectName(QStringLiteral("UpDown_SBS_RPM_Sensitiv"));
    sensitiv->Edit()->setObjectName(QStringLiteral("Edit_SBS_RPM_Sensitiv"));
    sensitiv->Edit()->setReadOnly(true);
    sensitiv->setGeometry(240, 132, 120, 26);
    QPushButton* scaler = Make_Button(rpm, "Button_SBS_RPM_Scaler", QRect(90, 180, 200, 30));
    connect(scaler, &QPushButton::clicked, this, [this]() {
        if (Open_Scaler)
            Open_Scaler();
    });
    connect(divider, &QComboBox::activated, this, [this, divider](int index) {
        if (auto* p = qobject_cast<QComboBox*>(Control("ComboBox_CFG_RPM_Divider"))) {
            const int at = p->findText(divider->itemText(index));
            if (at >= 0) {
                p->setCurrentIndex(at);
                Q_EMIT p->activated(at);
            }
        }
        Copy_Back();
    });
    const auto combo_mirror = [this](QComboBox* combo, const char* page_name, int entries) {
        auto m = std::make_unique<Mirror>();
        m->Wizard = combo;
        m->Page_Name = page_name;
        m->Load = [combo, entries](QWidget* page) {
            auto* p = qobject_cast<QComboBox*>(page);
            if (!p)
                return;
            combo->clear();
            for (int i = 0; i < qMin(entries, p->count()); ++i)
                combo->addItem(p->itemText(i));
            // The entered text stays, also when it is not offered: it is
            // shown, not added to the entries.
            const int at = combo->findText(p->currentText());
            combo->setEditable(at < 0);
            if (at >= 0) {
                combo->setCurrentIndex(at);
            } else {
                combo->lineEdit()->setReadOnly(true);
                combo->setCurrentIndex(-1);
                combo->setEditText(p->currentText());
            }
            combo->setAccessibleName(combo->currentText());
        };
        mirrors_.push_back(std::move(m));
    };
    combo_mirror(divider, "ComboBox_CFG_RPM_Divider", 6);
    const auto spin_mirror = [this](Mirror_Spin* spin, const char* page_name) {
        spin->On_Step = [this, page_name](int steps) {
            if (auto* p = qobject_cast<QSpinBox*>(Control(page_name)))
                p->stepBy(steps);
            Copy_Back();
        };
        auto m = std::make_unique<Mirror>();
        m->Wizard = spin;
        m->Page_Name = page_name;
        m->Load = [this, spin](QWidget* page) {
            auto* p = qobject_cast<QSpinBox*>(page);
            if (!p)
                return;
            spin->setEnabled(Page_Enabled(p));
            spin->Shown = p->text();
            spin->setRange(p->minimum(), p->maximum());
            spin->setValue(p->value());
            spin->Edit()->setText(p->text());
            spin->setAccessibleName(p->text());
        };
        mirrors_.push_back(std::move(m));
    };
    spin_mirror(sensitiv, "UpDown_CFG_RPM_Sensitiv");

    // 6 petrol injection
    QGroupBox* petrol = Page(6, "GroupBox_SBS_Petrol_Injection", 360, 200);
    const char* radios[3][3] = {
        {"RadioButton_SBS_SequentInjection", "Label_SBS_SequentInjection", "RadioButton_CFG_SequentInjection"},
        {"RadioButton_SBS_NoSequentInjection", "Label_SBS_NoSequentInjection", "RadioButton_CFG_NoSequentInjection"},
        {"RadioButton_SBS_MonoInjection", "Label_SBS_MonoInjection", "RadioButton_CFG_MonoInjection"}};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(petrol);
        radio->setObjectName(QLatin1String(radios[i][0]));
        radio->setGeometry(16, 28 + 32 * i, 22, 22);
        QLabel* label = Label(petrol, radios[i][1], 44, 29 + 32 * i, 300);
        label->installEventFilter(this);
        label->setProperty("sbs_radio", QVariant::fromValue<QObject*>(radio));
        const char* page_name = radios[i][2];
        connect(radio, &QRadioButton::clicked, this, [this, page_name]() {
            if (auto* p = qobject_cast<QRadioButton*>(Control(page_name)))
                p->click();
            Copy_Back();
        });
        auto m = std::make_unique<Mirror>();
        m->Wizard = radio;
        m->Page_Name = page_name;
        m->Load = [radio](QWidget* page) {
            if (auto* p = qobject_cast<QRadioButton*>(page))
                radio->setChecked(p->isChecked());
        };
        mirrors_.push_back(std::move(m));
    }
    Button_SBS_Inject_Detect = Make_Button(petrol, "Button_SBS_Inject_Detect", QRect(90, 140, 180, 30));
    Button_SBS_Inject_Detect->setCheckable(true);
    connect(Button_SBS_Inject_Detect, &QPushButton::clicked, this, [this](bool down) {
        if (Inject_Detect)
            Inject_Detect(down);
    });

    // 7 gas injectors
    QGroupBox* gas = Page(7, "GroupBox_SBS_Gas_Injectors", 380, 150);
    Label(gas, "Label_SBS_Inject_Type", 12, 30, 140);
    auto* type = new QComboBox(gas);
    type->setObjectName(QStringLiteral("ComboBox_SBS_Inject_Type"));
    type->setGeometry(150, 26, 220, 26);
    connect(type, &QComboBox::activated, this, [this, type](int index) {
        if (auto* p = qobject_cast<QComboBox*>(Control("ComboBox_CFG_Inject_Type"))) {
            const int at = p->findText(type->itemText(index));
            if (at >= 0) {
                p->setCurrentIndex(at);
                Q_EMIT p->activated(at);
            }
        }
        Copy_Back();
    });
    combo_mirror(type, "ComboBox_CFG_Inject_Type", 1);
    Label(gas, "Label_SBS_Inject_Number", 12, 80, 140);
    auto* number = new Mirror_Spin(gas);
    number->setObjectName(QStringLiteral("UpDown_SBS_Inject_Num"));
    number->Edit()->setObjectName(QStringLiteral("Edit_SBS_Inject_Num"));
    number->Edit()->setReadOnly(true);
    number->setGeometry(150, 76, 80, 26);
    spin_mirror(number, "UpDown_CFG_Inject_Num");

    // 8 auto-calibration
    QGroupBox* acb = Page(8, "GroupBox_SBS_ACB", 380, 230);
    Label(acb, "Label_SBS_ACB", 12, 28, 356);
    Button_SBS_Start_ACB = Make_Button(acb, "Button_SBS_Start_ACB", QRect(90, 64, 200, 34));
    connect(Button_SBS_Start_ACB, &QPushButton::clicked, this, [this]() { wizard_.Run_Autocalibration(); });
    Label_SBS_About_Technic = Label(acb, "Label_SBS_About_Technic", 12, 110, 356, 110);
    Label_SBS_About_Technic->setWordWrap(true);
    Label_SBS_About_Technic->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Button_SBS_Back = Make_Button(this, "Button_SBS_Back", QRect(12, 325, 120, 28));
    Button_SBS_Next = Make_Button(this, "Button_SBS_Next", QRect(152, 325, 120, 28));
    Button_SBS_Cancel = Make_Button(this, "Button_SBS_Cancel", QRect(293, 325, 120, 28));
    Button_SBS_Back->setEnabled(false);
    Button_SBS_Next->setEnabled(false);
    connect(Button_SBS_Back, &QPushButton::clicked, &wizard_, &Step_Wizard::Back);
    connect(Button_SBS_Next, &QPushButton::clicked, &wizard_, &Step_Wizard::Next);
    connect(Button_SBS_Cancel, &QPushButton::clicked, this, &QDialog::hide);
    // The window sees the keys first, whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        if (!qobject_cast<QLineEdit*>(child))
            child->installEventFilter(this);
}

void TForm_SBS::Apply_Texts()
{
    setWindowTitle(Menu_Text(QStringLiteral("Form_SBS")));
    Caption(Button_SBS_Back, QStringLiteral("< ") + Text("Back"));
    Caption(Button_SBS_Next, Text("Next") + QStringLiteral(" >"));
    Caption(Button_SBS_Cancel, Text("Cancel"));
    const auto title = [this](const char* box, const char* key) {
        if (auto* g = findChild<QGroupBox*>(QLatin1String(box))) {
            g->setTitle(Text(QLatin1String(key)));
            g->setAccessibleName(g->title());
        }
    };
    const auto label = [this](const char* name, const char* key) {
        if (auto* l = findChild<QLabel*>(QLatin1String(name)))
            Show_Text(l, Text(QLatin1String(key)));
    };
    const auto button = [this](const char* name, const char* key) {
        if (auto* b = findChild<QAbstractButton*>(QLatin1String(name)))
            Caption(b, Text(QLatin1String(key)));
    };
    title("GroupBox_SBS_Connect", "GroupBox_SBS_Connect");
    label("Label_SBS_Prompt_Connect", "Label_SBS_Prompt_Connect");
    label("Label_SBS_Prompt_Engine", "Label_SBS_Prompt_Engine");
    title("GroupBox_SBS_Car", "GroupBox_CFG_Car");
    label("Label_SBS_Car_Num", "Label_CFG_Car_Num");
    label("Label_SBS_Car_Model", "Label_CFG_Car_Model");
    label("Label_SBS_Car_Engine", "Label_CFG_Car_Engine");
    title("GroupBox_SBS_Car_Date", "GroupBox_CFG_Car_Date");
    Show_Text(Label_SBS_Car_Date_Current, Text("Label_CFG_Car_Date_Current") + QStringLiteral(" : ")
                                              + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    label("Label_SBS_Car_Date_Mounting", "Label_CFG_Car_Date_Mounting");
    title("GroupBox_SBS_Information", "Information");
    title("GroupBox_SBS_Owner", "GroupBox_CFG_Owner");
    label("Label_SBS_Owner_Name", "Label_CFG_Owner_Name");
    label("Label_SBS_Owner_Phone", "Label_CFG_Owner_Phone");
    label("Label_SBS_Owner_Address", "Label_CFG_Owner_Address");
    title("GroupBox_SBS_Comments", "GroupBox_CFG_Comments");
    title("GroupBox_SBS_Config", "GroupBox_SBS_Config");
    label("Label_SBS_CFG", "Label_SBS_CFG");
    button("Button_SBS_Load_CFG", "Button_SBS_Load_CFG");
    title("GroupBox_SBS_RPM", "GroupBox_CFG_RPM_Source");
    label("Label_SBS_RPM_Prompt", "Label_SBS_RPM_Prompt");
    label("Label_SBS_RPM_Source", "Label_CFG_RPM_Source");
    label("Label_SBS_RPM_Prescaler", "Label_CFG_RPM_Prescaler");
    label("Label_SBS_RPM_Sensitiv", "Label_CFG_RPM_Sensitiv");
    button("Button_SBS_RPM_Scaler", "Button_CFG_RPM_Scaler_Sensitiv");
    title("GroupBox_SBS_Petrol_Injection", "GroupBox_CFG_Petrol_Injection");
    label("Label_SBS_SequentInjection", "Label_CFG_SequentInjection");
    label("Label_SBS_NoSequentInjection", "Label_CFG_NoSequentInjection");
    label("Label_SBS_MonoInjection", "Label_CFG_MonoInjection");
    button("Button_SBS_Inject_Detect", "Button_Inject_Detect");
    title("GroupBox_SBS_Gas_Injectors", "GroupBox_CFG_Gas_Injectors");
    label("Label_SBS_Inject_Type", "Label_CFG_Inject_Type");
    label("Label_SBS_Inject_Number", "Label_CFG_Inject_Number");
    title("GroupBox_SBS_ACB", "GroupBox_SBS_ACB");
    label("Label_SBS_ACB", "Label_SBS_ACB");
    button("Button_SBS_Start_ACB", "Button_SBS_Start_ACB");
    for (QRadioButton* radio : findChildren<QRadioButton*>())
        if (auto* l = findChild<QLabel*>(radio->objectName().replace("RadioButton_", "Label_")))
            radio->setAccessibleName(l->text());
    Refresh_Status();
    Refresh();
}

void TForm_SBS::Refresh_Status()
{
    const auto paint = [](QLabel* panel, const QColor& background, const QColor& text) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::WindowText, text);
        panel->setPalette(palette);
    };
    // The connection panel copies the main window's.
    const auto* main_panel = qobject_cast<QLabel*>(Control("Panel_ConnectStatus"));
    QColor back = Qt::red, fore = Qt::white;
    if (main_panel) {
        back = main_panel->palette().color(QPalette::Window);
        fore = main_panel->palette().color(QPalette::WindowText);
    }
    Show_Text(Panel_SBS_ConnectStatus, main_panel ? main_panel->text() : Text("Not_Connect"));
    paint(Panel_SBS_ConnectStatus, back, fore);
    if (!wizard_.Link_Up()) {
        Show_Text(Panel_SBS_EngineStatus, Text("Error_Engine_off"));
        paint(Panel_SBS_EngineStatus, back, fore);
    } else if (wizard_.Engine_On()) {
        Show_Text(Panel_SBS_EngineStatus, Text("Error_Engine_on"));
        paint(Panel_SBS_EngineStatus, QColor(0, 255, 0), QColor(0, 0, 255));
    } else {
        Show_Text(Panel_SBS_EngineStatus, Text("Error_Engine_off"));
        paint(Panel_SBS_EngineStatus, QColor(255, 0, 0), Qt::white);
    }
}

void TForm_SBS::Refresh()
{
    const int step = wizard_.Wizard_Step();
    for (int i = 0; i < int(pages_.size()); ++i)
        pages_[size_t(i)]->setVisible(i + 1 == step);
    Button_SBS_Back->setEnabled(wizard_.Back_Enabled());
    Button_SBS_Next->setEnabled(wizard_.Next_Enabled());
    const bool waiting = wizard_.Final_Wait();
    Button_SBS_Cancel->setEnabled(!waiting);
    Button_SBS_Start_ACB->setEnabled(!waiting);
    if (waiting) {
        Show_Text(Label_SBS_About_Technic, Text("Label_SBS_ACB_Wait") + QStringLiteral("\n\r")
                                               + QString::number(wizard_.Wizard_Countdown()) + QLatin1Char(' ')
                                               + Text("Dim_Sec_Long"));
    } else {
        const auto* technic = qobject_cast<QLabel*>(Control("Label_About_Technic"));
        Show_Text(Label_SBS_About_Technic, technic ? technic->text() : QString());
    }
}

void TForm_SBS::Wizard_Load_Fields()
{
    copying_ = true;
    for (const auto& m : mirrors_)
        if (QWidget* page = Control(m->Page_Name))
            m->Load(page);
    copying_ = false;
    Copy_Back();
}

void TForm_SBS::Copy_Back()
{
    copying_ = true;
    for (const auto& m : mirrors_)
        if (m->Wizard != focusWidget() || qobject_cast<QAbstractButton*>(m->Wizard)
            || qobject_cast<QAbstractSpinBox*>(m->Wizard) || qobject_cast<QComboBox*>(m->Wizard))
            if (QWidget* page = Control(m->Page_Name))
                m->Load(page);
    copying_ = false;
    // The display-only copies.
    if (auto* file = qobject_cast<QLabel*>(Control("Label_CFG_File_Status"))) {
        Show_Text(Label_SBS_Car_File, file->text());
        Label_SBS_Car_File->setStyleSheet(file->styleSheet());
        Label_SBS_Car_File->setPalette(file->palette());
        Label_SBS_Car_File->setVisible(!file->isHidden());
    }
    if (auto* injectors = qobject_cast<QLabel*>(Control("Label_CFG_Car_Injectors")))
        Show_Text(Label_SBS_Car_Injectors, injectors->text());
    if (auto* saved = qobject_cast<QLabel*>(Control("Label_CFG_Car_Date_Save")))
        Show_Text(Label_SBS_Car_Date_Save, saved->text());
    // The other fields of pages 2 and 3 only with a car number.
    const QWidget* page_model = Control("Edit_CFG_Car_Model");
    const bool with_number = page_model ? Page_Enabled(page_model) : !Edit_SBS_Car_Num->text().isEmpty();
    for (QWidget* w : car_dependent_)
        w->setEnabled(with_number);
}

void TForm_SBS::Car_Num_Edited()
{
    if (auto* p = qobject_cast<QLineEdit*>(Control("Edit_CFG_Car_Num"))) {
        const QString typed = Edit_SBS_Car_Num->text();
        p->setText(typed);
        Q_EMIT p->textEdited(typed);
        // The page's rule may have cut or changed it.
        if (p->text() != typed) {
            const int at = Edit_SBS_Car_Num->cursorPosition();
            Edit_SBS_Car_Num->setText(p->text());
            Edit_SBS_Car_Num->setCursorPosition(qMin(at, int(p->text().size())));
        }
    }
    Edit_SBS_Car_Num->setAccessibleName(Edit_SBS_Car_Num->text());
    Copy_Back();
}

void TForm_SBS::Show_RPM()
{
    if (wizard_.Wizard_Open())
        Show_Text(Label_SBS_RPM_Current, QString::number(live_.RPM));
}

void TForm_SBS::Inject_Detect_Closed() { Button_SBS_Inject_Detect->setChecked(false); }

void TForm_SBS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!wizard_.Wizard_Open()) {
        Apply_Texts();
        wizard_.Open();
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

void TForm_SBS::reject() { hide(); }

void TForm_SBS::Focus_Field(QWidget* field)
{
    if (field && field->isEnabled())
        field->setFocus();
}

bool TForm_SBS::Edit_Key(QLineEdit* edit, int key)
{
    for (const auto* fields : {&car_fields_, &owner_fields_}) {
        const auto it = std::find(fields->begin(), fields->end(), edit);
        if (it == fields->end())
            continue;
        const size_t at = size_t(it - fields->begin());
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            for (size_t k = at + 1; k < fields->size(); ++k)
                if ((*fields)[k]->isEnabled()) {
                    (*fields)[k]->setFocus();
                    break;
                }
            return true;
        case Qt::Key_Up:
            for (size_t k = at; k-- > 0;)
                if ((*fields)[k]->isEnabled()) {
                    (*fields)[k]->setFocus();
                    break;
                }
            return true;
        case Qt::Key_Left:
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
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TForm_SBS::Window_Key(int key)
{
    const int step = wizard_.Wizard_Step();
    switch (key) {
    case Qt::Key_Left: wizard_.Back(); return true;
    case Qt::Key_Right: wizard_.Next(); return true;
    case Qt::Key_Up:
        if (step == 2) {
            QWidget* mounting = car_fields_.back();
            Focus_Field(mounting->isEnabled() ? mounting : Edit_SBS_Car_Num);
        } else if (step == 3) {
            Focus_Field(owner_fields_.back());
        }
        return true;
    case Qt::Key_Down:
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
    if (!editing && Window_Key(event->key()))
        return;
    if (event->key() == Qt::Key_Escape)
        return;   // no border icons: Cancel closes the window
    QDialog::keyPressEvent(event);
}

void Open_Step_Wizard(QDialog* dialog)
{
    if (auto* wizard = qobject_cast<TForm_SBS*>(dialog)) {
        wizard->show();
        wizard->raise();
        wizard->activateWindow();
    }
}
