/*
 * Parses entity declarations and architecture bodies, with their generic and port clauses,
 * declarative items and, for entities, passive statements. A unit gets its symbol and scope first;
 * its declarations are then handled with the main code file selected and its statements with a
 * nested one, which is closed before the end clause is read. An architecture also finds its entity
 * and opens that entity's scope and context beneath its own, so names declared there are visible
 * in the body. Both units share one parser for declarative items, and the region decides which
 * items it accepts.
 */
#include "entities.h"

#include <cstdio>

#include "analyzer.h"
#include "code_files.h"
#include "expressions.h"  // follow_set
#include "ident_table.h"
#include "lexer.h"
#include "libraries.h"
#include "messages.h"
#include "names.h"
#include "object_header.h"  // vhdl93
#include "operand_encoding.h"
#include "blocks_instances.h"
#include "configurations.h"
#include "interfaces.h"
#include "object_declarations.h"
#include "parse_routines.h"
#include "parser.h"
#include "subprograms.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "semantic_checks.h"
#include "statement_records.h"
#include "static_values.h"
#include "token_sets.h"

// Wraps an identifier's text as a string constant. The text pointer is the one ident_name returns,
// not a copy, so it must not be written through or freed here.
symbol_t* new_name_constant(int32_t name) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    value_t* v = value_payload(c);
    v->kind = VK_STRING;
    v->type = string_type;
    v->text = const_cast<char*>(ident_name(name));
    return c;
}

static void print_progress(const char* text) {
    print_line(text);
    fflush(stdout);
}

// ---- generic and port clauses ----------------------------------------------------

// A generic with a static default carries the default's value; one without
// carries the placeholder value 1.
static void give_generic_value(symbol_t* generic) {
    value_t* declared = value_payload(generic);
    expr_t* default_expr = declared->default_expr;
    // A default that exists but is not static also takes the placeholder. Its expression stays in
    // the payload, so every_generic_has_default still counts it as a default.
    if (!default_expr || !is_static_expr(default_expr)) {
        declared->number = 1;
        if (declared->kind == VK_PHYSICAL)
            declared->physical = 1;
        else
            declared->real = 1.0;
        return;
    }
    value_t* value = static_constant(default_expr);
    // Without a computed value the generic keeps its declared payload untouched, and no
    // placeholder is set.
    if (!value) return;
    symbol_t* type = declared->type;
    // The new value replaces the whole payload below, so the default expression has to be carried
    // over; otherwise every_generic_has_default would find none.
    value->default_expr = default_expr;
    // A generic of an unconstrained type keeps that type: its bounds are
    // the actual's of each instance, not the default's.
    if (type && has_unconstrained_part(type)) generic->flags |= 0x20;
    // The generic's declared type takes the place of whatever type the computed constant had, so
    // later checks see the type written in the clause.
    value->type = type;
    generic->payload = reinterpret_cast<word_t*>(value);
}

list_cell_t* generic_clause(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_LPAREN, TK_RPAREN, TK_SEMICOLON});
    accept(p, ID_GENERIC, f);
    accept(p, TK_LPAREN, f);
    list_cell_t* list = interface_list(p, SK_GENERIC, f);
    accept(p, TK_RPAREN, f);
    accept(p, TK_SEMICOLON, follow);
    bool reported = false;
    // The list is walked after the whole clause has been parsed. Elements of another kind are
    // reported once per clause but stay in the returned list, and the generics after them still
    // receive their values.
    for (list_cell_t* c = list; c; c = c->next) {
        symbol_t* element = c->elem;
        if (!element) continue;
        if (element->kind == SK_GENERIC) {
            give_generic_value(element);
        } else if (!reported) {
            report_error(p.lexer.position(), "C0057 : A generic interface list may only constant declarations");
            reported = true;
        }
    }
    return list;
}

list_cell_t* port_clause(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_LPAREN, TK_RPAREN, TK_SEMICOLON});
    accept(p, ID_PORT, f);
    accept(p, TK_LPAREN, f);
    list_cell_t* list = interface_list(p, SK_SIGNAL, f);
    accept(p, TK_RPAREN, f);
    accept(p, TK_SEMICOLON, follow);
    // One wrong element is enough for the error, so the walk stops there; unlike generics, the
    // ports need no further work in this loop.
    for (list_cell_t* c = list; c; c = c->next) {
        if (c->elem && c->elem->kind != SK_SIGNAL) {
            report_error(p.lexer.position(), "C0058 : A port interface list may contain only signal");
            break;
        }
    }
    return list;
}

