// Names written so that they are unique: the path of enclosing units between "<<" and ">>" where a name alone is not.
#include "monitor/qualified_names.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Start capacity of each name buffer. EmptyBuffer creates a buffer once and then reuses it for
// every later name.
constexpr std::uint32_t kFirstNameCapacity = 60;
// Limit handed to AppendFormattedWithLimit for each ":%d" instance or depth suffix.
constexpr std::uint32_t kInstanceNumberLimit = 16;

// Whether each node of the tree needs a path, found in one walk: the trace names nodes at every event and
// must not walk the tree for each line.
struct xQualifiedNames {
    // True when another node of the same kind has the same name, ignoring case. Both directions of
    // a connection pair share one entry.
    std::unordered_map<const xSymbolNode*, bool> notUnique;
    bool built = false;
    // QualifiedSymbolName returns text inside this buffer, so each call overwrites the previous
    // result. StackedEntryName uses stackedName because it calls QualifiedSymbolName while
    // composing.
    xTextBuffer qualifiedName = nullptr;
    xTextBuffer stackedName = nullptr;
};

xQualifiedNames& Names()
{
    static xQualifiedNames names;
    return names;
}

bool IsConnectionKind(xSymbolKind kind)
{
    return kind == xChannelEC || kind == xSignalrouteEC || kind == xGateEC;
}

// The other direction of a channel, signal route or gate, when it follows the node; the pair is one name.
xSymbolNode* TwinAfter(xSymbolNode* node)
{
    if (!IsConnectionKind(node->kind))
        return nullptr;
    // Only a twin that is the very next sibling counts. A twin placed elsewhere is treated as a
    // separate node.
    xSymbolNode* twin = HeadOf(NodeAs<xChannelNode>(node)->twin);
    return twin != nullptr && twin == node->nextSibling ? twin : nullptr;
}

bool IsTwinOf(xSymbolNode* node, xSymbolNode* other)
{
    return IsConnectionKind(node->kind) && HeadOf(NodeAs<xChannelNode>(node)->twin) == other;
}

// Folds ASCII letters only; any other byte compares as it is.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSameNameIgnoringCase(const char* a, const char* b)
{
    // Two null names are equal; a null name never equals a non-null one.
    if (a == nullptr || b == nullptr)
        return a == b;
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (FoldCase(*a) != FoldCase(*b))
            return false;
    return *a == *b;
}

std::string NameKey(const xSymbolNode* node)
{
    // The kind is the first character of the key, so a process and a block of the same name are
    // counted apart.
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
        // Skips the twin so that a pair is collected once and its two directions are not counted
        // as namesakes of each other.
        if (xSymbolNode* twin = TwinAfter(child))
            child = twin;
    }
}

void BuildIndex(xQualifiedNames& names)
{
    std::vector<xSymbolNode*> nodes;
    CollectNodes(&SymbolTableRoot.head, nodes);
    std::unordered_map<std::string, int> counts;
    for (const xSymbolNode* node : nodes)
        ++counts[NameKey(node)];
    for (xSymbolNode* node : nodes) {
        const bool shared = counts[NameKey(node)] > 1;
        names.notUnique[node] = shared;
        // The twin was never collected, so it takes the flag of the node it follows.
        if (xSymbolNode* twin = TwinAfter(node))
            names.notUnique[twin] = shared;
    }
    names.built = true;
}

// States, timers, variables, formal parameters and literals never get a path prefix in
// QualifiedSymbolName, even when their names are shared.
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

// A block whose instance count is zero or negative is treated as one instance, which keeps the
// division and modulo in AppendPathLevel away from zero.
std::int32_t BlockInstancesOf(xSymbolNode* node)
{
    if (node->kind != xBlockEC && node->kind != xBlockTypeEC)
        return 1;
    const std::int32_t instances = NodeAs<xBlockNode>(node)->blockInstances;
    return instances > 0 ? instances : 1;
}

void AppendName(xTextBuffer buffer, const char* name)
{
    if (name != nullptr)
        AppendText(buffer, name, static_cast<std::uint32_t>(std::strlen(name)));
}

// An operator's path is that of its sort: the last sort node before it among its parent's children.
xSymbolNode* PathOwner(xSymbolNode* node)
{
    // Example: for an operator declared after sort S among its parent's children, the path is that
    // of S. If no sort precedes the operator, the path is that of the parent.
    xSymbolNode* owner = node->parent;
    if (node->kind != xOperatorEC)
        return owner;
    xSymbolNode* sort = nullptr;
    for (xSymbolNode* child = owner->firstChild; child != nullptr && child != node; child = child->nextSibling)
        if (child->kind == xSortEC || child->kind == xSyntypeEC)
            sort = child;
    return sort != nullptr ? sort : owner;
}

xTextBuffer EmptyBuffer(xTextBuffer& buffer)
{
    if (buffer == nullptr)
        buffer = NewTextBuffer(kFirstNameCapacity);
    ClearTextBuffer(buffer);
    return buffer;
}

} // namespace

