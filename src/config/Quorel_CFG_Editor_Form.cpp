// TabSheet_Configuration: the Configuration tab.
#include "config/Quorel_CFG_Editor_Form.h"

#include "config/Quorel_CFG_Form_Parts.h"

#include "config/Quorel_Car_Num_File.h"
#include "config/Quorel_Config_Events.h"
#include "core/Quorel_Live_Data.h"
#include "link/Quorel_Link_Services.h"
#include "settings/Quorel_Settings.h"
#include "widgets/Quorel_Text_Colour_Widget.h"
#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Config_Texts.h"
#include "config/Quorel_Version.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <array>

using namespace CFG_Form_Parts;

namespace {

// The list is tall enough for its 16 option rows of 20 px each plus 6 px of frame: 16 * 20 + 6 =
// 326 px, so it spans y 4 to 329.
constexpr QRect Options_List_Rect(4, 4, 150, 16 * 20 + 6);
// The help panel sits right of the option list (x 158 after the list's 4 + 150) and ends at x 668,
// just short of the button column.
constexpr QRect Help_Rect(158, 348, 510, 70);
// All main buttons share this column; Factor_Controls_Rect places the factor controls below them
// in the same column.
constexpr int Button_Column_X = 674;
constexpr int Button_Column_Width = 92;

// One option list row: Key looks up the language text, and English is shown when the language has
// none.
struct Option_Row_Text
{
    const char* Key;
    const char* English;
};

// The order of the rows matters: Select_Option treats rows 10 to 12 as the three correction grids
// and rows 13 and up as client data, where the search widgets are shown.
constexpr Option_Row_Text Option_Row_Texts[Configuration_Page::Option_Rows] = {
    {"CFG_Option_RPM_Source", "R.P.M."},
    {"CFG_Option_Switch_PG", "Petrol/Gas"},
    {"CFG_Option_Switch_GP", "Gas/Petrol"},
    {"CFG_Option_Switch_GPG", "Gas/Petrol/Gas"},
    {"CFG_Option_Gas_Injectors", "Gas injectors"},
    {"CFG_Option_Petrol_Injection", "Petrol injection"},
    {"CFG_Option_Gas_Pump", "Gas pump"},
    {"CFG_Option_Gas_Level_Sensor", "Gas level sensor"},
    {"CFG_Option_Pressure_Sensor", "Pressure sensor"},
    {"CFG_Option_Lambda_Sensor", "Lambda sensor"},
    {"CFG_Option_Factor_Press_Petrol", "Pressure factors"},
    {"CFG_Option_Factor_Press_Power", "Offset gas"},
    {"CFG_Option_Factor_OffSet_Petrol", "Offset petrol"},
    {"CFG_Option_DTB_Car", "Car"},
    {"CFG_Option_DTB_User", "Owner"},
    {"CFG_Option_DTB_Comments", "Comments"},
};

// Range texts of the three correction grids (option rows 11 to 13).
constexpr const char* Factor_Range_Texts[3] = {"0.01 .. 1.99", "0 .. 2.55", "0 .. 2.55"};

// Name is both the object name and the base of the hint key (Name + "_Hint"); Text_Key and English
// give the caption.
struct Main_Button
{
    const char* Name;
    const char* Text_Key;
    const char* English;
};

// The report goes with the file buttons, after Save.
constexpr Main_Button Main_Buttons[] = {
    {"Button_CFG_Transmitt", "Transmitt", "Transmit"}, {"Button_CFG_Receiv", "Receiv", "Receive"},
    {"Button_CFG_Save", "Save", "Save"},               {"Button_CFG_Report", "Button_CFG_Report", "Report"},
    {"Button_CFG_Load", "Load", "Load"},               {"Button_CFG_Default", "Default", "Default"},
};
// Six buttons; the count sets the button loop and the top of Factor_Controls_Rect.
constexpr int Main_Button_Count = int(std::size(Main_Buttons));

// What each button runs, in the order above.
constexpr Owner_Slot<void()> Configuration_Commands::*Main_Actions[Main_Button_Count] = {
    &Configuration_Commands::Transmit, &Configuration_Commands::Receive, &Configuration_Commands::Save,
    &Configuration_Commands::Report,   &Configuration_Commands::Load,    &Configuration_Commands::Defaults,
};

// The five level thresholds, lamp 1 to 5.
constexpr int Configuration_Class::*Level_Fields[5] = {&Configuration_Class::Level1, &Configuration_Class::Level2,
                                                      &Configuration_Class::Level3, &Configuration_Class::Level4,
                                                      &Configuration_Class::Level5};

// Level thresholds are shown as volts through Level_Threshold_Volts, both for the slider
// accessible names and for the lamp texts outside working mode.
QString Volt_Text(int level) { return Level_Threshold_Volts(level); }

}   // namespace

