// TabSheet_Configuration: the Configuration tab.
#pragma once

#include "config/Quorel_CFG_Editor.h"
#include "core/Quorel_Owner.h"
#include "widgets/Quorel_Page.h"

#include <QObject>
#include <QPointer>
#include <QSpinBox>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;
class Config_Events;
class Link_Services;
class Texts_Listener;
struct CFG_Control;
struct Live_Data_Record;

// A spin box over a field's stored integer with the field's own display:
// the text, the parsing of typed text and the stepping come from the owner.
class CFG_Spin_Box : public QSpinBox
{
    Q_OBJECT
public:
    using Format_Function = std::function<QString(int value, bool shortest)>;
    using Parse_Function = std::function<std::optional<int>(const QString& text)>;
    using Step_Function = std::function<int(int value, int steps)>;

    explicit CFG_Spin_Box(QWidget* parent = nullptr);

    // The field's own text and the reading of typed text; empty: the
    // plain integer.
    void Show_As(Format_Function format, Parse_Function parse);
    // The field's own stepping; empty: by the single step.
    void Step_By(Step_Function step) { step_ = std::move(step); }
    // The text of value as the box shows it.
    QString Text_Of(int value) const { return textFromValue(value); }
    // The shortest decimal form, right after the box's own change.
    bool Shortest = false;

    void stepBy(int steps) override;
    // The text box inside ("UpDown_CFG_X" types into "Edit_CFG_X").
    QLineEdit* Line_Edit() const { return lineEdit(); }

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;

private:
    Format_Function format_;
    Parse_Function parse_;
    Step_Function step_;
};

// What the page's buttons and keys start in other modules, each owned once
// by the program's wiring; unowned, they do nothing.
struct Configuration_Commands : Page_Commands
{
    // The dialogs behind the page's buttons.
    Owner_Slot<void()> RPM_Diagnostics, RPM_Scaler, Priming_Table, Close_Priming_Table, Password, Inject_Detect;
    Owner_Slot<void(int)> Pump_Time_Changed;   // the pump gauge's maximum
    Owner_Slot<void(bool)> Pairs_In_Parallel;  // the General tab's averaging box
    // "Report": the installation report of the configuration as it stands.
    Owner_Slot<void()> Report;
};

// The Configuration tab (TabSheet_Configuration): six buttons, the option
// list with one group shown at a time, the help panel, and every control
// bound to its Config_Data field through CFG_Editor.
class Configuration_Page : public QObject, public Quorel_Page
{
    Q_OBJECT
public:
    static constexpr int Option_Rows = 16;

    Configuration_Page(QWidget* page, CFG_Editor& editor, Link_Services& link, Configuration_Class& config,
                           const Live_Data_Record& live_data, Config_Events& config_events);
    ~Configuration_Page() override;

    CFG_Editor& Editor() { return editor_; }
    Configuration_Commands Commands;

    // The page's keys: D L S R T run the buttons' commands, Up and Down
    // scroll the option list.
    bool Page_Key(const Hot_Key& key) override;
    // The client's text boxes take every key.
    bool Keys_Blocked() const override;
    QStringList ECU_Controls() const override;

    // Every control from Config_Data, with the version-dependent layout and
    // the enabling rules.
    void Show();
    // Only the car and owner part: its texts, the car number box, the save
    // date and the file status (what the client search changes).
    void Show_Car_Data();
    void Apply_Texts();
    // Option list: select a row (0-based), or move by step (hot keys Up, Down).
    void Select_Option(int row);
    void Option_Scroll(int step);
    int Selected_Option() const { return selected_; }
    // The live values of the page: the pressure sensor output and today's
    // date, after the level display (Live_Shown).
    void Show_Live() override;
    // The ECU reported a new software level mode: it ends the set-up state
    // and, in the working mode, the level boxes show the reference shares.
    void Show_Level_Mode(int mode, const QString& text, const QString& hint);
    // The ECU reported the RPM threshold set: its box turns light green
    // until the threshold is edited again.
    void Mark_Threshold_Set();
    void Unmark_Threshold();

