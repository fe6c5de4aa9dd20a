// TForm_QuorelGAS, TabSheet_Calibration: the Calibration tab's wiring.

// The Calibration tab and the correction grids over the Configuration tab,
// wired to the map, the grids, their editors and the undo history.

#include "app/Quorel_Main_Form.h"
#include "app/Quorel_Page_Wiring_Form.h"
#include "app/Quorel_Program.h"
#include "calibration/Quorel_Calibration_Form.h"
#include "calibration/Quorel_Calibration_Graph_Widget.h"
#include "calibration/Quorel_Factor_Grids_Form.h"
#include "config/Quorel_CFG_Editor_Form.h"
#include "language/Quorel_Apply_Texts.h"
#include "monitor/Quorel_Strip_Chart_Widget.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QUndoStack>

namespace {

// Runs apply after every change of language for as long as its parent lives.
class Texts_Follower : public QObject
{
public:
    // The follower is deleted together with its parent, and its listener member goes with it, so
    // the callback cannot outlive the action or other objects it captured.
    Texts_Follower(QObject* parent, std::function<void()> apply) : QObject(parent), listener_(std::move(apply)) {}

private:
    Texts_Listener listener_;
};

// A button that runs an undo or redo action and shows what it would do.
void Follow_Action(QPushButton* button, QAction* action, bool whole_text)
{
    // Takes the action's current text each time it runs; with whole_text false only the part
    // before the first space is shown, so "Undo Clear grid" gives the caption "Undo", while the
    // tooltip always carries the whole text and the enabled state copies the action's.
    auto show = [button, action, whole_text]() {
        const QString text = action->text();
        const QString caption = whole_text ? text : text.section(QLatin1Char(' '), 0, 0);
        Set_Caption(button, caption);
        button->setToolTip(text);
        button->setEnabled(action->isEnabled());
    };
    // QAction::changed follows every setText and setEnabled made by the history action's refresh,
    // so the button stays in step; the button as context object ends the connection when the
    // button is destroyed.
    QObject::connect(action, &QAction::changed, button, show);
    // The button only triggers the action, so undo and redo reach the stack through the same path
    // as the shortcuts.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // changed fires only on later changes, so this first call sets the starting caption and state.
    show();
}

// Ctrl+Z and Ctrl+Y (Ctrl+Shift+Z) on the whole window; a text box being
// edited keeps them for its own text.
// Undo or redo of the stack, captioned "Undo" / "Redo" and what it would
// undo, in the language selected now.
QAction* Make_History_Action(QUndoStack& stack, TForm_QuorelGAS& window, bool redo)
{
    auto* action = new QAction(&window);
    // The caption is the localised "Undo" or "Redo" (the key itself when no text exists) plus the
    // stack's command text, e.g. "Undo" + "Move point" gives "Undo Move point"; with nothing to
    // undo only "Undo" is shown and the action is disabled.
    auto refresh = [action, &stack, redo]() {
        const QString key = redo ? QStringLiteral("Redo") : QStringLiteral("Undo");
        const QString prefix = Caption_Text(key, key);
        const QString what = redo ? stack.redoText() : stack.undoText();
        action->setText(what.isEmpty() ? prefix : prefix + QChar(' ') + what);
        action->setEnabled(redo ? stack.canRedo() : stack.canUndo());
    };
    // These four stack signals together cover a moved index, a change of clean state, new command
    // text and a change in whether undo or redo is possible, and each of them reruns the same
    // refresh.
    QObject::connect(&stack, &QUndoStack::indexChanged, action, refresh);
    QObject::connect(&stack, &QUndoStack::cleanChanged, action, refresh);
    QObject::connect(&stack, redo ? &QUndoStack::redoTextChanged : &QUndoStack::undoTextChanged, action, refresh);
    QObject::connect(&stack, redo ? &QUndoStack::canRedoChanged : &QUndoStack::canUndoChanged, action, refresh);
    // The undo or redo slot is chosen once, when the action is made; the redo flag is not read
    // again later.
    QObject::connect(action, &QAction::triggered, &stack, redo ? &QUndoStack::redo : &QUndoStack::undo);
    // Parented to the action, so the prefix is rebuilt after each change of language for as long
    // as the action exists.
    new Texts_Follower(action, refresh);
    refresh();
    return action;
}

// The actions belong to the window with a window-wide shortcut context, so the keys work on every
// tab; their object names are how Window_Action finds them again.
void Install_Undo_Actions(Quorel_Program& program, TForm_QuorelGAS& window)
{
    QUndoStack& stack = program.History.Stack();
    QAction* undo = Make_History_Action(stack, window, false);
    undo->setObjectName(QStringLiteral("Action_Undo"));
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QAction* redo = Make_History_Action(stack, window, true);
    redo->setObjectName(QStringLiteral("Action_Redo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction* action : {undo, redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action);
    }
}

// The window's undo or redo action, made with the first tab that shows one.
QAction* Window_Action(Quorel_Program& program, TForm_QuorelGAS& window, const char* name)
{
    // Only Undo is looked up because both actions are always installed together; the first tab
    // that asks creates them and every later caller, such as the factor grids, gets the same pair,
    // so all undo buttons share one history.
    if (!window.findChild<QAction*>(QStringLiteral("Action_Undo")))
        Install_Undo_Actions(program, window);
    // Any name other than the two object names set in Install_Undo_Actions gives nullptr.
    return window.findChild<QAction*>(QLatin1String(name));
}

} // namespace

// Every closure captures program and window by reference, so the page's hooks depend on both
// outliving the page.
Quorel_Page* Calibration_Tab(Quorel_Program& program, TForm_QuorelGAS& window, QWidget* tab)
{
    Calibration_Actions& actions = program.CLB_Actions;
    Own_While(window, actions.Save_Configuration, [&program]() { program.CFG_Files.Save_Requested(); },
              "calibration save");
    Own_While(window, actions.Load_Configuration,
              [&program, &window]() { return Load_Configuration_File(program, window); }, "calibration load");
    auto* page = new Calibration_Page(tab, program.Live_Data);
    // These hooks read Config_Data at the moment they are called, so the page shows the values of
    // a configuration loaded later without being wired again.
    Must_Own(page->Lambda_On.Own([&program]() { return program.Config_Data.Lambda_ON; }), "calibration lambda");
    Must_Own(page->ECU_Name.Own([&program]() { return program.Config_Data.Program_Name; }), "calibration ECU name");
    Must_Own(page->Open_Indicator.Own([&program](int n) { program.Indicators.Open_Indicator(n); }),
             "calibration indicator windows");

    // The lambda chart of this page is the live monitor's second one.
    auto* chart = new Strip_Chart_Widget(program.Monitor.Board.Chart(1), page);
    // The widget draws the board's chart 1, the same chart the live monitor uses, so both show one
    // recording.
    chart->setObjectName(QStringLiteral("Image_CLB_Lambda"));
    chart->setGeometry(Calibration_Page::Lambda_Chart_Rect);
    // The board is told this widget's size after setGeometry, so chart 1 is drawn at the size of
    // the calibration page's widget.
    program.Monitor.Board.Set_Chart_Size(1, chart->width(), chart->height());
    QObject::connect(&program.Monitor.Board, &Dashboard::Charts_Changed, chart, [chart, &program]() {
        // The lambda value is divided by 100 and printed with two decimals in the current locale,
        // e.g. 95 gives "0.95", or "0,95" in a locale that uses a decimal comma.
        chart->Chart_Changed(QLocale().toString(program.Live_Data.Lambda / 100.0, 'f', 2));
    });
    chart->installEventFilter(page);

    // The graph and its editor.
    Calibration_Editor& editor = program.CLB_Editor;
    auto* graph = new Calibration_Graph_Widget(program.Calibration, editor, program.Live_Data);
    page->Set_Graph(graph);
    Settings_Class& settings = program.App_Settings;
    // Copies the stored CLB_View_Grid setting into the check box and the graph; it runs now and
    // again on each Shown, so a value changed elsewhere appears when the tab is shown again.
    auto show_grid_setting = [page, graph, &settings]() {
        page->Grid_Box()->setChecked(settings.CLB_View_Grid);
        graph->Set_Grid(settings.CLB_View_Grid);
    };
    show_grid_setting();
    QObject::connect(page, &Calibration_Page::Shown, graph, show_grid_setting);
    // The setting is written before the graph is redrawn, so the next Shown restores the same
    // choice.
    QObject::connect(page, &Calibration_Page::Grid_Switched, graph, [graph, &settings](bool on) {
        settings.CLB_View_Grid = on;
        graph->Set_Grid(on);
    });
    // A sample is drawn both when the page is shown and when Live_Shown fires.
    QObject::connect(page, &Calibration_Page::Shown, graph, &Calibration_Graph_Widget::Live_Sample);
    QObject::connect(page, &Calibration_Page::Live_Shown, graph, &Calibration_Graph_Widget::Live_Sample);
    QObject::connect(&program, &Quorel_Program::Map_Changed, graph, &Calibration_Graph_Widget::Redraw_Map);
    QObject::connect(&editor, &Calibration_Editor::Display_Changed, page,
                     [page, &editor]() { page->Show_Editor_Display(editor.Display()); });
    QObject::connect(&editor, &Calibration_Editor::Focus_Position_Edit, page,
                     [page]() { page->Cursor_Petrol()->setFocus(Qt::OtherFocusReason); });
    QObject::connect(&editor, &Calibration_Editor::Focus_Tab, page, [page]() { page->setFocus(Qt::OtherFocusReason); });

    // Point keys go to the editor: arrows with a step dx, dy, Escape, and a point number; only the
    // end of an arrow move goes to the program instead.
    Calibration_Page::Point_Keys& points = page->Points;
    Must_Own(points.Move_Point.Own([&editor](int dx, int dy) { editor.Arrow(dx, dy); }), "calibration arrows");
    Must_Own(points.Move_Ended.Own([&program]() { program.Arrow_Released(); }), "calibration arrow released");
    Must_Own(points.Release_Point.Own([&editor]() { editor.Escape(); }), "calibration escape");
    Must_Own(points.Select_Point.Own([&editor](int point) { editor.Select_By_Number(point); }),
             "calibration point numbers");
    // The P hook gets the held state: pressing calls Key_P and releasing calls Key_P_Released,
    // while O reacts only to a press.
    Must_Own(points.Point_Mode_P.Own([&editor](bool held) {
        if (held)
            editor.Key_P();
        else
            editor.Key_P_Released();
    }),
             "calibration key P");
    Must_Own(points.Point_Mode_O.Own([&editor]() { editor.Key_O(); }), "calibration key O");

    // Defaults resets the map through the program; load, save, receive and transmit go to the
    // calibration actions.
    Page_Commands& commands = page->Commands;
    Must_Own(commands.Defaults.Own([&program]() { program.Map_Defaults(); }), "calibration defaults");
    Must_Own(commands.Load.Own([&actions]() { actions.Load(); }), "calibration load key");
    Must_Own(commands.Save.Own([&actions]() { actions.Save(); }), "calibration save key");
    Must_Own(commands.Receive.Own([&actions]() { actions.Receive(); }), "calibration receive");
    Must_Own(commands.Transmit.Own([&actions]() { actions.Transmit(); }), "calibration transmit");

    // whole_text true: these buttons show the full "Undo ..." text, while the grids' buttons show
    // only the first word.
    Follow_Action(page->Undo_Button(), Window_Action(program, window, "Action_Undo"), true);
    Follow_Action(page->Redo_Button(), Window_Action(program, window, "Action_Redo"), true);
    return page;
}

void Install_Factor_Grids(Quorel_Program& program, TForm_QuorelGAS& window, Configuration_Page& page,
                          QWidget* tab)
{
    // The grids are placed on the Configuration tab inside the rectangles that the configuration
    // page sets aside for them.
    auto* grids = new Factor_Grids_Form(program.Grids, tab, Configuration_Page::Option_List_Rect(),
                                        Configuration_Page::Option_Area_Rect(),
                                        Configuration_Page::Factor_Controls_Rect());
    QObject::connect(&page, &Configuration_Page::Option_Chosen, grids, &Factor_Grids_Form::Option_Chosen);
    // The signal reports only later choices, so the option already selected is passed on once by
    // hand.
    grids->Option_Chosen(page.Selected_Option());
    Must_Own(grids->Open_Indicator.Own([&program](int n) { program.Indicators.Open_Indicator(n); }),
             "grid indicator windows");
    // Editing counts as going on while a grid cell is being edited or the value box has focus.
    Must_Own(page.Grid_Editing.Own([grids]() { return grids->Grid_Editing() || grids->Value_Box()->hasFocus(); }),
             "grid editing");
    // Their hints go to the editor's help panel.
    for (QPushButton* button : {grids->Clear_Button(), grids->Default_Button()})
        button->installEventFilter(&page);
    // whole_text false: only the first word of "Undo ..." fits on these buttons, and the full text
    // stays in the tooltip.
    Follow_Action(grids->Undo_Button(), Window_Action(program, window, "Action_Undo"), false);
    Follow_Action(grids->Redo_Button(), Window_Action(program, window, "Action_Redo"), false);
}
