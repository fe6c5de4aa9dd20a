// TForm_QuorelGAS, TabSheet_AutoCalibration: the AutoCalibration tab.

#include "autocal/Quorel_AutoCLB_Form.h"

#include "autocal/Quorel_AutoCLB.h"
#include "autocal/Quorel_AutoCLB_Script.h"
#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "settings/Quorel_Ini.h"
#include "settings/Quorel_Settings.h"
#include "widgets/Quorel_Make_Controls_Form.h"
#include "widgets/Quorel_Text_Colour_Widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>

namespace {

// Colours of the captions and values: olive for petrol/petrol, brownish for petrol/gas, green for
// the gas mean and the set names, purple for lambda, blue for speed, the set contents and the
// editor title.
const QColor Olive(128, 128, 0), Brownish(137, 103, 1), Green(0, 128, 0), Purple(128, 0, 128), Blue(0, 0, 255);

// Milliseconds shown with two decimals.
QString Ms_Text(int us) { return QLocale().toString(double(us / 10) / 100.0, 'f', 2); }

// Names both the spin box and its inner line edit, so each can be found by name. If no line edit
// child is found, only the box is named. ClickFocus keeps keyboard tabbing from landing on the
// box.
QSpinBox* Make_Spin(QWidget* parent, const char* name, const char* edit_name, const QRect& geometry)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    if (auto* edit = box->findChild<QLineEdit*>())
        edit->setObjectName(QLatin1String(edit_name));
    box->setGeometry(geometry);
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

// Sets the text only when it differs, so the live samples that call this often do not redraw an
// unchanged value. The accessible name is set every time.
void Show_Value(QLabel* panel, const QString& text)
{
    if (panel->text() != text)
        panel->setText(text);
    panel->setAccessibleName(text);
}

// Turns a set name into the shown name. The other set uses the ACB_SCR_ANOTHER text and any other
// name uses ACB_SCR_Default. The raw name stays when the translation is empty or the language is
// English. For example, with Set_Name equal to Another_Name and a non-English language that has
// the key, the translated text is shown.
QString Set_Display_Name(const QString& name)
{
    const QString key = name == ACB_Script_Settings::Another_Name ? QStringLiteral("ACB_SCR_ANOTHER")
                                                                   : QStringLiteral("ACB_SCR_Default");
    const QString text = Text(key);
    return text.isEmpty() || Language().Language_Name == QLatin1String("English") ? name : text;
}

} // namespace