    // "Set": down while the RPM diagnostics dialog is open.
    QPushButton* RPM_Set_Button() const { return rpm_set_; }

    // Whether the main window takes input; unowned: it does.
    Owner_Slot<bool()> Window_Enabled;

    // Where the correction grids of rows 11 to 13 go: they lie over the
    // option list and the option area (designed positions), with their value
    // box and buttons under the button column.
    static QRect Option_List_Rect();
    static QRect Option_Area_Rect();
    static QRect Factor_Controls_Rect();
    // The installer is editing a correction grid: the hot keys rest.
    Owner_Slot<bool()> Grid_Editing;

Q_SIGNALS:
    // A live sample is about to be shown: the level display goes first.
    void Live_Shown();
    // A row of the option list (0-based) was chosen.
    void Option_Chosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row;
    class Bound;
    struct Group;
    class Special;

    void Build_Buttons(QWidget* page);
    void Build_Option_List(QWidget* page);
    // Option rows 1 to 10 from the row table, then the client rows.
    void Build_Groups();
    QWidget* Make_Control(const CFG_Control& control, const std::vector<Special>& specials);
    std::vector<Special> Special_Controls();
    // The special controls of one option group each, in the rows' order.
    void Add_RPM_Source_Specials(std::vector<Special>& specials);
    void Add_Petrol_Gas_Specials(std::vector<Special>& specials);
    void Add_Temporary_Switching_Specials(std::vector<Special>& specials);
    void Add_Gas_Injector_Specials(std::vector<Special>& specials);
    void Add_Petrol_Injection_Specials(std::vector<Special>& specials);
    void Add_Gas_Pump_Specials(std::vector<Special>& specials);
    void Add_Level_Sensor_Specials(std::vector<Special>& specials);
    void Add_Level_Lamp_Specials(std::vector<Special>& specials);
    void Add_Pressure_Sensor_Specials(std::vector<Special>& specials);
    // A button whose click runs one of the Commands.
    QPushButton* Hand_Over(QPushButton* button, Owner_Slot<void()> Configuration_Commands::*action);
    QLineEdit* Display_Box(const CFG_Control& control);
    // Car, dates and service time (their page is returned), owner, comments.
    QWidget* Build_Client_Groups();
    // The groups on the car's page (car_page), then the owner and the comments.
    Group& Build_Car_Group(QWidget* car_page);
    Group& Build_Dates_Group(QWidget* car_page);
    Group& Build_Service_Time_Group(QWidget* car_page);
    Group& Build_Owner_Group();
    void Build_Comments_Group();
    Group& New_Group(int option_row, const char* name);
    // fallback: the caption when the language has no text for the label.
    void Add_Row(Group& group, const char* label, const char* hint, std::vector<QWidget*> controls,
                 const char* fallback = nullptr, int same_slot_as = -1);
    void Layout_Group(Group& group, QWidget* area, QPoint at = QPoint(-1, -1));
    // Sizes every group to its captions and puts it in its place; run again
    // whenever the captions change, since their width follows the language.
    void Layout_Groups();

    CFG_Spin_Box* Int_Spin(const char* name, int Configuration_Class::*member, int divisor = 1, int decimals = 0,
                           bool whole_tenths = false, int width = 70);
    QCheckBox* Flag_Box(const char* name, bool Configuration_Class::*member);
    QComboBox* List_Box(const char* name, Option_List list, int width = 190);
    QPushButton* Button(const char* name, const char* fallback, int width = 0);
    QLineEdit* Text_Box(const char* name, QString Configuration_Class::*member, int width = 200);
    // How a bound control shows the record's value (see Bound).
    using Show_Value = std::function<void(bool shortest)>;
    void Bind(QWidget* widget, int code, Show_Value show = nullptr, bool CFG_Enabling::*rule = nullptr);
    // One of the car and owner texts: shown again on every client search key.
    void Bind_Car_Data(QWidget* widget, Show_Value show);

