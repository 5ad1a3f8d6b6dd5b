// The expiry index's pieces: an entry joins or leaves a piece at whichever side moves fewer entries; two
// neighbouring pieces never hold half a piece together, which keeps the pieces few whatever the order of changes.
#include "runtime/kernel/expiry_index.h"

#include <algorithm>
#include <cstddef>

namespace {

// The number of the count sorted keys not later than key, found without a branch to mispredict.
std::size_t CountNotLater(const xExpiryKey* keys, std::size_t count, xExpiryKey key)
{
    if (count == 0) return 0;
    const xExpiryKey* base = keys;
    while (count > 1) {
        const std::size_t half = count / 2;
        base = base[half] <= key ? base + half : base;
        count -= half;
    }
    return static_cast<std::size_t>(base - keys) + (*base <= key ? 1 : 0);
}

// Fronts of the pieces that have left from the front are dropped once they are this many and half of them all.
constexpr std::size_t kDroppedFronts = 32;

}  // namespace

xExpiryIndex::xExpiryIndex() = default;

xExpiryIndex::~xExpiryIndex() { Clear(); }

void xExpiryIndex::Clear()
{
    for (std::size_t at = front_; at < pieces_.size(); ++at)
        delete pieces_[at];
    pieces_.clear();
    firstKeys_.clear();
    front_ = 0;
    entries_ = 0;
}

std::int32_t xExpiryIndex::Count(std::size_t piece) const { return pieces_[piece]->end - pieces_[piece]->begin; }

bool xExpiryIndex::FindNotLater(xExpiryKey key, xExpiryPlace* place) const
{
    const std::size_t later = CountNotLater(firstKeys_.data() + front_, pieces_.size() - front_, key);
    if (later == 0) return false;
    const std::size_t piece = front_ + later - 1;
    const Piece* p = pieces_[piece];
    PrefetchKeys(p);
    // The piece's first key is not later than key, so at least one entry counts.
    const std::size_t notLater = CountNotLater(p->keys + p->begin, static_cast<std::size_t>(p->end - p->begin), key);
    *place = {piece, p->begin + static_cast<std::int32_t>(notLater) - 1};
    return true;
}

bool xExpiryIndex::Find(xExpiryKey key, xExpiryPlace* place) const
{
    return FindNotLater(key, place) && KeyAt(*place) == key;
}

bool xExpiryIndex::First(xExpiryPlace* place) const
{
    if (IsEmpty()) return false;
    *place = {front_, pieces_[front_]->begin};
    return true;
}

bool xExpiryIndex::Last(xExpiryPlace* place) const
{
    if (IsEmpty()) return false;
    *place = {pieces_.size() - 1, pieces_.back()->end - 1};
    return true;
}

bool xExpiryIndex::Next(xExpiryPlace* place) const
{
    if (place->slot + 1 < pieces_[place->piece]->end) {
        ++place->slot;
        return true;
    }
    if (place->piece + 1 == pieces_.size()) return false;
    ++place->piece;
    place->slot = pieces_[place->piece]->begin;
    return true;
}

void xExpiryIndex::Append(xExpiryKey key, xExpiryRun run)
{
    if (IsEmpty()) AddPiece(pieces_.size());
    InsertAt(pieces_.size() - 1, pieces_.back()->end, key, run);
}

void xExpiryIndex::Prepend(xExpiryKey key, xExpiryRun run)
{
    if (IsEmpty()) AddPiece(pieces_.size());
    InsertAt(front_, pieces_[front_]->begin, key, run);
}

void xExpiryIndex::InsertAfter(xExpiryPlace place, xExpiryKey key, xExpiryRun run)
{
    InsertAt(place.piece, place.slot + 1, key, run);
}

// A full piece takes a key after its last entry into the next piece, or a new one, and splits for any other.
void xExpiryIndex::InsertAt(std::size_t piece, std::int32_t slot, xExpiryKey key, xExpiryRun run)
{
    if (Count(piece) == kPieceEntries) {
        if (slot == pieces_[piece]->end) {
            if (piece + 1 == pieces_.size() || Count(piece + 1) == kPieceEntries) AddPiece(piece + 1);
            ++piece;
            slot = pieces_[piece]->begin;
        } else {
            Split(piece);
            if (slot > pieces_[piece]->end) {
                slot -= pieces_[piece]->end;
                ++piece;
            }
        }
    }
    Piece* p = pieces_[piece];
    PutInto(p, slot, key, run);
    firstKeys_[piece] = p->keys[p->begin];
    ++entries_;
}

void xExpiryIndex::PutInto(Piece* p, std::int32_t slot, xExpiryKey key, xExpiryRun run)
{
    if (slot == p->begin && p->begin > 0) {
        slot = --p->begin;
    } else if (p->end < kPieceEntries && (p->begin == 0 || p->end - slot <= slot - p->begin)) {
        std::copy_backward(p->keys + slot, p->keys + p->end, p->keys + p->end + 1);
        std::copy_backward(p->runs + slot, p->runs + p->end, p->runs + p->end + 1);
        ++p->end;
    } else {
        std::copy(p->keys + p->begin, p->keys + slot, p->keys + p->begin - 1);
        std::copy(p->runs + p->begin, p->runs + slot, p->runs + p->begin - 1);
        --p->begin;
        --slot;
    }
    p->keys[slot] = key;
    p->runs[slot] = run;
}

