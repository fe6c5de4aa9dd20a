/*
 * Opens the step-by-step wizard dialog inside the whole main window and checks how it holds the
 * window, which page it shows, and how its fields forward to the Configuration page controls and
 * back. Wizard_Window builds the dialogs on top of Window_Rig and keeps the TForm_SBS, and
 * Shown_Page picks the page group box the wizard currently shows.
 */
#include "app/Window_Rig.h"

#include "app/Quorel_Dialog_Shells_Form.h"
#include "assistants/Quorel_Wizard_Form.h"
#include "language/Quorel_Text.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

struct Wizard_Window : Window_Rig
{
    // Stays null if Create_Dialogs made no TForm_SBS; the first test asserts it is set.
    TForm_SBS* form = nullptr;
    Wizard_Window()
    {
        window->Create_Dialogs();
        form = qobject_cast<TForm_SBS*>(window->Dialogs()->Dialog("TForm_SBS"));
    }
    template <class T = QWidget> T* In_Wizard(const char* name) const { return form->findChild<T*>(name); }
    QGroupBox* Shown_Page() const
    {
        // Only direct children of Panel_SBS count, and the first one visible relative to the form
        // is returned.
        for (QGroupBox* page : form->findChildren<QGroupBox*>())
            if (page->parentWidget()->objectName() == "Panel_SBS" && page->isVisibleTo(form))
                return page;
        return nullptr;
    }
};

// "Step by step" opens the wizard and the main window takes no input until
// it closes; with the ECU connected and the engine running it opens on the
// car page.
TEST(Wizard_Form, OpensOverADisabledMainWindowOnTheCarPage)
{
    Wizard_Window rig;
    ASSERT_NE(rig.form, nullptr);
    ASSERT_TRUE(rig.Connect());
    // 3000 ms gives the status reads time to report a running engine, which makes the wizard open
    // on the car page.
    rig.clock.Advance(3000);
    auto* open = rig.Find<QPushButton>("Button_Step_by_Step");
    ASSERT_NE(open, nullptr);
    open->click();
    rig.Settle();
    ASSERT_TRUE(rig.form->isVisible());
    EXPECT_EQ(rig.form->windowTitle(), Menu_Text("Form_SBS"));
    // The central widget stays disabled while the wizard is open and is enabled again once Cancel
    // closes it.
    EXPECT_FALSE(rig.window->centralWidget()->isEnabled());
    ASSERT_NE(rig.Shown_Page(), nullptr);
    EXPECT_EQ(rig.Shown_Page()->objectName(), "GroupBox_SBS_Car");
    auto* back = rig.In_Wizard<QPushButton>("Button_SBS_Back");
    auto* next = rig.In_Wizard<QPushButton>("Button_SBS_Next");
    // Back carries "< " before its text and Next carries " >" after it; on the first page shown,
    // Back is off.
    EXPECT_EQ(back->text(), "< " + Text("Back"));
    EXPECT_EQ(next->accessibleName(), Text("Next") + " >");
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(next->isEnabled());

    rig.In_Wizard<QPushButton>("Button_SBS_Cancel")->click();
    rig.Settle();
    EXPECT_FALSE(rig.form->isVisible());
    EXPECT_TRUE(rig.window->centralWidget()->isEnabled());
}

// Each field writes its Configuration page control, whose own rules apply,
// and shows what the page made of it.
TEST(Wizard_Form, FieldsMirrorTheConfigurationPage)
{
    Wizard_Window rig;
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(3000);
    Open_Step_Wizard(rig.form);
    rig.Settle();

    auto* car = rig.In_Wizard<QLineEdit>("Edit_SBS_Car_Num");
    auto* model = rig.In_Wizard<QLineEdit>("Edit_SBS_Car_Model");
    ASSERT_TRUE(car && model);
    // Clearing the car number disables the model field.
    car->setText("");
    Q_EMIT car->textEdited("");
    EXPECT_FALSE(model->isEnabled()) << "no car number, no car data";
    car->setFocus();
    // Characters go in one at a time through insert, and textEdited is then emitted once with the
    // whole text.
    for (const char c : QByteArray("ab123"))
        car->insert(QString(QChar(c)));
    Q_EMIT car->textEdited(car->text());
    auto* page_car = rig.Find<QLineEdit>("Edit_CFG_Car_Num");
    ASSERT_NE(page_car, nullptr);
    EXPECT_EQ(page_car->text(), car->text());
    // The car number also names the configuration file, with ".cfg" appended.
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, car->text() + ".cfg");
    EXPECT_TRUE(model->isEnabled());
    model->setText("Estate 1.6");
    Q_EMIT model->textEdited(model->text());
    EXPECT_EQ(rig.context->Config_Data.Car_Model, "Estate 1.6");

    // The injector number steps as the page's does, within its range.
    auto* number = rig.In_Wizard<QSpinBox>("UpDown_SBS_Inject_Num");
    auto* page_number = rig.Find<QSpinBox>("UpDown_CFG_Inject_Num");
    ASSERT_TRUE(number && page_number);
    page_number->setValue(3);
    // Wizard_Load_Fields reads the page values back into the wizard, so the field shows 3 without
    // being edited.
    rig.form->Wizard_Load_Fields();
    ASSERT_EQ(number->value(), 3);
    EXPECT_EQ(number->maximum(), page_number->maximum());
    // A step on the wizard box moves the page box, and the wizard then shows the page's value.
    number->stepBy(1);
    EXPECT_EQ(page_number->value(), 4);
    EXPECT_EQ(number->value(), 4);
    EXPECT_EQ(number->text(), page_number->text());
    number->stepBy(-2);
    EXPECT_EQ(number->value(), 2);
    EXPECT_EQ(rig.context->Config_Data.Inject_Num, page_number->value());
}

TEST(Wizard_Form, ButtonFollowsBothThePasswordAndAnAutoCalibrationRun)
{
    // Enabled only while the configuration is open and no run goes on,
    // whichever of the two changes last.
    Wizard_Window rig;
    auto* button = rig.Find<QPushButton>("Button_Step_by_Step");
    ASSERT_NE(button, nullptr);
    Password_Control& password = rig.context->Password;
    Auto_Calibration& acb = rig.context->ACB;
    EXPECT_TRUE(button->isEnabled());

    // Access is switched off first; a run that starts and ends in the meantime must not enable the
    // button again, and only restoring access does.
    password.Configuration_Access = false;
    Q_EMIT password.Access_Applied(false);
    EXPECT_FALSE(button->isEnabled());
    Q_EMIT acb.Run_Changed(true);
    Q_EMIT acb.Run_Changed(false);
    EXPECT_FALSE(button->isEnabled()) << "a run's end does not open a locked configuration";

    password.Configuration_Access = true;
    Q_EMIT password.Access_Applied(true);
    EXPECT_TRUE(button->isEnabled());
}

} // namespace
