// The elaborator's messages: every counted message names what the
// elaborator is working on (the context text) instead of a source line.
#pragma once
#include <string>

// Names the statement, instance or configuration being handled; empty when
// nothing is named.
extern std::string context_text;

// "<context> : Error <msg>." (or "Error <msg>." without context); counted.
void print_error(const char* msg);
// "<context> : Warning <msg>." (or "Warning <msg>."); counted.
void print_warning(const char* msg);
// Prints a counted message of the given kind ("Error" or "Warning") in the
// elaborator's form; the printer that the core's reports go through.
void print_elab_message(const char* what, const char* msg);
