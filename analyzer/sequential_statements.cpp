
/*
 * Parses the sequential statements of VHDL and writes each one as a record while it is being read.
 * statement_list calls parse_statement for as long as the current token can start a statement.
 * parse_statement picks the routine by that token, and the if, case and loop routines call
 * statement_list again for their bodies. Assertions and procedure calls also serve as concurrent
 * statements, and are then wrapped in an anonymous process record. The follow sets handed down
 * name the tokens at which a caller can resume. Once the shared error_count is not zero, parsing
 * goes on, but conditions, values and whole simple statements are no longer written.
 */
#include <vector>

#include "aggregate_parser.h"
#include "aggregates.h"
#include "binary_records.h"
#include "call_resolution.h"
#include "calls.h"
#include "expressions.h"
#include "folding.h"
#include "ident_table.h"
#include "lexer.h"
#include "lookup.h"
#include "messages.h"
#include "names.h"
#include "nesting_limit.h"
#include "object_declarations.h"  // denotes_type
#include "object_header.h"  // vhdl93
#include "object_names.h"
#include "operand_encoding.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "predefined.h"
#include "ranges.h"
#include "scopes.h"
#include "semantic_checks.h"
#include "statement_output.h"
#include "statement_records.h"
#include "static_values.h"
#include "subprograms.h"
#include "token_sets.h"
#include "types.h"

// ---- record writing ------------------------------------------------------------------

static bool no_errors() { return error_count == 0; }

// A wait statement that waits forever: what a concurrent statement without
// signals to wait on ends with.
static void out_wait_forever(Parser& p) {
    // The three empty operands take the places of the sensitivity list, the condition and the
    // timeout, in the order wait_statement writes them.
    out_header(STMT_WAIT, p.lexer.token_line());
    out_int(OPERAND_NONE);
    out_int(OPERAND_NONE);
    out_int(OPERAND_NONE);
}

// The process record that a concurrent assertion or procedure call is
// written as: an anonymous process symbol and its sensitivity list. The
// process of a call is marked: it stands for a process whose wait on those
// signals follows the call, so the procedure may wait.
static void out_statement_process(Parser& p, list_cell_t* sensitivity, int32_t line, bool call = false) {
    // The symbol is defined without a check because every such process shares the name
    // ID_ANONYMOUS. For a process symbol the flag SF_KEY_IS_NAME carries the postponed mark taken
    // from the parser.
    symbol_t* process = define_symbol_nocheck(ID_ANONYMOUS, SK_PROCESS);
    if (p.postponed) process->flags |= SF_KEY_IS_NAME;
    if (call) process->flags |= SF_CALL_PROCESS;
    out_header(STMT_PROCESS, line);
    out_operand(process);
    out_list(sensitivity);
}

// Closes what out_statement_process opened, so the two must be called as a pair with the same list
// around the statement's own record. A VHDL process starts over after its last statement; with no
// signals to wait on it would run without end, hence the final wait.
static void end_statement_process(Parser& p, list_cell_t* sensitivity) {
    if (!sensitivity) out_wait_forever(p);
    out_int(STMT_LIST_END);
}

// ---- conditions -------------------------------------------------------------------------

expr_t* boolean_condition(Parser& p, set_t* follow) {
    // The context type lets overloaded names and operators in the condition be resolved towards
    // BOOLEAN. It has to be popped before returning, or the next expression would be read against
    // it.
    push_type_context(boolean_type);
    symbol_t* type = nullptr;
    expr_t* e = parse_expression(p, &type, follow);
    pop_type_context();
    // A null type means that the expression yielded no type to compare, so no mismatch is reported
    // for it. The time and string readers follow the same rule.
    if (type && !types_match(type, boolean_type)) report_error(p.lexer.position(), "C0105 : Expecting a boolean expression");
    return e;
}

// Reads a delay or timeout. Unlike the boolean and string readers it pushes no context type, and
// only compares the type that comes back.
static expr_t* time_expression(Parser& p, set_t* follow) {
    symbol_t* type = nullptr;
    expr_t* e = parse_expression(p, &type, follow);
    if (type && !types_match(type, time_type)) report_error(p.lexer.position(), "C0106 : Expecting a time expression");
    return e;
}

// Reads the message of an assertion or report statement, with STRING as context so that a literal
// is typed as a string and not as some other character array.
static expr_t* string_expression(Parser& p, set_t* follow) {
    push_type_context(string_type);
    symbol_t* type = nullptr;
    expr_t* e = parse_expression(p, &type, follow);
    pop_type_context();
    if (type && !types_match(type, string_type)) report_error(p.lexer.position(), "C0050 : Type mismatch, expecting a string expression");
    return e;
}

// Builds a leaf for a predefined severity literal, looked up directly in the scope of the standard
// package so that a user declaration of the same name cannot hide it. Gives null when the package
// has no such literal.
static expr_t* severity_literal(int32_t id) {
    symbol_t* literal = find_in_scope(ident_scope(standard_package), id);
    return literal ? leaf_expr(literal) : nullptr;
}

// The expression after `severity`, read with SEVERITY_LEVEL as its context
// type, so that a literal ERROR (or NOTE, ...) declared beside the
// predefined one does not take its place.
static expr_t* severity_expression(Parser& p, set_t* follow) {
    // The severity type is reached through one of its literals: the type of NOTE in the standard
    // package is SEVERITY_LEVEL. If NOTE is not found, a null context is pushed all the same,
    // which keeps the pop below balanced.
    symbol_t* note = find_in_scope(ident_scope(standard_package), ID_NOTE);
    push_type_context(note ? ident_type(note) : nullptr);
    symbol_t* type = nullptr;
    expr_t* e = parse_expression(p, &type, follow);
    pop_type_context();
    return e;
}

// ---- statement lists -------------------------------------------------------------------

