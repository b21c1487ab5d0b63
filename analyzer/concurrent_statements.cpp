
/*
 * Parses VHDL concurrent statements and processes and writes their records to the code stream as
 * it reads them. concurrent_statement_list loops over concurrent_statement, which tells a labelled
 * statement from a bare one by its first tokens and hands it to the parser of its kind. A leading
 * name is parsed in the procedure-call context, and what it denotes then decides between call,
 * instance and assignment. The parser object carries the shared state: the postponed flag, the
 * call context and the regions, which calls and signal assignments mark as not passive. After an
 * undefined name, placeholder symbols let parsing go on.
 */
#include "aggregate_parser.h"
#include "aggregates.h"
#include "binary_records.h"
#include "blocks_instances.h"
#include "call_resolution.h"
#include "calls.h"
#include "entities.h"
#include "expressions.h"
#include "ident_table.h"
#include "interfaces.h"
#include "lexer.h"
#include "libraries.h"
#include "lookup.h"
#include "messages.h"
#include "names.h"
#include "nesting_limit.h"
#include "object_declarations.h"
#include "object_header.h"  // vhdl93
#include "object_names.h"
#include "operand_encoding.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "scopes.h"
#include "statement_output.h"
#include "statement_records.h"
#include "subprograms.h"
#include "token_sets.h"
#include "types.h"

static bool no_errors() { return error_count == 0; }

// Two values mean no label: -1, which the dispatcher passes for a bare statement, and
// ID_ANONYMOUS, which replaces a label that couldn't be read.
static bool has_label(int32_t label) { return label > 0 && label != ID_ANONYMOUS; }

// ---- sensitivity of concurrent procedure calls -------------------------------------------

static int32_t designator_name(symbol_t* association) {
    // Zero marks an association without a formal, which call_sensitivity treats as positional.
    auto* cell = word<word_t>(association, ASSOC_FORMAL);
    return cell ? (int32_t)cell[DESIGNATOR_NAME] : 0;
}

// A named actual: an implicit signal attribute is a signal of its own, an
// attribute reading a signal's state ('EVENT, 'LAST_VALUE...) adds what its
// prefix adds, other attribute names add nothing, a static name of a part
// of a signal the part, any other name its signal.
static void add_named_signal(symbol_t* name, list_cell_t** list) {
    if (!name) return;
    // This test comes before the attribute branch, which would otherwise reduce such a name to its
    // prefix.
    if (symbol_t* implicit = implicit_signal_named(name)) {
        add_sensitivity(implicit, list);
        return;
    }
    if (name->kind == SK_ATTRIBUTE_NAME) {
        symbol_t* attribute = attribute_name_attribute(name);
        if (attribute && is_signal_attribute_id(attribute->name)) add_named_signal(name_prefix(name), list);
        return;
    }
    symbol_t* object = object_of_name(name);
    if (object->kind != SK_SIGNAL) return;
    // A part is put at the head without a search for an equal one, so `s(1)` passed twice gives
    // two cells.
    if (name != object && is_static_part(name))
        *list = new_list_cell(name, *list);
    else
        add_sensitivity(object, list);
}

void add_wait_signals(Parser& p, symbol_t* association, list_cell_t** list) {
    switch (association->payload[ASSOC_FORM]) {
    case FORM_NAME: add_named_signal(word(association, ASSOC_NAME), list); break;
    case FORM_NAME_OR_EXPR:
        if (association->payload[ASSOC_NAME])
            add_named_signal(word(association, ASSOC_NAME), list);
        else
            collect_static_prefixes(list, word<expr_t>(association, ASSOC_EXPR));
        break;
    case FORM_EXPR: collect_static_prefixes(list, word<expr_t>(association, ASSOC_EXPR)); break;
    case FORM_OPEN: break;
    default: fatal_error(p.lexer.position(), "C0034 : Internal error: add_wait_signals.1");
    }
}

