/*
 * Tests the indicator windows: the font fitting and screen placement helpers, then an
 * Indicator_Set built over a temporary settings file, a virtual clock, a live data record and
 * factor grids. Each window the set asks for is a Fake_View that records what it is shown, kept in
 * a map by window number until Close or teardown. Layout after a resize is debounced by Timer_ICO
 * and driven only by Advance calls on the virtual clock, so each test decides exactly when a
 * layout may run. Later groups run the set inside a whole Quorel_Program, checking settings
 * writes, live decoding and the timer's ownership. A last group runs it over a Connect_Rig link to
 * check that restoring follows the first live data of each connection.
 */
#include "app/Quorel_Program.h"
#include "calibration/Quorel_Factor_Grids.h"
#include "core/Quorel_Clock.h"
#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Serial_Virtual.h"
#include "monitor/Quorel_Indicators.h"
#include "settings/Quorel_Ini.h"
#include "settings/Quorel_Settings.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "Replace_Owner.h"
#include "link/Connect_Rig.h"

namespace {

// Uses the default QLocale, so expected texts carry the same decimal separator as the set's own
// output; Fixed(4.56, 2) gives "4.56" in a locale with a point.
QString Fixed(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }

// Text in a panel: every character 3/5 of the point size wide, lines 4/3
// of it high.
QSize Model_Text(const QString& text, int point_size)
{
    // Integer arithmetic truncates: "12.34" at 40 points is 5 * 40 * 3 / 5 = 120 px wide and 40 *
    // 4 / 3 = 53 px high.
    return {int(text.size()) * point_size * 3 / 5, point_size * 4 / 3};
}

// A window that keeps what it is told; its frame adds `Extra` to the
// client area.
struct Fake_View : Indicator_View
{
    // A 308 x 230 frame therefore has a 300 x 200 client, the numbers the margin tests build on.
    static constexpr QSize Extra{8, 30};
    // Where the set last placed the window, or where a test moved it to stand for the user
    // dragging it.
    QRect frame;
    // A copy of the last full window pushed by Show_Window, so tests can read panels, sizes and
    // texts after a layout.
    Indicator_Window shown;
    // Counts full layouts only, which lets tests tell a layout from a digits-only update.
    int windows_shown = 0;
    // The latest digit text from either Show_Window or Show_Digits, whichever came last.
    QString digits;
    // Counts Show_Digits calls alone, so a refresh that writes nothing leaves it unchanged.
    int digits_shown = 0;

