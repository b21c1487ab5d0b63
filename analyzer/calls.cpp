#include "calls.h"

#include <vector>

#include "aggregate_parser.h"
#include "analyzer.h"
#include "attributes.h"
#include "call_resolution.h"
#include "expressions.h"
#include "folding.h"
#include "ident_table.h"
#include "interfaces.h"
#include "lexer.h"
#include "lookup.h"
#include "messages.h"
#include "names.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "semantic_checks.h"
#include "token_sets.h"
#include "types.h"

static symbol_t* call_node(symbol_t* subprogram, list_cell_t* actuals) {
    symbol_t* call = new_symbol(SK_CALL);
    set_call_subprogram(call, subprogram);
    set_call_args(call, actuals);
    return call;
}

list_cell_t* call_actuals(Parser& p, symbol_t* region, symbol_t* subprogram, list_cell_t* formals, set_t* follow) {
    return call_association_list(p, formals, overload_candidates(region, subprogram->name), follow);
}

// The type of the element of that name of a record type (or of the record
// an access type designates), or null when it has none.
static symbol_t* record_element_named(symbol_t* type, int32_t name) {
    symbol_t* t = strip_subtypes(type);
    if (t && t->kind == SK_ACCESS_TYPE) t = strip_subtypes(access_designated(t));
    if (!t || t->kind != SK_RECORD_TYPE) return nullptr;
    for (list_cell_t* e = record_elements(t); e; e = e->next)
        if (e->elem && e->elem->name == name) return ident_type(e->elem);
    return nullptr;
}

// Whether a result type has the elements the selections name, each within
// the one before.
static bool has_element_path(symbol_t* result, const std::vector<int32_t>& path) {
    for (int32_t name : path)
        if (!(result = record_element_named(result, name))) return false;
    return true;
}

// The names of the selections that follow the current token: `.a.b` gives
// a, b.
static std::vector<int32_t> selections_ahead(Parser& p) {
    std::vector<int32_t> path;
    if (p.token().code != TK_DOT) return path;
    for (int k = 1; k + 1 <= LOOKAHEAD_SIZE; k += 2) {
        p.lexer.peek(k);
        if (p.lexer.peeked(k).code != TK_NAME) break;
        path.push_back(p.lexer.peeked(k).value);
        p.lexer.peek(k + 1);
        if (p.lexer.peeked(k + 1).code != TK_DOT) break;
    }
    return path;
}

// `fun(1).f0`, `f(1).a.a` where overloads of fun differ only in their
// record result: the elements selected after the call pick the overload
// whose record has them, each within the one before. The chosen function
// when that one has them or no other fits.
static symbol_t* overload_with_selected_element(Parser& p, symbol_t* region, symbol_t* chosen, list_cell_t* actuals) {
    if (!chosen || !subprogram_result(chosen) || p.token().code != TK_DOT) return chosen;
    std::vector<int32_t> path = selections_ahead(p);
    if (path.empty()) return chosen;
    // The longest part of the chain that some fitting overload has.
    for (size_t n = path.size(); n > 0; --n) {
        std::vector<int32_t> part(path.begin(), path.begin() + static_cast<long>(n));
        if (has_element_path(subprogram_result(chosen), part)) return chosen;
        for (list_cell_t* c = overload_candidates(region, chosen->name); c; c = c->next) {
            symbol_t* f = c->elem;
            if (f && f != chosen && f->kind == SK_SUBPROGRAM && subprogram_result(f) &&
                has_element_path(subprogram_result(f), part) && match_actuals(subprogram_params(f), actuals, f->name < 500))
                return f;
        }
    }
    return chosen;
}