// Pairs the formals with their actuals and collects the signals of those whose mode is 1 or 3. The
// positional cursor moves on with the formals, whether or not its cell was used. For formals a, b
// and the call `p(x, b => y)`, a finds no named actual and takes x, then b is matched by name and
// takes y. A formal left to its default finds neither and adds nothing.
list_cell_t* call_sensitivity(Parser& p, list_cell_t* formals, list_cell_t* actuals) {
    list_cell_t* list = nullptr;
    list_cell_t* positional = actuals;
    for (list_cell_t* f = formals; f; f = f->next) {
        symbol_t* formal = f->elem;
        if (!formal) continue;
        symbol_t* used = nullptr;
        for (list_cell_t* a = actuals; a && !used; a = a->next)
            if (a->elem && designator_name(a->elem) == formal->name) used = a->elem;
        if (!used && positional && positional->elem && designator_name(positional->elem) == 0) used = positional->elem;
        if (positional) positional = positional->next;
        int32_t mode = formal->flags & SF_MODE;
        if (used && (mode == 1 || mode == 3)) add_wait_signals(p, used, &list);
    }
    return list;
}

// ---- processes -----------------------------------------------------------------------------

// `group` is not supported: report it and skip the declaration.
static void skip_group(Parser& p) {
    report_error(p.lexer.position(), "C0227 : Deprecated feature unsupported : group");
    while (p.token().code != TK_SEMICOLON && p.token().code != TK_END_OF_FILE) p.lexer.next();
    p.lexer.next();
}

// Handles one declaration and returns true, or returns false when the token begins none, which
// ends the loop in process_statement. wait_allowed is handed on to subprograms alone.
bool process_declarative_item(Parser& p, int32_t wait_allowed, set_t* follow) {
    switch (p.token().code) {
    case ID_FUNCTION: case ID_PROCEDURE: case ID_PURE: case ID_IMPURE:
        if (!begins_subprogram(p)) return false;
        subprogram_item(p, wait_allowed, "C0059 : Duplicate declaration of subprogram", follow);
        return true;
    case ID_TYPE: full_type_declaration(p, follow); return true;
    case ID_SUBTYPE: subtype_declaration(p, follow); return true;
    case ID_CONSTANT: constant_declaration(p, follow); return true;
    case ID_VARIABLE: variable_declaration(p, follow); return true;
    case ID_SHARED:
        if (!vhdl93) return false;
        variable_declaration(p, follow);
        return true;
    case ID_FILE: file_declaration(p, follow); return true;
    case ID_ALIAS: alias_declaration(p, follow); return true;
    case ID_ATTRIBUTE: {
        follow_set f(follow, {TK_COLON, ID_OF});
        accept(p, ID_ATTRIBUTE, f);
        int32_t name = expect_identifier(p, f);
        // Declaration and specification share the words `attribute name`, so the token after them
        // decides: `attribute a : t;` declares, `attribute a of s : signal is 1;` specifies.
        if (p.token().code == TK_COLON)
            attribute_declaration(p, name, follow);
        else
            attribute_specification(p, name, follow);
        return true;
    }
    case ID_USE: declarative_use_clause(p, follow); return true;
    case ID_GROUP:
        if (!vhdl93) return false;
        skip_group(p);
        return true;
    default: return false;
    }
}

// The assignment of a port's default that the architecture left for the
// first process: a signal assignment at the head of its statements.
static void write_pending_port_initialisation(Parser& p) {
    // Runs inside the process record, between the sensitivity list and the statements, so the
    // assignment reads as the first statement of that process. Nothing is written unless the
    // innermost architecture region holds both a port and its default.
    RegionFrame* architecture = p.regions.innermost({RegionKind::architecture});
    if (!architecture || !architecture->init_port || !architecture->init_default) return;
    out_header(STMT_SIGNAL_ASSIGN, p.lexer.token_line());
    out_int(DELAY_INERTIAL);
    out_tree(nullptr);
    out_int(WAVE_ELEMENT_TAG);
    out_tree(architecture->init_default);
    out_tree(nullptr);
    out_int(STMT_LIST_END);
    out_operand(architecture->init_port);
    // Clearing the pair keeps the next process of the architecture from writing the assignment
    // again.
    architecture->init_port = nullptr;
    architecture->init_default = nullptr;
}