// Both clauses are optional, but the generic clause must come first: once a port clause has been
// read, a following generic clause is not looked for. ID_PORT joins the follow set so that the
// generic clause may end where the port clause starts.
void entity_header(Parser& p, symbol_t* entity, set_t* follow) {
    if (p.token().code == ID_GENERIC) {
        follow_set f(follow, {ID_PORT});
        set_entity_generics(entity, generic_clause(p, f));
    }
    if (p.token().code == ID_PORT) set_entity_ports(entity, port_clause(p, follow));
}

// ---- declarative items -----------------------------------------------------------

// `group` is not supported: report it and skip the declaration.
static void skip_group(Parser& p) {
    // Tokens are dropped up to the semicolon, which is consumed as well, so the next declarative
    // item starts cleanly. The end of the file also stops the skipping.
    report_error(p.lexer.position(), "C0227 : Deprecated feature unsupported : group");
    while (p.token().code != TK_SEMICOLON && p.token().code != TK_END_OF_FILE) p.lexer.next();
    p.lexer.next();
}

static void attribute_item(Parser& p, set_t* follow) {
    // A declaration and a specification both begin with the keyword and a name, so the choice
    // waits for the next token: a colon means a declaration, anything else goes to the
    // specification parser.
    follow_set f(follow, {TK_COLON, ID_OF});
    accept(p, ID_ATTRIBUTE, f);
    int32_t name = expect_identifier(p, f);
    if (p.token().code == TK_COLON)
        attribute_declaration(p, name, follow);
    else
        attribute_specification(p, name, follow);
}

// The items of entities and architectures differ only in component
// declarations and configuration specifications, which architectures accept.
static bool declarative_item(Parser& p, int32_t region, set_t* follow) {
    // False for an entity region. Refused items return false without consuming a token, which ends
    // the declarative part and leaves the token for the caller to judge.
    bool block = region == REGION_BLOCK;
    switch (p.token().code) {
    case ID_FUNCTION: case ID_PROCEDURE:
        subprogram_item_in_region(p, region, follow);
        return true;
    case ID_PURE: case ID_IMPURE:
        // These keywords start a subprogram only in VHDL-93 mode; with -87 the item is refused and
        // the declarative part ends here.
        if (!vhdl93) return false;
        subprogram_item_in_region(p, region, follow);
        return true;
    case ID_TYPE: full_type_declaration(p, follow); return true;
    case ID_SUBTYPE: subtype_declaration(p, follow); return true;
    case ID_CONSTANT: constant_declaration(p, follow); return true;
    case ID_SHARED:
        if (!vhdl93) return false;
        variable_declaration(p, follow);
        return true;
    case ID_SIGNAL: signal_declaration(p, follow); return true;
    case ID_FILE: file_declaration(p, follow); return true;
    case ID_ALIAS: alias_declaration(p, follow); return true;
    case ID_COMPONENT:
        if (!block) return false;
        component_declaration(p, follow);
        return true;
    case ID_ATTRIBUTE: attribute_item(p, follow); return true;
    case ID_FOR:
        if (!block) return false;
        configuration_specification(p, follow);
        return true;
    case ID_DISCONNECT: disconnection_specification(p, follow); return true;
    case ID_USE: declarative_use_clause(p, follow); return true;
    case ID_GROUP: skip_group(p); return true;
    default: return false;
    }
}

bool block_declarative_item(Parser& p, set_t* follow) { return declarative_item(p, REGION_BLOCK, follow); }

void entity_declarative_part(Parser& p, set_t* follow) {
    // The parsing happens in the condition, so the loop ends at the first token that begins no
    // item allowed in an entity.
    while (declarative_item(p, REGION_ENTITY, follow)) {
    }
}

static void block_declarative_part(Parser& p, set_t* follow) {
    while (block_declarative_item(p, follow)) {
    }
}

// ---- entity statements -------------------------------------------------------------