// ---------------------------------------------------------------- form

Configuration_Page::Configuration_Page(QWidget* page, CFG_Editor& editor, Link_Services& link,
                                               Configuration_Class& config, const Live_Data_Record& live_data,
                                               Config_Events& config_events)
    : QObject(page), editor_(editor), link_(link), config_(config), live_data_(live_data), page_(page)
{
    setObjectName(QStringLiteral("Form_CFG_Editor"));
    // The editor asks this page whether the window takes input; when nothing owns the page's own
    // Window_Enabled the answer is yes. The destructor releases the slot again.
    Must_Own(editor_.Window_Enabled.Own([this]() { return !Window_Enabled.Owned() || Window_Enabled(); }),
             "configuration editor: window enabled");
    // Buttons, then the option list, then the groups: Build_Groups creates the option pages and
    // threshold_, which the next connection and Select_Option need.
    Build_Buttons(page);
    Build_Option_List(page);
    Build_Groups();
    // A threshold that differs from the one the ECU confirmed loses its mark.
    connect(threshold_, &QSpinBox::valueChanged, this, &Configuration_Page::Unmark_Threshold);
    // bound_ is filled by now, so Apply_Texts also sets the version captions and shows the values.
    Apply_Texts();
    // Captions are set again whenever the listener calls back.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
    connect(&editor_, &CFG_Editor::Lock_Changed, this, [this]() { Lock_Changed(); });
    // A changed record is shown in full: version layout, ranges, values and enabling.
    connect(&config_events, &Config_Events::Config_Changed, this, [this]() { Show(); });
    // An edit made elsewhere (the wizard, the assistants' dialogs) shows
    // here at once; the tab's own edits then show their shortest form.
    connect(&editor_, &CFG_Editor::Value_Edited, this, [this]() {
        // Values are shown with no edited widget, so every bound control is refreshed.
        Show_Values();
        Apply_Enabling();
    });
    // Several enabling rules depend on ECU_Connected, so a change of panels re-applies them.
    connect(&link_.Events, &Link_Events::Panels_Changed, this, [this]() { Apply_Enabling(); });
    // Without an ECU the injector number may go up to 8 again.
    connect(&link_.Events, &Link_Events::Disconnected, this, [this]() {
        // inject_num_ is checked for null before its maximum is set.
        if (inject_num_)
            inject_num_->setMaximum(editor_.Inject_Num_Limit());
    });
    // Selecting row 0 hides the page of the initial selected_ and shows the first one.
    Select_Option(0);
    Show();
}

// After release the editor no longer calls into this page's lambda.
Configuration_Page::~Configuration_Page() { editor_.Window_Enabled.Release(); }

namespace {

// Text inputs during whose editing the hot keys are off.
constexpr std::array<const char*, 9> Key_Blocking_Edits = {
    "Edit_CFG_User_Find",   "Edit_CFG_Car_Num",     "Edit_CFG_Car_Model",
    "Edit_CFG_Car_Engine",  "Edit_CFG_Car_Date_Mounting_set", "Edit_CFG_Owner_Name",
    "Edit_CFG_Owner_Phone", "Edit_CFG_Owner_Address", "Memo_CFG_Comments"};

// These object names are returned by ECU_Controls.
constexpr std::array<const char*, 11> ECU_Control_Names = {
    "Button_CFG_Receiv",          "Button_CFG_Transmitt",       "Button_CFG_RPM_set",
    "Button_CFG_RPM_Scaler",      "Button_Inject_Detect",       "Button_CFG_LevelSensor_Clr",
    "Button_CFG_LevelSensor_Set", "Button_CFG_ST_Refresh",      "Button_CFG_ST_Clr",
    "Button_CFG_ST_Set",          "Button_CFG_Car_Password"};

} // namespace

// Page commands come first; Up and Down then move through the option list. False lets the key go
// on to other handlers.
bool Configuration_Page::Page_Key(const Hot_Key& key)
{
    if (Commands.Run_Key(key.Key))
        return true;
    switch (key.Key) {
    case Qt::Key_Up: Option_Scroll(-1); return true;
    case Qt::Key_Down: Option_Scroll(1); return true;
    default: return false;
    }
}

