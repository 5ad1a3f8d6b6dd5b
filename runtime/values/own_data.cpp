// The OwnList: registration and removal of Own data, owner changes, Ref target checks and the loop check.
#include "runtime/values/own_data.h"

#include <cstdio>

#include "runtime/host/heap_stack.h"
#include "runtime/host/host.h"
#include "runtime/kernel/error_flag.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/values/sort_descriptors.h"

namespace {

bool OwnDataTraceOff() { return false; }

// A value location still to be walked, with its sort.
struct xOwnWalkItem {
    void* location;
    const xSortDescriptor* sort;
};

// The walks over Own data follow chains of any length, so they keep their pending locations on the
// heap instead of recursing.
using OwnWalkStack = HeapStack<xOwnWalkItem>;

// Only Own values and the structs and arrays around them can lead to Own data.
bool MayLeadToOwnData(const xSortDescriptor* sort)
{
    sort = SkipSyntypeLayers(sort);
    return sort != nullptr &&
           (sort->kind == xOwn || sort->kind == xStruct || sort->kind == xArray || sort->kind == xCarray);
}

// Pushes the components of a struct or the elements of an array, in reverse so they are walked in order.
void PushParts(OwnWalkStack& stack, void* location, const xSortDescriptor* sort)
{
    if (sort->kind == xStruct) {
        const xStructDescriptor* s = DescriptorAs<xStructDescriptor>(sort);
        for (int i = s->count - 1; i >= 0; --i) {
            const xStructComponent& c = s->components[i];
            if (!IsBitField(c) && MayLeadToOwnData(c.sort)) stack.Push({ByteAt(location, c.offset), c.sort});
        }
        return;
    }
    const xArrayDescriptor* a = DescriptorAs<xArrayDescriptor>(sort);
    if (!MayLeadToOwnData(a->elementSort)) return;
    for (int i = a->count - 1; i >= 0; --i)
        stack.Push({ByteAt(location, static_cast<std::ptrdiff_t>(i) * a->elementSort->size), a->elementSort});
}

// Walks every location reachable from (location, sort); visitOwn decides for each Own value whether
// the walk goes on into its data (answering the data's element sort) or stops there (null).
template <typename VisitOwn>
void WalkOwnData(void* location, const xSortDescriptor* sort, VisitOwn visitOwn)
{
    OwnWalkStack stack;
    stack.Push({location, sort});
    while (!stack.IsEmpty()) {
        const xOwnWalkItem item = stack.Pop();
        const xSortDescriptor* s = SkipSyntypeLayers(item.sort);
        if (s == nullptr) continue;
        if (s->kind == xOwn) {
            void* data = *static_cast<xRefValue*>(item.location);
            if (data == nullptr) continue;
            if (const xSortDescriptor* element = visitOwn(data, s)) stack.Push({data, element});
        } else if (s->kind == xStruct || s->kind == xArray || s->kind == xCarray) {
            PushParts(stack, item.location, s);
        }
    }
}

const xSortDescriptor* ElementSortOf(const xSortDescriptor* ownSort)
{
    return DescriptorAs<xRefSortDescriptor>(ownSort)->elementSort;
}

void ReportOwnDataLoop()
{
    PrintReportText("\n*************************** ERROR **************************\n");
    PrintReportText("During the previous transition a loop of own data has been created.\n");
    PrintReportText("This memory will be lost.\n");
    PrintReportText(xClosingStars);
    RaiseErrorFlag();
}

bool LiesWithin(const void* address, const void* record, std::int32_t size)
{
    const auto* a = static_cast<const unsigned char*>(address);
    const auto* start = static_cast<const unsigned char*>(record);
    return record != nullptr && a >= start && a <= start + size;
}

xSymbolNode* InheritedUnit(const xSymbolNode* node)
{
    switch (node->kind) {
    case xProcessEC:
    case xProcessTypeEC:
        return HeadOf(NodeAs<xProcessNode>(const_cast<xSymbolNode*>(node))->superType);
    case xServiceEC:
    case xServiceTypeEC:
        return HeadOf(NodeAs<xServiceNode>(const_cast<xSymbolNode*>(node))->superType);
    case xProcedureEC:
    case xOperatorEC:
        return HeadOf(NodeAs<xProcedureNode>(const_cast<xSymbolNode*>(node))->superProcedure);
    default:
        return nullptr;
    }
}

std::int32_t ValueSizeOf(const xVariableNode* variable)
{
    if (variable->sortDescriptor != nullptr) return variable->sortDescriptor->size;
    return variable->sortNode != nullptr ? variable->sortNode->valueSize : 0;
}

bool IsInProcedureFrames(const void* address, xProcedureInstance* frame)
{
    for (; frame != nullptr; frame = frame->callerFrame) {
        if (LiesWithin(address, frame, GetDataAreaSize(HeadOf(frame->procedureNode)))) return true;
    }
    return false;
}

// The loop-check walk: marks every registered block reachable from the location; a block met again on the
// same walk is a loop, reported once. Newly marked entries are collected when asked.
void MarkReachable(void* location, const xSortDescriptor* sort, HeapStack<xOwnListEntry*>* marked)
{
    WalkOwnData(location, sort, [marked](void* data, const xSortDescriptor* ownSort) -> const xSortDescriptor* {
        xOwnListEntry* entry = FindOwnListEntry(data);
        if (entry == nullptr) return nullptr;
        if (entry->mark == xOwnUnvisited) {
            entry->mark = xOwnOnWalk;
            if (marked != nullptr) marked->Push(entry);
            return ElementSortOf(ownSort);
        }
        if (entry->mark == xOwnOnWalk) {
            ReportOwnDataLoop();
            entry->mark = xOwnLoopReported;
        }
        return nullptr;
    });
}

void ReportRefError(const xOwnListEntry* entry)
{
    PrintReportText(xErrorBanner);
    if (entry == nullptr) {
        PrintReportText("\nRef Error : reference to deallocated data\n");
    } else {
        PrintReportText("\nRef Error : reference to data owned by ");
        if (entry->owner == nullptr) {
            PrintReportText("a signal\n");
        } else {
            PrintReportText(PIdTextForReport(entry->owner->Self));
            PrintReportText("\n");
        }
    }
    PrintTransitionTraceBack(RunningInstance());
    RaiseErrorFlag();
}

xOwnListEntry** BucketOf(const void* address)
{
    // Fibonacci hashing of the address; blocks are at least 16-byte aligned, so the low bits carry nothing.
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address) >> 4);
    return &xOwnData.buckets[(key * 0x9E3779B97F4A7C15ull) >> 32 & (xOwnData.bucketCount - 1)];
}

