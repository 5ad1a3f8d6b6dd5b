// Keeps the kernel's word that the monitor's event hooks (trace, MSC log, signal logs, the visible-transition wait) are idle.
#pragma once

// Works out xKernel.eventHooksQuiet: 1 only while every event hook the kernel calls (with the per-symbol
// hook's MSC input line and the generated code's task-assignment and trace-event entries) is the monitor's
// own and would do nothing: no textual or GR trace anywhere, no output breakpoint, no Next-Visible-Transition
// wait, no MSC log, no signal log. TraceTransitionStart, which also counts coverage, is not among them:
// xKernel.transitionStartCountsOnly, worked out with the word, says that it would only count.
// Called at start-up and as every stop ends, and wherever one of these settings is switched on, so that
// the word falls to 0 at once even outside a stop.
void RefreshEventHooksQuiet();