// The order matters. Build creates every widget before the signals, texts and state touch them.
// Apply_Texts runs before Refresh_ACB_Tab so the combo items already carry names. The texts
// listener is made last and re-applies texts on its callback. Being a member, it is destroyed with
// the page.
AutoCLB_Page::AutoCLB_Page(QWidget* tab, Auto_Calibration& run, ACB_Script_Settings& scripts,
                           Settings_Class& settings, const Live_Data_Record& live)
    : QWidget(tab), run_(run), scripts_(scripts), settings_(settings), live_(live)
{
    setObjectName(QStringLiteral("AutoCLB_Page"));
    setGeometry(0, 0, Designed_Width, Designed_Height);
    Build();
    // Both run signals go to Show_State, which reads everything from run_ and so ignores the
    // running flag that Run_Changed carries.
    connect(&run_, &Auto_Calibration::State_Changed, this, &AutoCLB_Page::Show_State);
    connect(&run_, &Auto_Calibration::Run_Changed, this, &AutoCLB_Page::Show_State);
    Apply_Texts();
    Refresh_ACB_Tab();
    Show_State();
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

// Child widgets are deleted through their Qt parents; the texts listener goes with its unique_ptr.
AutoCLB_Page::~AutoCLB_Page() = default;

void AutoCLB_Page::Build()
{
    Build_Run_View();
    Build_Script_Set();
    Build_Script_Editor();
    // This panel covers the whole page and starts hidden. Show_State shows and raises it when
    // Mono_Inject reports true.
    Panel_ACB = Make_Value_Panel(this, "Panel_ACB", QRect(0, 0, Designed_Width, Designed_Height));
    Panel_ACB->hide();
}

// The prompt, the gauge, the three means with speed and lambda, Start/Stop.
void AutoCLB_Page::Build_Run_View()
{
    Label_ACB_Prompt = Make_Label(this, "Label_ACB_Prompt", QRect(8, 6, 752, 28), Qt::AlignCenter);
    // Auto fill lets the Window colour that Show_State puts in the palette show as the prompt's
    // background.
    Label_ACB_Prompt->setAutoFillBackground(true);
    Set_Font(Label_ACB_Prompt, 13, true);

    Panel_ACB_Penel = new QWidget(this);
    Panel_ACB_Penel->setObjectName(QStringLiteral("Panel_ACB_Penel"));
    Panel_ACB_Penel->setGeometry(0, 38, 392, 382);
    Gauge_ACB_Process = new QProgressBar(Panel_ACB_Penel);
    Gauge_ACB_Process->setObjectName(QStringLiteral("Gauge_ACB_Process"));
    Gauge_ACB_Process->setGeometry(8, 4, 300, 24);
    Gauge_ACB_Process->setTextVisible(false);
    Label_ACB_Process = Make_Label(Panel_ACB_Penel, "Label_ACB_Process", QRect(312, 4, 72, 24), Qt::AlignCenter);
    Set_Font(Label_ACB_Process, 16, true);
    Set_Text_Colour(Label_ACB_Process, QColor(255, 0, 0));

    // Each row pairs a caption with a large value panel and writes both pointers back into the
    // page's members.
    struct Mean
    {
        const char* label;
        const char* panel;
        QColor colour;
        QLabel** label_out;
        QLabel** panel_out;
    } means[] = {
        {"Label_ACB_Pet_Pet", "Panel_ACB_Pet_Pet", Olive, &Label_ACB_Pet_Pet, &Panel_ACB_Pet_Pet},
        {"Label_ACB_Pet_Gas", "Panel_ACB_Pet_Gas", Brownish, &Label_ACB_Pet_Gas, &Panel_ACB_Pet_Gas},
        {"Label_ACB_Gas", "Panel_ACB_Gas", Green, &Label_ACB_Gas, &Panel_ACB_Gas},
    };
    for (size_t i = 0; i < std::size(means); ++i) {
        // Rows start at 36, 106 and 176: each is 60 tall with a 10 pixel gap.
        const int y = 36 + int(i) * 70;
        QLabel* label = Make_Label(Panel_ACB_Penel, means[i].label, QRect(8, y, 170, 60));
        label->setWordWrap(true);
        Set_Text_Colour(label, means[i].colour);
        Set_Font(label, 20, true);
        QLabel* panel = Make_Value_Panel(Panel_ACB_Penel, means[i].panel, QRect(180, y, 204, 60));
        Set_Text_Colour(panel, means[i].colour);
        Set_Font(panel, 55, true);
        // Filtered so that a double click opens an indicator; see eventFilter.
        label->installEventFilter(this);
        panel->installEventFilter(this);
        *means[i].label_out = label;
        *means[i].panel_out = panel;
    }

    // Speed and lambda: caption and value side by side.
    const struct
    {
        const char* label;
        const char* panel;
        int label_x, label_width, panel_x, panel_width;
        QColor colour;
        int value_size;
        QLabel** label_out;
        QLabel** panel_out;
    } values[] = {
        {"Label_ACB_RPM", "Panel_ACB_RPM", 8, 90, 100, 90, Blue, 40, &Label_ACB_RPM, &Panel_ACB_RPM},
        {"Label_ACB_Lambda", "Panel_ACB_Lambda", 196, 100, 298, 86, Purple, 30, &Label_ACB_Lambda, &Panel_ACB_Lambda},
    };
    // Speed and lambda share the row at y 250, laid out by the x and width columns of the table.
    for (const auto& v : values) {
        QLabel* label = Make_Fitting_Label(Panel_ACB_Penel, v.label, QRect(v.label_x, 250, v.label_width, 26));
        Set_Text_Colour(label, v.colour);
        QLabel* panel = Make_Value_Panel(Panel_ACB_Penel, v.panel, QRect(v.panel_x, 250, v.panel_width, 26));
        Set_Text_Colour(panel, v.colour);
        Set_Font(label, 10, true);
        Set_Font(panel, v.value_size, true);
        *v.label_out = label;
        *v.panel_out = panel;
    }

    // The button is checkable, and clicked hands its new checked state to the run as "down".
    // Show_State then sets the checked state from run_.Button_Down(), so the run, not the click,
    // decides what the button shows.
    Button_ACB_StartStop = Make_Button(this, "Button_ACB_StartStop", QRect(8, 330, 180, 40));
    Button_ACB_StartStop->setCheckable(true);
    Set_Font(Button_ACB_StartStop, 12, true);
    connect(Button_ACB_StartStop, &QPushButton::clicked, this,
            [this](bool down) { run_.Button_ACB_StartStopClick(down); });
}

// The run switches, the script set with its file buttons, and what the set holds.
void AutoCLB_Page::Build_Script_Set()
{
    CheckBox_ACB_Animate = Make_Check_Box(this, "CheckBox_ACB_Animate", QRect(396, 42, 20, 22));
    // The switch writes straight into the script settings. Its caption label is filtered so that
    // pressing the text clicks the box while no run is going.
    connect(CheckBox_ACB_Animate, &QCheckBox::clicked, this, [this](bool on) { scripts_.Animate = on; });
    Label_ACB_Animate = Make_Label(this, "Label_ACB_Animate", QRect(418, 42, 150, 22));
    Label_ACB_Animate->installEventFilter(this);
    CheckBox_ACB_Default_CLB = Make_Check_Box(this, "CheckBox_ACB_Default_CLB", QRect(396, 66, 20, 22));
    connect(CheckBox_ACB_Default_CLB, &QCheckBox::clicked, this, [this](bool on) { scripts_.Default_CLB = on; });
    Label_ACB_Default_CLB = Make_Label(this, "Label_ACB_Default_CLB", QRect(418, 66, 150, 22));
    Label_ACB_Default_CLB->installEventFilter(this);

    ComboBox_ACB_Script = new QComboBox(this);
    ComboBox_ACB_Script->setObjectName(QStringLiteral("ComboBox_ACB_Script"));
    ComboBox_ACB_Script->setGeometry(572, 42, 110, 24);
    ComboBox_ACB_Script->setFocusPolicy(Qt::NoFocus);
    // Two placeholder items: index 0 is the default set and index 1 the other set. Apply_Texts
    // fills in their names.
    ComboBox_ACB_Script->addItems({QString(), QString()});
    // activated fires only on a user choice, so setCurrentIndex in Refresh_ACB_Tab does not call
    // Select_Script_Set again.
    connect(ComboBox_ACB_Script, &QComboBox::activated, this, &AutoCLB_Page::Select_Script_Set);
    Button_ACB_Script = Make_Button(this, "Button_ACB_Script", QRect(686, 42, 74, 24));
    Button_ACB_Script->setCheckable(true);
    // Toggling swaps the script editor and the run view; see Editor_Shown.
    connect(Button_ACB_Script, &QPushButton::toggled, this, &AutoCLB_Page::Editor_Shown);
    Button_ACB_Save = Make_Button(this, "Button_ACB_Save", QRect(572, 68, 92, 24));
    // If the settings file cannot be opened for writing, nothing is saved. The callback gives each
    // key its remark text, or an empty string when the menu is English or Remark_Text is not
    // owned.
    connect(Button_ACB_Save, &QPushButton::clicked, this, [this]() {
        Ini_File ini;
        if (!ini.Ini_Open_For_Write(settings_.File_Path(), Ini_File::Own_Language_Charset))
            return;
        scripts_.Write(ini, [this](const QString& key) {
            return settings_.English_Menu || !settings_.Remark_Text.Owned() ? QString() : settings_.Remark_Text(key);
        });
        ini.Ini_Save(settings_.File_Path());
    });
    Button_ACB_Load = Make_Button(this, "Button_ACB_Load", QRect(668, 68, 92, 24));
    // A failed load changes nothing. After a read, the page is refreshed and the combo's current
    // choice is applied again. For index 1 that reads the file once more and names the set as the
    // other set; for index 0 it takes the default set.
    connect(Button_ACB_Load, &QPushButton::clicked, this, [this]() {
        Ini_File ini;
        if (!ini.Ini_Load(settings_.File_Path(), Ini_File::Own_Language_Charset))
            return;
        scripts_.Read(ini);
        Refresh_ACB_Tab();
        Select_Script_Set(ComboBox_ACB_Script->currentIndex());
    });

    // Names in green, what the set holds in blue.
    const struct
    {
        const char* name;
        QRect rect;
        QColor colour;
        QLabel** out;
    } shown[] = {
        {"Label_ACB_SCR_Type_Name", {396, 96, 156, 24}, Green, &Label_ACB_SCR_Type_Name},
        {"Label_ACB_SCR_Type", {556, 96, 204, 24}, Blue, &Label_ACB_SCR_Type},
        {"Label_ACB_SCR_Order_Name", {396, 122, 156, 24}, Green, &Label_ACB_SCR_Order_Name},
        {"Label_ACB_SCR_Order", {556, 122, 204, 24}, Blue, &Label_ACB_SCR_Order},
    };
    for (const auto& l : shown) {
        *l.out = Make_Label(this, l.name, l.rect);
        Set_Text_Colour(*l.out, l.colour);
    }
    // Fonts are set in a second pass after every label exists and has its colour.
    for (const auto& l : shown)
        Set_Font(*l.out, 14, true);
}

// The script editor, over the run view while open.
void AutoCLB_Page::Build_Script_Editor()
{
    // Same geometry as the run view, and auto filled, so while shown it fully covers that view.
    Panel_ACB_Script = new QWidget(this);
    Panel_ACB_Script->setObjectName(QStringLiteral("Panel_ACB_Script"));
    Panel_ACB_Script->setGeometry(0, 38, 392, 382);
    Panel_ACB_Script->setAutoFillBackground(true);
    Panel_ACB_Script->hide();
    Label_ACB_SCR = Make_Label(Panel_ACB_Script, "Label_ACB_SCR", QRect(8, 4, 376, 28));
    Set_Font(Label_ACB_SCR, 16, true);
    Set_Text_Colour(Label_ACB_SCR, Blue);
    UpDown_ACB_SCR_Inject = Make_Spin(Panel_ACB_Script, "UpDown_ACB_SCR_Inject", "Edit_ACB_SCR_Inject",
                                      QRect(8, 36, 60, 26));
    // Injector numbers 1 to 4. Refresh_ACB_Tab lowers the maximum to the injector count, never
    // below 1.
    UpDown_ACB_SCR_Inject->setRange(1, 4);
    connect(UpDown_ACB_SCR_Inject, &QSpinBox::valueChanged, this, [this]() {
        // showing_ is true while the page sets values itself, so only user edits re-run the
        // analysis.
        if (!showing_)
            Analyse_Script();
    });
    const struct
    {
        const char* name;
        QPushButton** out;
        void (AutoCLB_Page::*act)();
        QRect rect;
    } edits[] = {
        {"Button_ACB_SCR_Add_Symbol", &Button_ACB_SCR_Add_Symbol, &AutoCLB_Page::Add_Symbol, {72, 36, 100, 26}},
        {"Button_ACB_SCR_Add_plius", &Button_ACB_SCR_Add_plius, &AutoCLB_Page::Add_Plus, {176, 36, 100, 26}},
        {"Button_ACB_SCR_Clear_Symbol", &Button_ACB_SCR_Clear_Symbol, &AutoCLB_Page::Clear_Symbol, {8, 66, 130, 26}},
        {"Button_ACB_SCR_Clear_All", &Button_ACB_SCR_Clear_All, &AutoCLB_Page::Clear_All, {142, 66, 130, 26}},
        {"Button_ACB_SCR_Default", &Button_ACB_SCR_Default, &AutoCLB_Page::Default_Script, {276, 66, 108, 26}},
    };
    // Each edit button calls its member function through the pointer in the table.
    for (const auto& e : edits) {
        *e.out = Make_Button(Panel_ACB_Script, e.name, e.rect);
        connect(*e.out, &QPushButton::clicked, this, e.act);
    }
    // Six step rows at y 98, 128, … 248. Each lambda captures k, so row k selects step k + 1.
    for (int k = 0; k < 6; ++k) {
        const int y = 98 + k * 30;
        Step_Labels[size_t(k)] =
            Make_Label(Panel_ACB_Script, qPrintable(QStringLiteral("Label_ACB_SCR_Step%1").arg(k + 1)),
                       QRect(8, y, 200, 26));
        // A dynamic property marks the label for a help cursor.
        Step_Labels[size_t(k)]->setProperty("help_cursor", true);   // explains a value
        QPushButton* b = Make_Button(Panel_ACB_Script, qPrintable(QStringLiteral("Button_ACB_SCR_Step%1").arg(k + 1)),
                                     QRect(210, y, 174, 26));
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, k](bool down) { Select_Step(k + 1, down); });
        Step_Buttons[size_t(k)] = b;
    }

    // A step's pause, stabilisation time and compare range.
    const struct
    {
        const char* name;
        const char* edit;
        int x, min, max, step, value;
        QSpinBox** out;
    } spins[] = {
        {"UpDown_ACB_Pause", "Edit_ACB_Pause", 8, ACB_Script_Settings::Seconds_Min, ACB_Script_Settings::Seconds_Max, 1,
         5, &UpDown_ACB_Pause},
        {"UpDown_ACB_Stabil_Time", "Edit_ACB_Stabil_Time", 124, ACB_Script_Settings::Seconds_Min,
         ACB_Script_Settings::Seconds_Max, 1, 5, &UpDown_ACB_Stabil_Time},
        {"UpDown_ACB_Compar_Range", "Edit_ACB_Compar_Range", 240, ACB_Script_Settings::Compare_Min,
         ACB_Script_Settings::Compare_Max, ACB_Script_Settings::Compare_Step, 50, &UpDown_ACB_Compar_Range},
    };
    // Pause and stabilisation are in seconds between Seconds_Min and Seconds_Max. The compare
    // range uses Compare_Step increments. All three start from the table's defaults until a step
    // is shown.
    for (const auto& s : spins) {
        QSpinBox* box = Make_Spin(Panel_ACB_Script, s.name, s.edit, QRect(s.x, 286, 110, 26));
        box->setRange(s.min, s.max);
        box->setSingleStep(s.step);
        box->setValue(s.value);
        *s.out = box;
    }
    // A user change writes all three values into the selected step. Changes made by
    // Show_Step_Values are ignored through showing_.
    for (QSpinBox* box : {UpDown_ACB_Pause, UpDown_ACB_Stabil_Time, UpDown_ACB_Compar_Range})
        connect(box, &QSpinBox::valueChanged, this, [this]() {
            if (!showing_)
                Step_Value_Changed();
        });
}

