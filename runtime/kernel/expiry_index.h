// An ordered index from expiry keys to runs of timers, laid out for few cache misses: the keys sit in pieces of
// consecutive entries, each piece's first key in one short array. A search reads that array and one piece; a
// change moves entries within one piece. The timer queue's index keeps one run per expiry in it.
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

    bool IsEmpty() const { return front_ == pieces_.size(); }
    std::size_t Size() const { return entries_; }
    // The pieces in use: never more than four for every piece's worth of entries, and one.
    std::size_t PieceCount() const { return pieces_.size() - front_; }
    void Clear();

    // The entry of the latest key not later than key; false when every key is later (or there is none).
    bool FindNotLater(xExpiryKey key, xExpiryPlace* place) const;
    // The entry of key itself; false when there is none.
    bool Find(xExpiryKey key, xExpiryPlace* place) const;
    bool First(xExpiryPlace* place) const;
    bool Last(xExpiryPlace* place) const;
    // The entry after place; false at the end.
    bool Next(xExpiryPlace* place) const;

    xExpiryKey KeyAt(xExpiryPlace place) const { return pieces_[place.piece]->keys[place.slot]; }
    xExpiryRun& RunAt(xExpiryPlace place) const { return pieces_[place.piece]->runs[place.slot]; }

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

    std::int32_t Count(std::size_t piece) const;
    void InsertAt(std::size_t piece, std::int32_t slot, xExpiryKey key, xExpiryRun run);
    void PutInto(Piece* piece, std::int32_t slot, xExpiryKey key, xExpiryRun run);
    void Split(std::size_t piece);
    void MergeIfSmall(std::size_t piece);
    void MoveInto(std::size_t to, std::size_t from);
    void AddPiece(std::size_t at);
    void RemovePiece(std::size_t at);
    Piece* NewPiece();
    static void PrefetchKeys(const Piece* piece);

    // Pieces in key order from front_ on; those before front_ have left from the front and are dropped in one go
    // once they are many, so that the usual removal, of the earliest expiry, moves no other piece.
    std::vector<xExpiryKey> firstKeys_;
    std::vector<Piece*> pieces_;
    std::size_t front_ = 0;
    std::size_t entries_ = 0;
    // One emptied piece kept for the next that is needed.
    std::unique_ptr<Piece> spare_;
};