static void passive_process(Parser& p, int32_t label, set_t* follow) {
    // The process is parsed in full before the check, since only its body shows whether it assigns
    // signals. The error therefore carries the position reached after the process.
    if (process_assigning_signals(p, label, follow))
        report_error(p.lexer.position(), "C0060 : Non-passive process declaration in entity statement part");
}

// `postponed` before a process, an assertion or a call (VHDL-93).
static bool accept_postponed(Parser& p, set_t* follow) {
    if (!vhdl93 || p.token().code != ID_POSTPONED) return false;
    p.postponed = 1;
    accept(p, ID_POSTPONED, follow);
    return true;
}

static bool entity_statement(Parser& p, set_t* follow) {
    // Kept because the keyword has been consumed by now: if no statement follows, the function can
    // no longer report that it found nothing.
    bool began_postponed = accept_postponed(p, follow);
    switch (p.token().code) {
    case ID_PROCESS:
        passive_process(p, 0, follow);
        return true;
    case ID_ASSERT:
        concurrent_assertion(p, 0, 0, follow);
        return true;
    case TK_NAME: {
        // The name must be saved before it is accepted, as accepting moves to the next token. Only
        // that token tells a label, followed by a colon, from the name of a called procedure.
        int32_t name = p.token().value;
        accept(p, TK_NAME, follow);
        const int32_t label_line = p.lexer.token_line();
        if (p.token().code != TK_COLON) {
            // The third argument is the procedure name already consumed and the second the label.
            // In the labelled case below they are swapped to name and 0, because the called name
            // is still the current token.
            concurrent_procedure_call(p, 0, name, follow);
            return true;
        }
        accept(p, TK_COLON, follow);
        // With a label, the keyword stands after the colon, as in "check: postponed assert ...",
        // so it is looked for a second time.
        accept_postponed(p, follow);
        switch (p.token().code) {
        case ID_ASSERT: concurrent_assertion(p, 0, label_line, follow); break;  // the label is not kept
        case ID_PROCESS: passive_process(p, name, follow); break;
        case TK_NAME: concurrent_procedure_call(p, name, 0, follow); break;
        default: syntax_error(p, follow, EXPECTING, ID_PROCESS); break;
        }
        return true;
    }
    default:
        // After a lone `postponed` the error is reported and true is returned, so
        // entity_statement_part tries for another statement. Without the keyword, false ends the
        // part and nothing has been consumed.
        if (began_postponed) syntax_error(p, follow, EXPECTING, ID_PROCESS);
        return began_postponed;
    }
}

// A `postponed` applies to its own statement only.
void entity_statement_part(Parser& p, set_t* follow) {
    for (;;) {
        p.postponed = 0;
        bool parsed = entity_statement(p, follow);
        p.postponed = 0;
        if (!parsed) break;
    }
}

// ---- entity declaration ------------------------------------------------------------

// `end` [keyword] [name] `;` closing a unit. In VHDL-93 mode the unit's
// keyword may follow `end`.
static void unit_end(Parser& p, int32_t keyword, int32_t name, const char* mismatch, set_t* follow) {
    follow_set f(follow, {TK_SEMICOLON, TK_NAME, keyword});
    accept(p, ID_END, f);
    // For an entity alu, "end entity alu;" is accepted in VHDL-93 mode. In VHDL'87 mode the
    // keyword is left in place, and the semicolon expected below does not match it.
    if (vhdl93 && p.token().code == keyword) accept(p, keyword, f);
    if (p.token().code == TK_NAME) {
        int32_t closing = p.token().value;
        accept(p, TK_NAME, f);
        // A wrong closing name is reported but already consumed, so parsing goes on to the
        // semicolon and the unit is still completed.
        if (closing != name) report_error(p.lexer.position(), mismatch);
    }
    accept(p, TK_SEMICOLON, follow);
}

