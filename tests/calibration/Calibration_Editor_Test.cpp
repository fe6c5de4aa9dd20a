#include "calibration/Quorel_Calibration_Editor.h"

#include "core/Quorel_Clock.h"
#include "core/Quorel_Timer.h"

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using E = Calibration_Editor;
using Values = Calibration_Editor::Point_Values;
using Cursor = Editor_Display::Cursor;

constexpr Values Default_Petrol = {0, 2000, 4000, 6000, 9000, 12000, 16000, 20000, 25000};

Values All(qint32 v)
{
    Values values;
    values.fill(v);
    return values;
}

// Image pixel of a map position, as the widget hands it over.
QPoint At(qint32 t, qint32 f) { return QPoint(E::X_Of(t) + E::Plot_Left, E::Y_Of(f) + E::Plot_Top); }

struct Editor_Rig : ::testing::Test
{
    struct Edit
    {
        QString What;
        Values Petrol_Before, Factor_Before, Petrol_After, Factor_After;
    };

    Virtual_Clock clock;
    Calibration_Map map;
    Calibration_Editor editor{map, clock};
    std::vector<Edit> edits;
    int releases = 0;
    int tab_focus = 0;
    QLocale locale_before;

    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        QObject::connect(&editor, &E::Edit_Finished, [this](const QString& what, const Values& p, const Values& f) {
            edits.push_back({what, p, f, map.Petrol_Time, map.Factor});
        });
        QObject::connect(&editor, &E::Released_For_Transmit, [this]() { ++releases; });
        QObject::connect(&editor, &E::Focus_Tab, [this]() { ++tab_focus; });
    }
    void TearDown() override { QLocale::setDefault(locale_before); }

    // Hover, press, move along the path (each after the quick-click time),
    // release at its end.
    void Drag(QPoint from, const std::vector<QPoint>& path, Qt::MouseButton button = Qt::LeftButton)
    {
        editor.Mouse_Move(from);
        editor.Mouse_Down(button);
        clock.Advance(250);
        for (const QPoint& p : path)
            editor.Mouse_Move(p);
        editor.Mouse_Up(path.empty() ? from : path.back());
    }
    void Click(QPoint at, Qt::MouseButton button, int held_ms)
    {
        editor.Mouse_Move(at);
        editor.Mouse_Down(button);
        clock.Advance(held_ms);
        editor.Mouse_Up(at);
        clock.Advance(300);
    }
    void Make_Knik(int k)
    {
        editor.Key_P();
        editor.Select_By_Number(k);
        editor.Key_P_Released();
        ASSERT_EQ(editor.Knik(), k);
    }
};

// ---------------------------------------------------------------- geometry and texts

TEST(Calibration_Editor_Geometry, Conversions_Truncate)
{
    EXPECT_EQ(E::Plot_Width, 482);
    EXPECT_EQ(E::Plot_Height, 320);
    EXPECT_EQ(E::Hit_Petrol, 207);
    EXPECT_EQ(E::Hit_Factor, 250);
    struct Petrol_Case
    {
        qint32 t;
        int x;
        qint32 t_back;
    };
    for (const Petrol_Case& c : {Petrol_Case{0, 0, 0}, {6000, 115, 5964}, {9000, 173, 8973}, {12500, 241, 12500},
                                 {25000, 482, 25000}, {-100, -1, -51}}) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(E::X_Of(c.t), c.x);
        EXPECT_EQ(E::T_Of(c.x), c.t_back);
    }
    struct Factor_Case
    {
        qint32 f;
        int y;
        qint32 f_back;
    };
    for (const Factor_Case& c : {Factor_Case{0, 320, 0}, {10000, 160, 10000}, {10048, 160, 10000}, {13437, 106, 13375},
                                 {20000, 0, 20000}, {20100, -1, 20062}}) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(E::Y_Of(c.f), c.y);
        EXPECT_EQ(E::F_Of(c.y), c.f_back);
    }
}

TEST(Calibration_Editor_Geometry, Scale_Back_To_Design_Size)
{
    struct Case
    {
        QPoint pos;
        QSize shown;
        QPoint design;
    };
    for (const Case& c : {Case{{200, 100}, {1084, 720}, {100, 50}},   // stretched twice
                          Case{{350, 300}, {700, 450}, {270, 240}},   // 542000 div 700 = 774: 350 * 774 div 1000
                          Case{{541, 359}, {542, 360}, {541, 359}},   // normal window
                          Case{{-20, 10}, {1084, 720}, {-10, 5}},     // dragged out of the image
                          Case{{80, 90}, {0, 0}, {80, 90}}}) {        // no size yet
        SCOPED_TRACE(c.shown.width());
        EXPECT_EQ(E::Scale_Back(c.pos, c.shown), c.design);
    }
}

