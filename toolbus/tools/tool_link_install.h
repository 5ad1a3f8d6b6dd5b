// Installing the signal exchange into the kernel and the bus link.
#pragma once

// The kernel hands signals to the environment to the bus, the link hands incoming signal texts to the
// exchange, and the editor is let go through the editor link. The tool links' state starts afresh.
void InstallToolLinks();
