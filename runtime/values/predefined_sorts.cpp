// The predefined package: static sort and literal nodes, their insertion at start-up, range tests and checks.
#include "runtime/values/predefined_sorts.h"

#include <clocale>
#include <cstring>

#include "runtime/kernel/error_reports.h"

namespace {

// Every predefined node is built the same way, as a sort child of the package with no base sort
// and lowValue 0. Only highValue differs: 1 for boolean, 255 for character and octet, 0 otherwise.
constexpr xSortNode SortNode(const char* name, xRangeTestFunction rangeTest, std::size_t valueSize,
                             std::int32_t definitionCode, xSortNode* parentSort, std::int32_t highValue,
                             xSortDescriptor* descriptor)
{
    return xSortNode{.head = NodeHead(xSortEC, &xPredefinedPackage, name),
                     .rangeTest = rangeTest,
                     .valueSize = static_cast<std::int32_t>(valueSize),
                     .definitionCode = definitionCode,
                     .parentSort = parentSort,
                     .baseSort = nullptr,
                     .lowValue = 0,
                     .highValue = highValue,
                     .sortDescriptor = descriptor};
}

// String sorts are stored as one xCharstringValue, so their value size is that type's size.
constexpr std::size_t kPointerSize = sizeof(xCharstringValue);

}  // namespace

xSymbolNode xPredefinedPackage = NodeHead(xPackageEC, &SymbolTableRoot.head, "Predefined");

// Boolean is built apart from kSortNodesInOrder. Its two literals name its node as their parent.
xSortNode xBooleanSortNode = SortNode("boolean", nullptr, 4, 0, nullptr, 1, &xBooleanDescriptor);
xLiteralNode xFalseLiteral = {.head = NodeHead(xLiteralEC, &xBooleanSortNode.head, "false"), .value = 0};
xLiteralNode xTrueLiteral = {.head = NodeHead(xLiteralEC, &xBooleanSortNode.head, "true"), .value = 1};
xSortNode xBitSortNode = SortNode("bit", nullptr, 1, 0, nullptr, 0, &xBitDescriptor);
xSortNode xBitStringSortNode =
    SortNode("bit_string", nullptr, sizeof(xBitStringValue), 0, nullptr, 0, &xBitStringDescriptor);
xSortNode xCharacterSortNode = SortNode("character", nullptr, 1, 0, nullptr, 255, &xCharacterDescriptor);
// A String generator node names its element sort as parent, but the syntype nodes below name their
// base sort with xSyntypeDefinition and supply a range test.
xSortNode xCharstringSortNode = SortNode("charstring", nullptr, kPointerSize, 0, nullptr, 0, &xCharstringDescriptor);
xSortNode xDurationSortNode = SortNode("duration", nullptr, sizeof(xTime), 0, nullptr, 0, &xDurationDescriptor);
xSortNode xIA5StringSortNode = SortNode("IA5String", TestIA5String, kPointerSize, xSyntypeDefinition,
                                        &xCharstringSortNode, 0, &xIA5StringDescriptor);
xSortNode xIntegerSortNode = SortNode("integer", nullptr, 4, 0, nullptr, 0, &xIntegerDescriptor);
xSortNode xNaturalSortNode =
    SortNode("natural", TestNatural, 4, xSyntypeDefinition, &xIntegerSortNode, 0, &xNaturalDescriptor);
xSortNode xNullSortNode = SortNode("null", nullptr, 4, 0, nullptr, 0, &xNullDescriptor);
xSortNode xNumericStringSortNode = SortNode("NumericString", TestNumericString, kPointerSize, xSyntypeDefinition,
                                            &xCharstringSortNode, 0, &xNumericStringDescriptor);
// The parent of a String generator's node is its element sort.
xSortNode xObjectIdentifierSortNode =
    SortNode("object_identifier", nullptr, sizeof(xListValue), xStringGeneratorDefinition, &xNaturalSortNode, 0,
             &xObjectIdentifierDescriptor.head);
xSortNode xOctetSortNode = SortNode("octet", nullptr, 1, 0, nullptr, 255, &xOctetDescriptor);
xSortNode xOctetStringSortNode =
    SortNode("octet_string", nullptr, sizeof(xBitStringValue), 0, nullptr, 0, &xOctetStringDescriptor);
xSortNode xPIdSortNode = SortNode("pid", nullptr, sizeof(xPId), 0, nullptr, 0, &xPIdDescriptor);
xSortNode xPrintableStringSortNode = SortNode("PrintableString", TestPrintableString, kPointerSize, xSyntypeDefinition,
                                              &xCharstringSortNode, 0, &xPrintableStringDescriptor);
xSortNode xRealSortNode = SortNode("real", nullptr, 8, 0, nullptr, 0, &xRealDescriptor);
xSortNode xTimeSortNode = SortNode("time", nullptr, sizeof(xTime), 0, nullptr, 0, &xTimeDescriptor);
xSortNode xVisibleStringSortNode = SortNode("VisibleString", TestVisibleString, kPointerSize, xSyntypeDefinition,
                                            &xCharstringSortNode, 0, &xVisibleStringDescriptor);

