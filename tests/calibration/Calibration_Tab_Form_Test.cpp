// The Calibration tab and the correction grids as the installer uses them:
// the whole window on a virtual line with the simulated ECU, on the
// virtual clock.

#include "app/Window_Rig.h"

#include "app/Quorel_Main_Form.h"
#include "calibration/Quorel_Calibration_Editor.h"
#include "calibration/Quorel_Calibration_Form.h"
#include "calibration/Quorel_Calibration_Graph_Widget.h"
#include "calibration/Quorel_Factor_Grids.h"
#include "calibration/Quorel_Factor_Grids_Form.h"
#include "config/Quorel_CFG_Editor_Form.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using Editor = Calibration_Editor;
// Short names for the two grid kinds the tests use most.
constexpr Grid_Kind PF = Grid_Kind::Pressure_Factor;
constexpr Grid_Kind GO = Grid_Kind::Gas_Offset;

// Adds key, mouse and grid helpers to Window_Rig; the window, context, clock, port and simulated
// ECU come from the base.
struct Tab_Rig : Window_Rig
{
    quint64 key_time = 0;   // every key event its own time, as from the keyboard

    using Window_Rig::Window_Rig;

    // The graph widget is found by object name.
    QWidget* Graph() const { return Find("Image_CLB"); }
    Calibration_Map& Map() { return context->Calibration; }
    Factor_Grids& Grids() { return context->Grids; }
    QUndoStack& Undo() { return context->History.Stack(); }

    void Show_Tab(Tab_Id tab)
    {
        // Switches pages by index, then lets the window settle before the test reads it.
        Pages()->setCurrentIndex(Tab_Index(tab));
        Settle();
    }