QRect Configuration_Page::Option_List_Rect() { return Options_List_Rect; }
QRect Configuration_Page::Option_Area_Rect() { return Options_Area_Rect; }
// Below the six buttons: y = 4 + 6 * 34 + 6 = 214.
QRect Configuration_Page::Factor_Controls_Rect()
{
    return QRect(Button_Column_X, 4 + Main_Button_Count * 34 + 6, Button_Column_Width, 130);
}

// Hot keys are off while a grid cell is edited, or while the focus is inside one of the named text
// inputs.
bool Configuration_Page::Keys_Blocked() const
{
    if (Grid_Editing.Owned() && Grid_Editing())
        return true;
    // The walk goes from the focus widget through its parents up to the page, so a focused child
    // of a named input also blocks keys.
    for (const QWidget* w = QApplication::focusWidget(); w && w != page_; w = w->parentWidget())
        for (const char* name : Key_Blocking_Edits)
            if (w->objectName() == QLatin1String(name))
                return true;
    return false;
}

QStringList Configuration_Page::ECU_Controls() const
{
    QStringList names;
    for (const char* name : ECU_Control_Names)
        names.append(QLatin1String(name));
    return names;
}

// Each button is 28 px high on a 34 px pitch: y = 4, 38, 72 and so on.
void Configuration_Page::Build_Buttons(QWidget* page)
{
    for (int i = 0; i < Main_Button_Count; ++i) {
        auto* button = new QPushButton(page);
        button->setObjectName(QLatin1String(Main_Buttons[i].Name));
        button->setGeometry(Button_Column_X, 4 + i * 34, Button_Column_Width, 28);
        // The page filters Enter events so that hovering a button shows its hint.
        button->installEventFilter(this);
        // Apply_Texts and Show_Hint_Of read the cfg_hint key.
        button->setProperty("cfg_hint", QString::fromLatin1(Main_Buttons[i].Name) + QStringLiteral("_Hint"));
        main_buttons_.push_back(button);
        // i is captured by value, so each button runs its own member of Commands.
        connect(button, &QPushButton::clicked, this, [this, i]() { (Commands.*Main_Actions[i]).Run(); });
    }
}

void Configuration_Page::Build_Option_List(QWidget* page)
{
    auto* list_panel = new QFrame(page);
    list_panel->setObjectName(QStringLiteral("Panel_CFG_Options_List"));
    list_panel->setGeometry(Options_List_Rect);
    option_list_ = new QListWidget(list_panel);
    option_list_->setObjectName(QStringLiteral("ListBox_CFG_Options"));
    option_list_->setGeometry(0, 0, Options_List_Rect.width(), Options_List_Rect.height());
    for (const Option_Row_Text& row : Option_Row_Texts)
        option_list_->addItem(Caption_Text(QLatin1String(row.Key), QLatin1String(row.English)));
    // A row of -1, sent when the list loses its current item, selects nothing.
    connect(option_list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            Select_Option(row);
    });

    options_area_ = new QFrame(page);
    options_area_->setObjectName(QStringLiteral("Panel_CFG_Options"));
    options_area_->setGeometry(Options_Area_Rect);

    auto* help = new QFrame(page);
    help->setObjectName(QStringLiteral("Panel_CFG_Help"));
    help->setFrameShape(QFrame::StyledPanel);
    help->setGeometry(Help_Rect);
    help_label_ = new QLabel(help);
    help_label_->setObjectName(QStringLiteral("Label_CFG_Help"));
    help_label_->setWordWrap(true);
    help_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label sits inside the panel with a 6 px margin left and right and a 4 px margin top and
    // bottom.
    help_label_->setGeometry(6, 4, Help_Rect.width() - 12, Help_Rect.height() - 8);

    // Client search (rows 14 to 16).
    const int y = Options_List_Rect.bottom() + 4;
    // The search box goes 4 px below the list, at y = 329 + 4 = 333.
    auto* find_box = new QLineEdit(page);
    find_box->setObjectName(QStringLiteral("Edit_CFG_User_Find"));
    find_box->setGeometry(4, y, 150, 22);
    user_find_ = find_box;
    client_widgets_.push_back(find_box);
    const char* names[4] = {"Button_CFG_User_Find", "Button_CFG_User_Again", "Button_CFG_User_New",
                            "Button_CFG_User_Archive"};
    const char* hints[4] = {"User_Find_Hint", "User_Again_Hint", "User_New_Hint", "User_Archive_Hint"};
    // The four buttons form a 2 x 2 grid: i = 3 gives x = 80 and y = search y + 54.
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(page);
        button->setObjectName(QLatin1String(names[i]));
        button->setGeometry(4 + (i % 2) * 76, y + 26 + (i / 2) * 28, 74, 26);
        button->setProperty("cfg_hint", QLatin1String(hints[i]));
        button->installEventFilter(this);
        client_widgets_.push_back(button);
    }
}

