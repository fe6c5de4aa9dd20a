/*
 * Exercises the password dialog through the real Qt widgets of the main window over a simulated
 * ECU, finding widgets by object name and driving them with key presses and clicks. Locked_Window
 * builds the window and its dialogs before any connection is made. Settle alternates event
 * processing with small steps of the simulated clock, so queued signals and timers take effect
 * before each check. The tests cover locking of the tab pages, refused characters, focus moving on
 * Return and the confirmation asked before a new password is sent.
 */
#include "link/Connect_Rig.h"

#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "config/Quorel_Password_Form.h"
#include "language/Quorel_Text.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Delivers a press and a release straight to target, so the widget reacts as it would to one
// keystroke.
void Key(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

void Type(QWidget* target, const QString& text)
{
    for (QChar c : text)
        Key(target, c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode()), QString(c));
}

// The whole window over an ECU that holds a password.
struct Locked_Window : Connect_Rig
{
    std::unique_ptr<TForm_QuorelGAS> window;

    // Full_Screen False keeps the window at normal size; any extra_ini lines follow it.
    explicit Locked_Window(const QString& password = "Secret1", const QByteArray& extra_ini = {})
        : Connect_Rig(Ecu_With(password), "Full_Screen False\r\n" + extra_ini)
    {
        window = std::make_unique<TForm_QuorelGAS>(*context);
        // The dialogs must exist before Dialog() can look up the password dialog by name.
        window->Create_Dialogs();
        window->show();
        // The window is made active so focus and hasFocus checks behave as they do for a window in
        // front.
        QApplication::setActiveWindow(window.get());
        Settle();
    }
    ~Locked_Window() { window.reset(); }

    static Sim_Ecu_Config Ecu_With(const QString& password)
    {
        Sim_Ecu_Config config;
        config.Password = password;
        // Owner text is only given to an ECU that has a password.
        if (!password.isEmpty())
            config.Password_Owner = "01.02.2024/Garage Ann//555 0101";
        return config;
    }
    void Settle()
    {
        // Five rounds of events and 10 ms clock steps let signals that trigger further signals,
        // and short timers, settle.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            clock.Advance(10);
        }
    }
    TForm_PSW* Dialog() const { return qobject_cast<TForm_PSW*>(window->Dialogs()->Dialog("TForm_PSW")); }
    template <class T = QWidget> T* Find(const QString& name) const
    {
        // Looks in the main window first, then in the password dialog for widgets the window does
        // not hold.
        if (T* found = window->findChild<T*>(name))
            return found;
        return Dialog()->findChild<T*>(name);
    }
    QTabWidget* Pages() const { return Find<QTabWidget>("PageControl_QuorelGAS"); }
    void Type_Password(const QString& text)
    {
        auto* input = Find<QLineEdit>("Edit_PSW_Input");
        input->setFocus();
        Type(input, text);
        // Return submits the typed text before the events are settled.
        Key(input, Qt::Key_Return);
        Settle();
    }
};

} // namespace

TEST(Password_Form, Locked_Tabs_Open_Only_With_The_Right_Password)
{
    Locked_Window rig;
    ASSERT_NE(rig.Dialog(), nullptr);
    ASSERT_TRUE(rig.Connect());
    rig.Settle();
    EXPECT_TRUE(rig.Dialog()->isVisible());
    EXPECT_TRUE(rig.Find("Panel_PSW_Check")->isVisible());
    EXPECT_FALSE(rig.Pages()->isEnabled());
    // While locked, the pages are disabled and held on the General tab.
    EXPECT_EQ(rig.Pages()->currentIndex(), Tab_Index(Tab_Id::General));
    EXPECT_FALSE(rig.Find("Button_Step_by_Step")->isEnabled());
    EXPECT_TRUE(rig.window->windowTitle().endsWith("By setting - Garage Ann"));

    // Only the letter case differs, and the check refuses it.
    rig.Type_Password("secret1");
    EXPECT_FALSE(rig.Pages()->isEnabled());
    EXPECT_TRUE(rig.Find<QLabel>("Label_PSW_Check")->text().startsWith(Text("Label_PSW_Incorrect")));
    EXPECT_TRUE(rig.Find<QLineEdit>("Edit_PSW_Input")->text().isEmpty());

    rig.Type_Password("Secret1");
    EXPECT_TRUE(rig.Pages()->isEnabled());
    EXPECT_TRUE(rig.Find("Panel_PSW_Ok")->isVisible());
    EXPECT_EQ(rig.Find<QLabel>("Label_PSW_Result")->text(), Text("Label_PSW_Ok"));
    // Goes past the 2 s delayed close.
    rig.clock.Advance(2100);
    rig.Settle();
    EXPECT_FALSE(rig.Dialog()->isVisible());
    EXPECT_TRUE(rig.Pages()->isEnabled());
}

