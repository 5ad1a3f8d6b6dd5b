// The value reader's rules for Ref, Own and Oref values: new data, "old N", REF addresses, null and addresses.
#include <algorithm>
#include <vector>

#include "runtime/host/monitor_settings.h"
#include "runtime/host/pointer_text.h"
#include "runtime/notation/ref_address.h"
#include "runtime/notation/value_reader_parts.h"
#include "runtime/values/own_data.h"
#include "runtime/values/value_ops.h"

namespace value_reader {

namespace {

bool IsWord(const Token& token, const char* lower, const char* capital, const char* upper)
{
    return token.IsName(lower) || token.IsName(capital) || token.IsName(upper);
}

// Own data gets its single owner; a block made for a Ref or Oref stays for the run, as data the program
// holds, so that its address may be typed later.
void RegisterNewData(void* data, const xSortDescriptor* sort)
{
    if (sort->kind == xOwn)
        AddOwnList(data, sort);
    else
        AppendPointer(&ValueReader.RefBlocks, data);
}

// A block whose data failed to read is freed, and so is any Own data made inside it; their entries stay,
// empty, so that the numbers of later blocks still match the "old N" of the text.
void ForgetReadRefsFrom(std::int32_t position)
{
    xPointerList* refs = &ValueReader.ReadRefs;
    for (std::int32_t i = position < 0 ? refs->count : position; i < refs->count; ++i)
        refs->entries[i] = nullptr;
}

// The blocks made by "new" whose data is still being read, innermost last: an Own value inside one that
// named it would make the block own itself, or be freed with the data when that fails.
std::vector<const void*> blocksBeingRead;

class BlockBeingRead {
public:
    explicit BlockBeingRead(const void* block) { blocksBeingRead.push_back(block); }
    ~BlockBeingRead() { blocksBeingRead.pop_back(); }
    BlockBeingRead(const BlockBeingRead&) = delete;
    BlockBeingRead& operator=(const BlockBeingRead&) = delete;
};

bool IsBeingRead(const void* block)
{
    return std::find(blocksBeingRead.begin(), blocksBeingRead.end(), block) != blocksBeingRead.end();
}

// New data of the element sort, read in place; an optional ")" closes it.
int ReadNewData(void* value, const xRefSortDescriptor* sort)
{
    const xSortDescriptor* element = sort->elementSort;
    void* block = AllocZeroed(static_cast<std::size_t>(element->size > 0 ? element->size : 1));
    const std::int32_t position = AppendPointer(&ValueReader.ReadRefs, block);
    int read = 0;
    {
        const BlockBeingRead guard(block);
        read = ReadValueOfSort(block, element);
    }
    if (read == 0) {
        ForgetReadRefsFrom(position);
        // What was read before the failure goes with the block.
        FreeValue(block, element);
        FreeAndClear(block);
        return FailAfterNested("Illegal value\n");
    }
    Store(value, block);
    RegisterNewData(block, &sort->head);
    Token token;
    if (token.Read() != xTokenRightParen) token.Unread();
    return 1;
}

// "(" before the data is optional.
void SkipOpenParen()
{
    Token token;
    if (token.Read() != xTokenLeftParen) token.Unread();
}

// Own data has a single owner: an Own value read as an address, or as "old N" of a block that has an
// owner already (or whose data is still being read, a cycle), would share it, and freeing both would free
// the block twice.
int RefuseSharedOwnData() { return Fail("Own value must be new data or Null\n"); }

bool HasOwner(const void* block) { return IsOwnData(block) || IsBeingRead(block); }

// A block made for a Ref earlier in the text becomes the Own value's data: it is freed with its owner, so
// it is no longer held as a Ref block whose address may be typed.
void TakeOwnership(void* block, const xSortDescriptor* sort)
{
    const std::int32_t position = FindPointer(&ValueReader.RefBlocks, block);
    if (position >= 0) ValueReader.RefBlocks.entries[position] = nullptr;
    AddOwnList(block, sort);
}

int ReadOldData(void* value, const xRefSortDescriptor* sort)
{
    SkipOpenParen();
    std::int32_t n = 0;
    if (ReadValueOfSort(&n, &xIntegerDescriptor) == 0 || n < 1) return FailAfterNested("Illegal value\n");
    void* data = PointerAt(&ValueReader.ReadRefs, n - 1);
    if (data == nullptr) return FailAfterNested("Illegal value\n");
    if (sort->head.kind == xOwn) {
        if (HasOwner(data)) return RefuseSharedOwnData();
        TakeOwnership(data, &sort->head);
    }
    Store(value, data);
    Token token;
    if (token.Read() != xTokenRightParen) token.Unread();
    return 1;
}

// A typed address is taken only when it leads to data the simulation holds: Own data, a block made by
// "new" for a Ref (in this or an earlier read), or a place inside a live instance's records. Any other
// address would later be followed by the writer and the dereference. An Own value takes none but null.
int StoreTypedAddress(void* value, void* address, const xRefSortDescriptor* sort)
{
    if (address != nullptr && sort->head.kind == xOwn) return RefuseSharedOwnData();
    if (address != nullptr && !IsOwnData(address) && FindPointer(&ValueReader.ReadRefs, address) < 0 &&
        FindPointer(&ValueReader.RefBlocks, address) < 0 && !IsInInstanceRecords(address))
        return Fail("Address does not refer to data of the simulation\n");
    Store(value, address);
    return 1;
}

int ReadReference(void* value, const xRefSortDescriptor* sort)
{
    Token token;
    token.Read();
    if (IsWord(token, "new", "New", "NEW")) {
        SkipOpenParen();
        return ReadNewData(value, sort);
    }
    if (IsWord(token, "old", "Old", "OLD")) return ReadOldData(value, sort);
    if (MonitorSettings.stateRestoreActive == 1 && token.IsName("Ref")) {
        void* address = ReadRefAddress();
        if (address != nullptr && sort->head.kind == xOwn) return RefuseSharedOwnData();
        Store(value, address);
        return 1;
    }
    if (token.Is(xTokenNull)) {
        Store<void*>(value, nullptr);
        return 1;
    }
    if (MonitorSettings.notation.refWithoutNew == 1) {
        if (!token.Is(xTokenLeftParen)) token.Unread();
        return ReadNewData(value, sort);
    }
    // The HEX form starts with punctuation or with the word HEX, which no address text begins with.
    if (!token.IsName() || token.IsName("HEX")) {
        token.Unread();
        void* address = Load<void*>(value);
        if (ReadHexValue(&address, &sort->head, token.text()) == 0) return 0;
        return StoreTypedAddress(value, address, sort);
    }
    void* address = nullptr;
    if (ScanPointerText(token.text(), &address) == 0) return 0;
    return StoreTypedAddress(value, address, sort);
}

}  // namespace

bool ReadReferenceValue(void* value, const xSortDescriptor* sort, int* result)
{
    switch (sort->kind) {
    case xOwn:
    case xOref:
    case xRef:
        *result = ReadReference(value, DescriptorAs<xRefSortDescriptor>(sort));
        return true;
    default:
        return false;
    }
}

}  // namespace value_reader
