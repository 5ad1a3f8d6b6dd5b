// Own and Ref operations: comparing Own data, moving ownership out of a variable, reading through a
// reference.
#include "runtime/values/own_ref_ops.h"

#include <cstring>

#include "runtime/kernel/error_reports.h"

bool IsOwnValueEqual(void* a, void* b, const xSortDescriptor* ownSort)
{
    if (a == nullptr || b == nullptr) return a == b;
    const xSortDescriptor* element = DescriptorAs<xRefSortDescriptor>(SkipSyntypeLayers(ownSort))->elementSort;
    // The data stays with its owners: a comparison must not free any part of it.
    return IsValueEqualKeeping(a, b, element);
}

void* TakeOwnValue(xRefValue* ownVariable)
{
    void* data = *ownVariable;
    *ownVariable = nullptr;
    return data;
}

void* AssignFromReference(xRefValue* reference, void* destination, const xSortDescriptor* referencedSort)
{
    if (*reference == nullptr) {
        ReportOperatorError("Dereferencing of Ref or Own value", "Reference is null. Result is zero");
        if (referencedSort->size > 0) std::memset(destination, 0, static_cast<std::size_t>(referencedSort->size));
        return destination;
    }
    return AssignValueWithFlags(destination, *reference, xAssignCopyIfHeld, referencedSort);
}
