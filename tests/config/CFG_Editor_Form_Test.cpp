/*
 * Drives the configuration editor page of the main window through its widgets, with a virtual
 * clock and a virtual serial port, and checks layout, value scaling and clamping,
 * version-dependent enabling, timed sending, hints and key handling. The fixture builds the
 * program context first, then the main window on it, and finds the Configuration_Page inside the
 * window. Tests change the shared Config_Data or a widget, call Config_Changed where the page must
 * re-read the record, and then check both the record and the widgets. Calls to clock.Advance move
 * time forward for the delayed behaviour. A derived fixture also shows and activates the window so
 * focus and key events act as they do in real use.
 */
#include "core/Quorel_Clock.h"
#include "app/Quorel_Program.h"
#include "app/Quorel_Main_Form.h"
#include "config/Quorel_CFG_Editor_Form.h"
#include "config/Quorel_Config_Defaults.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Serial_Virtual.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include "Replace_Owner.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using C = Configuration_Class;

// Members are destroyed in reverse order of declaration, so the window goes before the context it
// refers to, the context before the clock, and the temporary directory last.
class CFG_Editor_Form_Test : public ::testing::Test
{
protected:
    CFG_Editor_Form_Test()
    {
        // The clock and the virtual port share one Virtual_Clock, so the test moves link timing
        // and page timers together. The program gets the path of a QTemporaryDir, which is removed
        // along with the fixture.
        context = std::make_unique<Quorel_Program>(clock, std::make_unique<Virtual_Serial_Port>(clock), dir.path(),
                                                   QStringLiteral("QuorelGAS"));
        window = std::make_unique<TForm_QuorelGAS>(*context);
        // Stays null if the window has no Configuration_Page child. The first test asserts that
        // this is not the case.
        form = window->findChild<Configuration_Page*>();
    }

