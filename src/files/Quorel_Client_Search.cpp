/*
 * Runs the client search over the entries the archive keeps. Start resets the state and refreshes
 * the archive for the folder. Text_Changed begins a new walk from the first entry, Again goes on
 * after the client found last, and Stop closes the walk and returns the remembered name. The walk
 * keeps the last match as a file name, not an index, and looks it up with Position on each Again,
 * because the kept order may shift between calls. Two free helpers copy a found entry's texts into
 * the record and work out which labels to colour.
 */
#include "files/Quorel_Client_Search.h"

#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Configuration.h"
#include "files/Quorel_CFG_Load.h"

void Client_Search::Start(const QString& current_name, const QString& folder)
{
    active_ = true;
    // Stop returns this name, so the caller can go back to it when the search ends without a
    // client.
    remembered_ = current_name;
    text_ = Client_Search_Text();
    walk_open_ = false;
    last_found_.clear();
    archive_.Refresh(folder);
}

QString Client_Search::Stop()
{
    active_ = false;
    walk_open_ = false;
    last_found_.clear();
    text_ = Client_Search_Text();
    return remembered_;
}

bool Client_Search::Matches(const Client_Entry& entry, const QString& text)
{
    return entry.Matches(Client_Search_Text(text));
}

Client_Search::Result Client_Search::Found(size_t at)
{
    const Client_Entry_Ptr& entry = archive_.Entries()[at];
    // A file name rather than a position, so Again can still find this client after entries are
    // added, removed or reordered.
    last_found_ = entry->File_Name;
    return {Outcome::Found, entry->File_Name, entry->Car_Num().toString(), entry};
}

Client_Search::Result Client_Search::Walk_From(size_t first)
{
    // First_Match is negative when no entry from first onward matches.
    const qsizetype at = archive_.First_Match(first, text_);
    if (at >= 0)
        return Found(size_t(at));
    // No match closes the walk, so the next Again starts a fresh New_Walk.
    walk_open_ = false;
    last_found_.clear();
    return {Outcome::Cleared, {}, {}, nullptr};
}

Client_Search::Result Client_Search::New_Walk(const QString& folder)
{
    // Another folder than the kept one: kept from now on, found later.
    archive_.Keep(folder);
    // With no entries the result is Unchanged, not Cleared, so the form leaves the shown client as
    // it is.
    if (archive_.Entries().empty()) {
        walk_open_ = false;
        return {};
    }
    walk_open_ = true;
    return Walk_From(0);
}

Client_Search::Result Client_Search::Text_Changed(const QString& folder, const QString& text)
{
    text_ = Client_Search_Text(text);
    // The walk is closed before the empty check, so an emptied box also ends it.
    walk_open_ = false;
    last_found_.clear();
    if (text.isEmpty())
        return {Outcome::Cleared, {}, {}, nullptr};
    return New_Walk(folder);
}

Client_Search::Result Client_Search::Again(const QString& folder)
{
    // With no text (as after Start or Stop), Again does nothing.
    if (text_.Text.isEmpty())
        return {};
    if (!walk_open_)
        return New_Walk(folder);
    if (archive_.Entries().empty()) {
        walk_open_ = false;
        return {};
    }
    // On from the client found last, where it stands in the kept order now.
    const qsizetype last = archive_.Position(last_found_);
    // A last client that is gone (Position negative) or that has no match after it leads to the
    // wrap below. For example, with five entries and the last match at 4, First_Match(5) finds
    // nothing, and Walk_From(0) may find that same client again or clear the fields.
    if (last >= 0) {
        const qsizetype at = archive_.First_Match(size_t(last) + 1, text_);
        if (at >= 0)
            return Found(size_t(at));
    }
    // At the end: around to the first client.
    return Walk_From(0);
}

void Take_Client_Texts(const Client_Entry& entry, Configuration_Class& config)
{
    // All the car fields are cleared first, so a key the file lacks leaves its field empty rather
    // than holding the previous client's text.
    Clear_CFG_Car_Data(config);
    for (int key = 0; key < Client_Key_Count; ++key)
        if (entry.Has(key))
            if (const Text_Field_Description* text = Find_Text_Field(QLatin1String(Client_Key_Name(key))))
                config.*text->Member = entry.Value(key);
}

std::array<bool, 8> Client_Search_Marks(const QString& car_num, const std::array<QString, 7>& fields,
                                         const QString& text)
{
    std::array<bool, 8> marks{};
    const QString upper = text.toUpper();
    // The car number is marked only when it equals the whole text, ignoring case.
    marks[0] = car_num.toUpper() == upper;
    for (size_t i = 0; i < fields.size(); ++i)
        marks[i + 1] = fields[i].left(text.size()).toUpper() == upper;
    return marks;
}