TEST(Calibration_Editor_Geometry, Texts)
{
    QLocale before;
    QLocale::setDefault(QLocale::c());
    struct Case
    {
        QString text, expected;
    };
    for (const Case& c : {
             Case{E::Factor_Text(10000), "1.00"}, Case{E::Factor_Text(13437), "1.34"},
             Case{E::Factor_Text(13450), "1.35"}, Case{E::Factor_Text(0), "0.00"}, Case{E::Factor_Text(20000), "2.00"},
             Case{E::Petrol_Text(12345), "12.35"}, Case{E::Petrol_Text(9000), "9.00"},
             Case{E::Petrol_Text(25000), "25.00"}, Case{E::Petrol_Text(4), "0.00"}, Case{E::Petrol_Text(5), "0.01"},
             Case{E::Cursor_Factor_Text(10000), "1"}, Case{E::Cursor_Factor_Text(10599), "1.05"},
             Case{E::Cursor_Factor_Text(11000), "1.1"}, Case{E::Cursor_Factor_Text(99), "0"},
             Case{E::Cursor_Factor_Text(20000), "2"}, Case{E::Cursor_Petrol_Text(12345), "12.34"},
             Case{E::Cursor_Petrol_Text(9000), "9"}, Case{E::Cursor_Petrol_Text(25000), "25"},
             Case{E::Cursor_Petrol_Text(1234), "1.23"}, Case{E::Cursor_Petrol_Text(9), "0"},
             Case{E::Point_Hint(3), "3 point"}}) {
        EXPECT_EQ(c.text, c.expected);
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(E::Factor_Text(13437), "1,34");
    EXPECT_EQ(E::Cursor_Petrol_Text(12345), "12,34");
    QLocale::setDefault(before);
}

// ---------------------------------------------------------------- hover

TEST_F(Editor_Rig, Hover_Shows_The_Point_Under_The_Cursor)
{
    struct Case
    {
        int point;
        Cursor shape;
        qint32 cursor_petrol;
    };
    for (const Case& c : {Case{0, Cursor::Vertical_Resize, 0}, {3, Cursor::Move_All, 5964},
                          {8, Cursor::Vertical_Split, 25000}}) {
        SCOPED_TRACE(c.point);
        const qint32 t = Default_Petrol[size_t(c.point)];
        editor.Mouse_Move(At(t, 10000) + QPoint(0, -3));   // within four pixels
        EXPECT_EQ(editor.Selected(), c.point);
        const Editor_Display& d = editor.Display();
        EXPECT_EQ(d.Point_Number, c.point);
        EXPECT_TRUE(d.Point_Hit);
        EXPECT_TRUE(d.Point_Selected_Colour);
        EXPECT_EQ(d.Point_Petrol, t);
        EXPECT_EQ(d.Point_Factor, 10000);
        EXPECT_EQ(d.Cursor_Shape, c.shape);
        EXPECT_EQ(d.Hint, E::Point_Hint(c.point));
        EXPECT_TRUE(d.Cursor_Shown);
        EXPECT_EQ(d.Cursor_Petrol, c.cursor_petrol);
        EXPECT_EQ(d.Cursor_Factor, 10187);
    }

    // Off the points: the last number stays, in black, on white edits.
    int redraws = 0;
    QObject::connect(&editor, &E::Redraw_Needed, [&redraws]() { ++redraws; });
    editor.Mouse_Move(At(14000, 15000));
    EXPECT_EQ(editor.Selected(), -1);
    EXPECT_EQ(editor.Display().Point_Number, 8);
    EXPECT_FALSE(editor.Display().Point_Hit);
    EXPECT_FALSE(editor.Display().Point_Selected_Colour);
    EXPECT_EQ(editor.Display().Cursor_Shape, Cursor::Default);
    EXPECT_TRUE(editor.Display().Hint.isEmpty());
    EXPECT_EQ(redraws, 1);
    editor.Mouse_Move(At(15000, 15000));
    EXPECT_EQ(redraws, 1);   // the cursor was the default one already

    // Outside the plot nothing is shown.
    const Editor_Display shown = editor.Display();
    for (QPoint p : {QPoint(10, 100), QPoint(520, 100), QPoint(100, 5), QPoint(100, 345), QPoint(-50, -50)})
        editor.Mouse_Move(p);
    EXPECT_EQ(editor.Display(), shown);
}

// ---------------------------------------------------------------- end points

TEST_F(Editor_Rig, Point_0_Up_By_0_10)
{
    struct Case
    {
        int knik;
        Values factor;
    };
    for (const Case& c : {Case{0, All(11000)},
                          // The flat rule: point 0 sits at 0 ms and stays.
                          Case{4, {10000, 10080, 10160, 10240, 10000, 10000, 10000, 10000, 10000}}}) {
        SCOPED_TRACE(c.knik);
        map.Set_Default_Map();
        if (c.knik)
            Make_Knik(c.knik);
        Drag(At(0, 10000), {At(0, 10500), At(0, 11000)});
        EXPECT_EQ(map.Factor, c.factor);
        EXPECT_EQ(map.Petrol_Time, Default_Petrol);
    }
}

TEST_F(Editor_Rig, Point_0_Rescales_About_The_Break_Point)
{
    map.Factor = {12000, 11500, 11000, 10500, 10000, 9000, 8000, 9000, 10000};
    Make_Knik(4);
    Drag(At(0, 12000), {At(0, 14000)});
    EXPECT_EQ(map.Factor, (Values{14000, 13000, 12000, 11000, 10000, 9000, 8000, 9000, 10000}));
}

TEST_F(Editor_Rig, Point_0_Shift_That_Would_Leave_The_Range)
{
    struct Case
    {
        const char* name;
        Values factor;
        qint32 to;
        Values expected;
    };
    for (const Case& c : {
             // The whole curve cannot move up by 0.10: it rescales about
             // point 8, and a point that would pass 2.00 keeps its place.
             Case{"top", {10000, 19500, 10000, 10000, 10000, 10000, 10000, 10000, 5000}, 11000,
                  {11000, 19500, 11000, 11000, 11000, 11000, 11000, 11000, 5000}},
             // Down by 0.10 would take point 2 below 0: neither rule applies.
             Case{"bottom", {10000, 10000, 50, 10000, 10000, 10000, 10000, 10000, 5000}, 9000,
                  {10000, 10000, 50, 10000, 10000, 10000, 10000, 10000, 5000}}}) {
        SCOPED_TRACE(c.name);
        map.Factor = c.factor;
        Drag(At(0, 10000), {At(0, c.to)});
        EXPECT_EQ(map.Factor, c.expected);
    }
}

TEST_F(Editor_Rig, Odd_Map_Middle_Points_Stay_On_The_Axis)
{
    // Factors off the axis and off the 0.01 steps, as a received or loaded
    // map may hold them: the anchor would carry a middle point to -0.005
    // or keep it at 2.0037, and such a step is refused.
    map.Factor[3] = -250;
    map.Factor[6] = 20037;
    const Values factor = map.Factor;
    Drag(QPoint(E::X_Of(6000) + E::Plot_Left, E::Plot_Height + E::Plot_Top),
         {QPoint(E::X_Of(6500) + E::Plot_Left, E::Plot_Height + E::Plot_Top)});
    Drag(QPoint(E::X_Of(16000) + E::Plot_Left, E::Plot_Top), {QPoint(E::X_Of(17000) + E::Plot_Left, E::Plot_Top)});
    EXPECT_EQ(map.Factor, factor);
    EXPECT_EQ(map.Petrol_Time, Default_Petrol);
    EXPECT_TRUE(edits.empty());
}

TEST_F(Editor_Rig, Point_8_Up_With_Break_Point_4_Uses_The_Flat_Rule)
{
    Make_Knik(4);
    Drag(At(25000, 10000), {At(25000, 10500), At(25000, 11000)});
    EXPECT_EQ(map.Factor, (Values{10000, 10000, 10000, 10000, 10000, 10480, 10640, 10800, 11000}));

    // Every step starts again from the factors at the drag's beginning:
    // back down to 1.05 gives the 1.05 line, not a line from the 1.10 one.
    map.Set_Default_Map();
    Drag(At(25000, 10000), {At(25000, 11000), At(25000, 10500)});
    EXPECT_EQ(map.Factor, (Values{10000, 10000, 10000, 10000, 10000, 10240, 10320, 10400, 10500}));
}

TEST_F(Editor_Rig, End_Point_Sideways_Moves_Nothing)
{
    // Point 8 stays at 1.00 while the mouse goes left: the points between
    // the break point and point 8 keep their shape.
    map.Factor = {10000, 10000, 10000, 10000, 10000, 12000, 9000, 11000, 10000};
    const Values factor = map.Factor;
    Make_Knik(4);
    Drag(At(25000, 10000), {At(23000, 10000), At(20000, 10000)});
    EXPECT_EQ(map.Factor, factor);
    EXPECT_EQ(map.Petrol_Time, Default_Petrol);
    EXPECT_TRUE(edits.empty());
}

// ---------------------------------------------------------------- middle points

TEST_F(Editor_Rig, Middle_Point_Steps_And_Neighbours)
{
    // Hovering at x 115 gives 5964 µs: point 3 at 6000 is hit.
    editor.Mouse_Move(At(6000, 10000));
    editor.Mouse_Down(Qt::LeftButton);
    clock.Advance(250);

    // Less than 50 µs and less than 0.01: nothing.
    editor.Mouse_Move(At(6000, 10000) + QPoint(1, 1));   // 6016 µs, 0.9937
    EXPECT_EQ(map.Petrol_Time, Default_Petrol);
    EXPECT_EQ(map.Factor, All(10000));

    // 0.9875 is 0.0125 down: one factor step of 0.01.
    editor.Mouse_Move(At(6000, 10000) + QPoint(1, 2));
    EXPECT_EQ(map.Petrol_Time[3], 6000);
    EXPECT_EQ(map.Factor[3], 9900);

    // x 125 is 6483 µs: nine steps of 50.
    editor.Mouse_Move(QPoint(125 + E::Plot_Left, E::Y_Of(11000) + E::Plot_Top));
    EXPECT_EQ(map.Petrol_Time[3], 6450);
    EXPECT_EQ(map.Factor[3], 11000);
    EXPECT_EQ(editor.Display().Cursor_Petrol, 6450);   // the anchor is shown
    EXPECT_EQ(editor.Display().Cursor_Factor, 11000);

    // 9128 µs lies beyond point 4 at 9000: the whole step is refused,
    // factor included, and the point stays where the last step put it.
    editor.Mouse_Move(QPoint(176 + E::Plot_Left, E::Y_Of(15000) + E::Plot_Top));
    EXPECT_EQ(map.Petrol_Time[3], 6450);
    EXPECT_EQ(map.Factor[3], 11000);
    // 8921 µs: the anchor steps back from 9100 to 8950, below point 4.
    editor.Mouse_Move(QPoint(172 + E::Plot_Left, E::Y_Of(15000) + E::Plot_Top));
    EXPECT_EQ(map.Petrol_Time[3], 8950);
    EXPECT_EQ(map.Factor[3], 15000);
    editor.Mouse_Up(QPoint(172 + E::Plot_Left, E::Y_Of(15000) + E::Plot_Top));

    Values petrol = Default_Petrol;
    petrol[3] = 8950;
    EXPECT_EQ(map.Petrol_Time, petrol);
    Values factor = All(10000);
    factor[3] = 15000;
    EXPECT_EQ(map.Factor, factor);
    EXPECT_EQ(editor.Selected(), -1);
    EXPECT_FALSE(editor.Dragging());
}

TEST_F(Editor_Rig, Drags_Outside_The_Plot_Change_Nothing)
{
    Drag(At(6000, 10000), {QPoint(-40, 100), QPoint(600, 100), QPoint(150, -30), QPoint(150, 400)});
    EXPECT_EQ(map.Petrol_Time, Default_Petrol);
    EXPECT_EQ(map.Factor, All(10000));
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(releases, 1);
}

// ---------------------------------------------------------------- break point

TEST_F(Editor_Rig, Right_Click_Names_A_Middle_Point_Only)
{
    struct Case
    {
        int point;
        int knik;
    };
    for (const Case& c : {Case{0, 0}, {3, 3}, {8, 0}, {7, 7}}) {
        SCOPED_TRACE(c.point);
        Calibration_Map fresh;
        Calibration_Editor e(fresh, clock);
        e.Mouse_Move(At(Default_Petrol[size_t(c.point)], 10000));
        e.Mouse_Down(Qt::RightButton);
        EXPECT_TRUE(e.Timer_KnikPoint().Enabled());
        e.Mouse_Up(At(Default_Petrol[size_t(c.point)], 10000));
        EXPECT_EQ(e.Knik(), c.knik);
        EXPECT_TRUE(e.Knik_Armed());
        EXPECT_EQ(e.Selected(), -1);
        EXPECT_EQ(fresh.Factor, All(10000));
        clock.Advance(300);
    }
}

TEST_F(Editor_Rig, Quick_Click_Removes_The_Break_Point_Press_And_Hold_Drags_It)
{
    struct Case
    {
        int held_ms;
        int knik;
    };
    for (const Case& c : {Case{100, 0}, {199, 0}, {200, 4}, {400, 4}}) {
        SCOPED_TRACE(c.held_ms);
        map.Set_Default_Map();
        if (editor.Knik() != 4)
            Make_Knik(4);
        Click(At(9000, 10000), Qt::LeftButton, c.held_ms);
        EXPECT_EQ(editor.Knik(), c.knik);
        EXPECT_EQ(editor.Knik_Armed(), c.knik != 0);
        EXPECT_EQ(map.Petrol_Time, Default_Petrol);
    }

    EXPECT_EQ(editor.findChild<Quorel_Timer*>("Timer_KnikPoint"), &editor.Timer_KnikPoint());
    EXPECT_EQ(editor.Timer_KnikPoint().Interval(), 200);

    // While the timer runs the mouse does not drag; afterwards it does.
    Make_Knik(4);
    editor.Mouse_Move(At(9000, 10000));
    editor.Mouse_Down(Qt::LeftButton);
    EXPECT_TRUE(editor.Timer_KnikPoint().Enabled());
    clock.Advance(150);
    editor.Mouse_Move(At(9000, 12000));
    EXPECT_EQ(map.Factor[4], 10000);
    clock.Advance(50);
    EXPECT_FALSE(editor.Timer_KnikPoint().Enabled());
    editor.Mouse_Move(At(9000, 12000));
    editor.Mouse_Up(At(9000, 12000));
    EXPECT_EQ(map.Factor[4], 12000);
    EXPECT_EQ(editor.Knik(), 4);

    // Without a break point armed the timer is not started.
    Calibration_Map fresh;
    Calibration_Editor unarmed(fresh, clock);
    unarmed.Mouse_Move(At(9000, 10000));
    unarmed.Mouse_Down(Qt::LeftButton);
    EXPECT_FALSE(unarmed.Timer_KnikPoint().Enabled());
}

TEST_F(Editor_Rig, P_And_O_Then_A_Number)
{
    editor.Key_O();   // nothing armed: no effect
    EXPECT_FALSE(editor.Knik_Pending());
    EXPECT_FALSE(editor.Dragging());
    editor.Select_By_Number(3);   // an ordinary selection
    EXPECT_TRUE(editor.Keyboard_Selection());
    EXPECT_EQ(editor.Knik(), 0);
    EXPECT_FALSE(editor.Knik_Armed());

    // P then the selected point's own number names it as well.
    editor.Key_P();
    editor.Select_By_Number(3);
    EXPECT_EQ(editor.Knik(), 3);
    EXPECT_TRUE(editor.Knik_Armed());
    EXPECT_EQ(editor.Selected(), -1);
    EXPECT_FALSE(editor.Keyboard_Selection());
    EXPECT_FALSE(editor.Knik_Pending());
    EXPECT_FALSE(editor.Knik_Select());
    editor.Key_P_Released();

    editor.Key_P();
    editor.Select_By_Number(8);   // an end point: no break point
    editor.Key_P_Released();
    EXPECT_EQ(editor.Knik(), 3);
    editor.Key_P();
    editor.Select_By_Number(6);
    editor.Key_P_Released();
    EXPECT_EQ(editor.Knik(), 6);

    // Releasing P without a number ends the request.
    editor.Key_P();
    editor.Key_P_Released();
    EXPECT_FALSE(editor.Knik_Pending());
    EXPECT_FALSE(editor.Knik_Select());
    editor.Select_By_Number(2);
    EXPECT_EQ(editor.Knik(), 6);
    EXPECT_TRUE(editor.Keyboard_Selection());
    editor.Escape();

    editor.Key_O();
    editor.Select_By_Number(5);   // not the break point
    EXPECT_EQ(editor.Knik(), 6);
    EXPECT_TRUE(editor.Knik_Armed());
    editor.Key_O();
    EXPECT_TRUE(editor.Dragging());
    editor.Select_By_Number(6);
    EXPECT_EQ(editor.Knik(), 0);
    EXPECT_FALSE(editor.Knik_Armed());
    EXPECT_FALSE(editor.Dragging());
    editor.Key_O();
    EXPECT_FALSE(editor.Knik_Pending());

    // After "O" a bare hover never drags the point under the cursor.
    Make_Knik(4);
    editor.Key_O();
    editor.Mouse_Move(At(6000, 10000));
    editor.Mouse_Move(At(6000, 13000));
    EXPECT_EQ(map.Factor, All(10000));
    EXPECT_EQ(editor.Knik(), 4);
}

// ---------------------------------------------------------------- keyboard

TEST_F(Editor_Rig, Number_Keys_Select_And_Release)
{
    int position_focus = 0;
    QObject::connect(&editor, &E::Focus_Position_Edit, [&position_focus]() { ++position_focus; });
    for (int n : {-1, 9, 42})
        editor.Select_By_Number(n);
    EXPECT_EQ(editor.Selected(), -1);
    EXPECT_EQ(position_focus, 0);

    editor.Select_By_Number(5);
    EXPECT_EQ(editor.Selected(), 5);
    EXPECT_TRUE(editor.Keyboard_Selection());
    EXPECT_EQ(editor.Display().Point_Number, 5);
    EXPECT_EQ(editor.Display().Point_Petrol, 12000);
    EXPECT_TRUE(editor.Display().Point_Hit);
    // The mouse does not change a keyboard selection.
    editor.Mouse_Move(At(2000, 10000));
    EXPECT_EQ(editor.Selected(), 5);

    editor.Select_By_Number(5);
    EXPECT_EQ(editor.Selected(), -1);
    EXPECT_FALSE(editor.Keyboard_Selection());
    EXPECT_EQ(tab_focus, 1);
    EXPECT_EQ(position_focus, 2);

    // Two points within the hit distance: the number chooses, not the order.
    map.Petrol_Time[4] = 6100;
    editor.Select_By_Number(4);
    EXPECT_EQ(editor.Selected(), 4);
    EXPECT_EQ(editor.Display().Point_Petrol, 6100);

    editor.Escape();
    EXPECT_EQ(editor.Selected(), -1);
    EXPECT_FALSE(editor.Keyboard_Selection());
    editor.Arrow(0, 1);
    EXPECT_EQ(map.Factor, All(10000));
}

TEST_F(Editor_Rig, Arrows_Move_The_Keyboard_Point)
{
    // Arrows without a keyboard selection: a hovered point stays.
    editor.Mouse_Move(At(6000, 10000));
    editor.Arrow(0, 1);
    EXPECT_EQ(map.Factor, All(10000));
    editor.Mouse_Move(At(14000, 3000));

    editor.Select_By_Number(3);
    editor.Arrow(1, 0);
    editor.Arrow(0, 1);
    editor.Arrow(0, 1);
    editor.Arrow(-1, 0);
    editor.Arrow(-1, 0);
    editor.Arrow(0, -1);
    editor.Arrow_Released();
    EXPECT_EQ(map.Petrol_Time[3], 5950);
    EXPECT_EQ(map.Factor[3], 10100);
    EXPECT_TRUE(editor.Dragging());

    // Up to the neighbour and no further.
    map.Petrol_Time[2] = 5850;
    editor.Arrow(-1, 0);
    editor.Arrow(-1, 0);
    editor.Arrow_Released();
    EXPECT_EQ(map.Petrol_Time[3], 5900);

    // Point 0 does not move sideways; up and down move the whole curve
    // while it fits, else the curve rescales about point 8 and a point
    // that would pass 2.00 keeps its place.
    map.Set_Default_Map();
    map.Factor[4] = 19950;
    map.Factor[8] = 5000;
    editor.Select_By_Number(0);
    editor.Arrow(-1, 0);
    editor.Arrow(1, 0);
    EXPECT_EQ(map.Petrol_Time, Default_Petrol);
    editor.Arrow(0, -1);
    EXPECT_EQ(map.Factor, (Values{9900, 9900, 9900, 9900, 19850, 9900, 9900, 9900, 4900}));
    editor.Arrow(0, 1);
    editor.Arrow(0, 1);
    editor.Arrow_Released();
    EXPECT_EQ(map.Factor, (Values{10100, 10100, 10100, 10100, 19950, 10100, 10100, 10100, 5000}));

    // Point 8 with the break point 4: the flat rule step by step.
    map.Set_Default_Map();
    Make_Knik(4);
    editor.Select_By_Number(8);
    editor.Arrow(0, 1);
    editor.Arrow(1, 0);   // 25.05 ms is off the axis
    EXPECT_EQ(map.Factor, (Values{10000, 10000, 10000, 10000, 10000, 10048, 10064, 10080, 10100}));
    map.Factor[8] = 20000;
    editor.Arrow(0, 1);   // 2.01 is off the axis
    EXPECT_EQ(map.Factor[8], 20000);
}

TEST_F(Editor_Rig, Mouse_Takes_Over_From_The_Keyboard)
{
    // A press drags the point under the cursor, not the numbered one.
    editor.Select_By_Number(6);
    editor.Mouse_Move(At(2000, 10000));
    editor.Mouse_Down(Qt::LeftButton);
    EXPECT_FALSE(editor.Keyboard_Selection());
    EXPECT_EQ(editor.Selected(), 1);
    editor.Mouse_Move(At(2000, 12000));
    editor.Mouse_Up(At(2000, 12000));
    EXPECT_EQ(map.Factor[1], 12000);
    EXPECT_EQ(map.Factor[6], 10000);

    // After a keyboard move a right click still names the break point
    // and moves nothing.
    editor.Select_By_Number(3);
    editor.Arrow(0, 1);
    editor.Arrow_Released();
    ASSERT_TRUE(editor.Dragging());
    Click(At(6000, 10100), Qt::RightButton, 50);
    EXPECT_EQ(editor.Knik(), 3);
    EXPECT_EQ(map.Petrol_Time, Default_Petrol);
    EXPECT_EQ(map.Factor[3], 10100);
}

// ---------------------------------------------------------------- edits

TEST_F(Editor_Rig, One_Edit_Per_Drag_And_Per_Keyboard_Move)
{
    struct Case
    {
        int point;
        QPoint from, to;
    };
    for (const Case& c : {Case{0, At(0, 10000), At(0, 12000)}, Case{3, At(6000, 10000), At(7000, 9000)},
                          Case{8, At(25000, 10000), At(25000, 8000)}}) {
        SCOPED_TRACE(c.point);
        map.Set_Default_Map();
        edits.clear();
        const int releases_before = releases;
        Drag(c.from, {c.from + QPoint(3, -3), c.from + QPoint(6, 5), c.to, c.to + QPoint(1, 1), c.to});
        ASSERT_EQ(edits.size(), 1u);
        EXPECT_EQ(edits[0].What, QStringLiteral("Move point %1").arg(c.point));
        EXPECT_EQ(edits[0].Petrol_Before, Default_Petrol);
        EXPECT_EQ(edits[0].Factor_Before, All(10000));
        EXPECT_EQ(edits[0].Factor_After, map.Factor);
        EXPECT_NE(map.Factor, All(10000));
        EXPECT_EQ(releases, releases_before + 1);
    }

    // A drag that comes back to where it began, and clicks: no edit, but a
    // release each.
    map.Set_Default_Map();
    edits.clear();
    releases = 0;
    Drag(At(6000, 10000), {At(7000, 12000), At(6000, 10000)});
    Click(At(6000, 10000), Qt::LeftButton, 50);
    Click(At(14000, 3000), Qt::RightButton, 50);
    EXPECT_EQ(map.Petrol_Time, Default_Petrol);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(releases, 3);

    // Keyboard: the arrows up to their release are one edit; a refused
    // move is none.
    editor.Select_By_Number(3);
    for (int i = 0; i < 5; ++i)
        editor.Arrow(0, 1);
    EXPECT_TRUE(edits.empty());
    editor.Arrow_Released();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].What, "Move point 3");
    EXPECT_EQ(edits[0].Factor_Before, All(10000));
    EXPECT_EQ(edits[0].Factor_After[3], 10500);
    editor.Arrow(1, 0);
    editor.Arrow_Released();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[1].Factor_Before[3], 10500);
    EXPECT_EQ(edits[1].Petrol_Before[3], 6000);
    EXPECT_EQ(edits[1].Petrol_After[3], 6050);
    map.Petrol_Time[4] = 6100;
    editor.Arrow(1, 0);
    editor.Arrow_Released();
    EXPECT_EQ(edits.size(), 2u);
    EXPECT_EQ(releases, 3);
}