    // Uses EXPECT and not ASSERT, so a missing widget is reported with its object name and the
    // test keeps running. The type defaults to QWidget for lookups that need only the base class.
    template <class T = QWidget> T* Find(const char* name) const
    {
        T* widget = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // The record as an identified ECU of this version delivers it.
    void Receive_Version(int version)
    {
        // Only the version changes. The rest of the record stays as the test left it, and
        // Config_Changed makes the page redraw from it.
        C& config = context->Config_Data;
        config.Version_Number = version;
        context->Config_Changed();
    }

    // Writes into the spin box's inner line edit and calls interpretText, so the text passes
    // through the box's own parsing and clamping the way typed input does. Calling setValue would
    // skip that path. If the ASSERT fails, the helper returns early.
    void Type(QAbstractSpinBox* spin, const QString& text)
    {
        QLineEdit* line = spin->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        line->setText(text);
        spin->interpretText();
    }

    QTemporaryDir dir;
    Virtual_Clock clock;
    std::unique_ptr<Quorel_Program> context;
    std::unique_ptr<TForm_QuorelGAS> window;
    Configuration_Page* form = nullptr;
};

// Every named control must sit under the configuration tab, the send and receive buttons use their
// displayed captions, and the option list has 16 rows.
TEST_F(CFG_Editor_Form_Test, LivesOnTheConfigurationPage)
{
    ASSERT_NE(form, nullptr);
    QWidget* page = Find("TabSheet_Configuration");
    for (const char* name : {"Button_CFG_Transmitt", "Button_CFG_Receiv", "Button_CFG_Save", "Button_CFG_Load",
                             "Button_CFG_Default", "UpDown_CFG_Inject_Num", "Edit_CFG_Car_Num", "Memo_CFG_Comments",
                             "Edit_CFG_User_Find", "Button_CFG_ST_Set", "ComboBox_CFG_RPM_Divider",
                             "RadioButton_CFG_MonoInjection", "TrackBar_CFG_Level5", "Panel_CFG_Options"})
        EXPECT_TRUE(page->isAncestorOf(Find(name))) << name;
    EXPECT_EQ(Find<QPushButton>("Button_CFG_Transmitt")->text(), "Transmit");
    EXPECT_EQ(Find<QPushButton>("Button_CFG_Receiv")->text(), "Receive");
    EXPECT_EQ(Find<QListWidget>("ListBox_CFG_Options")->count(), 16);
    EXPECT_EQ(Find<QListWidget>("ListBox_CFG_Options")->item(3)->text(), "Gas/Petrol/Gas");
}

// Replace_Owner swaps each command for a counting lambda. Each counter must reach exactly 1, which
// proves the button runs the command once.
TEST_F(CFG_Editor_Form_Test, ButtonsRunTheHotKeyActions)
{
    int saved = 0, loaded = 0;
    Replace_Owner(form->Commands.Save, [&saved]() { ++saved; });
    Replace_Owner(form->Commands.Load, [&loaded]() { ++loaded; });
    Find<QPushButton>("Button_CFG_Save")->click();
    Find<QPushButton>("Button_CFG_Load")->click();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(loaded, 1);
}

// Each option row shows its own group and hides the others. Rows 10 and 11 share Panel_CFG_Factors
// and differ only in the range caption. The user-find button appears only from row 13 on.
TEST_F(CFG_Editor_Form_Test, OptionRowShowsOneGroup)
{
    QWidget* page = Find("TabSheet_Configuration");
    form->Select_Option(0);
    EXPECT_TRUE(Find("GroupBox_CFG_RPM_Source")->isVisibleTo(page));
    form->Option_Scroll(+1);
    EXPECT_EQ(form->Selected_Option(), 1);
    EXPECT_FALSE(Find("GroupBox_CFG_RPM_Source")->isVisibleTo(page));
    EXPECT_TRUE(Find("GroupBox_CFG_Switch_PG")->isVisibleTo(page));
    EXPECT_FALSE(Find("Button_CFG_User_Find")->isVisibleTo(page));
    form->Select_Option(10);
    EXPECT_TRUE(Find("Panel_CFG_Factors")->isVisibleTo(page));
    EXPECT_EQ(Find<QLabel>("Label_CFG_Factors")->text(), "0.01 .. 1.99");
    form->Select_Option(11);
    EXPECT_EQ(Find<QLabel>("Label_CFG_Factors")->text(), "0 .. 2.55");
    form->Select_Option(13);
    EXPECT_TRUE(Find("GroupBox_CFG_Service_Time")->isVisibleTo(page));
    EXPECT_TRUE(Find("Button_CFG_User_Find")->isVisibleTo(page));
    // Scrolling from row 13 by +5 would give 18, but the list stops at 15, the last of its 16
    // rows.
    form->Option_Scroll(+5);
    EXPECT_EQ(form->Selected_Option(), 15) << "the list ends at its last row";
    EXPECT_TRUE(Find("Memo_CFG_Comments")->isVisibleTo(page));
}

// Each case gives the version the ECU reports and the layout the page should show for it. The
// numbers follow its digits: the maximum injector number is 4 for the 4xx versions, 6 for 617 and
// 8 for 819, and the low two digits decide the pressure caption and the value forced into the
// record.
TEST_F(CFG_Editor_Form_Test, VersionDependentLayout)
{
    struct Case
    {
        int version;
        const char* init_label;
        bool hydr, delay, two_fuel;
        const char* temperature_label;
        int temperature_min, temperature_max, inject_max;
    };
    const Case cases[] = {
        {414, "Label_CFG_GP_PressInit", false, false, false, "Label_CFG_GPG_2Fuel_Temp", 30, 120, 4},
        {415, "Label_CFG_GP_PressRestart", false, false, false, "Label_CFG_GPG_2Fuel_Temp", 30, 120, 4},
        {416, "Label_CFG_GP_PressRestart", true, true, false, "Label_CFG_GPG_2Fuel_Temp", 30, 120, 4},
        {417, "Label_CFG_GP_PressRestart", true, true, true, "Label_CFG_GPG_2Fuel_Temp", 30, 120, 4},
        {419, "Label_CFG_GP_PressRestart", true, true, true, "Label_CFG_GPG_2Fuel_Delay", 0, 255, 4},
        {617, "Label_CFG_GP_PressRestart", true, true, true, "Label_CFG_GPG_2Fuel_Temp", 30, 120, 6},
        {819, "Label_CFG_GP_PressRestart", true, true, true, "Label_CFG_GPG_2Fuel_Delay", 0, 255, 8},
    };
    // Every case turns on all the version-dependent flags, so a version that lacks a feature must
    // turn its flag off in the record itself, not only disable the check box.
    for (const Case& c : cases) {
        C& config = context->Config_Data;
        // Defaults are reset on each pass so that what one case forced, such as GP_PressInit = 50,
        // cannot leak into the next case.
        Set_Config_Defaults(config, false, context->App_Settings.Name_Block_PIC);
        config.Pump_Dry_Test_ON = true;
        config.Pump_Hydr_Cond_ON = true;
        config.Inject_Delay_ON = true;
        config.GPG_2Fuel_ON = true;
        config.GPG_2Fuel_Temp = 70;
        config.GPG_2Fuel_Delay = 200;
        config.GP_PressInit = 120;
        Receive_Version(c.version);

        EXPECT_EQ(Find<QLabel>("Label_CFG_GP_PressInit")->text(), Text(QLatin1String(c.init_label))) << c.version;
        // Worked example: 414 % 100 = 14, so GP_PressInit keeps 120. For 415 % 100 = 15 and 617 %
        // 100 = 17 it becomes 50.
        EXPECT_EQ(config.GP_PressInit, c.version % 100 >= 15 ? 50 : 120) << c.version;
        EXPECT_EQ(Find("CheckBox_CFG_Pump_Hydr_Cond_ON")->isEnabled(), c.hydr) << c.version;
        EXPECT_EQ(Find<QCheckBox>("CheckBox_CFG_Pump_Hydr_Cond_ON")->isChecked(), c.hydr) << c.version;
        EXPECT_EQ(config.Pump_Hydr_Cond_ON, c.hydr) << c.version;
        EXPECT_EQ(Find("CheckBox_CFG_Inject_Delay_ON")->isEnabled(), c.delay) << c.version;
        EXPECT_EQ(config.Inject_Delay_ON, c.delay) << c.version;
        EXPECT_EQ(Find("CheckBox_CFG_GPG_2Fuel_ON")->isEnabled(), c.two_fuel) << c.version;
        EXPECT_EQ(config.GPG_2Fuel_ON, c.two_fuel) << c.version;
        EXPECT_EQ(Find("UpDown_CFG_GPG_2Fuel_Period")->isEnabled(), c.two_fuel) << c.version;
        EXPECT_EQ(Find<QLabel>("Label_CFG_GPG_2Fuel_Temp")->text(), Text(QLatin1String(c.temperature_label)))
            << c.version;
        auto* temperature = Find<QSpinBox>("UpDown_CFG_GPG_2Fuel_Temp");
        EXPECT_EQ(temperature->minimum(), c.temperature_min) << c.version;
        EXPECT_EQ(temperature->maximum(), c.temperature_max) << c.version;
        // Versions 419 and 819 reuse the temperature box for the delay, with a range of 0..255, so
        // it shows GPG_2Fuel_Delay = 200. All the other versions show the temperature 70 in the
        // range 30..120.
        EXPECT_EQ(temperature->value(), c.temperature_max == 255 ? 200 : 70) << c.version;
        EXPECT_EQ(Find<QSpinBox>("UpDown_CFG_Inject_Num")->maximum(), c.inject_max) << c.version;
    }
}

// With the ECU connected and Transmit_Now set, editing one parameter locks the other codes. The
// edited parameter stays editable until its send is due, and every control is freed once the link
// has no requests left.
TEST_F(CFG_Editor_Form_Test, ImmediateTransmissionLocksTheOtherCodes)
{
    context->Link.ECU_Connected = true;
    context->App_Settings.Transmit_Now = true;
    Receive_Version(419);
    auto* inject = Find<QSpinBox>("UpDown_CFG_PG_PressInject");
    auto* less = Find("UpDown_CFG_GP_PressLess");
    context->Config_Data.GP_PressLess_ON = true;
    context->Config_Changed();
    ASSERT_TRUE(less->isEnabled());

    // Three steps 200 ms apart. The expected total is 330 after these steps.
    for (int i = 0; i < 3; ++i) {
        inject->stepBy(1);
        clock.Advance(200);
    }
    EXPECT_EQ(context->Config_Data.PG_PressInject, 330);
    EXPECT_TRUE(inject->isEnabled());
    EXPECT_FALSE(less->isEnabled()) << "only the changed parameter stays editable";
    // The car boxes do not follow the lock. Car_Model follows only whether a car number is
    // present.
    EXPECT_TRUE(Find("Edit_CFG_Car_Model")->isEnabled() == !Find<QLineEdit>("Edit_CFG_Car_Num")->text().isEmpty());

    // 500 ms after the last step the request has been queued. While it waits, even the edited
    // control is locked.
    clock.Advance(500);
    EXPECT_EQ(context->Link.Pending_Request(), 'H');
    EXPECT_FALSE(inject->isEnabled()) << "its own controls are locked while it is sent";
    // Clearing the requests stands in for the link finishing the send. After another second
    // everything is editable again and nothing is pending.
    context->Link.Clear_Requests();
    clock.Advance(1000);
    EXPECT_TRUE(inject->isEnabled());
    EXPECT_TRUE(less->isEnabled());
    EXPECT_EQ(context->Link.Pending_Request(), 0);
}

// Showing a received record must not count as an edit. Even after 3 s with immediate transmission
// on, nothing is queued and the spin box shows the record's value.
TEST_F(CFG_Editor_Form_Test, ShowStepSendsNothing)
{
    context->Link.ECU_Connected = true;
    context->App_Settings.Transmit_Now = true;
    context->Config_Data.PG_RPM = 1200;
    Receive_Version(419);
    clock.Advance(3000);
    EXPECT_EQ(context->Link.Pending_Request(), 0);
    EXPECT_EQ(Find<QSpinBox>("UpDown_CFG_PG_RPM")->value(), 1200);
}

// Each case types text and checks the stored integer and the shown text. The scales can be read
// from the pairs: RPM_Sensitiv and GP_PressLess are stored ×100, so "2.5" becomes 250 and "0.02"
// becomes 2, clamped up to 10 and shown as "0.1". PG_PressInject is ×100 with a maximum of 1500,
// so "99" gives 1500, shown as "15". GP_PressMore is clamped to 30. MAP_Sensor_C2 is stored as the
// magnitude ×1000, so "-0.807" gives 807.
TEST_F(CFG_Editor_Form_Test, TypedValuesAreClampedAndShown)
{
    Receive_Version(419);
    struct Case
    {
        const char* name;
        const char* typed;
        int C::*member;
        int stored;
        const char* shown;
    };
    const Case cases[] = {
        {"UpDown_CFG_GP_PressMore", "40", &C::GP_PressMore, 30, "30"},
        {"UpDown_CFG_RPM_Sensitiv", "0.02", &C::RPM_Sensitiv, 10, "0.1"},
        {"UpDown_CFG_RPM_Sensitiv", "2.5", &C::RPM_Sensitiv, 250, "2.5"},
        {"UpDown_CFG_PG_PressInject", "99", &C::PG_PressInject, 1500, "15"},
        {"UpDown_CFG_GP_PressLess", "1.5", &C::GP_PressLess, 150, "1.5"},
        {"UpDown_CFG_MAP_Sensor_C2", "-0.807", &C::MAP_Sensor_C2, 807, "-0.807"},
    };
    for (const Case& c : cases) {
        auto* spin = Find<CFG_Spin_Box>(c.name);
        Type(spin, QLatin1String(c.typed));
        EXPECT_EQ(context->Config_Data.*c.member, c.stored) << c.name << " " << c.typed;
        EXPECT_EQ(spin->text(), QLatin1String(c.shown)) << c.name << " " << c.typed;
        // The accessible name mirrors the visible text, so screen readers announce the same value.
        EXPECT_EQ(spin->accessibleName(), spin->text()) << c.name;
    }
    // The full show uses fixed decimals again, but for the threshold and filter.
    context->Config_Changed();
    EXPECT_EQ(Find<QSpinBox>("UpDown_CFG_RPM_Sensitiv")->text(), "2.5") << "the threshold in its shortest form";
    EXPECT_EQ(Find<QSpinBox>("UpDown_CFG_PG_PressInject")->text(), "15.0");
}

// The threshold steps by 10 below 300 and by 50 from 300 upward. Going up: 290 → 300 → 350. Going
// down: 350 → 300 → 290.
TEST_F(CFG_Editor_Form_Test, ThresholdStepsByTenThenFifty)
{
    Receive_Version(419);
    auto* spin = Find<QSpinBox>("UpDown_CFG_RPM_Sensitiv");
    context->Config_Data.RPM_Sensitiv = 290;
    context->Config_Changed();
    spin->stepBy(1);
    EXPECT_EQ(context->Config_Data.RPM_Sensitiv, 300);
    spin->stepBy(1);
    EXPECT_EQ(context->Config_Data.RPM_Sensitiv, 350);
    spin->stepBy(-1);
    spin->stepBy(-1);
    EXPECT_EQ(context->Config_Data.RPM_Sensitiv, 290);
}

// At version 819 the maximum is 8, and the value 7 is never kept. From 6, stepping up or typing 7
// both give 8, and stepping down from 8 gives 6.
TEST_F(CFG_Editor_Form_Test, InjectorNumberSkipsSeven)
{
    context->Config_Data.Inject_Num = 6;
    Receive_Version(819);
    auto* spin = Find<QSpinBox>("UpDown_CFG_Inject_Num");
    spin->stepBy(1);
    EXPECT_EQ(context->Config_Data.Inject_Num, 8);
    spin->stepBy(-1);
    EXPECT_EQ(context->Config_Data.Inject_Num, 6);
    Type(spin, QStringLiteral("7"));
    EXPECT_EQ(context->Config_Data.Inject_Num, 8) << "typed 7 coming from 6";
}

// setText does not emit editingFinished, so the test emits it by hand. Text that matches no entry
// is rejected and the stored "1:2" is shown again, while a real entry such as "1:4" is stored.
TEST_F(CFG_Editor_Form_Test, ListTextThatIsNoEntryShowsTheStoredOne)
{
    Receive_Version(419);
    auto* combo = Find<QComboBox>("ComboBox_CFG_RPM_Divider");
    context->Config_Data.RPM_Divider = "1:2";
    context->Config_Changed();
    combo->lineEdit()->setText(QStringLiteral("1:9"));
    Q_EMIT combo->lineEdit()->editingFinished();
    EXPECT_EQ(combo->currentText(), "1:2");
    EXPECT_EQ(context->Config_Data.RPM_Divider, "1:2");
    combo->lineEdit()->setText(QStringLiteral("1:4"));
    Q_EMIT combo->lineEdit()->editingFinished();
    EXPECT_EQ(context->Config_Data.RPM_Divider, "1:4");
}

// Choosing SOFTWARE puts the page into level set-up mode. Until the ECU reports the work mode, the
// volt labels show the Level values scaled by 5/1023 with two decimals in the system locale.
TEST_F(CFG_Editor_Form_Test, SoftwareLevelSetUpUntilTheEcuWorks)
{
    Receive_Version(419);
    auto* type = Find<QComboBox>("ComboBox_CFG_Level_Type");
    auto* mode = Find<QLabel>("Label_CFG_Level_Mode");
    auto* volts1 = Find<QLabel>("Label_CFG_Level1_Volt");
    const int software = type->findText(QStringLiteral("SOFTWARE"));
    ASSERT_GE(software, 0);
    type->setCurrentIndex(software);
    Q_EMIT type->activated(software);
    EXPECT_EQ(mode->text(), Text("Mode_Level_Set"));
    EXPECT_EQ(mode->accessibleName(), mode->text());
    // Expected strings are built with QLocale::system() so the comparison holds in locales that
    // use a decimal comma.
    EXPECT_EQ(volts1->text(), QLocale::system().toString(context->Config_Data.Level1 * 5.0 / 1023.0, 'f', 2));

    // The mode codes 16 and 128 are passed as the ECU would report them, together with their
    // captions and hints.
    form->Show_Level_Mode(16, Text("Mode_Level_Wait"), Text("Level_Mode_Wait_Hint"));
    EXPECT_EQ(mode->text(), Text("Mode_Level_Wait"));
    EXPECT_EQ(volts1->text(), QLocale::system().toString(context->Config_Data.Level1 * 5.0 / 1023.0, 'f', 2));

    // The reference value set in the spin box is stored inside GF_ETALON, and Level_Reference_Of
    // reads it back.
    Find<QSpinBox>("UpDown_CFG_Level_Etalon")->setValue(111);
    EXPECT_EQ(Level_Reference_Of(context->Config_Data.GF_ETALON), 111);
    form->Show_Level_Mode(128, Text("Mode_Level_Work"), Text("Level_Mode_Work_Hint"));
    // With reference 111 the expected labels are 111×5/60 down to 111×1/60, that is 9.25, 7.40,
    // 5.55, 3.70 and 1.85. They are parsed in the C locale and then formatted in the system
    // locale.
    const char* expected[5] = {"9.25", "7.40", "5.55", "3.70", "1.85"};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Find<QLabel>(("Label_CFG_Level" + QByteArray::number(k + 1) + "_Volt").constData())->text(),
                  QLocale::system().toString(QLocale::c().toDouble(QLatin1String(expected[k])), 'f', 2))
            << k;
    // A full redraw must keep the reported work mode and its voltages and not fall back to the
    // set-up caption.
    context->Config_Changed();
    EXPECT_EQ(mode->text(), Text("Mode_Level_Work")) << "a new show keeps the reported mode";
    EXPECT_EQ(volts1->text(), QLocale::system().toString(9.25, 'f', 2));