void GrowIndex()
{
    const std::size_t count = xOwnData.bucketCount == 0 ? 64 : xOwnData.bucketCount * 2;
    FreeAndClear(xOwnData.buckets);
    xOwnData.buckets = static_cast<xOwnListEntry**>(AllocZeroed(count * sizeof(xOwnListEntry*)));
    xOwnData.bucketCount = count;
    // Oldest first, so that in every bucket the newest entry of an address comes first, as in the list.
    xOwnListEntry* oldest = xOwnData.list;
    while (oldest != nullptr && oldest->next != nullptr)
        oldest = oldest->next;
    for (xOwnListEntry* e = oldest; e != nullptr; e = e->prev) {
        xOwnListEntry** bucket = BucketOf(e->data);
        e->bucketNext = *bucket;
        *bucket = e;
    }
}

// Called with the entry already at the head of the list (so a growth re-indexes it too).
void AddToIndex(xOwnListEntry* entry)
{
    ++xOwnData.entryCount;
    if (xOwnData.entryCount > xOwnData.bucketCount) {
        GrowIndex();
        return;
    }
    xOwnListEntry** bucket = BucketOf(entry->data);
    entry->bucketNext = *bucket;
    *bucket = entry;
}

xOwnListEntry* RemoveFromIndex(const void* data)
{
    if (xOwnData.bucketCount == 0) return nullptr;
    for (xOwnListEntry** link = BucketOf(data); *link != nullptr; link = &(*link)->bucketNext) {
        xOwnListEntry* entry = *link;
        if (entry->data == data) {
            *link = entry->bucketNext;
            --xOwnData.entryCount;
            return entry;
        }
    }
    return nullptr;
}

}  // namespace

xOwnDataState xOwnData = {nullptr, nullptr, 0, 0, 0, OwnDataTraceOff};

void ResetOwnData()
{
    while (xOwnData.list != nullptr) {
        xOwnListEntry* entry = xOwnData.list;
        xOwnData.list = entry->next;
        FreeAndClear(entry);
    }
    FreeAndClear(xOwnData.buckets);
    xOwnData = xOwnDataState{nullptr, nullptr, 0, 0, 0, OwnDataTraceOff};
}

void AddOwnList(void* data, const xSortDescriptor* sort)
{
    auto* entry = static_cast<xOwnListEntry*>(AllocZeroed(sizeof(xOwnListEntry)));
    entry->data = data;
    entry->sort = sort;
    entry->owner = RunningInstance();
    entry->mark = xOwnUnvisited;
    entry->next = xOwnData.list;
    if (entry->next != nullptr) entry->next->prev = entry;
    xOwnData.list = entry;
    AddToIndex(entry);
}

void RemoveOwnList(void* data)
{
    if (xOwnData.list == nullptr) {
        PrintReportText("Internal error: OwnList 0 in RemoveOwnList\n");
        return;
    }
    xOwnListEntry* entry = RemoveFromIndex(data);
    if (entry == nullptr) {
        PrintReportText("Internal error: Object not found in RemoveOwnList\n");
        return;
    }
    if (entry->prev != nullptr)
        entry->prev->next = entry->next;
    else
        xOwnData.list = entry->next;
    if (entry->next != nullptr) entry->next->prev = entry->prev;
    FreeAndClear(entry);
}

