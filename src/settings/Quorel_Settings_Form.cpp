// TForm_QuorelGAS, TabSheet_Settings: the Settings tab.

#include "settings/Quorel_Settings_Form.h"

#include "settings/Quorel_Settings.h"

#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QWidget>

namespace {

const QColor Reply_Delay_Changed_Colour(0xFF, 0xAF, 0xB0);

constexpr int Row = 30;
constexpr int Line_Height = 24;
constexpr int Button_Height = 28;
constexpr int Box_Size = 20;

// A line of the page: a label's or a button's place.
QRect Line(int x, int y, int width) { return QRect(x, y, width, Line_Height); }
QRect Button_Line(int x, int y, int width) { return QRect(x, y, width, Button_Height); }

} // namespace

// Builds both columns and the bottom buttons, fills the controls from the record, then applies the
// texts; the listener applies them again after every later language change. The record is held by
// reference and must outlive the page.
Settings_Page::Settings_Page(QWidget* page, Settings_Class& settings)
    : QObject(page), page_(page), settings_(settings)
{
    // Every control is made before Apply_Texts, which finds labels by object name and would get
    // null for one not yet made.
    Build_Link_Column();
    Build_Language_Column();

    // Bottom row: the file operations.
    constexpr int left = 16;
    // Below the averaging group, whose bottom lies at 16 + 4 × 30 + 24 + 3 × 30 = 250.
    constexpr int bottom = 380;
    Button_INI_Default = Make_Button(page_, "Button_INI_Default", QStringLiteral("&Default"),
                                     Button_Line(left, bottom, 110), Qt::StrongFocus);
    Button_INI_Load = Make_Button(page_, "Button_INI_Load", QStringLiteral("&Load"),
                                  Button_Line(left + 124, bottom, 110), Qt::StrongFocus);
    Button_INI_Save = Make_Button(page_, "Button_INI_Save", QStringLiteral("&Save"),
                                  Button_Line(left + 248, bottom, 110), Qt::StrongFocus);
    connect(Button_INI_Default, &QPushButton::clicked, this, [this]() { Defaults(); });
    connect(Button_INI_Load, &QPushButton::clicked, this, [this]() { Load(); });
    connect(Button_INI_Save, &QPushButton::clicked, this, [this]() { Save(); });

    // Runs after every connect, so each control whose value changes emits its signal, writing the
    // same value back into the record and notifying listeners.
    Settings_Show();
    Apply_Texts();
    // Created last, so no text change arrives before all controls exist.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

// Left column: port and link timing, then the option switches.
void Settings_Page::Build_Link_Column()
{
    // field is the x of the value controls; labels in this column end 8 pixels before it.
    constexpr int left = 16;
    constexpr int field = 150;

    Make_Label(page_, "Label_Port_Name", QStringLiteral("Port"), Line(left, 16, field - left - 8))
        ->setProperty("help_cursor", true);   // explains a value
    Edit_Port_Name = new QLineEdit(page_);
    Edit_Port_Name->setObjectName(QStringLiteral("Edit_Port_Name"));
    Edit_Port_Name->setAccessibleName(QStringLiteral("Port"));
    // Read-only: the port changes only through "Setup Port", which the page merely signals.
    Edit_Port_Name->setReadOnly(true);
    Edit_Port_Name->setGeometry(field, 16, 130, Line_Height);
    Button_Setup_Port = Make_Button(page_, "Button_Setup_Port", QStringLiteral("Setup Port"),
                                    Button_Line(field + 140, 14, 110), Qt::StrongFocus);
    connect(Button_Setup_Port, &QPushButton::clicked, this, [this]() {
        Q_EMIT Setup_Port_Clicked();
    });

    // Placed in the value column under the port box, not at the left edge.
    CheckBox_Search_Port =
        Make_Check("CheckBox_Search_Port", "Label_Search_Port", QStringLiteral("Auto Search"), field, 16 + Row, 200);
    connect(CheckBox_Search_Port, &QCheckBox::toggled, this, [this](bool on) { settings_.Search_Port = on; });

    // Shown; the compensation spin box below is made hidden but still keeps the record and
    // listeners in step with its value.
    Edit_Reply_Delay = Make_Delay_Spin("Edit_Reply_Delay", QStringLiteral("Reply Delay, ms"),
                                       Settings_Class::Reply_Delay_Min, Settings_Class::Reply_Delay_Max, left,
                                       16 + 2 * Row + 8, true);
    // Recolours on every change, so the field turns light red as soon as it leaves the 60 ms
    // default and back when it returns.
    connect(Edit_Reply_Delay, &QSpinBox::valueChanged, this, [this](int value) {
        settings_.Reply_Delay = value;
        Colour_Reply_Delay();
        Q_EMIT Reply_Delay_Changed(value);
    });

    Edit_INI_Delay_Compensation = Make_Delay_Spin(
        "Edit_INI_Delay_Compensation", QStringLiteral("Delay Compensation, ms"), Settings_Class::Delay_Compensation_Min,
        Settings_Class::Delay_Compensation_Max, left, 16 + 3 * Row + 8, false);
    connect(Edit_INI_Delay_Compensation, &QSpinBox::valueChanged, this, [this](int value) {
        settings_.Delay_Compensation = value;
        Q_EMIT Delay_Compensation_Changed(value);
    });

    // An extra 8 pixels separate the switches from the delay rows.
    int y = 16 + 4 * Row + 16;
    CheckBox_SaveLoadData = Make_Check("CheckBox_SaveLoadData", "Label_SaveLoadData",
                                       QStringLiteral("Save/Load now CFG and CLB information"), left, y, 330);
    connect(CheckBox_SaveLoadData, &QCheckBox::toggled, this, [this](bool on) { settings_.Save_Load_Data = on; });
    y += Row;
    CheckBox_Transmit_Now = Make_Check("CheckBox_Transmit_Now", "Label_Transmit_Now",
                                       QStringLiteral("Transmit Now After Change"), left, y, 330);
    connect(CheckBox_Transmit_Now, &QCheckBox::toggled, this, [this](bool on) { settings_.Transmit_Now = on; });
    y += Row;
    CheckBox_Form_Style =
        Make_Check("CheckBox_Form_Style", "Label_Form_Style", QStringLiteral("Stay On Top"), left, y, 330);
    connect(CheckBox_Form_Style, &QCheckBox::toggled, this, [this](bool on) {
        settings_.Form_Style = on;
        Q_EMIT Form_Style_Changed(on);
    });
    y += Row;
    CheckBox_Show_Hint = Make_Check("CheckBox_Show_Hint", "Label_Show_Hint", QStringLiteral("Show Hint"), left, y, 330);
    // Besides the record, the hint switch takes effect at once through Set_Show_Hint.
    connect(CheckBox_Show_Hint, &QCheckBox::toggled, this, [this](bool on) {
        settings_.Show_Hint = on;
        Set_Show_Hint(on);
        Q_EMIT Show_Hint_Changed(on);
    });
    y += Row;
    CheckBox_checkPassword =
        Make_Check("CheckBox_checkPassword", "Label_checkPassword", QStringLiteral("Check password"), left, y, 330);
    connect(CheckBox_checkPassword, &QCheckBox::toggled, this, [this](bool on) { settings_.CheckPassword = on; });
}

// Right column: language and font, the averaging under them.
void Settings_Page::Build_Language_Column()
{
    constexpr int right = 420;
    Make_Label(page_, "Label_Language", QStringLiteral("Language"), Line(right, 16, 100));
    ComboBox_Language = new QComboBox(page_);
    ComboBox_Language->setObjectName(QStringLiteral("ComboBox_Language"));
    ComboBox_Language->setAccessibleName(QStringLiteral("Language"));
    ComboBox_Language->setGeometry(right + 110, 16, 180, Line_Height);
    // English is listed before any language file is known; Set_Language_List later rebuilds the
    // list.
    ComboBox_Language->addItem(QStringLiteral("English"));
    // Editable: a typed name counts once it is one of the listed names.
    ComboBox_Language->setEditable(true);
    // NoInsert keeps typed text out of the list, so only listed names are ever selected.
    ComboBox_Language->setInsertPolicy(QComboBox::NoInsert);
    connect(ComboBox_Language, &QComboBox::currentTextChanged, this, [this](const QString& typed) {
        // MatchFixedString ignores letter case: typing "english" finds "English"; an empty or
        // partial name finds nothing.
        const int at = typed.isEmpty() ? -1 : ComboBox_Language->findText(typed, Qt::MatchFixedString);
        if (at < 0)
            return;   // not (yet) a listed name
        const QString language = ComboBox_Language->itemText(at);
        // No reselection when the record and the active language already name it, as when
        // Settings_Show sets the index back to the current language.
        if (language == settings_.Language && language.compare(Language().Language_Name, Qt::CaseInsensitive) == 0)
            return;
        settings_.Language = language;
        // A listed language switches "English_Menu" off and re-applies all texts.
        Select_Language(language);
        // Signals are blocked while the box is set, so its toggled handler does not call
        // Set_English_Menu again.
        if (settings_.English_Menu != Language().English_Menu) {
            settings_.English_Menu = Language().English_Menu;
            const QSignalBlocker blocker(CheckBox_English_Menu);
            CheckBox_English_Menu->setChecked(settings_.English_Menu);
        }
        Q_EMIT Language_Changed(settings_.Language);
    });
    CheckBox_English_Menu = Make_Check("CheckBox_English_Menu", "Label_English_Menu", QStringLiteral("English Menu"),
                                       right + 110, 16 + Row, 180);
    connect(CheckBox_English_Menu, &QCheckBox::toggled, this, [this](bool on) {
        settings_.English_Menu = on;
        Set_English_Menu(on);
    });
    Button_Setup_Font = Make_Button(page_, "Button_Setup_Font", QStringLiteral("Setup Font"),
                                    Button_Line(right + 110, 16 + 2 * Row + 6, 180), Qt::StrongFocus);
    connect(Button_Setup_Font, &QPushButton::clicked, this, [this]() {
        Q_EMIT Setup_Font_Clicked();
    });

    // The group starts two rows below the font button.
    Build_Averaging_Group(right, 16 + 4 * Row);
}

Settings_Page::~Settings_Page() = default;

// Runs at construction and on every language change; the label lookups rely on the object names
// given when the controls were made.
void Settings_Page::Apply_Texts()
{
    const auto label = [this](const char* name) { return page_->findChild<QLabel*>(QLatin1String(name)); };
    const auto caption = [](const char* key, const char* english) {
        return Caption_Text(QLatin1String(key), QLatin1String(english));
    };
    const auto hint = [](QObject* control, const char* key) { Set_Hint(control, QLatin1String(key)); };

    const QString port = caption("Label_Port_Name", "Port");
    Set_Caption(label("Label_Port_Name"), port);
    Edit_Port_Name->setAccessibleName(port);
    hint(label("Label_Port_Name"), "Port_Name_Hint");
    hint(Edit_Port_Name, "Port_Name_Hint");
    Set_Caption(Button_Setup_Port, caption("Button_Setup_Port", "Setup Port"));
    hint(Button_Setup_Port, "Button_Setup_Port_Hint");

    // The unit comes from the language: the caption ", " and the short milliseconds text, for
    // example "Reply Delay" followed by that suffix.
    const QString ms = QStringLiteral(", ") + Text("Dim_MS_Short");
    const QString reply = caption("GroupBox_Reply_Delay", "Reply Delay") + ms;
    Set_Caption(label("Label_Reply_Delay"), reply);
    Edit_Reply_Delay->setAccessibleName(reply);
    hint(label("Label_Reply_Delay"), "Reply_Delay_Hint");
    hint(Edit_Reply_Delay, "Reply_Delay_Hint");
    const QString compensation = caption("Label_INI_Delay_Compensation", "Delay Compensation") + ms;
    Set_Caption(label("Label_INI_Delay_Compensation"), compensation);
    Edit_INI_Delay_Compensation->setAccessibleName(compensation);

    // Check box, its caption label, caption key, English caption, hint key.
    struct Switch
    {
        QCheckBox* box;
        const char* label;
        const char* key;
        const char* english;
        const char* hint;
    };
    // Some rows use the label's name as caption key, others the check box's; the label looked up
    // is always the one Make_Check created.
    const Switch switches[] = {
        {CheckBox_Search_Port, "Label_Search_Port", "Label_Search_Port", "Auto Search", "Search_Port_Hint"},
        {CheckBox_SaveLoadData, "Label_SaveLoadData", "CheckBox_SaveLoadData", "Save/Load now CFG and CLB information",
         "Save_Load_Data_Hint"},
        {CheckBox_Transmit_Now, "Label_Transmit_Now", "CheckBox_Transmit_Now", "Transmit Now After Change",
         "Transmit_Now_Hint"},
        {CheckBox_Form_Style, "Label_Form_Style", "CheckBox_Form_Style", "Stay On Top", "Form_Style_Hint"},
        {CheckBox_Show_Hint, "Label_Show_Hint", "CheckBox_Show_Hint", "Show Hint", "Show_Hint_Hint"},
        {CheckBox_checkPassword, "Label_checkPassword", "CheckBox_checkPassword", "Check password",
         "checkPassword_Hint"},
        {CheckBox_English_Menu, "Label_English_Menu", "Label_English_Menu", "English Menu", "English_Menu_Hint"},
    };
    for (const Switch& s : switches) {
        const QString text = caption(s.key, s.english);
        Set_Caption(label(s.label), text);
        s.box->setAccessibleName(text);
        hint(label(s.label), s.hint);
        hint(s.box, s.hint);
    }
    // The English-menu switch means nothing while English is selected.
    const bool other_language = !Language().Is_English();
    // Only visibility changes; the box's checked state and the record stay as they are.
    CheckBox_English_Menu->setVisible(other_language);
    label("Label_English_Menu")->setVisible(other_language);

    const QString language = caption("GroupBox_Language", "Language");
    Set_Caption(label("Label_Language"), language);
    ComboBox_Language->setAccessibleName(language);
    hint(label("Label_Language"), "Language_Hint");
    hint(ComboBox_Language, "Language_Hint");
    Set_Caption(Button_Setup_Font, caption("Button_Setup_Font", "Setup Font"));
    hint(Button_Setup_Font, "Button_Setup_Font_Hint");

    // The averaging captions have no English rows of their own: a language
    // file may give them, else they are built from the general terms.
    Set_Caption(GroupBox_SET_Averaging, caption("GroupBox_SET_Averaging", "Averaging"));
    Set_Caption(CheckBox_GEN_Averaging,
                Caption_Text(QStringLiteral("CheckBox_GEN_Averaging"),
                             Text("Petrol") + QStringLiteral(" / ") + Text("Gas")));
    hint(CheckBox_GEN_Averaging, "GEN_Averaging_Hint");
    const QString depth = Caption_Text(QStringLiteral("Label_GEN_Averaging_Num"), Text("Number"));
    Set_Caption(label("Label_GEN_Averaging_Num"), depth);
    Edit_GEN_Averaging->setAccessibleName(depth);
    Set_Caption(CheckBox_GEN_Press_Averange,
                Caption_Text(QStringLiteral("CheckBox_GEN_Press_Averange"), Text("Pressure")));

    // The ampersand restores the Alt accelerator, since the translated text replaces the whole
    // caption.
    Set_Caption(Button_INI_Default, QLatin1Char('&') + caption("Default", "Default"));
    hint(Button_INI_Default, "Button_INI_Default_Hint");
    Set_Caption(Button_INI_Load, QLatin1Char('&') + caption("Load", "Load"));
    hint(Button_INI_Load, "Button_INI_Load_Hint");
    Set_Caption(Button_INI_Save, QLatin1Char('&') + caption("Save", "Save"));
    hint(Button_INI_Save, "Button_INI_Save_Hint");
}

// Its controls are children of the group box, so their geometry is relative to it.
void Settings_Page::Build_Averaging_Group(int x, int y)
{
    // Injection time averaging with its depth, and the pressure taken from
    // the ECU-averaged sample. The check boxes carry their own captions.
    constexpr int inner = 12;
    constexpr int width = 300;
    GroupBox_SET_Averaging = new QGroupBox(QStringLiteral("Averaging"), page_);
    GroupBox_SET_Averaging->setObjectName(QStringLiteral("GroupBox_SET_Averaging"));
    GroupBox_SET_Averaging->setAccessibleName(QStringLiteral("Averaging"));
    // Height holds a title line and three rows: 24 + 3 × 30 = 114.
    GroupBox_SET_Averaging->setGeometry(x, y, width, 24 + 3 * Row);

    const auto make_box = [&](const char* name, const QString& caption, int row_y) {
        auto* box = new QCheckBox(caption, GroupBox_SET_Averaging);
        box->setObjectName(QLatin1String(name));
        box->setAccessibleName(caption);
        box->setGeometry(inner, row_y, width - 2 * inner, Line_Height);
        return box;
    };
    CheckBox_GEN_Averaging = make_box("CheckBox_GEN_Averaging", QStringLiteral("Petrol / Gas"), 22);
    connect(CheckBox_GEN_Averaging, &QCheckBox::toggled, this, [this](bool on) { settings_.GEN_Averaging = on; });

    // Indented past a check box and its gap, so the depth lines up with the captions above and
    // below.
    QLabel* depth = Make_Label(GroupBox_SET_Averaging, "Label_GEN_Averaging_Num", QStringLiteral("Number"),
                               Line(inner + Box_Size + 6, 22 + Row, 110));
    Edit_GEN_Averaging = new QSpinBox(GroupBox_SET_Averaging);
    Edit_GEN_Averaging->setObjectName(QStringLiteral("Edit_GEN_Averaging"));
    Edit_GEN_Averaging->setAccessibleName(depth->text());
    // The same 1 .. 100 range that Averaging_Num clamps to, so the spin box cannot hold a value
    // the decoding would change.
    Edit_GEN_Averaging->setRange(Settings_Class::GEN_Averaging_Num_Min, Settings_Class::GEN_Averaging_Num_Max);
    Edit_GEN_Averaging->setGeometry(150, 22 + Row, 80, Line_Height);
    depth->setBuddy(Edit_GEN_Averaging);
    connect(Edit_GEN_Averaging, &QSpinBox::valueChanged, this,
            [this](int value) { settings_.GEN_Averaging_Num = value; });

    CheckBox_GEN_Press_Averange = make_box("CheckBox_GEN_Press_Averange", QStringLiteral("Pressure"), 22 + 2 * Row);
    connect(CheckBox_GEN_Press_Averange, &QCheckBox::toggled, this,
            [this](bool on) { settings_.PRESS_Averaging = on; });
}

// The box itself has no text: the label to its right carries the caption, and the filter installed
// on it makes a click on the label toggle the box.
QCheckBox* Settings_Page::Make_Check(const char* box_name, const char* label_name, const QString& caption, int x,
                                         int y, int label_width)
{
    auto* box = new QCheckBox(page_);
    box->setObjectName(QLatin1String(box_name));
    box->setAccessibleName(caption);
    // Centres the 20-pixel box on the 24-pixel line: y + (24 − 20) / 2 = y + 2.
    box->setGeometry(x, y + (Line_Height - Box_Size) / 2, Box_Size, Box_Size);
    QLabel* label = Make_Label(page_, label_name, caption, Line(x + Box_Size + 6, y, label_width));
    label->setBuddy(box);
    label->installEventFilter(this);
    return box;
}

QSpinBox* Settings_Page::Make_Delay_Spin(const char* name, const QString& caption, int low, int high, int x, int y,
                                             bool visible)
{
    // Label name follows the edit: "Edit_X" is captioned by "Label_X".
    const QByteArray label_name = "Label_" + QByteArray(name).mid(int(qstrlen("Edit_")));
    // The label fills the space up to the value column at x 150; from x 16 that is 150 − 16 − 8 =
    // 126 pixels.
    QLabel* label = Make_Label(page_, label_name.constData(), caption, Line(x, y, 150 - x - 8));
    if (!visible)
        label->hide();
    auto* spin = new QSpinBox(page_);
    spin->setObjectName(QLatin1String(name));
    spin->setAccessibleName(caption);
    spin->setRange(low, high);
    // Both delays move by Delay_Step, 5 ms, per arrow press.
    spin->setSingleStep(Settings_Class::Delay_Step);
    spin->setGeometry(150, y, 80, Line_Height);
    if (!visible)
        spin->hide();
    return spin;
}

// A left release inside a watched label clicks its check box buddy, which toggles it and emits
// toggled as a real click would, and the release is consumed. Other events pass on.
bool Settings_Page::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = qobject_cast<QLabel*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the label, as after dragging off it, does nothing.
        if (label && mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (auto* box = qobject_cast<QCheckBox*>(label->buddy()))
                box->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Starts from the page palette each time, so going back to the default restores the normal base
// colour.
void Settings_Page::Colour_Reply_Delay()
{
    // Any reply delay other than the standard one is shown in light red.
    QPalette palette = page_->palette();
    if (Edit_Reply_Delay->value() != Settings_Class::Reply_Delay_Default)
        palette.setColor(QPalette::Base, Reply_Delay_Changed_Colour);
    Edit_Reply_Delay->setPalette(palette);
}

void Settings_Page::Update_Load_Button()
{
    Button_INI_Load->setEnabled(settings_.Load_Available);
}

// Pushes every record value into its control, the language last; setting the controls may emit
// their signals, which write the same values back.
void Settings_Page::Settings_Show()
{
    Edit_Port_Name->setText(settings_.Port_Name);
    CheckBox_Search_Port->setChecked(settings_.Search_Port);
    Edit_Reply_Delay->setValue(settings_.Reply_Delay);
    Edit_INI_Delay_Compensation->setValue(settings_.Delay_Compensation);
    CheckBox_SaveLoadData->setChecked(settings_.Save_Load_Data);
    CheckBox_Transmit_Now->setChecked(settings_.Transmit_Now);
    CheckBox_Form_Style->setChecked(settings_.Form_Style);
    CheckBox_Show_Hint->setChecked(settings_.Show_Hint);
    CheckBox_checkPassword->setChecked(settings_.CheckPassword);
    CheckBox_English_Menu->setChecked(settings_.English_Menu);
    CheckBox_GEN_Averaging->setChecked(settings_.GEN_Averaging);
    Edit_GEN_Averaging->setValue(settings_.GEN_Averaging_Num);
    CheckBox_GEN_Press_Averange->setChecked(settings_.PRESS_Averaging);

    // A language named in the record but not listed is appended, so it can still be shown as
    // selected.
    if (ComboBox_Language->findText(settings_.Language) < 0)
        ComboBox_Language->addItem(settings_.Language);
    // Setting the index fires currentTextChanged; the handler returns early when the record and
    // the active language already agree.
    ComboBox_Language->setCurrentIndex(ComboBox_Language->findText(settings_.Language));

    Colour_Reply_Delay();
    Update_Load_Button();
}

void Settings_Page::Set_Language_List(const QStringList& languages)
{
    // Signals are blocked while the list is rebuilt, so clearing and refilling do not select
    // languages one after another.
    const QSignalBlocker blocker(ComboBox_Language);
    ComboBox_Language->clear();
    ComboBox_Language->addItems(languages);
    // English is always present and is put first when the folder did not list it.
    if (ComboBox_Language->findText(QStringLiteral("English")) < 0)
        ComboBox_Language->insertItem(0, QStringLiteral("English"));
    if (ComboBox_Language->findText(settings_.Language) < 0)
        ComboBox_Language->addItem(settings_.Language);
    ComboBox_Language->setCurrentIndex(ComboBox_Language->findText(settings_.Language));
}

void Settings_Page::Defaults()
{
    // Reset rows only; the port, the password switch, the language, the branding and
    // PID_Averaging_Num keep their values.
    settings_.Settings_Defaults();
    Apply_Language_Settings();
    Settings_Show();
    Q_EMIT Settings_Reloaded();
}

void Settings_Page::Load()
{
    // With no file, Settings_Read changes nothing and clears Load_Available, so Settings_Show
    // disables the Load button.
    settings_.Settings_Read();
    Apply_Language_Settings();
    Settings_Show();
    Q_EMIT Settings_Reloaded();
}

void Settings_Page::Apply_Language_Settings()
{
    // The language list is built again from the folder; the language the
    // record names is selected (a missing file leaves English); then the
    // record's "English_Menu", hint length and hint switch, with the texts
    // applied again.
    const bool english_menu = settings_.English_Menu;
    Language().Hint_Length = settings_.Hint_Length;
    List_Languages();
    Set_Language_List(Language().Languages);
    // Selecting only on a case-insensitive mismatch avoids loading the active language again.
    if (settings_.Language.compare(Language().Language_Name, Qt::CaseInsensitive) != 0)
        Select_Language(settings_.Language);
    // For example English_Menu on with English selected becomes off, matching the hidden switch.
    settings_.English_Menu = english_menu && !Language().Is_English();
    Set_English_Menu(settings_.English_Menu);
    Set_Show_Hint(settings_.Show_Hint);
}

void Settings_Page::Save()
{
    // The window's place and the tab shown go into the record first, as at
    // exit. Write errors are not shown; the file is replaced whole or not at all.
    Window_State_To_Record.Run();
    settings_.Settings_Save();
    // Shows the record again, which enables Load once a save succeeded and set Load_Available.
    Settings_Show();
}

// Shortcuts for the three file buttons; true tells the caller the key was handled, false lets it
// go on.
bool Settings_Page::Page_Key(const Hot_Key& key)
{
    switch (key.Key) {
    case Qt::Key_D: Defaults(); return true;
    case Qt::Key_L: Load(); return true;
    case Qt::Key_S: Save(); return true;
    default: return false;
    }
}