void AutoCLB_Page::Apply_Texts()
{
    const auto caption = [](QWidget* w) { Set_Caption(w, Text(w->objectName())); };
    // The means: what is measured, on what, in ms; a language file may name them.
    const QString ms = QStringLiteral(", ") + Text("Dim_MS_Short");
    const QString petrol = Text("Petrol"), gas = Text("Gas");
    Set_Caption(Label_ACB_Pet_Pet, Caption_Text(QStringLiteral("Label_ACB_Pet_Pet"), petrol + " / " + petrol + ms));
    Set_Caption(Label_ACB_Pet_Gas, Caption_Text(QStringLiteral("Label_ACB_Pet_Gas"), petrol + " / " + gas + ms));
    Set_Caption(Label_ACB_Gas, Caption_Text(QStringLiteral("Label_ACB_Gas"), gas + ms));
    // These four buttons take their captions from texts keyed by their own object names.
    for (QWidget* w : {static_cast<QWidget*>(Button_ACB_SCR_Add_Symbol),
                       static_cast<QWidget*>(Button_ACB_SCR_Clear_Symbol),
                       static_cast<QWidget*>(Button_ACB_SCR_Clear_All), static_cast<QWidget*>(Button_ACB_SCR_Default)})
        caption(w);
    Set_Caption(Label_ACB_RPM, Text("RPM"));
    Set_Caption(Label_ACB_Lambda, Text("Lambda"));
    Set_Caption(Label_ACB_Animate, Text("CheckBox_ACB_Animate"));
    CheckBox_ACB_Animate->setAccessibleName(Label_ACB_Animate->text());
    CheckBox_ACB_Animate->setToolTip(Hint_Text(QStringLiteral("ACB_Animate_Hint")));
    Set_Caption(Label_ACB_Default_CLB, Text("CheckBox_ACB_Default_CLB"));
    CheckBox_ACB_Default_CLB->setAccessibleName(Label_ACB_Default_CLB->text());
    CheckBox_ACB_Default_CLB->setToolTip(Hint_Text(QStringLiteral("ACB_Default_CLB_Hint")));
    Set_Caption(Button_ACB_Script, Text("Label_ACB_Script"));
    Button_ACB_Script->setToolTip(Hint_Text(QStringLiteral("ACB_Script_Hint")));
    Set_Caption(Button_ACB_Save, Text("Save"));
    Button_ACB_Save->setToolTip(Hint_Text(QStringLiteral("Button_ACB_SaveSettings_Hint")));
    Set_Caption(Button_ACB_Load, Text("Load"));
    Set_Caption(Button_ACB_SCR_Add_plius, Text("Button_ACB_SCR_Add_Plius"));
    Set_Caption(Label_ACB_SCR_Type_Name, Text("Label_ACB_Script_Mode") + QStringLiteral(" :"));
    Set_Caption(Label_ACB_SCR_Order_Name, Text("Label_ACB_Script") + QStringLiteral(" :"));
    // Step captions read as the number, the step word, then a trailing space, for example "3 Step
    // ".
    for (int k = 0; k < 6; ++k)
        Set_Caption(Step_Labels[size_t(k)],
                    QString::number(k + 1) + QLatin1Char(' ') + Text("Label_ACB_SCR_Step") + QLatin1Char(' '));
    UpDown_ACB_Pause->setToolTip(Hint_Text(QStringLiteral("ACB_Pause_Hint")));
    UpDown_ACB_Stabil_Time->setToolTip(Hint_Text(QStringLiteral("ACB_Stabil_Time_Hint")));
    UpDown_ACB_Compar_Range->setToolTip(Hint_Text(QStringLiteral("ACB_Compar_Range_Hint")));
    UpDown_ACB_Pause->setAccessibleName(Text("Label_ACB_Pause"));
    UpDown_ACB_Stabil_Time->setAccessibleName(Text("Label_ACB_StabilizationTime"));
    UpDown_ACB_Compar_Range->setAccessibleName(Text("Label_ACB_CompareRange"));
    UpDown_ACB_SCR_Inject->setAccessibleName(Text("GroupBox_ACB_SCR_Inject"));
    // The hint is prefixed with the S key that Page_Key maps to this button.
    Button_ACB_StartStop->setToolTip(
        Hint_Text(QStringLiteral("Button_ACB_StartStop_Hint"), QStringLiteral("\"S\" - ")));
    // The set names are translated again on every language change.
    ComboBox_ACB_Script->setItemText(0, Set_Display_Name(ACB_Script_Settings::Default_Name));
    ComboBox_ACB_Script->setItemText(1, Set_Display_Name(ACB_Script_Settings::Another_Name));
    ComboBox_ACB_Script->setAccessibleName(ComboBox_ACB_Script->currentText());
    Show_Value(Panel_ACB, Text("ACB_TabSheet_Panel"));
    Label_ACB_SCR_Type->setText(Set_Display_Name(scripts_.Set_Name));
    // Re-applies the Start/Stop caption and the prompt in the new language.
    Show_State();
}

