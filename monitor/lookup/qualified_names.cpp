// Names written so that they are unique: the path of enclosing units between "<<" and ">>" where a name alone is not.
#include "monitor/lookup/qualified_names.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/host/address_slot.h"
#include "runtime/notation/value_writer.h"

namespace {

constexpr std::uint32_t kFirstNameCapacity = 60;
constexpr std::uint32_t kInstanceNumberLimit = 16;

// One node of the index: whether its name needs a path, and the name's length.
struct xNameEntry {
    const xSymbolNode* node;  // null: a free slot
    std::uint32_t nameLength;
    bool notUnique;
};

// Whether each node of the tree needs a path, found in one walk: the trace names nodes at every event and
// must not walk the tree for each line. The index is a table of 2^k slots, at most half of them used,
// where a node is found from its address.
struct xQualifiedNames {
    std::vector<xNameEntry> index;
    int indexBits = 0;
    bool built = false;
    xTextBuffer qualifiedName = nullptr;
    xTextBuffer stackedName = nullptr;
};

xQualifiedNames Names;

bool IsConnectionKind(xSymbolKind kind) { return kind == xChannelEC || kind == xSignalrouteEC || kind == xGateEC; }

// The other direction of a channel, signal route or gate, when it follows the node; the pair is one name.
xSymbolNode* TwinAfter(xSymbolNode* node)
{
    if (!IsConnectionKind(node->kind)) return nullptr;
    xSymbolNode* twin = HeadOf(NodeAs<xChannelNode>(node)->twin);
    return twin != nullptr && twin == node->nextSibling ? twin : nullptr;
}

bool IsTwinOf(xSymbolNode* node, xSymbolNode* other)
{
    return IsConnectionKind(node->kind) && HeadOf(NodeAs<xChannelNode>(node)->twin) == other;
}

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSameNameIgnoringCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr) return a == b;
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (FoldCase(*a) != FoldCase(*b)) return false;
    return *a == *b;
}

std::string NameKey(const xSymbolNode* node)
{
    std::string key(1, static_cast<char>(node->kind));
    for (const char* c = node->name != nullptr ? node->name : ""; *c != '\0'; ++c)
        key += FoldCase(*c);
    return key;
}

// Every node below (and with) the root, one per channel pair, in tree order.
void CollectNodes(xSymbolNode* node, std::vector<xSymbolNode*>& nodes)
{
    nodes.push_back(node);
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
        CollectNodes(child, nodes);
        if (xSymbolNode* twin = TwinAfter(child)) child = twin;
    }
}

std::size_t NextSlot(std::size_t slot, int bits) { return (slot + 1) & ((std::size_t{1} << bits) - 1); }

void AddEntry(xQualifiedNames& names, const xSymbolNode* node, bool notUnique)
{
    std::size_t slot = AddressSlot(node, names.indexBits);
    while (names.index[slot].node != nullptr && names.index[slot].node != node)
        slot = NextSlot(slot, names.indexBits);
    const auto length = static_cast<std::uint32_t>(node->name != nullptr ? std::strlen(node->name) : 0);
    names.index[slot] = xNameEntry{node, length, notUnique};
}

// The node's entry, or null for a node outside the indexed tree.
const xNameEntry* FindEntry(const xQualifiedNames& names, const xSymbolNode* node)
{
    for (std::size_t slot = AddressSlot(node, names.indexBits);; slot = NextSlot(slot, names.indexBits)) {
        const xNameEntry& entry = names.index[slot];
        if (entry.node == node) return &entry;
        if (entry.node == nullptr) return nullptr;
    }
}

