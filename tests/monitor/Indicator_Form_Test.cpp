// The indicator windows on screen: the window itself over a set of its
// own, then the whole program opening, restoring and remembering them.

#include "Replace_Owner.h"
#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "app/Quorel_Program.h"
#include "calibration/Quorel_Factor_Grids.h"
#include "calibration/Quorel_Factor_Grids_Form.h"
#include "config/Quorel_CFG_Editor_Form.h"
#include "core/Quorel_Clock.h"
#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Language_State.h"
#include "link/Quorel_Serial_Virtual.h"
#include "monitor/Quorel_General_Form.h"
#include "monitor/Quorel_Indicator_Form.h"
#include "monitor/Quorel_Indicators.h"
#include "monitor/Quorel_Value_Box_Widget.h"
#include "settings/Quorel_Ini.h"
#include "settings/Quorel_Settings.h"
#include "sim/Quorel_Sim_Ecu.h"
#include "sim/Quorel_Sim_Virtual.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

// One device name shared by the virtual port, the settings files and the port presence check, so
// all three agree on the same line.
const QString Line_Name = "ttyVIRT0";

// processEvents does not run deleteLater requests, so the second call delivers them as well; after
// Settle a closed window is really destroyed.
void Settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Truncates any earlier file. A failed open ends only this function with a fatal failure, while
// the caller goes on.
void Write_File(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A set with its host and nothing else: no program, no main window.
class Indicator_Window_Test : public ::testing::Test
{
protected:
    // Language state is global and is reset on both sides, so titles and units read in the default
    // language whatever an earlier test chose.
    void SetUp() override { Reset_Language_State(); }
    void TearDown() override
    {
        // The windows are destroyed before the language state is reset.
        host.reset();
        Reset_Language_State();
    }

    TForm_ICO* Window(int n) const { return host->Window(n); }
    template <class T> T* Part(int n, const char* name) const { return Window(n)->findChild<T*>(QLatin1String(name)); }

    QTemporaryDir dir;
    Virtual_Clock clock;
    // The settings file lives in a fresh temporary folder, so no earlier run's keys can leak in.
    Settings_Class settings{dir.path(), "QuorelGAS"};
    Live_Data_Record live;
    Factor_Grids grids;
    // Declared in dependency order: the set takes the clock, settings, live record and grids, and
    // the host takes the set, so destruction runs the other way round.
    Indicator_Set set{clock, settings, live, grids};
    // With a null parent the host is a top-level shell of its own, without any main window.
    std::unique_ptr<Indicator_Host> host = std::make_unique<Indicator_Host>(set, nullptr);
};

TEST_F(Indicator_Window_Test, A_Window_Shows_Its_Value_Name_And_Unit)
{
    // PressInject is held in hundredths: 1619 shows as 16.19 with two decimals in the current
    // locale, and 250 later as 2.50.
    live.PressInject = 1619;
    set.Open_Indicator(6);
    TForm_ICO* window = Window(6);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parent(), host.get()) << "the TForm_ICO shell holds its windows";
    EXPECT_TRUE(host->isHidden()) << "the shell itself never shows";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), "Form_ICO_6");
    EXPECT_EQ(window->windowTitle(), "Pressure");
    EXPECT_EQ(window->accessibleName(), "Pressure");
    // The windows stay on top and can be minimized but not maximized, and closing one must not
    // quit the application.
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));

    auto* digits = Part<QLabel>(6, "Panel_ICO_Dig");
    auto* unit = Part<QLabel>(6, "Panel_ICO_Dim");
    auto* number = Part<QLabel>(6, "Label_ICO_Num");
    ASSERT_TRUE(digits && unit && number);
    const QString value = QLocale().toString(16.19, 'f', 2);
    EXPECT_EQ(digits->text(), value);
    EXPECT_EQ(digits->accessibleName(), value);
    EXPECT_EQ(unit->text(), "Injection,  bar");
    EXPECT_EQ(unit->accessibleName(), "Injection,  bar");
    // The number label is hidden but carries the window number in its Tag property.
    EXPECT_TRUE(number->isHidden());
    EXPECT_EQ(number->property("Tag").toInt(), 6);
    for (QLabel* panel : {digits, unit}) {
        EXPECT_EQ(panel->palette().color(QPalette::WindowText), QColor(0, 128, 128));
        EXPECT_TRUE(panel->font().bold());
        EXPECT_EQ(panel->frameShape(), QFrame::Panel);
        EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
    }
    // The record holds the font sizes and geometries the window was laid out with, and the widgets
    // must match it.
    const Indicator_Window& record = *set.Window(6);
    EXPECT_EQ(digits->font().pointSize(), record.Size_Dig);
    EXPECT_EQ(unit->font().pointSize(), record.Size_Dim);
    EXPECT_EQ(Part<QFrame>(6, "Panel_ICO")->geometry(), record.Panel_ICO);
    EXPECT_EQ(digits->geometry(), record.Panel_ICO_Dig);
    // A freshly opened window gets the designed frame of 185 x 125 at 4,4.
    EXPECT_EQ(window->frameGeometry(), QRect(4, 4, 185, 125));

    // A new value changes the digits only.
    const QRect digits_place = digits->geometry();
    live.PressInject = 250;
    set.Refresh_Indicators();
    EXPECT_EQ(digits->text(), QLocale().toString(2.5, 'f', 2));
    EXPECT_EQ(digits->geometry(), digits_place);
}

