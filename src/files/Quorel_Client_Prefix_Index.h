#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <vector>

// The first eight UTF-16 units of many texts, each with the id of the client
// it belongs to, sorted so that the texts beginning with a typed text are
// one range: a keystroke looks the range up instead of walking every client.
// New texts gather in a short unsorted tail merged in now and then. Ids are
// never removed: a text that changed leaves its old prefix behind, and the
// caller checks every id it gets against the client as it is now.
class Client_Prefix_Index
{
public:
    // packed: the text's first eight units as two words, the first unit in
    // the lowest bits of the first word (as the search rows keep them).
    void Add(quint32 id, const std::array<quint64, 2>& packed);
    void Clear();
    // Appends to ids every id whose text begins with the first `units` (at
    // most eight count) units of packed. False, having appended less, when
    // there are more than limit of them.
    bool Find(const std::array<quint64, 2>& packed, qsizetype units, size_t limit, std::vector<quint32>& ids) const;
    size_t Size() const { return sorted_.size() + tail_.size(); }

private:
    struct Item
    {
        quint64 Hi = 0;   // units one to four, the first in the highest bits
        quint64 Lo = 0;   // units five to eight
        quint32 Id = 0;
    };
    static bool Before(const Item& a, const Item& b) { return a.Hi != b.Hi ? a.Hi < b.Hi : a.Lo < b.Lo; }
    void Merge_Tail();

    std::vector<Item> sorted_;
    std::vector<Item> tail_;
};