symbol_t* resolve_call(Parser& p, symbol_t* region, symbol_t* subprogram, set_t* follow) {
    if (p.token().code == TK_APOSTROPHE) return subprogram;
    list_cell_t* actuals = nullptr;
    if (p.token().code == TK_LPAREN) {
        int32_t saved = p.procedure_call_context;
        p.procedure_call_context = 0;
        scope_t* scope = subprogram->kind == SK_SUBPROGRAM ? subprogram_scope(subprogram) : nullptr;
        if (scope) push_extra_scope(scope, subprogram);
        follow_set f(follow, {TK_RPAREN});
        accept(p, TK_LPAREN, f);
        actuals = call_actuals(p, region, subprogram, subprogram_params(subprogram), f);
        accept(p, TK_RPAREN, follow);
        if (scope) pop_extra_scope();
        p.procedure_call_context = saved;
    }
    symbol_t* chosen = resolve_denoted(region, subprogram, actuals, p.procedure_call_context ? 0 : 1);
    if (!p.procedure_call_context) chosen = overload_with_selected_element(p, region, chosen, actuals);
    // A call followed by an index or a selection is the prefix of that name:
    // what the context wants is an element of the whole name, not of the call.
    bool named_further = p.token().code == TK_LPAREN || p.token().code == TK_DOT;
    if (chosen && !p.procedure_call_context && !named_further && type_context && type_context->elem &&
        !type_compatible(ident_type(chosen), type_context->elem)) {
        // `f(1)` where the context wants an element of what f returns.
        if (symbol_t* indexed = indexed_call_result(region, subprogram, actuals, type_context->elem)) return indexed;
    }
    if (chosen) {
        if (chosen->name != ID_READ && chosen->name != ID_WRITE && chosen->name != ID_WRITELINE)
            check_association_modes(p, subprogram_params(subprogram), actuals);
        return call_node(chosen, actuals);
    }
    if (!p.procedure_call_context)
        if (symbol_t* indexed = indexed_call_result(region, subprogram, actuals, nullptr)) return indexed;
    format_message("C0114 : couldn't resolve subprogram %s", ident_name(subprogram->name));
    format_signature(actuals);
    return call_node(subprogram, actuals);
}

symbol_t* parse_call(Parser& p, set_t* follow) {
    int32_t id;
    {
        follow_set f(follow, {TK_LPAREN, TK_APOSTROPHE});
        id = parse_identifier(p, f);
    }
    p.last_name_id = id;
    symbol_t* s = lookup_name(id);
    if (!s) {
        report_error(p.lexer.position(), format_message("C0044 : %s is an undefined subprogram", ident_name(id)));
        s = placeholder_subprogram;
    }
    return resolve_call(p, nullptr, s, follow);
}

static expr_t* conversion_node(int32_t op, expr_t* operand) {
    expr_t* e = new_expr_node();
    e->op = op;
    e->left = operand;
    return e;
}

// The operand seen as of the type mark: a qualified expression, or a
// conversion to an array subtype whose bounds the result takes.
expr_t* qualified_node(symbol_t* mark, expr_t* operand) {
    symbol_t* a = new_symbol(SK_ATTRIBUTE_NAME);
    set_name_prefix(a, mark);
    symbol_t* attr = find_in_scope(ident_scope(standard_package), QUALIFIED_EXPRESSION_ID);
    set_attribute_name_attribute(a, attr ? attr : lookup_kind(QUALIFIED_EXPRESSION_ID, SK_ATTRIBUTE));
    set_attribute_name_parameter(a, operand);
    return leaf_expr(a);
}

// Whether a type mark is a scalar subtype with a range constraint of its
// own or inherited: a value of its type may lie outside it, so the
// qualified expression or conversion keeps the mark for the check.
static bool constrains_scalar(symbol_t* mark) {
    if (mark == integer_type || mark == real_type) return false;
    symbol_t* base = strip_subtypes(mark);
    if (!base || base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY ||
        base->kind == SK_RECORD_TYPE || base->kind == SK_ACCESS_TYPE || base->kind == SK_FILE_TYPE)
        return false;
    for (symbol_t* t = mark; t && t->kind == SK_SUBTYPE; t = subtype_base(t))
        if (subtype_constraint(t)) return true;
    return false;
}