TEST_F(Indicator_Window_Test, Dragged_Below_The_Minimum_It_Stays_At_150_By_100)
{
    set.Open_Indicator(1);
    TForm_ICO* window = Window(1);
    const QRect first = Part<QFrame>(1, "Panel_ICO")->geometry();
    // The frame panel sits 4 pixels inside the window on every side.
    EXPECT_EQ(first, QRect(4, 4, window->width() - 8, window->height() - 8));
    // Asked for 120 x 80, the window is held at 150 x 100, and the set records that size.
    window->resize(120, 80);
    Settle();
    EXPECT_EQ(window->frameGeometry().size(), QSize(150, 100));
    EXPECT_EQ(set.Last_Size(), QSize(150, 100));
    // Layout waits on Timer_ICO: after 199 ms of virtual time the panel keeps its old geometry,
    // and at 200 ms it fits the new size.
    ASSERT_TRUE(set.Timer_ICO.Enabled());
    clock.Advance(199);
    EXPECT_EQ(Part<QFrame>(1, "Panel_ICO")->geometry(), first) << "not laid out yet";
    clock.Advance(1);
    EXPECT_EQ(Part<QFrame>(1, "Panel_ICO")->geometry(), QRect(4, 4, window->width() - 8, window->height() - 8));
    // The relayout shrank the panel along with the window.
    EXPECT_LT(window->width(), first.width() + 8);
}

TEST_F(Indicator_Window_Test, Margins_0_And_20)
{
    set.Open_Indicator(7);
    TForm_ICO* window = Window(7);
    window->resize(300, 200);
    // ICO_Disp_OffSet insets the frame panel by the margin on every side; the digits take the top
    // 70 % of the panel's height and the unit the rest. With 300 x 200 and margin 20 the panel is
    // 260 x 160, the digits 260 x 112 and the unit 260 x 48.
    for (const int margin : {0, 20}) {
        settings.ICO_Disp_OffSet = margin;
        set.Layout_All_Indicators();
        const QRect frame_panel = Part<QFrame>(7, "Panel_ICO")->geometry();
        EXPECT_EQ(frame_panel, QRect(margin, margin, 300 - 2 * margin, 200 - 2 * margin)) << margin;
        const QRect digits = Part<QLabel>(7, "Panel_ICO_Dig")->geometry();
        const QRect unit = Part<QLabel>(7, "Panel_ICO_Dim")->geometry();
        EXPECT_EQ(digits, QRect(0, 0, frame_panel.width(), frame_panel.height() * 70 / 100)) << margin;
        EXPECT_EQ(unit, QRect(0, digits.height(), frame_panel.width(), frame_panel.height() - digits.height()))
            << margin;
    }
    // Margin 0: the digits fill the upper 70 % of the whole client area.
    settings.ICO_Disp_OffSet = 0;
    set.Layout_All_Indicators();
    EXPECT_EQ(Part<QLabel>(7, "Panel_ICO_Dig")->mapTo(window, QPoint(0, 0)), QPoint(0, 0));
    // At margin 0 the digits start at the window's own corner and are 200 * 70 / 100 = 140 high.
    EXPECT_EQ(Part<QLabel>(7, "Panel_ICO_Dig")->height(), 140);
}