int statement_list(Parser& p, int32_t wait_allowed, set_t* follow) {
    // Held for the whole list, because lists nest by recursion: an if, case or loop body comes
    // back here through parse_statement.
    source_nesting_level level;
    // Adding the statement starters to the follow set lets a statement that goes wrong stop at the
    // beginning of the next one.
    follow_set f(follow, {}, {&token_sets().first_sequential_statement_or_semicolon});
    // Stays 1 until some statement of the list returns 0, which parse_statement does only for a
    // signal assignment reached through assignment_or_call.
    int result = 1;
    while (set_member(&token_sets().first_sequential_statement_or_semicolon, p.token().code))
        result &= parse_statement(p, wait_allowed, f);
    return result;
}

// A name or aggregate target, then an assignment or a procedure call.
static int assignment_or_call(Parser& p, set_t* follow) {
    symbol_t* target;
    {
        // The target ends at either assignment symbol; which one it is gets decided further down,
        // after the kind of the target is known.
        follow_set f(follow, {TK_LESS_EQUAL, TK_ASSIGN});
        target = parse_target(p, f);
    }
    // For a name such as `pkg.proc` or `pkg.sig` the prefix is a region and not an object. The
    // name is then replaced by the symbol it selects, and the region is kept for the overload
    // resolution in procedure_call. A selection that finds nothing becomes placeholder_signal, so
    // the code below can read its kind.
    symbol_t* region = nullptr;
    if (target->kind == SK_SELECTED_NAME) {
        symbol_t* base = selected_base(target);
        if (base && is_region_symbol(base)) {
            region = base;
            target = resolve_selected(target);
            if (!target) target = placeholder_signal;
        }
    }
    // SK_SUBPROGRAM is a bare procedure name whose actuals, if there are any, are still to be
    // read; SK_CALL already carries them. Neither can be assigned to, so this test precedes the
    // look at the assignment symbol.
    if (target->kind == SK_SUBPROGRAM || target->kind == SK_CALL) {
        procedure_call(p, region, target, follow, 0);
        return 1;
    }
    // The symbol in the source chooses the routine, not the kind of the target. Each routine then
    // reports a target of the wrong class itself.
    if (p.token().code == TK_LESS_EQUAL) {
        signal_assignment(p, target, follow);
        return 0;
    }
    // Every other token ends up here too, so a missing assignment symbol is met by the accept of
    // `:=` in variable_assignment.
    variable_assignment(p, target, follow);
    return 1;
}

// Parses one statement, with its label if it has one. Returns 0 for a signal assignment and 1 for
// the rest. wait_allowed is passed down unchanged through if, case and loop, so a wait deep inside
// a process with a sensitivity list is still reported.
int parse_statement(Parser& p, int32_t wait_allowed, set_t* follow) {
    int32_t label = ID_ANONYMOUS;
    int32_t label_line = 0;
    if (p.token().code == TK_NAME) {
        // A name may begin a label, a call or an assignment, and one token of lookahead tells a
        // label apart. The name is looked up only when no colon follows, since a label may be
        // spelled like something already visible.
        p.lexer.peek(1);
        bool colon = p.lexer.peeked(1).code == TK_COLON;
        symbol_t* visible = colon ? nullptr : lookup_name(token_value());
        // A visible subprogram name can only start a call, so it goes straight to procedure_call
        // without passing through parse_target.
        if (visible && visible->kind == SK_SUBPROGRAM) {
            int32_t id = accept_name(p, follow);
            procedure_call(p, nullptr, lookup_ident(id), follow, 0);
            return 1;
        }
        // Reached for a label and also for a name that is not declared. In the second case the
        // accept of the colon below is what meets the unexpected token.
        if (!visible) {
            // Before VHDL-93 only loops among the sequential statements could carry a label. The
            // name is left unread, because loop_statement takes the label and colon itself.
            if (!vhdl93) {
                loop_statement(p, label, wait_allowed, follow);
                return 1;
            }
            follow_set f(follow, {TK_COLON}, {&token_sets().first_sequential_statement});
            label = accept_name(p, f);
            // accept_name gives a negative value when it gets no usable name; the statement is
            // then treated as unlabelled.
            if (label < 0) label = ID_ANONYMOUS;
            // Taken right after the label is accepted, so it is the line of the label. The value 0
            // stands for no label and makes statement_first_line use the keyword's line.
            label_line = p.lexer.token_line();
            accept(p, TK_COLON, f);
        }
    }
    switch (p.token().code) {
    case ID_WAIT:
        if (!wait_allowed) report_error(p.lexer.position(), "C0103 : A wait statement may only appear in processes with no sensitivity list");
        wait_statement(p, follow);
        return 1;
    case ID_ASSERT: assertion_statement(p, 0, label_line, follow); return 1;
    case ID_REPORT:
        if (vhdl93) report_statement(p, label_line, follow);
        return 1;
    case TK_NAME: case TK_LPAREN:
        return assignment_or_call(p, follow);
    case ID_IF: if_statement(p, wait_allowed, follow); return 1;
    case ID_CASE: case_statement(p, wait_allowed, follow); return 1;
    case ID_FOR: case ID_WHILE: case ID_LOOP: loop_statement(p, label, wait_allowed, follow); return 1;
    case ID_NEXT: next_statement(p, follow); return 1;
    case ID_EXIT: exit_statement(p, follow); return 1;
    case ID_RETURN: return_statement(p, follow); return 1;
    case ID_NULL: case TK_SEMICOLON: null_statement(p, follow); return 1;
    default: return 1;
    }
}

// ---- wait, assertion, report ----------------------------------------------------------