    // Going back to sensor type 0 clears the mode caption and brings back the Level-to-volts
    // formula.
    type->setCurrentIndex(0);
    Q_EMIT type->activated(0);
    EXPECT_EQ(mode->text(), QString()) << "other sensor types have no mode";
    EXPECT_EQ(volts1->text(), QLocale::system().toString(context->Config_Data.Level1 * 5.0 / 1023.0, 'f', 2));
}

// The period box shows a frequency derived from Inject_Period: 800 is shown as "20" and typing
// "16" stores 1000, so the product is 16000 in both cases. A period of 0 shows 0 and leaves the
// box disabled.
TEST_F(CFG_Editor_Form_Test, InjectorTypeAnotherShowsItsHoldPwm)
{
    Receive_Version(419);
    auto* type = Find<QComboBox>("ComboBox_CFG_Inject_Type");
    auto* period = Find<QSpinBox>("UpDown_CFG_Inject_Period");
    EXPECT_EQ(period->text(), "0") << "no hold PWM: frequency 0";
    EXPECT_FALSE(period->isEnabled());
    type->setCurrentIndex(1);
    Q_EMIT type->activated(1);
    // Choosing the ANOTHER type loads a hold PWM of period 800 with duty 300, which is shown as
    // 30.
    EXPECT_EQ(context->Config_Data.Inject_Period, 800);
    EXPECT_EQ(period->text(), "20");
    EXPECT_EQ(Find<QSpinBox>("UpDown_CFG_Inject_Duty")->value(), 30);
    EXPECT_TRUE(period->isEnabled());
    EXPECT_EQ(Find<QLabel>("Label_CFG_Car_Injectors")->text(), Text("Label_CFG_Car_Injectors") + " : ANOTHER");
    Type(period, QStringLiteral("16"));
    EXPECT_EQ(context->Config_Data.Inject_Period, 1000);
    EXPECT_EQ(context->Config_Data.Inject_Duty, 300) << "the duty percentage is kept";
}