TEST_F(Indicator_Window_Test, Narrow_Digits_Fit_By_Width_Wide_Ones_By_Height)
{
    // A four-digit value, so the width of the text matters as well as its height.
    live.RPM = 2350;
    set.Open_Indicator(1);
    TForm_ICO* window = Window(1);
    auto* digits = Part<QLabel>(1, "Panel_ICO_Dig");
    auto* unit = Part<QLabel>(1, "Panel_ICO_Dim");
    struct Case
    {
        const char* what;
        QSize size;
        bool narrow;
    };
    // Tall windows make the digits label narrower than it is high and wide ones the reverse; the
    // third case returns to narrow, so the size must be recomputed on each resize.
    const Case cases[] = {{"narrow", {150, 500}, true}, {"wide", {700, 160}, false}, {"narrow again", {160, 420}, true}};
    for (const Case& c : cases) {
        window->resize(c.size);
        Settle();
        // Waits out the deferred layout after each resize.
        clock.Advance(200);
        ASSERT_EQ(digits->width() < digits->height(), c.narrow) << c.what;
        const QFontMetrics metrics(digits->font(), digits);
        const QSize text(metrics.horizontalAdvance(digits->text()), metrics.height());
        EXPECT_LE(text.width(), digits->width()) << c.what;
        EXPECT_LE(text.height(), digits->height()) << c.what;
        // The narrow side sets the size; the other keeps room to spare.
        if (c.narrow)
            EXPECT_LT(text.height(), digits->height() * 2 / 3) << c.what;
        else
            EXPECT_LT(text.width(), digits->width() * 2 / 3) << c.what;
        // The unit label's text must fit its label too.
        const QFontMetrics unit_metrics(unit->font(), unit);
        EXPECT_LE(unit_metrics.horizontalAdvance(unit->text()), unit->width()) << c.what;
        EXPECT_LE(unit_metrics.height(), unit->height()) << c.what;
    }
}

TEST_F(Indicator_Window_Test, An_Impossible_Text_Ends_At_One_Point)
{
    // The oscilloscope hooks are replaced: Start reports disabled, and field 0 holds 400 eights,
    // which no font size fits into a window.
    ASSERT_TRUE(set.Oscilloscope_Start_Enabled.Own([]() { return false; }));
    ASSERT_TRUE(set.Oscilloscope_Texts.Own([]() {
        Indicator_Set::Oscilloscope_Fields fields;
        fields[0] = QString(400, QChar('8'));   // no size fits it into a window
        return fields;
    }));
    set.Open_Indicator(1);
    // The font search stops at Indicator_Min_Font_Size, and both the record and the label keep
    // that size.
    EXPECT_EQ(set.Window(1)->Size_Dig, Indicator_Min_Font_Size);
    EXPECT_EQ(Part<QLabel>(1, "Panel_ICO_Dig")->font().pointSize(), Indicator_Min_Font_Size);
}