list_cell_t* sensitivity_list(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_COMMA});
    list_cell_t* list = nullptr;
    for (bool first = true;; first = false) {
        symbol_t* name = parse_name(p, f);
        if (!name) {
            undefined_name(p, "signal");
            // A first name that is undefined still leaves a cell in the list, so the result is not
            // mistaken for an empty list. Later undefined names are simply dropped.
            if (first) list = new_list_cell(placeholder_signal, list);
        } else {
            // The check looks at the object beneath the name, so `s(3)` and `s.f` count as the
            // signal s. Attribute names are let through whatever their prefix is, since attributes
            // such as `s'delayed` are signals themselves.
            symbol_t* object = object_of_name(name);
            if (object->kind != SK_SIGNAL && name->kind != SK_ATTRIBUTE_NAME)
                report_error(p.lexer.position(), format_message("C0104 : Non-signal (%s) identifier in sensitivity list",
                                            ident_name(object->name)));
            list = new_list_cell(name, list);
        }
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, f);
    }
    return list;
}

void wait_statement(Parser& p, set_t* follow) {
    // Marks the enclosing process as containing a wait, even if the rest of the statement fails to
    // parse. There is no frame to mark when the wait is not within a process.
    if (RegionFrame* process = p.regions.innermost({RegionKind::process})) process->wait_seen = true;
    follow_set f(follow, {ID_ON, ID_UNTIL, ID_FOR, TK_SEMICOLON, ID_END});
    accept(p, ID_WAIT, f);
    list_cell_t* sensitivity = nullptr;
    expr_t* condition = nullptr;
    expr_t* timeout = nullptr;
    // The three clauses are optional but come in a fixed order, each tested once. A clause out of
    // order is left for the accept of the semicolon. Absent clauses are written as null: `wait
    // until c;` gives a null list, the condition and a null timeout.
    if (p.token().code == ID_ON) {
        accept(p, ID_ON, f);
        sensitivity = sensitivity_list(p, f);
    }
    if (p.token().code == ID_UNTIL) {
        accept(p, ID_UNTIL, f);
        condition = boolean_condition(p, f);
    }
    if (p.token().code == ID_FOR) {
        accept(p, ID_FOR, f);
        timeout = time_expression(p, f);
    }
    if (no_errors()) {
        out_header(STMT_WAIT, p.lexer.token_line());
        out_list(sensitivity);
        out_tree(condition);
        out_tree(timeout);
    }
    accept(p, TK_SEMICOLON, follow);
}

// The line an assertion or report statement is cited at, once its keyword
// is accepted: the line of its label when it has one, else its keyword's,
// however many lines the statement takes.
static int32_t statement_first_line(Parser& p, int32_t label_line) { return label_line ? label_line : p.lexer.token_line(); }

void assertion_statement(Parser& p, int concurrent, int32_t label_line, set_t* follow) {
    follow_set f(follow, {ID_REPORT, ID_SEVERITY, TK_SEMICOLON, ID_END});
    accept(p, ID_ASSERT, f);
    // Must be taken here: token_line moves on as the condition and message are read.
    const int32_t line = statement_first_line(p, label_line);
    expr_t* condition = boolean_condition(p, f);
    // Both parts start from shared default expressions, so the record has the same three trees
    // whether or not the clauses are written in the source.
    expr_t* report = default_report_expr;
    expr_t* severity = default_severity_expr;
    if (p.token().code == ID_REPORT) {
        accept(p, ID_REPORT, f);
        report = string_expression(p, f);
    }
    if (p.token().code == ID_SEVERITY) {
        accept(p, ID_SEVERITY, f);
        severity = severity_expression(p, f);
    }
    // Nothing is written before the statement is fully read, because the process record with its
    // sensitivity list has to come ahead of the assertion.
    if (no_errors()) {
        list_cell_t* sensitivity = nullptr;
        if (concurrent) {
            // Only the condition feeds the sensitivity list. Signals used solely in the message or
            // the severity do not wake the process.
            collect_static_prefixes(&sensitivity, condition);
            out_statement_process(p, sensitivity, line);
        }
        out_header(STMT_ASSERT, line);
        out_tree(condition);
        out_tree(report);
        out_tree(severity);
        if (concurrent) end_statement_process(p, sensitivity);
    }
    accept(p, TK_SEMICOLON, follow);
}

void report_statement(Parser& p, int32_t label_line, set_t* follow) {
    follow_set f(follow, {ID_SEVERITY, TK_SEMICOLON, ID_END});
    accept(p, ID_REPORT, f);
    const int32_t line = statement_first_line(p, label_line);
    expr_t* report = string_expression(p, f);
    expr_t* severity;
    if (p.token().code == ID_SEVERITY) {
        accept(p, ID_SEVERITY, f);
        severity = severity_expression(p, f);
    } else {
        // A report without a severity is a NOTE, whereas an assertion falls back on
        // default_severity_expr.
        severity = severity_literal(ID_NOTE);
    }
    if (no_errors()) {
        out_header(STMT_REPORT, line);
        out_tree(report);
        out_tree(severity);
    }
    accept(p, TK_SEMICOLON, follow);
}

// ---- targets -----------------------------------------------------------------------------

static symbol_t* target_type(symbol_t* target) {
    // An aggregate keeps its type in a place of its own, so code that may meet either kind of
    // target has to ask here and not call ident_type directly.
    return target->kind == SK_AGGREGATE ? aggregate_type(target) : ident_type(target);
}

// Reads the left side of an assignment or the name of a called procedure, and checks that it may
// be updated. An undefined name is reported and replaced by placeholder_signal, so the callers can
// use the result without a null test.
symbol_t* parse_target(Parser& p, set_t* follow) {
    // Set only while the target is being read, since the name may turn out to be a procedure call;
    // it is cleared again before the checks.
    p.procedure_call_context = 1;
    symbol_t* target;
    if (p.token().code == TK_LPAREN) {
        // Saved and restored, not just cleared, so that a caller already inside a target aggregate
        // keeps its own setting.
        int32_t saved = p.parsing_target_aggregate;
        p.parsing_target_aggregate = 1;
        target = target_aggregate(p, follow);
        p.parsing_target_aggregate = saved;
    } else {
        target = parse_name(p, follow);
        if (!target) {
            undefined_name(p, "variable or signal");
            target = placeholder_signal;
        }
    }
    p.procedure_call_context = 0;
    check_target(p, target);
    if (denotes_type(target))
        report_error(p.lexer.position(), "C0172 : Not expecting a type object");
    else if (is_region_kind(target->kind))
        report_error(p.lexer.position(), "C0199 : Expecting a data object");
    return target;
}