// Real key presses go to the focused box. The car number is limited to 8 characters, and it sets
// the config file name to number + ".cfg" and marks the file as new in blue.
TEST_F(CFG_Editor_Form_Test, CarNumberBoxNamesTheFile)
{
    window->show();
    QApplication::setActiveWindow(window.get());
    Find<QTabWidget>("PageControl_QuorelGAS")->setCurrentIndex(Tab_Index(Tab_Id::Configuration));
    form->Select_Option(13);
    auto* box = Find<QLineEdit>("Edit_CFG_Car_Num");
    box->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);
    box->selectAll();
    QKeyEvent clear(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box, &clear);
    ASSERT_TRUE(box->text().isEmpty());
    for (QChar c : QStringLiteral("ABCDEFGHI")) {
        // Each event carries both the key code, found by offset from Key_A, and the text, because
        // the line edit inserts the text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.unicode() - 'A'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(box->text(), "ABCDEFGH") << "the ninth character is removed";
    EXPECT_EQ(context->App_Settings.CFG_File_Name, "ABCDEFGH.cfg");
    EXPECT_EQ(Find<QLabel>("Label_CFG_File_Status")->text(), "File : new");
    EXPECT_EQ(Find<QLabel>("Label_CFG_File_Status")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(Find("Edit_CFG_Owner_Name")->isEnabled());
    // Emptying the number disables the owner box and hides the file status.
    box->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box, &erase);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_FALSE(Find("Edit_CFG_Owner_Name")->isEnabled());
    EXPECT_TRUE(Find("Label_CFG_File_Status")->isHidden());
}