void entity_declaration(Parser& p, use_t* context, set_t* follow) {
    follow_set f(follow, {ID_IS, ID_GENERIC, ID_PORT, ID_BEGIN, ID_END, TK_SEMICOLON},
                 {&token_sets().first_entity_declarative_item, &token_sets().first_entity_statement});
    RegionGuard region(RegionKind::entity);
    accept(p, ID_ENTITY, f);
    int32_t name = expect_identifier(p, f);
    // A negative result means no identifier was found. The unit goes on under the anonymous name,
    // so that the rest of it can still be parsed and checked.
    if (name < 0) name = ID_ANONYMOUS;
    current_unit_name = name;
    p.current_unit_name_constant = new_name_constant(name);
    print_progress(format_message("Compiling entity %s", ident_name(name)));

    // An entity declared again later in the same design file replaces the
    // earlier one, as analysing it on its own would replace it in the
    // library: lookups find the newer declaration first.
    symbol_t* earlier = find_kind_in_frame(declarative_frames, name, SK_ENTITY);
    symbol_t* entity = earlier ? define_symbol_nocheck(name, SK_ENTITY) : define_symbol(name, SK_ENTITY);
    p.current_design_unit = entity;
    scope_t* scope = new_scope();
    set_entity_scope(entity, scope);
    set_entity_context(entity, context);
    set_entity_library(entity, unit_library_list());
    // No architecture has been analysed for this new declaration yet; architecture_body fills the
    // field in when it meets one.
    set_entity_latest_architecture(entity, nullptr);
    set_entity_name_constant(entity, p.current_unit_name_constant);
    // The scope must be open before the header is parsed, so that generics and ports are declared
    // inside the entity.
    push_scope(scope, entity);

    accept(p, ID_IS, f);
    entity_header(p, entity, f);
    write_int(code_file, UNIT_ENTITY);
    dump_expr(entity);

    // Paired with restore_use_scopes after the end clause, so that use clauses among the
    // declarations do not reach past this unit.
    save_use_scopes();
    use_main_code_file();
    entity_declarative_part(p, f);
    // Opened even when there is no `begin`, because the close below runs in either case and also
    // takes the completeness check for the scope.
    open_nested_code_file();
    if (p.token().code == ID_BEGIN) {
        accept(p, ID_BEGIN, f);
        entity_statement_part(p, f);
    }
    close_nested_code_file(scope, check_unit_completeness);
    write_int(code_file, STMT_LIST_END);

    unit_end(p, ID_ENTITY, name, "C0056 : Simple name must be the name of the entity", follow);
    restore_use_scopes();
    p.current_design_unit = nullptr;
    pop_scope();
}

// ---- architecture body ---------------------------------------------------------------

// The entity an architecture names, parsed as a name with entities
// expected so that an entity of the working library is loaded on demand.
static symbol_t* architecture_entity(Parser& p, set_t* follow) {
    // This global steers the name lookup towards entities. It must be reset straight after the
    // parse, or later names would be looked up as entities too.
    wanted_kind = SK_ENTITY;
    symbol_t* entity = parse_name(p, follow);
    wanted_kind = ID_ANONYMOUS;
    if (!entity) {
        undefined_name(p, "entity");
        // The placeholder stands in after an error so that callers can read an entity's fields
        // without testing for null.
        return placeholder_entity;
    }
    if (entity->kind != SK_ENTITY) {
        report_error(p.lexer.position(), "C0061 : Expecting an entity name");
        return placeholder_entity;
    }
    // An architecture may share its entity's name: the two live apart (the
    // library index keeps an architecture beside its entity, and lookups
    // that want an entity prefer it), so that is not a duplicate.
    return entity;
}

// True for an entity without generics. A single missing default makes it false, since such an
// entity needs values that only an instance can supply; the result feeds the architecture's top
// flag.
static bool every_generic_has_default(symbol_t* entity) {
    for (list_cell_t* c = entity_generics(entity); c; c = c->next) {
        symbol_t* g = c->elem;
        if (!g || g->kind != SK_GENERIC || !value_payload(g)->default_expr) return false;
    }
    return true;
}

void note_port_initialisation(Parser& p, list_cell_t* ports, RegionFrame& architecture) {
    report_warning(p.lexer.token_position(), "C0012 : Non-standard port map initialization detected (use -n to disable)");
    for (list_cell_t* c = ports; c; c = c->next) {
        symbol_t* port = c->elem;
        // Ports whose mode bits equal 1 are passed over. Each other port overwrites the one
        // before, so with mode values 1, 2, 2 the third port is the one recorded.
        if (!port || (port->flags & SF_MODE) == 1) continue;
        architecture.init_port = port;
        architecture.init_default = port->payload ? object_default(port) : nullptr;
    }
}