// An op of 0 marks an expression without an operator. In a target `(a, b + 1)` the second element
// has one and is rejected, because the sum is no object to store into.
static bool has_operator(const expr_t* e) { return e && e->op != 0; }

static void check_record_target(Parser& p, symbol_t* aggregate) {
    // Positional elements have no choices and pass the first two tests. `(others => x)` fails on
    // its kind, and `(a | b => x)` fails because a second choice is linked to the first.
    for (auto* e = aggregate_elements(aggregate); e; e = e->next) {
        if (e->choices && e->choices->kind != CHOICE_SIMPLE)
            report_error(p.lexer.position(), "C0022 : Choices in record aggregates of targets must be named");
        else if (e->choices && e->choices->next)
            report_error(p.lexer.position(), "C0022 : Choices in record aggregates of targets must be a single name");
        if (has_operator(e->expr)) report_error(p.lexer.position(), "C0021 : Element association expression must be simple name in a target");
    }
}

static void check_array_target(Parser& p, symbol_t* aggregate) {
    // Here `(1 => x)` and `(1 to 2 => v)` are accepted, while `others`, a range that is not an
    // integer one, and a list such as `1 | 2` are reported.
    for (auto* e = aggregate_elements(aggregate); e; e = e->next) {
        choice_t* c = e->choices;
        if (c && ((c->kind == CHOICE_RANGE && c->range && c->range->kind != RK_INTEGER) || c->kind == CHOICE_OTHERS))
            report_error(p.lexer.position(), "C0020 : Element association choice must be an integer expression or constant range");
        else if (c && c->next)
            report_error(p.lexer.position(), "C0020 : Element association choice must be a single integer expression or constant range");
        if (has_operator(e->expr)) report_error(p.lexer.position(), "C0021 : Element association expression must be simple name in a target");
    }
}

// True when the name reaches its object through an access value (`p.all`,
// `p.all.f`, `p.f`, `p(i)`): the object updated is the designated one, not
// the access variable named, whatever that variable's mode.
static bool through_access(symbol_t* name) {
    // Walks from the whole name towards its first prefix. For `p.f(3)` with p an access variable,
    // the type of `p.f` is an array, so the walk moves on to `p.f`, whose prefix p has an access
    // type: true. A plain `p` never enters the loop, so assigning the access variable itself stays
    // subject to its mode.
    while (name && (name->kind == SK_SELECTED_NAME || name->kind == SK_INDEXED_NAME || name->kind == SK_SLICE_NAME)) {
        symbol_t* prefix = name_prefix(name);
        // A suffix of 0 stands for `.all`, the explicit dereference.
        if (name->kind == SK_SELECTED_NAME && selected_suffix(name) == 0) return true;
        symbol_t* type = strip_subtypes(ident_type(prefix));
        if (type && type->kind == SK_ACCESS_TYPE) return true;
        name = prefix;
    }
    return false;
}

// Applies the rules for what may be updated to the object beneath the target, then the rules for
// the shape of an aggregate.
void check_target(Parser& p, symbol_t* target) {
    if (through_access(target)) return;
    symbol_t* object = object_of_name(target);
    int32_t mode = object->flags & SF_MODE;
    bool data = object->kind == SK_SIGNAL || object->kind == SK_VARIABLE;
    // A variable with SF_READ_ONLY is treated as a constant; loop_statement sets that flag on its
    // loop parameter, so `i := i + 1` within `for i in ...` is reported here.
    if (object->kind == SK_CONSTANT || (object->kind == SK_VARIABLE && (object->flags & SF_READ_ONLY)))
        report_error(p.lexer.position(), "C0108 : Constant value can not be changed");
    else if (data && mode == 4)
        object->flags |= SF_READ_ONLY;
    else if (data && mode == 1)
        report_error(p.lexer.position(), "C0110 : Ports or formals of mode in may not be updated");
    if (target->kind != SK_AGGREGATE) return;
    symbol_t* type = strip_subtypes(aggregate_type(target));
    // With no type, or the error type, the shape of the aggregate cannot be judged, so no further
    // message is added.
    if (!type || type == error_type) return;
    if (type->kind == SK_RECORD_TYPE)
        check_record_target(p, target);
    else if (type->kind == SK_CONSTRAINED_ARRAY)
        check_array_target(p, target);
    else
        report_error(p.lexer.position(), "C0024 : Aggregate targets must be an array or record type");
}

// ---- signal and variable assignments ---------------------------------------------------

void delay_mechanism_93(Parser& p, set_t* follow) {
    if (p.token().code == ID_REJECT) {
        // The clause is skipped whole, up to and including `inertial`, and the caller continues
        // with the waveform. The test for the end of the file stops the skipping when `inertial`
        // never comes.
        report_error(p.lexer.position(), "C0227 : Deprecated feature unsupported : reject");
        while (p.token().code != ID_INERTIAL && p.token().code != TK_END_OF_FILE) p.lexer.next();
        p.lexer.next();
    } else if (p.token().code == ID_INERTIAL) {
        accept(p, ID_INERTIAL, follow);
    }
}

