/*
 * Keeps a list of up to ten warnings and shows them in turn on one panel. Post_Message adds a text
 * and shows it at once, and Drop_Message removes one and moves on. Each period of the error timer
 * calls Next_Message to show the next entry. Show emits Shown_Changed only when the panel really
 * differs.
 */
#include "monitor/Quorel_Status_Messages.h"

#include "core/Quorel_Timer.h"

QuorelMSG_Class::QuorelMSG_Class(Quorel_Timer& timer_error) : timer_(timer_error)
{
    timer_.Set_Handler([this]() { Next_Message(); });
}

int QuorelMSG_Class::Find(const QString& text) const
{
    for (int i = 0; i < count_; ++i)
        if (entries_[size_t(i)].Text == text)
            return i;
    return -1;
}

void QuorelMSG_Class::Post_Message(const QString& text, const QColor& colour)
{
    // A duplicate or an eleventh text is ignored, and nothing is shown for it.
    if (Find(text) >= 0 || count_ >= Capacity)
        return;
    entries_[size_t(count_)] = {colour, text};
    // index_ points at the new entry, so rotation continues after it.
    index_ = count_;
    ++count_;
    Flash_Message(text, colour);
}

void QuorelMSG_Class::Flash_Message(const QString& text, const QColor& colour)
{
    Show(text, colour, true);
    // Restarting the timer gives the text a full period before the next entry replaces it.
    timer_.Set_Enabled(false);
    timer_.Set_Enabled(true);
}

void QuorelMSG_Class::Drop_Message(const QString& text)
{
    // With an empty list a flashed text keeps its period.
    if (count_ == 0)
        return;
    timer_.Set_Enabled(false);
    const int at = Find(text);
    if (at >= 0) {
        // Later entries move down one place to keep the list's order.
        for (int i = at; i + 1 < count_; ++i)
            entries_[size_t(i)] = entries_[size_t(i) + 1];
        --count_;
        entries_[size_t(count_)] = {};
        // index_ 2 with the entry at 1 dropped becomes 1, so Next_Message shows the entry that
        // followed.
        if (index_ >= at)
            --index_;   // the entry shown before the dropped one stays the reference
    }
    Next_Message();
}

void QuorelMSG_Class::Next_Message()
{
    timer_.Set_Enabled(false);
    if (count_ == 0) {
        index_ = -1;
        Show(QString(), QColor(), false);
        return;
    }
    ++index_;
    // Wraps to the first entry; index_ -1 reaches 0 through the increment.
    if (index_ >= count_ || index_ < 0)
        index_ = 0;
    const Entry& entry = entries_[size_t(index_)];
    Show(entry.Text, entry.Colour, true);
    timer_.Set_Enabled(true);
}

void QuorelMSG_Class::Clear()
{
    timer_.Set_Enabled(false);
    entries_ = {};
    count_ = 0;
    index_ = -1;
    Show(QString(), QColor(), false);
}

void QuorelMSG_Class::Show(const QString& text, const QColor& colour, bool visible)
{
    const Panel next{text, colour, visible};
    // An unchanged panel emits nothing.
    if (next.Text == shown_.Text && next.Colour == shown_.Colour && next.Visible == shown_.Visible)
        return;
    shown_ = next;
    Q_EMIT Shown_Changed();
}