// ---------------------------------------------------------------- option list

void Configuration_Page::Select_Option(int row)
{
    // Out-of-range rows are clamped, so scrolling past an end stays put: from row 15, +1 gives 16,
    // which becomes 15.
    row = std::clamp(row, 0, Option_Rows - 1);
    // Before Build_Groups there are no pages to switch.
    if (option_pages_.empty())
        return;
    option_pages_[size_t(selected_)]->hide();
    selected_ = row;
    option_pages_[size_t(row)]->show();
    // Rows 10 to 12 select the range texts 0 to 2 of the correction grids.
    if (row >= 10 && row <= 12)
        Set_Caption(factors_range_, QLatin1String(Factor_Range_Texts[row - 10]));
    factors_range_->setVisible(row >= 10 && row <= 12);
    // Client search widgets show only on the car, owner and comments rows.
    for (QWidget* widget : client_widgets_)
        widget->setVisible(row >= 13);
    // The signal is blocked so that setting the row does not call Select_Option again through
    // currentRowChanged.
    const QSignalBlocker blocker(option_list_);
    option_list_->setCurrentRow(row);
    Q_EMIT Option_Chosen(row);
}

void Configuration_Page::Option_Scroll(int step) { Select_Option(selected_ + step); }

// ---------------------------------------------------------------- show

void Configuration_Page::Show()
{
    // The editor applies the version rules to the record first, so the controls' ranges and values
    // below see the adjusted record.
    editor_.Apply_Version_Layout();
    editor_.Record_Shown();
    Apply_Version_Layout_Controls();
    Show_Values();
    Apply_Enabling();
}

void Configuration_Page::Show_Car_Data()
{
    // Called on every keystroke of the client search: what is unchanged is
    // left alone.
    for (Bound& bound : bound_) {
        // Only the car data controls are refreshed here.
        if (!bound.Car_Data || !bound.Shows())
            continue;
        // Signals are blocked so that showing a value does not count as a user edit.
        const QSignalBlocker blocker(bound.Widget);
        if (auto* edit = qobject_cast<QLineEdit*>(bound.Widget)) {
            const QString before = edit->text();
            bound.Show(false);
            // The accessible name is rewritten only when the shown text actually changed.
            if (edit->text() != before)
                edit->setAccessibleName(edit->text());
        } else if (bound.Widget == static_cast<QWidget*>(comments_)) {
            // The memo is left untouched when its text already matches the stored comments.
            if (comments_->toPlainText() != Comments_Shown(config_.Car_Comments))
                bound.Show(false);
        } else {
            bound.Show(false);
        }
    }
    // The car number box shows the file name without its extension, cut to Car_Num_Max_Length.
    const QString car_num = Strip_Extension(link_.App_Settings.CFG_File_Name).left(Car_Num_Max_Length);
    if (car_num_->text() != car_num) {
        const QSignalBlocker blocker(car_num_);
        car_num_->setText(car_num);
    }
    const QString date = Text("Label_CFG_Car_Date_Save") + QStringLiteral(" : ") + config_.Date_Save;
    if (date_save_->text() != date) {
        Set_Caption(date_save_, date);
        // The label grows with its text but never past its parent's right edge less 4 px.
        const int room = date_save_->parentWidget()->width() - date_save_->x() - 4;
        date_save_->resize(std::min(room, date_save_->fontMetrics().horizontalAdvance(date_save_->text()) + 4),
                           date_save_->height());
    }
    Refresh_File_Status();
    Refresh_Car_Enabled();
}