// Parses from the `<=` onwards; the target has already been read.
void signal_assignment(Parser& p, symbol_t* target, set_t* follow) {
    symbol_t* object = object_of_name(target);
    if (object->kind == SK_VARIABLE) {
        // An object with this flag may be assigned with either symbol. The statement is handed
        // over before the target type is pushed and before `<=` is accepted, because
        // variable_assignment does both itself.
        if (object->flags & SF_FROM_UNCONSTRAINED) {
            variable_assignment(p, target, follow);
            return;
        }
        report_error(p.lexer.position(), "C0107 : Non-signal target in signal assignment");
    } else if (p.regions.in_subprogram_statements() && !p.regions.inside({RegionKind::process}) && is_resolved_type(target_type(target)) && !is_formal_name(target)) {
        report_error(p.lexer.position(), "C0185 : Resolved signal assignments in subprograms outside a process must be to formal parameters");
    }
    // The value is read in the context of the target's type. The matching pop is at the end of the
    // function, so a return added in between must pop as well.
    push_target_type(target);
    follow_set f(follow, {TK_SEMICOLON, ID_END, ID_TRANSPORT, ID_INERTIAL, ID_REJECT}, {&token_sets().first_waveform});
    accept(p, TK_LESS_EQUAL, f);
    int32_t mechanism = DELAY_INERTIAL;
    if (p.token().code == ID_TRANSPORT) {
        accept(p, ID_TRANSPORT, f);
        mechanism = DELAY_TRANSPORT;
    } else {
        delay_mechanism_93(p, f);
    }
    out_header(STMT_SIGNAL_ASSIGN, p.lexer.token_line());
    out_int(mechanism);
    out_tree(nullptr);
    // The waveform writes its elements as they are read, between the head of the record and the
    // target.
    parse_waveform(p, target, f);
    // Written after the waveform because check_assigned_value may give an aggregate target another
    // type or put its elements in another order; by now both are final.
    out_operand(target);
    accept(p, TK_SEMICOLON, follow);
    pop_target_type(target);
}

// An expression whose type does not fit an aggregate target: the
// aggregate is typed again in the expression's context.
static void retype_target_aggregate(symbol_t* target, symbol_t* type) {
    // Resolves the target's own elements again with the value's type as context. If that yields
    // nothing, the old type stays and the later checks compare against it.
    push_type_context(type);
    symbol_t* resolved = resolve_aggregate(nullptr, aggregate_elements(target));
    pop_type_context();
    if (resolved) set_aggregate_type(target, resolved);
}

// A target aggregate whose choices name the elements of the value's record
// type (`(d => x, a => y) := r`), its elements put in the record's order as
// in the positional form. Reports the aggregate when its choices do not
// name each element once.
static void order_record_target(Parser& p, symbol_t* target) {
    aggregate_element_t* elements = aggregate_elements(target);
    symbol_t* record = strip_subtypes(aggregate_type(target));
    std::vector<aggregate_element_t*> ordered;
    // A record type that is still anonymous was not settled by the value. Nothing is then
    // collected, and the count test below reports the target.
    if (record && record->kind == SK_RECORD_TYPE && record->name != ID_ANONYMOUS) {
        // The outer loop runs over the record, which gives the order. For a record with elements
        // a, d and the target `(d => x, a => y)`, it collects y for a, then x for d.
        for (list_cell_t* e = record_elements(record); e; e = e->next) {
            for (aggregate_element_t* a = elements; a; a = a->next)
                if (a->choices->symbol == e->elem) ordered.push_back(a);
        }
    }
    size_t count = 0;
    for (aggregate_element_t* a = elements; a; a = a->next) ++count;
    size_t fields = 0;
    for (list_cell_t* e = record && record->kind == SK_RECORD_TYPE ? record_elements(record) : nullptr; e; e = e->next)
        ++fields;
    // A choice that is not an element of the record leaves fewer collected than written, and a
    // target with too few associations has a count below the number of fields. In the example all
    // three numbers are 2.
    if (ordered.size() != count || count != fields) {
        report_error(p.lexer.position(), "C0035 : Improper aggregate for a target");
        report_error(p.lexer.position(), "C0099 : Improper aggregate for a target");
        return;
    }
    // Relinks the existing elements in place and drops their choices, after which the target reads
    // like the positional `(y, x)`. The old order is lost, so this must follow the count test.
    for (size_t i = 0; i < ordered.size(); ++i) {
        ordered[i]->choices = nullptr;
        ordered[i]->next = i + 1 < ordered.size() ? ordered[i + 1] : nullptr;
    }
    set_aggregate_elements(target, ordered.front());
}

// Checks the value of an assignment against its target.
static void check_assigned_value(Parser& p, symbol_t* target, symbol_t* type) {
    if (!type) return;
    // Choices naming record elements left the target's record type to the
    // value.
    symbol_t* before = target->kind == SK_AGGREGATE ? strip_subtypes(aggregate_type(target)) : nullptr;
    // Must be worked out before the aggregate is typed again: the anonymous record type that marks
    // such a target is replaced by that step.
    bool named_record = before && before->kind == SK_RECORD_TYPE && before->name == ID_ANONYMOUS &&
                        names_record_elements(aggregate_elements(target));
    // Only an aggregate can adapt to the value. A named object keeps its declared type, and a
    // misfit is left to the checks below.
    if (target->kind == SK_AGGREGATE && !type_compatible(type, target_type(target)))
        retype_target_aggregate(target, type);
    // Needs the record type that the step above took from the value, since the order of the
    // elements comes from it.
    if (named_record) order_record_target(p, target);
    // Fetched only now, as the two steps above may have changed the type of the target.
    symbol_t* wanted = target_type(target);
    common_type(type, wanted, 1);
    if (!same_array_lengths(wanted, type)) report_error(p.lexer.position(), "C0167 : Target and expression do not have the same length");
    if (target->kind == SK_AGGREGATE) {
        symbol_t* t = strip_subtypes(wanted);
        // An array aggregate as target takes over the type of the value once the lengths have been
        // compared.
        if (t && t->kind == SK_CONSTRAINED_ARRAY) set_aggregate_type(target, type);
    }
}

