// The expiry index's pieces: an entry joins or leaves a piece at whichever side moves fewer entries; two
// neighbouring pieces never hold half a piece together, which keeps the pieces few whatever the order of changes.
#include "runtime/kernel/expiry_index.h"

#include <algorithm>
#include <cstddef>

namespace {

// Fronts of the pieces that have left from the front are dropped once they are this many and half of them all.
constexpr std::size_t kDroppedFronts = 32;

}  // namespace

xExpiryIndex::xExpiryIndex() = default;

xExpiryIndex::~xExpiryIndex() { Clear(); }

void xExpiryIndex::Clear()
{
    for (std::size_t at = front_; at < tops_.size(); ++at)
        delete PieceAt(at);
    tops_.clear();
    front_ = 0;
    entries_ = 0;
}

std::int32_t xExpiryIndex::Count(std::size_t piece) const { return PieceAt(piece)->end - PieceAt(piece)->begin; }

void xExpiryIndex::Append(xExpiryKey key, xExpiryRun run)
{
    if (IsEmpty()) AddPiece(tops_.size());
    InsertAt(tops_.size() - 1, tops_.back().piece->end, key, run);
}

void xExpiryIndex::Prepend(xExpiryKey key, xExpiryRun run)
{
    if (IsEmpty()) AddPiece(tops_.size());
    InsertAt(front_, PieceAt(front_)->begin, key, run);
}

void xExpiryIndex::InsertAfter(xExpiryPlace place, xExpiryKey key, xExpiryRun run)
{
    InsertAt(place.piece, place.slot + 1, key, run);
}

// A full piece takes a key after its last entry into the next piece, or a new one, and splits for any other.
void xExpiryIndex::InsertAt(std::size_t piece, std::int32_t slot, xExpiryKey key, xExpiryRun run)
{
    if (Count(piece) == kPieceEntries) {
        if (slot == PieceAt(piece)->end) {
            if (piece + 1 == tops_.size() || Count(piece + 1) == kPieceEntries) AddPiece(piece + 1);
            ++piece;
            slot = PieceAt(piece)->begin;
        } else {
            Split(piece);
            if (slot > PieceAt(piece)->end) {
                slot -= PieceAt(piece)->end;
                ++piece;
            }
        }
    }
    Piece* p = PieceAt(piece);
    PutInto(p, slot, key, run);
    tops_[piece].firstKey = p->keys[p->begin];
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
    Piece* p = PieceAt(place.piece);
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
    tops_[place.piece].firstKey = p->keys[p->begin];
    MergeIfSmall(place.piece);
}

// The upper half of a full piece moves into a new piece after it.
void xExpiryIndex::Split(std::size_t piece)
{
    AddPiece(piece + 1);
    Piece* lower = PieceAt(piece);
    Piece* upper = PieceAt(piece + 1);
    const std::int32_t middle = lower->begin + Count(piece) / 2;
    upper->end =
        static_cast<std::int32_t>(std::copy(lower->keys + middle, lower->keys + lower->end, upper->keys) - upper->keys);
    std::copy(lower->runs + middle, lower->runs + lower->end, upper->runs);
    lower->end = middle;
    tops_[piece + 1].firstKey = upper->keys[0];
}

void xExpiryIndex::MergeIfSmall(std::size_t piece)
{
    constexpr std::int32_t kHalf = kPieceEntries / 2;
    if (piece + 1 < tops_.size() && Count(piece) + Count(piece + 1) <= kHalf)
        MoveInto(piece, piece + 1);
    else if (piece > front_ && Count(piece - 1) + Count(piece) <= kHalf)
        MoveInto(piece - 1, piece);
}

// The entries of piece from join those of the piece before it, to.
void xExpiryIndex::MoveInto(std::size_t to, std::size_t from)
{
    Piece* into = PieceAt(to);
    const Piece* out = PieceAt(from);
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
    tops_.insert(tops_.begin() + offset, Top{0, NewPiece()});
}

// The front piece only moves the front on; its slots are dropped with the others that have left in one go.
void xExpiryIndex::RemovePiece(std::size_t at)
{
    if (spare_ == nullptr)
        spare_.reset(PieceAt(at));
    else
        delete PieceAt(at);
    if (at != front_) {
        const auto offset = static_cast<std::ptrdiff_t>(at);
        tops_.erase(tops_.begin() + offset);
        return;
    }
    tops_[at].piece = nullptr;
    ++front_;
    if (front_ < kDroppedFronts || 2 * front_ < tops_.size()) return;
    const auto dropped = static_cast<std::ptrdiff_t>(front_);
    tops_.erase(tops_.begin(), tops_.begin() + dropped);
    front_ = 0;
}