// Only the widget being edited gets true from bound.Show; all other bound controls get false.
void Configuration_Page::Show_Values(QWidget* edited)
{
    for (Bound& bound : bound_) {
        if (!bound.Shows())
            continue;
        const QSignalBlocker blocker(bound.Widget);
        bound.Show(bound.Widget == edited);
        if (auto* spin = qobject_cast<CFG_Spin_Box*>(bound.Widget)) {
            // The text follows even when the value is the same but its form changed.
            spin->Line_Edit()->setText(spin->Text_Of(spin->value()));
        }
    }
    const Configuration_Class& config = config_;
    // The car number and the accident count change only on a full show, not after the tab's own
    // edits.
    if (edited == nullptr) {
        // Left alone while it is typed in.
        const QString car_num = Strip_Extension(link_.App_Settings.CFG_File_Name).left(Car_Num_Max_Length);
        const QSignalBlocker blocker(car_num_);
        if (car_num_->text() != car_num)
            car_num_->setText(car_num);
        accident_count_->setText(QString::number(link_.Identification.Gas_Accident_Cnt));
    }
    Set_Caption(car_injectors_,
                Caption_Text(QStringLiteral("Label_CFG_Car_Injectors"), QStringLiteral("Injectors")) +
                    QStringLiteral(" : ") + config.Inject_Type);
    Set_Caption(date_save_, Text("Label_CFG_Car_Date_Save") + QStringLiteral(" : ") + config.Date_Save);
    Show_Live_Values();
    // Composed texts: the label grows with its text within its group.
    for (QLabel* label : {car_injectors_, date_save_, date_today_,
                          st_remains_}) {
        const int room = label->parentWidget()->width() - label->x() - 4;
        label->resize(std::min(room, label->fontMetrics().horizontalAdvance(label->text()) + 4), label->height());
    }
    // Only Level_Software is needed here, so the sensor is passed as valid.
    const bool software = Enabling_Rules(config, true).Level_Software;
    // The text is empty without the software type, "Mode_Level_Set" while setup waits for the ECU,
    // and otherwise the last reported mode text.
    level_mode_->setText(!software ? QString() : editor_.Level_Setup() ? Text("Mode_Level_Set") : level_mode_text_);
    level_mode_->setToolTip(software && !editor_.Level_Setup() ? level_mode_hint_ : QString());
    // The sensor and software level rows take turns to be shown.
    for (QWidget* widget : level_sensor_row_)
        widget->setVisible(!software);
    for (QWidget* widget : level_software_row_)
        widget->setVisible(software);
    Refresh_File_Status();
    Refresh_Car_Enabled();
    Update_Accessible();
}

void Configuration_Page::Mark_Threshold_Set()
{
    QLineEdit* box = threshold_->Line_Edit();
    QPalette palette = box->palette();
    // The light green background marks a threshold confirmed by the ECU; any later value change
    // clears it through Unmark_Threshold.
    palette.setColor(QPalette::Base, QColor(149, 255, 149));
    box->setPalette(palette);
}

void Configuration_Page::Unmark_Threshold() { threshold_->Line_Edit()->setPalette(QPalette()); }

void Configuration_Page::Show_Level_Mode(int mode, const QString& text, const QString& hint)
{
    // A reported mode ends the wait for setup.
    editor_.Set_Level_Setup(false);
    level_mode_value_ = mode;
    level_mode_text_ = text;
    level_mode_hint_ = hint;
    const bool software = Enabling_Rules(config_, true).Level_Software;
    level_mode_->setText(software ? text : QString());
    level_mode_->setToolTip(software ? hint : QString());
    level_mode_->setAccessibleName(level_mode_->text());
    // All five lamp texts follow, because the mode decides whether they show a share of the
    // reference.
    for (int k = 0; k < 5; ++k) {
        level_volts_[k]->setText(Level_Volt_Text(k));
        level_volts_[k]->setAccessibleName(level_volts_[k]->text());
    }
}

QString Configuration_Page::Level_Volt_Text(int k) const
{
    const Configuration_Class& config = config_;
    constexpr int Level_Mode_Work = 128;
    // Working mode 128 with the software type and no setup pending: each lamp shows the reference
    // divided by its share.
    if (Enabling_Rules(config, true).Level_Software && !editor_.Level_Setup() && level_mode_value_ == Level_Mode_Work) {
        // Working mode: the share of the full-cylinder reference at each lamp.
        static constexpr int Shares[5] = {12, 15, 20, 30, 60};
        // For example, a reference of 12216 gives 12216 / 12 = 1018.00 for lamp 1 and 12216 / 60 =
        // 203.60 for lamp 5, with the system decimal separator.
        return QLocale::system().toString(double(Level_Reference_Of(config.GF_ETALON)) / Shares[k], 'f', 2);
    }
    // Otherwise the lamp shows its Level1 to Level5 threshold as volts.
    return Volt_Text(config.*Level_Fields[k]);
}