void xExpiryIndex::Erase(xExpiryPlace place)
{
    Piece* p = pieces_[place.piece];
    const std::int32_t slot = place.slot;
    if (slot - p->begin < p->end - 1 - slot) {
        std::copy_backward(p->keys + p->begin, p->keys + slot, p->keys + slot + 1);
        std::copy_backward(p->runs + p->begin, p->runs + slot, p->runs + slot + 1);
        ++p->begin;
    } else {
        std::copy(p->keys + slot + 1, p->keys + p->end, p->keys + slot);
        std::copy(p->runs + slot + 1, p->runs + p->end, p->runs + slot);
        --p->end;
    }
    --entries_;
    if (p->begin == p->end) {
        RemovePiece(place.piece);
        return;
    }
    firstKeys_[place.piece] = p->keys[p->begin];
    MergeIfSmall(place.piece);
}

// The upper half of a full piece moves into a new piece after it.
void xExpiryIndex::Split(std::size_t piece)
{
    AddPiece(piece + 1);
    Piece* lower = pieces_[piece];
    Piece* upper = pieces_[piece + 1];
    const std::int32_t middle = lower->begin + Count(piece) / 2;
    upper->end = static_cast<std::int32_t>(std::copy(lower->keys + middle, lower->keys + lower->end, upper->keys) -
                                           upper->keys);
    std::copy(lower->runs + middle, lower->runs + lower->end, upper->runs);
    lower->end = middle;
    firstKeys_[piece + 1] = upper->keys[0];
}

void xExpiryIndex::MergeIfSmall(std::size_t piece)
{
    constexpr std::int32_t kHalf = kPieceEntries / 2;
    if (piece + 1 < pieces_.size() && Count(piece) + Count(piece + 1) <= kHalf)
        MoveInto(piece, piece + 1);
    else if (piece > front_ && Count(piece - 1) + Count(piece) <= kHalf)
        MoveInto(piece - 1, piece);
}

// The entries of piece from join those of the piece before it, to.
void xExpiryIndex::MoveInto(std::size_t to, std::size_t from)
{
    Piece* into = pieces_[to];
    const Piece* out = pieces_[from];
    if (into->end + (out->end - out->begin) > kPieceEntries) {
        std::copy(into->keys + into->begin, into->keys + into->end, into->keys);
        std::copy(into->runs + into->begin, into->runs + into->end, into->runs);
        into->end -= into->begin;
        into->begin = 0;
    }
    std::copy(out->keys + out->begin, out->keys + out->end, into->keys + into->end);
    std::copy(out->runs + out->begin, out->runs + out->end, into->runs + into->end);
    into->end += out->end - out->begin;
    RemovePiece(from);
}

// The piece's keys are fetched all at once, in place of a line at a time as the search reaches each: a long queue's
// index is larger than the cache, and one wait then stands for several.
void xExpiryIndex::PrefetchKeys(const Piece* piece)
{
    constexpr std::size_t kLine = 64;
    const char* bytes = reinterpret_cast<const char*>(piece);
    for (std::size_t at = 0; at < offsetof(Piece, runs); at += kLine)
        __builtin_prefetch(bytes + at);
}

xExpiryIndex::Piece* xExpiryIndex::NewPiece()
{
    Piece* piece = spare_ != nullptr ? spare_.release() : new Piece;
    piece->begin = 0;
    piece->end = 0;
    return piece;
}

void xExpiryIndex::AddPiece(std::size_t at)
{
    const auto offset = static_cast<std::ptrdiff_t>(at);
    pieces_.insert(pieces_.begin() + offset, NewPiece());
    firstKeys_.insert(firstKeys_.begin() + offset, xExpiryKey{0});
}

// The front piece only moves the front on; its slots are dropped with the others that have left in one go.
void xExpiryIndex::RemovePiece(std::size_t at)
{
    if (spare_ == nullptr)
        spare_.reset(pieces_[at]);
    else
        delete pieces_[at];
    if (at != front_) {
        const auto offset = static_cast<std::ptrdiff_t>(at);
        pieces_.erase(pieces_.begin() + offset);
        firstKeys_.erase(firstKeys_.begin() + offset);
        return;
    }
    pieces_[at] = nullptr;
    ++front_;
    if (front_ < kDroppedFronts || 2 * front_ < pieces_.size()) return;
    const auto dropped = static_cast<std::ptrdiff_t>(front_);
    pieces_.erase(pieces_.begin(), pieces_.begin() + dropped);
    firstKeys_.erase(firstKeys_.begin(), firstKeys_.begin() + dropped);
    front_ = 0;
}
