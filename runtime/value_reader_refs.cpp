// The value reader's rules for Ref, Own and Oref values: new data, "old N", REF addresses, null and addresses.
#include "runtime/monitor_settings.h"
#include "runtime/own_data.h"
#include "runtime/pointer_text.h"
#include "runtime/ref_address.h"
#include "runtime/value_reader_parts.h"

namespace value_reader {

namespace {

bool IsWord(const Token& token, const char* lower, const char* capital, const char* upper)
{
    return token.IsName(lower) || token.IsName(capital) || token.IsName(upper);
}

void RegisterOwn(void* data, const xSortDescriptor* sort)
{
    if (sort->kind == xOwn && !IsOwnData(data)) AddOwnList(data, sort);
}

// A block whose data failed to read is freed; its entry stays, empty, so that the numbers of later blocks
// still match the "old N" of the text.
void ForgetReadRef(std::int32_t position)
{
    xPointerList* refs = &ValueReader.ReadRefs;
    if (position >= 0 && position < refs->count) refs->entries[position] = nullptr;
}

// New data of the element sort, read in place; an optional ")" closes it.
int ReadNewData(void* value, const xRefSortDescriptor* sort)
{
    const xSortDescriptor* element = sort->elementSort;
    void* block = AllocZeroed(static_cast<std::size_t>(element->size > 0 ? element->size : 1));
    const std::int32_t position = AppendPointer(&ValueReader.ReadRefs, block);
    if (ReadValueOfSort(block, element) == 0) {
        ForgetReadRef(position);
        FreeAndClear(block);
        return Fail("Illegal value\n");
    }
    Store(value, block);
    RegisterOwn(block, &sort->head);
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

int ReadOldData(void* value, const xRefSortDescriptor* sort)
{
    SkipOpenParen();
    std::int32_t n = 0;
    if (ReadValueOfSort(&n, &xIntegerDescriptor) == 0 || n < 1) return Fail("Illegal value\n");
    void* data = PointerAt(&ValueReader.ReadRefs, n - 1);
    if (data == nullptr) return Fail("Illegal value\n");
    Store(value, data);
    RegisterOwn(data, &sort->head);
    Token token;
    if (token.Read() != xTokenRightParen) token.Unread();
    return 1;
}

bool IsReadRef(const void* address)
{
    for (std::int32_t i = 0; i < ValueReader.ReadRefs.count; ++i)
        if (ValueReader.ReadRefs.entries[i] == address) return true;
    return false;
}

// A typed address is taken only when it leads to data the simulation holds: Own data, a block of the
// value being read, or a place inside a live instance's records. Any other address would later be
// followed by the writer and the dereference.
int StoreTypedAddress(void* value, void* address)
{
    if (address != nullptr && !IsOwnData(address) && !IsReadRef(address) && IsInInstanceRecords(address) == 0)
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
        Store(value, ReadRefAddress());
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
        return StoreTypedAddress(value, address);
    }
    void* address = nullptr;
    if (ScanPointerText(token.text(), &address) == 0) return 0;
    return StoreTypedAddress(value, address);
}

}  // namespace

bool ReadReferenceValue(void* value, const xSortDescriptor* sort, int* result)
{
    switch (sort->kind) {
    case xOwn:
    case xOref:
    case xRef: *result = ReadReference(value, DescriptorAs<xRefSortDescriptor>(sort)); return true;
    default: return false;
    }
}

}  // namespace value_reader
