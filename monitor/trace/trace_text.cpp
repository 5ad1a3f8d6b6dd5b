// Texts and nodes that the trace and the monitor share.
#include "monitor/trace/trace_text.h"

xSymbolNode* FindSystemNode(xSymbolNode* node)
{
    xSymbolNode* root = &SymbolTableRoot.head;
    if (node == nullptr || node->parent == nullptr) node = root;
    while (node != nullptr && node->kind != xSystemEC)
        node = node->parent;
    if (node != nullptr && node != root) return node;
    for (xSymbolNode* child = root->firstChild; child != nullptr; child = child->nextSibling)
        if (child->kind == xSystemEC) return child;
    return nullptr;
}
