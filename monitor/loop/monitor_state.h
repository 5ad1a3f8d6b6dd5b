// The one reset of the monitor: every record it keeps back to its start-up value.
#pragma once

// Run control and entry state, scope, breakpoints, coverage, delays, synonyms, logs, the MSC and signal logs,
// names, state files, trace settings and texts, the keyboard policy, and every link the monitor's parts ask of
// each other, as at program start. Files the logs hold are closed by their own resets.
void ResetMonitorState();