// While ST_Speed is 0, changing the mileage or the speed must leave ST_Set at 100, both in the
// record and in its spin box.
TEST_F(CFG_Editor_Form_Test, ServiceTimeSpeedZeroKeepsTheInterval)
{
    context->Config_Data.ST_Set = 100;
    context->Config_Data.ST_Speed = 0;
    Receive_Version(419);
    Type(Find<QSpinBox>("UpDown_CFG_ST_Mileage"), QStringLiteral("5000"));
    EXPECT_EQ(context->Config_Data.ST_Set, 100);
    Type(Find<QSpinBox>("UpDown_CFG_ST_Speed"), QStringLiteral("50"));
    EXPECT_EQ(context->Config_Data.ST_Set, 100);
    EXPECT_EQ(Find<QSpinBox>("UpDown_CFG_ST_Set")->value(), 100);
}

// The preview is (Press_Volt × C1 − C2 × 100) / 1000 / 100. C1 is stored ×1000, so typing "5"
// gives 5000.
TEST_F(CFG_Editor_Form_Test, PressurePreviewFollowsTheCoefficients)
{
    Receive_Version(419);
    context->Live_Data.Press_Volt = 300;
    auto* pressure = Find<QLineEdit>("Edit_CFG_Press_Bar");
    form->Show_Live();
    EXPECT_EQ(pressure->text(), QLocale::system().toString(
                                    (300 * context->Config_Data.MAP_Sensor_C1 - context->Config_Data.MAP_Sensor_C2 * 100) /
                                        1000 / 100.0,
                                    'f', 2))
        << "the live output with the stored coefficients";
    Type(Find<QSpinBox>("UpDown_CFG_MAP_Sensor_C1"), QStringLiteral("5"));
    EXPECT_EQ(pressure->text(),
              QLocale::system().toString((300 * 5000 - context->Config_Data.MAP_Sensor_C2 * 100) / 1000 / 100.0, 'f', 2));
    EXPECT_EQ(pressure->accessibleName(), pressure->text());
    Type(Find<QSpinBox>("UpDown_CFG_MAP_Sensor_C2"), QStringLiteral("-0.5"));
    // Worked example: (300 × 5000 − 500 × 100) / 1000 = 1450, and 1450 / 100.0 = 14.50.
    EXPECT_EQ(pressure->text(), QLocale::system().toString((300 * 5000 - 500 * 100) / 1000 / 100.0, 'f', 2));
}

