/*
 * Exercises the test-drive dialog as the program builds it, over a virtual clock and serial port,
 * with a plain widget as its owner. Each case finds child controls by object name and drives them
 * with label clicks, spin-box edits, button clicks and decoded live-data answers. It then checks
 * captions, accessible names, enabled states and palette colours against the Test_Drive state
 * reached through form->Drive. Time moves only when clock.Advance is called, so tick counts and
 * the seconds shown come out exact.
 */
#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "app/Quorel_Program.h"
#include "language/Quorel_Apply_Texts.h"
#include "link/Quorel_Serial_Virtual.h"
#include "scope/Quorel_Test_Drive_Form.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "Language_Fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// The program's records and link, with the dialog made as the program makes
// it, over a main window stand-in.
class Test_Drive_Form_Test : public Language_Fixture
{
protected:
    void SetUp() override
    {
        Language_Fixture::SetUp();
        // The port and the program share the fixture clock, so advancing it is what makes the
        // dialog's timer tick in these tests.
        auto port = std::make_unique<Virtual_Serial_Port>(clock);
        program = std::make_unique<Quorel_Program>(clock, std::move(port), program_.path(), "QuorelGAS");
        owner = std::make_unique<QWidget>();
        dialog = Make_Dialog(*program, "TForm_QG_Drive", owner.get());
        // qobject_cast gives null if the named dialog is not a TForm_QG_Drive, so the tests that
        // use form assert it first.
        form = qobject_cast<TForm_QG_Drive*>(dialog);
    }
    void TearDown() override
    {
        // The dialog is a child of owner, so resetting owner first destroys it before the program
        // it was made from; dialog and form dangle after this.
        owner.reset();
        program.reset();
        Language_Fixture::TearDown();
    }

    // EXPECT_NE only records a failure that names the control and still returns null, leaving each
    // caller to decide whether to stop.
    template <typename T> T* Find(const char* name)
    {
        T* control = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // A live-data answer with the engine period for rpm, decoded after ms.
    void Live_Sample(int rpm, qint64 ms = 200)
    {
        // The clock moves first, so the sample lands ms after the previous one; the drive times
        // its runs between sample times.
        clock.Advance(ms);
        std::array<quint8, 71> answer{};
        // A zero rpm gives period 0 instead of dividing by zero. For 2400 rpm the period is 12500,
        // stored low byte first: 212 in byte 44 and 48 in byte 45, with every other byte left
        // zero.
        const int period = rpm ? 30000000 / rpm : 0;
        answer[44] = quint8(period & 0xFF);
        answer[45] = quint8(period >> 8);
        program->Monitor.Live.Decode_Live_Data(answer);
    }

    void Click_Label(QLabel* label)
    {
        // Press and release go straight to the label through sendEvent, so the click is handled
        // before this returns; the release carries NoButton because no button stays held.
        const QPointF at(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(label, &press);
        QApplication::sendEvent(label, &release);
    }

    // The panel's background is the Window role of its palette, which the drive state recolours.
    static QColor Panel_Colour(const QWidget* panel) { return panel->palette().color(QPalette::Window); }

    Virtual_Clock clock;
    std::unique_ptr<Quorel_Program> program;
    std::unique_ptr<QWidget> owner;
    QDialog* dialog = nullptr;
    TForm_QG_Drive* form = nullptr;
};

TEST_F(Test_Drive_Form_Test, Made_Hidden_And_Opened_On_Demand)
{
    ASSERT_NE(form, nullptr) << "the program makes the real dialog";
    EXPECT_EQ(dialog->parent(), owner.get());
    EXPECT_TRUE(dialog->isHidden());

    // Open_Test_Drive ignores a dialog that is not the test-drive form, so the bare QDialog is
    // never shown.
    QDialog shell;
    Open_Test_Drive(&shell);
    EXPECT_FALSE(shell.isVisible()) << "a plain shell stays shut";

    Open_Test_Drive(dialog);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(form->Drive.Is_Open());
    EXPECT_EQ(dialog->windowTitle(), "Test drive");
    EXPECT_EQ(dialog->accessibleName(), "Test drive");
    // Each caption must also be the label's accessible name, and the two read-outs start at 0
    // before any sample.
    const std::pair<const char*, const char*> captions[] = {
        {"Label_Drive_Time", "Dispersal time (sec)"}, {"Label_Drive_Speed", "Speed (Km/h)"},
        {"Label_Drive_RPM", "R.P.M."},                {"Label_Drive_From", "From"},
        {"Label_Drive_To", "To"},                     {"Label_Drive_Set_Right", "-------------------->"},
        {"Label_Drive_Set_Up1", "|"},                 {"Label_Drive_Set_Up2", "^"},
        {"Label_Drive_RPM_Current", "0"},             {"Label_Drive_Current_Time", "0"},
    };
    for (const auto& [name, text] : captions) {
        auto* label = Find<QLabel>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), text) << name;
        EXPECT_EQ(label->accessibleName(), text) << name;
    }
    EXPECT_EQ(Find<QPushButton>("Button_Drive_Set")->text(), "Set");
    EXPECT_EQ(Find<QRadioButton>("RadioButton_Drive_RPM")->accessibleName(), "R.P.M.");
    EXPECT_EQ(Find<QSpinBox>("SpinEdit_Drive_Speed_To")->accessibleName(), "Speed (Km/h) To");

