/*
 * These tests check a status-message list driven by a timer on a virtual clock, so `Advance` moves
 * time without waiting. Posted texts join the list, and the newest one shows at once. Every 2000
 * ms the shown entry steps to the next one and wraps at the end. A flashed text shows once and is
 * never listed. When the list empties, the display hides and the timer stops. The list keeps each
 * text only once and holds at most `Capacity` entries.
 */
#include "core/Quorel_Clock.h"
#include "core/Quorel_Timer.h"
#include "monitor/Quorel_Status_Messages.h"

#include <gtest/gtest.h>

namespace {

const QColor Red(255, 0, 0), Green(0, 255, 0), Aqua(0, 255, 255);

struct Message_Rig
{
    Virtual_Clock clock;
    // The timer runs on the rig's own clock, so only `clock.Advance` can fire it. Its 2000 is the
    // interval that every two-second turn below is measured against.
    Quorel_Timer timer_error{clock, "Timer_Error", 2000, false};
    QuorelMSG_Class list{timer_error};
    // Counts every emission of `Shown_Changed`, via the connection made in the constructor.
    int changes = 0;

    Message_Rig()
    {
        QObject::connect(&list, &QuorelMSG_Class::Shown_Changed, [this]() { ++changes; });
    }
    // Folds "not visible" into one sentinel string, so a hidden state can be compared like any
    // text.
    QString Shown() const { return list.Shown().Visible ? list.Shown().Text : QStringLiteral("<hidden>"); }
};

TEST(Status_Messages, Posted_Texts_Take_Turns_Every_Two_Seconds)
{
    Message_Rig rig;
    rig.list.Post_Message("Engine off", Red);
    EXPECT_EQ(rig.Shown(), "Engine off");
    EXPECT_EQ(rig.list.Shown().Colour, Red);
    rig.list.Post_Message("Low pressure", Red);
    EXPECT_EQ(rig.Shown(), "Low pressure");   // a new text shows at once

    // Low pressure is shown now, so the first turn goes back to Engine off. Each turn must not
    // have happened at 1999 ms and must have happened at exactly 2000 ms.
    const std::vector<QString> expected = {"Engine off", "Low pressure", "Engine off", "Low pressure"};
    for (const QString& text : expected) {
        rig.clock.Advance(1999);
        EXPECT_NE(rig.Shown(), text);
        rig.clock.Advance(1);
        EXPECT_EQ(rig.Shown(), text);
    }
}

TEST(Status_Messages, A_Listed_Text_Is_Not_Added_Twice)
{
    Message_Rig rig;
    rig.list.Post_Message("Engine off", Red);
    rig.list.Post_Message("Low pressure", Red);
    // A text already listed is neither added again nor recoloured with Aqua. It also does not take
    // the display from Low pressure.
    rig.list.Post_Message("Engine off", Aqua);
    EXPECT_EQ(rig.list.Count(), 2);
    EXPECT_EQ(rig.list.At(0).Colour, Red);
    EXPECT_EQ(rig.Shown(), "Low pressure");
}

TEST(Status_Messages, Flash_Shows_Once_Then_The_List_Or_Nothing)
{
    Message_Rig rig;
    // A flash shows at once but adds nothing to the list.
    rig.list.Flash_Message("Engine on", Green);
    EXPECT_EQ(rig.Shown(), "Engine on");
    EXPECT_EQ(rig.list.Count(), 0);
    // With an empty list, the single 2000 ms turn after a flash hides the display and switches the
    // timer off.
    rig.clock.Advance(2000);
    EXPECT_EQ(rig.Shown(), "<hidden>");
    EXPECT_FALSE(rig.timer_error.Enabled());

    rig.list.Post_Message("Low pressure", Red);
    // The flash covers the listed entry for one turn. After it, the list resumes with its own text
    // and colour.
    rig.list.Flash_Message("Gas pump on", Green);
    EXPECT_EQ(rig.Shown(), "Gas pump on");
    rig.clock.Advance(2000);
    EXPECT_EQ(rig.Shown(), "Low pressure");
    EXPECT_EQ(rig.list.Shown().Colour, Red);
}

TEST(Status_Messages, Drop_Removes_And_Shows_The_Next)
{
    Message_Rig rig;
    for (const char* text : {"A", "B", "C"})
        rig.list.Post_Message(text, Red);
    // After the three posts C is shown, the last one, so the next turn wraps to A at index 0.
    rig.clock.Advance(2000);   // wraps to A
    ASSERT_EQ(rig.Shown(), "A");
    rig.list.Drop_Message("A");
    EXPECT_EQ(rig.list.Count(), 2);
    EXPECT_EQ(rig.list.At(0).Text, "B");
    EXPECT_EQ(rig.list.At(1).Text, "C");
    EXPECT_EQ(rig.Shown(), "B");   // the entry that moved into A's place
    rig.clock.Advance(2000);
    EXPECT_EQ(rig.Shown(), "C");

    // C was at index 1, so stepping on wraps to B at index 0.
    rig.list.Drop_Message("not listed");   // only advances
    EXPECT_EQ(rig.list.Count(), 2);
    EXPECT_EQ(rig.Shown(), "B");

    rig.list.Drop_Message("B");
    rig.list.Drop_Message("C");
    EXPECT_EQ(rig.list.Count(), 0);
    EXPECT_EQ(rig.Shown(), "<hidden>");
    EXPECT_FALSE(rig.list.Shown().Colour.isValid());   // window face
    EXPECT_FALSE(rig.timer_error.Enabled());
}

TEST(Status_Messages, Dropping_From_An_Empty_List_Lets_A_Flash_Finish)
{
    Message_Rig rig;
    rig.list.Flash_Message("Sensitivity", Green);
    rig.clock.Advance(500);
    // Dropping from an empty list must not hide or restart the flash. It stays up until 2000 ms
    // after it began: 500 + 1500.
    rig.list.Drop_Message("Data transmission");
    EXPECT_EQ(rig.Shown(), "Sensitivity");
    rig.clock.Advance(1500);
    EXPECT_EQ(rig.Shown(), "<hidden>");
}

TEST(Status_Messages, The_List_Holds_Ten_Entries)
{
    Message_Rig rig;
    // Eleven posts, "0" to "10". The eleventh finds the list full, so it is neither added nor
    // shown, and "9" stays on display.
    for (int i = 0; i < 11; ++i)
        rig.list.Post_Message(QString::number(i), Red);
    EXPECT_EQ(rig.list.Count(), QuorelMSG_Class::Capacity);
    EXPECT_FALSE(rig.list.Contains("10"));
    EXPECT_EQ(rig.Shown(), "9");
}

TEST(Status_Messages, Clear_Empties_And_Hides)
{
    Message_Rig rig;
    rig.list.Post_Message("Engine off", Red);
    rig.list.Clear();
    EXPECT_EQ(rig.list.Count(), 0);
    EXPECT_EQ(rig.Shown(), "<hidden>");
    EXPECT_FALSE(rig.timer_error.Enabled());
    // After `Clear`, ten seconds of clock time bring nothing back, since the timer was switched
    // off.
    rig.clock.Advance(10000);
    EXPECT_EQ(rig.Shown(), "<hidden>");
}

}   // namespace
