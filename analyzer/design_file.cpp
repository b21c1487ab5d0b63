// The design-file rule: a design file is a sequence of design units, each
// with its context clause, dispatched to the parser of its library unit.
#include <string>

#include "analyzer.h"
#include "entities.h"
#include "expressions.h"  // follow_set
#include "ident_table.h"
#include "lexer.h"
#include "lib_search.h"
#include "libraries.h"
#include "messages.h"
#include "configurations.h"
#include "core_queries.h"
#include "operand_encoding.h"
#include "parse_routines.h"
#include "parser.h"
#include "subprograms.h"
#include "records.h"
#include "scopes.h"
#include "token_sets.h"

enum { SOURCE_DEBUG_LINE_LIMIT = 65535 };

static void library_unit(Parser& p, use_t* context, set_t* follow) {
    switch (p.token().code) {
    case ID_PACKAGE: {
        follow_set f(follow, {ID_BODY, TK_NAME});
        accept(p, ID_PACKAGE, f);
        if (p.token().code == ID_BODY)
            package_body(p, context, follow);
        else
            package_declaration(p, context, follow);
        break;
    }
    case ID_ENTITY: entity_declaration(p, context, follow); break;
    case ID_CONFIGURATION: configuration_declaration(p, follow); break;
    case ID_ARCHITECTURE: architecture_body(p, context, follow); break;
    default: break;  // design_unit's check of the follow set reports it
    }
}

static void design_unit(Parser& p, set_t* follow) {
    p.pending_uses = nullptr;
    // Each unit declares its own copies of the anonymous types of other
    // libraries that its code names: the elaborator copies a unit's
    // declarations for each instance, which must include them.
    clear_anonymous_copies();
    use_t* context;
    {
        follow_set f(follow, {}, {&token_sets().first_library_unit});
        context = context_clause(p, f);
    }
    append_use(&context, p.pending_uses);
    p.pending_uses = nullptr;
    current_library = 0;
    library_unit(p, context, follow);
    clear_scopes();
    check_token(p, follow);
}

void parse_design_file(Parser& p, set_t* follow) {
    connect_core_queries();
    {
        follow_set f(follow, {}, {&token_sets().first_design_unit});
        // An empty file holds no unit; anything else is at least one.
        if (p.token().code != TK_END_OF_FILE) {
            do {
                design_unit(p, f);
            } while (set_member(&token_sets().first_design_unit, p.token().code));
        }
    }
    if (p.lexer.token_line() > SOURCE_DEBUG_LINE_LIMIT)
        report_warning(p.lexer.token_position(), "C0149 : Source-level debugging limited to files less than 65535 lines");
    check_token(p, follow);
}