    QRect Frame() const override { return frame; }
    void Set_Frame(const QRect& f) override { frame = f; }
    QSize Client_Size() const override { return frame.size() - Extra; }
    // The panel is ignored, so digits and unit are measured with the same model that the tests use
    // to compute their expectations.
    QSize Text_Size(Indicator_Panel, const QString& text, int point_size) const override
    {
        return Model_Text(text, point_size);
    }
    void Show_Window(const Indicator_Window& window) override
    {
        shown = window;
        // Taking the digits here as well keeps digits equal to whatever the window currently
        // displays.
        digits = window.Digits;
        ++windows_shown;
    }
    void Show_Digits(const QString& text) override
    {
        digits = text;
        ++digits_shown;
    }
};

// English, and no listeners left from elsewhere, for as long as it lives.
struct Fresh_Language
{
    // Resetting on both construction and destruction keeps a language chosen in one test from
    // changing the captions seen in the next.
    Fresh_Language() { Reset_Language_State(); }
    ~Fresh_Language() { Reset_Language_State(); }
};

// The set over a settings file of its own, with stand-in windows.
class Indicators : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The maker hands the set a raw pointer while the map keeps ownership, so the view lives
        // until Close erases it or the fixture ends; made counts makings so tests can prove a
        // reopening made no second window.
        Replace_Owner(set.Make_Window, [this](int n) -> Indicator_View* {
            ++made;
            auto view = std::make_unique<Fake_View>();
            Fake_View* raw = view.get();
            // Storing under the same number replaces and destroys an earlier view, which is why
            // the looping tests call Close before opening that number again.
            views[n] = std::move(view);
            return raw;
        });
    }

    void Write_Ini(const QByteArray& text)
    {
        QFile file(settings.File_Path());
        // Truncating means each case starts from exactly the given text; a failed open ends only
        // this helper.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QByteArray Read_Ini() const
    {
        QFile file(settings.File_Path());
        // A missing file reads as empty bytes, which the file-untouched checks compare against.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    Fake_View& View(int n) { return *views.at(n); }
    // The user closes window n: the set forgets it, the window goes.
    void Close(int n)
    {
        // The set is told first and the view destroyed second, so the set is never left holding a
        // pointer to a destroyed view.
        set.Close_Indicator(n);
        views.erase(n);
    }

    // Members are built in declaration order: the language is reset first, dir exists before
    // settings takes its path, and set is built after the clock, settings, live record and grids
    // it is given.
    Fresh_Language language;
    QTemporaryDir dir;
    Virtual_Clock clock;
    Settings_Class settings{dir.path(), "QuorelGAS"};
    Live_Data_Record live;
    Factor_Grids grids;
    Indicator_Set set{clock, settings, live, grids};
    std::map<int, std::unique_ptr<Fake_View>> views;
    int made = 0;
};

// ---------------------------------------------------------------- fitting

TEST(Indicator_Fit, The_Narrow_Side_Decides_First)
{
    const auto measure = [](int size) { return Model_Text("12.34", size); };   // 3 px and 4/3 px a point
    struct Case
    {
        const char* what;
        QSize panel;
        int reduction;
        int expected;
    };
    const Case cases[] = {
        // Narrower than high: shrink by width to 16 (48 px <= 60 - 10), less 5.
        {"narrow", {60, 200}, 5, 11},
        // Wider than high: grow by height to 47 (62 px >= 60 + 2), less 5;
        // 42 points are 126 px, narrower than the panel.
        {"wide", {200, 60}, 5, 42},
        // The height fit (42) is too wide for 100 px: shrink by width to 30
        // (90 px), less 5 again.
        {"wide, then width", {100, 60}, 5, 25},
        // The unit panel's reduction.
        {"wide, unit", {200, 60}, 3, 44},
    };
    // Fit_Font takes the panel, the starting size, a reduction taken off the fitted size, and a
    // function that measures the text at a given size.
    for (const Case& c : cases)
        EXPECT_EQ(Fit_Font(c.panel, 40, c.reduction, measure), c.expected) << c.what;
    // The same text and start in both shapes: width decides one, height the other.
    EXPECT_LT(Model_Text("12.34", Fit_Font({60, 200}, 40, 0, measure)).width(), 60);
    EXPECT_GE(Model_Text("12.34", Fit_Font({200, 60}, 40, 0, measure)).height(), 60);
}

TEST(Indicator_Fit, Searches_End_At_Their_Bounds)
{
    // A text that is wider than the panel at every size, and one that has
    // no size at all: each search stops at its bound after a bounded
    // number of measurements.
    struct Case
    {
        const char* what;
        QSize panel;
        int start;
        std::function<QSize(int)> measure;
        int expected;
    };
    const Case cases[] = {
        {"never narrow enough", {5, 40}, 40, [](int size) { return QSize(50 + size, size); },
         Indicator_Min_Font_Size},
        {"never low enough", {40, 5}, 40, [](int size) { return QSize(size, 50 + size); }, Indicator_Min_Font_Size},
        {"no panel", {0, 0}, 40, [](int size) { return Model_Text("8", size); }, Indicator_Min_Font_Size},
        {"empty text, narrow", {60, 200}, 40, [](int) { return QSize(0, 0); }, Indicator_Max_Font_Size - 5},
        {"empty text, wide", {200, 60}, 40, [](int) { return QSize(0, 0); }, Indicator_Max_Font_Size - 5},
        // Starts at 1 point, grows by height to 12 (62 px), less 5.
        {"stored size below the bound", {200, 60}, -7, [](int size) { return QSize(50 + size, 50 + size); }, 7},
    };
    for (const Case& c : cases) {
        int measured = 0;
        // The wrapper counts measurements and checks that every measured size lies within the font
        // bounds, so each search is seen to stay inside them.
        const int size = Fit_Font(c.panel, c.start, 5, [&](int s) {
            ++measured;
            EXPECT_GE(s, Indicator_Min_Font_Size) << c.what;
            EXPECT_LE(s, Indicator_Max_Font_Size) << c.what;
            return c.measure(s);
        });
        EXPECT_EQ(size, c.expected) << c.what;
        // Three measurements per possible size is the ceiling on work, even for texts that never
        // fit.
        EXPECT_LE(measured, 3 * Indicator_Max_Font_Size) << c.what;
    }
}

TEST(Indicator_Fit, Places_Off_Every_Screen_Move_To_The_Nearest)
{
    const QRect left_screen(0, 0, 1920, 1050);
    const QRect right_screen(1920, 0, 1280, 994);
    const std::vector<QRect> two = {left_screen, right_screen};
    struct Case
    {
        const char* what;
        QRect frame;
        std::vector<QRect> screens;
        QRect expected;
    };
    // Frames that meet any screen keep their place; others are moved to the nearest screen and
    // held inside it, and sizes never change. The right screen ends at 1920 + 1280 = 3200, so x
    // 5000 becomes 3015, and a frame larger than a screen is put at that screen's top left corner.
    const Case cases[] = {
        {"on the first screen", {100, 100, 185, 125}, two, {100, 100, 185, 125}},
        {"on the second screen", {2500, 300, 185, 125}, two, {2500, 300, 185, 125}},
        {"partly on a screen", {3150, 950, 185, 125}, two, {3150, 950, 185, 125}},
        {"right of both", {5000, 300, 185, 125}, two, {3200 - 185, 300, 185, 125}},
        {"below the second", {2500, 1500, 185, 125}, two, {2500, 994 - 125, 185, 125}},
        // Closer to the first screen's corner than to the second's lower edge.
        {"below the gap", {2000, 1500, 185, 125}, two, {1920 - 185, 1050 - 125, 185, 125}},
        {"above and left", {-900, -700, 185, 125}, two, {0, 0, 185, 125}},
        {"larger than the screen", {5000, 5000, 1500, 1200}, two, {1920, 0, 1500, 1200}},
        {"no screens known", {5000, 5000, 185, 125}, {}, {5000, 5000, 185, 125}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Onto_Screens(c.frame, c.screens), c.expected) << c.what;
}

// ---------------------------------------------------------------- the set

TEST_F(Indicators, Look_Of_The_Twelve)
{
    struct Case
    {
        int n;
        const char* caption;
        QColor colour;
        const char* unit;
    };
    // Windows 9 to 12 share this colour and the "Factor" unit.
    const QColor fuchsia(255, 0, 255);
    const Case cases[] = {
        {1, "R.P.M.", {0, 0, 255}, "r.p.m."},
        {2, "Petrol", {128, 128, 0}, "ms"},
        {3, "Gas", {0, 128, 0}, "ms"},
        {4, "Temperature", {128, 0, 0}, "AUX1, \u00B0C"},
        {5, "Temperature", {128, 0, 0}, "AUX2, \u00B0C"},
        {6, "Pressure", {0, 128, 128}, "Injection,  bar"},
        {7, "Battery", {0, 0, 128}, "volt"},
        {8, "Lambda sensor", {128, 0, 128}, "volt"},
        {9, "Petrol / Factor", fuchsia, "Factor"},
        {10, "Pressure factors", fuchsia, "Factor"},
        {11, "Offset gas", fuchsia, "Factor"},
        {12, "Offset petrol", fuchsia, "Factor"},
    };
    for (const Case& c : cases) {
        // Each number gets its own view, so twelve openings make twelve windows.
        set.Open_Indicator(c.n);
        const Indicator_Window* window = set.Window(c.n);
        ASSERT_NE(window, nullptr) << c.n;
        EXPECT_EQ(window->Caption, QString::fromUtf8(c.caption)) << c.n;
        EXPECT_EQ(window->Colour, c.colour) << c.n;
        EXPECT_EQ(window->Unit, QString::fromUtf8(c.unit)) << c.n;
        // The caption the set keeps is also the one the window was given.
        EXPECT_EQ(View(c.n).shown.Caption, window->Caption) << "the window shows it";
    }
    EXPECT_EQ(made, 12);
}

TEST_F(Indicators, Values_In_The_Live_Data_Formats)
{
    live.RPM = 2350;
    live.Petrol_Mean = 4567;   // (4567 div 10) / 100
    live.Gas_Mean = 5019;
    live.TempAUX1 = 453;
    live.TempAUX2 = 0;
    live.PressInject = 1619;
    live.Power = 1384;
    live.Lambda = 45;
    live.Factor = 160;
    live.Errors = 1;   // a faulty sensor: the window still shows the number
    live.Work_Mode = Live_Data_Record::Mode_Gas;
    // Moves the grids' live cell to match the record, so windows 10 to 12 read the same cells the
    // set picks; window 12 always reads column 1.
    grids.Track_Live_Cells(live);
    // Means are divided by 10 before the two decimals, so 5019 becomes 501 and reads 5.01: the
    // last digit is dropped, not rounded. TempAUX1 453 reads 45.3, PressInject 1619 reads 16.19,
    // Power 1384 reads 13.84 and Lambda 45 reads 0.45.
    const std::map<int, QString> expected = {
        {1, "2350"},
        {2, Fixed(4.56, 2)},
        {3, Fixed(5.01, 2)},
        {4, Fixed(45.3, 1)},
        {5, Fixed(0, 1)},
        {6, Fixed(16.19, 2)},
        {7, Fixed(13.84, 2)},
        {8, Fixed(0.45, 2)},
        {9, Fixed(1.25, 2)},
        {10, grids.Cell(Grid_Kind::Pressure_Factor, grids.Live_Col(), grids.Live_Row())},
        {11, grids.Cell(Grid_Kind::Gas_Offset, grids.Live_Col(), grids.Live_Volt_Row())},
        {12, grids.Cell(Grid_Kind::Petrol_Offset, 1, grids.Live_Volt_Row())},
    };
    for (int n = 1; n <= 12; ++n)
        set.Open_Indicator(n);
    for (const auto& [n, text] : expected) {
        EXPECT_EQ(set.Value_Text(n), text) << n;
        // The window shows the same text that Value_Text returns.
        EXPECT_EQ(View(n).digits, text) << n;
    }
    EXPECT_GT(grids.Live_Row(), 1) << "the live cell moved off the first row";
}

TEST_F(Indicators, Opening_Twice_Gives_One_Window)
{
    // The set is not ready until a first opening or restore has run.
    EXPECT_FALSE(set.Ready());
    set.Open_Indicator(1);
    ASSERT_TRUE(set.Open(1));
    EXPECT_TRUE(set.Any_Open());
    EXPECT_TRUE(set.Ready());
    // A new window: (m, m), the designed client size less the margins.
    EXPECT_EQ(View(1).frame, QRect(4, 4, 193 - 8, 133 - 8));
    // The digit size pushed to the window matches the size the set keeps.
    EXPECT_EQ(View(1).shown.Size_Dig, set.Window(1)->Size_Dig);

    View(1).frame.moveTo(300, 200);   // the user moved it
    const int shown = View(1).windows_shown;
    // The set reads the place from the view itself, so an existing window keeps the user's place
    // and is not shown again; it only becomes the current one.
    set.Open_Indicator(1);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(View(1).frame.topLeft(), QPoint(300, 200));
    EXPECT_EQ(View(1).windows_shown, shown) << "an open window is not touched";
    EXPECT_EQ(set.Current(), 1);

    // Numbers outside 1 .. 12 open nothing.
    set.Open_Indicator(0);
    // Both bounds are checked: 0 and 13 make no window.
    set.Open_Indicator(13);
    EXPECT_EQ(made, 1);
}

TEST_F(Indicators, Nothing_Opens_Without_A_Window_Maker)
{
    // With the maker released, opening fails quietly, yet the set still counts as ready.
    set.Make_Window.Release();
    set.Open_Indicator(2);
    EXPECT_FALSE(set.Open(2));
    EXPECT_FALSE(set.Any_Open());
    EXPECT_TRUE(set.Ready()) << "later openings work once a maker is there";
}

TEST_F(Indicators, Margin_Insets_The_Panels)
{
    struct Case
    {
        int margin;   // the settings value
        int used;
    };
    // The margin is held within 0 .. 20: 35 uses 20 and -3 uses 0.
    const Case cases[] = {{0, 0}, {4, 4}, {20, 20}, {35, 20}, {-3, 0}};
    for (const Case& c : cases) {
        settings.ICO_Disp_OffSet = c.margin;
        set.Open_Indicator(7);
        // Setting the frame directly then laying out stands for the user resizing the window.
        View(7).frame = QRect(50, 50, 308, 230);   // client 300 x 200
        set.Layout_Indicator(7);
        const Indicator_Window& shown = View(7).shown;
        const int m = c.used;
        EXPECT_EQ(shown.Panel_ICO, QRect(m, m, 300 - 2 * m, 200 - 2 * m)) << c.margin;
        // The digits take 70% of the inner height, truncated: margin 4 leaves 192, so the digits
        // get 134 px and the unit 58 px. Both panels sit at x 0 inside Panel_ICO.
        const int digits_height = (200 - 2 * m) * 70 / 100;
        EXPECT_EQ(shown.Panel_ICO_Dig, QRect(0, 0, 300 - 2 * m, digits_height)) << c.margin;
        EXPECT_EQ(shown.Panel_ICO_Dim, QRect(0, digits_height, 300 - 2 * m, 200 - 2 * m - digits_height)) << c.margin;
        // Closing before the next case makes the next opening start from a fresh view.
        Close(7);
    }
}

TEST_F(Indicators, Margin_Comes_From_The_Settings_File)
{
    struct Case
    {
        const char* line;
        int margin;
    };
    const Case cases[] = {
        {"ICO_Disp_OffSet 12\r\n", 12},
        {"ICO_Disp_OffSet 35\r\n", 20},   // held within 0 .. 20
        {"ICO_Disp_OffSet -2\r\n", 0},
        {"ICO_Disp_OffSet wide\r\n", 4},  // no integer: the default
        {"", 4},
    };
    for (const Case& c : cases) {
        // Starting from 9 proves Settings_Create replaces the margin with what the file holds, or
        // with the default 4 when it cannot.
        settings.ICO_Disp_OffSet = 9;   // left from before: the file decides
        Write_Ini(c.line);
        settings.Settings_Create();
        set.Open_Indicator(6);
        View(6).frame = QRect(0, 0, 308, 230);
        set.Layout_Indicator(6);
        EXPECT_EQ(View(6).shown.Panel_ICO, QRect(c.margin, c.margin, 300 - 2 * c.margin, 200 - 2 * c.margin))
            << c.line;
        Close(6);
    }
}

TEST_F(Indicators, Layout_Fits_The_Digits_And_The_Unit)
{
    live.RPM = 2350;
    set.Open_Indicator(1);
    const auto digits = [](int size) { return Model_Text("2350", size); };
    const auto unit = [](int size) { return Model_Text("r.p.m.", size); };
    struct Case
    {
        const char* what;
        QRect frame;
        bool narrow;
    };
    // The narrow frame gives a 60 x 400 client, the wide one 400 x 100, so the two cases fit by
    // opposite sides.
    const Case cases[] = {{"narrow", {0, 0, 68, 430}, true}, {"wide", {0, 0, 408, 130}, false}};
    for (const Case& c : cases) {
        const Indicator_Window before = *set.Window(1);
        View(1).frame = c.frame;
        set.Layout_Indicator(1);
        const Indicator_Window w = View(1).shown;
        // Each layout starts fitting from the sizes held before it, with reduction 5 for the
        // digits and 3 for the unit, exactly as a direct Fit_Font call would.
        EXPECT_EQ(w.Size_Dig, Fit_Font(w.Panel_ICO_Dig.size(), before.Size_Dig, 5, digits)) << c.what;
        EXPECT_EQ(w.Size_Dim, Fit_Font(w.Panel_ICO_Dim.size(), before.Size_Dim, 3, unit)) << c.what;
        const QSize text = Model_Text("2350", w.Size_Dig);
        // The narrow side leaves room on the other.
        if (c.narrow)
            EXPECT_LT(text.height(), w.Panel_ICO_Dig.height() / 2) << c.what;
        else
            EXPECT_LT(text.width(), w.Panel_ICO_Dig.width() / 2) << c.what;
    }

    // An emptied value leaves both sizes.
    const Indicator_Window before = *set.Window(1);
    // With the start button counted as disabled and no Oscilloscope_Texts installed in this
    // fixture, the digits come out empty, and the layout then keeps both font sizes instead of
    // refitting.
    Replace_Owner(set.Oscilloscope_Start_Enabled, []() { return false; });
    View(1).frame = QRect(0, 0, 68, 430);
    set.Layout_Indicator(1);
    EXPECT_TRUE(View(1).shown.Digits.isEmpty());
    EXPECT_EQ(View(1).shown.Size_Dig, before.Size_Dig);
    EXPECT_EQ(View(1).shown.Size_Dim, before.Size_Dim);
}

TEST_F(Indicators, Size_Settles_Before_The_Layout)
{
    set.Open_Indicator(2);
    set.Open_Indicator(3);
    const int laid_out = View(2).windows_shown;
    // A set with no resize yet reports the new-window size as its last one.
    ASSERT_EQ(set.Last_Size(), QSize(185, 125));

    // Dragging to 120 x 80: the window may take 150 x 100 only.
    EXPECT_EQ(set.Resize_Request(2, {120, 80}), QSize(150, 100));
    EXPECT_EQ(set.Last_Size(), QSize(150, 100));
    EXPECT_EQ(set.Current(), 2);
    // An accepted request starts the debounce timer instead of laying out at once.
    EXPECT_TRUE(set.Timer_ICO.Enabled());
    // Further requests restart the count.
    clock.Advance(150);
    View(2).frame.setSize({300, 200});
    EXPECT_EQ(set.Resize_Request(2, {300, 200}), QSize(300, 200));
    clock.Advance(150);
    EXPECT_EQ(View(2).windows_shown, laid_out) << "not before 200 ms without a request";
    clock.Advance(50);
    EXPECT_EQ(View(2).windows_shown, laid_out + 1);
    // 300 less the 8 px frame width is a 292 px client; less a 4 px margin on each side, the panel
    // is 284 px.
    EXPECT_EQ(View(2).shown.Panel_ICO.width(), 300 - 8 - 8);
    EXPECT_FALSE(set.Timer_ICO.Enabled()) << "it stops itself";
    clock.Advance(1000);
    EXPECT_EQ(View(2).windows_shown, laid_out + 1);

    // The size handled last for the window starts no timer.
    EXPECT_EQ(set.Resize_Request(2, {300, 200}), QSize(300, 200));
    EXPECT_FALSE(set.Timer_ICO.Enabled());
    // Another window taking that same size is laid out all the same, and
    // becomes the current one.
    const int laid_out_3 = View(3).windows_shown;
    View(3).frame.setSize({300, 200});
    EXPECT_EQ(set.Resize_Request(3, {300, 200}), QSize(300, 200));
    EXPECT_EQ(set.Current(), 3);
    EXPECT_TRUE(set.Timer_ICO.Enabled());
    // 200 ms after the request window 3 is laid out; window 2 is not touched.
    clock.Advance(200);
    EXPECT_EQ(View(3).windows_shown, laid_out_3 + 1);
    EXPECT_EQ(View(3).shown.Panel_ICO.width(), 300 - 8 - 8);
    EXPECT_EQ(View(2).windows_shown, laid_out + 1) << "window 2 was not sized again";
}

TEST_F(Indicators, Windows_Sized_Together_Are_All_Laid_Out)
{
    for (int n : {1, 7, 8})
        set.Open_Indicator(n);
    std::map<int, int> laid_out;
    for (int n : {1, 7, 8})
        laid_out[n] = View(n).windows_shown;
    // Windows 1 and 8 change within 200 ms (the screens changed, say); 7 stays.
    View(1).frame.setSize({320, 160});
    // Requests at 0 and 100 ms: nothing runs at 299, and both windows are laid out at 300, 200 ms
    // after the last request.
    set.Resize_Request(1, {320, 160});
    clock.Advance(100);
    View(8).frame.setSize({160, 320});
    set.Resize_Request(8, {160, 320});
    clock.Advance(199);
    EXPECT_EQ(View(1).windows_shown, laid_out[1]);
    clock.Advance(1);
    EXPECT_EQ(View(1).windows_shown, laid_out[1] + 1);
    EXPECT_EQ(View(8).windows_shown, laid_out[8] + 1);
    EXPECT_EQ(View(7).windows_shown, laid_out[7]);
    // Each size is the frame less the 8 x 30 frame extra and a 4 px margin on each side.
    EXPECT_EQ(View(1).shown.Panel_ICO.size(), QSize(320 - 8 - 8, 160 - 30 - 8));
    EXPECT_EQ(View(8).shown.Panel_ICO.size(), QSize(160 - 8 - 8, 320 - 30 - 8));
    // The last window to ask becomes the current one.
    EXPECT_EQ(set.Current(), 8);
    // Laid out once each.
    clock.Advance(1000);
    EXPECT_EQ(View(1).windows_shown, laid_out[1] + 1);
}

TEST_F(Indicators, Resize_Requests_Wait_While_Not_Ready)
{
    // Before any window exists, the request is still held to the 150 x 100 minimum.
    EXPECT_EQ(set.Resize_Request(1, {120, 80}), QSize(150, 100)) << "no window yet";
    set.Open_Indicator(1);
    set.Make_Window.Release();
    set.Open_Indicator(4);   // fails to make a window ...
    ASSERT_FALSE(set.Open(4));
    // ... and leaves the set ready; a restore runs with it not ready.
    EXPECT_TRUE(set.Ready());
    // A request for an open window after a failed opening starts the timer as usual.
    EXPECT_EQ(set.Resize_Request(1, {400, 300}), QSize(400, 300));
    EXPECT_TRUE(set.Timer_ICO.Enabled());
}

TEST_F(Indicators, Oscilloscope_Texts_While_Its_Start_Button_Is_Disabled)
{
    live.RPM = 2350;
    live.Factor = 160;
    live.TempAUX2 = 0;
    for (int n = 1; n <= 12; ++n)
        set.Open_Indicator(n);
    // Window 5 has no oscilloscope field, so its text is kept to compare after the switch.
    const QString window_5 = View(5).digits;
    bool enabled = false;
    Replace_Owner(set.Oscilloscope_Start_Enabled, [&enabled]() { return enabled; });
    Replace_Owner(set.Oscilloscope_Texts, []() {
        return Indicator_Set::Oscilloscope_Fields{"1200", "3.10", "4.20", "Off", "1.05", "12.60", "0.80"};
    });
    set.Refresh_Indicators();
    // Seven fields feed windows 1 to 4 and 6 to 8 in order, except that the second and third go to
    // windows 3 and 2; window 5 keeps its text and window 9 still reads live data.
    const std::map<int, QString> recorded = {{1, "1200"}, {2, "4.20"},  {3, "3.10"}, {4, "Off"},
                                             {5, window_5}, {6, "1.05"}, {7, "12.60"}, {8, "0.80"},
                                             {9, Fixed(1.25, 2)}};
    for (const auto& [n, text] : recorded)
        EXPECT_EQ(View(n).digits, text) << n;

    // Enabling the button switches every window back to the live values on the next refresh.
    enabled = true;
    set.Refresh_Indicators();
    EXPECT_EQ(View(1).digits, "2350");
    EXPECT_EQ(View(5).digits, Fixed(0, 1));
}

TEST_F(Indicators, Unowned_Oscilloscope_Means_Live_Values)
{
    live.Lambda = 87;
    // Opening alone fills the digits: 87 reads 0.87.
    set.Open_Indicator(8);
    EXPECT_EQ(View(8).digits, Fixed(0.87, 2));
    // Owned texts alone change nothing while the button counts as enabled.
    Replace_Owner(set.Oscilloscope_Texts, []() { return Indicator_Set::Oscilloscope_Fields{}; });
    set.Refresh_Indicators();
    EXPECT_EQ(View(8).digits, Fixed(0.87, 2));
}

TEST_F(Indicators, A_Value_Change_Only_Sets_The_Digits)
{
    set.Open_Indicator(1);
    const int shown = View(1).windows_shown;
    const int digits = View(1).digits_shown;
    live.RPM = 900;
    set.Refresh_Indicators();
    set.Refresh_Indicators();   // unchanged: nothing to write
    EXPECT_EQ(View(1).digits, "900");
    // Two refreshes wrote the digits once and no full layout ran.
    EXPECT_EQ(View(1).digits_shown, digits + 1);
    EXPECT_EQ(View(1).windows_shown, shown);
}

TEST_F(Indicators, Restore_Brings_Back_The_Stored_Windows)
{
    // Window 5 has a full set of keys; window 9 is stored closed, so its other key must not open
    // it.
    Write_Ini("Form_ICO_Flag_5 True\r\n"
              "Form_ICO_Top_5 240\r\nForm_ICO_Left_5 310\r\n"
              "Form_ICO_Width_5 400\r\nForm_ICO_Height_5 260\r\n"
              "Form_ICO_Size_Dig_5 55\r\nForm_ICO_Size_Dim_5 12\r\n"
              "Form_ICO_Flag_9 False\r\nForm_ICO_Top_9 10\r\n");
    EXPECT_FALSE(set.Ready());
    set.Restore_Indicators();
    EXPECT_TRUE(set.Ready());
    ASSERT_TRUE(set.Open(5));
    EXPECT_FALSE(set.Open(9));
    EXPECT_EQ(made, 1);
    // Left is the x and Top the y, so the frame is (310, 240) at 400 x 260.
    EXPECT_EQ(View(5).frame, QRect(310, 240, 400, 260));
    EXPECT_EQ(View(5).digits, Fixed(0, 1)) << "the second temperature is never filled";
    EXPECT_EQ(set.Current(), 5);
    // The restored window's size becomes the last size.
    EXPECT_EQ(set.Last_Size(), QSize(400, 260));
    // The stored sizes are where the fitting started.
    const Indicator_Window& w = *set.Window(5);
    const QString digits = w.Digits;
    const QString unit = w.Unit;
    EXPECT_EQ(w.Size_Dig,
              Fit_Font(w.Panel_ICO_Dig.size(), 55, 5, [&](int size) { return Model_Text(digits, size); }));
    EXPECT_EQ(w.Size_Dim, Fit_Font(w.Panel_ICO_Dim.size(), 12, 3, [&](int size) { return Model_Text(unit, size); }));

    // An open window goes back to its stored place; no second window.
    View(5).frame.moveTo(0, 0);
    set.Restore_Indicators();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(View(5).frame.topLeft(), QPoint(310, 240));
}

TEST_F(Indicators, Restore_Skips_What_Does_Not_Read)
{
    Write_Ini("form_ico_flag_1 true\r\n"        // any letter case
              "Form_ICO_Top_1 1O0\r\n"          // no integer: the place stays
              "Form_ICO_Left_1 $FA\r\n"         // hexadecimal
              "Form_ICO_Width_1 90\r\n"         // below the minimum
              "Form_ICO_Height_1 70\r\n"
              "Form_ICO_Size_Dig_1 0\r\n"       // no font of 0 points
              "Form_ICO_Flag_2 yes\r\n"         // no flag: absent
              "Form_ICO_Flag_3 TRUE\r\n"        // nothing but the flag
              "Form_ICO_Flag_4\r\n");           // no value
    set.Restore_Indicators();
    EXPECT_TRUE(set.Open(1));
    EXPECT_FALSE(set.Open(2));
    EXPECT_TRUE(set.Open(3));
    EXPECT_FALSE(set.Open(4));
    // The unreadable Top leaves y at the default 4, "$FA" read as hexadecimal gives x 250, and 90
    // x 70 is raised to the 150 x 100 minimum.
    EXPECT_EQ(View(1).frame, QRect(250, 4, 150, 100));
    // A stored size of 0 is not used, so the fitted digit size stays at or above the lower bound.
    EXPECT_GE(set.Window(1)->Size_Dig, Indicator_Min_Font_Size);
    EXPECT_EQ(View(3).frame, QRect(4, 4, 185, 125)) << "a new window's place and size";
}

TEST_F(Indicators, Restore_Without_A_File_Opens_Nothing)
{
    // Without a settings file the restore opens nothing but still makes the set ready.
    set.Restore_Indicators();
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(set.Ready());
    set.Open_Indicator(6);
    EXPECT_TRUE(set.Open(6));
}

TEST_F(Indicators, Restored_Place_Off_Every_Screen_Comes_Back_On_One)
{
    // One 1024 x 738 screen: window 1 stored at x 2200 lies off it.
    Replace_Owner(set.Available_Screens, []() { return std::vector<QRect>{{0, 0, 1024, 738}}; });
    Write_Ini("Form_ICO_Flag_1 True\r\nForm_ICO_Top_1 300\r\nForm_ICO_Left_1 2200\r\n"
              "Form_ICO_Width_1 200\r\nForm_ICO_Height_1 140\r\n"
              "Form_ICO_Flag_2 True\r\nForm_ICO_Top_2 500\r\nForm_ICO_Left_2 600\r\n");
    set.Restore_Indicators();
    // Only x moves, to 1024 - 200 = 824; y 300 is on the screen and stays.
    EXPECT_EQ(View(1).frame, QRect(1024 - 200, 300, 200, 140));
    // Window 2 has only a flag and a place, so it gets the new-window size.
    EXPECT_EQ(View(2).frame, QRect(600, 500, 185, 125)) << "a place on the screen stays";
}

TEST_F(Indicators, Closing_Removes_Its_Keys_At_Once)
{
    Write_Ini("Port_Name COM3\r\n"
              "Form_ICO_Flag_2 True\r\nForm_ICO_Top_2 20\r\n"
              "Form_ICO_Flag_3 True\r\nForm_ICO_Top_3 30\r\nForm_ICO_Left_3 31\r\nForm_ICO_Width_3 300\r\n"
              "Form_ICO_Height_3 200\r\nForm_ICO_Size_Dig_3 44\r\nForm_ICO_Size_Dim_3 11\r\n"
              "Hand_Made_Key kept\r\n");
    set.Restore_Indicators();
    ASSERT_TRUE(set.Open(3));
    Close(3);
    EXPECT_FALSE(set.Open(3));
    EXPECT_TRUE(set.Any_Open());
    // A separate Ini_File reads the file back, showing the keys were removed from disk at close
    // time.
    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(settings.File_Path()));
    // All seven keys of window 3 are gone, while the other window's key and unrelated keys remain.
    for (const QString& key : Indicator_Keys(3))
        EXPECT_EQ(ini.Ini_Find(key), nullptr) << key.toStdString();
    EXPECT_EQ(ini.Ini_Read_Text("Form_ICO_Top_2"), "20");
    EXPECT_EQ(ini.Ini_Read_Text("Hand_Made_Key"), "kept");
    EXPECT_EQ(ini.Ini_Read_Text("Port_Name"), "COM3");

    // Not brought back by the next connection; the last one closed clears Any_Open.
    set.Restore_Indicators();
    EXPECT_FALSE(set.Open(3));
    Close(2);
    EXPECT_FALSE(set.Any_Open());
}

TEST_F(Indicators, Closing_Without_Keys_Leaves_The_File_Alone)
{
    // A line with a remark makes any rewrite visible as a change in bytes.
    Write_Ini("Port_Name COM3 {the port}\r\n");
    const QByteArray before = Read_Ini();
    set.Open_Indicator(4);
    Close(4);
    EXPECT_EQ(Read_Ini(), before);
    // No settings file: none is made.
    QFile::remove(settings.File_Path());
    set.Open_Indicator(4);
    Close(4);
    EXPECT_FALSE(QFile::exists(settings.File_Path()));
}

TEST_F(Indicators, Window_Gone_Forgets_Only_Its_Own_Window)
{
    set.Open_Indicator(1);
    Fake_View stranger;
    // A view that is not the set's own window is ignored.
    set.Window_Gone(1, &stranger);
    EXPECT_TRUE(set.Open(1));
    Write_Ini("Form_ICO_Flag_1 True\r\n");
    // With its own view the set forgets the window, yet keeps its keys in the file.
    set.Window_Gone(1, &View(1));
    EXPECT_FALSE(set.Open(1));
    EXPECT_FALSE(set.Any_Open());
    EXPECT_TRUE(Read_Ini().contains("Form_ICO_Flag_1")) << "the program's end keeps the keys";
}

TEST_F(Indicators, Captions_Follow_The_Language)
{
    QTemporaryDir program;
    // Builds a language folder holding one file that gives the RPM caption and its short unit.
    ASSERT_TRUE(QDir(program.path()).mkdir("Language"));
    QFile file(program.path() + "/Language/Deutsch.lng");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Deutsch\r\nRPM Drehzahl\r\nDim_RPM_Short U/min\r\n");
    file.close();
    Set_Program_Folder(program.path());
    List_Languages();
    set.Open_Indicator(1);
    // The already-open window is shown again with the new caption and unit once the language is
    // selected.
    ASSERT_TRUE(Select_Language("Deutsch"));
    EXPECT_EQ(View(1).shown.Caption, "Drehzahl");
    EXPECT_EQ(View(1).shown.Unit, "U/min");
}

// ---------------------------------------------------------------- the program

// The program with stand-in windows, on a line with nothing at its end.
class Indicators_In_Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset_Language_State();
        // The program and its virtual serial port share the test's clock, so the test's Advance
        // calls drive both.
        context = std::make_unique<Quorel_Program>(clock, std::make_unique<Virtual_Serial_Port>(clock), dir.path(),
                                                   "QuorelGAS");
        // Returning views[n] keeps ownership in the map, as in the set fixture.
        Replace_Owner(context->Indicators.Make_Window, [this](int n) -> Indicator_View* {
            views[n] = std::make_unique<Fake_View>();
            return views[n].get();
        });
    }
    void TearDown() override
    {
        // The program goes before the language reset so nothing it holds sees the reset state.
        context.reset();
        Reset_Language_State();
    }
    QStringList Lines() const
    {
        QFile file(context->App_Settings.File_Path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The file is split on CRLF, dropping empty lines, so each entry is one key line.
        QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        return lines;
    }

    QTemporaryDir dir;
    Virtual_Clock clock;
    std::unique_ptr<Quorel_Program> context;
    std::map<int, std::unique_ptr<Fake_View>> views;
};