static bool port_init_pair(Parser& p, symbol_t* entity, int32_t architecture) {
    // Only matching pairs count: TOC with TOC_V, or ROC with ROC_V. The identifiers were interned
    // by analyzer_init, so comparing numbers is enough.
    return (entity->name == p.toc_id && architecture == p.toc_v_id) ||
           (entity->name == p.roc_id && architecture == p.roc_v_id);
}

void architecture_body(Parser& p, use_t* context, set_t* follow) {
    // Its frame gathers facts while the body is parsed, such as the leaf and passive marks, which
    // are copied to the architecture near the end. It must therefore outlive the statement part.
    RegionGuard region(RegionKind::architecture);
    follow_set f(follow, {ID_OF, ID_IS, ID_BEGIN, ID_END, TK_SEMICOLON},
                 {&token_sets().first_block_declarative_item, &token_sets().first_concurrent_statement});
    accept(p, ID_ARCHITECTURE, f);
    int32_t name = expect_identifier(p, f);
    if (name < 0) name = ID_ANONYMOUS;
    // Entered without the duplicate check, since architectures of different entities may well
    // share a name such as rtl.
    symbol_t* arch = define_symbol_nocheck(name, SK_ARCHITECTURE);
    p.current_design_unit = arch;
    set_architecture_context(arch, context);
    scope_t* scope = new_scope();
    set_architecture_scope(arch, scope);

    accept(p, ID_OF, f);
    symbol_t* entity = architecture_entity(p, f);
    // The unit name is the entity's here, not the architecture's, and the name constant follows
    // suit.
    current_unit_name = entity->name;
    symbol_t* name_constant = entity_name_constant(entity);
    if (!name_constant) {
        name_constant = new_name_constant(entity->name);
        set_entity_name_constant(entity, name_constant);
    }
    p.current_unit_name_constant = name_constant;
    const char* entity_text = value_payload(name_constant)->text;
    if (!entity_text) entity_text = ident_name(entity->name);
    print_progress(format_message("Compiling architecture %s of entity %s", ident_name(name), entity_text));

    set_architecture_entity(arch, entity);
    scope_t* declarations = entity_scope(entity);
    if (!declarations) {
        declarations = new_scope();
        set_entity_scope(entity, declarations);
    }
    // The entity's scope goes in first and the architecture's above it, so the body sees the
    // entity's declarations and can hide them with its own. The entity's context is reapplied in
    // between, because its use clauses hold for the architecture as well.
    push_scope(declarations, entity);
    reapply_context(entity_context(entity));
    append_unit_library(entity_library(entity));
    set_entity_latest_architecture(entity, arch);
    push_scope(scope, arch);

    accept(p, ID_IS, f);
    write_int(code_file, UNIT_ARCHITECTURE);
    dump_expr(arch);

    save_use_scopes();
    use_main_code_file();
    block_declarative_part(p, f);
    accept(p, ID_BEGIN, f);

    // This has to come before the statements, so that the recorded port is in the region frame
    // while they are parsed. The -n option clears port_init_rule and turns it off.
    if (analyzer_run().port_init_rule && port_init_pair(p, entity, name)) note_port_initialisation(p, entity_ports(entity), region.frame());
    open_nested_code_file();
    if (p.token().code != ID_END && p.token().code != TK_END_OF_FILE) concurrent_statement_list(p, f);

    // Requires that the whole run has had no error so far, not just this unit. The instance check
    // that follows can only withdraw the mark, never grant it.
    set_architecture_top_ok(arch, error_count == 0 && every_generic_has_default(entity) ? 1 : 0);
    if (!check_architecture_instances(p, scope)) set_architecture_top_ok(arch, 0);

    close_nested_code_file(scope, check_unit_completeness);
    write_int(code_file, STMT_LIST_END);
    unit_end(p, ID_ARCHITECTURE, name, "C0056 : Simple name must be the design name", follow);

    // Read only now, when the statements have been parsed and the frame's marks are final.
    set_architecture_leaf(arch, region.frame().leaf);
    set_architecture_passive(arch, region.frame().passive);
    if (!region.frame().leaf) arch->flags |= 0x40;  // not a leaf
    restore_use_scopes();
    p.current_design_unit = nullptr;
    // The architecture's own scope is the innermost and goes first, then that of the entity.
    pop_scope();
    if (entity->kind == SK_ENTITY) pop_scope();
}
