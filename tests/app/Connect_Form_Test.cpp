/*
 * Builds the program and its main window on a virtual clock and a virtual serial port, then drives
 * the connect path through the real widgets. A rig owns the temporary folder, the clock, the
 * program and the window. It limits the port-presence check to the one virtual device before the
 * window is created. The tests find the port-search and message dialogs in the window's dialog
 * list and open the search from its button. They show a version message by moving the clock past
 * its delay, then check how the main window is blocked and how it closes.
 */
#include "app/Quorel_Program.h"
#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "link/Quorel_Message.h"
#include "link/Quorel_Port_Search.h"
#include "link/Quorel_Port_Search_Form.h"
#include "link/Quorel_Message_Form.h"
#include "link/Quorel_Serial_Virtual.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Members are declared so that default destruction would also end the window before the program
// and both before the clock and folder they were built on.
struct Connect_Form_Rig
{
    QTemporaryDir dir;
    Virtual_Clock clock;
    std::unique_ptr<Quorel_Program> context;
    std::unique_ptr<TForm_QuorelGAS> window;

    Connect_Form_Rig()
    {
        // The virtual port runs on the rig's clock, so its timing moves only when a test advances
        // the clock.
        auto port = std::make_unique<Virtual_Serial_Port>(clock);
        port->Set_Device_Name("vtty0");
        context = std::make_unique<Quorel_Program>(clock, std::move(port), dir.path(), "QuorelGAS");
        // Port_Present is released first so that Own can install a predicate under which only
        // "vtty0" counts as present; the result of Own goes to Must_Own with the label "port
        // list".
        context->Link.Frames.Port_Present.Release();
        Must_Own(context->Link.Frames.Port_Present.Own([](const QString& name) { return name == "vtty0"; }), "port list");
        window = std::make_unique<TForm_QuorelGAS>(*context);
        window->Create_Dialogs();
    }

    // The window was built on *context, so it is reset first; the program then goes before the
    // clock and folder it was given.
    ~Connect_Form_Rig()
    {
        window.reset();
        context.reset();
    }
};

TEST(Connect_Form_Test, SearchAndMessageDialogsAreTheRealOnesInTheirPlace)
{
    Connect_Form_Rig rig;
    const auto& all = rig.window->Dialogs()->All();
    // Positions 6 and 9 of the dialog list are checked by name, and the casts below show they hold
    // the concrete dialog classes, not plain shells.
    ASSERT_EQ(all[6]->objectName(), "TForm_Port");
    ASSERT_EQ(all[9]->objectName(), "TForm_MSG");
    EXPECT_NE(qobject_cast<TForm_Port*>(all[6]), nullptr);
    EXPECT_NE(qobject_cast<TForm_MSG*>(all[9]), nullptr);
    EXPECT_FALSE(all[6]->isVisible());
}

TEST(Connect_Form_Test, ButtonSelectComPortOpensTheSearchWindow)
{
    Connect_Form_Rig rig;
    rig.window->show();
    auto* button = rig.window->findChild<QPushButton*>("Button_Select_ComPort");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "I");
    EXPECT_TRUE(button->isVisible());
    QDialog* search = rig.window->Dialogs()->Dialog("TForm_Port");
    ASSERT_FALSE(search->isVisible());
    button->click();
    // The click's effects may be queued, so pending events are delivered before the search window
    // is checked.
    QApplication::processEvents();
    EXPECT_TRUE(search->isVisible());
    EXPECT_TRUE(rig.context->Search.Search_Window_Shown());
    search->close();
    // Closing the search window ends its shown state and also stops Timer_Select_ComPort.
    EXPECT_FALSE(rig.context->Search.Search_Window_Shown());
    EXPECT_FALSE(rig.context->Search.Timer_Select_ComPort.Enabled());
}

TEST(Connect_Form_Test, VersionMessageBlocksTheWindowAndItsCloseEndsIt)
{
    Connect_Form_Rig rig;
    rig.window->show();
    auto* pages = rig.window->findChild<QTabWidget*>("PageControl_QuorelGAS");
    ASSERT_NE(pages, nullptr);
    // Starting on the Oscilloscope tab shows that the message moves the pages back to General.
    pages->setCurrentIndex(Tab_Index(Tab_Id::Oscilloscope));
    rig.context->Link.Messages.Show_Message(Message_Window::Kind_Version, "1.25", Message_Window::Colour_Red);
    // The message appears only after Show_Delay_Ms on the virtual clock, so the clock is advanced
    // by exactly that delay before events are processed.
    rig.clock.Advance(Message_Window::Show_Delay_Ms);
    QApplication::processEvents();
    auto* msg = qobject_cast<TForm_MSG*>(rig.window->Dialogs()->Dialog("TForm_MSG"));
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(msg->isVisible());
    EXPECT_EQ(pages->currentIndex(), Tab_Index(Tab_Id::General));
    // While the message is up, the whole central widget is disabled.
    EXPECT_FALSE(rig.window->centralWidget()->isEnabled());
    // The message itself stays usable: it is the only way on.
    EXPECT_TRUE(msg->Button_MSG_OK->isEnabled());
    msg->Button_MSG_OK->click();
    QApplication::processEvents();
    // Pressing OK on the version message hides the main window itself.
    EXPECT_FALSE(rig.window->isVisible());
}

} // namespace
