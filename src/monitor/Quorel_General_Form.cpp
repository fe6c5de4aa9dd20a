// TForm_QuorelGAS, TabSheet_General: the General tab.

#include "monitor/Quorel_General_Form.h"

#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_State.h"
#include "monitor/Quorel_Bar_Gauge_Widget.h"
#include "monitor/Quorel_Live_Decode.h"
#include "monitor/Quorel_Live_Monitor.h"
#include "monitor/Quorel_Strip_Chart_Widget.h"
#include "monitor/Quorel_Value_Box_Widget.h"
#include "widgets/Quorel_Make_Controls_Form.h"
#include "widgets/Quorel_Text_Colour_Widget.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Bars draw gas in green and petrol in olive, both on white; red and black are the averaging
// marks' on and off colours.
const QColor Gas_Fore{0, 128, 0};
const QColor Petrol_Fore{128, 128, 0};
const QColor White{255, 255, 255};
const QColor Red{255, 0, 0};
const QColor Black{0, 0, 0};
// Colours of the values and their captions.
const QColor RPM_Colour{0, 0, 255};
const QColor Power_Colour{0, 0, 128};
const QColor Pressure_Colour{0, 128, 128};
const QColor Temperature_Colour{128, 0, 0};
const QColor Lambda_Colour{128, 0, 128};

// Writes text and accessible name only when they differ, so calling it again with the same value
// leaves the label untouched.
void Set_Caption(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
    if (label->accessibleName() != text)
        label->setAccessibleName(text);
}

// An invalid background takes the parent's Window colour, so the widget needs a parent in that
// case. The palette is only set when it actually changes.
void Set_Colours(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background.isValid() ? background
                                                            : widget->parentWidget()->palette().color(QPalette::Window));
    palette.setColor(QPalette::WindowText, text);
    if (palette != widget->palette())
        widget->setPalette(palette);
}

// Fixed-point text in the current locale: Fixed(12.5, 2) gives "12.50" with that locale's decimal
// separator.
QString Fixed(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }

// Font size of the injector numbers by injector count.
int Row_Font_Size(int n)
{
    // Fewer rows get larger type; one row and seven or more fall to the default 16.
    switch (n) {
    case 2: return 35;
    case 3: return 32;
    case 4: return 28;
    case 5: return 24;
    case 6: return 20;
    default: return 16;
    }
}

// This is the number box's share of the panel width, in percent. With 4 injectors on the designed
// 370 px panel, 370 * 35 / 100 = 129 px.
int Number_Percent(int n)
{
    switch (n) {
    case 2: return 45;
    case 3: return 40;
    case 4: return 35;
    case 5: return 30;
    case 6: return 25;
    default: return 20;
    }
}

} // namespace