    void Key_Down(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false,
                  const QString& text = QString())
    {
        // Keys go where a keyboard's would: to the focused widget, or to the window when nothing
        // has focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text, repeat);
        event.setTimestamp(++key_time);
        QApplication::sendEvent(target, &event);
    }
    void Key_Up(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), repeat);
        event.setTimestamp(++key_time);
        QApplication::sendEvent(target, &event);
    }
    void Key(int key, const QString& text = QString())
    {
        Key_Down(key, Qt::NoModifier, false, text);
        Key_Up(key);
    }

    // A mouse event on a widget at a position of its own.
    static void Mouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton,
                      Qt::MouseButtons held = Qt::NoButton)
    {
        // The global position is derived from the widget, so handlers that read either one agree.
        QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Where a map value lies on the graph, on the widget's present size.
    QPoint On_Graph(qint32 petrol, qint32 factor) const
    {
        const QWidget* graph = Graph();
        // Scale from the editor's fixed image size to the widget's current size; both are 1.0 at
        // 542 × 360.
        const double sx = double(graph->width()) / Editor::Image_Width;
        const double sy = double(graph->height()) / Editor::Image_Height;
        // Plot_Left and Plot_Top shift plot coordinates into the image frame around the plot.
        const int x = Editor::Plot_Left + Editor::X_Of(petrol), y = Editor::Plot_Top + Editor::Y_Of(factor);
        // Adding half a scale step hits the middle of the pixels one image pixel covers; at scale
        // 2, image x 10 becomes widget x 21.
        return QPoint(int(x * sx + sx / 2), int(y * sy + sy / 2));
    }

    // Presses the left button on a point, drags it to a factor, lets go.
    void Drag(int point, qint32 to_factor)
    {
        QWidget* graph = Graph();
        // Start and end share the point's petrol time, so only the factor changes.
        const QPoint from = On_Graph(Map().Petrol_Time[size_t(point)], Map().Factor[size_t(point)]);
        const QPoint to = On_Graph(Map().Petrol_Time[size_t(point)], to_factor);
        Mouse(graph, QEvent::MouseMove, from);
        Mouse(graph, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        clock.Advance(300);   // held: not a quick click
        // A move halfway before the final one, so the drag passes through an intermediate
        // position.
        Mouse(graph, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        Mouse(graph, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(graph, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }

    // Requests of a command written since index from.
    int Count(int command, size_t from = 0) const
    {
        // Counts the command bytes of the port writes made since index from.
        int n = 0;
        for (int c : Commands(from))
            n += c == command;
        return n;
    }

    void Trigger(const char* action)
    {
        QAction* found = window->findChild<QAction*>(QLatin1String(action));
        // ASSERT_NE returns from this helper on failure, so trigger is never called on null.
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
        QApplication::processEvents();
    }

    Factor_Grid_View* Grid_View(Grid_Kind kind) const
    {
        // Indexed by int(kind), so these names must stay in Grid_Kind's order.
        const char* names[] = {"StringGrid_CFG_Cor_Fac", "StringGrid_CFG_OffSet_Gas", "StringGrid_CFG_OffSet_Petrol"};
        return Find<Factor_Grid_View>(QLatin1String(names[int(kind)]));
    }

    // The Configuration tab with the option row of a grid chosen.
    void Show_Grid(Grid_Kind kind)
    {
        Show_Tab(Tab_Id::Configuration);
        // The option row for a grid is 10 plus its kind's index.
        window->Page<Configuration_Page>()->Select_Option(10 + int(kind));
        Settle();
    }

    // A click into a cell of a grid: the value box takes the keys.
    void Click_Cell(Grid_Kind kind, int c, int r)
    {
        Factor_Grid_View* view = Grid_View(kind);
        // The cell's rectangle in viewport coordinates, found by row r and column c.
        const QRect cell = view->visualRect(view->model()->index(r, c));
        Mouse(view->viewport(), QEvent::MouseButtonPress, cell.center(), Qt::LeftButton, Qt::LeftButton);
        Mouse(view->viewport(), QEvent::MouseButtonRelease, cell.center(), Qt::LeftButton, Qt::NoButton);
        Settle();
    }

    QLineEdit* Value_Box() const { return Find<QLineEdit>("Edit_CFG_Factors"); }

    // The hot keys act: F3 shows the Calibration tab (and F2 goes back).
    bool Hot_Keys_Act()
    {
        // Presses F1 plus the Calibration tab's index, sees whether that tab came up, then
        // restores the page that was shown so the probe leaves no trace.
        const int shown = Pages()->currentIndex();
        Key(Qt::Key_F1 + Tab_Index(Tab_Id::Calibration));
        const bool acted = Pages()->currentIndex() == Tab_Index(Tab_Id::Calibration);
        Pages()->setCurrentIndex(shown);
        return acted;
    }
};

// Cell texts with '.' whatever the separator the program writes.
QString Dot(QString text) { return text.replace(QLatin1Char(','), QLatin1Char('.')); }

} // namespace

// The graph is 542 × 360 around a 482 × 320 plot, so the plot sits 30 pixels in and 20 down, the
// offsets the live point uses below.
TEST(Calibration_Tab, The_Graph_Shows_Points_Grid_And_Live_Point)
{
    Tab_Rig rig;
    rig.Show_Tab(Tab_Id::Calibration);
    auto* graph = qobject_cast<Calibration_Graph_Widget*>(rig.Graph());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->size(), QSize(542, 360));
    const QImage& plot = graph->Plot_Picture();
    ASSERT_EQ(plot.size(), QSize(482, 320));
    // A point's yellow dot and the magenta curve between two points.
    EXPECT_EQ(plot.pixelColor(Editor::X_Of(9000), Editor::Y_Of(10000)), QColor(0xF8, 0xDF, 0x03));
    // 10500 µs lies between points 4 and 5, on the curve.
    EXPECT_EQ(plot.pixelColor(Editor::X_Of(10500), Editor::Y_Of(10000)), QColor(0xFF, 0x00, 0xFF));
    // The dotted grid at 1 ms, switched off by the box and kept in the settings.
    auto grid_pixels = [&]() {
        int black = 0;
        // Counts black pixels down the 1 ms column, leaving out the first and last plot rows.
        for (int y = 1; y < 319; ++y)
            black += graph->Plot_Picture().pixelColor(Editor::X_Of(1000), y) == Qt::black;
        return black;
    };
    EXPECT_GT(grid_pixels(), 40);
    // The box redraws without the grid and stores the choice in the settings.
    rig.Find<QCheckBox>("CheckBox_CLB_Grid")->click();
    EXPECT_EQ(grid_pixels(), 0);
    EXPECT_FALSE(rig.context->App_Settings.CLB_View_Grid);

    // The live point follows the live data: petrol time across, the factor
    // up on gas, the bottom edge otherwise.
    rig.context->Live_Data.Petrol_Mean = 12000;
    // Live factor 160 is raw, shown as 160 × 10000 / 128 = 12500.
    rig.context->Live_Data.Factor = 160;
    rig.context->Live_Data.Work_Mode = Live_Data_Record::Mode_Gas;
    graph->Live_Sample();
    EXPECT_EQ(graph->Live_Point(), QPoint(30 + Editor::X_Of(12000), 20 + Editor::Y_Of(160 * 10000 / 128)));
    // The redrawn region is bounded by a margin of 21 on each side of the point.
    EXPECT_LE(graph->Last_Live_Update().width(), 2 * 21 + Editor::X_Of(12000)) << "only around the point";
    rig.context->Live_Data.Work_Mode = Live_Data_Record::Mode_Petrol;
    graph->Live_Sample();
    // Outside gas mode, the point sits on the plot's bottom edge.
    EXPECT_EQ(graph->Live_Point().y(), 20 + Editor::Plot_Height);
}

TEST(Calibration_Tab, The_Graph_Title_Follows_A_Change_Of_Language)
{
    Tab_Rig rig;
    rig.Show_Tab(Tab_Id::Calibration);
    auto* graph = qobject_cast<Calibration_Graph_Widget*>(rig.Graph());
    ASSERT_NE(graph, nullptr);
    const QImage english = graph->Frame_Picture();

    QTemporaryDir folder;
    QFile file(folder.filePath("Deutsch.lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A language file whose first line names the language, followed by text pairs.
    file.write("Deutsch\r\nDiagram Diagramm\r\nPetrol Benzin\r\n");
    file.close();
    Set_Language_Folder(folder.path());
    List_Languages();
    ASSERT_TRUE(Select_Language("Deutsch"));
    EXPECT_NE(graph->Frame_Picture(), english);

    ASSERT_TRUE(Select_Language("English"));
    // Switching back reproduces the English picture pixel for pixel.
    EXPECT_EQ(graph->Frame_Picture(), english);
    // Resets the shared language state so later tests start in English.
    Reset_Language_State();
}

TEST(Calibration_Tab, A_Drag_Is_One_Undo_Step_At_Any_Window_Size)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Tab_Rig rig;
        rig.Show_Tab(Tab_Id::Calibration);
        // At scale 2 the helpers map points through the stretched widget.
        rig.Graph()->resize(int(542 * scale), int(360 * scale));   // the maximised window's stretch
        rig.Settle();
        rig.Drag(4, 11000);
        EXPECT_EQ(rig.Map().Factor[4], 11000);
        EXPECT_EQ(rig.Map().Petrol_Time[4], 9000);
        // The press, moves and release make a single undo command.
        ASSERT_EQ(rig.Undo().count(), 1);
        EXPECT_EQ(rig.Undo().undoText(), "Move point 4");
        EXPECT_EQ(rig.Find<QPushButton>("Button_CLB_Undo")->text(), "Undo Move point 4");

        rig.Trigger("Action_Undo");
        EXPECT_EQ(rig.Map().Factor[4], 10000);
        EXPECT_EQ(rig.Find<QPushButton>("Button_CLB_Redo")->text(), "Redo Move point 4");
        rig.Trigger("Action_Redo");
        EXPECT_EQ(rig.Map().Factor[4], 11000);
    }
}

TEST(Calibration_Tab, Keys_Move_A_Point_And_Transmit_Now_Sends_When_The_Move_Ends)
{
    // Settings text that turns on sending after each move.
    Tab_Rig rig("Transmit_Now True\r\n");
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(4000);
    rig.Show_Tab(Tab_Id::Calibration);
    // Key 5 selects point 5.
    rig.Key(Qt::Key_5, "5");
    const size_t from = rig.port->Writes().size();
    // Up, held: the first press and two repeats, then the release.
    rig.Key_Down(Qt::Key_Up);
    // The first press plus two auto-repeats: three steps of 100 take 10000 to 10300.
    rig.Key_Down(Qt::Key_Up, Qt::NoModifier, true);
    rig.Key_Down(Qt::Key_Up, Qt::NoModifier, true);
    rig.clock.Advance(2000);
    EXPECT_EQ(rig.Count(0x3C, from), 0) << "nothing goes out while the key is held";
    EXPECT_EQ(rig.Map().Factor[5], 10300);
    rig.Key_Up(Qt::Key_Up);
    // The release ends the move; within 5 s exactly one map frame goes out.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.Count(0x3C, from) == 1; }, 5000));
    EXPECT_EQ(rig.Undo().count(), 1) << "the whole keyboard move is one step";
    rig.clock.Advance(3000);
    // The ECU store holds the map without class and command, so 6 × 5 + 2 is point 5's raw low
    // byte; 10300 encodes to 131 (131.84 rounded down).
    EXPECT_EQ(quint8(rig.ecu->Store().Map[6 * 5 + 2]), Factor_To_Raw(10300));

    // Esc lets the point go: the arrows then move nothing.
    rig.Key(Qt::Key_Escape);
    // After Esc no point is selected, so Up leaves the factor at 10300.
    rig.Key(Qt::Key_Up);
    EXPECT_EQ(rig.Map().Factor[5], 10300);
    // Undo sends the map back as it was.
    const size_t before_undo = rig.port->Writes().size();
    // Undo is a change like any other and is sent too.
    rig.Trigger("Action_Undo");
    EXPECT_EQ(rig.Map().Factor[5], 10000);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.Count(0x3C, before_undo) == 1; }, 5000));
}

