// Own values: copying referenced data into new Own data.
#include "runtime/values/own_values.h"

#include "runtime/values/own_data.h"
#include "runtime/values/value_ops.h"

void* CopyOwnValue(void* data, const xSortDescriptor* ownSort)
{
    if (data == nullptr) return nullptr;
    const xSortDescriptor* s = SkipSyntypeLayers(ownSort);
    void* copy = AllocateOwnData(s);
    // The copy is stored data: marked held, its strings must survive a later equality test.
    AssignValueWithFlags(copy, data, xAssignCopy | xAssignMarkHeld, DescriptorAs<xRefSortDescriptor>(s)->elementSort);
    return copy;
}