void AutoCLB_Page::Refresh_ACB_Tab()
{
    // showing_ stays true for the whole refresh, and the rollback restores it on return.
    const QScopedValueRollback<bool> quiet(showing_, true);
    ComboBox_ACB_Script->setCurrentIndex(scripts_.Set_Name == ACB_Script_Settings::Another_Name ? 1 : 0);
    ComboBox_ACB_Script->setAccessibleName(ComboBox_ACB_Script->currentText());
    // All step buttons are unchecked, the step selection goes back to 1, and the step spins stay
    // disabled until a step is chosen.
    for (QPushButton* b : Step_Buttons)
        b->setChecked(false);
    selected_step_ = 1;
    for (QSpinBox* box : {UpDown_ACB_Pause, UpDown_ACB_Stabil_Time, UpDown_ACB_Compar_Range})
        box->setEnabled(false);
    // The configuration's count is used when the callback is set; otherwise the stored
    // Injector_Count is used.
    const int count = Inject_Num ? Inject_Num() : scripts_.Injector_Count;
    UpDown_ACB_SCR_Inject->setMaximum(qMax(1, count));
    // The editor works on a copy; the settings get the text back through Analyse_Script and
    // Editor_Shown.
    edited_ = scripts_.Script;
    Show_Value(Label_ACB_SCR, edited_);
    CheckBox_ACB_Animate->setChecked(scripts_.Animate);
    CheckBox_ACB_Default_CLB->setChecked(scripts_.Default_CLB);
    // Only an idle page gets the start prompt, so a running prompt is not overwritten.
    if (!run_.Running()) {
        Label_ACB_Prompt->setText(Text("ACB_Prompt_Start"));
    }
    Show_Value(Label_ACB_SCR_Type, Set_Display_Name(scripts_.Set_Name));
    Show_Value(Label_ACB_SCR_Order, ACB_Script::Stored(scripts_.Script));
    Analyse_Script();
}