// Builds the three control groups, then fills them in order: texts, rows for the current injector
// count, pump panel, averaging marks, then the live values. After that, the dashboard's
// Pump_Changed, Rows_Changed and Charts_Changed keep them current.
General_Page::General_Page(QWidget* page, Live_Monitor& monitor, const Live_Data_Record& live_data,
                                   const Link_State& link)
    : QWidget(page), monitor_(monitor), live_data_(live_data), link_(link)
{
    setObjectName(QStringLiteral("General_Tab_Form"));
    setGeometry(0, 0, Designed_Width, Designed_Height);
    Build_Injector_Rows();
    Build_Value_Panels();
    Build_Pump_Status();

    // A press on a value or its caption opens the value's indicator window.
    for (QLabel* control : {Label_GEN_RPM, Panel_GEN_RPM, Label_GEN_PETROL, Label_GEN_GAS, Label_GEN_TempAUX1,
                            Panel_GEN_TempAUX1, Label_GEN_PressInject, Panel_GEN_PressInject, Label_GEN_Power,
                            Panel_GEN_Power, Label_GEN_Lambda, Panel_GEN_Lambda})
        control->installEventFilter(this);

    Apply_Texts();
    Layout_Injector_Rows();
    Show_Pump();
    Show_Averaging_Marks();
    Update_General_Page();

    const Dashboard* board = &monitor_.Board;
    connect(board, &Dashboard::Pump_Changed, this, &General_Page::Show_Pump);
    connect(board, &Dashboard::Rows_Changed, this, &General_Page::Layout_Injector_Rows);
    // Each chart change passes the current lambda as text; live.Lambda is in hundredths, so 145
    // gives "1.45".
    connect(board, &Dashboard::Charts_Changed, this,
            [this]() { Image_GEN_Lambda->Chart_Changed(Fixed(live_data_.Lambda / 100.0, 2)); });
    // Re-runs Apply_Texts whenever the listener fires, and it is destroyed with the page.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

// Injector rows, petrol above gas.
void General_Page::Build_Injector_Rows()
{
    // Petrol caption and its mark "A" at the top with the injector panel under it, then the same
    // for gas from y 209.
    Label_GEN_PETROL = Make_Label(this, "Label_GEN_PETROL", QRect(8, 2, 200, 24));
    Label_GEN_Petrol_A = Make_Label(this, "Label_GEN_Petrol_A", QRect(360, 2, 16, 24));
    Panel_GEN_Petrol_Injectors = new QFrame(this);
    Panel_GEN_Petrol_Injectors->setObjectName(QStringLiteral("Panel_GEN_Petrol_Injectors"));
    Panel_GEN_Petrol_Injectors->setGeometry(8, 26, 370, 180);
    Label_GEN_GAS = Make_Label(this, "Label_GEN_GAS", QRect(8, 209, 200, 24));
    Label_GEN_Gas_A = Make_Label(this, "Label_GEN_Gas_A", QRect(360, 209, 16, 24));
    Panel_GEN_Gas_Injectors = new QFrame(this);
    Panel_GEN_Gas_Injectors->setObjectName(QStringLiteral("Panel_GEN_Gas_Injectors"));
    Panel_GEN_Gas_Injectors->setGeometry(8, 234, 370, 180);
    // Raised frames whose Resize events the page filters, so the rows are laid out again whenever
    // a panel changes size.
    for (QFrame* panel : {Panel_GEN_Petrol_Injectors, Panel_GEN_Gas_Injectors}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->installEventFilter(this);
    }
    Set_Font(Label_GEN_PETROL, 14, false);
    Set_Text_Colour(Label_GEN_PETROL, Petrol_Fore);
    Set_Font(Label_GEN_GAS, 14, false);
    Set_Text_Colour(Label_GEN_GAS, Gas_Fore);
}

// Value panels: caption on the left, value on the right, each in its own
// colour; the speed above the others in larger type. The lambda chart under
// them.
void General_Page::Build_Value_Panels()
{
    // Captions sit at x 392 and values at x 564, and 392 + 168 = 560 leaves a 4 px gap between the
    // columns.
    constexpr int Caption_X = 392, Caption_Width = 168, Value_X = 564, Value_Width = 116;
    Label_GEN_RPM = Make_Label(this, "Label_GEN_RPM", QRect(Caption_X, 4, Caption_Width, 36));
    Panel_GEN_RPM = Make_Value_Panel(this, "Panel_GEN_RPM", QRect(Value_X, 4, Value_Width, 36));
    Label_GEN_Power = Make_Label(this, "Label_GEN_Power", QRect(Caption_X, 44, Caption_Width, 26));
    Panel_GEN_Power = Make_Value_Panel(this, "Panel_GEN_Power", QRect(Value_X, 44, Value_Width, 26));
    // Two labels share the caption width: 64 + 2 gap + 102 = 168, so the second ends at x 560 like
    // the others; temperature splits it as 92 + 2 + 74.
    Label_GEN_Pressure = Make_Label(this, "Label_GEN_Pressure", QRect(Caption_X, 72, 64, 26));
    Label_GEN_PressInject = Make_Label(this, "Label_GEN_PressInject", QRect(Caption_X + 66, 72, Caption_Width - 66, 26));
    Panel_GEN_PressInject = Make_Value_Panel(this, "Panel_GEN_PressInject", QRect(Value_X, 72, Value_Width, 26));
    Label_GEN_Temp = Make_Label(this, "Label_GEN_Temp", QRect(Caption_X, 100, 92, 26));
    Label_GEN_TempAUX1 = Make_Label(this, "Label_GEN_TempAUX1", QRect(Caption_X + 94, 100, Caption_Width - 94, 26));
    Panel_GEN_TempAUX1 = Make_Value_Panel(this, "Panel_GEN_TempAUX1", QRect(Value_X, 100, Value_Width, 26));
    Label_GEN_Lambda = Make_Label(this, "Label_GEN_Lambda", QRect(Caption_X, 128, Caption_Width, 26));
    Panel_GEN_Lambda = Make_Value_Panel(this, "Panel_GEN_Lambda", QRect(Value_X, 128, Value_Width, 26));
    // The designed sizes: a value is drawn as large as its panel takes.
    Set_Font(Label_GEN_RPM, 14, false);
    Set_Font(Panel_GEN_RPM, 70, true);
    for (QLabel* label : {Label_GEN_Power, Label_GEN_Pressure, Label_GEN_PressInject, Label_GEN_Temp,
                          Label_GEN_TempAUX1, Label_GEN_Lambda})
        Set_Font(label, 10, false);
    for (QLabel* panel : {Panel_GEN_Power, Panel_GEN_PressInject, Panel_GEN_TempAUX1})
        Set_Font(panel, 30, true);
    Set_Font(Panel_GEN_Lambda, 20, true);
    const std::pair<QLabel*, QColor> colours[] = {
        {Label_GEN_RPM, RPM_Colour},
        {Panel_GEN_RPM, RPM_Colour},
        {Label_GEN_Power, Power_Colour},
        {Panel_GEN_Power, Power_Colour},
        {Label_GEN_Pressure, Pressure_Colour},
        {Label_GEN_PressInject, Pressure_Colour},
        {Panel_GEN_PressInject, Pressure_Colour},
        {Label_GEN_Temp, Temperature_Colour},
        {Label_GEN_TempAUX1, Temperature_Colour},
        {Panel_GEN_TempAUX1, Temperature_Colour},
        {Label_GEN_Lambda, Lambda_Colour},
        {Panel_GEN_Lambda, Lambda_Colour},
    };
    for (const auto& [widget, colour] : colours)
        Set_Text_Colour(widget, colour);
    // Marks go right of the value column at 564 + 116 + 4 = 684: the pressure "A" beside its value
    // and the averaging caption beside the speed.
    Label_GEN_Press_A = Make_Label(this, "Label_GEN_Press_A", QRect(Value_X + Value_Width + 4, 72, 16, 26));
    Label_GEN_Averaging = Make_Label(this, "Label_GEN_Averaging", QRect(Value_X + Value_Width + 4, 4, 78, 36));
    // All four marks take left presses in eventFilter, which toggles the averaging they stand for.
    for (QLabel* mark : {Label_GEN_Petrol_A, Label_GEN_Gas_A, Label_GEN_Press_A, Label_GEN_Averaging}) {
        mark->installEventFilter(this);
        mark->setCursor(Qt::PointingHandCursor);
    }
    // Only the weight is their own: the size follows the page.
    QFont mark_font;
    mark_font.setBold(true);
    for (QLabel* mark : {Label_GEN_Petrol_A, Label_GEN_Gas_A, Label_GEN_Press_A})
        mark->setFont(mark_font);

    // Lambda chart.
    Image_GEN_Lambda = new Strip_Chart_Widget(monitor_.Board.Chart(0), this);
    Image_GEN_Lambda->setObjectName(QStringLiteral("Image_GEN_Lambda"));
    Image_GEN_Lambda->setGeometry(392, 160, 370, 92);
    monitor_.Board.Set_Chart_Size(0, 370, 92);
    Image_GEN_Lambda->Chart_Changed(Fixed(0, 2));
}

// The pump status: its panel, the test's result and button, the pressure gauge.
void General_Page::Build_Pump_Status()
{
    Label_GEN_Pump_Status = Make_Label(this, "Label_GEN_Pump_Status", QRect(392, 258, 200, 20));
    Panel_GEN_Pump_Status = Make_Value_Panel(this, "Panel_GEN_Pump_Status", QRect(392, 280, 370, 134));
    // The result label, run button, gauge and pressure text are children of the status panel, so
    // their geometry is relative to it.
    Label_GEN_Pump_OK = Make_Label(Panel_GEN_Pump_Status, "Label_GEN_Pump_OK", QRect(8, 4, 200, 38));
    // The pump status as designed: caption 10 black, panel 24 white, the
    // test's result 24 on white.
    Set_Font(Label_GEN_Pump_Status, 10, false);
    Set_Text_Colour(Label_GEN_Pump_Status, QColor(0, 0, 0));
    Set_Font(Panel_GEN_Pump_Status, 24, true);
    Set_Text_Colour(Panel_GEN_Pump_Status, QColor(255, 255, 255));
    Set_Font(Label_GEN_Pump_OK, 24, false);
    // Auto-fill makes the white Window colour actually paint behind the result text.
    Label_GEN_Pump_OK->setAutoFillBackground(true);
    {
        QPalette white = Label_GEN_Pump_OK->palette();
        white.setColor(QPalette::Window, QColor(255, 255, 255));
        Label_GEN_Pump_OK->setPalette(white);
    }
    Button_GEN_Pump_Run = new QPushButton(Panel_GEN_Pump_Status);
    Button_GEN_Pump_Run->setObjectName(QStringLiteral("Button_GEN_Pump_Run"));
    Button_GEN_Pump_Run->setGeometry(242, 8, 120, 28);
    Button_GEN_Pump_Run->setFocusPolicy(Qt::TabFocus);
    Set_Font(Button_GEN_Pump_Run, 10, true);   // not the status panel's large type
    {
        // The button keeps its own face and text whatever colours the panel takes.
        const QPalette standard = QApplication::palette(Button_GEN_Pump_Run);
        QPalette own;
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::ButtonText, QPalette::Window, QPalette::WindowText})
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                own.setColor(group, role, standard.color(group, role));
        Button_GEN_Pump_Run->setPalette(own);
    }
    connect(Button_GEN_Pump_Run, &QPushButton::clicked, this, [this]() { monitor_.Board.Pump_Run_Click(); });
    // Navy bar on white, with maximum 0 until Show_Pump sets Gauge_Max.
    Gauge_GEN_Pump_Status = new Bar_Gauge_Widget(QColor(0, 0, 128), White, 0, Panel_GEN_Pump_Status);
    Gauge_GEN_Pump_Status->setObjectName(QStringLiteral("Gauge_GEN_Pump_Status"));
    Gauge_GEN_Pump_Status->setGeometry(8, 44, 354, 18);
    Label_GEN_Pump_Press = Make_Label(Panel_GEN_Pump_Status, "Label_GEN_Pump_Press", QRect(8, 68, 354, 58));
    Label_GEN_Pump_Press->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