namespace {

// Listings and name lookup show the package's children in this order.
xSortNode* const kSortNodesInOrder[] = {
    &xBitSortNode,         &xBitStringSortNode,     &xCharacterSortNode,        &xCharstringSortNode,
    &xDurationSortNode,    &xIA5StringSortNode,     &xIntegerSortNode,          &xNaturalSortNode,
    &xNullSortNode,        &xNumericStringSortNode, &xObjectIdentifierSortNode, &xOctetSortNode,
    &xOctetStringSortNode, &xPIdSortNode,           &xPrintableStringSortNode,  &xRealSortNode,
    &xTimeSortNode,        &xVisibleStringSortNode,
};

// Besides entering the symbol tree, this sets each descriptor's scope and node, which
// ForgetPredefinedSymbols later clears.
void InsertSortNode(xSortNode* node)
{
    InsertSymbolNode(&node->head);
    node->sortDescriptor->scope = &xPredefinedPackage;
    node->sortDescriptor->sortNode = node;
}

// The characters of a string value after its marker; "" for the empty (null) string.
const unsigned char* CharactersOf(void* value)
{
    // A null pointer is the empty string. Otherwise the first byte is a marker, so the characters
    // start one byte on.
    const char* text = *static_cast<xCharstringValue*>(value);
    return reinterpret_cast<const unsigned char*>(text == nullptr ? "" : text + 1);
}

template <typename Accepts>
int EveryCharacter(void* value, Accepts accepts)
{
    // The loop stops at the terminator, so an empty string is accepted.
    for (const unsigned char* c = CharactersOf(value); *c != '\0'; ++c)
        if (!accepts(*c)) return 0;
    return 1;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The test receives the address of the local copy. The value is returned unchanged whether or not
// a report was made.
xCharstringValue CheckString(xCharstringValue value, xRangeTestFunction test, const xSortDescriptor* sort, bool asIndex)
{
    if (test(&value) == 0) {
        if (asIndex)
            ReportArrayIndexError(sort, &value);
        else
            ReportAssignmentRangeError(sort, &value);
    }
    return value;
}

}  // namespace

void InitPredefinedSymbols()
{
    InsertSymbolNode(&xPredefinedPackage);
    // Boolean and its two literals go in before the other sorts.
    InsertSortNode(&xBooleanSortNode);
    InsertSymbolNode(&xFalseLiteral.head);
    InsertSymbolNode(&xTrueLiteral.head);
    for (xSortNode* node : kSortNodesInOrder)
        InsertSortNode(node);
    // This runs last, after all nodes are inserted. Its effect is limited to character
    // classification.
    std::setlocale(LC_CTYPE, "");
}

void ForgetPredefinedSymbols()
{
    // This mirrors InitPredefinedSymbols over the same nodes: boolean first, then the listed ones.
    xBooleanSortNode.sortDescriptor->sortNode = nullptr;
    xBooleanSortNode.sortDescriptor->scope = nullptr;
    for (xSortNode* node : kSortNodesInOrder) {
        node->sortDescriptor->sortNode = nullptr;
        node->sortDescriptor->scope = nullptr;
    }
}

int TestNatural(void* value) { return *static_cast<std::int32_t*>(value) >= 0 ? 1 : 0; }

int TestIA5String(void* value)
{
    // This accepts 7-bit characters only.
    return EveryCharacter(value, [](unsigned char c) { return c < 128; });
}

int TestNumericString(void* value)
{
    // Digits and space only. For example, "12 34" passes and "12-34" fails.
    return EveryCharacter(value, [](unsigned char c) { return IsDigit(c) || c == ' '; });
}

int TestPrintableString(void* value)
{
    return EveryCharacter(value, [](unsigned char c) {
        // strchr also finds the terminating null of its set, so a zero byte is excluded explicitly
        // before the lookup.
        return IsLetter(c) || IsDigit(c) || (c != '\0' && std::strchr(" '()+,-./:=?", c) != nullptr);
    });
}

int TestVisibleString(void* value)
{
    // This accepts the printable ASCII range from space to tilde.
    return EveryCharacter(value, [](unsigned char c) { return c >= 32 && c <= 126; });
}

std::int32_t CheckNaturalAssignment(std::int32_t value)
{
    // The value is reported against the Natural descriptor but still returned.
    if (TestNatural(&value) == 0) ReportAssignmentRangeError(&xNaturalDescriptor, &value);
    return value;
}

std::int32_t CheckNaturalIndex(std::int32_t value)
{
    if (TestNatural(&value) == 0) ReportArrayIndexError(&xNaturalDescriptor, &value);
    return value;
}

xCharstringValue CheckIA5StringAssignment(xCharstringValue value)
{
    return CheckString(value, TestIA5String, &xIA5StringDescriptor, false);
}
xCharstringValue CheckIA5StringIndex(xCharstringValue value)
{
    return CheckString(value, TestIA5String, &xIA5StringDescriptor, true);
}
xCharstringValue CheckNumericStringAssignment(xCharstringValue value)
{
    return CheckString(value, TestNumericString, &xNumericStringDescriptor, false);
}
xCharstringValue CheckNumericStringIndex(xCharstringValue value)
{
    return CheckString(value, TestNumericString, &xNumericStringDescriptor, true);
}
xCharstringValue CheckPrintableStringAssignment(xCharstringValue value)
{
    return CheckString(value, TestPrintableString, &xPrintableStringDescriptor, false);
}
xCharstringValue CheckPrintableStringIndex(xCharstringValue value)
{
    return CheckString(value, TestPrintableString, &xPrintableStringDescriptor, true);
}
xCharstringValue CheckVisibleStringAssignment(xCharstringValue value)
{
    return CheckString(value, TestVisibleString, &xVisibleStringDescriptor, false);
}
xCharstringValue CheckVisibleStringIndex(xCharstringValue value)
{
    return CheckString(value, TestVisibleString, &xVisibleStringDescriptor, true);
}