// Parses a whole process and returns the result of its statement list. The dispatcher reads 0 as a
// process that makes the enclosing region not passive. Region, scope and use scopes are entered in
// that order and must be left in reverse.
int process_statement(Parser& p, int32_t label, set_t* follow) {
    // A wait in a procedure declared in the process counts for the process.
    RegionGuard region(RegionKind::process);
    // Unlabelled processes all carry the name ID_ANONYMOUS, so they are defined without the check
    // that a real label goes through.
    symbol_t* process = has_label(label) ? define_symbol(label, SK_PROCESS)
                                         : define_symbol_nocheck(ID_ANONYMOUS, SK_PROCESS);
    scope_t* scope = new_scope();
    set_region_scope(process, scope);
    push_scope(scope, process);
    // On a process symbol this flag records that the process is postponed.
    if (p.postponed) process->flags |= SF_KEY_IS_NAME;

    follow_set f(follow, {ID_IS, ID_BEGIN, ID_END, ID_PROCESS, TK_SEMICOLON}, {&token_sets().first_sequential_statement});
    accept(p, ID_PROCESS, f);
    list_cell_t* sensitivity = nullptr;
    bool has_list = false;
    if (p.token().code == TK_LPAREN) {
        follow_set g(f, {TK_RPAREN});
        accept(p, TK_LPAREN, g);
        sensitivity = sensitivity_list(p, g);
        accept(p, TK_RPAREN, f);
        has_list = true;
    }
    // VHDL forbids wait statements in a process with a sensitivity list; the value goes to the
    // statements and to the subprograms declared here.
    int32_t wait_allowed = has_list ? 0 : 1;
    if (vhdl93 && p.token().code == ID_IS) accept(p, ID_IS, f);
    // Use clauses in the declarative part end with the process: restore_use_scopes undoes them
    // before the scope is popped.
    save_use_scopes();
    while (process_declarative_item(p, wait_allowed, f)) {
    }
    accept(p, ID_BEGIN, f);
    // The record starts after the declarations have been parsed, so anything they write to the
    // code stream stands before it, not within.
    out_header(STMT_PROCESS, p.lexer.token_line());
    out_operand(process);
    out_list(sensitivity);
    write_pending_port_initialisation(p);

    int result = statement_list(p, wait_allowed, f);
    out_int(STMT_LIST_END);
    // With neither a list nor a wait the process would never suspend. VHDL allows that, so it is
    // only a warning.
    if (!has_list && !region.frame().wait_seen)
        report_warning(p.lexer.token_position(), "C0002 : Process does not contain an implicit or explicit wait statement");

    {
        follow_set g(follow, {ID_PROCESS, TK_NAME, TK_SEMICOLON});
        accept(p, ID_END, g);
        if (vhdl93 && p.token().code == ID_POSTPONED) accept(p, ID_POSTPONED, g);
        accept(p, ID_PROCESS, g);
        if (p.token().code == TK_NAME) {
            // An unlabelled process is named ID_ANONYMOUS, so a name after its `end process` is
            // reported as well.
            if (token_value() != process->name) report_error(p.lexer.position(), "C0056 : Simple name must repeat process label");
            accept(p, TK_NAME, g);
        }
    }
    accept(p, TK_SEMICOLON, follow);

    restore_use_scopes();
    pop_scope();
    return result;
}

// Inverts the result: 1 stands for a process that the dispatcher would answer by marking the
// region as not passive.
int process_assigning_signals(Parser& p, int32_t label, set_t* follow) {
    return process_statement(p, label, follow) ? 0 : 1;
}

// ---- concurrent assertions and procedure calls ---------------------------------------------