xOwnListEntry* FindOwnListEntry(const void* address)
{
    if (xOwnData.bucketCount == 0) return nullptr;
    for (xOwnListEntry* entry = *BucketOf(address); entry != nullptr; entry = entry->bucketNext) {
        if (entry->data == address) return entry;
    }
    return nullptr;
}

bool IsOwnData(const void* address) { return FindOwnListEntry(address) != nullptr; }

std::uint32_t NewOwnDataWalk()
{
    // Walk 0 is the number of a fresh entry, so the count skips it when it wraps.
    if (++xOwnData.lastWalk == 0) ++xOwnData.lastWalk;
    return xOwnData.lastWalk;
}

bool FirstVisitInWalk(xOwnListEntry* entry, std::uint32_t walk)
{
    if (entry->walk == walk) return false;
    entry->walk = walk;
    return true;
}

void SetOwnDataOwner(void* location, int toSignal)
{
    const xOwnListEntry* entry = FindOwnListEntry(*static_cast<xRefValue*>(location));
    if (entry != nullptr) SetOwnerRecursively(location, entry->sort, toSignal);
}

void SetOwnerRecursively(void* location, const xSortDescriptor* sort, int toSignal)
{
    xProcessInstance* owner = toSignal ? nullptr : RunningInstance();
    const std::uint32_t walk = NewOwnDataWalk();
    WalkOwnData(location, sort, [&](void* data, const xSortDescriptor* ownSort) -> const xSortDescriptor* {
        xOwnListEntry* entry = FindOwnListEntry(data);
        if (entry == nullptr || !FirstVisitInWalk(entry, walk)) return nullptr;
        entry->owner = owner;
        return ElementSortOf(ownSort);
    });
}

int CheckRefTarget(const void* address)
{
    const xOwnListEntry* entry = FindOwnListEntry(address);
    if (entry != nullptr) {
        if (entry->owner == RunningInstance()) return 1;
    } else if (IsInCurrentProcessData(address)) {
        return 1;
    }
    ReportRefError(entry);
    return 0;
}

bool IsInCurrentProcessData(const void* address)
{
    xProcessInstance* p = RunningInstance();
    if (p == nullptr || p->processNode == nullptr) return false;
    if (LiesWithin(address, p, GetDataAreaSize(HeadOf(p->processNode)))) return true;
    xServiceInstance* service = p->ActiveSrv;
    if (service != nullptr && LiesWithin(address, service, GetDataAreaSize(HeadOf(service->serviceNode)))) return true;
    return IsInProcedureFrames(address, service != nullptr ? service->activeProcedure : p->activeProcedure);
}

std::int32_t GetDataAreaSize(const xSymbolNode* node)
{
    std::int32_t size = 0;
    for (; node != nullptr; node = InheritedUnit(node)) {
        for (const xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
            if (child->kind != xVariableEC && child->kind != xFormalParameterEC) continue;
            const auto* variable = reinterpret_cast<const xVariableNode*>(child);
            const std::int32_t end = variable->offset + ValueSizeOf(variable);
            if (end > size) size = end;
        }
    }
    return size;
}

void CheckListedOwnData()
{
    for (xOwnListEntry* entry = xOwnData.list; entry != nullptr; entry = entry->next) {
        if (entry->mark != xOwnLoopReported) entry->mark = xOwnUnvisited;
    }
    // The entries each walk marks, so that closing a walk costs only what the walk visited.
    HeapStack<xOwnListEntry*> marked;
    for (xOwnListEntry* entry = xOwnData.list; entry != nullptr; entry = entry->next) {
        if (entry->mark != xOwnUnvisited) continue;
        MarkReachable(&entry->data, entry->sort, &marked);
        while (!marked.IsEmpty()) {
            xOwnListEntry* e = marked.Pop();
            if (e->mark == xOwnOnWalk) e->mark = xOwnNoLoop;
        }
    }
}

void MarkOwnData(void* location, const xSortDescriptor* sort) { MarkReachable(location, sort, nullptr); }

void TraceOwnData(const char* what, const xSortDescriptor* ownSort, const void* address)
{
    if (!xOwnData.isOwnDataTraceOn()) return;
    // The sort's name is the one text of any length: the report cutter shortens it and keeps the line end.
    char format[64];
    std::snprintf(format, sizeof format, "*     %s of own data %%s at address %p\n", what, address);
    PrintReportLine(format, ownSort->name);
}

void* AllocateOwnData(const xSortDescriptor* ownSort)
{
    // Data of a sort without bytes still gets a block of its own, so that it can be registered.
    const std::int32_t size = ElementSortOf(SkipSyntypeLayers(ownSort))->size;
    void* data = AllocZeroed(static_cast<std::size_t>(size > 0 ? size : 1));
    TraceOwnData("ALLOC", ownSort, data);
    AddOwnList(data, ownSort);
    return data;
}

void ReleaseOwnData(void* data, const xSortDescriptor* ownSort)
{
    TraceOwnData("FREE", ownSort, data);
    RemoveOwnList(data);
    FreeAndClear(data);
}