// Once per symbol tree: kept out of the lookups that follow it.
[[gnu::noinline]] void BuildIndex(xQualifiedNames& names)
{
    std::vector<xSymbolNode*> nodes;
    CollectNodes(&SymbolTableRoot.head, nodes);
    std::unordered_map<std::string, int> counts;
    for (const xSymbolNode* node : nodes)
        ++counts[NameKey(node)];
    // Room for every node and its twin, with as many slots free.
    names.indexBits = 2;
    while ((std::size_t{1} << names.indexBits) < 4 * nodes.size())
        ++names.indexBits;
    names.index.assign(std::size_t{1} << names.indexBits, xNameEntry{});
    for (xSymbolNode* node : nodes) {
        const bool shared = counts[NameKey(node)] > 1;
        AddEntry(names, node, shared);
        if (xSymbolNode* twin = TwinAfter(node)) AddEntry(names, twin, shared);
    }
    names.built = true;
}

// The entry of a node of the tree, the index built on the first question. Inline: every PId and name of a
// trace line asks it.
[[gnu::always_inline]] inline const xNameEntry* IndexEntry(const xSymbolNode* node)
{
    if (!Names.built) BuildIndex(Names);
    return FindEntry(Names, node);
}

bool NeedsPath(const xSymbolNode* node)
{
    switch (node->kind) {
    case xStateEC:
    case xTimerEC:
    case xVariableEC:
    case xFormalParameterEC:
    case xLiteralEC:
        return false;
    default:
        return true;
    }
}

bool IsPathKind(xSymbolKind kind)
{
    switch (kind) {
    case xPackageEC:
    case xProcedureEC:
    case xOperatorEC:
    case xProcessEC:
    case xProcessTypeEC:
    case xServiceEC:
    case xServiceTypeEC:
    case xSortEC:
    case xSyntypeEC:
    case xSystemTypeEC:
    case xBlockEC:
    case xBlockTypeEC:
        return true;
    default:
        return false;
    }
}

bool IsUnderRoot(const xSymbolNode* node) { return node->parent == nullptr || node->parent == &SymbolTableRoot.head; }

std::int32_t BlockInstancesOf(xSymbolNode* node)
{
    if (node->kind != xBlockEC && node->kind != xBlockTypeEC) return 1;
    const std::int32_t instances = NodeAs<xBlockNode>(node)->blockInstances;
    return instances > 0 ? instances : 1;
}

void AppendName(xTextBuffer buffer, const char* name)
{
    if (name != nullptr) AppendText(buffer, name, static_cast<std::uint32_t>(std::strlen(name)));
}

// An operator's path is that of its sort: the last sort node before it among its parent's children.
xSymbolNode* PathOwner(xSymbolNode* node)
{
    xSymbolNode* owner = node->parent;
    if (node->kind != xOperatorEC) return owner;
    xSymbolNode* sort = nullptr;
    for (xSymbolNode* child = owner->firstChild; child != nullptr && child != node; child = child->nextSibling)
        if (child->kind == xSortEC || child->kind == xSyntypeEC) sort = child;
    return sort != nullptr ? sort : owner;
}

xTextBuffer EmptyBuffer(xTextBuffer& buffer)
{
    if (buffer == nullptr) buffer = NewTextBuffer(kFirstNameCapacity);
    ClearTextBuffer(buffer);
    return buffer;
}

}  // namespace

void AppendPathLevel(xTextBuffer buffer, xSymbolNode* node, int last, int key)
{
    if (!IsUnderRoot(node)) AppendPathLevel(buffer, node->parent, 0, key / BlockInstancesOf(node));
    if (!IsPathKind(node->kind) && !(node->kind == xSystemEC && last != 0)) return;
    AppendName(buffer, SymbolKindText(node->kind));
    AppendChar(buffer, ' ');
    AppendName(buffer, node->name);
    const std::int32_t instances = BlockInstancesOf(node);
    if (instances > 1) AppendFormattedWithLimit(buffer, kInstanceNumberLimit, ":%d", key % instances + 1);
    if (last == 0) AppendChar(buffer, '/');
}

void AppendSymbolPath(xTextBuffer buffer, xSymbolNode* node, int key)
{
    if (IsUnderRoot(node)) return;
    AppendText(buffer, "<<", 2);
    AppendPathLevel(buffer, PathOwner(node), 1, key);
    AppendText(buffer, ">>", 2);
}

