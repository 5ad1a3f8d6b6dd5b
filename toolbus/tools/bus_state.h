// The one reset of the tool bus: every record the bus client and the simulator's links keep.
#pragma once

// The connection with its channel and buffers, the simulator's link, the link partners, the tool links with
// their partners, and the window-message transport's windows and channel, as at program start. Sockets and
// windows still open are closed. The run-time's and the monitor's records have resets of their own.
void ResetBusState();
