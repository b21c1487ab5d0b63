/*
 * Turns pointers into text that scripts can hold, and turns that text back into pointers.
 * handle_text writes the address and the type name; read_handle parses the digits and lets
 * handle_type_matches judge the rest. The text holds only the address, so an object has to outlive
 * the handles to it.
 */
#include "tcl_handles.h"

#include <cstdint>
#include <cstdio>
#include <utility>

const char* const signal_handle_type = "_interface_t_p";
const char* const callback_handle_type = "_callback_t_p";

namespace {

// (type, equivalent): where an expected name begins with the type, the
// equivalent followed by the same remainder is accepted.
const std::pair<const char*, const char*> equivalences[] = {
    {"_signed_long", "_long"},           {"_long", "_unsigned_long"},
    {"_long", "_signed_long"},           {"_heap_string", "_char_p"},
    {"_char_p", "_heap_string"},         {"_interface_s", "_interface_t"},
    {"_interface_s", "_struct_interface_s"}, {"_interface_t", "_struct_interface_s"},
    {"_interface_t", "_interface_s"},    {"_unsigned_long", "_long"},
    {"_signed_int", "_int"},             {"_unsigned_short", "_short"},
    {"_signed_short", "_short"},         {"_unsigned_int", "_int"},
    {"_short", "_unsigned_short"},       {"_short", "_signed_short"},
    {"_int", "_unsigned_int"},           {"_int", "_signed_int"},
    {"_struct_interface_s", "_interface_t"}, {"_struct_interface_s", "_interface_s"},
};

// Limits only names built from the table; identical names match at any length.
constexpr size_t longest_equivalent_name = 254;

}  // namespace

std::string handle_text(const void* pointer, const char* type) {
    if (!pointer) return "NULL";
    // Two digits for each byte of the address, and the terminating null.
    char digits[2 * sizeof(uintptr_t) + 1];
    snprintf(digits, sizeof digits, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer)));
    return std::string("_") + digits + type;
}

// Replaces one prefix of the expected name, without chaining. For "_interface_t_p" the entry for
// "_interface_t" builds "_interface_s" plus "_p", so "_interface_s_p" is accepted.
bool handle_type_matches(const std::string& expected, const std::string& actual) {
    if (expected == actual) return true;
    for (const auto& [type, equivalent] : equivalences) {
        std::string prefix = type;
        if (expected.compare(0, prefix.size(), prefix) != 0) continue;
        std::string name = equivalent + expected.substr(prefix.size());
        if (name.size() <= longest_equivalent_name && name == actual) return true;
    }
    return false;
}

// On failure *pointer keeps its old value, and on success *reported does.
bool read_handle(const std::string& text, const char* expected, void** pointer, std::string* reported) {
    if (text == "NULL") {
        *pointer = nullptr;
        return true;
    }
    if (text.empty() || text[0] != '_') {
        *reported = text;
        return false;
    }
    uintptr_t value = 0;
    size_t i = 1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // The type's leading underscore ends the digits: "_1f_interface_t_p" gives 31 and
        // "_interface_t_p". An upper-case digit ends them too, and the type then fails to match.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) break;
        value = value << 4 | static_cast<uintptr_t>(digit);
    }
    std::string type = text.substr(i);
    if (!handle_type_matches(expected, type)) {
        *reported = type;
        return false;
    }
    *pointer = reinterpret_cast<void*>(value);
    return true;
}