// Reads the elements of a waveform and writes them at once, each behind its own tag, with a
// closing mark after the last. `'1' after 5 ns, '0' after 9 ns` gives tag, value, time, tag,
// value, time, end.
void parse_waveform(Parser& p, symbol_t* target, set_t* follow) {
    if (vhdl93 && p.token().code == ID_UNAFFECTED) {
        // `unaffected` is written as a waveform with no elements: just the closing mark.
        accept(p, ID_UNAFFECTED, follow);
        out_int(STMT_LIST_END);
        return;
    }
    follow_set f(follow, {TK_COMMA, ID_AFTER});
    for (;;) {
        out_int(WAVE_ELEMENT_TAG);
        // Stays null for a null transaction, which is how the record tells it from an ordinary
        // value. A missing `after` likewise leaves a null time.
        expr_t* value = nullptr;
        if (p.token().code == ID_NULL) {
            accept(p, ID_NULL, f);
            // Resolved as a bus or register signal must be: a resolved
            // subtype, or a vector of resolved elements.
            if (!is_resolved_type(target_type(target)))
                report_error(p.lexer.position(), "C0112 : Only resolved signals may have null transactions");
        } else {
            symbol_t* type = nullptr;
            value = parse_expression(p, &type, f);
            check_assigned_value(p, target, type);
        }
        expr_t* after = nullptr;
        if (p.token().code == ID_AFTER) {
            accept(p, ID_AFTER, f);
            after = time_expression(p, f);
        }
        if (no_errors()) {
            out_tree(value);
            out_tree(after);
        }
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, f);
    }
    out_int(STMT_LIST_END);
}

void variable_assignment(Parser& p, symbol_t* target, set_t* follow) {
    push_target_type(target);
    symbol_t* object = object_of_name(target);
    follow_set f(follow, {TK_SEMICOLON, ID_END}, {&token_sets().first_expression});
    // The counterpart of the hand-over in signal_assignment: for an object with this flag `<=` is
    // accepted in place of `:=`.
    if ((object->flags & SF_FROM_UNCONSTRAINED) && p.token().code == TK_LESS_EQUAL) {
        accept(p, TK_LESS_EQUAL, f);
    } else {
        if (object->kind == SK_SIGNAL) report_error(p.lexer.position(), "C0113 : Signal object is the target of a variable assignment statement");
        accept(p, TK_ASSIGN, f);
    }
    symbol_t* type = nullptr;
    expr_t* value = parse_expression(p, &type, f);
    check_assigned_value(p, target, type);
    // The target is written after check_assigned_value has run, so an aggregate goes out with its
    // final type and element order.
    if (no_errors()) {
        out_header(STMT_VARIABLE_ASSIGN, p.lexer.token_line());
        out_operand(target);
        out_tree(value);
    }
    accept(p, TK_SEMICOLON, follow);
    pop_target_type(target);
}

// ---- procedure calls ---------------------------------------------------------------------

void procedure_call(Parser& p, symbol_t* region, symbol_t* subprogram, set_t* follow, int concurrent) {
    // Parses the actuals if that is still to be done, picks the overload and writes the call.
    // region is the package or other region named as prefix, or null. When no overload fits,
    // procedure remains the symbol that was passed in.
    symbol_t* procedure = subprogram;
    list_cell_t* actuals = nullptr;
    follow_set f(follow, {TK_SEMICOLON, ID_END});
    // A name read together with its parentheses arrives as SK_CALL, with the subprogram and the
    // actuals already in it, so no parenthesis is looked for.
    if (subprogram->kind == SK_CALL) {
        procedure = call_subprogram(subprogram);
        actuals = call_args(subprogram);
    } else {
        list_cell_t* formals = subprogram->kind == SK_SUBPROGRAM ? subprogram_params(subprogram) : nullptr;
        if (p.token().code == TK_LPAREN) {
            follow_set g(f, {TK_RPAREN});
            accept(p, TK_LPAREN, g);
            actuals = call_actuals(p, region, subprogram, formals, g);
            accept(p, TK_RPAREN, f);
        }
        // The overload can be chosen only after the actuals are read, since their types take part
        // in the choice. The modes are then checked against the formals of the chosen one, not of
        // the name first looked up.
        symbol_t* chosen = resolve_denoted(region, subprogram, actuals, 0);
        if (chosen) {
            procedure = chosen;
            // These three names are exempt from the check of modes; the comparison is by name
            // alone.
            if (chosen->name != ID_READ && chosen->name != ID_WRITE && chosen->name != ID_WRITELINE)
                check_association_modes(p, subprogram_params(chosen), actuals);
        } else {
            format_message("C0114 : couldn't resolve subprogram %s", ident_name(subprogram->name));
            format_signature(actuals);
        }
    }
    if (no_errors()) {
        list_cell_t* sensitivity = nullptr;
        // A concurrent call becomes a process whose sensitivity list is worked out from the
        // actuals with the help of their formals, so it must be known before the process record is
        // begun.
        if (concurrent) {
            list_cell_t* formals = procedure->kind == SK_SUBPROGRAM ? subprogram_params(procedure) : nullptr;
            sensitivity = call_sensitivity(p, formals, actuals);
            out_statement_process(p, sensitivity, p.lexer.token_line(), true);
        }
        out_header(STMT_PROCEDURE_CALL, p.lexer.token_line());
        out_operand(procedure);
        out_list(actuals);
        if (concurrent) end_statement_process(p, sensitivity);
    }
    accept(p, TK_SEMICOLON, follow);
}

// ---- if and case -------------------------------------------------------------------------

