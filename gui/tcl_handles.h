// Handle strings that carry pointers through Tcl scripts: "_<hex>_<type>",
// the address in lower-case hexadecimal and the type name (for example
// "_interface_t_p"), or "NULL" for no object. A handle of an equivalent type
// name ("_interface_s_p" for "_interface_t_p") is accepted too.
#pragma once

#include <string>

extern const char* const signal_handle_type;    // "_interface_t_p"
extern const char* const callback_handle_type;  // "_callback_t_p"

std::string handle_text(const void* pointer, const char* type);

// Reads a handle of the expected type into *pointer (null for "NULL").
// False for any other text; *reported is then what the type error names:
// the text itself, or for a "_" handle the text after its digits.
bool read_handle(const std::string& text, const char* expected, void** pointer, std::string* reported);

// Whether a handle's type name stands for the expected one.
bool handle_type_matches(const std::string& expected, const std::string& actual);