TEST_F(Indicator_Window_Test, Closing_Removes_Its_Keys_And_The_Window)
{
    // One key per CRLF line, name and value separated by a space; window 3 has a full set of keys,
    // window 2 only its flag.
    Write_File(settings.File_Path(), "Form_ICO_Flag_3 True\r\nForm_ICO_Top_3 60\r\nForm_ICO_Left_3 70\r\n"
                                     "Form_ICO_Width_3 250\r\nForm_ICO_Height_3 160\r\nForm_ICO_Size_Dig_3 30\r\n"
                                     "Form_ICO_Size_Dim_3 9\r\nForm_ICO_Flag_2 True\r\n");
    set.Restore_Indicators();
    ASSERT_NE(Window(3), nullptr);
    // Left 70 and top 60 become the frame's position, width 250 and height 160 its size.
    EXPECT_EQ(Window(3)->frameGeometry(), QRect(70, 60, 250, 160));
    // A user close destroys the window and removes every key of window 3 from the file, while
    // window 2's flag stays.
    Window(3)->close();
    Settle();
    EXPECT_FALSE(set.Open(3));
    EXPECT_EQ(host->findChild<QWidget*>("Form_ICO_3"), nullptr) << "a closed window is gone";
    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(settings.File_Path()));
    for (const QString& key : Indicator_Keys(3))
        EXPECT_EQ(ini.Ini_Find(key), nullptr) << key.toStdString();
    EXPECT_NE(ini.Ini_Find("Form_ICO_Flag_2"), nullptr);

    // Opened again: a new window at the designed size.
    set.Open_Indicator(3);
    ASSERT_NE(Window(3), nullptr);
    // The saved place is gone, so window 3 reopens at the designed 185 x 125 at 4,4.
    EXPECT_EQ(Window(3)->frameGeometry(), QRect(4, 4, 185, 125));

    // The program's end takes the windows without touching the file.
    const QByteArray before = [&]() {
        QFile file(settings.File_Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Destroying the host removes every window, but this is no user close, so the file stays the
    // same byte for byte.
    host.reset();
    EXPECT_FALSE(set.Any_Open());
    QFile file(settings.File_Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(Indicator_Window_Test, A_Restored_Place_Off_Every_Screen_Comes_Back_Visible)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int far = 20000;
    // Top 20000 and left -20000 lie off the screen; restoring has to bring the window inside the
    // primary screen's available area with its size kept.
    Write_File(settings.File_Path(), QByteArray("Form_ICO_Flag_4 True\r\nForm_ICO_Top_4 ") + QByteArray::number(far)
                                         + "\r\nForm_ICO_Left_4 " + QByteArray::number(-far)
                                         + "\r\nForm_ICO_Width_4 220\r\nForm_ICO_Height_4 140\r\n");
    set.Restore_Indicators();
    ASSERT_NE(Window(4), nullptr);
    const QRect frame = Window(4)->frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " on " << screen.width() << "x"
                                        << screen.height();
    EXPECT_EQ(frame.size(), QSize(220, 140));
    // Coming from below and to the left, the window lands in the screen's bottom-left corner.
    EXPECT_EQ(frame.bottomLeft(), screen.bottomLeft()) << "the nearest corner";
}

// ---------------------------------------------------------------- in the program

// The program with its main window and dialogs on a virtual line with the
// simulated ECU, over a program folder that outlives it.
struct Program_Rig
{
    Virtual_Clock clock;
    Virtual_Serial_Port* port = nullptr;
    std::unique_ptr<Ecu_Simulator> ecu;
    std::unique_ptr<Quorel_Program> context;
    std::unique_ptr<TForm_QuorelGAS> window;

    explicit Program_Rig(const QString& folder)
    {
        // The program owns the port once it is moved in; the raw pointer stays valid as long as
        // context lives.
        auto line = std::make_unique<Virtual_Serial_Port>(clock);
        port = line.get();
        port->Set_Device_Name(Line_Name);
        ecu = std::make_unique<Ecu_Simulator>(clock);
        // The simulated ECU answers on the virtual line, so this program, unlike a bare context,
        // can actually connect.
        Sim_Attach_Virtual(*ecu, *port);
        context = std::make_unique<Quorel_Program>(clock, std::move(line), folder, "QuorelGAS");
        // Swaps the presence check so that only Line_Name counts, and only while the virtual port
        // reports itself present.
        Replace_Owner(context->Link.Frames.Port_Present, [this](const QString& name) {
            return name == Line_Name && port->Present();
        });
        window = std::make_unique<TForm_QuorelGAS>(*context);
        // Create_Dialogs builds the dialogs, among them the "TForm_ICO" host that Indicator looks
        // up.
        window->Create_Dialogs();
        window->show();
        Settle();
    }
    ~Program_Rig()
    {
        // The window goes before the program it refers to, and the program before the simulator on
        // its line.
        window.reset();
        context.reset();
        ecu.reset();
    }

    bool Connect()
    {
        context->ComPort->Set_Port(Line_Name);
        context->ComPort->Port_Open();
        // Returns false if the link is not up within 10000 ms of virtual time.
        return clock.Advance_Until([this]() { return context->Link.ECU_Connected; }, 10000);
    }
    Indicator_Set& Set() { return context->Indicators; }
    TForm_ICO* Indicator(int n) const
    {
        // The indicator windows are children of the dialog registered as "TForm_ICO"; a dialog
        // that is missing or of another type gives nullptr.
        auto* host = dynamic_cast<Indicator_Host*>(window->Dialogs()->Dialog("TForm_ICO"));
        return host ? host->Window(n) : nullptr;
    }
    template <class T = QWidget> T* Find(const QString& name) const { return window->findChild<T*>(name); }
    void Show_Tab(Tab_Id tab)
    {
        Find<QTabWidget>("PageControl_QuorelGAS")->setCurrentIndex(Tab_Index(tab));
        Settle();
    }
};

void Mouse(QWidget* widget, QEvent::Type type, QPoint at)
{
    // Press and double click carry the left button as held; a release carries none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The order in which a real double click is delivered: press, release, double click, release.
void Double_Click(QWidget* widget, QPoint at)
{
    Mouse(widget, QEvent::MouseButtonPress, at);
    Mouse(widget, QEvent::MouseButtonRelease, at);
    Mouse(widget, QEvent::MouseButtonDblClick, at);
    Mouse(widget, QEvent::MouseButtonRelease, at);
}

class Indicators_On_The_Pages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset_Language_State();
        // Settings start with the virtual port, no full screen and page 0, so each test begins on
        // the General tab.
        Write_File(dir.path() + "/QuorelGAS.ini", "Port_Name ttyVIRT0\r\nFull_Screen False\r\nPage_Number 0\r\n");
        rig = std::make_unique<Program_Rig>(dir.path());
    }
    void TearDown() override
    {
        rig.reset();
        Reset_Language_State();
    }

    // Each window number the set reports open must also have a window under the host.
    std::set<int> Open_Windows() const
    {
        std::set<int> open;
        for (int n = 1; n <= Indicator_Set::Count; ++n)
            if (rig->Set().Open(n)) {
                open.insert(n);
                EXPECT_NE(rig->Indicator(n), nullptr) << n;
            }
        return open;
    }
    // Each window open now is closed again by its user.
    void Close_All()
    {
        for (int n = 1; n <= Indicator_Set::Count; ++n)
            if (TForm_ICO* window = rig->Indicator(n))
                window->close();
        Settle();
    }

    QTemporaryDir dir;
    std::unique_ptr<Program_Rig> rig;
};

TEST_F(Indicators_On_The_Pages, Each_Value_Opens_Its_Window)
{
    struct Case
    {
        Tab_Id tab;
        const char* control;
        int window;
    };
    // General: a press; Calibration: a double click.
    const Case cases[] = {
        {Tab_Id::General, "Label_GEN_RPM", 1},          {Tab_Id::General, "Panel_GEN_RPM", 1},         {Tab_Id::General, "Label_GEN_PETROL", 2},
        {Tab_Id::General, "Label_GEN_GAS", 3},          {Tab_Id::General, "Label_GEN_TempAUX1", 4},    {Tab_Id::General, "Panel_GEN_TempAUX1", 4},
        {Tab_Id::General, "Label_GEN_PressInject", 6},  {Tab_Id::General, "Panel_GEN_PressInject", 6}, {Tab_Id::General, "Label_GEN_Power", 7},
        {Tab_Id::General, "Panel_GEN_Power", 7},        {Tab_Id::General, "Label_GEN_Lambda", 8},      {Tab_Id::General, "Panel_GEN_Lambda", 8},
        {Tab_Id::Calibration, "Label_CLB_RPM", 1},          {Tab_Id::Calibration, "Panel_CLB_RPM", 1},         {Tab_Id::Calibration, "Label_CLB_Petrol", 2},
        {Tab_Id::Calibration, "Panel_CLB_Petrol", 2},       {Tab_Id::Calibration, "Label_CLB_Gas", 3},         {Tab_Id::Calibration, "Panel_CLB_Gas", 3},
        {Tab_Id::Calibration, "Label_CLB_Pressure", 6},     {Tab_Id::Calibration, "Panel_CLB_Pressure", 6},    {Tab_Id::Calibration, "Label_CLB_Power", 7},
        {Tab_Id::Calibration, "Panel_CLB_Power", 7},        {Tab_Id::Calibration, "Label_CLB_Lambda", 8},      {Tab_Id::Calibration, "Image_CLB_Lambda", 8},
        {Tab_Id::Calibration, "Panel_CLB_Lambda", 8},       {Tab_Id::Calibration, "Label_CLB_Factor", 9},      {Tab_Id::Calibration, "Panel_CLB_Factor", 9},
    };
    // After each control exactly one window must be open, the listed one; Close_All keeps the
    // cases apart.
    for (const Case& c : cases) {
        rig->Show_Tab(c.tab);
        QWidget* control = rig->Find(QLatin1String(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        if (c.tab == Tab_Id::General)
            Mouse(control, QEvent::MouseButtonPress, {2, 2});
        else
            Double_Click(control, {2, 2});
        Settle();
        EXPECT_EQ(Open_Windows(), std::set<int>{c.window}) << c.control;
        Close_All();
    }

    // The numbers of the injector rows: petrol 2, gas 3.
    rig->Show_Tab(Tab_Id::General);
    // The number boxes of row 0 open window 2 for petrol and window 3 for gas.
    auto* general = rig->window->Page<General_Page>();
    ASSERT_GT(general->Row_Count(), 0);
    for (const auto& [box, n] : {std::pair{general->Petrol_Number(0), 2}, std::pair{general->Gas_Number(0), 3}}) {
        Mouse(box, QEvent::MouseButtonPress, {2, 2});
        EXPECT_EQ(Open_Windows(), std::set<int>{n});
        Close_All();
    }

    // The grids: a double click on a cell opens the window of its live cell.
    auto* page = rig->window->Page<Configuration_Page>();
    rig->Show_Tab(Tab_Id::Configuration);
    const char* grids[] = {"StringGrid_CFG_Cor_Fac", "StringGrid_CFG_OffSet_Gas", "StringGrid_CFG_OffSet_Petrol"};
    // Options 10 to 12 show the three grids in turn; a double click on the cell at row 3, column 1
    // opens window 10 + k.
    for (int k = 0; k < 3; ++k) {
        page->Select_Option(10 + k);
        Settle();
        auto* view = rig->Find<Factor_Grid_View>(QLatin1String(grids[k]));
        ASSERT_NE(view, nullptr);
        Double_Click(view->viewport(), view->visualRect(view->model()->index(3, 1)).center());
        Settle();
        EXPECT_EQ(Open_Windows(), std::set<int>{10 + k}) << grids[k];
        Close_All();
    }
}

TEST_F(Indicators_On_The_Pages, A_Second_Press_Changes_Nothing)
{
    QWidget* rpm = rig->Find("Panel_GEN_RPM");
    Mouse(rpm, QEvent::MouseButtonPress, {2, 2});
    TForm_ICO* first = rig->Indicator(1);
    ASSERT_NE(first, nullptr);
    // The window is moved first, so a second press can be seen leaving it where the user put it.
    first->move(200, 150);
    Settle();
    Mouse(rpm, QEvent::MouseButtonPress, {2, 2});
    Settle();
    EXPECT_EQ(rig->Indicator(1), first);
    // Only one TForm_ICO exists: the second press reused the open window.
    EXPECT_EQ(rig->window->findChildren<TForm_ICO*>().size(), 1);
    EXPECT_EQ(first->frameGeometry().topLeft(), QPoint(200, 150));
}

TEST_F(Indicators_On_The_Pages, Window_5_Comes_From_The_Settings_File_On_Connecting)
{
    // The program is rebuilt over a settings file that flags window 5 as open.
    rig.reset();
    Write_File(dir.path() + "/QuorelGAS.ini", "Port_Name ttyVIRT0\r\nFull_Screen False\r\nForm_ICO_Flag_5 True\r\n");
    rig = std::make_unique<Program_Rig>(dir.path());
    // Saved windows open only once the link is up.
    EXPECT_EQ(rig->Indicator(5), nullptr) << "not before the connection";
    ASSERT_TRUE(rig->Connect());
    ASSERT_TRUE(rig->clock.Advance_Until([this]() { return rig->Indicator(5) != nullptr; }, 5000));
    TForm_ICO* window = rig->Indicator(5);
    EXPECT_EQ(window->windowTitle(), "Temperature");
    // Filled by the live decodes once the oscilloscope's Start is enabled.
    auto* digits = window->findChild<QLabel*>("Panel_ICO_Dig");
    // The digits stay empty until the live decodes fill them; the simulator gives 0.0, shown with
    // one decimal.
    ASSERT_TRUE(rig->clock.Advance_Until([digits]() { return !digits->text().isEmpty(); }, 2000));
    EXPECT_EQ(digits->text(), QLocale().toString(0.0, 'f', 1));
    EXPECT_EQ(window->findChild<QLabel*>("Panel_ICO_Dim")->text(), "AUX2, \u00B0C");
}

TEST_F(Indicators_On_The_Pages, A_Moved_And_Resized_Window_Comes_Back_After_A_Restart)
{
    ASSERT_TRUE(rig->Connect());
    Mouse(rig->Find("Panel_GEN_RPM"), QEvent::MouseButtonPress, {2, 2});
    Mouse(rig->Find("Label_GEN_PETROL"), QEvent::MouseButtonPress, {2, 2});
    TForm_ICO* rpm = rig->Indicator(1);
    ASSERT_NE(rpm, nullptr);
    // The user drags it to another place and its frame to 260 x 170.
    rpm->move(321, 123);
    // resize takes the client size, so the frame decoration is subtracted to reach a 260 x 170
    // frame.
    rpm->resize(QSize(260, 170) - (rpm->frameGeometry().size() - rpm->size()));
    Settle();
    rig->clock.Advance(200);   // laid out for the new size
    const QRect place = rpm->frameGeometry();
    // The font sizes after the layout, checked later against the settings file.
    const int size_dig = rig->Set().Window(1)->Size_Dig;
    const int size_dim = rig->Set().Window(1)->Size_Dim;
    ASSERT_EQ(place, QRect(321, 123, 260, 170));
    rig->Indicator(2)->close();   // closed before the exit: not remembered
    Settle();
    // Closing the main window writes the settings: open windows keep their keys, and the one
    // closed before has none.
    rig->window->close();         // the exit writes the settings
    rig.reset();

    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(dir.path() + "/QuorelGAS.ini"));
    EXPECT_EQ(ini.Ini_Read_Text("Form_ICO_Flag_1"), "True");
    EXPECT_EQ(ini.Ini_Read_Int("Form_ICO_Size_Dig_1"), size_dig);
    EXPECT_EQ(ini.Ini_Read_Int("Form_ICO_Size_Dim_1"), size_dim);
    EXPECT_EQ(ini.Ini_Find("Form_ICO_Flag_2"), nullptr);

    // After the restart window 1 comes back once connected, in the same frame, and Last_Size
    // follows it.
    rig = std::make_unique<Program_Rig>(dir.path());
    ASSERT_TRUE(rig->Connect());
    ASSERT_TRUE(rig->clock.Advance_Until([this]() { return rig->Indicator(1) != nullptr; }, 5000));
    EXPECT_EQ(rig->Indicator(1)->frameGeometry(), place);
    EXPECT_EQ(rig->Indicator(2), nullptr);
    EXPECT_EQ(rig->Set().Last_Size(), place.size());
    EXPECT_EQ(rig->Indicator(1)->windowTitle(), "R.P.M.");
}

TEST_F(Indicators_On_The_Pages, Ending_The_Program_Keeps_The_Keys_Of_The_Open_Windows)
{
    Mouse(rig->Find("Panel_GEN_RPM"), QEvent::MouseButtonPress, {2, 2});
    ASSERT_NE(rig->Indicator(1), nullptr);
    // The user closes the main window while the event loop runs: the
    // application quits, and the window system closes whatever is left on
    // the screen. That is no user closing an indicator window.
    QTimer::singleShot(0, rig->window.get(), [this]() { rig->window->close(); });
    // Only a guard against a loop that does not end.
    QTimer guard;
    // Single shot, so the guard fires at most once, ending the loop with code 1.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, []() { QCoreApplication::exit(1); });
    guard.start(10000);
    // exec returns 0 when the main window's close ends the loop; 1 means the guard fired.
    ASSERT_EQ(QApplication::exec(), 0) << "the program did not end";
    // The set still counts window 1 as open: the window system closing it at exit is no user
    // close, so its keys stay in the file.
    EXPECT_TRUE(rig->Set().Open(1));

    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(dir.path() + "/QuorelGAS.ini"));
    EXPECT_EQ(ini.Ini_Read_Text("Form_ICO_Flag_1"), "True");
    EXPECT_NE(ini.Ini_Find("Form_ICO_Size_Dig_1"), nullptr);
}

} // namespace