// Both read-only boxes sit on their caption's row inside their group, take no focus, and on hover
// show their hint and highlight the caption in blue, like the editable rows.
TEST_F(CFG_Editor_Form_Test, LevelVoltageAndPressureAveragingHaveTheirRows)
{
    Receive_Version(419);
    struct Case
    {
        const char* group;
        const char* label;
        const char* caption;
        const char* hint;
        const char* box;
    };
    const Case cases[] = {
        {"GroupBox_CFG_Gas_Level_Sensor", "Label_CFG_Level_Current_Volt", "Sensor voltage", "Level_Current_Volt_Hint",
         "Edit_CFG_Level0"},
        {"GroupBox_CFG_Pressure_Sensor", "Label_CFG_Press_Aver_Freq", "Averaging", "Press_Aver_Freq_Hint",
         "Edit_CFG_Press_Aver_Freq"},
    };
    for (const Case& c : cases) {
        auto* label = Find<QLabel>(c.label);
        auto* box = Find<QLineEdit>(c.box);
        ASSERT_TRUE(label && box) << c.label;
        EXPECT_EQ(label->parentWidget(), Find(c.group)) << c.label;
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_EQ(label->accessibleName(), label->text()) << c.label;
        // The box on the caption's row, to its right; shown, not edited.
        EXPECT_EQ(box->parentWidget(), label->parentWidget()) << c.box;
        EXPECT_EQ(box->y(), label->y()) << c.box;
        EXPECT_GT(box->x(), label->geometry().right()) << c.box;
        EXPECT_TRUE(box->isReadOnly()) << c.box;
        EXPECT_EQ(box->focusPolicy(), Qt::NoFocus) << c.box;
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(box, &enter);
        EXPECT_EQ(Find<QLabel>("Label_CFG_Help")->text(), Text(QLatin1String(c.hint))) << c.box;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255)) << c.label;
    }
}