    void Show_Values(QWidget* edited = nullptr);
    void Apply_Version_Layout_Controls();
    void Apply_Enabling();
    void Lock_Changed();
    void Update_Accessible();
    void After_Edit(QWidget* edited);
    void Refresh_File_Status();
    void Refresh_Car_Enabled();
    void Show_Hint_Of(QObject* watched);
    void Show_Live_Values();
    QString Level_Volt_Text(int k) const;

    CFG_Editor& editor_;
    Link_Services& link_;
    Configuration_Class& config_;
    const Live_Data_Record& live_data_;
    std::unique_ptr<Texts_Listener> texts_listener_;
    QWidget* page_;
    QWidget* options_area_ = nullptr;
    QListWidget* option_list_ = nullptr;
    QLabel* help_label_ = nullptr;
    QLabel* highlighted_ = nullptr;
    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<Group*> centred_groups_;   // each alone in the options area
    Group* car_group_ = nullptr;
    Group* dates_group_ = nullptr;
    Group* service_group_ = nullptr;
    std::vector<Bound> bound_;
    std::vector<QWidget*> option_pages_;   // per option row
    std::vector<QWidget*> client_widgets_;   // Find, Again, New, Archive and the search box
    std::vector<QWidget*> car_dependent_;
    std::vector<QLineEdit*> text_order_;
    int selected_ = 0;

    // Controls the show step and the rules handle by name.
    CFG_Spin_Box* two_fuel_temperature_ = nullptr;
    CFG_Spin_Box* inject_num_ = nullptr;
    CFG_Spin_Box* inject_duty_ = nullptr;
    CFG_Spin_Box* inject_period_ = nullptr;
    CFG_Spin_Box* inject_delay_ = nullptr;
    CFG_Spin_Box* level_reference_ = nullptr;
    CFG_Spin_Box* st_set_ = nullptr;
    CFG_Spin_Box* st_speed_ = nullptr;
    CFG_Spin_Box* st_mileage_ = nullptr;
    QSlider* level_sliders_[5] = {};
    QLabel* level_volts_[5] = {};
    QCheckBox* polarity_plus_ = nullptr;
    QCheckBox* polarity_minus_ = nullptr;
    QLabel* polarity_picture_ = nullptr;
    QRadioButton* mode_radios_[3] = {};
    QRadioButton* press_absolute_ = nullptr;
    QRadioButton* press_relative_ = nullptr;
    QLineEdit* press_bar_ = nullptr;
    QLineEdit* press_volt_ = nullptr;
    QPointer<QWidget> held_focus_, moved_focus_;
    QLabel* date_today_ = nullptr;
    QLineEdit* car_num_ = nullptr;
    QLineEdit* accident_count_ = nullptr;
    CFG_Spin_Box* threshold_ = nullptr;   // UpDown_CFG_RPM_Sensitiv, its text box Edit_CFG_RPM_Sensitiv
    QLabel* threshold_label_ = nullptr;
    QWidget* press_init_ = nullptr;
    QLabel* car_injectors_ = nullptr;
    QLineEdit* user_find_ = nullptr;
    QPushButton* comments_clear_ = nullptr;
    std::vector<QPushButton*> main_buttons_;
    size_t specials_used_ = 0;
    QLabel* file_status_ = nullptr;
    QLabel* date_save_ = nullptr;
    QLabel* st_remains_ = nullptr;
    QLabel* level_mode_ = nullptr;
    int level_mode_value_ = 0;
    QString level_mode_text_, level_mode_hint_;
    QLabel* factors_range_ = nullptr;
    QLabel* press_init_label_ = nullptr;
    QLabel* two_fuel_temperature_label_ = nullptr;
    QCheckBox* st_block_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
    QPushButton* level_set_ = nullptr;
    QPushButton* rpm_set_ = nullptr;
    std::vector<QWidget*> level_sensor_row_, level_software_row_;
};
