// Constructors of values (Make!, choice, array fill, new Own data) and default values of any sort.
#include <cstring>

#include "runtime/kernel/error_reports.h"
#include "runtime/values/own_data.h"
#include "runtime/values/powerset_bag.h"
#include "runtime/values/string_generator.h"
#include "runtime/values/value_ops.h"

namespace {

// Component assignments of Make! and of the choice and array constructors use these flags.
constexpr xAssignFlags xAssignResult = xAssignCopyIfHeld;                            // 2
// Stored defaults and the value put into new Own data use these flags, together with InitStruct
// and AllocOwnValue.
constexpr xAssignFlags xAssignHeldCopyIfHeld = xAssignCopyIfHeld | xAssignMarkHeld;  // 10

void ZeroValue(void* value, const xSortDescriptor* d)
{
    // A sort whose size is zero or negative leaves the memory untouched.
    if (d->size > 0) std::memset(value, 0, static_cast<std::size_t>(d->size));
}

// Reads the constructor arguments in order; past the end every argument is null.
class ArgumentCursor {
public:
    explicit ArgumentCursor(xMakeArguments arguments) : arguments_(arguments) {}
    // Reading past the count returns null and does not advance, so every later call also returns
    // null.
    void* Next() { return next_ < arguments_.count ? arguments_.items[next_++] : nullptr; }

private:
    xMakeArguments arguments_;
    int next_ = 0;
};

void AppendToLString(void* value, void* element, const xLStringDescriptor* l)
{
    auto* string = static_cast<xLStringValue*>(value);
    if (string->length >= l->maxLength) {
        ReportOperatorError("Make! string sort with upper size", "String is full. Component not appended");
        return;
    }
    // The slot follows the last stored element: with elementOffset 4, element size 2 and length 3
    // it starts at byte 10.
    void* slot = ByteAt(value, l->elementOffset + static_cast<std::ptrdiff_t>(string->length) * l->elementSort->size);
    AssignValueWithFlags(slot, element, xAssignResult, l->elementSort);
    ++string->length;
}

// The elements of a collection, up to the first null argument.
void MakeCollection(void* d, const xSortDescriptor* s, ArgumentCursor& arguments)
{
    // Every collection kind other than power sets and length-limited strings is read through the
    // list descriptor's element sort.
    const xSortDescriptor* element = s->kind == xPowerSet  ? DescriptorAs<xPowerSetDescriptor>(s)->elementSort
                                     : s->kind == xLString ? DescriptorAs<xLStringDescriptor>(s)->elementSort
                                                           : DescriptorAs<xListSortDescriptor>(s)->elementSort;
    // A null argument ends the collection, as does the end of the arguments, so a null cannot be
    // stored as an element.
    for (void* argument = arguments.Next(); argument != nullptr; argument = arguments.Next()) {
        xRefValue cell = nullptr;
        void* value = ArgumentValue(argument, element, &cell);
        switch (s->kind) {
        case xPowerSet:
            // Power set members are recorded by their tag value, read with the element sort's size
            // as its width.
            AddPowerSetMember(GetTagValue(element->size, value), d, s);
            break;
        case xListPowerSet:
        case xBag:
            AddListSetMember(value, d, s);
            break;
        case xLString:
            AppendToLString(d, value, DescriptorAs<xLStringDescriptor>(s));
            break;
        default:
            AppendStringComponent(d, value, s);
            break;
        }
    }
}

void MakeStructComponent(void* d, const xStructComponent& c, ArgumentCursor& arguments)
{
    if (IsBitField(c)) {
        // A bit field's argument points to an int; a null one leaves the bits as MakeValue zeroed
        // them.
        if (const int* bits = static_cast<const int*>(arguments.Next())) BitFieldAccess(c)->setBits(d, *bits);
        return;
    }
    void* component = ByteAt(d, c.offset);
    const xComponentOptions* options = ComponentOptions(c);
    // A component without options takes exactly one argument, and a null one leaves the zeroed
    // component as it is.
    if (options == nullptr) {
        if (void* value = arguments.Next()) AssignValueWithFlags(component, value, xAssignResult, c.sort);
        return;
    }
    // For a component with options, the first argument says whether it is given; only when that is
    // non-null is a second argument read as the value.
    if (arguments.Next() != nullptr) {
        void* value = arguments.Next();
        // A presentOffset of 0 means the struct has no presence flag for this component.
        if (options->presentOffset != 0) *reinterpret_cast<std::int32_t*>(ByteAt(d, options->presentOffset)) = 1;
        if (value != nullptr) AssignValueWithFlags(component, value, xAssignResult, c.sort);
    } else if (options->defaultValue != nullptr) {
        AssignValueWithFlags(component, const_cast<void*>(options->defaultValue), xAssignResult, c.sort);
    }
}

void MakeStruct(void* d, const xStructDescriptor* s, ArgumentCursor& arguments)
{
    // Components read arguments from the shared cursor in declared order, so each takes its
    // arguments after those of the one before.
    for (int i = 0; i < s->count; ++i)
        MakeStructComponent(d, s->components[i], arguments);
}

bool IsCollectionKind(xSortKind kind)
{
    return kind == xPredefObjectIdentifier || kind == xPowerSet || kind == xListPowerSet || kind == xBag ||
           kind == xString || kind == xLString;
}

void InitStruct(void* value, const xStructDescriptor* s)
{
    for (int i = 0; i < s->count; ++i) {
        const xStructComponent& c = s->components[i];
        if (IsBitField(c)) continue;
        void* component = ByteAt(value, c.offset);
        const xComponentOptions* options = ComponentOptions(c);
        // A stored default wins over the sort's own default initialisation; components that need
        // neither stay zero.
        if (options != nullptr && options->defaultValue != nullptr)
            AssignValueWithFlags(component, const_cast<void*>(options->defaultValue), xAssignHeldCopyIfHeld, c.sort);
        else if (SortHasFlag(c.sort, xSortNeedsInit))
            InitDefaultValue(component, c.sort);
    }
}

void InitArray(void* value, const xArrayDescriptor* a)
{
    // When the elements need no initialisation, the zeroing already done by InitDefaultValue is
    // the whole default.
    if (!SortHasFlag(a->elementSort, xSortNeedsInit)) return;
    for (int i = 0; i < a->count; ++i)
        InitDefaultValue(ByteAt(value, static_cast<std::ptrdiff_t>(i) * a->elementSort->size), a->elementSort);
}

}  // namespace

