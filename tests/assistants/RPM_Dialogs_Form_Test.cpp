/*
 * Drives the RPM scaler and diagnostics dialogs inside the full main window, with the simulated
 * ECU on a virtual line and a virtual clock, so that clicks, dialog visibility and the ECU's
 * stored prescaler and threshold are checked together. The fixture builds the rig first, then the
 * window on the rig's context, and shapes the ECU's RPM signal before the dialogs are created.
 * Tests open a dialog, connect, start a search or sweep with Button_RPM_StartStop and advance the
 * clock until the assistant is no longer busy. The RPM_Assistants receive hook is expected to be
 * active only while one of these dialogs is open.
 */
#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "assistants/Quorel_RPM_Assistants.h"
#include "assistants/Quorel_RPM_Form.h"
#include "assistants/Quorel_RPM_Scaler_Form.h"
#include "language/Quorel_Text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "link/Connect_Rig.h"

#include <memory>

namespace {

// The main window on a virtual line with the simulated ECU; the ECU's RPM
// signal wants 1:2 and counts between 1.00 and 12.00 V.
class RPM_Dialogs_Test : public ::testing::Test
{
protected:
    // The window takes the rig's context by reference, so rig must be declared above window:
    // members are built in declaration order, not in initializer-list order.
    RPM_Dialogs_Test() : window(std::make_unique<TForm_QuorelGAS>(*rig.context))
    {
        // Noise and Amplitude use the same hundredths of a volt that the threshold box shows (400
        // reads "4.00"), which gives the 1.00 and 12.00 V bounds named above.
        Sim_RPM_Config signal;
        signal.Pulses_Per_Event = 2;
        signal.Noise = 100;
        signal.Amplitude = 1200;
        rig.ecu->RPM_Signal().Config = signal;
        window->Create_Dialogs();
    }
    // Resetting in the body ends the window before any member is destroyed, while the rig and its
    // context still exist.
    ~RPM_Dialogs_Test() override { window.reset(); }

    // Returns false at once when the link does not come up; otherwise it runs the clock over the
    // configuration read and reports whether the ECU counts as connected afterwards.
    bool Connect()
    {
        if (!rig.Connect())
            return false;
        rig.clock.Advance(8000);   // the configuration read
        return rig.context->Link.ECU_Connected;
    }

