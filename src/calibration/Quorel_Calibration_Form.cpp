// TForm_QuorelGAS, TabSheet_Calibration: the Calibration tab.

#include "calibration/Quorel_Calibration_Form.h"

#include "calibration/Quorel_Calibration_Colours.h"
#include "calibration/Quorel_Calibration_Editor.h"
#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "widgets/Quorel_Make_Controls_Form.h"
#include "widgets/Quorel_Text_Colour_Widget.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Each live value's caption and its panel share one of these colours; the pairs are set up in the
// constructor's colours table.
const QColor RPM_Colour{0, 0, 255};
const QColor Petrol_Colour{128, 128, 0};
const QColor Gas_Colour{0, 128, 0};
const QColor Factor_Colour{255, 0, 255};
const QColor Pressure_Colour{0, 128, 128};
const QColor Power_Colour{0, 0, 128};
const QColor Lambda_Colour{128, 0, 128};

// Make_Value_Panel's panel in a bold font whose point size depends on the row: 50 for RPM, 35 for
// the petrol, gas and factor values, 30 for pressure, power and lambda, 24 for the pump status.
QLabel* Make_Panel(QWidget* parent, const char* name, const QRect& geometry, int point_size)
{
    QLabel* panel = Make_Value_Panel(parent, name, geometry);
    Set_Font(panel, point_size, true);
    return panel;
}

// A box that only shows a value: it cannot be typed into, and because of NoFocus neither a click
// nor the Tab key moves the keyboard focus into it. Its text and background come from Set_Box.
QLineEdit* Make_Box(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// Formats with the default QLocale, so the decimal separator follows the locale: 1.35 shows as
// 1,35 under a comma locale.
QString Fixed(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }
// Times in ms as the live pages show them: (t div 10) / 100.
QString Milliseconds(qint32 time_us) { return Fixed((time_us / 10) / 100.0, 2); }

} // namespace