TEST(Password_Form, Closing_While_Locked_Keeps_The_Tabs_Locked)
{
    Locked_Window rig;
    ASSERT_TRUE(rig.Connect());
    rig.Settle();
    ASSERT_TRUE(rig.Dialog()->isVisible());
    // Closing the dialog by hand unlocks nothing.
    rig.Dialog()->close();
    rig.Settle();
    EXPECT_FALSE(rig.Pages()->isEnabled());
}

TEST(Password_Form, Boxes_Refuse_Characters_The_ECU_Cannot_Keep)
{
    // An empty password gives an ECU without one, so the Setting button is offered.
    Locked_Window rig("");
    rig.Dialog()->Open_Centred();
    rig.Settle();
    rig.Find<QPushButton>("Button_PSW_Setting")->click();
    ASSERT_TRUE(rig.Find("Panel_PSW_Set")->isVisible());
    for (const char* name : {"Edit_PSW_pass1", "Edit_PSW_Name"}) {
        auto* edit = rig.Find<QLineEdit>(name);
        edit->setFocus();
        // The euro sign and U+00FF are dropped, while é, inside Latin-1, is kept.
        Type(edit, QString("a") + QChar(0x20AC) + QChar(0xFF) + QChar(0xE9) + "b");
        EXPECT_EQ(edit->text(), QString("a") + QChar(0xE9) + "b") << name;
    }
    // The filtered text also reaches the control's Pass1 box.
    EXPECT_EQ(rig.context->Password.Box.Pass1, QString("a") + QChar(0xE9) + "b");
    rig.Dialog()->close();
}

TEST(Password_Form, Establish_Asks_And_Reports_After_The_Acknowledgement)
{
    Locked_Window rig("");
    ASSERT_TRUE(rig.Connect());
    rig.Settle();
    rig.Dialog()->Open_Centred();
    rig.Settle();
    ASSERT_TRUE(rig.Find("Panel_PSW_Warning")->isVisible());
    rig.Find<QPushButton>("Button_PSW_Setting")->click();
    rig.Settle();
    ASSERT_TRUE(rig.Find("Panel_PSW_Set")->isVisible());
    auto* pass1 = rig.Find<QLineEdit>("Edit_PSW_pass1");
    auto* pass2 = rig.Find<QLineEdit>("Edit_PSW_pass2");
    // Opening the Set panel puts focus on the first password box, and each Return moves it to the
    // next box.
    EXPECT_TRUE(pass1->hasFocus());
    Type(pass1, "abc");
    Key(pass1, Qt::Key_Return);
    EXPECT_TRUE(pass2->hasFocus());
    Type(pass2, "abc");
    Key(pass2, Qt::Key_Return);
    EXPECT_TRUE(rig.Find("Edit_PSW_Name")->hasFocus());
    Type(rig.Find("Edit_PSW_Name"), "Ann");
    ASSERT_TRUE(rig.Find("Button_PSW_Set")->isEnabled());

    int asked = 0;
    // Own replaces the confirmation question with this callback and returns true when it takes it.
    ASSERT_TRUE(rig.Dialog()->Confirm.Own([&asked](QWidget*) {
        ++asked;
        return asked > 1;   // No first, then Yes
    }));
    rig.Find<QPushButton>("Button_PSW_Set")->click();
    // The first answer was No, so nothing was sent.
    EXPECT_FALSE(rig.context->Password.Writing());
    rig.Find<QPushButton>("Button_PSW_Set")->click();
    EXPECT_EQ(asked, 2);
    rig.Settle();
    EXPECT_EQ(rig.Find<QLabel>("Label_PSW_Result")->text(), Text("Label_PSW_Wait"));
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.context->Password.Writing(); }, 5000));
    rig.Settle();
    EXPECT_EQ(rig.Find<QLabel>("Label_PSW_Result")->text(), Text("Label_PSW_Set"));
    // The caption picks up the new owner name only after the acknowledgement.
    EXPECT_TRUE(rig.window->windowTitle().endsWith("By setting - Ann"));
}