    // Looks up a dialog by its class name among those made by Create_Dialogs; callers cast or
    // null-check the result.
    QDialog* Dialog(const char* name) { return window->Dialogs()->Dialog(name); }
    // A missing control records a non-fatal failure naming it and still returns null, so a caller
    // that dereferences the result must assert it first.
    template <typename T> T* Find(QWidget* in, const char* name)
    {
        T* control = in->findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // True when the assistant stops being busy within 600'000 ms of virtual time; false means the
    // run was still going at the limit.
    bool Run_To_End()
    {
        return rig.clock.Advance_Until([this]() { return !rig.context->RPM_Assistant.Busy(); }, 600'000);
    }

    // The second argument is extra settings text for the rig, given in the same line form as the
    // other settings texts in these tests.
    Connect_Rig rig{{}, "RPM_Change_Time 0\r\n"};
    std::unique_ptr<TForm_QuorelGAS> window;
};

TEST_F(RPM_Dialogs_Test, ConfigurationButtonsOpenTheRealDialogs)
{
    // Both dialogs exist, hidden, as soon as Create_Dialogs has run, before any connection.
    auto* scaler = qobject_cast<TForm_RPM_Scaler*>(Dialog("TForm_RPM_Scaler"));
    auto* diagnostics = qobject_cast<TForm_RPM*>(Dialog("TForm_RPM"));
    ASSERT_NE(scaler, nullptr);
    ASSERT_NE(diagnostics, nullptr);
    EXPECT_FALSE(scaler->isVisible());
    EXPECT_EQ(scaler->windowTitle(), Menu_Text("Form_RPM_Scaler"));
    EXPECT_EQ(diagnostics->windowTitle(), Menu_Text("Form_RPM"));

    ASSERT_TRUE(Connect());
    window->show();
    auto* scaler_button = Find<QPushButton>(window.get(), "Button_CFG_RPM_Scaler");
    ASSERT_NE(scaler_button, nullptr);
    scaler_button->click();
    EXPECT_TRUE(scaler->isVisible());
    // Calling reject through the QDialog pointer dismisses the scaler; it must end up hidden.
    static_cast<QDialog*>(scaler)->reject();
    EXPECT_FALSE(scaler->isVisible());

    auto* set_button = Find<QPushButton>(window.get(), "Button_CFG_RPM_set");
    ASSERT_NE(set_button, nullptr);
    ASSERT_TRUE(set_button->isEnabled());
    // "Set" is down while the dialog is open, however the dialog closes.
    ASSERT_TRUE(set_button->isCheckable());
    // The first click opens the diagnostics, checks Set and turns the RPM_Assistants receive hook
    // on; the second click undoes all three.
    set_button->click();
    EXPECT_TRUE(diagnostics->isVisible());
    EXPECT_TRUE(set_button->isChecked());
    EXPECT_TRUE(rig.context->Link.Frames.After_Receive.Active(Receive_Hook::RPM_Assistants));
    set_button->click();
    EXPECT_FALSE(diagnostics->isVisible());
    EXPECT_FALSE(set_button->isChecked());
    EXPECT_FALSE(rig.context->Link.Frames.After_Receive.Active(Receive_Hook::RPM_Assistants));
    // In the third round the dialog itself is closed rather than the button, and Set and the hook
    // must still be released.
    set_button->click();
    ASSERT_TRUE(set_button->isChecked());
    static_cast<QDialog*>(diagnostics)->reject();
    EXPECT_FALSE(diagnostics->isVisible());
    EXPECT_FALSE(set_button->isChecked());
    EXPECT_FALSE(rig.context->Link.Frames.After_Receive.Active(Receive_Hook::RPM_Assistants));
}

// While a search or a sweep runs, its dialog has no close icon and the main
// window's pages take no input; both come back when the run ends.
TEST_F(RPM_Dialogs_Test, ARunHidesTheCloseIconAndHoldsThePages)
{
    ASSERT_TRUE(Connect());
    window->show();
    auto* pages = Find<QTabWidget>(window.get(), "PageControl_QuorelGAS");
    ASSERT_NE(pages, nullptr);
    // The same checks run for both dialogs; each is opened by its own helper, and TForm_RPM is
    // told apart by qobject_cast.
    for (const char* name : {"TForm_RPM_Scaler", "TForm_RPM"}) {
        SCOPED_TRACE(name);
        QDialog* dialog = Dialog(name);
        if (qobject_cast<TForm_RPM*>(dialog))
            Toggle_RPM_Diagnostics(dialog, nullptr);
        else
            Open_RPM_Scaler(dialog);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // Starting a run drops Qt::WindowCloseButtonHint and disables the page control; both
        // return once Run_To_End succeeds.
        Find<QPushButton>(dialog, "Button_RPM_StartStop")->click();
        ASSERT_TRUE(rig.context->RPM_Assistant.Busy());
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open while its close icon goes";
        EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(pages->isEnabled());
        EXPECT_TRUE(rig.context->Link.Frames.After_Receive.Active(Receive_Hook::RPM_Assistants));
        ASSERT_TRUE(Run_To_End());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_TRUE(pages->isEnabled());
        // The hook stays active after the run ends, until the dialog itself is rejected.
        dialog->reject();
        EXPECT_FALSE(rig.context->Link.Frames.After_Receive.Active(Receive_Hook::RPM_Assistants));
    }
}

TEST_F(RPM_Dialogs_Test, ScalerDialogRunsTheSearchAndShowsItsResult)
{
    QDialog* scaler = Dialog("TForm_RPM_Scaler");
    Open_RPM_Scaler(scaler);
    auto* start = Find<QPushButton>(scaler, "Button_RPM_StartStop");
    auto* comment = Find<QLabel>(scaler, "Label_RPM_Comments");
    ASSERT_TRUE(start && comment);
    // Before any run the comment label holds the pre-start text.
    EXPECT_EQ(comment->text(), Text("Label_RPM_Comment_Set_PreStart"));
    for (const char* name : {"Label_RPM_RPM", "Label_RPM_Scaler", "Label_RPM_Sensitiv"}) {
        auto* label = Find<QLabel>(scaler, name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), Text(name));
        // Each caption doubles as the label's accessible name.
        EXPECT_EQ(label->accessibleName(), label->text());
    }
    // Without the ECU the button queues nothing.
    start->click();
    // With nothing queued, the button stays unchecked and keeps its Start caption.
    EXPECT_FALSE(start->isChecked());
    EXPECT_EQ(start->text(), Text("Start"));

    ASSERT_TRUE(Connect());
    // Once connected, the same click checks the button, relabels it Stop and shows the busy
    // picture.
    start->click();
    EXPECT_TRUE(start->isChecked());
    EXPECT_EQ(start->text(), Text("Stop"));
    EXPECT_TRUE(Find<QLabel>(scaler, "Image_RPM_Scaler_Time")->isVisibleTo(scaler));
    // Every receive event turns the busy picture and shows the speed.
    auto* busy = Find<QLabel>(scaler, "Image_RPM_Scaler_Time");
    // The text sampled after 1500 ms must differ after another 300 ms, so the picture moves with
    // traffic and is not set only once.
    rig.clock.Advance(1500);
    const QString turned = busy->text();
    rig.clock.Advance(300);
    EXPECT_NE(busy->text(), turned);

    ASSERT_TRUE(Run_To_End());
    EXPECT_FALSE(start->isChecked());
    EXPECT_EQ(start->text(), Text("Start"));
    EXPECT_EQ(start->accessibleName(), start->text());
    EXPECT_FALSE(busy->isVisibleTo(scaler));
    // A finished search leaves the Good comment, the found 1:2 in Label_RPM_Scaler_Data, a green
    // panel and prescaler 2 in the ECU store, matching Pulses_Per_Event in the fixture.
    EXPECT_EQ(comment->text(), Text("Label_RPM_Comment_Set_Good"));
    EXPECT_EQ(comment->accessibleName(), comment->text());
    EXPECT_EQ(Find<QLabel>(scaler, "Label_RPM_Scaler_Data")->text(), "1:2");
    EXPECT_TRUE(Find<QLabel>(scaler, "Panel_RPM_Comments")->styleSheet().contains("00ff00"));
    EXPECT_EQ(Sim_RPM_Signal::Prescaler(rig.ecu->Store()), 2);
}

TEST_F(RPM_Dialogs_Test, DiagnosticsDialogSweepsAndTakesHandChanges)
{
    QDialog* dialog = Dialog("TForm_RPM");
    Toggle_RPM_Diagnostics(dialog, nullptr);
    ASSERT_TRUE(Connect());
    // Edit_RPM_Sensitiv is a line edit of its own beside the threshold spin box; the source list
    // has six entries and the timer tops out at 60.
    auto* threshold = Find<QSpinBox>(dialog, "UpDown_RPM_Sensitiv");
    auto* source = Find<QComboBox>(dialog, "ComboBox_RPM_Source");
    auto* timer = Find<QSpinBox>(dialog, "UpDown_RPM_Timer");
    ASSERT_TRUE(threshold && source && timer);
    EXPECT_NE(dialog->findChild<QLineEdit*>("Edit_RPM_Sensitiv"), nullptr);
    EXPECT_EQ(source->count(), 6);
    EXPECT_EQ(timer->maximum(), 60);

    // The step rule of the threshold box.
    const struct
    {
        int from, steps, to;
    } steps[] = {{300, 1, 350}, {300, -1, 290}, {290, 1, 300}, {350, -1, 300}, {10, -1, 10}, {2000, 1, 2000}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.from);
        threshold->setValue(s.from);
        threshold->stepBy(s.steps);
        EXPECT_EQ(threshold->value(), s.to);
        EXPECT_EQ(rig.context->Config_Data.RPM_Sensitiv, s.to);
    }
    // The ECU store follows within 5000 ms, so the new threshold reaches the ECU over the link
    // rather than at once.
    threshold->setValue(400);
    EXPECT_EQ(threshold->text(), "4.00");
    ASSERT_TRUE(rig.clock.Advance_Until([this]() { return Sim_RPM_Signal::Threshold(rig.ecu->Store()) == 400; }, 5000));
    // setCurrentIndex alone emits no activated signal, so the test emits it to act as a user's
    // choice; index 3 is the 1:4 entry.
    source->setCurrentIndex(3);
    Q_EMIT source->activated(3);
    EXPECT_EQ(rig.context->Config_Data.RPM_Divider, "1:4");
    ASSERT_TRUE(rig.clock.Advance_Until([this]() { return Sim_RPM_Signal::Prescaler(rig.ecu->Store()) == 4; }, 5000));

    auto* start = Find<QPushButton>(dialog, "Button_RPM_StartStop");
    // The source list is locked during the sweep and freed when the run ends.
    start->click();
    EXPECT_FALSE(source->isEnabled());
    EXPECT_EQ(start->text(), Text("Stop"));
    ASSERT_TRUE(Run_To_End());
    EXPECT_TRUE(source->isEnabled());
    EXPECT_EQ(start->text(), Text("Start"));
    const RPM_Sweep_Chart& chart = rig.context->RPM_Assistant.Chart();
    // A complete sweep leaves Current equal to Samples.
    EXPECT_EQ(chart.Current(), RPM_Sweep_Chart::Samples);
    EXPECT_GT(chart.Sample(20), 0);    // 2.00 V counts
    EXPECT_EQ(chart.Sample(5), 0);     // 0.50 V is in the noise
    EXPECT_EQ(threshold->value(), 400) << "the Configuration page's threshold is back";
    auto* image = Find<QWidget>(dialog, "Image_RPM");
    ASSERT_NE(image, nullptr);
    // The chart widget must render to a non-null pixmap.
    EXPECT_FALSE(image->grab().isNull());
}

}   // namespace
