// A structural checker of MSC log files: what any chart the simulator writes must satisfy.
#pragma once

#include <string>
#include <vector>

// The faults found in the text of an MSC file, one readable line each; empty for a sound chart. Checked:
// "msc ...;" first and "endmsc;" last; every other statement "text '...';" or "name : keyword ...;" with
// an optional "/* ... */" note; quotes and brackets balanced; the serials of out and set events strictly
// increasing; every "in X,n" after its "out X,n", every timeout or reset after its set; every instance
// named after its head; one open lifeline per instance (no second head while a lifeline of the same name or
// of the same process instance "P_n" is open) and no event of an instance after its stop.
std::vector<std::string> CheckMscText(const std::string& text);

// The same for a file; a file that cannot be read is a fault.
std::vector<std::string> CheckMscFile(const std::string& path);
