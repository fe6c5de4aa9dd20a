#pragma once

#include "files/Quorel_Client_Archive.h"

#include <QString>

#include <array>
#include <vector>

// The client search of the Configuration tab: a walk over the client files
// of the configuration folder in listing order, stopping at the first file
// whose car or owner text begins with the search text (case aside), or whose
// car number is the search text exactly. The walk reads the archive's kept
// keys, so a walk over thousands of files reads only those that changed.
class Client_Search
{
public:
    explicit Client_Search(Client_Archive& archive) : archive_(archive) {}

    enum class Outcome
    {
        Unchanged,   // nothing to do (no client files at all)
        Cleared,     // car and owner texts cleared, no current file name
        Found,       // take File_Name: its car and owner texts, its name current
    };
    struct Result
    {
        Outcome What = Outcome::Unchanged;
        QString File_Name;
        QString Car_Num;
    };

    // Find pressed: the current file name is remembered, the text emptied.
    void Start(const QString& current_name);
    // Find released: the walk closes; the remembered name.
    QString Stop();
    bool Active() const { return active_; }
    const QString& Remembered_Name() const { return remembered_; }
    const QString& Search_Text() const { return text_; }

    // The search text changed: a new walk from the first file.
    Result Text_Changed(const QString& folder, const QString& text);
    // Again: on from the file after the last one tested, around to the start.
    Result Again(const QString& folder);

    // The match test of one file's kept keys.
    static bool Matches(const Client_Entry& entry, const QString& text);

private:
    static bool Matches_Upper(const Client_Entry& entry, const QString& text, const QString& upper);
    Result Walk_From(size_t first);
    Result New_Walk(const QString& folder);

    Client_Archive& archive_;
    bool active_ = false;
    QString remembered_;
    QString text_;
    QString text_upper_;
    // The open walk: the listing it goes over and the file last tested.
    bool walk_open_ = false;
    std::vector<const Client_Entry*> walk_;
    size_t position_ = 0;
};

// Which labels turn blue after a match: the car number first, then car
// model, engine, save date, installation date, owner name, phone, address.
// The fields are the texts as taken from the file.
std::array<bool, 8> Client_Search_Marks(const QString& car_num, const std::array<QString, 7>& fields,
                                         const QString& text);