General_Page::~General_Page() = default;

// Showing the page refreshes the values from the record only while no ECU is connected.
void General_Page::Page_Shown()
{
    // The averaging marks follow the Settings tab's boxes as well.
    Show_Averaging_Marks();
    if (!link_.ECU_Connected)
        Update_General_Page();
}

void General_Page::Apply_Texts()
{
    Set_Caption(Label_GEN_PETROL, Text("Petrol"));
    Set_Caption(Label_GEN_GAS, Text("Gas"));
    for (QLabel* mark : {Label_GEN_Petrol_A, Label_GEN_Gas_A, Label_GEN_Press_A})
        Set_Caption(mark, QStringLiteral("A"));
    Set_Caption(Label_GEN_Averaging, Text("Label_GEN_Averaging"));
    // Each caption names its unit after a comma and two blanks.
    const QString unit = QStringLiteral(",  ");
    Set_Caption(Label_GEN_RPM, Text("RPM") + unit + Text("Dim_RPM_Short"));
    Set_Caption(Label_GEN_Power, Text("Power") + unit + Text("Dim_Volt_Long"));
    Set_Caption(Label_GEN_Pressure, Text("Pressure"));
    Set_Caption(Label_GEN_PressInject, Text("Label_GEN_PressInject") + unit + Text("Dim_Bar_Long"));
    Set_Caption(Label_GEN_Temp, Text("Temperature"));
    // "AUX1" stays untranslated; only its unit follows the language.
    Set_Caption(Label_GEN_TempAUX1, QStringLiteral("AUX1") + unit + Text("Dim_Degree_Short"));
    Set_Caption(Label_GEN_Lambda, Text("Lambda") + unit + Text("Dim_Volt_Long"));
    Set_Caption(Label_GEN_Pump_Status, Text("Label_GEN_Pump_Status"));
    const QString run = Text("Button_GEN_Pump_Run");
    if (Button_GEN_Pump_Run->text() != run)
        Button_GEN_Pump_Run->setText(run);
    Button_GEN_Pump_Run->setAccessibleName(run);
    Label_GEN_Averaging->setToolTip(Text("GEN_Averaging_Hint"));
    // Show_Pump builds the panel's accessible name from the caption translated just above, so it
    // must run after it.
    Show_Pump();
}