TEST(Calibration_Tab, A_Mouse_Drag_Sends_Once_On_Release)
{
    Tab_Rig rig("Transmit_Now True\r\n");
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(4000);
    rig.Show_Tab(Tab_Id::Calibration);
    const size_t from = rig.port->Writes().size();
    QWidget* graph = rig.Graph();
    // Default point 5 sits at 12000 µs and factor 10000.
    const QPoint start = rig.On_Graph(12000, 10000);
    Tab_Rig::Mouse(graph, QEvent::MouseMove, start);
    Tab_Rig::Mouse(graph, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    rig.clock.Advance(300);
    // Twenty moves, 50 ms apart, raise the factor to 12000 while the button stays held.
    for (int f = 10100; f <= 12000; f += 100) {
        Tab_Rig::Mouse(graph, QEvent::MouseMove, rig.On_Graph(12000, f), Qt::NoButton, Qt::LeftButton);
        rig.clock.Advance(50);
    }
    EXPECT_EQ(rig.Count(0x3C, from), 0) << "no write while the button is held";
    Tab_Rig::Mouse(graph, QEvent::MouseButtonRelease, rig.On_Graph(12000, 12000), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.Count(0x3C, from) == 1; }, 5000));
    rig.clock.Advance(5000);
    // Five more seconds bring no second write.
    EXPECT_EQ(rig.Count(0x3C, from), 1);
    EXPECT_EQ(rig.Map().Factor[5], 12000);
}