bool HasNamesake(xSymbolNode* node, xSymbolNode* R)
{
    if (R != node && R->kind == node->kind && !IsTwinOf(node, R) && IsSameNameIgnoringCase(R->name, node->name))
        return true;
    for (xSymbolNode* child = R->firstChild; child != nullptr; child = child->nextSibling) {
        if (HasNamesake(node, child)) return true;
        if (xSymbolNode* twin = TwinAfter(child)) child = twin;
    }
    return false;
}

namespace {

bool IsProcessOfBlockInstances(xSymbolNode* node)
{
    return node->kind == xProcessEC && NodeAs<xProcessNode>(node)->blockInstanceGroup != 0;
}

// IsNameNotUnique for a node whose entry was looked up.
[[gnu::always_inline]] inline bool IsNotUniqueByEntry(xSymbolNode* node, const xNameEntry* entry)
{
    if (IsProcessOfBlockInstances(node)) return true;
    if (entry != nullptr) return entry->notUnique;
    // A node outside the tree the index was built from.
    return HasNamesake(node, &SymbolTableRoot.head);
}

[[gnu::always_inline]] inline bool IsNotUnique(xSymbolNode* node)
{
    if (IsProcessOfBlockInstances(node)) return true;
    return IsNotUniqueByEntry(node, IndexEntry(node));
}

}  // namespace

bool IsNameNotUnique(xSymbolNode* node) { return IsNotUnique(node); }

const char* QualifiedSymbolName(xSymbolNode* node)
{
    xTextBuffer buffer = EmptyBuffer(Names.qualifiedName);
    if (NeedsPath(node) && IsNameNotUnique(node)) {
        AppendSymbolPath(buffer, node, 0);
        AppendChar(buffer, ' ');
    }
    AppendName(buffer, node->name);
    TerminateTextBuffer(buffer);
    return TextBufferText(buffer);
}

std::string_view QualifiedSymbolNameView(xSymbolNode* node)
{
    const xNameEntry* entry = nullptr;
    if (NeedsPath(node)) {
        entry = IndexEntry(node);
        if (IsNotUniqueByEntry(node, entry)) {
            const char* text = QualifiedSymbolName(node);
            return std::string_view(text, TextBufferLength(Names.qualifiedName));
        }
    }
    if (node->name == nullptr) return std::string_view();
    // The index knows the length of a name of the tree.
    return entry != nullptr ? std::string_view(node->name, entry->nameLength) : std::string_view(node->name);
}

const char* StackedEntryName(xProcedureInstance* frame)
{
    xSymbolNode* procedure = HeadOf(frame->procedureNode);
    int depth = 1;
    for (const xProcedureInstance* caller = frame->callerFrame; caller != nullptr; caller = caller->callerFrame)
        if (caller->procedureNode == frame->procedureNode) ++depth;
    xTextBuffer buffer = EmptyBuffer(Names.stackedName);
    AppendName(buffer, QualifiedSymbolName(procedure));
    AppendFormattedWithLimit(buffer, kInstanceNumberLimit, ":%d", depth);
    TerminateTextBuffer(buffer);
    return TextBufferText(buffer);
}

void AppendProcessQualifier(xTextBuffer buffer, xProcessInstance* instance)
{
    xSymbolNode* process = HeadOf(instance->processNode);
    if (process == nullptr || !IsNotUnique(process)) return;
    AppendSymbolPath(buffer, process, instance->BlockInstNumber);
    AppendChar(buffer, ' ');
}

void ForgetNameUniqueness()
{
    // The PId texts the value writer remembers hold the qualifiers this index decided.
    ForgetRememberedPIdTexts();
    Names.index.clear();
    Names.indexBits = 0;
    Names.built = false;
}

void ResetQualifiedNames()
{
    ForgetNameUniqueness();
    if (Names.qualifiedName != nullptr) FreeTextBuffer(&Names.qualifiedName);
    if (Names.stackedName != nullptr) FreeTextBuffer(&Names.stackedName);
}