TEST_F(Indicators_In_Program, Exit_Writes_The_Keys_Of_The_Windows_Still_Open)
{
    Indicator_Set& set = context->Indicators;
    set.Open_Indicator(3);
    set.Open_Indicator(2);
    // Gives window 2 a known place and size to find among the written values.
    views[2]->frame = QRect(120, 80, 260, 150);
    set.Close_Indicator(3);
    views.erase(3);
    ASSERT_TRUE(context->App_Settings.Settings_Write());

    const QStringList lines = Lines();
    const auto index = [&lines](const QString& key) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(key + ' '))
                return i;
        return -1;
    };
    const int flag = index("Form_ICO_Flag_2");
    ASSERT_GE(flag, 0);
    // The indicator block follows CLB_View_Grid immediately.
    EXPECT_EQ(flag, index("CLB_View_Grid") + 1) << "right after the core keys";
    const Indicator_Window& w = *set.Window(2);
    const QStringList values = {"True", "80", "120", "260", "150", QString::number(w.Size_Dig),
                                QString::number(w.Size_Dim)};
    const std::array<QString, 7> keys = Indicator_Keys(2);
    for (int i = 0; i < 7; ++i) {
        ASSERT_LT(flag + i, lines.size());
        // Each key is padded to 29 columns, then the value, then an empty remark.
        const QString expected = keys[size_t(i)].leftJustified(29, ' ') + values[i] + " {}";
        EXPECT_EQ(lines[flag + i], expected) << "in order, each with an empty remark";
    }
    // Window 3 was closed before the write, so none of its keys appear.
    for (const QString& key : Indicator_Keys(3))
        EXPECT_EQ(index(key), -1) << key.toStdString();

    // The Settings tab's Save writes them too.
    set.Close_Indicator(2);
    views.erase(2);
    set.Open_Indicator(12);
    ASSERT_TRUE(context->App_Settings.Settings_Save());
    // Save adds the newly open window 12 and leaves window 2's earlier keys in place.
    EXPECT_GE(index("Form_ICO_Flag_2"), 0) << "kept from the last write: only closing removes keys";
    EXPECT_TRUE(Lines().contains(Indicator_Keys(12)[0].leftJustified(29, ' ') + "True {}"));
}

