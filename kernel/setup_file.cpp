/*
 * Reads a setup file line by line and turns each line into a change of the simulation state, a
 * watch or trace, or a stimulus file attached to a signal. The first non-blank character selects
 * the handler: a digit for times, '~' for commands, '#' or nothing for lines to skip, and
 * otherwise a signal name. Names go through the path lookup, which also reports where the rest of
 * the line begins. Errors are counted and reported without stopping the read, so later lines still
 * apply.
 */
#include "setup_file.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_search.h"
#include "hierarchy.h"
#include "hooks.h"
#include "image_format.h"
#include "kernel_state.h"
#include "simtypes.h"
#include "stimulus_file.h"
#include "text_lines.h"
#include "watches.h"

namespace {

setup_part& state() { return sim_state().setup; }

// The token at p, up to the next blank or the end.
std::string token_at(const char* p, const char** end) {
    const char* q = p;
    while (*q && !is_blank(*q)) ++q;
    if (end) *end = q;
    return std::string(p, q);
}

// Whether the object's elements are bits: a scalar is never composite here.
bool is_composite(const interface_t* object) {
    simtype_t* type = resolve_simtype(object->info->type);
    return type && (type->kind == image_format::kTypeRecord || is_array_type(type));
}

// For an array the class bits describe the element, so a single bit and a vector of bits both
// pass.
bool has_bit_elements(const interface_t* object) {
    return image_format::value_class(static_cast<uint8_t>(object->info->flags)) == image_format::kClassBit;
}

// A time the setup file gives; one that is not a time a simulation can
// reach is reported with the file and line.
bool setup_time(const std::string& text, sim_time* t) {
    if (parse_time(text.c_str(), t)) return true;
    // The name and line come from the state that read_startup_file updates before it applies each
    // line.
    const std::string message = "S0023 : Invalid time value in setup file " + state().reading_name + "(" +
                                std::to_string(state().reading_line) + ")";
    setup_error(message.c_str());
    return false;
}

// "100ns step", "2.5us view".
void time_command(const char* line) {
    const char* after_time;
    const std::string time_text = token_at(line, &after_time);
    const std::string word = token_at(skip_blanks(after_time), nullptr);
    sim_time t;
    // The word is checked before the time is parsed, so a line with an unknown word gives one
    // error even when its time is also bad. Unlike "watch" and "trace", these words must be in
    // lower case.
    if (word == "step") {
        if (setup_time(time_text, &t)) sim_options().run_step = t;
    } else if (word == "view") {
        if (setup_time(time_text, &t)) state().view_interval = static_cast<double>(t);
    } else {
        setup_error("S0023 : Unknown command in setup file");
    }
}

// Recurses into blocks only: an array is traced as one object, not once more for each element
// child, and hidden nodes are passed over.
void trace_level(interface_t* node) {
    for (; node; node = node->next_sibling) {
        if (node->kind == interface_block)
            trace_level(node->first_child);
        else if (node->kind == interface_object)
            add_kwatch(node, 0);
    }
}

// A line that starts with '~' at its first column.
void tilde_command(const char* line) {
    // Only the prefix is compared, so a blank before the name is optional.
    if (strncmp(line, "~dump", 5) == 0) {
        // The name is the rest of the line: it may hold blanks.
        std::string name = skip_blanks(line + 5);
        while (!name.empty() && isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
        if (!name.empty()) state().dump_file_name = name;
    } else if (strncmp(line, "~traceall", 9) == 0) {
        trace_level(hierarchy_list());
    }
}

void name_command(const char* line, int restart) {
    int consumed = 0;
    interface_t* object = lookup_path(line, &consumed);
    if (!object) {
        setup_error("S0024 : Invalid selected name");
        return;
    }
    // The lookup has already skipped the terminator and the blanks after it, so this points at the
    // second word or at the end of the line.
    const char* rest = line + consumed;
    if (!*rest) {
        setup_error("S0025 : Missing trace file name");
        return;
    }
    const std::string word = token_at(rest, nullptr);
    const bool watch = strcasecmp(word.c_str(), "watch") == 0;
    if (watch || strcasecmp(word.c_str(), "trace") == 0) {
        // Tested after the lookup, so a restart still reports a bad name. Trace files are not
        // covered by this return and are read again.
        if (restart) return;
        object = hex_view_of(object);
        sim_select_mark(object, watch ? 1 : 0);
        add_kwatch(object, watch ? 1 : 0);
        return;
    }
    if (!takes_trace_file(object)) {
        setup_error("S0026 : Only vectors of bit type can use a vector trace file");
        return;
    }
    // Any second word other than "watch" or "trace" is taken as a file name, which ends at the
    // first blank.
    read_trace_file(word.c_str(), object);
}

void apply_line(const char* line, int restart) {
    const char* p = skip_blanks(line);
    if (isdigit(static_cast<unsigned char>(*p)))
        time_command(p);
    else if (*p == 0 || *p == '#')
        return;
    else if (*p == '~')
        tilde_command(line);  // an indented command is ignored
    else
        name_command(p, restart);
}

}  // namespace

void setup_error(const char* text) {
    ++state().setup_error_count;
    sim_error(text);
}

void read_startup_file(const char* name, int restart) {
    FILE* f = search_fopen(name, "rb");
    if (!f) {
        setup_error("S0005 : Could not open startup file");
        return;
    }
    state().reading_name = name;
    state().reading_line = 0;
    std::string line;
    while (read_text_line(f, &line)) {
        ++state().reading_line;
        apply_line(line.c_str(), restart);
    }
    fclose(f);
}

// Descends one hierarchy level per pass. A node's path_name is compared from the start of the
// text, not from the current component, so it must hold the whole path from the top. Case is
// ignored.
interface_t* lookup_path(const char* text, int* consumed) {
    const char* start = skip_blanks(text);
    interface_t* level = hierarchy_list();
    interface_t* found = nullptr;
    size_t length = 0;  // L: characters of the name resolved so far
    for (;;) {
        size_t end = length;
        while (start[end] && !is_blank(start[end]) && start[end] != '(' && start[end] != '.') ++end;
        // For "u1.data(3)" the first pass gives end 2 and full 2. Below u1 the second gives end 7
        // for "u1.data" and full 10 for "u1.data(3)". If the plain name matches, the '(' leads
        // into its children, where the third pass gives end 10.
        size_t full = end;  // F: the component with an index in parentheses
        while (start[full] && !is_blank(start[full]) && start[full] != '.') ++full;
        found = nullptr;
        for (interface_t* n = level; n; n = n->next_sibling) {
            if (n->kind == interface_hidden) continue;
            const size_t stored = strlen(n->path_name);
            if (stored == end && strncasecmp(n->path_name, start, end) == 0) {
                found = n;
                break;
            }
            if (stored == full && strncasecmp(n->path_name, start, full) == 0) {
                found = n;
                // The index is part of this node's own name, so the scan must resume after it:
                // "g(1).s" continues at 's' instead of descending at the '('.
                end = full;
                break;
            }
        }
        length = end;
        const char terminator = start[end];
        if (!found || (terminator != '.' && terminator != '(')) break;
        // An object without children leaves the level null, so a further component such as "clk.x"
        // finds nothing.
        level = found->first_child;
        length = end + 1;
    }
    if (consumed) {
        // For "clk  trace" the length is 3, the terminator makes it 4 and the second blank 5, the
        // position of "trace". It is set even when the lookup fails.
        size_t used = length;
        if (start[used]) {
            ++used;
            while (start[used] && is_blank(start[used])) ++used;
        }
        *consumed = static_cast<int>((start - text) + used);
    }
    if (!found || found->kind == interface_block) return nullptr;
    if (!found->first_child && (strlen(found->path_name) != length || strncasecmp(found->path_name, start, length) != 0))
        return nullptr;
    return found;
}

bool takes_trace_file(const interface_t* object) { return !is_composite(object) || has_bit_elements(object); }

interface_t* hex_view_of(interface_t* object) {
    const object_info_t* info = object->info;
    simtype_t* type = resolve_simtype(info->type);
    // The hex view of a slice alias would show its whole signal: a slice is
    // shown by its own elements.
    if (object->has_range || !is_composite(object) || !has_bit_elements(object) || !is_array_type(type) ||
        type->dimension_count != 1)
        return object;
    // Widened to 64 bits so that extreme bounds cannot overflow. Bounds 7 down to 0 give 7 - 0 + 1
    // = 8; a null range gives zero or less and fails the lower limit below.
    const int64_t count = info->direction ? int64_t(info->right) - info->left + 1 : int64_t(info->left) - info->right + 1;
    if (count < 5 || count > 32) return object;
    for (interface_t* child = object->first_child; child; child = child->next_sibling)
        if (child->info && (child->info->flags & image_format::kFlagHexView)) return child;
    return object;
}