// One step button is shown for each cumulative group. Buttons are enabled only for the other set,
// so the default set cannot be edited. For example, two groups show buttons 1 and 2, while 3 to 6
// are hidden and unchecked.
void AutoCLB_Page::Analyse_Script()
{
    const QScopedValueRollback<bool> quiet(showing_, true);
    const bool another = scripts_.Set_Name == ACB_Script_Settings::Another_Name;
    const int inject_num = Inject_Num ? Inject_Num() : scripts_.Injector_Count;
    const QStringList groups = ACB_Script::Cumulative_Groups(edited_);
    for (size_t k = 0; k < Step_Buttons.size(); ++k) {
        const bool used = int(k) < groups.size();
        QPushButton* b = Step_Buttons[k];
        if (!used)
            b->setChecked(false);
        b->setVisible(used);
        b->setEnabled(used && another);
        Set_Caption(b, used ? groups[qsizetype(k)] : QString());
        Step_Labels[k]->setEnabled(used);
        Step_Labels[k]->setVisible(used);
    }
    // An empty script allows only a first digit, and only in the other set. Plus and the editor
    // toggle are off.
    if (edited_.isEmpty()) {
        Button_ACB_SCR_Add_Symbol->setEnabled(another);
        Button_ACB_SCR_Add_plius->setEnabled(false);
        Button_ACB_Script->setEnabled(false);
    } else {
        // The limit is reached when the groups fill Max_Steps and the script does not end in '+'.
        // Then no digit can be added and the injector spin locks. With a trailing '+', the digit
        // button is left to Can_Add_Digit.
        const bool six = groups.size() >= ACB_SCR_Class::Max_Steps && !edited_.endsWith(QLatin1Char('+'));
        Button_ACB_SCR_Add_Symbol->setEnabled(another && !six
                                              && ACB_Script::Can_Add_Digit(edited_, UpDown_ACB_SCR_Inject->value()));
        Button_ACB_SCR_Add_plius->setEnabled(another && ACB_Script::Can_Add_Plus(edited_, inject_num));
        UpDown_ACB_SCR_Inject->setEnabled(another && !six);
        Button_ACB_Script->setEnabled(!run_.Running());
        // A non-empty edit is stored in its Stored form on every analysis. An empty edit leaves
        // the stored script as it was.
        scripts_.Script = ACB_Script::Stored(edited_);
    }
    for (QPushButton* b : {Button_ACB_SCR_Clear_Symbol, Button_ACB_SCR_Clear_All, Button_ACB_SCR_Default})
        b->setEnabled(another);
    Show_Value(Label_ACB_SCR, edited_);
    // The run's tick count depends on the script, so it is recomputed before the state is shown.
    run_.Compute_Ticks();
    Show_State();
}

