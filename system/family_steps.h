// Steps that the producers' and the consumers' transition functions share: a request to Io and the input
// of the process's own timer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/instances.h"
#include "runtime/kernel_hooks.h"
#include "runtime/signal_pools.h"
#include "system/quorvex_nodes.h"
#include "system/transition_steps.h"

// A new signal of node from instance to the first active Io instance (the NULL PId when none lives, which
// the output reports); the caller stores the parameters and outputs it.
template <typename Request>
inline Request* NewRequestToIo(xSignalDefNode* node, const xProcessInstance* instance)
{
    return AllocateSignalOfType<Request>(node, FirstActiveInstanceOf(&xQuorvex.io.group.process), instance->Self);
}

// The place in its family (k - 1) of the member whose process node is node; family is the family's nodes.
template <typename MemberNodes>
inline std::size_t MemberIndexOf(const xProcessNode* node, const MemberNodes (&family)[xFamilySize])
{
    const auto first = reinterpret_cast<std::uintptr_t>(&family[0].group.process);
    return (reinterpret_cast<std::uintptr_t>(node) - first) / sizeof(MemberNodes);
}

// The input symbol of the process's own timer: the timer signal is being consumed, so the timer is no
// longer active.
inline void BeginTimerInput(xProcessInstance* instance, int symbol, xSignalRecord** timerWord)
{
    BeginTransitionAt(instance, symbol);
    *timerWord = nullptr;
}
