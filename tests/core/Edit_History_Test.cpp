/*
 * Tests Edit_History, an undo stack where the caller applies an edit itself and then records the
 * values before and after it along with a restore callback. Undo and Redo hand that callback the
 * old or new value, and they return false when there is no step left. The Edited helper logs every
 * callback call. This lets the tests show that recording never invokes the callback, and which
 * value each step restores.
 */
#include "core/Quorel_Edit_History.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A piece of state edited by hand, with a log of every restore.
struct Edited
{
    int value = 0;
    std::vector<int> restored;
    std::function<void(const int&)> Restore()
    {
        return [this](const int& v) {
            value = v;
            restored.push_back(v);
        };
    }
    // The change is applied first and then recorded, with the old value as the first value and the
    // new one as the second.
    void Edit(Edit_History& history, const QString& what, int to)
    {
        const int before = value;
        value = to;
        history.Record<int>(what, before, value, Restore());
    }
};

} // namespace

TEST(Edit_History_Test, RecordingDoesNotRestoreAndUndoRedoWalkTheSteps)
{
    Edit_History history;
    Edited state;
    state.Edit(history, "Move point 3", 5);
    state.Edit(history, "Clear Offset gas", 9);
    EXPECT_TRUE(state.restored.empty()) << "recording an edit must not apply it again";
    EXPECT_EQ(history.Stack().undoText(), "Clear Offset gas");

    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(state.value, 5);
    EXPECT_EQ(history.Stack().undoText(), "Move point 3");
    EXPECT_EQ(history.Stack().redoText(), "Clear Offset gas");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(state.value, 0);
    EXPECT_FALSE(history.Undo());
    EXPECT_EQ(state.value, 0);

    ASSERT_TRUE(history.Redo());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(state.value, 9);
    EXPECT_FALSE(history.Redo());
    // Two undos restore 5 then 0, and two redos restore 5 then 9. The calls that returned false
    // add nothing to the log.
    EXPECT_EQ(state.restored, (std::vector<int>{5, 0, 5, 9}));
}

TEST(Edit_History_Test, ANewEditDropsTheRedoStepsAndClearStartsANewBaseline)
{
    Edit_History history;
    Edited state;
    state.Edit(history, "a", 1);
    state.Edit(history, "b", 2);
    history.Undo();
    // Recording after an undo discards redo step "b", so the next undo returns to a's value 1 and
    // not to 2.
    state.Edit(history, "c", 3);
    EXPECT_FALSE(history.Stack().canRedo());
    history.Undo();
    EXPECT_EQ(state.value, 1);

    // Clear empties both directions without calling any restore callback.
    history.Clear();
    EXPECT_FALSE(history.Stack().canUndo());
    EXPECT_FALSE(history.Stack().canRedo());
    EXPECT_EQ(state.value, 1) << "clearing keeps what the user sees";
}