TEST_F(Editor_Rig, Map_Changed_Elsewhere_Is_Not_Undone)
{
    // A map loaded during a keyboard move: the move goes on from the
    // loaded map and its edit begins there.
    editor.Select_By_Number(3);
    editor.Arrow(0, 1);
    map.Factor = All(15000);
    editor.Arrow(0, 1);
    editor.Arrow_Released();
    Values factor = All(15000);
    factor[3] = 15100;
    EXPECT_EQ(map.Factor, factor);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].Factor_Before, All(15000));

    // A received map during a drag clears the selection; the drag's work
    // before it was replaced, so it is no edit.
    edits.clear();
    map.Set_Default_Map();
    editor.Mouse_Move(At(6000, 10000));
    editor.Mouse_Down(Qt::LeftButton);
    editor.Mouse_Move(At(6000, 12000));
    ASSERT_EQ(map.Factor[3], 12000);
    Calibration_Map received;
    received.Factor = All(9000);
    Calibration_Map::Map_Frame frame{};
    received.Encode_Map(frame);
    map.Decode_Map(frame.data(), int(frame.size()));
    EXPECT_EQ(editor.Selected(), -1);
    const Values decoded = map.Factor;
    editor.Mouse_Up(At(6000, 12000));
    EXPECT_EQ(map.Factor, decoded);
    EXPECT_TRUE(edits.empty());

    // The Default button clears the selection first: the gesture's work is
    // still in the map and is reported then.
    editor.Select_By_Number(3);
    editor.Arrow(0, -1);
    editor.Clear_Selection();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].Factor_Before, decoded);
    map.Set_Default_Map();
    editor.Arrow_Released();
    EXPECT_EQ(edits.size(), 1u);
    EXPECT_FALSE(editor.Keyboard_Selection());

    // Keys that end a gesture while the button is still held: what the
    // button drags afterwards is an edit of its own.
    edits.clear();
    map.Set_Default_Map();
    Make_Knik(4);
    editor.Mouse_Move(At(6000, 10000));
    editor.Mouse_Down(Qt::LeftButton);
    clock.Advance(250);
    editor.Select_By_Number(2);
    editor.Arrow(0, 1);
    editor.Arrow_Released();
    editor.Escape();
    editor.Key_O();
    editor.Mouse_Move(At(6000, 10000));
    editor.Mouse_Move(At(6000, 12000));
    editor.Mouse_Up(At(6000, 12000));
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].What, "Move point 2");
    EXPECT_EQ(edits[1].What, "Move point 3");
    EXPECT_EQ(edits[1].Factor_Before, edits[0].Factor_After);
    EXPECT_EQ(edits[1].Factor_After, map.Factor);
    EXPECT_EQ(map.Factor[3], 12000);
}

