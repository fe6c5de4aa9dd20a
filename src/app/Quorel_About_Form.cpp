// TForm_QuorelGAS, TabSheet_About: the About tab.

#include "app/Quorel_About_Form.h"

#include "app/Quorel_Main_Form.h"
#include "app/Quorel_Program.h"
#include "core/Quorel_Program_Info.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "settings/Quorel_Brand.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QGroupBox>
#include <QLocale>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace {

// A line of the About tab's key list: the label, the key's text where the
// English table has none, and whether the label's name + "_Action" is the
// text of what the key does (otherwise: the tab's caption).
struct About_Line
{
    // The label's object name, and the key of its text.
    const char* name;
    const char* key_text;
    bool action;
};

// The order matters: lines are laid out nine to a column, and index i also picks the tab Tab_At(i)
// whose caption ends each line whose action is false (the F1 to F8 lines).
constexpr std::array<About_Line, 26> About_Hot_Key_Lines = {{
    {"Label_About_F1", "\"F1\" key", false},
    {"Label_About_F2", "\"F2\" key", false},
    {"Label_About_F3", "\"F3\" key", false},
    {"Label_About_F4", "\"F4\" key", false},
    {"Label_About_F5", "\"F5\" key", false},
    {"Label_About_F6", "\"F6\" key", false},
    {"Label_About_F7", "\"F7\" key", false},
    {"Label_About_F8", "\"F8\" key", false},
    {"Label_About_F10", "\"F10\" key", true},
    {"Label_About_Letter_F", "\"F\" key", true},
    {"Label_About_Letter_H", "\"H\" key", true},
    {"Label_About_Letter_I", "\"I\" key", true},
    {"Label_About_Letter_R", "\"R\" key", true},
    {"Label_About_Letter_T", "\"T\" key", true},
    {"Label_About_Letter_L", "\"L\" key", true},
    {"Label_About_Letter_S", "\"S\" key", true},
    {"Label_About_Letter_D", "\"D\" key", true},
    {"Label_About_Letter_Z", "\"Z\" key", true},
    {"Label_About_Letter_X", "\"X\" key", true},
    {"Label_About_Letter_C", "\"C\" key", true},
    {"Label_About_Letter_V", "\"V\" key", true},
    {"Label_About_Letter_B", "\"B\" key", true},
    {"Label_About_Letter_N", "\"N\" key", true},
    {"Label_About_Letter_M", "\"M\" key", true},
    {"Label_About_Letter_8", "\"<\" key", true},
    {"Label_About_Letter_A", "\"A\" key", true},
}};

// Every line here names its action through the name + "_Action" key.
constexpr std::array<About_Line, 7> About_Point_Lines = {{
    {"Label_About_Letter_012345678", "\"012345678\" key", true},
    {"Label_About_Letter_P_1234567", "\"P\" key", true},
    {"Label_About_Letter_O_1234567", "\"O\" key", true},
    {"Label_About_Letter_Esc", "\"Esc\" key", true},
    {"Label_About_Arrow_Key", "Arrow keys", true},
    {"Label_About_Mouse_Left", "Left mouse button", true},
    {"Label_About_Mouse_Right", "Right mouse button", true},
}};

// Group boxes of the About tab with their English captions.
constexpr std::array<std::pair<const char*, const char*>, 4> About_Boxes = {{
    {"GroupBox_About_HotKey", "Hot keys"},
    {"GroupBox_About_Select_CLB_Point", "Calibration points"},
    {"GroupBox_About_Program", "Program"},
    {"GroupBox_About_Work", "Work"},
}};

// The translated text of the key, or the fallback when the table gives an empty text.
QString Caption_Of(const char* key, const QString& fallback)
{
    const QString text = Text(QLatin1String(key));
    return text.isEmpty() ? fallback : text;
}

// For example "Label_About_F10" looks up "Label_About_F10_Action".
QString Action_Text(const About_Line& line) { return Text(QLatin1String(line.name) + QStringLiteral("_Action")); }

} // namespace