TEST_F(Indicators_In_Program, Live_Samples_Refresh_The_Open_Windows)
{
    context->Indicators.Open_Indicator(1);
    context->Live_Data.RPM = 0;
    // An empty sample first fixes the baseline of digit updates.
    context->Monitor.Live.Decode_Live_Data({});
    const int digits = views[1]->digits_shown;
    // A sample whose RPM word is 30000 (1000 r.p.m.).
    std::vector<quint8> answer(72, 0);
    answer[44] = 30000 & 0xFF;
    answer[45] = 30000 >> 8;
    context->Monitor.Live.Decode_Live_Data({answer.data(), answer.size()});
    // One decoded sample changes the digits once, without a full layout.
    EXPECT_EQ(views[1]->digits, "1000");
    EXPECT_EQ(views[1]->digits_shown, digits + 1);
}

TEST_F(Indicators_In_Program, Timer_ICO_Lives_Under_The_Program)
{
    // Found by object name among the program's children, which shows the timer is parented under
    // it.
    auto* timer = context->findChild<Quorel_Timer*>("Timer_ICO");
    ASSERT_EQ(timer, &context->Indicators.Timer_ICO);
    // 200 ms is the quiet time a resize must wait before the layout runs.
    EXPECT_EQ(timer->Interval(), 200);
    EXPECT_FALSE(timer->Enabled());
}