// Any input in any order: indexes stay valid, the editor moves only middle
// petrol times, strictly between their neighbours, writes factors only
// inside 0 .. 2.00, and reports every change exactly once.
TEST_F(Editor_Rig, Any_Input_Keeps_The_Map_Sound)
{
    struct Case
    {
        const char* name;
        Values petrol, factor;
    };
    const std::vector<Case> cases = {
        {"default", Default_Petrol, All(10000)},
        // Received or loaded as is: times that fall back or repeat, factors
        // off the axis and off the 0.01 steps.
        {"odd", {0, 2000, 1500, 6000, 6000, 12000, 16000, 30000, 25000},
         {5119922, 10000, -250, 20000, 0, 25000, 20037, 13437, 10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calibration_Map m;
        m.Petrol_Time = c.petrol;
        m.Factor = c.factor;
        Calibration_Editor e(m, clock);
        Values expected_petrol = m.Petrol_Time;
        Values expected_factor = m.Factor;
        int edit_count = 0;
        QObject::connect(&e, &E::Edit_Finished, [&](const QString& what, const Values& p, const Values& f) {
            EXPECT_TRUE(QRegularExpression("^Move point [0-8]$").match(what).hasMatch()) << qPrintable(what);
            EXPECT_EQ(p, expected_petrol);
            EXPECT_EQ(f, expected_factor);
            expected_petrol = m.Petrol_Time;
            expected_factor = m.Factor;
            ++edit_count;
        });
        std::mt19937 random(1234);
        auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        for (int i = 0; i < 20000; ++i) {
            const Values petrol_was = m.Petrol_Time;
            const Values factor_was = m.Factor;
            // Half of the positions near a point, so that drags happen.
            const size_t near = size_t(pick(0, 8));
            const QPoint pos = pick(0, 1) ? QPoint(pick(-30, 580), pick(-30, 400))
                                          : At(m.Petrol_Time[near], m.Factor[near]) + QPoint(pick(-12, 12), pick(-12, 12));
            switch (pick(0, 14)) {
            case 0: case 1: case 2: case 3: e.Mouse_Move(pos); break;
            case 4: e.Mouse_Down(pick(0, 3) ? Qt::LeftButton : Qt::RightButton); break;
            case 5: e.Mouse_Up(pos); break;
            case 6: e.Select_By_Number(pick(-1, 9)); break;
            case 7: e.Key_P(); break;
            case 8: e.Key_P_Released(); break;
            case 9: e.Key_O(); break;
            case 10: e.Escape(); break;
            case 11: e.Arrow(pick(-1, 1), pick(-1, 1)); break;
            case 12: e.Arrow_Released(); break;
            case 13: clock.Advance(pick(0, 300)); break;
            case 14: e.Clear_Selection(); break;
            }
            ASSERT_GE(e.Selected(), -1);
            ASSERT_LE(e.Selected(), 8);
            ASSERT_GE(e.Knik(), 0);
            ASSERT_LE(e.Knik(), 7);
            ASSERT_EQ(m.Petrol_Time[0], c.petrol[0]);
            ASSERT_EQ(m.Petrol_Time[8], c.petrol[8]);
            for (size_t k = 1; k < 8; ++k) {
                if (m.Petrol_Time[k] != petrol_was[k]) {
                    ASSERT_LT(m.Petrol_Time[k - 1], m.Petrol_Time[k]) << i;
                    ASSERT_LT(m.Petrol_Time[k], m.Petrol_Time[k + 1]) << i;
                }
            }
            for (size_t k = 0; k < 9; ++k) {
                if (m.Factor[k] != factor_was[k]) {
                    ASSERT_GE(m.Factor[k], 0) << i;
                    ASSERT_LE(m.Factor[k], 20000) << i;
                }
            }
        }
        e.Arrow_Released();
        e.Mouse_Down(Qt::LeftButton);
        e.Mouse_Up(QPoint(-100, -100));
        EXPECT_EQ(m.Petrol_Time, expected_petrol);
        EXPECT_EQ(m.Factor, expected_factor);
        EXPECT_GT(edit_count, 10) << edit_count;
        EXPECT_NE(m.Factor, c.factor);
    }
}

// ---------------------------------------------------------------- scene

TEST_F(Editor_Rig, Graph_Scene)
{
    map.Factor = {10000, 12000, 8000, 10000, 10000, 10000, 10000, 16000, 10000};
    Make_Knik(4);
    struct Case
    {
        int select;
        QRect rect;
    };
    for (const Case& c : {Case{3, QRect(QPoint(77, 0), QPoint(173, 320))},       // from point 2 to point 4
                          Case{0, QRect(QPoint(0, 64), QPoint(482, 192))},       // the curve's height
                          Case{8, QRect(QPoint(0, 64), QPoint(482, 192))}}) {
        SCOPED_TRACE(c.select);
        editor.Select_By_Number(c.select);
        const Graph_Scene s = Make_Graph_Scene(map, editor, 12500, 128, true);
        EXPECT_EQ(s.Selected, c.select);
        EXPECT_TRUE(s.Has_Selection_Rect);
        EXPECT_EQ(s.Selection_Rect, c.rect);
        editor.Escape();
    }

    const Graph_Scene s = Make_Graph_Scene(map, editor, 12500, 172, true);
    EXPECT_EQ(s.Selected, -1);
    EXPECT_FALSE(s.Has_Selection_Rect);
    EXPECT_EQ(s.Break_Point, 4);
    EXPECT_EQ(s.Markers[0], QPoint(0, 160));
    EXPECT_EQ(s.Markers[1], QPoint(38, 128));
    EXPECT_EQ(s.Markers[7], QPoint(385, 64));
    EXPECT_EQ(s.Markers[8], QPoint(482, 160));
    ASSERT_EQ(s.Curve.size(), 9);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(s.Curve.point(k), s.Markers[size_t(k)]);
    EXPECT_EQ(s.Live_Point, QPoint(241, 106));   // 172/128 = 1.3437
    EXPECT_EQ(Make_Graph_Scene(map, editor, 25000, 172, false).Live_Point, QPoint(482, 320));
    EXPECT_EQ(s.Grid_X.size(), 24u);
    EXPECT_EQ(s.Grid_X.front(), 19);
    EXPECT_EQ(s.Grid_Y.size(), 9u);
    EXPECT_EQ(s.Grid_Y.front(), 288);
    EXPECT_EQ(s.Grid_Y.back(), 32);
}

} // namespace