// The averaging period is only shown, never edited. A key press changes neither the box nor the
// record, and nothing is sent, even with immediate transmission on.
TEST_F(CFG_Editor_Form_Test, AveragingPeriodShowsTheRecordAndSendsNothing)
{
    context->Link.ECU_Connected = true;
    context->App_Settings.Transmit_Now = true;
    context->Config_Data.MAP_Sensor_Aver_Freq = 250;
    Receive_Version(419);
    auto* box = Find<QLineEdit>("Edit_CFG_Press_Aver_Freq");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "250");
    EXPECT_EQ(box->accessibleName(), "250");
    // Resetting to defaults and redrawing shows the default period of 100.
    Set_Config_Defaults(context->Config_Data, true, context->App_Settings.Name_Block_PIC);
    context->Config_Changed();
    EXPECT_EQ(box->text(), "100") << "the default period";
    EXPECT_EQ(box->accessibleName(), "100");

    QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(box, &press);
    EXPECT_EQ(box->text(), "100");
    EXPECT_EQ(context->Config_Data.MAP_Sensor_Aver_Freq, 100);
    clock.Advance(3000);
    EXPECT_EQ(context->Link.Pending_Request(), 0) << "kept in the file only";
}

// Choosing the software counter disables the voltage box and the level track bars but leaves the
// counter value enabled. Sensor type 0 enables the voltage box again.
TEST_F(CFG_Editor_Form_Test, LevelVoltageOnlyForSensorTypes)
{
    Receive_Version(419);
    auto* type = Find<QComboBox>("ComboBox_CFG_Level_Type");
    QWidget* volts = Find("Edit_CFG_Level0");
    EXPECT_TRUE(volts->isEnabled());
    const int software = type->findText(QStringLiteral("SOFTWARE"));
    ASSERT_GE(software, 0);
    type->setCurrentIndex(software);
    Q_EMIT type->activated(software);
    EXPECT_FALSE(volts->isEnabled()) << "the software counter has no voltage";
    EXPECT_FALSE(Find("TrackBar_CFG_Level1")->isEnabled());
    EXPECT_TRUE(Find("Edit_CFG_Level_Current")->isEnabled()) << "the counter itself still shows";
    type->setCurrentIndex(0);
    Q_EMIT type->activated(0);
    EXPECT_TRUE(volts->isEnabled());
}

// Version 0 and the versions that change captions are each shown in turn. Every unwrapped label
// and every button text must fit its width, and every group box must lie inside Panel_CFG_Options.
TEST_F(CFG_Editor_Form_Test, CaptionsFitAtDesignedSize)
{
    QWidget* page = Find("TabSheet_Configuration");
    QWidget* area = Find("Panel_CFG_Options");
    // Some captions follow the firmware version.
    for (int version : {0, 415, 416, 417, 419}) {
        Receive_Version(version);
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || label->wordWrap())
                continue;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << version << " " << label->objectName().toStdString();
            // Text that still starts with the object name's prefix means no text was found for
            // that caption.
            EXPECT_FALSE(label->text().startsWith("Label_")) << "no text for " << label->objectName().toStdString();
        }
    }
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
            << button->objectName().toStdString();
        EXPECT_FALSE(button->text().startsWith("Button_")) << button->objectName().toStdString();
    }
    for (QGroupBox* group : page->findChildren<QGroupBox*>()) {
        QRect in_area(group->mapTo(area, QPoint(0, 0)), group->size());
        EXPECT_TRUE(area->rect().contains(in_area)) << group->objectName().toStdString() << " "
                                                    << in_area.width() << "x" << in_area.height();
        EXPECT_FALSE(group->title().startsWith("GroupBox_")) << group->objectName().toStdString();
    }
}

