/*
 * Tests the injection-detection dialog inside the main window over the simulated ECU. The fixture
 * sets the ECU to non-sequential injection with a 3000 ms detection before the window exists,
 * builds the window's dialogs and fetches this one by class name. The tests check the dialog's
 * place and captions, and the panel faces while the ECU works and after it answers. They also
 * cover the countdown and automatic close, closing by a second press of the button, and closing
 * when the ECU never answers. Panel colours are read back through the "Face" property and compared
 * with the constants above.
 */
#include "link/Connect_Rig.h"

#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "assistants/Quorel_Inject_Detect.h"
#include "assistants/Quorel_Inject_Detect_Form.h"

#include <QLabel>
#include <QPushButton>

#include "Language_Fixture.h"

#include <memory>

namespace {

using Phase = Inject_Detection::Phase;

// Faces the panels show, as the dialog paints them.
constexpr int Window_Face = 0, Yellow = 1, Red = 2, Green = 3;

// The main window over the program and the simulated ECU, connected.
class Inject_Detect_Form_Test : public Language_Fixture
{
protected:
    void SetUp() override
    {
        Language_Fixture::SetUp();
        rig = std::make_unique<Connect_Rig>();
        Sim_Inject::Settings settings;
        // Non-sequential makes the middle panel the one expected to turn green in the result test.
        settings.Car_Injection = Sim_Inject::Type::Non_Sequential;
        settings.Detect_Ms = 3000;
        rig->ecu->Inject().Set_Settings(settings);
        window = std::make_unique<TForm_QuorelGAS>(*rig->context);
        // Dialogs exist only after Create_Dialogs; the lookup is by class name, and the ASSERT_NE
        // stops the test if that name is not among them.
        window->Create_Dialogs();
        dialog = qobject_cast<TForm_Inject_Detect*>(window->Dialogs()->Dialog("TForm_Inject_Detect"));
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        // The window is built on the rig's context, so it goes first, before the rig that owns
        // that context.
        window.reset();
        rig.reset();
        Language_Fixture::TearDown();
    }

