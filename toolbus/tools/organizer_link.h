// Showing diagram symbols and generated source lines in the organizer.
#pragma once

// A diagram reference or a text reference "#ZYTREF(TEXT,file,line)". Nothing for a null reference or one
// shorter than two characters, stand-alone, or without an organizer; a failure is said once per run.
void ShowReference(const char* reference);