// A value shows the same text in its label and its accessible name, written only on change.
void General_Page::Set_Value(QLabel* panel, const QString& text) { Set_Caption(panel, text); }

// Fills each value from the live record. Power and PressInject are in hundredths (1234 shows as
// 12.34) and TempAUX1 in tenths (215 as 21.5). Injector numbers show averaged times, while the
// bars follow the instant ones.
void General_Page::Update_General_Page()
{
    const Live_Data_Record& live = live_data_;
    Set_Value(Panel_GEN_RPM, QString::number(live.RPM));
    Set_Value(Panel_GEN_Power, Fixed(live.Power / 100.0, 2));
    Set_Value(Panel_GEN_PressInject, Fixed(live.PressInject / 100.0, 2));
    // Shows the translated "Off" when the status says the temperature is not valid.
    Set_Value(Panel_GEN_TempAUX1,
              monitor_.Status.Temperature_Valid() ? Fixed(live.TempAUX1 / 10.0, 1) : Text("Off"));
    // With lambda off in the configuration, the panel keeps whatever it last showed.
    if (monitor_.Live.Config.Lambda_ON)
        Set_Value(Panel_GEN_Lambda, Fixed(live.Lambda / 100.0, 2));
    // Rows are rebuilt first when the dashboard's injector count differs, so the loop below runs
    // over the current rows.
    if (Row_Count() != monitor_.Board.Injectors())
        Layout_Injector_Rows();
    const int petrol_max = monitor_.Board.Petrol_Bar_Max();
    for (int i = 0; i < Row_Count(); ++i) {
        Petrol_Bar(i)->Set_Maximum(petrol_max);   // follows the calibration map
        // Milliseconds: 12345 µs gives (12345 div 10) / 100 = 1234 / 100 = 12.34.
        const QString petrol = Dashboard::Milliseconds(live.Petrol_Time_Avg[size_t(i)]);
        const QString gas = Dashboard::Milliseconds(live.Gas_Time_Avg[size_t(i)]);
        Petrol_Number(i)->Set_Text(petrol);
        // The bar's length comes from the instant time, but its text is the average shown in the
        // number box.
        Petrol_Bar(i)->Set_Value(live.Petrol_Time[size_t(i)]);
        Petrol_Bar(i)->Set_Value_Text(petrol);
        Gas_Number(i)->Set_Text(gas);
        Gas_Bar(i)->Set_Value(live.Gas_Time[size_t(i)]);
        Gas_Bar(i)->Set_Value_Text(gas);
    }
    // The marks re-read the settings, which the Settings tab can change too.
    Show_Averaging_Marks();
}