// `end` and the statement's keyword, an optional closing label, `;`.
static void statement_end(Parser& p, int32_t keyword, set_t* follow) {
    // Shared by if and case. The keyword is in the follow set, so that a missing `end` does not
    // make it be skipped.
    follow_set f(follow, {keyword, TK_NAME, TK_SEMICOLON});
    accept(p, ID_END, f);
    accept(p, keyword, f);
    if (p.token().code == TK_NAME) accept(p, TK_NAME, f);
    accept(p, TK_SEMICOLON, follow);
}

void if_statement(Parser& p, int32_t wait_allowed, set_t* follow) {
    follow_set f(follow, {ID_THEN, ID_ELSIF, ID_ELSE, ID_END}, {&token_sets().first_sequential_statement});
    accept(p, ID_IF, f);
    expr_t* condition = boolean_condition(p, f);
    // Each arm is written as it is read: STMT_IF, a condition, the statements, a list end. An
    // `elsif` repeats that form, and one more list end closes the chain. So `if a ... elsif b ...
    // end if` gives two arms, then the closing mark.
    out_header(STMT_IF, p.lexer.token_line());
    if (no_errors()) out_tree(condition);
    accept(p, ID_THEN, f);
    statement_list(p, wait_allowed, f);
    out_int(STMT_LIST_END);
    while (p.token().code == ID_ELSIF) {
        accept(p, ID_ELSIF, f);
        condition = boolean_condition(p, f);
        if (no_errors()) {
            out_int(STMT_IF);
            out_tree(condition);
        }
        accept(p, ID_THEN, f);
        statement_list(p, wait_allowed, f);
        out_int(STMT_LIST_END);
    }
    if (p.token().code == ID_ELSE) {
        accept(p, ID_ELSE, f);
        // An `else` is an arm whose condition is null. Without an `else` no such arm is written.
        out_int(STMT_IF);
        out_tree(nullptr);
        statement_list(p, wait_allowed, f);
        out_int(STMT_LIST_END);
    }
    out_int(STMT_LIST_END);
    statement_end(p, ID_IF, follow);
}

static bool has_others(const choice_t* c) {
    for (; c; c = c->next)
        if (c->kind == CHOICE_OTHERS) return true;
    return false;
}

void case_statement(Parser& p, int32_t wait_allowed, set_t* follow) {
    follow_set f(follow, {ID_IS, ID_WHEN, ID_END});
    accept(p, ID_CASE, f);
    symbol_t* type = nullptr;
    expr_t* selector = parse_expression(p, &type, f);
    // Stays in force until the end of the case statement, so that the choices of every alternative
    // are read against the type of the selector, as overloaded enumeration literals need.
    push_type_context(type);
    out_header(STMT_CASE, p.lexer.token_line());
    if (no_errors()) {
        out_tree(selector);
        out_operand(type);
    }
    accept(p, ID_IS, f);
    follow_set g(f, {TK_ARROW}, {&token_sets().first_sequential_statement});
    // Carries over whether the alternative just finished had `others`. The message comes when a
    // further alternative begins, and the body of that alternative is still parsed.
    bool after_others = false;
    // The body runs before the test, so a case statement without any `when` meets the accept of
    // that keyword and is not taken as empty.
    do {
        out_int(STMT_CASE_ALT);
        if (after_others) report_error(p.lexer.position(), "C0115 : OTHERS case must be the last case");
        accept(p, ID_WHEN, g);
        choice_t* choices = parse_choices(p, type, g);
        for (choice_t* c = choices; c; c = c->next)
            if (c->kind == CHOICE_SIMPLE && c->symbol && c->symbol->kind == SK_UNDEFINED)
                report_error(p.lexer.position(), format_message("C0044 : %s is an undefined identifier", ident_name(c->symbol->name)));
        if (no_errors() && code_file) dump_choices(choices);
        accept(p, TK_ARROW, g);
        statement_list(p, wait_allowed, g);
        out_int(STMT_LIST_END);
        after_others = has_others(choices);
    } while (p.token().code == ID_WHEN);
    out_int(STMT_LIST_END);
    statement_end(p, ID_CASE, follow);
    pop_type_context();
}

// ---- loops ---------------------------------------------------------------------------------

