#include "files/Quorel_Client_Search.h"

#include <algorithm>

namespace {

// The keys the search compares; the comments are not among them.
constexpr int Searched_Keys[] = {Client_Car_Model,     Client_Car_Engine, Client_Car_Jet,
                                 Client_Date_Save,     Client_Date_Mounting, Client_User_Name,
                                 Client_User_Phone,    Client_User_Address};

bool Blank_Or_Control(QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F; }

bool Begins_With(const QString& text, qsizetype n, const QString& wanted_upper)
{
    return Client_Trim(Client_Trim(text).left(n)).toUpper() == wanted_upper;
}

// The same test on the kept upper-case text, without copies: its first n
// characters with the blanks at their end cut off.
bool Upper_Begins_With(const QString& upper, qsizetype n, const QString& wanted_upper)
{
    qsizetype first = 0;
    qsizetype last = std::min(n, upper.size());
    while (first < last && Blank_Or_Control(upper.at(first)))
        ++first;
    while (last > first && Blank_Or_Control(upper.at(last - 1)))
        --last;
    return QStringView(upper).mid(first, last - first) == QStringView(wanted_upper);
}

}   // namespace

void Client_Search::Start(const QString& current_name)
{
    active_ = true;
    remembered_ = current_name;
    text_.clear();
    text_upper_.clear();
    walk_open_ = false;
    walk_.clear();
}

QString Client_Search::Stop()
{
    active_ = false;
    walk_open_ = false;
    walk_.clear();
    text_.clear();
    text_upper_.clear();
    return remembered_;
}

bool Client_Search::Matches(const Client_Entry& entry, const QString& text)
{
    return Matches_Upper(entry, text, text.toUpper());
}

bool Client_Search::Matches_Upper(const Client_Entry& entry, const QString& text, const QString& upper)
{
    if (!entry.Readable)
        return false;
    for (int key : Searched_Keys) {
        const std::optional<QString>& raw = entry.Raw[size_t(key)];
        if (!raw)
            continue;
        if (entry.Upper_Same_Length[size_t(key)] ? Upper_Begins_With(entry.Raw_Upper[size_t(key)], text.size(), upper)
                                                 : Begins_With(*raw, text.size(), upper))
            return true;
    }
    return entry.Car_Num == text;
}

Client_Search::Result Client_Search::Walk_From(size_t first)
{
    for (size_t i = first; i < walk_.size(); ++i) {
        if (Matches_Upper(*walk_[i], text_, text_upper_)) {
            position_ = i;
            return {Outcome::Found, walk_[i]->File_Name, walk_[i]->Car_Num};
        }
    }
    walk_open_ = false;
    walk_.clear();
    return {Outcome::Cleared, {}, {}};
}

Client_Search::Result Client_Search::New_Walk(const QString& folder)
{
    walk_ = archive_.List(folder);
    if (walk_.empty()) {
        walk_open_ = false;
        return {};
    }
    walk_open_ = true;
    return Walk_From(0);
}

Client_Search::Result Client_Search::Text_Changed(const QString& folder, const QString& text)
{
    text_ = text;
    text_upper_ = text.toUpper();
    walk_open_ = false;
    walk_.clear();
    if (text.isEmpty())
        return {Outcome::Cleared, {}, {}};
    return New_Walk(folder);
}

Client_Search::Result Client_Search::Again(const QString& folder)
{
    if (text_.isEmpty())
        return {};
    if (!walk_open_)
        return New_Walk(folder);
    // Files changed since the walk began are read again before the test.
    const QString last = walk_[position_]->File_Name;
    walk_ = archive_.List(folder);
    if (walk_.empty()) {
        walk_open_ = false;
        return {};
    }
    size_t next = 0;
    for (size_t i = 0; i < walk_.size(); ++i)
        if (walk_[i]->File_Name == last) {
            next = i + 1;
            break;
        }
    for (size_t i = next; next > 0 && i < walk_.size(); ++i)
        if (Matches_Upper(*walk_[i], text_, text_upper_)) {
            position_ = i;
            return {Outcome::Found, walk_[i]->File_Name, walk_[i]->Car_Num};
        }
    // At the end: around to the first file.
    return Walk_From(0);
}

std::array<bool, 8> Client_Search_Marks(const QString& car_num, const std::array<QString, 7>& fields,
                                         const QString& text)
{
    std::array<bool, 8> marks{};
    const QString upper = text.toUpper();
    marks[0] = car_num.toUpper() == upper;
    for (size_t i = 0; i < fields.size(); ++i)
        marks[i + 1] = fields[i].left(text.size()).toUpper() == upper;
    return marks;
}