TEST(Calibration_Tab, Default_Is_An_Undo_Step_And_A_Received_Map_Starts_A_New_Baseline)
{
    Tab_Rig rig;
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(4000);
    rig.Show_Tab(Tab_Id::Calibration);
    // Without Transmit_Now the drag stays local, so the ECU keeps its default.
    rig.Drag(3, 12000);
    rig.Key(Qt::Key_D, "d");
    EXPECT_EQ(rig.Map().Factor[3], 10000);
    // Drag and default are separate undo steps.
    ASSERT_EQ(rig.Undo().count(), 2);
    EXPECT_EQ(rig.Undo().undoText(), "Default map");
    rig.Trigger("Action_Undo");
    EXPECT_EQ(rig.Map().Factor[3], 12000);

    // R reads the map (and the rest): what the ECU holds is the new baseline.
    rig.Key(Qt::Key_R, "r");
    // Waits until every posted request has been served.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.Pending_Request() == 0; }, 5000));
    rig.clock.Advance(5000);
    // The received map replaces the edited one; the ECU still held 10000 at point 3.
    EXPECT_EQ(rig.Map().Factor[3], 10000);
    // A received map clears the undo history, and the Undo button turns off with it.
    EXPECT_EQ(rig.Undo().count(), 0);
    EXPECT_FALSE(rig.Find<QPushButton>("Button_CLB_Undo")->isEnabled());
}

