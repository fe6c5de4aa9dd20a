#pragma once

#include "files/Quorel_Client_Archive.h"

#include <QString>

#include <array>

class Configuration_Class;

// The client search of the Configuration tab: a walk over the clients the
// archive keeps, in the folder's listing order, stopping at the first whose
// car or owner text begins with the search text (case aside), or whose car
// number is the search text exactly. A keystroke reads nothing from the
// folder: the archive keeps itself current in the background.
class Client_Search
{
public:
    explicit Client_Search(Client_Archive& archive) : archive_(archive) {}

    enum class Outcome
    {
        Unchanged,   // nothing to do (no client files at all)
        Cleared,     // car and owner texts cleared, no current file name
        Found,       // take Entry: its car and owner texts, its name current
    };
    struct Result
    {
        Outcome What = Outcome::Unchanged;
        QString File_Name;
        QString Car_Num;
        Client_Entry_Ptr Entry;
    };

    // Find pressed: the current file name is remembered, the text emptied,
    // and the archive of folder brought up to date in the background.
    void Start(const QString& current_name, const QString& folder);
    // Find released: the walk closes; the remembered name.
    QString Stop();
    bool Active() const { return active_; }
    const QString& Remembered_Name() const { return remembered_; }
    const QString& Search_Text() const { return text_.Text; }

    // The search text changed: a new walk from the first client.
    Result Text_Changed(const QString& folder, const QString& text);
    // Again: on from the client after the last one tested, around to the start.
    Result Again(const QString& folder);

    // The match test of one file's kept keys.
    static bool Matches(const Client_Entry& entry, const QString& text);

private:
    Result Walk_From(size_t first);
    Result New_Walk(const QString& folder);
    Result Found(size_t at);

    Client_Archive& archive_;
    bool active_ = false;
    QString remembered_;
    Client_Search_Text text_;
    // The open walk: the client last found.
    bool walk_open_ = false;
    QString last_found_;
};

// Takes a found client's car and owner texts into the record: the nine
// fields cleared, then set from the keys the file holds.
void Take_Client_Texts(const Client_Entry& entry, Configuration_Class& config);

// Which labels turn blue after a match: the car number first, then car
// model, engine, save date, installation date, owner name, phone, address.
// The fields are the texts as taken from the file.
std::array<bool, 8> Client_Search_Marks(const QString& car_num, const std::array<QString, 7>& fields,
                                         const QString& text);