void Configuration_Page::Show_Live()
{
    Q_EMIT Live_Shown();
    Show_Live_Values();
}

void Configuration_Page::Show_Live_Values()
{
    const QLocale locale = QLocale::system();
    // Press_Volt is in 0.01 V, so 245 is shown as 2.45.
    const QString volts = locale.toString(live_data_.Press_Volt / 100.0, 'f', 2);
    // Texts and accessible names are set only on change, since this runs with every live update.
    if (press_volt_->text() != volts) {
        press_volt_->setText(volts);
        press_volt_->setAccessibleName(volts);
    }
    // The preview is in 0.01 bar, computed from the record's current C1 and C2.
    const QString pressure = locale.toString(editor_.Pressure_Preview() / 100.0, 'f', 2);
    if (press_bar_->text() != pressure) {
        press_bar_->setText(pressure);
        press_bar_->setAccessibleName(pressure);
    }
    const QString today = Caption_Text(QStringLiteral("Label_CFG_Car_Date_Current"), QStringLiteral("Today")) +
                          QStringLiteral(" : ") + locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    if (date_today_->text() != today) {
        Set_Caption(date_today_, today);
        const int room = date_today_->parentWidget()->width() - date_today_->x() - 4;
        date_today_->resize(std::min(room, date_today_->fontMetrics().horizontalAdvance(today) + 4), date_today_->height());
    }
}

void Configuration_Page::Apply_Version_Layout_Controls()
{
    const int version = config_.Version_Number;
    // The firmware version picks both caption and hint: restart pressure drop, or initial
    // pressure.
    const bool restart = Version_Has_Restart_Press_Drop(version);
    const QString init_key = restart ? QStringLiteral("Label_CFG_GP_PressRestart") : QStringLiteral("Label_CFG_GP_PressInit");
    const QString init_hint = restart ? QStringLiteral("GP_PressRestart_Hint") : QStringLiteral("GP_PressInit_Hint");
    // The key doubles as its own fallback caption.
    Set_Caption(press_init_label_, Caption_Text(init_key, init_key));
    press_init_label_->setProperty("cfg_hint", init_hint);
    press_init_->setProperty("cfg_hint", init_hint);
    Set_Hint(press_init_, init_hint, {}, false);

    const bool delay = Version_Has_2Fuel_Delay(version);
    const QString temp_key = delay ? QStringLiteral("Label_CFG_GPG_2Fuel_Delay") : QStringLiteral("Label_CFG_GPG_2Fuel_Temp");
    const QString temp_hint = delay ? QStringLiteral("GPG_2Fuel_Delay_Hint") : QStringLiteral("GPG_2Fuel_Temp_Hint");
    Set_Caption(two_fuel_temperature_label_, Caption_Text(temp_key, temp_key));
    two_fuel_temperature_label_->setProperty("cfg_hint", temp_hint);
    two_fuel_temperature_->setProperty("cfg_hint", temp_hint);
    // The field description of the variant in use gives the control its range.
    const Int_Field_Description* field = Find_Int_Field(Two_Fuel_Temperature_Field(version));
    {
        // Signals are blocked because narrowing the range may move the value, which must not count
        // as an edit.
        const QSignalBlocker blocker(two_fuel_temperature_);
        two_fuel_temperature_->setRange(field->Min, field->Max);
    }
    // The bound transmit code follows the field variant, so the lock and the immediate send use
    // the right parameter.
    for (Bound& bound : bound_)
        if (bound.Widget == two_fuel_temperature_)
            bound.Code = delay ? 'o' : 'n';

    const QSignalBlocker blocker(inject_num_);
    inject_num_->setMaximum(editor_.Inject_Num_Limit());
}

void Configuration_Page::Lock_Changed()
{
    // While the changed value is sent its own box is locked too, and the
    // focus leaves it; it comes back when the controls are free again,
    // unless the user has put it somewhere else meanwhile.
    QWidget* focus = QApplication::focusWidget();
    // Focus is read before Apply_Enabling, because disabling the focused box moves the focus away.
    const bool in_page = focus && page_->isAncestorOf(focus);
    Apply_Enabling();
    if (editor_.State() != CFG_Editor::Transmit_State::Idle) {
        // Only the first box locked during a transmission is remembered, together with where Qt
        // moved the focus.
        if (!held_focus_ && in_page && !focus->isEnabled()) {
            held_focus_ = focus;
            moved_focus_ = QApplication::focusWidget();
        }
        return;
    }
    // The focus goes back only if the box is usable again and the focus is still where Qt put it,
    // that is, the user did not move it.
    if (held_focus_ && held_focus_->isEnabled() && held_focus_->isVisible()
        && QApplication::focusWidget() == moved_focus_.data())
        held_focus_->setFocus(Qt::OtherFocusReason);
    // Both pointers are cleared whether the focus was restored or not.
    held_focus_ = nullptr;
    moved_focus_ = nullptr;
}