    // EXPECT_NE records a failure naming the missing object but still returns null, so callers
    // that use the result check it themselves.
    template <typename T> T* Find(QObject* root, const char* name)
    {
        T* control = root->findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    int Face(const char* panel) { return Find<QLabel>(dialog, panel)->property("Face").toInt(); }

    void Connect()
    {
        ASSERT_TRUE(rig->Connect());
        // Three seconds on the virtual clock give the connection's first reads time to finish
        // before a test presses the button.
        rig->clock.Advance(3000);
    }

    std::unique_ptr<Connect_Rig> rig;
    std::unique_ptr<TForm_QuorelGAS> window;
    TForm_Inject_Detect* dialog = nullptr;
};

TEST_F(Inject_Detect_Form_Test, TakesItsPlaceAmongTheDialogsWithItsNamesAndCaptions)
{
    const auto& all = window->Dialogs()->All();
    ASSERT_EQ(all[5], dialog);
    EXPECT_TRUE(dialog->isHidden());
    // The title is the translated text of the button that opens the dialog.
    EXPECT_EQ(dialog->windowTitle(), Text("Button_Inject_Detect")) << "no English title of its own";
    struct Case { const char* name; const char* key; };
    for (const Case c : {Case{"Panel_WID_Sequent", "Label_CFG_SequentInjection"},
                         Case{"Panel_WID_NoSequent", "Label_CFG_NoSequentInjection"},
                         Case{"Panel_WID_Mono", "Label_CFG_MonoInjection"}}) {
        QLabel* panel = Find<QLabel>(dialog, c.name);
        ASSERT_NE(panel, nullptr);
        // The emptiness check below keeps this comparison from passing when both the key's text
        // and the panel are empty.
        EXPECT_EQ(panel->text(), Text(c.key)) << c.name;
        EXPECT_FALSE(panel->text().isEmpty()) << c.name;
        EXPECT_EQ(panel->accessibleName(), panel->text()) << c.name;
    }
    for (const char* name : {"Image_Wait_Inject_Detect", "Label_Wait_Inject_Detect", "Label_Inject_Detect"})
        EXPECT_NE(dialog->findChild<QLabel*>(QLatin1String(name)), nullptr) << name;
}

// The Configuration tab's "Auto detect" opens the dialog; the panels cycle
// while the ECU works, the found type turns green with a countdown, and
// the dialog closes by itself.
TEST_F(Inject_Detect_Form_Test, AutoDetectRunsTheDetectionAndShowsTheFoundType)
{
    Connect();
    auto* button = Find<QPushButton>(window.get(), "Button_Inject_Detect");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_TRUE(dialog->isVisible());
    Inject_Detection& detection = rig->context->Inject_Detect;
    EXPECT_EQ(detection.Current_Phase(), Phase::Detecting);

    // Waits on the virtual clock, for at most 3000 ms, until the cycle has reached its first
    // panel.
    ASSERT_TRUE(rig->clock.Advance_Until([&]() { return detection.Cycle_Position() >= 1; }, 3000));
    const int cycle = detection.Cycle_Position();
    const char* panels[3] = {"Panel_WID_Sequent", "Panel_WID_NoSequent", "Panel_WID_Mono"};
    // Cycle position counts panels from 1: with cycle 2, Panel_WID_NoSequent is red and the other
    // two are yellow.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Face(panels[i]), i + 1 == cycle ? Red : Yellow) << panels[i];
    EXPECT_FALSE(Find<QLabel>(dialog, "Image_Wait_Inject_Detect")->isHidden());
    EXPECT_TRUE(Find<QLabel>(dialog, "Label_Wait_Inject_Detect")->isHidden());
    EXPECT_TRUE(Find<QLabel>(dialog, "Label_Inject_Detect")->isHidden());

    ASSERT_TRUE(rig->clock.Advance_Until([&]() { return detection.Current_Phase() == Phase::Result; }, 15000));
    // Only the found type keeps a colour; the others go back to the window face.
    EXPECT_EQ(Face("Panel_WID_Sequent"), Window_Face);
    EXPECT_EQ(Face("Panel_WID_NoSequent"), Green);
    EXPECT_EQ(Face("Panel_WID_Mono"), Window_Face);
    QLabel* countdown = Find<QLabel>(dialog, "Label_Wait_Inject_Detect");
    EXPECT_FALSE(countdown->isHidden());
    EXPECT_EQ(countdown->text(), "3");
    EXPECT_EQ(countdown->accessibleName(), "3");
    // One second of the virtual clock takes the countdown from 3 to 2, and by then the found type
    // is already in the configuration data.
    rig->clock.Advance(1000);
    EXPECT_EQ(countdown->text(), "2");
    EXPECT_TRUE(rig->context->Config_Data.NoSequentInject);

    // The countdown's remaining seconds plus the close delay fit within 4000 ms.
    ASSERT_TRUE(rig->clock.Advance_Until([&]() { return dialog->isHidden(); }, 4000));
    EXPECT_EQ(detection.Current_Phase(), Phase::Closed);
}

TEST_F(Inject_Detect_Form_Test, PressingAutoDetectAgainClosesTheDialog)
{
    Connect();
    auto* button = Find<QPushButton>(window.get(), "Button_Inject_Detect");
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(dialog->isVisible());
    // Half a second in, the detection is still running, so the second press closes a working
    // detection rather than a finished one.
    rig->clock.Advance(500);
    button->click();
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_EQ(rig->context->Inject_Detect.Current_Phase(), Phase::Closed);
}

TEST_F(Inject_Detect_Form_Test, AStoppedDetectionClosesTheDialogAndLeavesTheMessage)
{
    Connect();
    Sim_Inject::Settings settings = rig->ecu->Inject().Get_Settings();
    settings.Never_Answers = true;
    rig->ecu->Inject().Set_Settings(settings);
    Find<QPushButton>(window.get(), "Button_Inject_Detect")->click();
    ASSERT_TRUE(dialog->isVisible());
    // The wait covers the detection's own limit plus 5 s for the withdrawal and close.
    ASSERT_TRUE(rig->clock.Advance_Until([&]() { return dialog->isHidden(); }, Inject_Detection::Wait_Limit_Ms + 5000));
    EXPECT_FALSE(rig->Shown_Message().isEmpty());
}

} // namespace