void General_Page::Layout_Injector_Rows()
{
    Layout_Rows(Panel_GEN_Petrol_Injectors, petrol_rows_, false);
    Layout_Rows(Panel_GEN_Gas_Injectors, gas_rows_, true);
}

// Recreates the rows only when the injector count changes, deleting the old widgets, then places
// each row. The font size follows the count and grows with the window when maximised, and height
// is split evenly over the panel.
void General_Page::Layout_Rows(QFrame* panel, std::vector<Row>& rows, bool gas)
{
    const int n = monitor_.Board.Injectors();
    if (int(rows.size()) != n) {
        for (Row& row : rows) {
            delete row.number;
            delete row.bar;
        }
        rows.clear();
        // Gas bars get the fixed Gas_Bar_Max and petrol bars the map's largest petrol time.
        // Pressing a number opens indicator window 3 for gas or 2 for petrol, the same as the
        // section captions.
        for (int i = 0; i < n; ++i) {
            Row row;
            row.number = new Value_Box_Widget(panel);
            row.bar = gas ? new Bar_Gauge_Widget(Gas_Fore, White, Dashboard::Gas_Bar_Max, panel)
                          : new Bar_Gauge_Widget(Petrol_Fore, White, monitor_.Board.Petrol_Bar_Max(), panel);
            // New rows show the text for 0 µs until the next update fills them.
            row.number->Set_Text(Dashboard::Milliseconds(0));
            row.bar->Set_Value_Text(row.number->Text());
            connect(row.number, &Value_Box_Widget::Pressed, this, [this, gas]() { Open_Indicator.Run(gas ? 3 : 2); });
            // Shown explicitly, since children added to an already visible parent stay hidden
            // otherwise.
            row.number->show();
            row.bar->show();
            rows.push_back(row);
        }
    }
    const int H = panel->height(), W = panel->width();
    int size = Row_Font_Size(n);
    const QWidget* main_window = window();
    // When Window_Maximised is Owned, its answer is used in place of the window's own maximised or
    // full-screen state.
    const bool maximised = Window_Maximised.Owned() ? Window_Maximised()
                                            : main_window && (main_window->isMaximized() || main_window->isFullScreen());
    if (main_window && main_window != this && maximised) {
        const auto* frame = qobject_cast<const QMainWindow*>(main_window);
        const QWidget* client = frame ? frame->centralWidget() : nullptr;
        const int client_height = client ? client->height() : main_window->height();
        // The base size is doubled and scaled by the client height against 853 px. For example,
        // size 28 at a 1000 px client gives 28 * 2 * 1000 / 853 = 65.
        size = size * 2 * client_height / 853;
    }
    size += Graph_Data_Size;
    const int number_width = W * Number_Percent(n) / 100;
    // Row height leaves 3 px between rows plus 7 px, and t0 centres the remainder. With H 180 and
    // n 4, h = (180 - 19) / 4 = 40 and t0 = (0 + 10) / 2 = 5, so rows start at 5, 48, 91 and 134.
    const int h = (H - (3 * n + 7)) / n;
    const int t0 = ((H % n) + 10) / 2;
    // Bars start 8 px after the number box and end 8 px before the panel's right edge.
    const int bar_left = 8 + number_width + 8;
    for (int i = 0; i < n; ++i) {
        const int top = t0 + (h + 3) * i;
        rows[size_t(i)].number->setGeometry(8, top, number_width, h);
        // Never below 6 px, whatever the count and window size give.
        rows[size_t(i)].number->Set_Pixel_Size(qMax(6, size));
        rows[size_t(i)].bar->setGeometry(bar_left, top, W - bar_left - 8, h);
        // Petrol maxima are taken again from the map on every layout; gas bars keep Gas_Bar_Max.
        if (!gas)
            rows[size_t(i)].bar->Set_Maximum(monitor_.Board.Petrol_Bar_Max());
    }
}