void AutoCLB_Page::Select_Script_Set(int index)
{
    // -1 comes with an empty selection and is ignored.
    if (index < 0)
        return;
    // Either choice turns Animate on.
    scripts_.Animate = true;
    if (index == 1) {
        Ini_File ini;
        // The other set is read from the settings file when it loads. It is named the other set
        // even if the load fails, in which case the current values stay.
        if (ini.Ini_Load(settings_.File_Path(), Ini_File::Own_Language_Charset))
            scripts_.Read(ini);
        scripts_.Set_Name = ACB_Script_Settings::Another_Name;
    } else {
        scripts_.Take_Set(ACB_SCR_Class::Default_Set());
    }
    Refresh_ACB_Tab();
}

void AutoCLB_Page::Add_Symbol()
{
    const int n = UpDown_ACB_SCR_Inject->value();
    // n is 1 to 4, so the digit is '1' to '4'; for example 3 appends "3". Can_Add_Digit decides
    // whether it is allowed.
    if (ACB_Script::Can_Add_Digit(edited_, n))
        edited_ += QChar(u'0' + n);
    Analyse_Script();
}

void AutoCLB_Page::Add_Plus()
{
    const int inject_num = Inject_Num ? Inject_Num() : scripts_.Injector_Count;
    if (ACB_Script::Can_Add_Plus(edited_, inject_num))
        edited_ += QLatin1Char('+');
    Analyse_Script();
}

