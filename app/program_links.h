// The bus link and the tool links joined with the monitor, which does not know them.
#pragma once

// Installs the bus link into the kernel's outward calls and connects it with the monitor and the tool
// commands; quorvex-sim and the benchmark install it alike, so a timed run pays for the same hooks.
void InstallBusLinkWithPartners();