// Copies the dashboard's Pump_Display onto the panel. An invalid Panel_Colour leaves the panel on
// its parent's Window colour through Set_Colours.
void General_Page::Show_Pump()
{
    const Dashboard::Pump_Display& pump = monitor_.Board.Pump();
    Set_Colours(Panel_GEN_Pump_Status, pump.Panel_Colour, pump.Panel_Text_Colour);
    // The accessible name is the caption alone, or "caption: result" when there is a result text.
    QString panel_name = Label_GEN_Pump_Status->text();
    if (!pump.OK_Text.isEmpty())
        panel_name += QStringLiteral(": ") + pump.OK_Text;
    Panel_GEN_Pump_Status->setAccessibleName(panel_name);
    Set_Caption(Label_GEN_Pump_OK, pump.OK_Text);
    Gauge_GEN_Pump_Status->setVisible(pump.Gauge_Visible);
    Gauge_GEN_Pump_Status->Set_Maximum(pump.Gauge_Max);
    Gauge_GEN_Pump_Status->Set_Value(pump.Gauge_Value);
    // Gauge text reads value / max, for example "150 / 300".
    Gauge_GEN_Pump_Status->Set_Value_Text(QStringLiteral("%1 / %2").arg(pump.Gauge_Value).arg(pump.Gauge_Max));
    QString press = pump.Press_Text;
    // Line breaks written as \n\r become \n for the label and single spaces in the accessible
    // name.
    press.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    Set_Caption(Label_GEN_Pump_Press, press);
    Label_GEN_Pump_Press->setAccessibleName(QString(press).replace('\n', ' '));
    Set_Colours(Label_GEN_Pump_Press, QColor(), pump.Press_Text_Colour);
    Label_GEN_Pump_Press->setVisible(pump.Press_Visible);
    Button_GEN_Pump_Run->setVisible(pump.Run_Visible);
}

