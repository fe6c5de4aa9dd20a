// The AutoCalibration tab in the whole window, on a virtual line with the
// simulated ECU and the virtual clock: its controls, Start/Stop by key,
// the script editor, and the means that open indicator windows.

#include "link/Connect_Rig.h"

#include "app/Quorel_Main_Form.h"
#include "autocal/Quorel_AutoCLB.h"
#include "autocal/Quorel_AutoCLB_Form.h"
#include "settings/Quorel_Settings.h"
#include "language/Quorel_Text.h"
#include "monitor/Quorel_Indicator_Form.h"
#include "monitor/Quorel_Indicators.h"
#include "sim/Quorel_Sim_Engine.h"
#include "Replace_Owner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// The whole main window on a Connect_Rig, shown and made the active window so that key presses
// reach it; the simulated engine is warm and its gas factor is set before the window is built.
struct ACB_Tab_Rig : Connect_Rig
{
    std::unique_ptr<TForm_QuorelGAS> window;

    // "Full_Screen False" always comes first, ahead of any extra settings text the caller passes.
    explicit ACB_Tab_Rig(const QByteArray& extra_ini = {}) : Connect_Rig({}, "Full_Screen False\r\n" + extra_ini)
    {
        ecu->Engine().Ambient_C = Sim_Engine::Warm_Temperature_C;
        ecu->Engine().Set_True_Gas_Factor(1.1);
        window = std::make_unique<TForm_QuorelGAS>(*context);
        window->Create_Dialogs();
        window->show();
        // Making the window active lets focus, and so key events, land in it; Press relies on
        // this.
        QApplication::setActiveWindow(window.get());
        Settle();
    }
    // The window goes before the rig whose context it references.
    ~ACB_Tab_Rig() { window.reset(); }

    // Each of the five rounds handles pending events and then moves the clock 10 ms, so both
    // posted events and events started by virtual timers get to run.
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            clock.Advance(10);
        }
    }

    // Searches the whole window tree by object name and returns null when nothing matches.
    template <class T = QWidget> T* Find(const QString& name) const { return window->findChild<T*>(name); }
    AutoCLB_Page* Page() const { return window->Page<AutoCLB_Page>(); }
    QPushButton* Start() const { return Find<QPushButton>("Button_ACB_StartStop"); }

    void Show_Tab()
    {
        // Tests make this tab current before pressing S or reading its controls.
        Find<QTabWidget>("PageControl_QuorelGAS")->setCurrentWidget(Find("TabSheet_AutoCalibration"));
        Settle();
    }

    void Press(int key, const QString& text)
    {
        // The key goes to whatever has focus, or to the window when nothing does; both press and
        // release are sent.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
        Settle();
    }

    // The point (2, 2) lies inside any widget at least that big; a release holds no buttons, while
    // a press or double click holds the left one.
    static void Mouse(QWidget* widget, QEvent::Type type)
    {
        const QPointF at(2, 2);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
};