void loop_statement(Parser& p, int32_t label, int32_t wait_allowed, set_t* follow) {
    // Marks the region as a loop, which is what loop_jump asks about for a `next` or `exit`
    // without a label.
    RegionGuard region(RegionKind::loop);
    follow_set f(follow, {ID_LOOP, ID_END, TK_SEMICOLON}, {&token_sets().first_sequential_statement});
    // A name here is a label the caller left unread, as parse_statement does before VHDL-93.
    // Otherwise the label parameter already holds it, or ID_ANONYMOUS.
    if (p.token().code == TK_NAME) {
        follow_set g(f, {TK_COLON}, {&token_sets().iteration_schemes});
        label = accept_name(p, g);
        if (label < 0) label = ID_ANONYMOUS;
        accept(p, TK_COLON, g);
    }
    // The loop symbol is defined in the enclosing scope, before the scope of the loop is pushed.
    // Unlabelled loops all share one name, so they are defined without a check.
    symbol_t* loop = label == ID_ANONYMOUS ? define_symbol_nocheck(ID_ANONYMOUS, SK_LOOP_LABEL)
                                            : define_symbol(label, SK_LOOP_LABEL);
    scope_t* scope = new_scope();
    set_region_scope(loop, scope);
    // True only while the body is being read. The label remains in the enclosing scope after the
    // loop ends, so finding it is not enough for loop_jump; this mark shows whether the loop still
    // encloses the statement.
    set_loop_in_body(loop, 1);
    push_scope(scope, loop);

    out_header(STMT_LOOP, p.lexer.line());
    out_operand(loop);
    // All three forms write the same three places: condition, loop parameter, subtype. `while`
    // fills only the first, `for` the last two, and a plain loop none.
    if (p.token().code == ID_WHILE) {
        accept(p, ID_WHILE, f);
        expr_t* condition = boolean_condition(p, f);
        if (no_errors()) {
            out_tree(condition);
            out_operand(nullptr);
            out_operand(nullptr);
        }
    } else if (p.token().code == ID_FOR) {
        follow_set g(f, {ID_IN});
        accept(p, ID_FOR, g);
        int32_t name = accept_name(p, g);
        if (name < 0) name = ID_ANONYMOUS;
        accept(p, ID_IN, g);
        // Read before the parameter is defined, so in `for i in 0 to i` the bound refers to an
        // outer i.
        range_t* range = discrete_range(p, f);
        symbol_t* parameter = define_symbol(name, SK_VARIABLE);
        // Makes check_target reject an assignment to the loop parameter.
        parameter->flags |= SF_READ_ONLY;
        set_object_type(parameter, range ? range->base : error_type);
        // An anonymous subtype carries the range into the record; the parameter itself only has
        // the base type.
        symbol_t* subtype = define_symbol_nocheck(ID_ANONYMOUS, SK_SUBTYPE);
        set_subtype_base(subtype, integer_type);
        set_subtype_constraint(subtype, range);
        set_subtype_resolution(subtype, nullptr);
        if (no_errors()) {
            out_tree(nullptr);
            out_operand(parameter);
            out_operand(subtype);
        }
    } else {
        out_tree(nullptr);
        out_operand(nullptr);
        out_operand(nullptr);
    }
    accept(p, ID_LOOP, f);
    statement_list(p, wait_allowed, f);
    out_int(STMT_LIST_END);
    {
        follow_set g(follow, {ID_LOOP, TK_NAME, TK_SEMICOLON});
        accept(p, ID_END, g);
        accept(p, ID_LOOP, g);
        if (p.token().code == TK_NAME) {
            // An unlabelled loop has the name ID_ANONYMOUS, so a closing label on it is reported
            // as well.
            if (token_value() != loop->name) report_error(p.lexer.position(), "C0056 : Simple name must repeat loop label");
            accept(p, TK_NAME, g);
        }
    }
    accept(p, TK_SEMICOLON, follow);
    // Undone in step with the set-up above: the mark is cleared and the scope popped only after
    // the closing label and semicolon are read.
    set_loop_in_body(loop, 0);
    pop_scope();
}

// next (kind 11) and exit (kind 12).
static void loop_jump(Parser& p, int32_t keyword, int32_t kind, const char* outside_named, const char* outside_any, set_t* follow) {
    // Both statements differ only in keyword, record kind and messages, which the callers supply.
    follow_set f(follow, {ID_WHEN, TK_SEMICOLON, ID_END});
    accept(p, keyword, f);
    out_header(kind, p.lexer.token_line());
    symbol_t* label = nullptr;
    if (p.token().code == TK_NAME) {
        int32_t id = accept_name(p, f);
        label = lookup_ident_kind(id, SK_LOOP_LABEL);
        // The kind is tested first because the lookup may give a symbol that is no loop label, for
        // which loop_in_body has no meaning.
        if (label->kind != SK_LOOP_LABEL || !loop_in_body(label)) report_error(p.lexer.position(), outside_named);
    } else if (!p.regions.inside({RegionKind::loop})) {
        report_error(p.lexer.position(), outside_any);
    }
    // A null label in the record stands for the innermost loop.
    out_operand(label);
    expr_t* condition = nullptr;
    if (p.token().code == ID_WHEN) {
        accept(p, ID_WHEN, f);
        condition = boolean_condition(p, f);
    }
    if (no_errors()) out_tree(condition);
    accept(p, TK_SEMICOLON, follow);
}

void next_statement(Parser& p, set_t* follow) {
    loop_jump(p, ID_NEXT, STMT_NEXT, "C0116 : Next statement must be in the body of the named loop",
              "C0117 : Next statement must be in a loop body", follow);
}

void exit_statement(Parser& p, set_t* follow) {
    loop_jump(p, ID_EXIT, STMT_EXIT, "C0118 : Exit statement must be in the body of the named loop",
              "C0119 : Exit statement must be in a loop body", follow);
}

// ---- return and null -----------------------------------------------------------------------

void return_statement(Parser& p, set_t* follow) {
    // Finds the subprogram whose body encloses the statement and notes that it has a return. The
    // result type is null in a procedure and outside a subprogram.
    RegionFrame* subprogram = p.regions.innermost({RegionKind::subprogram_body});
    if (subprogram) subprogram->return_seen = true;
    symbol_t* result = subprogram ? subprogram->function_result : nullptr;
    follow_set f(follow, {TK_SEMICOLON, ID_END});
    accept(p, ID_RETURN, f);
    out_header(STMT_RETURN, p.lexer.token_line());
    symbol_t* type = nullptr;
    expr_t* value = nullptr;
    // A bare `return;` skips this part and is written with a null type and a null value.
    if (set_member(&token_sets().first_expression, p.token().code)) {
        // Pushed only when there is a result type, so the pop below has to be under the same
        // condition.
        if (result) push_type_context(result);
        value = parse_expression(p, &type, f);
        if (type) common_type(type, result, 1);
        if (result) pop_type_context();
    }
    if (no_errors()) {
        // The type written is that of the expression, not the declared result type.
        out_operand(type);
        out_tree(value);
    }
    accept(p, TK_SEMICOLON, follow);
}

// Takes `null;` and also a lone semicolon, which parse_statement sends here; both give the same
// record.
void null_statement(Parser& p, set_t* follow) {
    if (p.token().code == ID_NULL) {
        follow_set f(follow, {TK_SEMICOLON});
        accept(p, ID_NULL, f);
    }
    out_header(STMT_NULL, p.lexer.token_line());
    accept(p, TK_SEMICOLON, follow);
}