// Builds every control at fixed design coordinates, connects the buttons to Commands and installs
// the event filters. It then fills in the captions and live values. Apply_Texts and Show_Live come
// last because they write into the labels, boxes and panels created above.
Calibration_Page::Calibration_Page(QWidget* tab, const Live_Data_Record& live_data)
    : QWidget(tab), live_data_(live_data)
{
    setObjectName(QStringLiteral("Calibration_Page"));
    setGeometry(0, 0, Designed_Width, Designed_Height);

    // The point under the cursor or selected, and the cursor's position.
    constexpr int Row_Y = 368, Row_H = 22;
    // The row under the graph at y 368: point number, factor and petrol of the point, then the
    // cursor position and the grid switch.
    Label_CLB_Point_Num = Make_Label(this, "Label_CLB_Point_Num", QRect(6, Row_Y, 22, Row_H));
    Label_CLB_Point_Num->setAlignment(Qt::AlignCenter);
    QFont bold;
    bold.setBold(true);
    Label_CLB_Point_Num->setFont(bold);
    Label_CLB_GasFAC_Point = Make_Label(this, "Label_CLB_GasFAC_Point", QRect(32, Row_Y, 56, Row_H));
    Edit_CLB_Factor = Make_Box(this, "Edit_CLB_Factor", QRect(88, Row_Y, 56, Row_H));
    Label_CLB_Petrol_Point = Make_Label(this, "Label_CLB_Petrol_Point", QRect(152, Row_Y, 56, Row_H));
    Edit_CLB_Petrol = Make_Box(this, "Edit_CLB_Petrol", QRect(208, Row_Y, 56, Row_H));
    Edit_x_pos = Make_Box(this, "Edit_x_pos", QRect(290, Row_Y, 60, Row_H));
    Edit_y_pos = Make_Box(this, "Edit_y_pos", QRect(356, Row_Y, 60, Row_H));
    CheckBox_CLB_Grid = Make_Check_Box(this, "CheckBox_CLB_Grid", QRect(446, Row_Y, 20, Row_H));
    Label_CLB_Grid = Make_Label(this, "Label_CLB_Grid", QRect(468, Row_Y, 76, Row_H));
    // Filtered so that a press on the caption clicks the check box, as if the box itself had been
    // clicked.
    Label_CLB_Grid->installEventFilter(this);
    // Filtered so that a click on any of the four boxes hands the keyboard focus back to the page.
    for (QLineEdit* box : {Edit_CLB_Factor, Edit_CLB_Petrol, Edit_x_pos, Edit_y_pos})
        box->installEventFilter(this);
    // clicked, not toggled: this fires on a user click and on the label's click(), but not when
    // the state is set in code with setChecked.
    connect(CheckBox_CLB_Grid, &QCheckBox::clicked, this, &Calibration_Page::Grid_Switched);

    // The map's buttons.
    constexpr int Button_Y = 394, Button_H = 24, Button_W = 106;
    // The five map buttons sit in a row, left to right, in this order.
    const std::pair<QPushButton**, const char*> buttons[] = {
        {&Button_CLB_Receiv, "Button_CLB_Receiv"}, {&Button_CLB_Transmitt, "Button_CLB_Transmitt"},
        {&Button_CLB_Save, "Button_CLB_Save"},     {&Button_CLB_Load, "Button_CLB_Load"},
        {&Button_CLB_Default, "Button_CLB_Default"},
    };
    // Each button is 106 wide with a 3-pixel gap, so the left edges fall at 4, 113, 222, 331 and
    // 440.
    int x = 4;
    for (const auto& [button, name] : buttons) {
        *button = Make_Button(this, name, QRect(x, Button_Y, Button_W, Button_H));
        x += Button_W + 3;
    }
    // Each button runs its Commands entry. Page_Key runs the same commands through
    // Commands.Run_Key, and the hints name the keys R, T, S, L and D.
    connect(Button_CLB_Receiv, &QPushButton::clicked, this, [this]() { Commands.Receive.Run(); });
    connect(Button_CLB_Transmitt, &QPushButton::clicked, this, [this]() { Commands.Transmit.Run(); });
    connect(Button_CLB_Save, &QPushButton::clicked, this, [this]() { Commands.Save.Run(); });
    connect(Button_CLB_Load, &QPushButton::clicked, this, [this]() { Commands.Load.Run(); });
    connect(Button_CLB_Default, &QPushButton::clicked, this, [this]() { Commands.Defaults.Run(); });
    // Undo and Redo take the right column below the live values, level with the point row and the
    // button row.
    Button_CLB_Undo = Make_Button(this, "Button_CLB_Undo", QRect(552, 368, 212, 24));
    Button_CLB_Redo = Make_Button(this, "Button_CLB_Redo", QRect(552, 394, 212, 24));

    // Live values beside the graph, each with its caption above it.
    constexpr int Column_X = 552, Column_W = 212;
    // Each caption is 16 pixels high, with its panel directly below it in the 212-wide column at x
    // 552.
    Label_CLB_RPM = Make_Label(this, "Label_CLB_RPM", QRect(Column_X, 2, Column_W, 16));
    Panel_CLB_RPM = Make_Panel(this, "Panel_CLB_RPM", QRect(Column_X, 18, Column_W, 34), 50);
    Label_CLB_Petrol = Make_Label(this, "Label_CLB_Petrol", QRect(Column_X, 54, Column_W, 16));
    Panel_CLB_Petrol = Make_Panel(this, "Panel_CLB_Petrol", QRect(Column_X, 70, Column_W, 30), 35);
    Label_CLB_Gas = Make_Label(this, "Label_CLB_Gas", QRect(Column_X, 102, Column_W, 16));
    Panel_CLB_Gas = Make_Panel(this, "Panel_CLB_Gas", QRect(Column_X, 118, Column_W, 30), 35);
    Label_CLB_Factor = Make_Label(this, "Label_CLB_Factor", QRect(Column_X, 150, Column_W, 16));
    Panel_CLB_Factor = Make_Panel(this, "Panel_CLB_Factor", QRect(Column_X, 166, Column_W, 30), 35);
    // Pressure, supply voltage and lambda: caption left, value right.
    constexpr int Caption_W = 128, Value_X = Column_X + Caption_W + 4, Value_W = Column_W - Caption_W - 4;
    // Caption on the left, 128 wide; the value sits at x 552 + 128 + 4 = 684 and is 212 - 128 - 4
    // = 80 wide.
    Label_CLB_Pressure = Make_Label(this, "Label_CLB_Pressure", QRect(Column_X, 200, Caption_W, 24));
    Panel_CLB_Pressure = Make_Panel(this, "Panel_CLB_Pressure", QRect(Value_X, 200, Value_W, 24), 30);
    Label_CLB_Power = Make_Label(this, "Label_CLB_Power", QRect(Column_X, 226, Caption_W, 24));
    Panel_CLB_Power = Make_Panel(this, "Panel_CLB_Power", QRect(Value_X, 226, Value_W, 24), 30);
    Label_CLB_Lambda = Make_Label(this, "Label_CLB_Lambda", QRect(Column_X, 252, Caption_W, 24));
    Panel_CLB_Lambda = Make_Panel(this, "Panel_CLB_Lambda", QRect(Value_X, 252, Value_W, 24), 30);
    Label_CLB_Pump_Status = Make_Label(this, "Label_CLB_Pump_Status", QRect(Column_X, 280, Column_W, 16));
    Panel_CLB_Pump_Status = Make_Panel(this, "Panel_CLB_Pump_Status", QRect(Column_X, 296, Column_W, 22), 24);
    // The pump status goes back to the default font, dropping the bold font that Make_Panel gave
    // it.
    Panel_CLB_Pump_Status->setFont(QFont());
    // The pump status caption and panel are not in this table, so they keep the default text
    // colour and receive no double-clicks.
    const std::pair<QLabel*, QColor> colours[] = {
        {Label_CLB_RPM, RPM_Colour},           {Panel_CLB_RPM, RPM_Colour},
        {Label_CLB_Petrol, Petrol_Colour},     {Panel_CLB_Petrol, Petrol_Colour},
        {Label_CLB_Gas, Gas_Colour},           {Panel_CLB_Gas, Gas_Colour},
        {Label_CLB_Factor, Factor_Colour},     {Panel_CLB_Factor, Factor_Colour},
        {Label_CLB_Pressure, Pressure_Colour}, {Panel_CLB_Pressure, Pressure_Colour},
        {Label_CLB_Power, Power_Colour},       {Panel_CLB_Power, Power_Colour},
        {Label_CLB_Lambda, Lambda_Colour},     {Panel_CLB_Lambda, Lambda_Colour},
    };
    // The filter is installed here so that a double-click on a caption or a panel opens its
    // indicator window.
    for (const auto& [widget, colour] : colours) {
        Set_Text_Colour(widget, colour);
        widget->installEventFilter(this);
    }

    Apply_Texts();
    Show_Live();
    // Apply_Texts runs again each time the listener calls back. The listener is owned by the page.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

Calibration_Page::~Calibration_Page() = default;

// The graph becomes a child of the page, so Qt deletes it together with the page. It takes the
// name Image_CLB and the rectangle Graph_Rect, and graph_ keeps the pointer.
void Calibration_Page::Set_Graph(QWidget* graph)
{
    graph_ = graph;
    graph->setParent(this);
    graph->setObjectName(QStringLiteral("Image_CLB"));
    graph->setGeometry(Graph_Rect);
    graph->show();
}

void Calibration_Page::Apply_Texts()
{
    Set_Caption(Label_CLB_GasFAC_Point, Text("Factor"));
    Set_Caption(Label_CLB_Petrol_Point, Text("Petrol"));
    Set_Caption(Label_CLB_Grid, Text("Grid"));
    Set_Caption(Button_CLB_Receiv, Text("Receiv"));
    Set_Caption(Button_CLB_Transmitt, Text("Transmitt"));
    Set_Caption(Button_CLB_Save, Text("Save"));
    Set_Caption(Button_CLB_Load, Text("Load"));
    Set_Caption(Button_CLB_Default, Text("Default"));
    // The ECU name is used only while ECU_Name is Owned. When it is not, the string stays empty
    // and nothing is appended to the hints.
    const QString ecu = ECU_Name.Owned() ? ECU_Name() : QString();
    // Only the Receive and Transmit hints carry the ECU name, after one space. The other three
    // hints pass false as the third argument.
    Button_CLB_Receiv->setToolTip(Hint_Text(QStringLiteral("Button_CLB_Receiv_Hint"), QStringLiteral("\"R\" - "))
                                  + (ecu.isEmpty() ? QString() : QStringLiteral(" ") + ecu));
    Button_CLB_Transmitt->setToolTip(
        Hint_Text(QStringLiteral("Button_CLB_Transmitt_Hint"), QStringLiteral("\"T\" - "))
        + (ecu.isEmpty() ? QString() : QStringLiteral(" ") + ecu));
    Button_CLB_Save->setToolTip(Hint_Text(QStringLiteral("Button_CLB_Save_Hint"), QStringLiteral("\"S\" - "), false));
    Button_CLB_Load->setToolTip(Hint_Text(QStringLiteral("Button_CLB_Load_Hint"), QStringLiteral("\"L\" - "), false));
    Button_CLB_Default->setToolTip(
        Hint_Text(QStringLiteral("Button_CLB_Default_Hint"), QStringLiteral("\"D\" - "), false));

    // A comma and two spaces join each name to its unit, for example "RPM,  " followed by the
    // short RPM unit.
    const QString unit = QStringLiteral(",  ");
    Set_Caption(Label_CLB_RPM, Text("RPM") + unit + Text("Dim_RPM_Short"));
    Set_Caption(Label_CLB_Petrol, Text("Petrol") + unit + Text("Dim_MS_Short"));
    Set_Caption(Label_CLB_Gas, Text("Gas") + unit + Text("Dim_MS_Short"));
    Set_Caption(Label_CLB_Factor, Text("Factor"));
    Set_Caption(Label_CLB_Pressure, Text("Pressure") + unit + Text("Dim_Bar_Long"));
    Set_Caption(Label_CLB_Power, Text("Power") + unit + Text("Dim_Volt_Long"));
    Set_Caption(Label_CLB_Lambda, Text("Lambda") + unit + Text("Dim_Volt_Long"));
    Set_Caption(Label_CLB_Pump_Status, Text("Label_GEN_Pump_Status"));
}

// A Point_Number of -1 leaves the point label and the two point boxes as they were. Likewise,
// Cursor_Shown false leaves the position boxes unchanged, so nothing is ever cleared here.
// Cursor_Shape and Hint are not applied in this method.
void Calibration_Page::Show_Editor_Display(const Editor_Display& display)
{
    using Editor = Calibration_Editor;
    if (display.Point_Number >= 0) {
        Set_Caption(Label_CLB_Point_Num, QString::number(display.Point_Number));
        Set_Text_Colour(Label_CLB_Point_Num, display.Point_Selected_Colour ? QColor(0, 0, 255) : QColor(0, 0, 0));
        Set_Box(Edit_CLB_Factor, Editor::Factor_Text(display.Point_Factor),
                display.Point_Hit ? Calibration_Colours::Mint : QColor(Qt::white));
        Set_Box(Edit_CLB_Petrol, Editor::Petrol_Text(display.Point_Petrol),
                display.Point_Hit ? Calibration_Colours::Yellow : QColor(Qt::white));
    }
    if (display.Cursor_Shown) {
        Set_Box(Edit_x_pos, Editor::Cursor_Petrol_Text(display.Cursor_Petrol), Qt::white);
        Set_Box(Edit_y_pos, Editor::Cursor_Factor_Text(display.Cursor_Factor), Qt::white);
    }
}

// The text and the palette are written only when they differ, so repeated identical displays do
// not reset the box. The accessible name is set every time.
void Calibration_Page::Set_Box(QLineEdit* box, const QString& text, const QColor& background)
{
    if (box->text() != text)
        box->setText(text);
    box->setAccessibleName(text);
    QPalette palette = box->palette();
    if (palette.color(QPalette::Base) != background) {
        palette.setColor(QPalette::Base, background);
        box->setPalette(palette);
    }
}

// A panel's value is written like any other caption.
void Calibration_Page::Set_Value(QLabel* panel, const QString& text) { Set_Caption(panel, text); }

// Pressure and power arrive in hundredths, so PressInject 125 shows as 1.25. The factor is in
// 1/128, so 192 shows as 1.50. Times go through Milliseconds, which cuts rather than rounds: 12345
// µs becomes 1234 / 100, shown as 12.34. The lambda panel keeps its last text unless Lambda_On is
// owned and true.
void Calibration_Page::Show_Live()
{
    const Live_Data_Record& live = live_data_;
    Set_Value(Panel_CLB_Pressure, Fixed(live.PressInject / 100.0, 2));
    Set_Value(Panel_CLB_Power, Fixed(live.Power / 100.0, 2));
    Set_Value(Panel_CLB_RPM, QString::number(live.RPM));
    Set_Value(Panel_CLB_Gas, Milliseconds(live.Gas_Mean));
    Set_Value(Panel_CLB_Petrol, Milliseconds(live.Petrol_Mean));
    Set_Value(Panel_CLB_Factor, Fixed(live.Factor / 128.0, 2));
    if (Lambda_On.Owned() && Lambda_On())
        Set_Value(Panel_CLB_Lambda, Fixed(live.Lambda / 100.0, 2));
    Q_EMIT Live_Shown();
}

bool Calibration_Page::eventFilter(QObject* watched, QEvent* event)
{
    // click() emits clicked and so runs Grid_Switched. Returning true keeps the label from
    // handling the press itself.
    if (watched == Label_CLB_Grid && event->type() == QEvent::MouseButtonPress) {
        CheckBox_CLB_Grid->click();
        return true;
    }
    // Only the four value boxes are QLineEdits with this filter, so this catches exactly their
    // presses.
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(watched)) {
        // The boxes only show values: a click gives the keys back to the tab.
        setFocus();
        return true;
    }
    // Double-clicking a caption or its panel opens indicator window 1, 2, 3, 6, 7, 8 or 9 for RPM,
    // petrol, gas, pressure, power, lambda and factor.
    if (event->type() == QEvent::MouseButtonDblClick) {
        const std::pair<QObject*, int> windows[] = {
            {Label_CLB_RPM, 1},      {Panel_CLB_RPM, 1},      {Label_CLB_Petrol, 2},   {Panel_CLB_Petrol, 2},
            {Label_CLB_Gas, 3},      {Panel_CLB_Gas, 3},      {Label_CLB_Pressure, 6}, {Panel_CLB_Pressure, 6},
            {Label_CLB_Power, 7},    {Panel_CLB_Power, 7},    {Label_CLB_Lambda, 8},   {Panel_CLB_Lambda, 8},
            {Label_CLB_Factor, 9},   {Panel_CLB_Factor, 9},
        };
        // Image_CLB_Lambda is recognised by its object name, since the page holds no pointer to
        // it. It opens the same window as the lambda value.
        if (watched->objectName() == QLatin1String("Image_CLB_Lambda")) {
            Open_Indicator.Run(8);
            return true;
        }
        for (const auto& [control, window] : windows)
            if (control == watched) {
                Open_Indicator.Run(window);
                return true;
            }
    }
    // Everything the filter does not take passes through unchanged.
    return QWidget::eventFilter(watched, event);
}