void Configuration_Page::Apply_Enabling()
{
    const Configuration_Class& config = config_;
    // Bit 0 of the live error word set means the temperature sensor is invalid.
    const bool sensor_valid = Temperature_Sensor_Valid(live_data_.Errors);
    const CFG_Enabling rules = Enabling_Rules(config, sensor_valid);
    for (const Bound& bound : bound_) {
        // A bound with no rule is governed only by the transmission lock.
        const bool by_rule = bound.Rule == nullptr || rules.*bound.Rule;
        // A control is enabled only when its rule allows it and its code is not locked; code 0 is
        // never locked.
        bound.Widget->setEnabled(by_rule && editor_.Code_Unlocked(bound.Code));
    }
    threshold_label_->setEnabled(rules.RPM_Threshold);
    // Setting the RPM threshold also needs a connected ECU.
    rpm_set_->setEnabled(rules.RPM_Threshold && link_.ECU_Connected);
    // Setting the level reference needs a connection and a non-zero reference.
    level_set_->setEnabled(link_.ECU_Connected && Level_Reference_Of(config.GF_ETALON) != 0);
    // Without a valid temperature sensor the priming table is closed.
    if (!sensor_valid)
        Commands.Close_Priming_Table.Run();
    Refresh_Car_Enabled();
}

void Configuration_Page::Update_Accessible()
{
    for (const Bound& bound : bound_) {
        QWidget* widget = bound.Widget;
        // The name is taken from the first kind that matches: spin box, combo, line edit, slider
        // (as volts), a button with a real caption, and finally the label linked through
        // cfg_label.
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            widget->setAccessibleName(spin->text());
            if (auto* cfg_spin = qobject_cast<CFG_Spin_Box*>(spin))
                cfg_spin->Line_Edit()->setAccessibleName(spin->text());   // Edit_CFG_...
        }
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            widget->setAccessibleName(combo->currentText());
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            widget->setAccessibleName(edit->text());
        else if (auto* slider = qobject_cast<QSlider*>(widget))
            widget->setAccessibleName(Volt_Text(slider->value()));
        else if (auto* button = qobject_cast<QAbstractButton*>(widget);
                 button && !button->text().isEmpty() && button->text() != QLatin1String("..."))
            widget->setAccessibleName(button->text());
        else if (auto* label = qobject_cast<QLabel*>(widget->property("cfg_label").value<QObject*>()))
            widget->setAccessibleName(label->text());
    }
    for (QLabel* volts : level_volts_)
        volts->setAccessibleName(volts->text());
    st_remains_->setAccessibleName(st_remains_->text());
    level_mode_->setAccessibleName(level_mode_->text());
    car_num_->setAccessibleName(car_num_->text());
    accident_count_->setAccessibleName(accident_count_->text());
    for (QWidget* widget : {static_cast<QWidget*>(st_speed_), static_cast<QWidget*>(st_mileage_)})
        widget->setAccessibleName(static_cast<QSpinBox*>(widget)->text());
    st_block_->setAccessibleName(
        Caption_Text(QStringLiteral("Label_CFG_ST_Block_Gas"), QStringLiteral("Label_CFG_ST_Block_Gas")));
    polarity_picture_->setAccessibleName(polarity_picture_->text());
}

void Configuration_Page::After_Edit(QWidget* edited)
{
    // The edited widget is shown in its own way, then enabling follows the new value.
    Show_Values(edited);
    Apply_Enabling();
}

void Configuration_Page::Refresh_File_Status()
{
    const CFG_File_Status status = editor_.File_Status(car_num_->text());
    // An empty box hides the status label, and nothing else changes.
    file_status_->setVisible(status != CFG_File_Status::Hidden);
    if (status == CFG_File_Status::Hidden)
        return;
    Set_Caption(file_status_, Text(QLatin1String(File_Status_Key(status))));
    Set_Text_Colour(file_status_, QColor(QRgb(File_Status_Colour(status))));
}

