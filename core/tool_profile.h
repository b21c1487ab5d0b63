// The behaviour of the core that differs from one program to the next: the
// rules of the identifier table, scopes, lookup and type utilities, how
// messages are printed and how a fatal error reports, and whether library
// search reads the registry. Each program's main builds its profile from
// the analyzer's defaults and puts it into effect once, before anything
// else runs; no rule table is changed anywhere else.
#pragma once
#include "elaborator_queries.h"
#include "ident_table.h"
#include "lookup.h"
#include "scopes.h"
#include "types.h"

struct tool_profile_t {
    ident_table_rules_t ident_table = {predefined_names, predefined_name_count, false, false, false, true};
    scope_rules_t scopes = {true, nullptr, nullptr};
    lookup_rules_t lookup = {nullptr, nullptr};
    type_rules_t types = {nullptr, false};
    // Prints a counted message ("Error", "Warning", ...); null: the core's
    // own form with file and line.
    void (*message_printer)(const char* what, const char* msg) = nullptr;
    // A fatal error prints the abort report before it ends the run.
    bool fatal_reports_abort = true;
    // Library search falls back to the registry's paths and install path.
    bool search_path_from_registry = true;
    // What core asks the elaborator while it reads and writes object files;
    // null in the other tools.
    const ElaboratorQueries* elaborator = nullptr;
};

// Puts the profile into effect and installs the core's own hooks (the
// attribute result types and the static aggregate values).
void use_tool_profile(const tool_profile_t& profile);
