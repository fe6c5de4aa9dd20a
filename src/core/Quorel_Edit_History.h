#pragma once

#include <QObject>
#include <QUndoStack>

#include <functional>
#include <utility>

// Undo and redo of the user's edits of one open configuration. An edit is
// recorded after it was made, as the state before and after it; undoing
// puts the state before back through the restore function the edit came
// with, redoing the state after. Receiving from the ECU or loading a file
// starts a new baseline: Clear.
class Edit_History : public QObject
{
    Q_OBJECT
public:
    explicit Edit_History(QObject* parent = nullptr) : QObject(parent), stack_(this) {}

    QUndoStack& Stack() { return stack_; }
    const QUndoStack& Stack() const { return stack_; }

    template <typename State>
    void Record(const QString& what, State before, State after, std::function<void(const State&)> restore)
    {
        stack_.push(new Step<State>(what, std::move(before), std::move(after), std::move(restore)));
    }

    void Clear() { stack_.clear(); }
    bool Undo()
    {
        if (!stack_.canUndo())
            return false;
        stack_.undo();
        return true;
    }
    bool Redo()
    {
        if (!stack_.canRedo())
            return false;
        stack_.redo();
        return true;
    }

private:
    template <typename State>
    class Step : public QUndoCommand
    {
    public:
        Step(const QString& what, State before, State after, std::function<void(const State&)> restore)
            : QUndoCommand(what), before_(std::move(before)), after_(std::move(after)), restore_(std::move(restore))
        {
        }
        void undo() override { restore_(before_); }
        void redo() override
        {
            // The edit itself already made the state after.
            if (std::exchange(first_, false))
                return;
            restore_(after_);
        }

    private:
        State before_, after_;
        std::function<void(const State&)> restore_;
        bool first_ = true;
    };

    QUndoStack stack_;
};
