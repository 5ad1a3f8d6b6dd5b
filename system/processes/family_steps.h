// Steps that the producers' and the consumers' transition functions share: a request to Io and the input
// of the process's own timer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/signal_pools.h"
#include "system/structure/quorvex_nodes.h"
#include "system/support/transition_steps.h"

// A new signal of node from instance to the first active Io instance (the NULL PId when none lives, which
// the output reports); the caller stores the parameters and outputs it.
template <typename Request>
inline Request* NewRequestToIo(xSignalDefNode* node, const xProcessInstance* instance)
{
    return AllocateSignalOfType<Request>(node, FirstActiveInstanceOf(&xQuorvex.io.group.process), instance->Self);
}

// The nodes of the family member whose process node is node: that node heads the member's record (the first
// node of its group), so the record is reached without a search.
template <typename MemberNodes>
inline MemberNodes& MemberNodesOf(xProcessNode* node)
{
    static_assert(std::is_standard_layout_v<MemberNodes> && offsetof(MemberNodes, group) == 0 &&
                      offsetof(xProcessGroup, process) == 0,
                  "a member's process node heads its record");
    return *reinterpret_cast<MemberNodes*>(node);
}

// The input symbol n of the process's own timer, up to the hook before symbol m: the timer signal is being
// consumed, so the timer is no longer active. True when the transition function must return at once.
inline bool BeginsTimerInputAndStopsBefore(xProcessInstance* instance, int n, xSignalRecord** timerWord, int sourceLine,
                                           int m, int newSymbol)
{
    return BeginsAndStopsBefore(instance, n, sourceLine, m, newSymbol, [timerWord] { *timerWord = nullptr; });
}
