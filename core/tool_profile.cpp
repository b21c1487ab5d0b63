/*
 * Copies a program's profile into the core's global rule variables and passes its elaborator table
 * on, a null one included.
 */
#include "tool_profile.h"

#include "lib_search.h"
#include "messages.h"

void use_tool_profile(const tool_profile_t& profile) {
    ident_table_rules = profile.ident_table;
    scope_rules = profile.scopes;
    lookup_rules = profile.lookup;
    type_rules = profile.types;
    message_printer = profile.message_printer;
    fatal_reports_abort = profile.fatal_reports_abort;
    search_path_from_registry = profile.search_path_from_registry;
    set_elaborator_queries(profile.elaborator);
}