void concurrent_assertion(Parser& p, int32_t label, int32_t label_line, set_t* follow) {
    if (has_label(label)) {
        symbol_t* s = define_symbol(label, SK_ASSERTION_LABEL);
        set_concurrent_scope(s, nullptr);
    } else {
        symbol_t* s = define_symbol_nocheck(ID_ANONYMOUS, SK_ASSERTION_LABEL);
        set_concurrent_scope(s, new_scope());
    }
    assertion_statement(p, 1, label_line, follow);
}

static void declare_statement_label(int32_t label) {
    if (!has_label(label)) return;
    symbol_t* s = define_symbol(label, SK_CONCURRENT_LABEL);
    set_concurrent_scope(s, nullptr);
}

// A selected name whose prefix is a region is the declaration it selects;
// its region is returned through `region`.
static symbol_t* resolve_region_name(symbol_t* name, symbol_t** region) {
    *region = nullptr;
    // For `pkg.proc`, where pkg is a region, the result is the declaration of proc and `region` is
    // pkg. The region stays set even when the selection can't be resolved and the name is returned
    // as it was.
    if (!name || name->kind != SK_SELECTED_NAME) return name;
    symbol_t* base = selected_base(name);
    if (!base || !is_region_symbol(base)) return name;
    *region = base;
    symbol_t* resolved = resolve_selected(name);
    return resolved ? resolved : name;
}

// A name parsed in the procedure-call context.
static symbol_t* call_context_name(Parser& p, symbol_t* found, set_t* follow) {
    // While the flag is set, resolve_call doesn't try to pick an overload by the elements of its
    // result, nor to read the actuals as an index into a result. Afterwards the flag becomes 0
    // whatever it was before, so a caller that had set it must set it again.
    p.procedure_call_context = 1;
    symbol_t* name = found ? parse_name_of(p, found, follow) : parse_name(p, follow);
    p.procedure_call_context = 0;
    return name;
}

// A name may come back as a call node or as the bare subprogram, such as the placeholder used
// after an error.
static bool is_call(const symbol_t* s) { return s && (s->kind == SK_CALL || s->kind == SK_SUBPROGRAM); }

void concurrent_procedure_call(Parser& p, int32_t label, int32_t name, set_t* follow) {
    p.postponed = 0;
    symbol_t* region = nullptr;
    symbol_t* call;
    if (name > 0) {
        // The identifier has been read already: the rest of the name follows.
        p.last_name_id = name;
        symbol_t* s = lookup_name(name);
        if (!s) {
            undefined_name(p, "subprogram");
            s = placeholder_subprogram;
        }
        p.procedure_call_context = 1;
        if (s->kind == SK_SUBPROGRAM && p.token().code == TK_LPAREN)
            call = resolve_call(p, nullptr, s, follow);
        else
            call = name_part(p, s, follow);
        p.procedure_call_context = 0;
    } else {
        call = call_context_name(p, nullptr, follow);
        if (!call) {
            undefined_name(p, "subprogram");
            call = placeholder_subprogram;
        }
    }
    call = resolve_region_name(call, &region);
    // Declared after the name has been looked up, so that the lookup can't find the label itself.
    declare_statement_label(label);
    p.regions.mark_not_passive();
    procedure_call(p, region, call, follow, 1);
}

// ---- concurrent signal assignments --------------------------------------------------------

int32_t assignment_options(Parser& p, symbol_t*, set_t* follow) {
    // The options are combined into one number: a postponed `s <= guarded transport a;` gives
    // ASSIGN_POSTPONED, ASSIGN_GUARDED and ASSIGN_TRANSPORT together. `guarded` must stand before
    // the delay mechanism.
    int32_t options = p.postponed ? ASSIGN_POSTPONED : 0;
    if (p.token().code == ID_GUARDED) {
        // `guarded` refers to the implicit signal GUARD of a block with a guard expression, so the
        // check is simply whether that name is visible.
        if (!lookup_name(ID_GUARD)) report_error(p.lexer.position(), "C0126 : Containing block has no guard expression");
        accept(p, ID_GUARDED, follow);
        options |= ASSIGN_GUARDED;
    }
    if (p.token().code == ID_TRANSPORT) {
        accept(p, ID_TRANSPORT, follow);
        options |= ASSIGN_TRANSPORT;
    } else {
        delay_mechanism_93(p, follow);
    }
    out_int(options);
    out_tree(nullptr);
    return options;
}