// On hover, the control's hint goes to Label_CFG_Help and its label turns blue. Moving to another
// control restores the normal colour and keeps any font that scaling gave the label.
TEST_F(CFG_Editor_Form_Test, HoveringShowsTheHintAndHighlightsTheLabel)
{
    QWidget* spin = Find("UpDown_CFG_PG_RPM");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(spin, &enter);
    EXPECT_EQ(Find<QLabel>("Label_CFG_Help")->text(), Text("PG_RPM_Hint"));
    auto* label = Find<QLabel>("Label_CFG_PG_RPM");
    const QColor normal = Find<QLabel>("Label_CFG_PG_Delay")->palette().color(QPalette::WindowText);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The window scaling gives the highlighted label its font like any other.
    QFont scaled = label->font();
    scaled.setPointSize(scaled.pointSize() * 2);
    label->setFont(scaled);
    label->ensurePolished();
    EXPECT_EQ(label->font().pointSize(), scaled.pointSize());
    QApplication::sendEvent(Find("UpDown_CFG_PG_Delay"), &enter);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), normal);
    EXPECT_EQ(label->font().pointSize(), scaled.pointSize());
    EXPECT_EQ(Find<QLabel>("Label_CFG_PG_Delay")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

}   // namespace

namespace {

// Adds key handling, which needs a shown, active window with the configuration tab current.
class CFG_Editor_Keys_Test : public CFG_Editor_Form_Test
{
protected:
    // processEvents flushes pending show and focus events so that later focus checks see the
    // settled state.
    void Show_Tab(int option_row)
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        Find<QTabWidget>("PageControl_QuorelGAS")->setCurrentIndex(Tab_Index(Tab_Id::Configuration));
        form->Select_Option(option_row);
        QApplication::processEvents();
    }

    // sendEvent delivers the event straight to the target without focus routing. The events carry
    // no text, so they act as keys and not as typed characters.
    void Key(QWidget* target, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
};

// Up and Down on the window move the option selection by one row, and the list widget's current
// row follows it.
TEST_F(CFG_Editor_Keys_Test, UpAndDownScrollTheOptionList)
{
    Show_Tab(2);
    window->setFocus();
    Key(window.get(), Qt::Key_Down);
    EXPECT_EQ(form->Selected_Option(), 3);
    Key(window.get(), Qt::Key_Up);
    Key(window.get(), Qt::Key_Up);
    EXPECT_EQ(form->Selected_Option(), 1);
    EXPECT_EQ(Find<QListWidget>("ListBox_CFG_Options")->currentRow(), 1);
}

// A key typed into the car number box is inserted as text and must not trigger the Save hot key.
// The same key sent to the window saves once.
TEST_F(CFG_Editor_Keys_Test, KeysTypedIntoTheCarNumberAreNoHotKeys)
{
    int saved = 0;
    Replace_Owner(window->Page<Configuration_Page>()->Commands.Save, [&saved]() { ++saved; });
    Show_Tab(13);
    auto* box = Find<QLineEdit>("Edit_CFG_Car_Num");
    box->clear();
    box->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("S"));
    QApplication::sendEvent(box, &press);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(box->text(), "S");
    window->setFocus();
    QApplication::processEvents();
    Key(window.get(), Qt::Key_S);
    EXPECT_EQ(saved, 1) << "the same key saves on the tab itself";
}

// Return and the arrow keys move focus between the car boxes, while the option list keeps row 13.
// setText does not emit textEdited, so it is emitted by hand, and a car number must be present for
// the car boxes to be enabled.
TEST_F(CFG_Editor_Keys_Test, ReturnAndArrowsMoveThroughTheCarBoxes)
{
    Show_Tab(13);
    Find<QLineEdit>("Edit_CFG_Car_Num")->setText("AB1");
    Q_EMIT Find<QLineEdit>("Edit_CFG_Car_Num")->textEdited("AB1");
    auto* model = Find<QLineEdit>("Edit_CFG_Car_Model");
    model->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), model);
    Key(model, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Find("Edit_CFG_Car_Engine"));
    Key(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), Find("Edit_CFG_Car_Date_Mounting_set"));
    Key(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), Find("Edit_CFG_Car_Engine"));
    EXPECT_EQ(form->Selected_Option(), 13) << "the option list stays while a car box has the focus";
}

}   // namespace