// Commands get the key first, so a key they claim never reaches the point keys below. Arrows give
// Move_Point a dx of -1 or +1, and Up gives a dy of +1. A false return leaves the key to the
// caller.
bool Calibration_Page::Page_Key(const Hot_Key& key)
{
    if (Commands.Run_Key(key.Key))
        return true;
    switch (key.Key) {
    case Qt::Key_Up: Points.Move_Point.Run(0, 1); return true;
    case Qt::Key_Down: Points.Move_Point.Run(0, -1); return true;
    case Qt::Key_Left: Points.Move_Point.Run(-1, 0); return true;
    case Qt::Key_Right: Points.Move_Point.Run(1, 0); return true;
    case Qt::Key_Escape: Points.Release_Point.Run(); return true;
    default: break;
    }
    // The point keys act only while this tab is shown.
    if (key.Key >= Qt::Key_0 && key.Key <= Qt::Key_8) {
        // Key_0 to Key_8 map to points 0 to 8; Key_9 falls through and returns false.
        Points.Select_Point.Run(key.Key - Qt::Key_0);
        return true;
    }
    if (key.Key == Qt::Key_P) {
        // P pressed runs the mode with true; Key_Released runs it again with false.
        Points.Point_Mode_P.Run(true);
        return true;
    }
    if (key.Key == Qt::Key_O) {
        Points.Point_Mode_O.Run();
        return true;
    }
    return false;
}

// Releasing an arrow runs Move_Ended, which closes the run of Move_Point steps begun in Page_Key.
// Releasing P ends the P mode.
void Calibration_Page::Key_Released(const Hot_Key& key)
{
    switch (key.Key) {
    case Qt::Key_P: Points.Point_Mode_P.Run(false); break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: Points.Move_Ended.Run(); break;
    default: break;
    }
}

// The two controls that talk to the ECU, the same two buttons whose hints carry the ECU name.
QStringList Calibration_Page::ECU_Controls() const
{
    return {QStringLiteral("Button_CLB_Receiv"), QStringLiteral("Button_CLB_Transmitt")};
}