TEST(AutoCalibration_Tab, ControlsHaveTheirNamesCaptionsAndAccessibleNames)
{
    ACB_Tab_Rig rig;
    rig.Show_Tab();
    ASSERT_NE(rig.Page(), nullptr);
    const struct
    {
        const char* name;
        QString caption;
    } captions[] = {
        {"Button_ACB_StartStop", Text("Start")},
        {"Label_ACB_Pet_Pet", Text("Petrol") + " / " + Text("Petrol") + ", " + Text("Dim_MS_Short")},
        {"Label_ACB_Pet_Gas", Text("Petrol") + " / " + Text("Gas") + ", " + Text("Dim_MS_Short")},
        {"Label_ACB_Gas", Text("Gas") + ", " + Text("Dim_MS_Short")},
        {"Label_ACB_RPM", Text("RPM")},
        {"Label_ACB_Animate", Text("CheckBox_ACB_Animate")},
        {"Label_ACB_Default_CLB", Text("CheckBox_ACB_Default_CLB")},
        {"Label_ACB_SCR_Type_Name", Text("Label_ACB_Script_Mode") + " :"},
        {"Label_ACB_SCR_Order_Name", Text("Label_ACB_Script") + " :"},
        {"Label_ACB_SCR_Order", "1+2+3+4"},
        {"Label_ACB_SCR_Type", "Default"},
        {"Label_ACB_SCR_Step1", "1 " + Text("Label_ACB_SCR_Step") + " "},
        {"Button_ACB_SCR_Step2", "12"},
        {"Button_ACB_SCR_Clear_All", Text("Button_ACB_SCR_Clear_All")},
    };
    for (const auto& c : captions) {
        // Each caption must be non-empty and equal the text property; the accessible name is the
        // caption with the '&' mnemonic marks removed.
        QWidget* w = rig.Find(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_FALSE(c.caption.isEmpty()) << c.name;
        EXPECT_EQ(w->property("text").toString(), c.caption) << c.name;
        EXPECT_EQ(w->accessibleName(), QString(c.caption).remove('&')) << c.name;
    }
    for (const char* name :
         {"Label_ACB_Prompt", "Gauge_ACB_Process", "Label_ACB_Process", "Panel_ACB_Pet_Pet", "Panel_ACB_Pet_Gas",
          "Panel_ACB_Gas", "Panel_ACB_RPM", "Panel_ACB_Lambda", "Image_ACB_Lambda", "Panel_ACB_Penel",
          "Panel_ACB_Script", "Label_ACB_SCR", "UpDown_ACB_SCR_Inject", "Edit_ACB_SCR_Inject", "UpDown_ACB_Pause",
          "Edit_ACB_Pause", "UpDown_ACB_Stabil_Time", "UpDown_ACB_Compar_Range", "CheckBox_ACB_Animate",
          "CheckBox_ACB_Default_CLB", "ComboBox_ACB_Script", "Button_ACB_Script", "Button_ACB_Save",
          "Button_ACB_Load"})
        EXPECT_NE(rig.Find(name), nullptr) << name;
    EXPECT_EQ(rig.Find<QLabel>("Label_ACB_Prompt")->text(), Text("ACB_Prompt_Start"));
    EXPECT_EQ(rig.Find<QComboBox>("ComboBox_ACB_Script")->currentText(), "Default");
    // Start/Stop is among the controls that depend on the ECU.
    EXPECT_TRUE(rig.Page()->ECU_Controls().contains("Button_ACB_StartStop"));
}

TEST(AutoCalibration_Tab, StartStopNeedsTheECUAndFollowsTheKey)
{
    ACB_Tab_Rig rig;
    rig.Show_Tab();
    // Before connecting, Start is disabled and S starts nothing.
    EXPECT_FALSE(rig.Start()->isEnabled());
    rig.Press(Qt::Key_S, "s");
    EXPECT_FALSE(rig.context->ACB.Running()) << "no run without a connection";

    ASSERT_TRUE(rig.Connect());
    // Waits up to 30000 ms for Start to become enabled, then lets 3000 ms more pass before
    // pressing S.
    ASSERT_TRUE(rig.clock.Advance_Until([&] { return rig.Start()->isEnabled(); }, 30000));
    rig.clock.Advance(3000);
    rig.Show_Tab();
    rig.Press(Qt::Key_S, "s");
    EXPECT_TRUE(rig.context->ACB.Running());
    EXPECT_TRUE(rig.Start()->isChecked());
    EXPECT_EQ(rig.Start()->text(), Text("Stop"));
    // During a run the script controls, the Configuration and Calibration tabs and the work-mode
    // button are disabled.
    for (const char* name : {"ComboBox_ACB_Script", "Button_ACB_Script", "CheckBox_ACB_Default_CLB",
                             "TabSheet_Configuration", "TabSheet_Calibration", "Button_WorkMode"})
        EXPECT_FALSE(rig.Find(name)->isEnabled()) << name << " locked during the run";
    rig.clock.Advance(4000);
    rig.Settle();
    // After 4000 ms the progress bar has a maximum above 1.
    EXPECT_GT(rig.Find<QProgressBar>("Gauge_ACB_Process")->maximum(), 1);

    rig.Show_Tab();
    // The second S asks for a stop; the run may take up to 40000 ms to end, after which the prompt
    // reads the stopped text and the locked controls are enabled again.
    rig.Press(Qt::Key_S, "s");
    ASSERT_TRUE(rig.clock.Advance_Until([&] { return !rig.context->ACB.Running(); }, 40000));
    rig.Settle();
    EXPECT_FALSE(rig.Start()->isChecked());
    EXPECT_EQ(rig.Start()->text(), Text("Start"));
    EXPECT_EQ(rig.Find<QLabel>("Label_ACB_Prompt")->text(), Text("ACB_Prompt_Stoped"));
    for (const char* name : {"ComboBox_ACB_Script", "Button_ACB_Script", "CheckBox_ACB_Default_CLB",
                             "TabSheet_Configuration", "TabSheet_Calibration", "Button_WorkMode"})
        EXPECT_TRUE(rig.Find(name)->isEnabled()) << name << " free again";
}

// A car number typed since the last load or save that names an existing
// client file: Start asks before overwriting it; No opens the Save dialog,
// and a cancelled dialog starts nothing.
TEST(AutoCalibration_Tab, StartAsksBeforeATypedCarNumberOverwritesItsFile)
{
    const struct
    {
        const char* what;
        bool typed;
        bool answer_yes;
        bool runs;
        int questions;
    } cases[] = {
        {"typed, Yes", true, true, true, 1},
        {"typed, No, Save dialog cancelled", true, false, false, 1},
        {"not typed", false, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ACB_Tab_Rig rig;
        QStringList asked;
        // Ask records each question and gives this case's answer; Choose_File returns no file,
        // which is how the cancelled Save dialog is played.
        Replace_Owner(rig.window->CFG_Dialogs.Ask, [&](QWidget*, const QString& question) {
            asked << question;
            return c.answer_yes;
        });
        Replace_Owner(rig.window->CFG_Dialogs.Choose_File, [](QWidget*, const QString&, const QString&, bool) {
            return std::optional<QString>();
        });
        ASSERT_TRUE(rig.Connect());
        ASSERT_TRUE(rig.clock.Advance_Until([&] { return rig.Start()->isEnabled(); }, 30000));
        rig.clock.Advance(3000);
        Settings_Class& settings = rig.context->App_Settings;
        ASSERT_TRUE(QDir().mkpath(settings.CFG_File_Path));
        // XY12.cfg is written into the configuration folder so that the typed number names an
        // existing file.
        QFile other(settings.CFG_File_Path + "/XY12.cfg");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("Car_Num XY12 {}\r\n");
        other.close();
        if (c.typed) {
            rig.Find<QTabWidget>("PageControl_QuorelGAS")->setCurrentWidget(rig.Find("TabSheet_Configuration"));
            rig.Settle();
            auto* car = rig.Find<QLineEdit>("Edit_CFG_Car_Num");
            ASSERT_NE(car, nullptr);
            // The edit is cleared and textEdited carries "XY12", so the page takes the number from
            // the signal, and the file name becomes XY12.cfg.
            car->setText(QString());
            Q_EMIT car->textEdited("XY12");
            ASSERT_EQ(settings.CFG_File_Name, "XY12.cfg");
        } else {
            // Setting the name directly does not mark the number as typed, so Start asks nothing.
            settings.CFG_File_Name = "XY12.cfg";
        }
        rig.Show_Tab();
        rig.Start()->click();
        rig.Settle();
        EXPECT_EQ(asked.size(), c.questions);
        if (!asked.isEmpty()) {
            // The question must name the file and include the overwrite text.
            EXPECT_TRUE(asked.first().contains("XY12.cfg")) << asked.first().toStdString();
            EXPECT_TRUE(asked.first().contains(Text("Error_OverWrite"))) << asked.first().toStdString();
        }
        EXPECT_EQ(rig.context->ACB.Running(), c.runs);
        EXPECT_EQ(rig.Start()->isChecked(), c.runs);
        // The typed mark remains only when the answer was No.
        EXPECT_EQ(settings.CFG_Car_Num_Edited, c.typed && !c.answer_yes) << "confirmed: the mark is gone";
        if (c.runs) {
            // Confirmed once: the stop does not ask again.
            rig.Start()->click();
            rig.Settle();
            EXPECT_EQ(asked.size(), c.questions);
            EXPECT_TRUE(rig.clock.Advance_Until([&] { return !rig.context->ACB.Running(); }, 40000));
        }
    }
}

TEST(AutoCalibration_Tab, MeansOpenIndicatorWindowsTwoAndThreeByDoubleClick)
{
    ACB_Tab_Rig rig;
    rig.Show_Tab();
    const std::pair<const char*, int> cases[] = {
        {"Label_ACB_Pet_Pet", 2}, {"Panel_ACB_Pet_Pet", 2}, {"Label_ACB_Pet_Gas", 2},
        {"Panel_ACB_Pet_Gas", 2}, {"Label_ACB_Gas", 3},     {"Panel_ACB_Gas", 3},
    };
    // The Pet/Pet and Pet/Gas labels and panels open window 2, and the Gas ones open window 3.
    for (const auto& [name, n] : cases) {
        QWidget* control = rig.Find(name);
        ASSERT_NE(control, nullptr) << name;
        // A single press and release must open nothing; the double click that follows must open
        // exactly window n.
        ACB_Tab_Rig::Mouse(control, QEvent::MouseButtonPress);
        ACB_Tab_Rig::Mouse(control, QEvent::MouseButtonRelease);
        rig.Settle();
        EXPECT_FALSE(rig.context->Indicators.Open(n)) << name << ": a single click opens nothing";
        ACB_Tab_Rig::Mouse(control, QEvent::MouseButtonDblClick);
        ACB_Tab_Rig::Mouse(control, QEvent::MouseButtonRelease);
        rig.Settle();
        for (int w = 1; w <= Indicator_Set::Count; ++w)
            EXPECT_EQ(rig.context->Indicators.Open(w), w == n) << name << " window " << w;
        // Every indicator window is closed so that the next case starts with none open.
        for (TForm_ICO* window : rig.window->findChildren<TForm_ICO*>())
            window->close();
        rig.Settle();
    }
}

TEST(AutoCalibration_Tab, ScriptEditorKeepsItsRules)
{
    ACB_Tab_Rig rig;
    rig.Show_Tab();
    AutoCLB_Page* page = rig.Page();
    // The built-in set: the editor shows it but changes nothing.
    rig.Find<QPushButton>("Button_ACB_Script")->click();
    rig.Settle();
    EXPECT_TRUE(rig.Find("Panel_ACB_Script")->isVisible());
    EXPECT_FALSE(rig.Find("Panel_ACB_Penel")->isVisible());
    EXPECT_FALSE(rig.Find("Button_ACB_SCR_Add_Symbol")->isEnabled());
    EXPECT_FALSE(rig.Find("Button_ACB_SCR_Step1")->isEnabled());

    // The user's set: edit, then close the editor.
    page->Select_Script_Set(1);
    EXPECT_EQ(rig.Find<QComboBox>("ComboBox_ACB_Script")->currentIndex(), 1);
    EXPECT_TRUE(rig.Find<QCheckBox>("CheckBox_ACB_Animate")->isChecked());
    // After Clear All the script is empty, so the editor cannot be closed and no "+" can be added.
    rig.Find<QPushButton>("Button_ACB_SCR_Clear_All")->click();
    EXPECT_FALSE(rig.Find("Button_ACB_Script")->isEnabled()) << "no closing with an empty script";
    EXPECT_FALSE(rig.Find("Button_ACB_SCR_Add_plius")->isEnabled());
    auto* inject = rig.Find<QSpinBox>("UpDown_ACB_SCR_Inject");
    const struct
    {
        int injector;   // 0: "+"
        const char* script;
        bool plus_enabled;
    } steps[] = {{1, "1", true}, {0, "1+", false}, {2, "1+2", true}, {0, "1+2+", false}};
    for (const auto& s : steps) {
        if (s.injector == 0) {
            rig.Find<QPushButton>("Button_ACB_SCR_Add_plius")->click();
        } else {
            inject->setValue(s.injector);
            rig.Find<QPushButton>("Button_ACB_SCR_Add_Symbol")->click();
        }
        EXPECT_EQ(page->Edited_Script(), s.script);
        EXPECT_EQ(rig.Find<QLabel>("Label_ACB_SCR")->text(), s.script);
        EXPECT_EQ(rig.Find("Button_ACB_SCR_Add_plius")->isEnabled(), s.plus_enabled) << s.script;
    }
    inject->setValue(2);
    // An injector already in the script cannot be added again.
    EXPECT_FALSE(rig.Find("Button_ACB_SCR_Add_Symbol")->isEnabled()) << "2 is in the script";
    // Closing stores "1+2": the trailing "+" of "1+2+" is dropped, and the type label changes to
    // ANOTHER.
    rig.Find<QPushButton>("Button_ACB_Script")->click();
    rig.Settle();
    EXPECT_EQ(rig.context->ACB_Scripts.Script, "1+2");
    EXPECT_EQ(rig.Find<QLabel>("Label_ACB_SCR_Order")->text(), "1+2");
    EXPECT_EQ(rig.Find<QLabel>("Label_ACB_SCR_Type")->text(), "ANOTHER");

    // A step's values: pause and sampling in seconds, compare range in µs.
    rig.Find<QPushButton>("Button_ACB_Script")->click();
    // The Step2 button edits Steps[1]; the pause box is in seconds and is stored in ms (7 becomes
    // 7000), while the compare range is stored as given.
    rig.Find<QPushButton>("Button_ACB_SCR_Step2")->click();
    EXPECT_TRUE(rig.Find("UpDown_ACB_Pause")->isEnabled());
    rig.Find<QSpinBox>("UpDown_ACB_Pause")->setValue(7);
    rig.Find<QSpinBox>("UpDown_ACB_Compar_Range")->setValue(85);
    EXPECT_EQ(rig.context->ACB_Scripts.Steps[1].Pause_Ms, 7000);
    EXPECT_EQ(rig.context->ACB_Scripts.Steps[1].Compare_Us, 85);
    // The run holds the same step's pause at index 2 of Step_Pause.
    EXPECT_EQ(rig.context->ACB.Run().Step_Pause[2], 7000 / 160);
}

}   // namespace
