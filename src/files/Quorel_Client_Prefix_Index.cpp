#include "files/Quorel_Client_Prefix_Index.h"

#include <algorithm>

namespace {

// Four units packed first-lowest, turned first-highest: numeric order is
// then the texts' order.
quint64 Ordered(quint64 packed)
{
    return (packed << 48) | ((packed << 16) & 0x0000FFFF00000000ULL) | ((packed >> 16) & 0x00000000FFFF0000ULL) |
           (packed >> 48);
}

// The bits of the first n units of an ordered word.
quint64 Ordered_Mask(qsizetype n) { return n >= 4 ? ~quint64(0) : n <= 0 ? 0 : ~quint64(0) << (16 * (4 - n)); }

// The tail is merged once it is this long, or an eighth of the sorted part.
constexpr size_t Tail_Least = 4096;

}   // namespace

void Client_Prefix_Index::Add(quint32 id, const std::array<quint64, 2>& packed)
{
    tail_.push_back({Ordered(packed[0]), Ordered(packed[1]), id});
    if (tail_.size() >= std::max(Tail_Least, sorted_.size() / 8))
        Merge_Tail();
}

void Client_Prefix_Index::Clear()
{
    sorted_.clear();
    sorted_.shrink_to_fit();
    tail_.clear();
}

void Client_Prefix_Index::Merge_Tail()
{
    std::sort(tail_.begin(), tail_.end(), Before);
    const size_t middle = sorted_.size();
    sorted_.insert(sorted_.end(), tail_.begin(), tail_.end());
    std::inplace_merge(sorted_.begin(), sorted_.begin() + qsizetype(middle), sorted_.end(), Before);
    tail_.clear();
}

bool Client_Prefix_Index::Find(const std::array<quint64, 2>& packed, qsizetype units, size_t limit,
                               std::vector<quint32>& ids) const
{
    const quint64 hi_mask = Ordered_Mask(units);
    const quint64 lo_mask = Ordered_Mask(units - 4);
    const quint64 hi = Ordered(packed[0]) & hi_mask;
    const quint64 lo = Ordered(packed[1]) & lo_mask;
    const Item first{hi, lo, 0};
    const Item last{hi | ~hi_mask, lo | ~lo_mask, 0};
    const auto from = std::lower_bound(sorted_.begin(), sorted_.end(), first, Before);
    const auto to = std::upper_bound(from, sorted_.end(), last, Before);
    size_t found = size_t(to - from);
    if (found > limit)
        return false;
    for (auto it = from; it != to; ++it)
        ids.push_back(it->Id);
    for (const Item& item : tail_)
        if ((item.Hi & hi_mask) == hi && (item.Lo & lo_mask) == lo) {
            if (++found > limit)
                return false;
            ids.push_back(item.Id);
        }
    return true;
}
