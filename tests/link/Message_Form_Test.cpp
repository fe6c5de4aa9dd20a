/*
 * Drives the message form through its model on the virtual clock: a request reaches the form only
 * after the model's 100 ms delay, and the form then mirrors the model's text, colour and
 * countdown. Both the OK button and the window's close box must close the model as well as the
 * form. The second message, plain red text, checks that the colour follows each request and that
 * the closing label is hidden when there is no countdown.
 */
#include "core/Quorel_Clock.h"
#include "link/Quorel_Message.h"
#include "link/Quorel_Message_Form.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "Message_Fixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(Message_Test, FormShowsWhatTheModelAsks)
{
    QWidget main_window;
    main_window.resize(800, 600);
    main_window.show();
    TForm_MSG form(model, &main_window);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);

    model.Show_Message(Message_Window::Kind_Loader_Save, QString(), Message_Window::Colour_Blue);
    EXPECT_FALSE(form.isVisible());
    // Until the 100 ms delay has run, the form stays hidden even though the request was already
    // made.
    clock.Advance(100);
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Message") << "English has no Window_MSG text: the general word stands in";
    EXPECT_EQ(form.Label_MSG->text(), model.Message_Text());
    EXPECT_TRUE(form.Label_MSG->wordWrap());
    EXPECT_TRUE(form.Label_MSG->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(form.Label_MSG->font().pointSize(), 16);
    EXPECT_EQ(form.Label_MSG->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0xFF));
    EXPECT_TRUE(form.Label_MSG_Close->isVisibleTo(&form));
    // Half a second later the countdown text has changed from its first value, so this equality
    // shows the label tracks the model's updates.
    clock.Advance(500);
    EXPECT_EQ(form.Label_MSG_Close->text(), model.Countdown_Text());
    EXPECT_EQ(form.Button_MSG_OK->text(), "OK");

    form.Button_MSG_OK->click();
    EXPECT_FALSE(model.Shown());
    EXPECT_FALSE(form.isVisible());

    model.Show_Message(Message_Window::Kind_Text, "Red text", Message_Window::Colour_Red);
    clock.Advance(100);
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.Label_MSG->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));
    // A plain text message has no countdown, so its closing label is hidden while the form shows.
    EXPECT_FALSE(form.Label_MSG_Close->isVisibleTo(&form));
    form.close();   // the close box is "OK"
    EXPECT_FALSE(model.Shown());
}

} // namespace