void* MakeValue(void* destination, const xSortDescriptor* d, xMakeArguments arguments)
{
    // The destination is zeroed with the declared sort's size, before the syntype layers are
    // removed.
    ZeroValue(destination, d);
    const xSortDescriptor* s = SkipSyntypeLayers(d);
    ArgumentCursor cursor(arguments);
    // Sorts that are neither collections nor structs stay all zero, and their arguments are
    // ignored.
    if (IsCollectionKind(s->kind))
        MakeCollection(destination, s, cursor);
    else if (s->kind == xStruct)
        MakeStruct(destination, DescriptorAs<xStructDescriptor>(s), cursor);
    return destination;
}

void* MakeChoiceValue(void* destination, const xSortDescriptor* d, int tag, void* value)
{
    const xSortDescriptor* s = SkipSyntypeLayers(d);
    ZeroValue(destination, s);
    // Sorts other than union and choice come back zeroed, and the tag and value are ignored.
    if (s->kind != xUnion && s->kind != xChoice) return destination;
    const xChoiceDescriptor* c = DescriptorAs<xChoiceDescriptor>(s);
    // The tag is written even when it is out of range; then, or when value is null, the
    // alternative stays zero.
    SetTagValue(c->tagWidth, destination, tag);
    if (tag < 0 || tag >= c->count || value == nullptr) return destination;
    const xSortDescriptor* alternative = c->alternatives[tag].sort;
    xRefValue cell = nullptr;
    AssignValueWithFlags(ByteAt(destination, c->alternativeOffset), ArgumentValue(value, alternative, &cell),
                         xAssignResult, alternative);
    return destination;
}