// Marks are red while averaging is on and black while off. Petrol and gas share GEN_Averaging, and
// the pressure mark follows PRESS_Averaging.
void General_Page::Show_Averaging_Marks()
{
    const Live_Settings& settings = monitor_.Live.Settings;
    for (QLabel* mark : {Label_GEN_Petrol_A, Label_GEN_Gas_A})
        Set_Colours(mark, QColor(), settings.GEN_Averaging ? Red : Black);
    Set_Colours(Label_GEN_Press_A, QColor(), settings.PRESS_Averaging ? Red : Black);
}

// Handles panel resizes by laying out that panel's rows again, and left presses on the marks by
// toggling averaging. Left presses on values or captions open an indicator window by number.
// Handled presses return true so the label sees nothing more, while resizes still go on to the
// base class.
bool General_Page::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == Panel_GEN_Petrol_Injectors || watched == Panel_GEN_Gas_Injectors)) {
        Layout_Rows(static_cast<QFrame*>(watched), watched == Panel_GEN_Gas_Injectors ? gas_rows_ : petrol_rows_,
                    watched == Panel_GEN_Gas_Injectors);
    } else if (event->type() == QEvent::MouseButtonPress
               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Live_Settings& settings = monitor_.Live.Settings;
        if (watched == Label_GEN_Petrol_A || watched == Label_GEN_Gas_A || watched == Label_GEN_Averaging) {
            settings.GEN_Averaging = !settings.GEN_Averaging;
            Show_Averaging_Marks();
            return true;
        }
        if (watched == Label_GEN_Press_A) {
            settings.PRESS_Averaging = !settings.PRESS_Averaging;
            Show_Averaging_Marks();
            return true;
        }
        // Window numbers per control: 1 speed, 2 petrol, 3 gas, 4 AUX1 temperature, 6 injection
        // pressure, 7 power, 8 lambda.
        const std::pair<QObject*, int> windows[] = {
            {Label_GEN_RPM, 1},         {Panel_GEN_RPM, 1},         {Label_GEN_PETROL, 2},
            {Label_GEN_GAS, 3},         {Label_GEN_TempAUX1, 4},    {Panel_GEN_TempAUX1, 4},
            {Label_GEN_PressInject, 6}, {Panel_GEN_PressInject, 6}, {Label_GEN_Power, 7},
            {Panel_GEN_Power, 7},       {Label_GEN_Lambda, 8},      {Panel_GEN_Lambda, 8},
        };
        for (const auto& [control, window] : windows)
            if (control == watched) {
                Open_Indicator.Run(window);
                return true;
            }
    }
    // Unhandled events, and each resize after its layout, continue to the base class.
    return QWidget::eventFilter(watched, event);
}