expr_t* qualified_expression(Parser& p, symbol_t* type_mark, symbol_t** type, set_t* follow) {
    // The operand is expected of the type mark alone: an aggregate in it is
    // an outermost one, however deep the qualified expression is nested in
    // parentheses or enclosing aggregates.
    element_type_context expected(type_mark);
    follow_set f(follow, {TK_RPAREN, TK_COMMA, TK_ARROW, TK_BAR, ID_TO, ID_DOWNTO});
    accept(p, TK_LPAREN, f);
    symbol_t* t = nullptr;
    expr_t* e;
    bool differs = false;
    if (begins_named_element(p)) {
        symbol_t* a = parse_aggregate(p, follow);
        e = leaf_expr(a);
        t = ident_type(a);
        differs = true;
    } else {
        e = parenthesised_first_element(p, &t, f);
        // A first element followed by more elements, by further choices or
        // by the rest of a range choice begins an aggregate.
        if (p.token().code == TK_ARROW || p.token().code == TK_COMMA || p.token().code == TK_BAR || p.token().code == ID_TO ||
            p.token().code == ID_DOWNTO) {
            symbol_t* a = aggregate_after_first(p, t, e, follow);
            e = leaf_expr(a);
            t = ident_type(a);
        } else {
            accept(p, TK_RPAREN, follow);
        }
    }
    common_type(t, type_mark, 1);
    symbol_t* qualified = type_mark;
    symbol_t* et = strip_subtypes(t);
    symbol_t* tm = strip_subtypes(type_mark);
    if (et && tm && et->kind == SK_CONSTRAINED_ARRAY && tm->kind == SK_UNCONSTRAINED_ARRAY && array_unconstrained(et) &&
        array_unconstrained(et)->name == tm->name)
        qualified = t;
    *type = qualified;
    if (!differs && qualified == t && !constrains_scalar(qualified)) return e;
    return qualified_node(qualified, e);
}

symbol_t* conversion_call(symbol_t* function, expr_t* operand, symbol_t* operand_type) {
    symbol_t* a = operand && operand->op != 0 ? expression_association(operand, operand_type)
                                              : name_association(operand ? operand->leaf : nullptr,
                                                                 operand ? ident_type(operand->leaf) : error_type);
    return call_node(function, new_list_cell(a, nullptr));
}

static symbol_t* standard_function(int32_t id) {
    symbol_t* f = find_in_scope(ident_scope(standard_package), id);
    return f ? f : lookup_name(id);
}

expr_t* type_conversion(Parser& p, symbol_t* type_mark, symbol_t** type, set_t* follow) {
    *type = type_mark;
    follow_set f(follow, {TK_RPAREN});
    accept(p, TK_LPAREN, f);
    bool actual_name = p.parsing_association && p.token().code == TK_NAME;
    if (actual_name && !lookup_name(token_value())) define_symbol(token_value(), SK_UNDEFINED);
    symbol_t* t = nullptr;
    expr_t* e = parse_expression(p, &t, f);
    expr_t* result = e;
    bool to_integer = types_match(type_mark, integer_type);
    bool to_real = types_match(type_mark, real_type);
    if (actual_name) {
        if (to_integer || to_real)
            result = leaf_expr(conversion_call(standard_function(to_integer ? TO_INTEGER_CONVERSION_ID : TO_REAL_CONVERSION_ID), e, t));
    } else if (types_match(t, type_mark)) {
        result = e;
    } else if (to_integer && types_match(t, real_type)) {
        result = conversion_node(OP_TO_INTEGER, e);
    } else if (to_real && types_match(t, integer_type)) {
        result = conversion_node(OP_TO_REAL, e);
    } else {
        report_error(p.lexer.position(), "C0050 : Type mismatch");
    }
    // A conversion to a constrained array subtype gives the subtype's bounds.
    symbol_t* mark = strip_subtypes(type_mark);
    if (result == e && mark && mark->kind == SK_CONSTRAINED_ARRAY && mark != strip_subtypes(t) && types_match(t, type_mark))
        result = qualified_node(type_mark, e);
    else if (!actual_name && result && constrains_scalar(type_mark))
        result = qualified_node(type_mark, result);
    accept(p, TK_RPAREN, follow);
    return result;
}
