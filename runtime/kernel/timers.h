// SDL timers: SET and RESET with and without parameters, the timer queue order and the owners' timer words.
#pragma once

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"
#include "runtime/kernel/time_values.h"

// A timer word sits at the timer node's timerOffset in the data of its owner (the service instance that
// declares the timer, else the process instance). Without parameters it holds the timer's record while the
// timer is active, null otherwise; with parameters it heads the list of active records (via activeLink).

// SET of a timer without parameters; the word's record is reused (allocated for owner on the first set).
void SetTimer(xTime time, xSignalRecord** timerWord, xSignalDefNode* node, xProcessInstance* owner);
// SET of a timer with parameters: an active timer with equal parameters is replaced by the new record.
void SetTimerWithParameters(xTime time, xSignalRecord* timer, xSignalRecord** activeList);
// RESET of a timer without parameters: traced as "No timer was removed" when it is inactive.
void ResetTimer(xSignalRecord** timerWord, xSignalDefNode* node);
// RESET of the active timer whose parameters equal the probe's; frees the probe and clears *probe.
void ResetTimerWithParameters(xSignalRecord** probe, xSignalRecord** activeList);

// Forgets a timer record in its owner's timer word (only when the word holds this very record, or the list
// holds it); other signals are left alone.
void ClearTimerVariable(xSignalRecord* signal);
// Takes the timer out of the active list headed by *activeList; nothing when it is not there.
void UnlinkTimerFromList(xSignalRecord* timer, xSignalRecord** activeList);
// The service instance of instance whose service (or a type it inherits) declares node; null when the node
// is not declared in a service, or no such service runs.
xServiceInstance* FindServiceForSignal(xProcessInstance* instance, xSignalDefNode* node);
// The owner's timer word for the timer record (null when the owning service does not run).
xSignalRecord** TimerWordOf(xSignalRecord* timer);
// Puts the timer into the timer queue after every timer with the same or an earlier expiry.
void InsertInTimerQueue(xTimerRecord* timer);
// True when the node's records carry parameters (the record is larger than a plain timer).
bool HasTimerParameters(const xSignalDefNode* node);