void Configuration_Page::Refresh_Car_Enabled()
{
    // Car-dependent controls are usable only while a car number is entered.
    const bool on = !car_num_->text().isEmpty();
    for (QWidget* widget : car_dependent_)
        widget->setEnabled(on);
}

// ---------------------------------------------------------------- texts and hints

void Configuration_Page::Apply_Texts()
{
    // main_buttons_ was filled in the order of Main_Buttons, so index i pairs each button with its
    // entry.
    for (size_t i = 0; i < main_buttons_.size(); ++i) {
        const Main_Button& entry = Main_Buttons[i];
        QObject* button = main_buttons_[i];
        Set_Caption(button, Caption_Text(QLatin1String(entry.Text_Key), QLatin1String(entry.English)));
        Set_Hint(button, QLatin1String(entry.Name) + QStringLiteral("_Hint"), {}, false);
    }
    for (int i = 0; i < Option_Rows; ++i)
        option_list_->item(i)->setText(
            Caption_Text(QLatin1String(Option_Row_Texts[i].Key), QLatin1String(Option_Row_Texts[i].English)));
    for (auto& group : groups_) {
        // A group box falls back to its object name when no text exists.
        Set_Caption(group->Box, Caption_Text(group->Box->objectName(), group->Box->objectName()));
        for (Row& row : group->Rows)
            Set_Caption(row.Label, Caption_Text(row.Label->objectName(), row.Label_Fallback));
    }
    // Any child carrying cfg_fallback gets its caption, and any non-label with cfg_hint gets its
    // hint; labels keep cfg_hint only for hover help.
    for (QWidget* widget : page_->findChildren<QWidget*>()) {
        const QString fallback = widget->property("cfg_fallback").toString();
        if (!fallback.isEmpty())
            Set_Caption(widget, Caption_Text(widget->objectName(), fallback));
        const QString hint = widget->property("cfg_hint").toString();
        if (!hint.isEmpty() && !qobject_cast<QLabel*>(widget))
            Set_Hint(widget, hint, {}, false);
    }
    for (QObject* client : client_widgets_)
        if (auto* button = qobject_cast<QPushButton*>(client))
            Set_Caption(button, Caption_Text(button->objectName(), button->objectName()));
    Set_Caption(comments_clear_,
                Caption_Text(QStringLiteral("Button_CFG_Comments_Clr"), QStringLiteral("Clear")));
    // The version-dependent captions are set again after the generic pass, and values are shown
    // again because composed labels include language texts.
    if (!bound_.empty()) {
        Apply_Version_Layout_Controls();
        Show_Values();
    }
    // Groups are laid out last, after the captions have changed their widths.
    Layout_Groups();
}

void Configuration_Page::Show_Hint_Of(QObject* watched)
{
    const QString hint = watched->property("cfg_hint").toString();
    // A widget without a hint leaves the help text and the highlight as they were.
    if (hint.isEmpty())
        return;
    help_label_->setText(Caption_Text(hint, QString()));
    help_label_->setAccessibleName(help_label_->text());
    // The label to highlight is the widget itself, or the label linked through cfg_label.
    QLabel* label = qobject_cast<QLabel*>(watched);
    if (!label)
        label = qobject_cast<QLabel*>(watched->property("cfg_label").value<QObject*>());
    if (highlighted_ == label)
        return;
    // The previous label returns to its default colour before the new one turns blue.
    if (highlighted_)
        Set_Text_Colour(highlighted_, QColor());
    highlighted_ = label;
    if (highlighted_)
        Set_Text_Colour(highlighted_, QColor(0, 0, 255));
}

bool Configuration_Page::eventFilter(QObject* watched, QEvent* event)
{
    // Showing a hint does not consume the Enter event.
    if (event->type() == QEvent::Enter)
        Show_Hint_Of(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const auto it = std::find(text_order_.begin(), text_order_.end(), edit);
        // Only line edits in text_order_ take part; edit is null for other widgets.
        if (edit && it != text_order_.end()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return, Enter and Down move forward and Up moves back. At either end the key is not
            // consumed and reaches the edit.
            const bool forward = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down;
            if (forward && it + 1 != text_order_.end()) {
                (*(it + 1))->setFocus();
                return true;
            }
            if (key == Qt::Key_Up && it != text_order_.begin()) {
                (*(it - 1))->setFocus();
                return true;
            }
        }
    }
    // Every other event goes on as usual.
    return QObject::eventFilter(watched, event);
}