// Writes each waveform followed by its condition. `a when c else b` gives tag, a, c, tag, b, a
// null tree for the missing condition, and the end mark. A chain that ends in `when c` without
// `else` leaves by the second break and gets no null tree.
void conditional_waveforms(Parser& p, symbol_t* target, set_t* follow) {
    follow_set f(follow, {ID_WHEN, ID_ELSE});
    if (!set_member(&token_sets().first_waveform, p.token().code)) syntax_error(p, f, NOT_EXPECTING, p.token().code);
    while (set_member(&token_sets().first_waveform, p.token().code)) {
        out_int(WAVE_ELEMENT_TAG);
        parse_waveform(p, target, f);
        if (p.token().code != ID_WHEN) {
            out_tree(nullptr);
            break;
        }
        accept(p, ID_WHEN, f);
        expr_t* condition = boolean_condition(p, f);
        if (no_errors()) out_tree(condition);
        if (p.token().code != ID_ELSE) break;
        accept(p, ID_ELSE, f);
    }
    out_int(STMT_LIST_END);
}

void conditional_signal_assignment(Parser& p, symbol_t* target, set_t* follow) {
    // The target's type is the expected type while the waveforms are parsed; the pop at the end
    // must match this push.
    push_target_type(target);
    follow_set f(follow, {TK_SEMICOLON});
    out_header(STMT_COND_ASSIGN, p.lexer.token_line());
    assignment_options(p, target, f);
    conditional_waveforms(p, target, f);
    // The target was parsed first but is written last, after the waveforms. The selected
    // assignment keeps the same order.
    out_operand(target);
    accept(p, TK_SEMICOLON, follow);
    pop_target_type(target);
}

void concurrent_signal_assignment(Parser& p, int32_t label, symbol_t* target, set_t* follow) {
    declare_statement_label(label);
    follow_set f(follow, {ID_GUARDED, ID_TRANSPORT, ID_INERTIAL, ID_REJECT}, {&token_sets().first_waveform});
    accept(p, TK_LESS_EQUAL, f);
    conditional_signal_assignment(p, target, follow);
}

void selected_waveforms(Parser& p, symbol_t* selector_type, symbol_t* target, set_t* follow) {
    follow_set f(follow, {ID_WHEN, TK_COMMA, TK_ARROW}, {&token_sets().first_choice});
    if (!set_member(&token_sets().first_waveform, p.token().code)) report_error(p.lexer.position(), "C0049 : Syntax error; Empty selected waveform");
    while (set_member(&token_sets().first_waveform, p.token().code)) {
        out_int(WAVE_ELEMENT_TAG);
        // The target's type is pushed around the waveform only, so that the choices are parsed
        // with the selector's type context, pushed by the caller, on top again.
        push_target_type(target);
        parse_waveform(p, target, f);
        pop_target_type(target);
        accept(p, ID_WHEN, f);
        choice_t* choices = parse_choices(p, selector_type, f);
        if (no_errors() && code_file) dump_choices(choices);
        if (p.token().code != TK_SEMICOLON) accept(p, TK_COMMA, f);
    }
    out_int(STMT_LIST_END);
}

void selected_signal_assignment(Parser& p, set_t* follow) {
    follow_set f(follow, {ID_SELECT, TK_LESS_EQUAL, TK_SEMICOLON, ID_GUARDED, ID_TRANSPORT}, {&token_sets().first_waveform});
    accept(p, ID_WITH, f);
    symbol_t* selector_type = nullptr;
    expr_t* selector = parse_expression(p, &selector_type, f);
    push_type_context(selector_type);
    accept(p, ID_SELECT, f);
    symbol_t* target = parse_target(p, f);
    accept(p, TK_LESS_EQUAL, f);
    out_header(STMT_SELECTED_ASSIGN, p.lexer.token_line());
    assignment_options(p, target, f);
    // The selector was parsed before the header was written, so its tree is held until the header
    // and the options are out.
    if (no_errors()) {
        out_tree(selector);
        out_operand(selector_type);
    }
    selected_waveforms(p, selector_type, target, f);
    accept(p, TK_SEMICOLON, follow);
    if (no_errors()) out_operand(target);
    pop_type_context();
}