    // Closing the window is enough to close the drive state; no separate call is made.
    dialog->close();
    EXPECT_FALSE(form->Drive.Is_Open());
}

TEST_F(Test_Drive_Form_Test, The_Main_Window_Makes_It_In_Its_Place_Among_The_Dialogs)
{
    // The main window builds its own dialogs over the program; the test-drive form is the fourth
    // in the list and can be found again by its object name.
    TForm_QuorelGAS window(*program);
    window.Create_Dialogs();
    const auto& all = window.Dialogs()->All();
    ASSERT_EQ(all[3]->objectName(), "TForm_QG_Drive");
    auto* drive = qobject_cast<TForm_QG_Drive*>(all[3]);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(window.Dialogs()->Dialog("TForm_QG_Drive"), drive);
    EXPECT_TRUE(drive->isHidden());
    EXPECT_FALSE(drive->Drive.Is_Open());
    EXPECT_EQ(drive->windowTitle(), "Test drive");

    Open_Test_Drive(window.Dialogs()->Dialog("TForm_QG_Drive"));
    EXPECT_TRUE(drive->isVisible());
    EXPECT_TRUE(drive->Drive.Is_Open());
}

TEST_F(Test_Drive_Form_Test, Set_Hint_Only_While_Hints_Are_On)
{
    ASSERT_NE(form, nullptr);
    auto* set = Find<QPushButton>("Button_Drive_Set");
    // The tooltip is the translated hint passed through Wrap_Hint; stripping the newlines gives
    // back the sentence, so the wrapping only inserts line breaks.
    EXPECT_EQ(set->toolTip(), Wrap_Hint(Text("Button_Drive_Set_Hint")));
    EXPECT_EQ(set->toolTip().remove(QLatin1Char('\n')),
              "For the coordination of R.P.M and speed press this button at achievement specified above speeds");
    // Turning hints off empties the tooltip, and turning them on restores it.
    Set_Show_Hint(false);
    EXPECT_TRUE(set->toolTip().isEmpty());
    Set_Show_Hint(true);
    EXPECT_FALSE(set->toolTip().isEmpty());
}

TEST_F(Test_Drive_Form_Test, Controls_Follow_The_State)
{
    ASSERT_NE(form, nullptr);
    form->Open();
    auto* rpm_mode = Find<QRadioButton>("RadioButton_Drive_RPM");
    auto* speed_mode = Find<QRadioButton>("RadioButton_Drive_Speed");
    auto* rpm_from = Find<QSpinBox>("SpinEdit_Drive_RPM_From");
    auto* rpm_to = Find<QSpinBox>("SpinEdit_Drive_RPM_To");
    auto* speed_from = Find<QSpinBox>("SpinEdit_Drive_Speed_From");
    auto* speed_to = Find<QSpinBox>("SpinEdit_Drive_Speed_To");
    auto* set = Find<QPushButton>("Button_Drive_Set");
    auto* arrow = Find<QLabel>("Label_Drive_Set_Right");
    auto* panel = Find<QFrame>("Panel_Drive_Time");
    auto* time = Find<QLabel>("Label_Drive_Current_Time");
    auto* rpm_now = Find<QLabel>("Label_Drive_RPM_Current");
    ASSERT_TRUE(rpm_mode && speed_mode && rpm_from && rpm_to && speed_from && speed_to && set && arrow && panel &&
                time && rpm_now);

    // On opening the dialog is in RPM mode with a 2000 .. 4000 window in steps of 100 and speeds
    // bounded to 20 .. 200. The speed controls and Set are disabled, and the time panel is light
    // yellow.
    EXPECT_TRUE(rpm_mode->isChecked());
    EXPECT_EQ(rpm_from->value(), 2000);
    EXPECT_EQ(rpm_to->value(), 4000);
    EXPECT_EQ(rpm_from->singleStep(), 100);
    EXPECT_EQ(speed_from->minimum(), 20);
    EXPECT_EQ(speed_to->maximum(), 200);
    EXPECT_FALSE(speed_from->isEnabled() || speed_to->isEnabled() || set->isEnabled() || arrow->isEnabled());
    EXPECT_TRUE(rpm_from->isEnabled() && rpm_to->isEnabled() && panel->isEnabled());
    EXPECT_EQ(Panel_Colour(panel), QColor(255, 255, 128));

    // Clicking the caption label switches the mode just as its radio button does; before any Set,
    // speed mode disables the RPM boxes, speed To and the time panel.
    Click_Label(Find<QLabel>("Label_Drive_Speed"));
    EXPECT_TRUE(speed_mode->isChecked());
    EXPECT_EQ(form->Drive.Current_Mode(), Test_Drive::Mode::Speed);
    EXPECT_TRUE(speed_from->isEnabled() && set->isEnabled() && arrow->isEnabled());
    EXPECT_FALSE(speed_to->isEnabled() || panel->isEnabled() || time->isEnabled() || rpm_from->isEnabled());

    Live_Sample(2400);
    EXPECT_EQ(rpm_now->text(), "2400");
    EXPECT_EQ(rpm_now->accessibleName(), "2400");
    // Set copies the shown 2400 rpm into RPM From and fixes 40 rpm per km/h at speed From 60; the
    // panel turns light red with aqua digits.
    set->click();
    EXPECT_EQ(rpm_from->value(), 2400);
    EXPECT_TRUE(speed_to->isEnabled() && panel->isEnabled());
    EXPECT_EQ(Panel_Colour(panel), QColor(255, 140, 140));
    EXPECT_EQ(time->palette().color(QPalette::WindowText), QColor(0, 255, 255));

    // Through the ratio, speed To 101 gives RPM To 101 * 40 = 4040, and speed From 61 gives 2440.
    speed_to->setValue(101);
    EXPECT_EQ(rpm_to->value(), 4040);
    speed_from->stepUp();
    EXPECT_EQ(rpm_from->value(), 2440);

    // Back in RPM mode the window is rounded to whole hundreds, so 4040 becomes 4000; raising From
    // to 3900 then pushes To up to 4100.
    Click_Label(Find<QLabel>("Label_Drive_RPM"));
    EXPECT_TRUE(rpm_mode->isChecked());
    EXPECT_EQ(rpm_to->value(), 4000) << "back to whole hundreds";
    rpm_from->setValue(3900);
    EXPECT_EQ(rpm_to->value(), 4100);
}

