// The monitor's side of the kernel's trap word: which symbols, events and passes its settings ask to see.
#pragma once

// Works out the monitor's trap bits from its settings and sets them in the kernel in one call:
// - symbols, while a symbol or variable breakpoint, a step request, performance simulation or a trace asks
//   something of a statement;
// - events, while a textual or GR trace, an output breakpoint, a Next-Visible-Transition wait, the MSC log or
//   a signal log would do something with them;
// - passes, while a stop is asked for, a proceed mode is watched, a transition or symbol breakpoint or an
//   execution delay applies, or the keyboard is polled on a terminal (a pipe is asked again only every
//   kKeyboardKindInterval passes);
// - an interrupt, while one waits.
// Called at start-up and as every stop ends, and wherever one of these settings changes during a run.
void UpdateKernelTraps();

// Whether standard input is a terminal: the kept answer, asked again when its count has run out. A change of
// the answer changes the pass traps, since a terminal is asked at every pass and a pipe only as often as its
// kind is asked again.
bool IsStdinTerminal();

// The symbol poll (tool bus and keyboard) comes on every this many symbols: often enough to notice a Return at
// once, rarely enough to keep system calls off the per-statement path.
constexpr int kSymbolPollInterval = 101;
