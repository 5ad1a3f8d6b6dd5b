// String generator in list form: components kept in a singly linked list of nodes.
#include "runtime/string_generator.h"

#include "runtime/host.h"
#include "runtime/value_ops.h"

void AppendStringComponent(void* string, void* component, const xSortDescriptor* stringSort)
{
    // The list's node size, element offset and element sort come from the descriptor once syntype
    // layers are stripped.
    const xListSortDescriptor* l = DescriptorAs<xListSortDescriptor>(SkipSyntypeLayers(stringSort));
    auto* list = static_cast<xListValue*>(string);
    // Zeroed, so the new node's next is already null and it can end the list.
    auto* node = static_cast<xListNode*>(AllocZeroed(static_cast<std::size_t>(l->nodeSize)));
    AssignValueWithFlags(ByteAt(node, l->elementOffset), component, xAssignCopyIfHeld | xAssignMarkHeld,
                         l->elementSort);
    // An empty list has no last node, so the new node becomes the first as well.
    if (list->last == nullptr)
        list->first = node;
    else
        list->last->next = node;
    list->last = node;
    ++list->length;
}