TEST_F(Test_Drive_Form_Test, Live_Samples_Leave_A_Number_Being_Typed)
{
    ASSERT_NE(form, nullptr);
    form->Open();
    auto* rpm_from = Find<QSpinBox>("SpinEdit_Drive_RPM_From");
    ASSERT_NE(rpm_from, nullptr);
    auto* edit = rpm_from->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // Text still being typed in the spin box's editor is left alone by the live refresh, and the
    // drive keeps its committed 2000 until interpretText commits the new value.
    edit->setText("39");
    Live_Sample(2500);
    EXPECT_EQ(edit->text(), "39");
    EXPECT_EQ(form->Drive.Value(Test_Drive::RPM_From), 2000);
    edit->setText("3900");
    rpm_from->interpretText();
    EXPECT_EQ(form->Drive.Value(Test_Drive::RPM_To), 4100) << "entered, the rules run";
    EXPECT_EQ(Find<QSpinBox>("SpinEdit_Drive_RPM_To")->value(), 4100);
}

TEST_F(Test_Drive_Form_Test, A_Run_Shows_On_The_Time_Panel)
{
    ASSERT_NE(form, nullptr);
    form->Open();
    auto* panel = Find<QFrame>("Panel_Drive_Time");
    auto* time = Find<QLabel>("Label_Drive_Current_Time");
    ASSERT_TRUE(panel && time);
    // Kept so the test can check that the digits return to their designed colour once the run
    // ends.
    const QColor designed_text = time->palette().color(QPalette::WindowText);

    // 1500 rpm is below the lower edge 2000 and arms the run; 2500 is inside the window, so it
    // starts the run and marks the panel.
    Live_Sample(1500);
    Live_Sample(2500);
    EXPECT_EQ(Panel_Colour(panel), QColor(255, 140, 140));
    EXPECT_EQ(time->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    // While the run goes on, one second of 100 ms ticks shows 1.0 in the system locale's number
    // format.
    clock.Advance(1000);
    EXPECT_EQ(time->text(), QLocale::system().toString(1.0, 'f', 1)) << "the ticks count up";
    // The run is timed from the 2500 sample to the 4100 sample: one 1000 ms advance plus two 1000
    // ms gaps make 3.0 seconds. After that the panel and the digits return to their plain colours.
    Live_Sample(3000, 1000);
    Live_Sample(4100, 1000);
    EXPECT_EQ(time->text(), QLocale::system().toString(3.0, 'f', 1)) << "from the first sample in the window to the first at its top";
    EXPECT_EQ(time->accessibleName(), time->text());
    EXPECT_EQ(Panel_Colour(panel), QColor(255, 255, 128));
    EXPECT_EQ(time->palette().color(QPalette::WindowText), designed_text);

    // A second run is started so that the timer is running when the form closes.
    Live_Sample(1500);
    Live_Sample(2500);
    ASSERT_TRUE(form->Drive.Timer_QG_Drive.Enabled());
    form->close();
    EXPECT_FALSE(form->Drive.Timer_QG_Drive.Enabled()) << "closing stops the timer";
}

} // namespace
