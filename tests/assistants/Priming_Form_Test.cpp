/*
 * Drives the priming-time dialog through the real main window and its widgets. A checkable button
 * opens and closes TForm_TMP. The dialog shows six spin boxes for PG_PrimingTime_1 to 6,
 * highlights the band of the current AUX-1 temperature, and mirrors that band's time in
 * UpDown_CFG_PG_PrimingTime. An invalid sensor closes the dialog and disables the AUX-1 controls.
 * Settle runs queued events and moves the simulated clock between steps, so each state change is
 * seen by the widgets.
 */
#include "link/Connect_Rig.h"

#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "assistants/Quorel_Priming.h"
#include "assistants/Quorel_Priming_Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Test rig that owns the main window, built on a Connect_Rig whose settings text turns full screen
// off.
struct Priming_Window : Connect_Rig
{
    std::unique_ptr<TForm_QuorelGAS> window;

    Priming_Window() : Connect_Rig({}, "Full_Screen False\r\n")
    {
        window = std::make_unique<TForm_QuorelGAS>(*context);
        // Create_Dialogs must run before Dialog() can find TForm_TMP.
        window->Create_Dialogs();
        window->show();
        QApplication::setActiveWindow(window.get());
        Settle();
    }
    // Releases the window in the destructor body, ahead of the Connect_Rig base that holds the
    // context the window was built from.
    ~Priming_Window() { window.reset(); }

    // Five rounds of event processing with 10 ms of simulated time each, 50 ms in all.
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            clock.Advance(10);
        }
    }
    QDialog* Dialog() const { return window->Dialogs()->Dialog("TForm_TMP"); }
    // Looks in the main window first, then in the dialog, so one call finds widgets of either.
    template <class T = QWidget> T* Find(const QString& name) const
    {
        if (T* found = window->findChild<T*>(name))
            return found;
        return Dialog()->findChild<T*>(name);
    }
};

} // namespace

TEST(Priming_Form, Toggle_Opens_The_Bands_And_Highlights_The_Temperature)
{
    Priming_Window rig;
    Quorel_Program& program = *rig.context;
    const int values[] = {240, 210, 120, 40, 16, 10};
    for (int band = 1; band <= 6; ++band)
        program.Config_Data.*Priming_Field(band) = values[band - 1];
    auto* button = rig.Find<QPushButton>("Button_CFG_PG_PrimingTime");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << "the sensor is valid";
    ASSERT_NE(qobject_cast<TForm_TMP*>(rig.Dialog()), nullptr);

    // One click both opens the dialog and leaves the toggle checked.
    button->click();
    rig.Settle();
    ASSERT_TRUE(rig.Dialog()->isVisible());
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(rig.Dialog()->windowTitle(), "Priming time setting");
    EXPECT_EQ(rig.Find<QLabel>("Label_TMP_Cap2")->text(), "Priming time, sec");
    EXPECT_EQ(rig.Find<QLabel>("Panel_TMP_3")->text(), "0 .. 20");
    for (int band = 1; band <= 6; ++band)
        EXPECT_EQ(rig.Find<QSpinBox>(QString("SpinEdit_TMP_Time_%1").arg(band))->value(), values[band - 1]);

    // A decode at 30.5 °C: band 4 is yellow, the page shows its time.
    program.Live_Data.TempAUX1 = 305;
    // A pumping counter of 0 makes the page follow the temperature band, not a measured time.
    program.Priming.Refresh_Priming_Display(0);
    rig.Settle();
    auto* spin4 = rig.Find<QSpinBox>("SpinEdit_TMP_Time_4");
    EXPECT_TRUE(spin4->property("highlighted").toBool());
    EXPECT_EQ(spin4->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_FALSE(rig.Find<QSpinBox>("SpinEdit_TMP_Time_3")->property("highlighted").toBool());
    // The single time control mirrors band 4's 40 s.
    EXPECT_EQ(rig.Find<QSpinBox>("UpDown_CFG_PG_PrimingTime")->value(), 40);

    // Stepped, never typed: 40 to 42.
    spin4->stepUp();
    // The step goes straight into the configuration and the single control, with no edit to
    // finish.
    EXPECT_EQ(program.Config_Data.PG_PrimingTime_4, 42);
    EXPECT_EQ(rig.Find<QSpinBox>("UpDown_CFG_PG_PrimingTime")->value(), 42);

    // The toggle raised closes it; Escape does as well.
    button->click();
    rig.Settle();
    EXPECT_FALSE(rig.Dialog()->isVisible());
    EXPECT_FALSE(button->isChecked());
    button->click();
    rig.Settle();
    ASSERT_TRUE(program.Priming.Is_Open());
    // Escape sent to the dialog must close it, clear Is_Open and uncheck the toggle, just as a
    // second click does.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(rig.Dialog(), &escape);
    rig.Settle();
    EXPECT_FALSE(rig.Dialog()->isVisible());
    EXPECT_FALSE(program.Priming.Is_Open());
    EXPECT_FALSE(button->isChecked());
}

TEST(Priming_Form, An_Invalid_Sensor_Closes_The_Dialog_And_Frees_The_Single_Time)
{
    Priming_Window rig;
    Quorel_Program& program = *rig.context;
    program.Config_Data.PG_PrimingTime = 30;
    auto* button = rig.Find<QPushButton>("Button_CFG_PG_PrimingTime");
    button->click();
    rig.Settle();
    ASSERT_TRUE(rig.Dialog()->isVisible());
    auto* aux1 = rig.Find<QCheckBox>("CheckBox_OSC_TempAUX1");
    ASSERT_NE(aux1, nullptr);
    // AUX-1 is checked first so that its unchecking by the invalid sensor can be seen.
    if (!aux1->isChecked())
        aux1->click();
    ASSERT_TRUE(aux1->isChecked());
    // A non-zero Errors makes the sensor invalid, and Temperature_Controls_Refresh applies that
    // state to the controls.
    program.Live_Data.Errors = 1;
    program.Priming.Temperature_Controls_Refresh();
    rig.Settle();
    EXPECT_FALSE(rig.Dialog()->isVisible());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(button->isEnabled());
    auto* single = rig.Find<QSpinBox>("UpDown_CFG_PG_PrimingTime");
    EXPECT_TRUE(single->isEnabled());
    EXPECT_EQ(single->value(), 30);
    // With no sensor, even a measured pumping time leaves the single value as the user set it.
    EXPECT_EQ(program.Priming.Refresh_Priming_Display(18), std::nullopt);
    // The oscilloscope's AUX-1 channel goes with the sensor.
    EXPECT_FALSE(aux1->isChecked());
    EXPECT_FALSE(program.Scope.View()[3]);
    EXPECT_FALSE(aux1->isEnabled());
    EXPECT_FALSE(rig.Find("Edit_OSC_TempAUX1")->isEnabled());

    // Once the sensor is valid again, the dialog toggle and AUX-1 come back and the single time
    // control is locked once more.
    program.Live_Data.Errors = 0;
    program.Priming.Temperature_Controls_Refresh();
    rig.Settle();
    EXPECT_TRUE(aux1->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(single->isEnabled());
}