// ---- the dispatcher ------------------------------------------------------------------------

// An unlabeled statement that begins with a visible name: a procedure
// call, a component instance or the target of a signal assignment.
static void statement_from_name(Parser& p, symbol_t* found, set_t* follow) {
    symbol_t* region = nullptr;
    symbol_t* name;
    {
        follow_set f(follow, {TK_LESS_EQUAL});
        name = resolve_region_name(call_context_name(p, found, f), &region);
    }
    if (!name) {
        undefined_name(p, nullptr);
        p.regions.mark_not_passive();
        // With the placeholder signal as target, the `<=` and the waveforms are still parsed after
        // the error.
        concurrent_signal_assignment(p, ID_ANONYMOUS, placeholder_signal, follow);
    } else if (is_call(name)) {
        p.regions.mark_not_passive();
        procedure_call(p, region, name, follow, 1);
    } else if (name->kind == SK_COMPONENT) {
        instance_statement(p, ID_ANONYMOUS, name, follow);
    } else {
        check_target(p, name);
        p.regions.mark_not_passive();
        concurrent_signal_assignment(p, ID_ANONYMOUS, name, follow);
    }
}

// The statement after `label :` that begins with a name.
static void labelled_statement_from_name(Parser& p, int32_t label, set_t* follow) {
    symbol_t* region = nullptr;
    symbol_t* name;
    {
        follow_set f(follow, {TK_LESS_EQUAL});
        name = resolve_region_name(call_context_name(p, nullptr, f), &region);
    }
    if (name && (name->kind == SK_ENTITY || name->kind == SK_LIBRARY)) {
        // In `u1 : adder port map (...)` the name may have been found as an entity or a library
        // although a component adder exists too. The lookup is repeated with components wanted,
        // and the earlier wanted_kind is put back at once so that later lookups aren't affected.
        int32_t saved = wanted_kind;
        wanted_kind = SK_COMPONENT;
        symbol_t* component = lookup_name(name->name);
        wanted_kind = saved;
        if (component) name = component;
    }
    if (name && name->kind == SK_COMPONENT) {
        instance_statement(p, label, name, follow);
        return;
    }
    p.regions.mark_not_passive();
    if (!name) {
        undefined_name(p, nullptr);
        concurrent_signal_assignment(p, label, placeholder_signal, follow);
    } else if (is_call(name)) {
        declare_statement_label(label);
        procedure_call(p, region, name, follow, 1);
    } else {
        check_target(p, name);
        concurrent_signal_assignment(p, label, name, follow);
    }
}

static void labelled_statement(Parser& p, set_t* follow) {
    int32_t label;
    int32_t label_line;
    {
        follow_set f(follow, {TK_COLON}, {&token_sets().first_labelled_concurrent_statement});
        label = accept_name(p, f);
        // A label that couldn't be read becomes ID_ANONYMOUS, and the statement goes on as an
        // unlabelled one.
        if (label < 0) label = ID_ANONYMOUS;
        label_line = p.lexer.token_line();
        accept(p, TK_COLON, f);
    }
    if (vhdl93 && p.token().code == ID_POSTPONED) {
        p.postponed = 1;
        accept(p, ID_POSTPONED, follow);
    }
    switch (p.token().code) {
    case TK_NAME: labelled_statement_from_name(p, label, follow); break;
    case ID_ASSERT: concurrent_assertion(p, label, label_line, follow); break;
    case ID_BLOCK: block_statement(p, label, follow); break;
    case ID_COMPONENT: case ID_ENTITY: case ID_CONFIGURATION: instantiation(p, label, follow); break;
    case ID_FOR: case ID_IF: generate_statement(p, label, follow); break;
    case ID_PROCESS: if (!process_statement(p, label, follow)) p.regions.mark_not_passive(); break;
    case TK_LPAREN: {  // an assignment to an aggregate target
        p.regions.mark_not_passive();
        follow_set f(follow, {TK_LESS_EQUAL});
        symbol_t* target = parse_target(p, f);
        concurrent_signal_assignment(p, label, target, follow);
        break;
    }
    case ID_WITH:
        p.regions.mark_not_passive();
        declare_statement_label(label);
        selected_signal_assignment(p, follow);
        break;
    default: syntax_error(p, follow, EXPECTING, ID_PROCESS); break;
    }
}