About_Page::About_Page(QWidget* tab, TForm_QuorelGAS& window)
    : QObject(tab), tab_(tab), settings_(window.Program().App_Settings)
{
    // The key list across the whole width, three columns: the tabs, then
    // the commands, then the injectors; every line has room for its text.
    auto* hot_keys = new QGroupBox(tab);
    // The object name is how Apply_Texts finds the box again to set its caption.
    hot_keys->setObjectName(QStringLiteral("GroupBox_About_HotKey"));
    hot_keys->setGeometry(8, 8, 752, 174);
    constexpr int line_height = 14;
    constexpr int column_lines = 9;
    constexpr int column_width = 244;
    // Line i goes to column i / 9 and row i % 9; the 26 lines fill columns of 9, 9 and 8. For i =
    // 10: x = 10 + 246 = 256, y = 20 + 16 = 36. The lowest row ends at 20 + 8 * 16 + 14 = 162,
    // inside the 174 high box.
    for (int i = 0; i < int(About_Hot_Key_Lines.size()); ++i) {
        const int column = i / column_lines;
        const int y = 20 + (i % column_lines) * (line_height + 2);
        Make_Label(hot_keys, About_Hot_Key_Lines[size_t(i)].name,
                   QRect(10 + column * (column_width + 2), y, column_width - 4, line_height));
    }

    auto* clb = new QGroupBox(tab);
    clb->setObjectName(QStringLiteral("GroupBox_About_Select_CLB_Point"));
    clb->setGeometry(8, 190, 374, 140);
    // The seven lines are 16 pixels apart; the last one ends at 130, inside the 140 high box.
    int y = 20;
    for (const About_Line& line : About_Point_Lines) {
        Make_Label(clb, line.name, QRect(10, y, 354, line_height));
        y += line_height + 2;
    }

    auto* program = new QGroupBox(tab);
    // Kept as a member because the Identified handler shows or hides it.
    GroupBox_About_Program = program;
    program->setObjectName(QStringLiteral("GroupBox_About_Program"));
    program->setGeometry(390, 190, 180, 64);
    // These labels are not kept; Apply_Texts finds them by object name.
    Make_Label(program, "Label_About_Ver", QRect(10, 20, 160, 18));
    Make_Label(program, "Label_About_Date", QRect(10, 40, 160, 18));

    auto* work = new QGroupBox(tab);
    GroupBox_About_Work = work;
    work->setObjectName(QStringLiteral("GroupBox_About_Work"));
    work->setGeometry(578, 190, 182, 64);
    // Kept because Work_Texts rewrites their captions with the counters.
    Label_About_Work_Gas = Make_Label(work, "Label_About_Work_Gas", QRect(10, 20, 162, 18));
    Label_About_Work_Petrol = Make_Label(work, "Label_About_Work_Petrol", QRect(10, 40, 162, 18));
    // Both groups follow the identified ECU: the program group is shown
    // once it names its firmware, the work group while a counter runs.
    program->hide();
    // Both groups stay hidden until an identification or a configuration change decides otherwise.
    work->hide();
    const Quorel_Program& context = window.Program();
    // Passing this as the context object ends the connection when the page goes, but the program
    // captured by reference must outlive the page.
    connect(&context.Link.Events, &Link_Events::Identified, this, [this, &context]() {
        GroupBox_About_Program->setVisible(context.Link.Identification.About_Program_Visible);
        Show_Work(context.Config_Data);
    });
    // A changed configuration updates the counters and the work group's visibility without a new
    // identification.
    connect(&context.Config_News, &Config_Events::Config_Changed, this,
            [this, &context]() { Show_Work(context.Config_Data); });

    Button_About_Diagram = Make_Button(tab, "Button_About_Diagram", QStringLiteral("\"I\" diagram"),
                                       QRect(390, 266, 120, 28));
    connect(Button_About_Diagram, &QPushButton::clicked, &window, &TForm_QuorelGAS::Button_About_DiagramClick);
    // The caption set here is only the first; Apply_Texts sets it again from the table.
    Button_HEX_Loader = Make_Button(tab, "Button_HEX_Loader", Caption_Of("Button_HEX_Loader", QStringLiteral("Loader")),
                                    QRect(516, 266, 120, 28));
    connect(Button_HEX_Loader, &QPushButton::clicked, this, [&window]() { window.Actions.HEX_Loader.Run(); });
    Button_About_Help = Make_Button(tab, "Button_About_Help", Caption_Of("Button_About_Help", QStringLiteral("Help")),
                                    QRect(642, 266, 118, 28));
    // When the help action's Run returns false, the window opens its help itself.
    connect(Button_About_Help, &QPushButton::clicked, this, [&window]() {
        if (!window.Actions.About_Help.Run())
            window.Open_Help();
    });

    // The distributor's boxes below: technical support and the firm.
    GroupBox_About_Technic = new QGroupBox(tab);
    GroupBox_About_Technic->setObjectName(QStringLiteral("GroupBox_About_Technic"));
    GroupBox_About_Technic->setGeometry(8, 336, 374, 85);
    // An empty rectangle for now: Layout_About_Boxes gives the label its place.
    Label_About_Technic = Make_Label(GroupBox_About_Technic, "Label_About_Technic", QRect());
    Label_About_Technic->setWordWrap(true);
    Label_About_Technic->setAlignment(Qt::AlignCenter);
    Label_About_Technic->setTextInteractionFlags(Qt::TextSelectableByMouse);
    GroupBox_About_QuorelAddress = new QGroupBox(tab);
    GroupBox_About_QuorelAddress->setObjectName(QStringLiteral("GroupBox_About_QuorelAddress"));
    GroupBox_About_QuorelAddress->setGeometry(390, 336, 370, 85);
    Label_About_Text = Make_Label(GroupBox_About_QuorelAddress, "Label_About_Text", QRect());
    Label_About_Text->setWordWrap(true);
    const char* line_names[] = {"Label_About_Address", "Label_About_Phone", "Label_About_eMail", "Label_About_Site"};
    // Each of the four firm lines keeps its index, which Layout_About_Boxes matches against the
    // layout's data lines.
    for (int i = 0; i < 4; ++i) {
        Firm_Lines[i] = Make_Label(GroupBox_About_QuorelAddress, line_names[i], QRect());
        Firm_Lines[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Runs only after every box and label exists, since it places and captions them.
    Layout_About_Boxes();

    Apply_Texts();
    // The listener holds a callback that runs Apply_Texts again; as a member it ends with the
    // page.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

void About_Page::Layout_About_Boxes()
{
    // The global function computes visibility, geometry and captions from the About settings and
    // the boxes' current sizes; the :: keeps it apart from this member of the same name.
    const About_Layout layout =
        ::Layout_About_Boxes(settings_.About, GroupBox_About_Technic->size(), GroupBox_About_QuorelAddress->size());
    GroupBox_About_Technic->setVisible(layout.Tech_Visible);
    Label_About_Technic->setGeometry(layout.Tech_Text);
    GroupBox_About_QuorelAddress->setVisible(layout.Firm_Visible);
    Set_Caption(GroupBox_About_QuorelAddress, layout.Firm_Caption);
    // A hidden line keeps its old geometry and caption; only a visible one is placed and
    // captioned.
    const auto place = [](QLabel* label, const About_Layout::Line& line) {
        label->setVisible(line.Visible);
        if (!line.Visible)
            return;
        label->setGeometry(line.Geometry);
        label->setAlignment(line.Alignment);
        Set_Caption(label, line.Text);
    };
    place(Label_About_Text, layout.Firm_Text);
    // Each data line of the layout goes to the Firm_Lines label of the same index.
    for (size_t i = 0; i < layout.Data.size(); ++i)
        place(Firm_Lines[i], layout.Data[i]);
    // Runs last, so that its non-empty texts replace the captions the layout has just set.
    About_Box_Texts();
}

void About_Page::About_Box_Texts()
{
    // The free function picks the texts from the About settings, the program name, the brand check
    // and whether the language is English, reading keys through Text.
    const About_Texts texts = ::About_Box_Texts(settings_.About, settings_.Program_Name(), settings_.Is_Ambrisol(),
                                                Language().Is_English(), [](const QString& key) { return Text(key); });
    // An empty text leaves the caption from the layout as it was.
    if (!texts.Technic.isEmpty())
        Set_Caption(Label_About_Technic, texts.Technic);
    if (!texts.Firm.isEmpty())
        Set_Caption(Label_About_Text, texts.Firm);
}

About_Page::~About_Page() = default;

void About_Page::Show_Work(const Configuration_Class& config)
{
    // The counters are kept so Work_Texts can rebuild the captions after a language change without
    // the configuration.
    work_gas_ = config.Work_Gas;
    work_petrol_ = config.Work_Petrol;
    GroupBox_About_Work->setVisible(config.Operating_Hours_Shown());
    Work_Texts();
}

void About_Page::Work_Texts()
{
    // The counters run in minutes; shown as hours with two decimals.
    const auto hours = [](int minutes) { return QLocale().toString(minutes / 60.0, 'f', 2); };
    // The minutes are shown as hours in the current locale: 90 minutes shows as 1.50, with the
    // locale's decimal sign.
    Set_Caption(Label_About_Work_Gas, Caption_Text(QStringLiteral("Label_About_Work_Gas"), QStringLiteral("Running on gas"))
                                          + QChar(' ') + hours(work_gas_));
    Set_Caption(Label_About_Work_Petrol,
                Caption_Text(QStringLiteral("Label_About_Work_Petrol"), QStringLiteral("Running on petrol"))
                    + QChar(' ') + hours(work_petrol_));
}

void About_Page::Apply_Texts()
{
    // Finds a widget by object name anywhere below the tab.
    auto control = [this](const char* name) { return tab_->findChild<QWidget*>(QLatin1String(name)); };
    for (const auto& [name, english] : About_Boxes)
        Set_Caption(control(name), Caption_Text(QLatin1String(name), QLatin1String(english)));
    const auto line_text = [](const About_Line& line, const QString& action) {
        return Caption_Text(QLatin1String(line.name), QLatin1String(line.key_text)) + QStringLiteral(" - ") + action;
    };
    for (size_t i = 0; i < About_Hot_Key_Lines.size(); ++i) {
        const About_Line& line = About_Hot_Key_Lines[i];
        // The lines of the F keys name the tab each key selects.
        const char* tab = Tab_Name(Tab_At(int(i)));
        // A line whose action is false ends with the caption of its tab, using the tab's name as
        // both the key and the fallback.
        const QString action = line.action ? Action_Text(line) : Caption_Text(QLatin1String(tab), QLatin1String(tab));
        Set_Caption(control(line.name), line_text(line, action));
    }
    for (const About_Line& line : About_Point_Lines)
        Set_Caption(control(line.name), line_text(line, Action_Text(line)));
    Set_Caption(control("Label_About_Ver"), Text("Version") + QChar(' ') + QLatin1String(Program_Info::Version));
    Set_Caption(control("Label_About_Date"), Text("Date") + QChar(' ') + QLatin1String(Program_Info::Date));
    Work_Texts();
    // The caption starts with the "I" hot key, as the hint's "\"I\" - " prefix does.
    Set_Caption(Button_About_Diagram, QStringLiteral("\"I\" ") + Text("Button_About_Diagram"));
    Set_Hint(Button_About_Diagram, QStringLiteral("Button_About_Diagram_Hint"), QStringLiteral("\"I\" - "));
    Set_Caption(Button_HEX_Loader, Caption_Text(QStringLiteral("Button_HEX_Loader"), QStringLiteral("Loader")));
    Set_Caption(Button_About_Help, Caption_Text(QStringLiteral("Button_About_Help"), QStringLiteral("Help")));
    Set_Hint(Button_About_Help, QStringLiteral("Button_About_Help_Hint"), QStringLiteral("\"H\" - "));
    Set_Caption(GroupBox_About_Technic,
                Caption_Text(QStringLiteral("GroupBox_About_Technic"), QStringLiteral("Technical support")));
    // Runs last, so that the distributor's texts win over the captions set above.
    About_Box_Texts();
}
