/*
 * Checks the message window model on its own, on the virtual clock. A Show_Message request first
 * becomes Pending and is Shown only 100 ms later; Changed is emitted then, never inside the
 * request. A newer request replaces the pending one and restarts the delay, except that a version
 * message, pending or shown, is kept against lesser kinds. Loader-save messages count down in
 * tenths of a second and close themselves after three seconds, while text messages wait for Close.
 * Closing a version message sets Program_Ending and emits Program_End_Requested.
 */
#include "core/Quorel_Clock.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Message.h"

#include <QLocale>

#include "Message_Fixture.h"

#include <gtest/gtest.h>

namespace {

// Counts the emissions of a signal.
struct Counter
{
    int n = 0;
    // Any Message_Window signal without arguments fits here, since the slot takes none and only
    // bumps n.
    template <typename Signal> Counter(Message_Window* model, Signal signal)
    {
        QObject::connect(model, signal, [this]() { ++n; });
    }
    int count() const { return n; }
};

TEST_F(Message_Test, ShownAbout100MsLaterNeverInsideTheRequest)
{
    Counter changed(&model, &Message_Window::Changed);
    model.Show_Message(Message_Window::Kind_Text, "Port lost", Message_Window::Colour_Red);
    EXPECT_FALSE(model.Shown());
    EXPECT_TRUE(model.Pending());
    // Zero here shows that the request itself emits nothing; the one emission comes when the delay
    // fires.
    EXPECT_EQ(changed.count(), 0);
    // 99 ms is one short of the delay, so the message is still pending; the next millisecond shows
    // it.
    clock.Advance(99);
    EXPECT_FALSE(model.Shown());
    clock.Advance(1);
    ASSERT_TRUE(model.Shown());
    EXPECT_FALSE(model.Pending());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.Kind(), 4);
    EXPECT_EQ(model.Message_Text(), "Port lost");
    EXPECT_EQ(model.Colour(), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(model.Countdown_Text(), "");
    clock.Advance(10000);
    EXPECT_TRUE(model.Shown()) << "kind 4 waits for OK";
    model.Close();
    EXPECT_FALSE(model.Shown());
    EXPECT_FALSE(model.Program_Ending());
}

TEST_F(Message_Test, NewerRequestReplacesThePendingOneAndWaitsItsOwnDelay)
{
    model.Show_Message(Message_Window::Kind_Text, "first", Message_Window::Colour_Red);
    clock.Advance(60);
    model.Show_Message(Message_Window::Kind_Key, "Error_CFG_Receiv", Message_Window::Colour_Red);
    // This is 120 ms after the first request but only 60 after the second, and only the second
    // one's delay counts.
    clock.Advance(60);
    EXPECT_FALSE(model.Shown()) << "the newer request restarted the delay";
    clock.Advance(40);
    ASSERT_TRUE(model.Shown());
    EXPECT_EQ(model.Kind(), 7);
    EXPECT_EQ(model.Message_Text(), Text("Error_CFG_Receiv"));
    EXPECT_NE(model.Message_Text(), "first");
}

TEST_F(Message_Test, LoaderSaveCountsDownAndClosesItselfAfterThreeSeconds)
{
    Counter changed(&model, &Message_Window::Changed);
    model.Show_Message(Message_Window::Kind_Loader_Save, QString(), Message_Window::Colour_Blue);
    clock.Advance(100);
    ASSERT_TRUE(model.Shown());
    // The text comes from the translated key plus the quoted file name; the null text argument
    // does not appear in it.
    EXPECT_EQ(model.Message_Text(), Text("Loader_Save_CFG") + " \"Temp.cfg\"");
    EXPECT_EQ(model.Colour(), QColor(0x00, 0x00, 0xFF));
    const QString head = Text("Error_Window_Close") + " ";
    const QString tail = " " + Text("Dim_Sec_Long");
    // Remaining seconds with one decimal, traced: 3.0 at showing, 2.9 after 100 ms, 1.5 after 1500
    // ms, 0.1 after 2900 ms, and the window closes at 3000 ms.
    EXPECT_EQ(model.Countdown_Text(), head + "3.0" + tail);
    clock.Advance(100);
    EXPECT_EQ(model.Countdown_Text(), head + "2.9" + tail);
    clock.Advance(1400);
    EXPECT_EQ(model.Countdown_Text(), head + "1.5" + tail);
    clock.Advance(1400);
    EXPECT_EQ(model.Countdown_Text(), head + "0.1" + tail);
    clock.Advance(99);
    EXPECT_TRUE(model.Shown());
    const int updates = int(changed.count());
    // A lower bound only: the countdown updates about every tenth of a second for nearly three
    // seconds, besides the emission on showing.
    EXPECT_GE(updates, 29);
    clock.Advance(1);   // 3 s after it was shown
    EXPECT_FALSE(model.Shown());
    EXPECT_FALSE(model.Program_Ending());
    EXPECT_FALSE(clock.Has_Pending()) << "the countdown stops with the window";
}

TEST_F(Message_Test, LoaderSaveClosedEarlyStopsTheCountdown)
{
    model.Show_Message(Message_Window::Kind_Loader_Save, QString(), Message_Window::Colour_Blue);
    clock.Advance(600);
    model.Close();
    EXPECT_FALSE(model.Shown());
    // A later kind 4 is not closed by the old countdown.
    model.Show_Message(Message_Window::Kind_Text, "next", Message_Window::Colour_Red);
    // 5000 ms runs past the old three-second deadline as well as the new delay, so a countdown
    // left running would have closed this message.
    clock.Advance(5000);
    EXPECT_TRUE(model.Shown());
    EXPECT_EQ(model.Countdown_Text(), "");
}

TEST_F(Message_Test, VersionMessageEndsTheProgramWhenClosed)
{
    Counter blocked(&model, &Message_Window::Program_Blocked);
    Counter end(&model, &Message_Window::Program_End_Requested);
    model.Show_Message(Message_Window::Kind_Version, "1.25", Message_Window::Colour_Red);
    clock.Advance(100);
    ASSERT_TRUE(model.Shown());
    EXPECT_EQ(model.Message_Text(), Text("Error_Version") + " 1.25 " + Text("Error_Version_New"));
    EXPECT_TRUE(model.Ends_Program());
    // Program_Blocked is emitted once, on showing, well before any close.
    EXPECT_EQ(blocked.count(), 1);
    EXPECT_EQ(end.count(), 0);

    // A connection-loss message must not take its place.
    model.Show_Message(Message_Window::Kind_Key, "Error_CFG_Receiv", Message_Window::Colour_Red);
    // 200 ms is past the key message's delay, so Kind still being 10 shows it was refused, not
    // merely late.
    clock.Advance(200);
    EXPECT_EQ(model.Kind(), 10);

    model.Close();
    EXPECT_FALSE(model.Shown());
    EXPECT_TRUE(model.Program_Ending());
    EXPECT_EQ(end.count(), 1);
}

TEST_F(Message_Test, PendingVersionMessageIsNotReplacedByALesserOne)
{
    model.Show_Message(Message_Window::Kind_Version, "", Message_Window::Colour_Red);
    clock.Advance(50);
    model.Show_Message(Message_Window::Kind_Text, "later", Message_Window::Colour_Red);
    clock.Advance(100);
    ASSERT_TRUE(model.Shown());
    EXPECT_EQ(model.Kind(), 10);
    // The empty version string still leaves a space on each side of it, so the two texts join with
    // two spaces.
    EXPECT_EQ(model.Message_Text(), Text("Error_Version") + "  " + Text("Error_Version_New"));
}

} // namespace