void* MakeArrayValue(void* destination, const xSortDescriptor* d, void* value)
{
    const xSortDescriptor* s = SkipSyntypeLayers(d);
    // For a general array, the argument sets only the default component; the zeroed value has no
    // entries.
    if (s->kind == xGeneralArray) {
        const xGeneralArrayDescriptor* g = DescriptorAs<xGeneralArrayDescriptor>(s);
        ZeroValue(destination, s);
        xRefValue cell = nullptr;
        AssignValueWithFlags(ByteAt(destination, g->defaultOffset), ArgumentValue(value, g->componentSort, &cell),
                             xAssignResult, g->componentSort);
        return destination;
    }
    // Other sorts are returned unchanged, without being zeroed.
    if (s->kind != xArray && s->kind != xCarray) return destination;
    const xArrayDescriptor* a = DescriptorAs<xArrayDescriptor>(s);
    const xSortDescriptor* element = a->elementSort;
    xRefValue cell = nullptr;
    void* source = ArgumentValue(value, element, &cell);
    // Elements of size 4 whose array sort lacks the deep-assign flag are copied byte for byte;
    // with 3 such elements the slots start at bytes 0, 4 and 8.
    const bool elementwise = element->size != 4 || HasSortFlag(s, xSortDeepAssign);
    for (int i = 0; i < a->count; ++i) {
        void* slot = ByteAt(destination, static_cast<std::ptrdiff_t>(i) * element->size);
        if (!elementwise)
            std::memcpy(slot, source, 4);
        else
            AssignValueWithFlags(slot, source, i == 0 ? xAssignResult : xAssignCopy, element);
    }
    return destination;
}

void* AllocOwnValue(const xSortDescriptor* ownSort, void* value)
{
    const xSortDescriptor* s = SkipSyntypeLayers(ownSort);
    // ownSort, after its syntype layers, must be a reference sort; its element sort gives the
    // data's sort.
    const xSortDescriptor* element = DescriptorAs<xRefSortDescriptor>(s)->elementSort;
    void* data = AllocateOwnData(s);
    AssignValueWithFlags(data, value, xAssignHeldCopyIfHeld, element);
    return data;
}

void InitDefaultValue(void* value, const xSortDescriptor* d)
{
    const xSortDescriptor* s = SkipSyntypeLayers(d);
    ZeroValue(value, s);
    // After zeroing, a list's default is the empty list marked as held.
    if (IsListKind(s->kind)) {
        static_cast<xListValue*>(value)->isHeld = 1;
        return;
    }
    switch (s->kind) {
    case xStruct:
        InitStruct(value, DescriptorAs<xStructDescriptor>(s));
        break;
    case xUnion:
    case xChoice: {
        const xChoiceDescriptor* c = DescriptorAs<xChoiceDescriptor>(s);
        // The zeroed tag selects alternative 0, so only that alternative is initialised, and only
        // when its sort needs it.
        if (c->count > 0 && SortHasFlag(c->alternatives[0].sort, xSortNeedsInit))
            InitDefaultValue(ByteAt(value, c->alternativeOffset), c->alternatives[0].sort);
        break;
    }
    case xArray:
    case xCarray:
        InitArray(value, DescriptorAs<xArrayDescriptor>(s));
        break;
    case xGeneralArray: {
        const xGeneralArrayDescriptor* g = DescriptorAs<xGeneralArrayDescriptor>(s);
        // A general array's default is marked as held, and its default component is initialised
        // when its sort needs it.
        static_cast<xGeneralArrayValue*>(value)->isHeld = 1;
        if (SortHasFlag(g->componentSort, xSortNeedsInit))
            InitDefaultValue(ByteAt(value, g->defaultOffset), g->componentSort);
        break;
    }
    default:
        break;
    }
}
