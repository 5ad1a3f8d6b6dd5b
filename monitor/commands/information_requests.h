// A tool's questions about signals and sorts ("[1".."[4"), answered in the value notation the monitor prints.
#pragma once

// Reads the name that follows the request on the command line and prints the answer: "1" the parameter
// sorts of a signal, timer or RPC signal; "2" a sort's default value; "3" the literals of a sort's base
// sort; "4" the components of a struct or the elements of an array. Other selectors print nothing.
void AnswerInformationRequest(char selector);