// Kinds with which a statement without a label can begin. A declared name of another kind is
// passed to labelled_statement, which then finds no colon.
static bool is_statement_name_kind(int32_t kind) {
    switch (kind) {
    case SK_SUBPROGRAM: case SK_SIGNAL: case SK_SLICE_NAME: case SK_INDEXED_NAME: case SK_SELECTED_NAME:
    case SK_COMPONENT:
    case SK_LIBRARY: case SK_PACKAGE:  // the prefix of a selected name: `work.pkg.proc;`
        return true;
    default:
        return false;
    }
}

// A `postponed` applies to its own statement only; the entity parser calls
// the statement parsers directly and must find the flag clear.
static void dispatch_statement(Parser& p, set_t* follow);

void concurrent_statement(Parser& p, set_t* follow) {
    // Counts this statement towards the nesting limit for as long as it is being parsed, since
    // blocks and generates contain statements in turn.
    source_nesting_level level;
    dispatch_statement(p, follow);
    p.postponed = 0;
}

static void dispatch_statement(Parser& p, set_t* follow) {
    p.postponed = 0;
    if (vhdl93 && p.token().code == ID_POSTPONED) {
        p.postponed = 1;
        accept(p, ID_POSTPONED, follow);
    }
    if (p.token().code == TK_NAME) {
        // One token of lookahead separates `label :` from a statement that starts with a name.
        p.lexer.peek(1);
        int32_t next = p.lexer.peeked(1).code;
        if (next != TK_COLON) {
            // The alias is followed only to test the kind; the name as found is what gets parsed.
            symbol_t* found = lookup_name(token_value());
            symbol_t* target = alias_target(found);
            if (target && is_statement_name_kind(target->kind)) {
                statement_from_name(p, found, follow);
                return;
            }
            // An undeclared name before `<=`, `(` or `.` is parsed as an assignment target, so
            // that a misspelt signal isn't taken for a label lacking its colon.
            if (!found && (next == TK_LESS_EQUAL || next == TK_LPAREN || next == TK_DOT)) {
                p.regions.mark_not_passive();
                follow_set f(follow, {TK_LESS_EQUAL});
                symbol_t* t = parse_target(p, f);
                accept(p, TK_LESS_EQUAL, f);
                conditional_signal_assignment(p, t, follow);
                return;
            }
        }
        labelled_statement(p, follow);
        return;
    }
    switch (p.token().code) {
    case ID_PROCESS: if (!process_statement(p, -1, follow)) p.regions.mark_not_passive(); break;
    case ID_ASSERT: concurrent_assertion(p, -1, 0, follow); break;
    case TK_LPAREN: {
        p.regions.mark_not_passive();
        follow_set f(follow, {TK_LESS_EQUAL});
        symbol_t* t = parse_target(p, f);
        accept(p, TK_LESS_EQUAL, f);
        conditional_signal_assignment(p, t, follow);
        break;
    }
    case ID_WITH:
        p.regions.mark_not_passive();
        selected_signal_assignment(p, follow);
        break;
    default: break;
    }
}

void concurrent_statement_list(Parser& p, set_t* follow) {
    // The first tokens of a statement join the follow set, so that recovery from an error in one
    // statement can stop at the next.
    follow_set f(follow, {}, {&token_sets().first_concurrent_statement});
    while (set_member(&token_sets().first_concurrent_statement, p.token().code)) concurrent_statement(p, f);
}