// ---------------------------------------------------------------- over the link

TEST(Indicators_Connected, Restore_Follows_The_First_Live_Data_Of_Each_Connection)
{
    Reset_Language_State();
    // The rig starts with a settings file that stores window 5 as open at (50, 40).
    Connect_Rig rig({}, "Form_ICO_Flag_5 True\r\nForm_ICO_Top_5 40\r\nForm_ICO_Left_5 50\r\n");
    std::unique_ptr<Fake_View> view;
    std::vector<int> before;   // commands written when the window was made
    Replace_Owner(rig.context->Indicators.Make_Window, [&](int n) -> Indicator_View* {
        EXPECT_EQ(n, 5);
        // Snapshots the commands written up to the moment the window is made.
        before = rig.Commands();
        view = std::make_unique<Fake_View>();
        return view.get();
    });
    ASSERT_TRUE(rig.Connect());
    // Advances up to 5000 ms for the restore to make the window.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return view != nullptr; }, 5000));
    // Counts of two command codes in that snapshot place the restore after one and before the
    // other.
    EXPECT_EQ(std::count(before.begin(), before.end(), 0x31), 1) << "after the first live data";
    EXPECT_EQ(std::count(before.begin(), before.end(), 0x36), 0) << "before the configuration values";
    EXPECT_EQ(view->frame.topLeft(), QPoint(50, 40));
    // Window 5 reads the second temperature, which stays at zero here.
    EXPECT_EQ(view->digits, Fixed(0, 1));
    EXPECT_TRUE(rig.context->Indicators.Ready());

    // The next connection restores again: the window goes back to its place.
    view->frame.moveTo(700, 500);
    // The ECU falls silent, the link is lost, then it answers again.
    rig.Silence(true);
    // Silence is held until the link reports the ECU lost, then lifted until it is connected
    // again.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.context->Link.ECU_Connected; }, 6000));
    rig.Silence(false);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.ECU_Connected; }, 5000));
    // The new connection's restore puts the moved window back at its stored place.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return view->frame.topLeft() == QPoint(50, 40); }, 5000));
    // No fixture resets the language here, so the test does it at the end.
    Reset_Language_State();
}

} // namespace
