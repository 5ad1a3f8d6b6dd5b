// The simulator's orderly end: the monitor's logs closed, the tool bus left, then the process ends.
#pragma once

[[noreturn]] void ExitSimulator();
