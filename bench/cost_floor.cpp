// The cost floor: a signal record from a free list, into an input port, the receiver into the ready queue,
// its transition called through a pointer, the record back to the free list.
#include "cost_floor.h"

#include <algorithm>
#include <chrono>

namespace {

struct xFloorInstance;

// The same shapes as the kernel's: circular lists through a sentinel, the receiver named in the record.
struct xFloorSignal {
    xFloorSignal* next;
    xFloorSignal* prev;
    xFloorInstance* receiver;
    std::int32_t value;
};

struct xFloorInstance {
    xFloorInstance* next;
    xFloorInstance* prev;
    xFloorSignal port;  // sentinel of the input port
    void (*transition)(xFloorInstance* self, xFloorSignal* signal);
    std::int64_t consumed;
};

constexpr int kPoolSize = 4;

struct xFloorWorld {
    xFloorSignal pool[kPoolSize];
    xFloorSignal* freeList;
    xFloorInstance readyQ;  // sentinel of the ready queue
    xFloorInstance pair[2];
};

void ConsumeValue(xFloorInstance* self, xFloorSignal* signal) { self->consumed += signal->value; }

void LinkSignalLast(xFloorSignal* signal, xFloorSignal* sentinel)
{
    signal->prev = sentinel->prev;
    signal->next = sentinel;
    sentinel->prev->next = signal;
    sentinel->prev = signal;
}

void UnlinkSignal(xFloorSignal* signal)
{
    signal->prev->next = signal->next;
    signal->next->prev = signal->prev;
}

void LinkInstanceLast(xFloorInstance* instance, xFloorInstance* sentinel)
{
    instance->prev = sentinel->prev;
    instance->next = sentinel;
    sentinel->prev->next = instance;
    sentinel->prev = instance;
}

void UnlinkInstance(xFloorInstance* instance)
{
    instance->prev->next = instance->next;
    instance->next->prev = instance->prev;
}

void InitWorld(xFloorWorld& world)
{
    world = {};
    world.freeList = nullptr;
    for (xFloorSignal& record : world.pool) {
        record.next = world.freeList;
        world.freeList = &record;
    }
    world.readyQ.next = world.readyQ.prev = &world.readyQ;
    for (xFloorInstance& instance : world.pair) {
        instance.port.next = instance.port.prev = &instance.port;
        instance.transition = ConsumeValue;
    }
}

// One output and one transition. The barrier keeps the compiler from seeing which function the pointer
// holds, so the call stays an indirect call as in the kernel.
void RunOneTransition(xFloorWorld& world, std::int64_t i)
{
    xFloorSignal* signal = world.freeList;
    world.freeList = signal->next;
    signal->receiver = &world.pair[i & 1];
    signal->value = static_cast<std::int32_t>(i);
    LinkSignalLast(signal, &signal->receiver->port);
    LinkInstanceLast(signal->receiver, &world.readyQ);

    xFloorInstance* running = world.readyQ.next;
    UnlinkInstance(running);
    xFloorSignal* consumed = running->port.next;
    UnlinkSignal(consumed);
    auto transition = running->transition;
    asm volatile("" : "+r"(transition));
    transition(running, consumed);
    consumed->next = world.freeList;
    world.freeList = consumed;
}

double TimeOneRound(std::int64_t transitions)
{
    xFloorWorld world;
    InitWorld(world);
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < transitions; ++i)
        RunOneTransition(world, i);
    const auto stop = std::chrono::steady_clock::now();
    volatile std::int64_t sink = world.pair[0].consumed + world.pair[1].consumed;
    (void)sink;
    return std::chrono::duration<double, std::nano>(stop - start).count() / static_cast<double>(transitions);
}

}  // namespace

double MeasureCostFloor(std::int64_t transitions)
{
    constexpr int kRounds = 5;
    double best = TimeOneRound(transitions);
    for (int round = 1; round < kRounds; ++round)
        best = std::min(best, TimeOneRound(transitions));
    return best;
}