void AppendPathLevel(xTextBuffer buffer, xSymbolNode* node, int last, int key)
{
    // Recurses outward first, so the outermost level is written first. The parent receives the key
    // divided by this level's instance count. For example, key 4 at block B (3 instances) inside
    // block A (2 instances): A gets 4/3=1 and writes ":2", and B writes 4%3+1, also ":2".
    if (!IsUnderRoot(node))
        AppendPathLevel(buffer, node->parent, 0, key / BlockInstancesOf(node));
    // Levels of other kinds are skipped, though their parents are still written. A system is
    // written only as the innermost level, the owner itself.
    if (!IsPathKind(node->kind) && !(node->kind == xSystemEC && last != 0))
        return;
    AppendName(buffer, SymbolKindText(node->kind));
    AppendChar(buffer, ' ');
    AppendName(buffer, node->name);
    const std::int32_t instances = BlockInstancesOf(node);
    if (instances > 1)
        AppendFormattedWithLimit(buffer, kInstanceNumberLimit, ":%d", key % instances + 1);
    // '/' separates levels, and the innermost level gets none.
    if (last == 0)
        AppendChar(buffer, '/');
}

void AppendSymbolPath(xTextBuffer buffer, xSymbolNode* node, int key)
{
    // Top-level nodes get no "<<>>" at all.
    if (IsUnderRoot(node))
        return;
    AppendText(buffer, "<<", 2);
    AppendPathLevel(buffer, PathOwner(node), 1, key);
    AppendText(buffer, ">>", 2);
}

int HasNamesake(xSymbolNode* node, xSymbolNode* R)
{
    // The fallback full-tree walk: the first node of the same kind and case-folded name, other
    // than the node itself and its twin, ends the search.
    if (R != node && R->kind == node->kind && !IsTwinOf(node, R) && IsSameNameIgnoringCase(R->name, node->name))
        return 1;
    for (xSymbolNode* child = R->firstChild; child != nullptr; child = child->nextSibling) {
        if (HasNamesake(node, child) != 0)
            return 1;
        if (xSymbolNode* twin = TwinAfter(child))
            child = twin;
    }
    return 0;
}

int IsNameNotUnique(xSymbolNode* node)
{
    // A process in a block instance group is always qualified, without consulting the index.
    if (node->kind == xProcessEC && NodeAs<xProcessNode>(node)->blockInstanceGroup != 0)
        return 1;
    xQualifiedNames& names = Names();
    // The index is built on first use and reflects the tree at that moment until
    // ForgetNameUniqueness clears it.
    if (!names.built)
        BuildIndex(names);
    const auto found = names.notUnique.find(node);
    if (found != names.notUnique.end())
        return found->second ? 1 : 0;
    // A node outside the tree the index was built from.
    return HasNamesake(node, &SymbolTableRoot.head);
}

const char* QualifiedSymbolName(xSymbolNode* node)
{
    xTextBuffer buffer = EmptyBuffer(Names().qualifiedName);
    if (NeedsPath(node) && IsNameNotUnique(node) != 0) {
        // Key 0 makes every multi-instance block on the path show ":1".
        AppendSymbolPath(buffer, node, 0);
        AppendChar(buffer, ' ');
    }
    AppendName(buffer, node->name);
    TerminateTextBuffer(buffer);
    return TextBufferText(buffer);
}

std::string_view QualifiedSymbolNameView(xSymbolNode* node)
{
    // When no path is needed, the node's own name is returned without composing anything.
    // Otherwise the view points into the shared buffer and is valid only until the next
    // QualifiedSymbolName call.
    if (NeedsPath(node) && IsNameNotUnique(node) != 0) {
        const char* text = QualifiedSymbolName(node);
        return std::string_view(text, TextBufferLength(Names().qualifiedName));
    }
    return node->name != nullptr ? std::string_view(node->name) : std::string_view();
}

const char* StackedEntryName(xProcedureInstance* frame)
{
    xSymbolNode* procedure = HeadOf(frame->procedureNode);
    // Counts this frame and each caller frame of the same procedure. A recursion three deep yields
    // ":3".
    int depth = 1;
    for (const xProcedureInstance* caller = frame->callerFrame; caller != nullptr; caller = caller->callerFrame)
        if (caller->procedureNode == frame->procedureNode)
            ++depth;
    xTextBuffer buffer = EmptyBuffer(Names().stackedName);
    AppendName(buffer, QualifiedSymbolName(procedure));
    AppendFormattedWithLimit(buffer, kInstanceNumberLimit, ":%d", depth);
    TerminateTextBuffer(buffer);
    return TextBufferText(buffer);
}

void AppendProcessQualifier(xTextBuffer buffer, xProcessInstance* instance)
{
    xSymbolNode* process = HeadOf(instance->processNode);
    if (process == nullptr || IsNameNotUnique(process) == 0)
        return;
    // The instance's BlockInstNumber is the key, so the path shows which block instance holds it.
    AppendSymbolPath(buffer, process, instance->BlockInstNumber);
    AppendChar(buffer, ' ');
}

// Keeps both name buffers and clears only the index, which the next uniqueness query rebuilds from
// the current tree.
void ForgetNameUniqueness()
{
    xQualifiedNames& names = Names();
    names.notUnique.clear();
    names.built = false;
}

void ResetQualifiedNames()
{
    ForgetNameUniqueness();
    if (Names().qualifiedName != nullptr)
        FreeTextBuffer(&Names().qualifiedName);
    if (Names().stackedName != nullptr)
        FreeTextBuffer(&Names().stackedName);
}