void AutoCLB_Page::Clear_Symbol()
{
    // chop on an empty text leaves it empty.
    edited_.chop(1);
    Analyse_Script();
}

void AutoCLB_Page::Clear_All()
{
    edited_.clear();
    Analyse_Script();
}

void AutoCLB_Page::Default_Script()
{
    // The default script is taken for the stored Injector_Count. An empty result leaves the edit
    // unchanged.
    const QString script = ACB_SCR_Class::Default_Set().Script_For(scripts_.Injector_Count);
    if (!script.isEmpty())
        edited_ = script;
    Analyse_Script();
}

void AutoCLB_Page::Select_Step(int step, bool down)
{
    // The step is clamped to 1..Max_Steps, so the index below stays in range.
    selected_step_ = qBound(1, step, int(ACB_SCR_Class::Max_Steps));
    Show_Step_Values();
    // The spins are editable only while the step's button is down.
    for (QSpinBox* box : {UpDown_ACB_Pause, UpDown_ACB_Stabil_Time, UpDown_ACB_Compar_Range})
        box->setEnabled(down);
}

void AutoCLB_Page::Show_Step_Values()
{
    const QScopedValueRollback<bool> quiet(showing_, true);
    const ACB_Step& s = scripts_.Steps[size_t(selected_step_ - 1)];
    // Integer division shows whole seconds: 2500 ms shows as 2.
    UpDown_ACB_Pause->setValue(s.Pause_Ms / 1000);
    UpDown_ACB_Stabil_Time->setValue(s.Stabil_Ms / 1000);
    UpDown_ACB_Compar_Range->setValue(s.Compare_Us);
}

void AutoCLB_Page::Step_Value_Changed()
{
    ACB_Step& s = scripts_.Steps[size_t(selected_step_ - 1)];
    // Seconds go back to ms, so 4 becomes 4000. The compare value is clamped before storing.
    s.Pause_Ms = UpDown_ACB_Pause->value() * 1000;
    s.Stabil_Ms = UpDown_ACB_Stabil_Time->value() * 1000;
    s.Compare_Us = ACB_Script_Settings::Clamp_Compare(UpDown_ACB_Compar_Range->value());
    // Changed pauses and sampling change the run length, so the ticks are recomputed.
    run_.Compute_Ticks();
}

void AutoCLB_Page::Editor_Shown(bool shown)
{
    Panel_ACB_Script->setVisible(shown);
    Panel_ACB_Penel->setVisible(!shown);
    if (!shown) {
        // Closing the editor stores the normalised script and updates the set labels.
        edited_ = ACB_Script::Stored(edited_);
        scripts_.Script = edited_;
        Show_Value(Label_ACB_SCR_Type, Set_Display_Name(scripts_.Set_Name));
        Show_Value(Label_ACB_SCR_Order, scripts_.Script);
        Analyse_Script();
    }
    Show_State();
}

