// An ordered index from expiry keys to runs of timers, laid out for few cache misses: the entries sit in pieces
// of consecutive entries, each piece's first key beside it in one short array. A search reads that array and one
// piece; a change moves entries within one piece. The timer queue's index keeps one run per expiry in it.
// The searches and steps are inline, so that a place stays in registers: a place written to memory in parts and
// read back whole waits until every store before it has reached the cache, and a long queue's stores wait for
// memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/kernel/instances.h"

// An expiry as one number that orders as IsTimeLess orders the two words, whatever their signs: the nanoseconds
// (less than 2^30 either way) under seconds counted in steps of 2^31, which cannot overflow.
using xExpiryKey = std::int64_t;
inline xExpiryKey ExpiryKeyOf(xTime time)
{
    constexpr xExpiryKey kSecondStep = xExpiryKey{1} << 31;
    return time.seconds * kSecondStep + time.nanoseconds;
}

// The timers of one expiry: adjacent in the queue, first and last in the order they were set.
struct xExpiryRun {
    xTimerRecord* first;
    xTimerRecord* last;
};

// A place in the index: a piece and a slot in it.
struct xExpiryPlace {
    std::size_t piece;
    std::int32_t slot;
};

class xExpiryIndex {
public:
    static constexpr std::int32_t kPieceEntries = 64;

    xExpiryIndex();
    ~xExpiryIndex();
    xExpiryIndex(const xExpiryIndex&) = delete;
    xExpiryIndex& operator=(const xExpiryIndex&) = delete;

    bool IsEmpty() const { return front_ == tops_.size(); }
    std::size_t Size() const { return entries_; }
    // The pieces in use: never more than four for every piece's worth of entries, and one.
    std::size_t PieceCount() const { return tops_.size() - front_; }
    void Clear();

    // The entry of the latest key not later than key; false when every key is later (or there is none).
    bool FindNotLater(xExpiryKey key, xExpiryPlace* place) const;
    // The entry of key itself; false when there is none.
    bool Find(xExpiryKey key, xExpiryPlace* place) const;
    bool First(xExpiryPlace* place) const;
    bool Last(xExpiryPlace* place) const;
    // The entry after place; false at the end.
    bool Next(xExpiryPlace* place) const;

    xExpiryKey KeyAt(xExpiryPlace place) const { return PieceAt(place.piece)->keys[place.slot]; }
    xExpiryRun& RunAt(xExpiryPlace place) const { return PieceAt(place.piece)->runs[place.slot]; }

    // A new key after every key of the index, before all of them, or straight after place.
    void Append(xExpiryKey key, xExpiryRun run);
    void Prepend(xExpiryKey key, xExpiryRun run);
    void InsertAfter(xExpiryPlace place, xExpiryKey key, xExpiryRun run);
    void Erase(xExpiryPlace place);

private:
    // Up to kPieceEntries consecutive entries in [begin, end) of the arrays, the keys apart from the runs so that
    // a search reads few lines.
    struct Piece {
        std::int32_t begin = 0;
        std::int32_t end = 0;
        xExpiryKey keys[kPieceEntries];
        xExpiryRun runs[kPieceEntries];
    };
    // A piece and its first key, side by side so that the search that finds the key has the piece at hand.
    struct Top {
        xExpiryKey firstKey;
        Piece* piece;
    };

    Piece* PieceAt(std::size_t piece) const { return tops_[piece].piece; }
    std::int32_t Count(std::size_t piece) const;
    void InsertAt(std::size_t piece, std::int32_t slot, xExpiryKey key, xExpiryRun run);
    void PutInto(Piece* piece, std::int32_t slot, xExpiryKey key, xExpiryRun run);
    void Split(std::size_t piece);
    void MergeIfSmall(std::size_t piece);
    void MoveInto(std::size_t to, std::size_t from);
    void AddPiece(std::size_t at);
    void RemovePiece(std::size_t at);
    Piece* NewPiece();
    static void PrefetchPiece(const Piece* piece);

    // Pieces in key order from front_ on; those before front_ have left from the front and are dropped in one go
    // once they are many, so that the usual removal, of the earliest expiry, moves no other piece.
    std::vector<Top> tops_;
    std::size_t front_ = 0;
    std::size_t entries_ = 0;
    // One emptied piece kept for the next that is needed.
    std::unique_ptr<Piece> spare_;
};

// The number of the count sorted entries whose key is not later than key, found without a branch to mispredict.
// Ahead of each step the lines of both halves' middles are asked for, so that a search of an array larger than the
// nearest cache waits for them side by side rather than one after the other.
template <bool kFetchAhead, typename Entry, typename KeyOf>
std::size_t CountNotLater(const Entry* entries, std::size_t count, xExpiryKey key, KeyOf keyOf)
{
    if (count == 0) return 0;
    const Entry* base = entries;
    while (count > 1) {
        const std::size_t half = count / 2;
        if constexpr (kFetchAhead) {
            __builtin_prefetch(base + half / 2);
            __builtin_prefetch(base + half + half / 2);
        }
        base = keyOf(base[half]) <= key ? base + half : base;
        count -= half;
    }
    return static_cast<std::size_t>(base - entries) + (keyOf(*base) <= key ? 1 : 0);
}

inline bool xExpiryIndex::FindNotLater(xExpiryKey key, xExpiryPlace* place) const
{
    const auto firstKeyOf = [](const Top& top) { return top.firstKey; };
    const std::size_t later = CountNotLater<true>(tops_.data() + front_, tops_.size() - front_, key, firstKeyOf);
    if (later == 0) return false;
    const std::size_t piece = front_ + later - 1;
    const Piece* p = PieceAt(piece);
    PrefetchPiece(p);
    // The piece's first key is not later than key, so at least one entry counts.
    const auto keyOf = [](xExpiryKey entry) { return entry; };
    const std::size_t notLater =
        CountNotLater<false>(p->keys + p->begin, static_cast<std::size_t>(p->end - p->begin), key, keyOf);
    *place = {piece, p->begin + static_cast<std::int32_t>(notLater) - 1};
    return true;
}

inline bool xExpiryIndex::Find(xExpiryKey key, xExpiryPlace* place) const
{
    return FindNotLater(key, place) && KeyAt(*place) == key;
}

inline bool xExpiryIndex::First(xExpiryPlace* place) const
{
    if (IsEmpty()) return false;
    *place = {front_, PieceAt(front_)->begin};
    return true;
}

inline bool xExpiryIndex::Last(xExpiryPlace* place) const
{
    if (IsEmpty()) return false;
    *place = {tops_.size() - 1, tops_.back().piece->end - 1};
    return true;
}

inline bool xExpiryIndex::Next(xExpiryPlace* place) const
{
    if (place->slot + 1 < PieceAt(place->piece)->end) {
        ++place->slot;
        return true;
    }
    if (place->piece + 1 == tops_.size()) return false;
    ++place->piece;
    place->slot = PieceAt(place->piece)->begin;
    return true;
}

// The whole piece is fetched at once, in place of a line at a time as the search and the run it finds reach each:
// a long queue's index is larger than the cache, and one wait then stands for several.
inline void xExpiryIndex::PrefetchPiece(const Piece* piece)
{
    constexpr std::size_t kLine = 64;
    const char* bytes = reinterpret_cast<const char*>(piece);
    for (std::size_t at = 0; at < sizeof(Piece); at += kLine)
        __builtin_prefetch(bytes + at);
}