TEST(Calibration_Tab, Ctrl_Combinations_Never_Act_As_Hot_Keys)
{
    Tab_Rig rig;
    rig.Show_Tab(Tab_Id::Calibration);
    rig.Drag(2, 11000);
    // Ctrl+D is not D (the map's defaults), Ctrl+2 is not the point key.
    rig.Key_Down(Qt::Key_D, Qt::ControlModifier);
    rig.Key_Up(Qt::Key_D, Qt::ControlModifier);
    rig.Key_Down(Qt::Key_2, Qt::ControlModifier);
    rig.Key_Up(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(rig.Map().Factor[2], 11000);
    // -1 means no point is selected after Ctrl+2.
    EXPECT_EQ(rig.context->CLB_Editor.Selected(), -1);
    QAction* undo = rig.window->findChild<QAction*>("Action_Undo");
    QAction* redo = rig.window->findChild<QAction*>("Action_Redo");
    ASSERT_TRUE(undo && redo);
    EXPECT_TRUE(undo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
    EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
}

TEST(Factor_Grid_Views, Cells_And_Blocks_Are_Edited_Through_The_Value_Box)
{
    Tab_Rig rig;
    rig.Show_Grid(PF);
    Factor_Grid_View* view = rig.Grid_View(PF);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    EXPECT_FALSE(rig.Grid_View(GO)->isVisible());
    // 25 rows by 21 columns, counting the header row and column.
    EXPECT_EQ(view->model()->rowCount(), 25);
    EXPECT_EQ(view->model()->columnCount(), 21);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "ms\\bar");
    EXPECT_EQ(view->model()->index(1, 1).data().toString(), "1,35");   // the factory table as written

    // Column 2, row 3; the box shows that cell with a comma.
    rig.Click_Cell(PF, 2, 3);
    EXPECT_TRUE(rig.Value_Box()->hasFocus());
    EXPECT_FALSE(rig.Value_Box()->isReadOnly());
    EXPECT_EQ(rig.Value_Box()->text(), "1,25");
    EXPECT_FALSE(rig.Hot_Keys_Act()) << "the hot keys rest while a grid is being edited";
    // Focus goes back to the box before typing.
    rig.Value_Box()->setFocus();

    // Letters are refused at once; 3 is held to 1.99.
    rig.Value_Box()->selectAll();
    rig.Key(Qt::Key_X, "x");
    EXPECT_EQ(rig.Value_Box()->text(), "1,25");
    rig.Value_Box()->selectAll();
    rig.Key(Qt::Key_3, "3");
    rig.Key(Qt::Key_Return);
    // Dot compares the value whichever decimal separator was stored.
    EXPECT_EQ(Dot(rig.Grids().Cell(PF, 2, 3)), "1.99");
    EXPECT_TRUE(rig.Grids().Factors_Changed);
    ASSERT_EQ(rig.Undo().count(), 1);

    // A block: the value box turns read-only, Enter changes nothing, Up
    // steps every cell of it.
    // (Shift and the arrows widen it; letting Shift go hands the keys to the box.)
    view->setFocus();
    // Rows 5..6 by columns 4..5, four cells; Cell below takes column first, then row.
    view->selectionModel()->select(QItemSelection(view->model()->index(5, 4), view->model()->index(6, 5)),
                                   QItemSelectionModel::ClearAndSelect);
    // Releasing Shift ends the widening and hands the keys to the box.
    rig.Key_Up(Qt::Key_Shift);
    rig.Settle();
    EXPECT_TRUE(rig.window->findChild<Factor_Grids_Form*>()->Block_Selected());
    EXPECT_TRUE(rig.Value_Box()->hasFocus());
    EXPECT_TRUE(rig.Value_Box()->isReadOnly());
    // Up adds 0.01 to each cell: 1.07 → 1.08 and 1.00 → 1.01, as the undo checks below confirm.
    rig.Key(Qt::Key_Up);
    EXPECT_EQ(Dot(rig.Grids().Cell(PF, 4, 5)), "1.08");
    EXPECT_EQ(Dot(rig.Grids().Cell(PF, 5, 5)), "1.03");
    EXPECT_EQ(Dot(rig.Grids().Cell(PF, 4, 6)), "1.10");
    EXPECT_EQ(Dot(rig.Grids().Cell(PF, 5, 6)), "1.01");
    ASSERT_EQ(rig.Undo().count(), 2);
    EXPECT_EQ(rig.Undo().undoText(), "Step 4 cells of Pressure factors");
    rig.Trigger("Action_Undo");
    // Undo brings back the texts exactly as they were, comma included.
    EXPECT_EQ(rig.Grids().Cell(PF, 4, 5), "1,07");
    EXPECT_EQ(rig.Grids().Cell(PF, 5, 6), "1,00");

    // Esc in the box and then in the grid gives the keys back.
    rig.Value_Box()->setFocus();
    // The first Esc returns focus to the grid, while the hot keys still rest; the second releases
    // them.
    rig.Key(Qt::Key_Escape);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_FALSE(rig.Hot_Keys_Act());
    rig.Key(Qt::Key_Escape);
    EXPECT_TRUE(rig.Hot_Keys_Act());
}

TEST(Factor_Grid_Views, Clear_And_Default_Act_On_The_Grid_Shown_And_Undo)
{
    Tab_Rig rig;
    rig.Show_Grid(GO);
    rig.Find<QPushButton>("Button_CFG_Factor_Clear")->click();
    // Clearing writes "0.00" into the shown grid only.
    EXPECT_EQ(rig.Grids().Cell(GO, 1, 1), "0.00");
    EXPECT_EQ(rig.Grids().Cell(PF, 1, 1), "1,35") << "only the grid shown";
    EXPECT_TRUE(rig.Grids().Factors_Changed);
    rig.Find<QPushButton>("Button_CFG_Factor_Default")->click();
    // Default restores the factory text.
    EXPECT_EQ(rig.Grids().Cell(GO, 1, 1), "0.69");
    ASSERT_EQ(rig.Undo().count(), 2);
    // Each click undoes one step, newest first.
    rig.Find<QPushButton>("Button_CFG_Factor_Undo")->click();
    EXPECT_EQ(rig.Grids().Cell(GO, 1, 1), "0.00");
    rig.Find<QPushButton>("Button_CFG_Factor_Undo")->click();
    EXPECT_EQ(rig.Grids().Cell(GO, 1, 1), "0.69");
    // After undo the Redo button's tooltip names a step to redo.
    EXPECT_EQ(rig.Find<QPushButton>("Button_CFG_Factor_Redo")->toolTip().left(5), "Redo ");
}

TEST(Factor_Grid_Views, The_Live_Cell_Follows_The_Engine)
{
    Tab_Rig rig;
    rig.Show_Grid(PF);
    Live_Data_Record live;
    live.Petrol_Mean = 2500;
    live.PressInject = 800;
    live.Power = 1390;
    live.Work_Mode = Live_Data_Record::Mode_Gas;
    rig.Grids().Track_Live_Cells(live);
    EXPECT_EQ(rig.Grids().Live_Row(), 3);   // 2.0 ms
    EXPECT_EQ(rig.Grids().Live_Col(), 3);   // 7.50 bar
    EXPECT_EQ(rig.Grids().Live_Volt_Row(), 8);   // 13.0 V
    QApplication::processEvents();
    Factor_Grid_View* view = rig.Grid_View(PF);
    const QImage shown = view->viewport()->grab().toImage();
    const QRect live_cell = view->visualRect(view->model()->index(3, 3));
    // The live cell is painted green; sampled two pixels inside its top-left corner.
    EXPECT_EQ(shown.pixelColor(live_cell.topLeft() + QPoint(2, 2)), QColor(0x00, 0xFF, 0x00));
}

TEST(Calibration_Tab, Ten_Read_Write_Cycles_Leave_The_Ecu_Unchanged)
{
    Tab_Rig rig;
    Sim_Ecu_Store store = rig.ecu->Store();
    // Raw factors the program's own conversions would not give back, odd
    // slopes, and grid bytes whose texts alone would encode otherwise.
    const quint16 raw[9] = {128, 172, 171, 300, 1, 255, 129, 200, 128};
    for (int k = 0; k < 9; ++k) {
        // Odd slope bytes 0x40+k and k that computed slopes would not reproduce.
        store.Map[6 * k] = char(0x40 + k);
        store.Map[6 * k + 1] = char(k);
        // Raw values include 300 and 172, which decoding and re-encoding through factors would not
        // both give back.
        store.Map[6 * k + 2] = char(raw[k] & 0xFF);
        store.Map[6 * k + 3] = char(raw[k] >> 8);
    }
    for (int i = 0; i < store.Factors.size(); ++i)
        store.Factors[i] = char((i * 151 + 7) % 256);
    rig.ecu->Set_Store(store);
    const QByteArray map = store.Map, factors = store.Factors;

    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(5000);
    rig.Show_Tab(Tab_Id::Calibration);
    for (int cycle = 0; cycle < 10; ++cycle) {
        SCOPED_TRACE(cycle);
        // The grids are marked changed so that every write-all sends them.
        rig.Grids().Mark_Changed();
        const size_t written = rig.port->Writes().size();
        // T writes everything; the wait runs until both the map frame 0x3C and 0x3D have gone out,
        // nothing is pending and polling (0x31) has resumed, or 20 s pass.
        rig.Key(Qt::Key_T, "t");
        ASSERT_TRUE(rig.clock.Advance_Until(
            [&]() {
                return rig.Count(0x3C, written) >= 1 && rig.Count(0x3D, written) >= 1
                       && rig.context->Link.Pending_Request() == 0 && rig.Last_Command() == 0x31;
            },
            20000));
        const size_t read = rig.port->Writes().size();
        // R reads back both 0x36 and 0x37 under the same idle condition.
        rig.Key(Qt::Key_R, "r");
        ASSERT_TRUE(rig.clock.Advance_Until(
            [&]() {
                return rig.Count(0x36, read) >= 1 && rig.Count(0x37, read) >= 1
                       && rig.context->Link.Pending_Request() == 0 && rig.Last_Command() == 0x31;
            },
            20000));
        // After each write and read, the ECU's map and grid bytes are exactly what it started
        // with.
        ASSERT_EQ(rig.ecu->Store().Map, map);
        ASSERT_EQ(rig.ecu->Store().Factors, factors);
    }
}

TEST(Calibration_Tab, A_Write_That_Loses_The_Line_Keeps_The_Edits)
{
    Tab_Rig rig;
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(4000);
    rig.Show_Tab(Tab_Id::Calibration);
    rig.Drag(6, 13000);
    // A grid edit alongside the map edit, so the check covers both kinds of data.
    rig.Grids().Commit_Value(GO, 2, 2, "1.50");
    rig.Key(Qt::Key_T, "t");
    // The line goes silent at the map frame.
    ASSERT_TRUE(rig.Silence_At(0x3C));
    // The transmit error is shown within 8 s.
    EXPECT_EQ(rig.Shown_Message(8000), Text("Error_CFG_Transmitt"));
    rig.clock.Advance(10000);
    // After the timeout the link counts the ECU as gone.
    EXPECT_FALSE(rig.context->Link.ECU_Connected);
    // The failed write discards neither edit.
    EXPECT_EQ(rig.Map().Factor[6], 13000);
    EXPECT_EQ(rig.Grids().Cell(GO, 2, 2), "1.50");
}

TEST(Factor_Grid_Views, The_Configuration_Default_Resets_Grids_And_Map_In_One_Step)
{
    Tab_Rig rig;
    rig.Show_Tab(Tab_Id::Calibration);
    rig.Drag(7, 9000);
    rig.Show_Grid(GO);
    rig.Find<QPushButton>("Button_CFG_Factor_Clear")->click();
    ASSERT_EQ(rig.Undo().count(), 2);
    // Show_Grid left the Configuration tab shown, so D runs its defaults, not the Calibration
    // tab's.
    rig.Key(Qt::Key_D, "d");   // the Configuration tab's defaults procedure
    EXPECT_EQ(rig.Grids().Cell(GO, 1, 1), "0.69");
    EXPECT_EQ(rig.Map().Factor[7], 10000);
    // Grids and map reset as one step on top of the drag and the clear.
    ASSERT_EQ(rig.Undo().count(), 3);
    EXPECT_EQ(rig.Undo().undoText(), "Defaults");
    // One undo restores both the cleared grid and the dragged point.
    rig.Trigger("Action_Undo");
    EXPECT_EQ(rig.Grids().Cell(GO, 1, 1), "0.00");
    EXPECT_EQ(rig.Map().Factor[7], 9000);
}