void AutoCLB_Page::Show_State()
{
    // Returns until Build has created the button.
    if (!Button_ACB_StartStop)
        return;
    const QScopedValueRollback<bool> quiet(showing_, true);
    const bool running = run_.Running();
    Button_ACB_StartStop->setChecked(run_.Button_Down());
    // Shows Stop while the button is down or a run is going, and Start otherwise.
    Set_Caption(Button_ACB_StartStop, run_.Button_Down() || running ? Text("Stop") : Text("Start"));
    // The main window enables it with the link; the open editor keeps it off.
    if (Link_Up)
        Button_ACB_StartStop->setEnabled(Link_Up() && !Panel_ACB_Script->isVisible());
    // The run's prompt is shown while running, after any stop, or when it is not empty. Otherwise
    // the idle prompt from Refresh_ACB_Tab stays.
    if (running || run_.Last_Stop() != Auto_Calibration::Stop_Reason::None || !run_.Prompt().isEmpty())
        Label_ACB_Prompt->setText(run_.Prompt());
    Label_ACB_Prompt->setAccessibleName(Label_ACB_Prompt->text());
    QPalette palette = Label_ACB_Prompt->palette();
    // An invalid colour falls back to the palette's Button colour.
    palette.setColor(QPalette::Window, run_.Prompt_Colour_Now().isValid() ? run_.Prompt_Colour_Now()
                                                                           : palette.color(QPalette::Button));
    Label_ACB_Prompt->setPalette(palette);
    // qMax(1, …) keeps the range non-empty when Gauge_Max is 0, and the value is clamped into it.
    // For example, max 0 and progress 0 give range 0..1 at value 0.
    Gauge_ACB_Process->setRange(0, qMax(1, run_.Gauge_Max()));
    Gauge_ACB_Process->setValue(qBound(0, run_.Gauge_Progress(), qMax(1, run_.Gauge_Max())));
    Gauge_ACB_Process->setAccessibleName(QString::number(run_.Gauge_Progress()));
    // Counts down while running and shows the total when idle. For example, max 40 and progress 15
    // show 25.
    Show_Value(Label_ACB_Process, QString::number(running ? run_.Process_Left() : run_.Gauge_Max()));
    // The means update only during a run, so the last values stay visible after it.
    if (running) {
        Show_Value(Panel_ACB_Pet_Pet, Ms_Text(run_.Petrol_Petrol_Mean()));
        Show_Value(Panel_ACB_Pet_Gas, Ms_Text(run_.Petrol_Gas_Mean()));
    }
    // These controls are locked for the whole run.
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox_ACB_Animate, Label_ACB_Animate, CheckBox_ACB_Default_CLB,
                                                      Label_ACB_Default_CLB, ComboBox_ACB_Script, Button_ACB_Save,
                                                      Button_ACB_Load})
        w->setEnabled(!running);
    // While idle, the editor toggle is enabled again only for a non-empty script. Otherwise it
    // keeps the state Analyse_Script gave it.
    if (running)
        Button_ACB_Script->setEnabled(false);
    else if (!edited_.isEmpty())
        Button_ACB_Script->setEnabled(true);
    // With the callback set and reporting true, the cover panel is shown on top, and the run view
    // and both switches are hidden.
    const bool mono = Mono_Inject && Mono_Inject();
    Panel_ACB->setVisible(mono);
    if (mono)
        Panel_ACB->raise();
    Panel_ACB_Penel->setVisible(!mono && !Panel_ACB_Script->isVisible());
    CheckBox_ACB_Default_CLB->setVisible(!mono);
    CheckBox_ACB_Animate->setVisible(!mono);
}

void AutoCLB_Page::Show_Live()
{
    // Ms_Text keeps hundredths of a millisecond by integer division: 12345 shows as 12.34.
    Show_Value(Panel_ACB_RPM, QString::number(live_.RPM));
    Show_Value(Panel_ACB_Gas, Ms_Text(live_.Gas_Mean));
    const bool lambda = Lambda_On && Lambda_On();
    // Lambda is in hundredths, so 98 shows as 0.98. It is blank when Lambda_On is unset or false.
    Show_Value(Panel_ACB_Lambda, lambda ? QLocale().toString(live_.Lambda / 100.0, 'f', 2) : QString());
    // Also refreshes the means and the gauge on each live sample.
    Show_State();
}

void AutoCLB_Page::Page_Shown()
{
    // A page shown during a run keeps its prompt and editor state; only an idle page is reloaded
    // from the settings.
    if (!run_.Running())
        Refresh_ACB_Tab();
    Show_State();
}

bool AutoCLB_Page::Page_Key(const Hot_Key& key)
{
    // Only S is handled. It is reported as handled even while the button is disabled.
    if (key.Key != Qt::Key_S)
        return false;
    if (Button_ACB_StartStop->isEnabled()) {
        // Flips the button and passes the new state on, as a mouse click would.
        Button_ACB_StartStop->setChecked(!Button_ACB_StartStop->isChecked());
        run_.Button_ACB_StartStopClick(Button_ACB_StartStop->isChecked());
    }
    return true;
}

bool AutoCLB_Page::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on a petrol mean opens indicator 2, and one on the gas mean opens indicator
    // 3.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Label_ACB_Pet_Pet || watched == Panel_ACB_Pet_Pet || watched == Label_ACB_Pet_Gas
            || watched == Panel_ACB_Pet_Gas) {
            Open_Indicator.Run(2);
            return true;
        }
        if (watched == Label_ACB_Gas || watched == Panel_ACB_Gas) {
            Open_Indicator.Run(3);
            return true;
        }
    }
    // While idle, a press on a switch's caption clicks its check box, which also runs the box's
    // clicked handler.
    if (event->type() == QEvent::MouseButtonPress && !run_.Running()) {
        if (watched == Label_ACB_Animate) {
            CheckBox_ACB_Animate->click();
            return true;
        }
        if (watched == Label_ACB_Default_CLB) {
            CheckBox_ACB_Default_CLB->click();
            return true;
        }
    }
    // Every other event goes to the base filter.
    return QWidget::eventFilter(watched, event);
}
