#include "expressions.h"

#include <cmath>
#include <vector>

#include "aggregate_parser.h"
#include "aggregates.h"
#include "analyzer.h"
#include "attributes.h"
#include "blocks_instances.h"
#include "call_resolution.h"
#include "calls.h"
#include "folding.h"
#include "ident_table.h"
#include "lexer.h"
#include "literals.h"
#include "lookup.h"
#include "messages.h"
#include "names.h"
#include "nesting_limit.h"
#include "object_names.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "predefined.h"
#include "ranges.h"
#include "scopes.h"
#include "token_sets.h"
#include "types.h"

follow_set::follow_set(const set_t* follow, std::initializer_list<int32_t> tokens,
                       std::initializer_list<const set_t*> sets)
    : set_(get_set(TOKEN_SET_SIZE)) {
    set_union(set_, follow, set_);
    for (const set_t* s : sets)
        if (s) set_union(set_, s, set_);
    for (int32_t t : tokens) set_add(set_, t);
}

follow_set::~follow_set() { free_set(set_); }

static bool is_array(const symbol_t* t) {
    return t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY);
}

static expr_t* node(int32_t op, expr_t* left, expr_t* right = nullptr) {
    expr_t* e = new_expr_node();
    e->op = op;
    e->left = left;
    e->right = right;
    return e;
}

static symbol_t* error_object() { return placeholder_constant; }

symbol_t* call_result_type(symbol_t* call) {
    symbol_t* f = call_subprogram(call);
    symbol_t* t = subprogram_result(f);
    return t ? t : error_type;
}

// ---- operator tables ----

int32_t op2index(Parser& p, int32_t op) {
    static const int32_t ids[] = {
        0, ID_AND, ID_OR, ID_XOR, ID_NAND, ID_NOR, ID_ABS, ID_NOT, TK_DOUBLE_STAR, TK_STAR, TK_SLASH, ID_MOD,
        ID_REM, TK_PLUS, TK_MINUS, TK_AMPERSAND, TK_EQUAL, TK_NOT_EQUAL, TK_LESS, TK_LESS_EQUAL, TK_GREATER,
        TK_GREATER_EQUAL, 0, ID_XNOR, ID_ROL, ID_ROR, ID_SLL, ID_SRL, ID_SLA, ID_SRA};
    if (op <= 0 || op >= (int32_t)(sizeof ids / sizeof ids[0]) || op == OP_WRAPPER)
        fatal_error(p.lexer.position(), "C0034 : Internal error: op2index");
    return ids[op];
}

static int32_t relational_op(int32_t token_code) {
    switch (token_code) {
    case TK_EQUAL: return OP_EQUAL;
    case TK_NOT_EQUAL: return OP_NOT_EQUAL;
    case TK_LESS: return OP_LESS;
    case TK_LESS_EQUAL: return OP_LESS_EQUAL;
    case TK_GREATER: return OP_GREATER;
    case TK_GREATER_EQUAL: return OP_GREATER_EQUAL;
    default: return 0;
    }
}

static int32_t shift_op(int32_t token_code) {
    switch (token_code) {
    case ID_SLL: return OP_SLL;
    case ID_SRL: return OP_SRL;
    case ID_SLA: return OP_SLA;
    case ID_SRA: return OP_SRA;
    case ID_ROL: return OP_ROL;
    case ID_ROR: return OP_ROR;
    default: return 0;
    }
}

static int32_t logical_op(int32_t token_code) {
    switch (token_code) {
    case ID_AND: return OP_AND;
    case ID_OR: return OP_OR;
    case ID_XOR: return OP_XOR;
    case ID_XNOR: return OP_XNOR;
    case ID_NAND: return OP_NAND;
    case ID_NOR: return OP_NOR;
    default: return 0;
    }
}

// ---- operator overloads and result types ----

// The result type of the predefined arithmetic operator on two operands of
// one numeric type, or null when it does not apply to them.
static symbol_t* predefined_arithmetic_result(int32_t op, symbol_t* left, symbol_t* right) {
    symbol_t* l = strip_subtypes(left);
    if (!l || !right || l->kind == SK_ENUM_TYPE || l->kind == SK_RECORD_TYPE || is_array(l) ||
        !type_compatible(left, right))
        return nullptr;
    int32_t k = value_class(left);
    switch (op) {
    case OP_ADD: case OP_SUBTRACT: return k == VK_DISCRETE || k == VK_PHYSICAL || k == VK_REAL ? left : nullptr;
    case OP_MULTIPLY: case OP_DIVIDE: case OP_MOD: case OP_REM:
        // Products and quotients of one physical type are no such operator.
        if (l->kind == SK_PHYSICAL_TYPE) return nullptr;
        return k == VK_DISCRETE || (k == VK_REAL && (op == OP_MULTIPLY || op == OP_DIVIDE)) ? left : nullptr;
    default: return nullptr;
    }
}

symbol_t* try_user_operator(Parser& p, expr_t* n, symbol_t* left_type, symbol_t* right_type) {
    list_cell_t* actuals = nullptr;
    if (n->right && right_type) actuals = new_list_cell(expression_association(n->right, right_type), actuals);
    if (n->left && left_type) actuals = new_list_cell(expression_association(n->left, left_type), actuals);
    symbol_t* popped = nullptr;
    bool pop = n->right && type_context;
    if (pop) popped = pop_type_context();
    symbol_t* f = resolve_overload(nullptr, op2index(p, n->op), actuals, 1);
    // The predefined operator stays a candidate beside the user function,
    // chosen by the same measure of the type context (the context below
    // the operator chain's own entry): `a + b` on integers where an INTEGER
    // is wanted, inside a user "+" on integers that returns BIT.
    if (f && pop) {
        symbol_t* predefined = predefined_arithmetic_result(n->op, left_type, right_type);
        symbol_t* result = subprogram_result(f);
        if (predefined && !type_compatible(result, predefined) && context_depth(predefined) < context_depth(result))
            f = nullptr;
    }
    if (pop) push_type_context(popped);
    if (!f) {
        free_symbol_list(actuals);
        return nullptr;
    }
    symbol_t* call = new_symbol(SK_CALL);
    set_call_subprogram(call, f);
    set_call_args(call, actuals);
    return call;
}

// A new anonymous unconstrained array type of one INTEGER index.
static symbol_t* new_array_type(symbol_t* element) {
    symbol_t* t = define_symbol(ID_ANONYMOUS, SK_UNCONSTRAINED_ARRAY);
    set_array_dimensions(t, 1);
    set_array_element(t, element);
    set_array_indexes(t, new_list_cell(integer_type, nullptr));
    return t;
}

static symbol_t* unconstrained_base(symbol_t* t) {
    if (t->kind == SK_UNCONSTRAINED_ARRAY) return t;
    if (t->kind == SK_CONSTRAINED_ARRAY && array_unconstrained(t)) return array_unconstrained(t);
    return nullptr;
}

// Whether two types are arrays of one named array type.
static bool same_array_type(symbol_t* a, symbol_t* b) {
    symbol_t* x = strip_subtypes(a);
    symbol_t* y = strip_subtypes(b);
    if (!x || !y || !is_array(x) || !is_array(y)) return false;
    if (symbol_t* u = unconstrained_base(x)) x = u;
    if (symbol_t* u = unconstrained_base(y)) y = u;
    return x == y || (x->name == y->name && x->name != ID_ANONYMOUS);
}

symbol_t* concat_type(symbol_t* left, symbol_t* right) {
    symbol_t* l = strip_subtypes(left);
    symbol_t* r = strip_subtypes(right);
    if (!l || !r) return error_type;
    bool la = is_array(l), ra = is_array(r);
    // An array of arrays and one element of it: `vv(0 to 1) & v`.
    if (la && ra && !same_array_type(l, r)) {
        if (same_array_type(array_element(l), r))
            ra = false;
        else if (same_array_type(l, array_element(r)))
            la = false;
    }
    if (!la && !ra) return new_array_type(common_type(left, right, 1));
    // An element and an array: the array's type (UNSIGNED stays UNSIGNED,
    // also when it is the result of a call, whose type is the unconstrained
    // array type itself).
    if (la && !ra) {
        symbol_t* element = common_type(array_element(l), right, 1);
        if (symbol_t* u = unconstrained_base(l)) return u;
        return new_array_type(element);
    }
    if (!la && ra) {
        symbol_t* element = common_type(left, array_element(r), 1);
        if (symbol_t* u = unconstrained_base(r)) return u;
        return new_array_type(element);
    }
    common_type(left, right, 1);
    if (symbol_t* u = unconstrained_base(l)) return u;
    if (symbol_t* u = unconstrained_base(r)) return u;
    return new_array_type(array_element(l));
}

symbol_t* mult_type(Parser& p, symbol_t* left, symbol_t* right, int32_t op) {
    symbol_t* l = element_base_type(left);
    symbol_t* r = element_base_type(right);
    auto universal_integer = [](symbol_t* t) { return t == univ_integer_type || t == error_type; };
    auto universal_real = [](symbol_t* t) { return t == univ_real_type; };
    auto physical = [](symbol_t* t) { return t && t->kind == SK_PHYSICAL_TYPE; };
    bool multiply = op == OP_MULTIPLY;
    if (universal_integer(l) && universal_integer(r)) return left;
    if (universal_integer(l) && ((physical(r) && multiply) || universal_real(r))) return right;
    if (universal_real(l) && (universal_real(r) || universal_integer(r))) return left;
    if (universal_real(l) && physical(r) && multiply) return right;
    if (physical(l) && (universal_integer(r) || universal_real(r))) return left;
    if (physical(l) && physical(r) && !multiply) return univ_integer_type;
    report_error(p.lexer.position(), "C0094 : Invalid operand type for multiplying operator");
    return univ_integer_type;
}

static bool boolean_or_bit(symbol_t* t) { return types_match(t, boolean_type) || types_match(t, bit_type); }

symbol_t* logical_type(Parser& p, symbol_t* left, symbol_t* right) {
    symbol_t* r = strip_subtypes(right);
    bool ok = is_array(r) ? boolean_or_bit(array_element(r)) : boolean_or_bit(right);
    if (!ok) report_error(p.lexer.position(), "C0094 : Improper operand types for logical operator");
    return common_type(left, right, 1);
}

// ---- the precedence levels ----

expr_t* parse_expression(Parser& p, symbol_t** type, set_t* follow) {
    symbol_t* t = nullptr;
    expr_t* relation;
    {
        follow_set f(follow, {}, {&token_sets().logical_operators});
        relation = parse_relation(p, &t, f);
    }
    if (!logical_op(p.token().code)) {
        *type = t;
        return fold_expr(relation);
    }
    return logical_operations(p, relation, t, type, follow);
}

expr_t* logical_operations(Parser& p, expr_t* relation, symbol_t* relation_type, symbol_t** type, set_t* follow) {
    push_type_context(relation_type);
    // The chain rewrites its node in place: the relation stays its operand.
    expr_t* e = logical_chain(p, node(OP_WRAPPER, relation), relation_type, type, follow);
    pop_type_context();
    return e;
}

static symbol_t* copy_of_value(symbol_t* literal);

static const int32_t logical_operator_codes[] = {OP_AND, OP_OR, OP_XOR, OP_NAND, OP_NOR, OP_XNOR, OP_NOT};

static bool is_logical_operator(int32_t op) {
    for (int32_t code : logical_operator_codes)
        if (op == code) return true;
    return false;
}

// The operator code of a call of a user logical operator ("or" of
// std_logic_1164), 0 for any other call.
static int32_t logical_operator_of_call(Parser& p, symbol_t* call) {
    symbol_t* f = call_subprogram(call);
    if (!f) return 0;
    for (int32_t code : logical_operator_codes)
        if (f->name == op2index(p, code)) return code;
    return 0;
}

// An operator node of `to` with its operands already of `to`: the user
// operator that the type declares (std_logic_1164 "or"), else the
// predefined one of BIT and BOOLEAN; null for a type with neither.
static expr_t* logical_node_of(Parser& p, int32_t op, expr_t* left, expr_t* right, symbol_t* to) {
    expr_t* n = node(op, left, right);
    if (symbol_t* call = try_user_operator(p, n, to, right ? to : nullptr)) return leaf_expr(call);
    return boolean_or_bit(to) ? n : nullptr;
}

// An expression made only of enumeration literals of `from` and logical
// operators on them (`'1'`, `'1' or '0'`, `not ('0' and '1')`), typed from
// the context, as the same expression of the enumeration type `to`; null for
// any other expression or when `to` lacks one of the literals.
static expr_t* literal_tree_retyped(Parser& p, expr_t* e, symbol_t* from, symbol_t* to) {
    if (!e || e->negated) return nullptr;
    if (e->op == OP_WRAPPER) return literal_tree_retyped(p, e->left, from, to);
    if (e->op == 0) {
        int32_t name = 0;
        if (enum_literal_name(e, from, &name)) {
            for (list_cell_t* c = enum_literals(to); c; c = c->next)
                if (c->elem && c->elem->name == name) return leaf_expr(copy_of_value(c->elem));
            return nullptr;
        }
        symbol_t* call = e->leaf;
        int32_t op = call && call->kind == SK_CALL ? logical_operator_of_call(p, call) : 0;
        list_cell_t* args = op ? call_args(call) : nullptr;
        if (!args || (op == OP_NOT) != !args->next) return nullptr;
        expr_t* left = literal_tree_retyped(p, assoc_expr(args->elem), from, to);
        expr_t* right = args->next ? literal_tree_retyped(p, assoc_expr(args->next->elem), from, to) : nullptr;
        if (!left || (args->next && !right)) return nullptr;
        return logical_node_of(p, op, left, right, to);
    }
    if (!is_logical_operator(e->op)) return nullptr;
    expr_t* left = literal_tree_retyped(p, e->left, from, to);
    expr_t* right = e->right ? literal_tree_retyped(p, e->right, from, to) : nullptr;
    if (!left || (e->right && !right)) return nullptr;
    return logical_node_of(p, e->op, left, right, to);
}

// Literals on the left of a logical operator or of `&` took the context's
// type before the right operand was read; when the right operand (or its
// element) is of another enumeration type that has literals of those names,
// they are of that type: `'0' or v(2)`, `'1' & v(2 downto 0)` and
// `('1' or '0') & v` with v a bit_vector, under a call whose first
// candidate wants std_logic. The operand in *slot is replaced; the new type,
// or null.
static symbol_t* left_literals_retyped(Parser& p, expr_t** slot, symbol_t* literal_type, symbol_t* other) {
    symbol_t* lt = strip_subtypes(literal_type);
    symbol_t* ot = strip_subtypes(other);
    if (!lt || !ot || lt == ot || lt->kind != SK_ENUM_TYPE || ot->kind != SK_ENUM_TYPE) return nullptr;
    expr_t* retyped = literal_tree_retyped(p, *slot, lt, ot);
    if (!retyped) return nullptr;
    *slot = retyped;
    return other;
}

// What an operand of `&` gives the other one to agree with: an array's
// element type, or the operand's own type.
static symbol_t* concat_element(symbol_t* operand) {
    symbol_t* t = strip_subtypes(operand);
    return t && is_array(t) ? array_element(t) : operand;
}

expr_t* logical_chain(Parser& p, expr_t* current, symbol_t* left_type, symbol_t** type, set_t* follow) {
    int32_t first = logical_op(p.token().code);
    bool single = first == OP_NAND || first == OP_NOR;
    auto same_chain = [first](int32_t op) {
        if (first == OP_XOR || first == OP_XNOR) return op == OP_XOR || op == OP_XNOR;
        return op == first;
    };
    bool done = first == 0;
    while (!done && same_chain(logical_op(p.token().code))) {
        current->op = logical_op(p.token().code);
        symbol_t* right_type = nullptr;
        {
            follow_set f(follow, {p.token().code});
            accept(p, p.token().code, f);
            current->right = parse_relation(p, &right_type, f);
        }
        if (symbol_t* retyped = left_literals_retyped(p, &current->left, left_type, right_type)) left_type = retyped;
        if (symbol_t* call = try_user_operator(p, current, left_type, right_type)) {
            current->op = OP_WRAPPER;
            current->left = leaf_expr(call);
            current->right = nullptr;
            left_type = call_result_type(call);
        } else {
            current = node(OP_WRAPPER, current);
            left_type = logical_type(p, left_type, right_type);
        }
        if (single) break;
    }
    current->op = OP_WRAPPER;
    *type = left_type;
    return fold_expr(current->left);
}

expr_t* parse_relation(Parser& p, symbol_t** type, set_t* follow) {
    symbol_t* left_type = nullptr;
    expr_t* left;
    {
        follow_set f(follow, {}, {&token_sets().relational_operators});
        left = vhdl93 ? parse_shift_expression(p, &left_type, f) : parse_simple_expression(p, &left_type, f);
    }
    return relation_after(p, left, left_type, type, follow);
}

bool begins_relation_operator(Parser& p) { return relational_op(p.token().code) != 0; }

// A function call on the left of a relation whose result does not go with
// the right operand is resolved again with the right operand's type as the
// context: of functions that differ only in their result type, the other
// operand picks one (`pick("x") = green`). The result type of the call
// chosen, or null when none fits.
static symbol_t* call_retyped_for(expr_t* e, symbol_t* wanted) {
    symbol_t* call = e && e->op == 0 && !e->negated ? e->leaf : nullptr;
    if (!call || call->kind != SK_CALL || !call_subprogram(call)) return nullptr;
    push_type_context(wanted);
    symbol_t* chosen = resolve_denoted(nullptr, call_subprogram(call), call_args(call), 1);
    pop_type_context();
    if (!chosen || !subprogram_result(chosen) || !type_compatible(subprogram_result(chosen), wanted)) return nullptr;
    set_call_subprogram(call, chosen);
    return subprogram_result(chosen);
}

expr_t* relation_after(Parser& p, expr_t* left, symbol_t* left_type, symbol_t** type, set_t* follow) {
    int32_t op = relational_op(p.token().code);
    if (!op) {
        *type = left_type;
        return left;
    }
    push_type_context(left_type);
    expr_t* n = node(op, left);
    accept(p, p.token().code, follow);
    symbol_t* right_type = nullptr;
    n->right = vhdl93 ? parse_shift_expression(p, &right_type, follow) : parse_simple_expression(p, &right_type, follow);
    if (left_type && right_type && !type_compatible(left_type, right_type))
        if (symbol_t* retyped = call_retyped_for(left, right_type)) left_type = retyped;
    if (symbol_t* call = try_user_operator(p, n, left_type, right_type)) {
        n = leaf_expr(call);
        *type = call_result_type(call);
    } else {
        common_type(left_type, right_type, 1);
        *type = boolean_type;
    }
    pop_type_context();
    return n;
}

expr_t* parse_shift_expression(Parser& p, symbol_t** type, set_t* follow) {
    symbol_t* left_type = nullptr;
    expr_t* left;
    {
        follow_set f(follow, {}, {&token_sets().shift_operators});
        left = parse_simple_expression(p, &left_type, f);
    }
    int32_t op = shift_op(p.token().code);
    if (!op) {
        *type = left_type;
        return left;
    }
    push_type_context(left_type);
    expr_t* n = node(op, left);
    accept(p, p.token().code, follow);
    symbol_t* right_type = nullptr;
    n->right = parse_simple_expression(p, &right_type, follow);
    if (symbol_t* call = try_user_operator(p, n, left_type, right_type)) {
        n = leaf_expr(call);
        *type = call_result_type(call);
    } else {
        symbol_t* l = strip_subtypes(left_type);
        bool one_dimension = is_array(l) && array_dimensions(l) == 1;
        if (!one_dimension || !boolean_or_bit(array_element(l)))
            report_error(p.lexer.position(), "C0158 : Improper left operand type for shift operator");
        if (!type_compatible(right_type, integer_type))
            report_error(p.lexer.position(), "C0159 : Shift operators require a integer right operand");
        *type = l ? l : error_type;
    }
    pop_type_context();
    return n;
}

expr_t* parse_simple_expression(Parser& p, symbol_t** type, set_t* follow, expr_t* first, symbol_t* first_type) {
    int32_t sign = 0;
    if (!first && (p.token().code == TK_PLUS || p.token().code == TK_MINUS)) {
        sign = p.token().code;
        accept(p, p.token().code, follow);
    }
    symbol_t* t = nullptr;
    expr_t* term;
    {
        follow_set f(follow, {}, {&token_sets().adding_operators});
        term = parse_term(p, &t, f, first, first_type);
    }
    if (sign == TK_MINUS) {
        expr_t* n = node(OP_SUBTRACT, term);
        if (symbol_t* call = try_user_operator(p, n, t, nullptr)) {
            term = leaf_expr(call);
            t = call_result_type(call);
        } else {
            int32_t k = value_class(t);
            if (k != VK_DISCRETE && k != VK_PHYSICAL && k != VK_REAL)
                report_error(p.lexer.position(), "C0094 : Improper type for negation operator");
            term->negated ^= 1;
        }
    } else if (sign == TK_PLUS) {
        expr_t* n = node(OP_ADD, term);
        if (symbol_t* call = try_user_operator(p, n, t, nullptr)) {
            term = leaf_expr(call);
            t = call_result_type(call);
        }
    }
    if (p.token().code != TK_PLUS && p.token().code != TK_MINUS && p.token().code != TK_AMPERSAND) {
        *type = t;
        return term;
    }
    push_type_context(t);
    expr_t* e = adding_chain(p, term, t, type, follow);
    pop_type_context();
    return e;
}

static int32_t adding_op(int32_t token_code) {
    switch (token_code) {
    case TK_PLUS: return OP_ADD;
    case TK_MINUS: return OP_SUBTRACT;
    case TK_AMPERSAND: return OP_CONCAT;
    default: return 0;
    }
}

// A string or bit-string literal that took its array type from the context
// before the other operand of `&` was read takes that operand's array type
// instead when the context's type does not go with it: with `h` overloaded
// for std_logic_vector and unsigned, `h("1" & u)` concatenates unsigneds.
// The array type the literal would take, or null when it keeps its own.
static symbol_t* literal_retype_target(const expr_t* e, symbol_t* literal_type, symbol_t* other) {
    symbol_t* literal = e && e->op == 0 && !e->negated ? e->leaf : nullptr;
    if (!literal || literal->kind != SK_CONSTANT || literal->name != ID_ANONYMOUS) return nullptr;
    const value_t* v = value_payload(literal);
    symbol_t* l = strip_subtypes(literal_type);
    symbol_t* r = strip_subtypes(other);
    if (v->kind != VK_DISCRETE_ARRAY || !v->text || v->type != literal_type || !l || !r || !is_array(l) || !is_array(r))
        return nullptr;
    symbol_t* target = unconstrained_base(r);
    if (!target || same_array_type(l, r) || l->kind != SK_CONSTRAINED_ARRAY ||
        !types_match(array_element(l), array_element(r)))
        return nullptr;
    return target;
}

static symbol_t* literal_retyped_for(const expr_t* e, symbol_t* literal_type, symbol_t* other) {
    symbol_t* target = literal_retype_target(e, literal_type, other);
    if (!target) return nullptr;
    symbol_t* l = strip_subtypes(literal_type);
    set_array_unconstrained(l, target);
    return l;
}

// The literals of a left operand made of literals joined by `&` only
// (`x"8" & "000"`), or false when something else is in it.
static bool concatenated_literals(const expr_t* e, std::vector<const expr_t*>& literals) {
    if (!e || e->negated) return false;
    if (e->op == OP_WRAPPER) return concatenated_literals(e->left, literals);
    if (e->op == OP_CONCAT) return concatenated_literals(e->left, literals) && concatenated_literals(e->right, literals);
    if (e->op != 0) return false;
    literals.push_back(e);
    return true;
}

// Literals concatenated before an array operand of another type, as in
// `h(x"8" & "000" & u)`, take that operand's type together: the new type
// of the concatenation, or null when one of them cannot.
static symbol_t* literal_chain_retyped_for(const expr_t* e, symbol_t* other) {
    std::vector<const expr_t*> literals;
    if (!concatenated_literals(e, literals) || literals.size() < 2) return nullptr;
    symbol_t* target = nullptr;
    for (const expr_t* literal : literals) {
        symbol_t* t = literal_retype_target(literal, value_payload(literal->leaf)->type, other);
        if (!t || (target && t != target)) return nullptr;
        target = t;
    }
    for (const expr_t* literal : literals) literal_retyped_for(literal, value_payload(literal->leaf)->type, other);
    return target;
}

expr_t* adding_chain(Parser& p, expr_t* first, symbol_t* first_type, symbol_t** type, set_t* follow) {
    expr_t* current = node(OP_WRAPPER, first);
    symbol_t* left_type = first_type;
    while (int32_t op = adding_op(p.token().code)) {
        current->op = op;
        symbol_t* right_type = nullptr;
        {
            follow_set f(follow, {}, {&token_sets().adding_operators});
            accept(p, p.token().code, f);
            current->right = parse_term(p, &right_type, f);
        }
        if (op == OP_CONCAT) {
            if (current->left == first) {
                if (symbol_t* retyped = literal_retyped_for(first, left_type, right_type)) left_type = retyped;
                else if (symbol_t* element = left_literals_retyped(p, &current->left, left_type, concat_element(right_type)))
                    left_type = element;
            } else if (symbol_t* retyped = literal_chain_retyped_for(current->left, right_type)) {
                left_type = retyped;
            }
            current = node(OP_WRAPPER, current);
            left_type = concat_type(left_type, right_type);
            continue;
        }
        if (symbol_t* call = try_user_operator(p, current, left_type, right_type)) {
            current = node(OP_WRAPPER, leaf_expr(call));
            left_type = call_result_type(call);
            continue;
        }
        current = node(OP_WRAPPER, current);
        symbol_t* l = strip_subtypes(left_type);
        int32_t k = value_class(left_type);
        if ((l && l->kind == SK_ENUM_TYPE) || (k != VK_DISCRETE && k != VK_PHYSICAL && k != VK_REAL))
            report_error(p.lexer.position(), "C0094 : Improper types for adding operators");
        else
            left_type = common_type(left_type, right_type, 1);
    }
    *type = left_type;
    return current->left;
}

static int32_t multiplying_op(int32_t token_code) {
    switch (token_code) {
    case TK_STAR: return OP_MULTIPLY;
    case TK_SLASH: return OP_DIVIDE;
    case ID_MOD: return OP_MOD;
    case ID_REM: return OP_REM;
    default: return 0;
    }
}

expr_t* parse_term(Parser& p, symbol_t** type, set_t* follow, expr_t* first_factor, symbol_t* first_type) {
    symbol_t* left_type = nullptr;
    expr_t* first;
    {
        follow_set f(follow, {}, {&token_sets().multiplying_operators});
        if (first_factor) {
            first = first_factor;
            left_type = first_type;
        } else {
            first = parse_factor(p, &left_type, f);
        }
    }
    if (!multiplying_op(p.token().code)) {
        *type = left_type;
        return first;
    }
    push_type_context(left_type);
    expr_t* current = node(OP_WRAPPER, first);
    while (int32_t op = multiplying_op(p.token().code)) {
        current->op = op;
        symbol_t* right_type = nullptr;
        {
            follow_set f(follow, {}, {&token_sets().multiplying_operators});
            accept(p, p.token().code, f);
            current->right = parse_factor(p, &right_type, f);
        }
        if (symbol_t* call = try_user_operator(p, current, left_type, right_type)) {
            current->op = OP_WRAPPER;
            current->left = leaf_expr(call);
            current->right = nullptr;
            left_type = call_result_type(call);
            continue;
        }
        current = node(OP_WRAPPER, current);
        if (op == OP_MULTIPLY || op == OP_DIVIDE) {
            left_type = mult_type(p, left_type, right_type, op);
        } else if (!types_match(left_type, integer_type) || !types_match(right_type, integer_type)) {
            report_error(p.lexer.position(), "C0094 : Improper operand types for MOD or REM");
            left_type = integer_type;
        }
    }
    pop_type_context();
    *type = left_type;
    return current->left;
}

expr_t* parse_factor(Parser& p, symbol_t** type, set_t* follow) {
    if (p.token().code == ID_ABS || p.token().code == ID_NOT) {
        int32_t op = p.token().code == ID_ABS ? OP_ABS : OP_NOT;
        accept(p, p.token().code, follow);
        symbol_t* t = nullptr;
        expr_t* n = node(op, parse_primary(p, &t, follow));
        if (symbol_t* call = try_user_operator(p, n, t, nullptr)) {
            *type = call_result_type(call);
            return leaf_expr(call);
        }
        *type = t;
        return n;
    }
    if (!set_member(&token_sets().first_primary, p.token().code)) {
        syntax_error(p, follow, NOT_EXPECTING, p.token().code);
        *type = error_type;
        return leaf_expr(error_object());
    }
    symbol_t* left_type = nullptr;
    expr_t* left;
    {
        follow_set f(follow, {TK_DOUBLE_STAR});
        left = parse_primary(p, &left_type, f);
    }
    if (p.token().code != TK_DOUBLE_STAR) {
        *type = left_type;
        return left;
    }
    accept(p, TK_DOUBLE_STAR, follow);
    symbol_t* right_type = nullptr;
    expr_t* n = node(OP_POWER, left, parse_primary(p, &right_type, follow));
    if (symbol_t* call = try_user_operator(p, n, left_type, right_type)) {
        *type = call_result_type(call);
        return leaf_expr(call);
    }
    *type = left_type;
    if (!types_match(left_type, integer_type) && !types_match(left_type, real_type)) {
        report_error(p.lexer.position(), "C0095 : Left operand of ** must be an integer or real type");
        *type = error_type;
    }
    if (!types_match(right_type, integer_type)) report_error(p.lexer.position(), "C0096 : Right operand of ** must be an integer type");
    return n;
}

// ---- primaries ----

static symbol_t* copy_of_value(symbol_t* literal) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    for (int i = 0; i < 10; ++i) c->payload[i] = literal->payload[i];
    c->payload[payload_word::object_number] = 0;
    return c;
}

// A constant holding `count` units of a physical type in its base units:
// exact for an integer count; a real count rounds to the nearest base unit,
// halves away from zero.
static symbol_t* unit_constant(symbol_t* unit, double count, int64_t exact, bool integer) {
    symbol_t* physical = unit_physical_type(unit);
    range_t* r = physical ? physical_range(strip_subtypes(physical)) : nullptr;
    symbol_t* c = new_symbol(SK_CONSTANT);
    value_t* v = value_payload(c);
    v->kind = r ? r->kind : VK_PHYSICAL;
    double factor = payload_double(unit, payload_word::unit_value);
    if (v->kind == VK_DISCRETE)
        v->number = checked_double_to_int32(std::round(count * factor));
    else if (integer)
        v->physical = physical_multiply(exact, saturate_to_int64(factor));
    else
        v->physical = physical_scaled(std::round(count * factor));
    v->type = physical;
    return c;
}

static bool is_unit(const symbol_t* s) { return s && (s->kind == SK_SECONDARY_UNIT || s->kind == SK_PRIMARY_UNIT); }

static bool type_in_context(symbol_t* t) {
    for (list_cell_t* c = type_context; c; c = c->next)
        if (c->elem && type_compatible(c->elem, t)) return true;
    return false;
}

// The unit a physical literal names: STANDARD's time unit, or the unit of a
// type of the design's own that the name makes visible (a local `fs` hides
// TIME's). The type the context expects decides between the two; without one
// the visible declaration holds.
static symbol_t* physical_unit(int32_t id) {
    symbol_t* standard = find_in_scope(ident_scope(standard_package), id);
    symbol_t* visible = lookup_name(id);
    // Any other declaration of the name (a label `ms`) hides the unit: the
    // number is a literal of its own and the name is left to the caller.
    if (visible && !is_unit(visible) && visible->kind != SK_UNDEFINED) return nullptr;
    if (!is_unit(standard)) standard = nullptr;
    if (!is_unit(visible)) visible = nullptr;
    if (!standard || !visible || standard == visible) return visible ? visible : standard;
    if (type_in_context(unit_physical_type(visible))) return visible;
    if (type_in_context(unit_physical_type(standard))) return standard;
    return visible;
}

symbol_t* parse_literal(Parser& p, set_t* follow) {
    switch (p.token().code) {
    case TK_INTEGER_NUMBER: case TK_REAL_NUMBER: {
        bool integer = p.token().code == TK_INTEGER_NUMBER;
        token_t literal = p.token();
        // A physical literal's count may pass INTEGER's range.
        p.lexer.peek(1);
        symbol_t* unit = p.lexer.peeked(1).code == TK_NAME ? physical_unit(p.lexer.peeked(1).value) : nullptr;
        double value = unit ? literal.real : check_int_literal();
        accept(p, p.token().code, follow);
        if (unit) {
            accept(p, TK_NAME, follow);
            return unit_constant(unit, literal.real, literal.integer, integer);
        }
        symbol_t* type = typeincontext(integer ? ID_INTEGER : ID_REAL);
        symbol_t* c = new_symbol(SK_CONSTANT);
        value_t* v = value_payload(c);
        v->kind = value_class(type);
        v->real = value;
        // 2147483648 is the magnitude of integer'low; it wraps to it.
        if (v->kind == VK_DISCRETE) v->number = wrap_to_int32((int64_t)value);
        v->type = type;
        return c;
    }
    case TK_CHARACTER: {
        int32_t id = expect_character_literal(p, follow);
        symbol_t* literal = lookup_ident(id);
        if (literal && literal->kind == SK_ENUM_LITERAL) return copy_of_value(literal);
        return error_object();
    }
    case TK_STRING:
        return string_literal(p, follow);
    case TK_BIT_STRING_B: case TK_BIT_STRING_O: case TK_BIT_STRING_X:
        return bit_string_literal(p, follow);
    case ID_NULL: {
        accept(p, ID_NULL, follow);
        symbol_t* n = find_in_scope(ident_scope(standard_package), NULL_CONSTANT_ID);
        return n ? n : lookup_name(NULL_CONSTANT_ID);
    }
    default:
        syntax_error(p, follow, NOT_EXPECTING, p.token().code);
        return error_object();
    }
}

static bool peek_is(Parser& p, int32_t k, int32_t code) {
    p.lexer.peek(k);
    return p.lexer.peeked(k).code == code;
}

bool begins_named_element(Parser& p) {
    return p.token().code == ID_OTHERS || peek_is(p, 1, TK_ARROW) || (p.token().code == TK_NAME && peek_is(p, 1, TK_BAR));
}

// The base type of a type mark: its named type, through its subtypes (a
// predefined scalar type such as INTEGER is itself a subtype of a universal
// type, which has no attributes of its own).
static symbol_t* base_type_mark(symbol_t* t) {
    while (t && t->kind == SK_SUBTYPE && subtype_base(t) && subtype_base(t)->kind != SK_UNIVERSAL_TYPE) t = subtype_base(t);
    return t;
}

// After a type mark (or an attribute name used as one): a qualified
// expression, an attribute, a type conversion, or the type itself.
static expr_t* after_type_mark(Parser& p, symbol_t* t, symbol_t** type, set_t* follow) {
    if (p.token().code == TK_APOSTROPHE && peek_is(p, 1, TK_LPAREN)) {
        accept(p, TK_APOSTROPHE, follow);
        return qualified_expression(p, t, type, follow);
    }
    if (p.token().code == TK_APOSTROPHE) {
        symbol_t* a = attribute_suffix(p, t, follow);
        // T'BASE (checked into the base type) is the prefix of a further
        // attribute.
        if (a && is_type_symbol(a) && p.token().code == TK_APOSTROPHE)
            return after_type_mark(p, base_type_mark(t), type, follow);
        // A user-defined attribute's value is an object: `(` indexes it.
        symbol_t* attribute = a && a->kind == SK_ATTRIBUTE_NAME ? attribute_name_attribute(a) : nullptr;
        if (attribute && !(attribute->flags & SF_LANGUAGE_ATTR) && p.token().code == TK_LPAREN) a = name_part(p, a, follow);
        if (a && a->kind == SK_ATTRIBUTE_NAME && p.token().code == TK_LPAREN) {
            symbol_t* mark = attrib_type(a);
            if (p.lexer.previous().code == TK_APOSTROPHE) return qualified_expression(p, mark, type, follow);
            return type_conversion(p, mark, type, follow);
        }
        *type = ident_type(a);
        return leaf_expr(a);
    }
    // `'` already read: an expanded type name's qualified expression.
    if (p.token().code == TK_LPAREN && p.lexer.previous().code == TK_APOSTROPHE) return qualified_expression(p, t, type, follow);
    if (p.token().code == TK_LPAREN) return type_conversion(p, t, type, follow);
    *type = t;
    return leaf_expr(t);
}

static bool is_region(int32_t kind) {
    switch (kind) {
    case SK_ARCHITECTURE: case SK_ENTITY: case SK_CONFIGURATION: case SK_BLOCK: case SK_PACKAGE:
    case SK_LOOP_LABEL: case SK_PROCESS: case SK_LIBRARY:
        return true;
    default:
        return false;
    }
}

static void check_primary_leaf(Parser& p, expr_t* e) {
    if (!e || e->op != 0 || !e->leaf) return;
    symbol_t* s = e->leaf;
    if (vhdl93 && p.regions.in_pure_function_body()) {
        symbol_t* object = object_of_name(s);
        if (object && object->kind == SK_FILE_OBJECT)
            report_error(p.lexer.position(), "C0157 : Illegal file access in PURE function");
        else if (object && (object->kind == SK_SIGNAL || (object->kind == SK_VARIABLE && !(object->flags & SF_READ_ONLY) &&
                                                          !is_open_generate_parameter(p, object))))
            check_pure_access(s);
    }
    if (is_type_symbol(s)) {
        report_error(p.lexer.position(), "C0172 : Not expecting a type object");
    } else if (is_region(s->kind)) {
        report_error(p.lexer.position(), "C0199 : Expecting a data object");
    } else if (s->kind == SK_COMPONENT) {
        if (s->name == ID_ANONYMOUS)
            report_error(p.lexer.position(), format_message("C0199 : Expecting a data object not a %s", "component"));
        else
            report_error(p.lexer.position(), format_message("C0199 : %s %s is not a data object", kind_word(s->kind), ident_name(s->name)));
    }
    if (p.parsing_target_aggregate || p.parsing_association) return;
    symbol_t* object = s;
    bool reading = true;
    if (s->kind == SK_ATTRIBUTE_NAME) {
        symbol_t* attr = attribute_name_attribute(s);
        int32_t id = attr ? attr->name : 0;
        reading = id == ID_DELAYED || (id >= ID_QUIET && id <= ID_LAST_VALUE);
        object = name_prefix(s);
    }
    if (reading && object && (object->kind == SK_SIGNAL || object->kind == SK_VARIABLE) && (object->flags & SF_MODE) == 2)
        report_error(p.lexer.position(), "C0097 : Ports or formals of mode out can not be read");
}

static int32_t operator_of_symbol(Parser& p, int32_t id);
static expr_t* operator_arguments(Parser& p, int32_t op, symbol_t** type, set_t* follow, bool predefined = false);

static expr_t* name_primary(Parser& p, symbol_t** type, set_t* follow) {
    int32_t id = token_value();
    symbol_t* s = lookup_name(id);
    if (!s) {
        define_symbol(id, SK_UNDEFINED);
        parse_name(p, follow);
        p.last_name_id = id;
        undefined_name(p, nullptr);
        *type = error_type;
        return leaf_expr(error_object());
    }
    // An expanded name through an enclosing subprogram (`f.d`) is no call.
    bool expanded = s->kind == SK_SUBPROGRAM && peek_is(p, 1, TK_DOT) && peek_is(p, 2, TK_NAME) &&
                    enclosing_subprogram_declaration(s->name, p.lexer.peeked(2).value);
    // A subprogram or literal with a signature is the prefix of an
    // attribute (`idle [return state]'enc`): the name parser reads both.
    bool signed_name = vhdl93 && peek_is(p, 1, TK_LBRACKET);
    if (s->kind == SK_SUBPROGRAM && !expanded && !signed_name) {
        symbol_t* call = name_part(p, parse_call(p, follow), follow);
        *type = ident_type(call);
        return leaf_expr(call);
    }
    if (is_type_symbol(s)) {
        parse_identifier(p, follow);
        return after_type_mark(p, s, type, follow);
    }
    if (s->kind == SK_ENUM_LITERAL && !signed_name) {
        parse_identifier(p, follow);
        symbol_t* c = copy_of_value(s);
        *type = ident_type(c);
        return leaf_expr(c);
    }
    if (is_unit(s)) {
        parse_identifier(p, follow);
        symbol_t* c = unit_constant(s, 1.0, 1, true);
        *type = ident_type(c);
        return leaf_expr(c);
    }
    int32_t saved_allowed = p.operator_suffix_allowed;
    p.operator_suffix_allowed = 1;
    symbol_t* leaf = parse_name_of(p, s, follow);
    p.operator_suffix_allowed = saved_allowed;
    if (int32_t id = p.predefined_operator_suffix) {
        p.predefined_operator_suffix = 0;
        if (int32_t op = operator_of_symbol(p, id)) return operator_arguments(p, op, type, follow, true);
        report_error(p.lexer.position(), format_message("C0044 : Undefined suffix in selected name: %s", ident_name(id)));
        leaf = error_object();
    }
    if (!leaf) {
        undefined_name(p, nullptr);
        leaf = error_object();
    }
    if (leaf->kind == SK_ATTRIBUTE_NAME && p.token().code == TK_LPAREN) {
        symbol_t* mark = attrib_type(leaf);
        if (p.lexer.previous().code == TK_APOSTROPHE) return qualified_expression(p, mark, type, follow);
        return type_conversion(p, mark, type, follow);
    }
    if (leaf->kind == SK_SELECTED_NAME && is_region(selected_base(leaf)->kind)) {
        symbol_t* r = resolve_selected(leaf);
        if (r && is_type_symbol(r)) return after_type_mark(p, r, type, follow);
        if (r && r->kind == SK_ENUM_LITERAL) leaf = copy_of_value(r);
        if (r && is_unit(r)) leaf = unit_constant(r, 1.0, 1, true);
    }
    *type = ident_type(leaf);
    return leaf_expr(leaf);
}

// The operator code of an operator symbol's id (`"and"`, `"+"`), 0 for none.
static int32_t operator_of_symbol(Parser& p, int32_t id) {
    for (int32_t op = OP_AND; op <= OP_SRA; ++op)
        if (op != OP_WRAPPER && op2index(p, op) == id) return op;
    return 0;
}

// The type of a predefined operator applied to operands of these types, as
// the infix forms type it.
static symbol_t* predefined_operator_type(Parser& p, int32_t op, symbol_t* left, symbol_t* right) {
    if (!right) return left;  // abs, not, unary + and -
    switch (op) {
    case OP_AND: case OP_OR: case OP_XOR: case OP_NAND: case OP_NOR: case OP_XNOR:
        return logical_type(p, left, right);
    case OP_EQUAL: case OP_NOT_EQUAL: case OP_LESS: case OP_LESS_EQUAL: case OP_GREATER: case OP_GREATER_EQUAL:
        common_type(left, right, 1);
        return boolean_type;
    case OP_MULTIPLY: case OP_DIVIDE:
        return mult_type(p, left, right, op);
    case OP_CONCAT:
        return concat_type(left, right);
    case OP_POWER: case OP_ROL: case OP_ROR: case OP_SLL: case OP_SRL: case OP_SLA: case OP_SRA:
        return left;
    default:  // adding operators, mod, rem
        return common_type(left, right, 1);
    }
}

// An operator symbol in call notation, `"+"(a, b)` or `"not"(a)`: the
// operator applied to the positional actuals, the user's overloads first.
static expr_t* operator_call(Parser& p, int32_t op, symbol_t** type, set_t* follow) {
    accept(p, TK_STRING, follow);
    return operator_arguments(p, op, type, follow);
}

// The position of the next actual of an operator in call notation: its
// place in the list, or, for an actual named by a formal (`"<"(l => x,
// r => y)`), the place of that formal in the operator's overloads.
static int32_t operator_actual_position(Parser& p, int32_t op, int32_t position, set_t* follow) {
    if (p.token().code != TK_NAME) return position;
    p.lexer.peek(1);
    if (p.lexer.peeked(1).code != TK_ARROW) return position;
    int32_t id = token_value();
    accept(p, TK_NAME, follow);
    accept(p, TK_ARROW, follow);
    int32_t found = -1;
    for (list_cell_t* c = overload_candidates(nullptr, op2index(p, op)); c && found < 0; c = c->next) {
        int32_t i = 0;
        for (list_cell_t* param = c->elem ? subprogram_params(c->elem) : nullptr; param && found < 0; param = param->next, ++i)
            if (param->elem && param->elem->name == id) found = i;
    }
    if (found < 0 || found > 1) {
        report_error(p.lexer.position(), format_message("C0044 : %s is an undefined identifier", ident_name(id)));
        return position;
    }
    return found;
}

// `predefined`: the operator was named by an expanded name of a package
// that declares no such function (`std.standard."<"(a, b)`): the
// predefined operator, never an overload visible here.
static expr_t* operator_arguments(Parser& p, int32_t op, symbol_t** type, set_t* follow, bool predefined) {
    follow_set f(follow, {TK_COMMA, TK_RPAREN});
    accept(p, TK_LPAREN, f);
    expr_t* actuals[2] = {nullptr, nullptr};
    symbol_t* types[2] = {nullptr, nullptr};
    for (int32_t position = 0; position < 2; ++position) {
        int32_t at = operator_actual_position(p, op, position, f);
        symbol_t* t = nullptr;
        expr_t* e = parse_expression(p, &t, f);
        if (!actuals[at]) {
            actuals[at] = e;
            types[at] = t;
        }
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, f);
    }
    accept(p, TK_RPAREN, follow);
    symbol_t* left_type = types[0];
    symbol_t* right_type = types[1];
    expr_t* n = node(op, actuals[0]);
    n->right = actuals[1];
    if (symbol_t* call = predefined ? nullptr : try_user_operator(p, n, left_type, right_type)) {
        *type = call_result_type(call);
        return leaf_expr(call);
    }
    *type = predefined_operator_type(p, op, left_type, right_type);
    if (!n->right && (op == OP_ADD || op == OP_SUBTRACT)) {
        // Unary signs are negation flags on the operand, as in the infix form.
        if (op == OP_SUBTRACT) n->left->negated ^= 1;
        return n->left;
    }
    return n;
}

symbol_t* array_element_context() {
    symbol_t* t = type_context ? strip_subtypes(type_context->elem) : nullptr;
    if (!t || (t->kind != SK_CONSTRAINED_ARRAY && t->kind != SK_UNCONSTRAINED_ARRAY) || array_dimensions(t) != 1) return nullptr;
    return array_element(t);
}

symbol_t* positional_element_context(int32_t position) {
    if (symbol_t* element = array_element_context()) return element;
    return record_element_context(position);
}

symbol_t* record_element_context(int32_t position) {
    symbol_t* t = type_context ? strip_subtypes(type_context->elem) : nullptr;
    if (!t || t->kind != SK_RECORD_TYPE) return nullptr;
    list_cell_t* e = record_elements(t);
    for (int32_t i = 0; e && i < position; ++i) e = e->next;
    return e && e->elem ? ident_type(e->elem) : nullptr;
}

element_type_context::element_type_context(symbol_t* type) : type_(type), saved_depth_(parser().aggregate_depth) {
    if (!type_) return;
    push_type_context(type_);
    parser().aggregate_depth = 0;
}

element_type_context::~element_type_context() {
    if (!type_) return;
    pop_type_context();
    parser().aggregate_depth = saved_depth_;
}

// A string or bit-string literal under an expected array whose elements are
// arrays: it can only be the first element of an aggregate of that array.
static bool begins_array_element_literal(Parser& p) {
    if (p.token().code != TK_STRING && !set_member(&token_sets().bit_string_tokens, p.token().code)) return false;
    symbol_t* element = strip_subtypes(array_element_context());
    return element && (element->kind == SK_CONSTRAINED_ARRAY || element->kind == SK_UNCONSTRAINED_ARRAY);
}

expr_t* parenthesised_first_element(Parser& p, symbol_t** type, set_t* follow) {
    // Until a comma or an arrow follows, this is either a parenthesised
    // expression or the first element of a positional aggregate, and is
    // parsed one aggregate deeper. An element that opens with a parenthesis
    // may be an aggregate of the element type of the expected array, so that
    // type is put above the expected one and the inner aggregate resolves
    // either way. Under a record type the first element's type is put above
    // it, so that a literal that fits several element types takes that one's.
    ++p.aggregate_depth;
    expr_t* e;
    {
        symbol_t* element = p.token().code == TK_LPAREN || begins_array_element_literal(p) ? array_element_context() : nullptr;
        if (!element) element = record_element_context(0);
        element_type_context context(element);
        e = parse_expression(p, type, follow);
    }
    --p.aggregate_depth;
    return e;
}

expr_t* parse_primary(Parser& p, symbol_t** type, set_t* follow) {
    // Every nested expression, aggregate and call passes through here.
    source_nesting_level level;
    expr_t* e = nullptr;
    switch (p.token().code) {
    case TK_LPAREN: {
        follow_set f(follow, {TK_RPAREN, TK_COMMA, TK_ARROW, TK_BAR, ID_TO, ID_DOWNTO});
        accept(p, TK_LPAREN, f);
        if (begins_named_element(p)) {
            symbol_t* a = parse_aggregate(p, follow);
            *type = ident_type(a);
            return leaf_expr(a);
        }
        symbol_t* t = nullptr;
        e = parenthesised_first_element(p, &t, f);
        if (p.token().code == TK_RPAREN) {
            accept(p, TK_RPAREN, follow);
            *type = t;
            return e;
        }
        symbol_t* a = aggregate_after_first(p, t, e, follow);
        *type = ident_type(a);
        return leaf_expr(a);
    }
    case TK_NAME:
        e = name_primary(p, type, follow);
        break;
    case TK_STRING:
        if (peek_is(p, 1, TK_LPAREN)) {
            int32_t op = operator_of_symbol(p, operator_symbol_id(p.lexer.string(token_value())));
            if (op) return operator_call(p, op, type, follow);
        }
        // `"+".d`: a declaration of the enclosing operator function.
        if (peek_is(p, 1, TK_DOT) && peek_is(p, 2, TK_NAME)) {
            int32_t id = p.lexer.peeked(2).value;
            if (symbol_t* declared =
                    enclosing_subprogram_declaration(operator_symbol_id(p.lexer.string(token_value())), id)) {
                accept(p, TK_STRING, follow);
                accept(p, TK_DOT, follow);
                parse_identifier(p, follow);
                p.last_name_id = id;
                symbol_t* leaf = name_part(p, declared, follow);
                *type = ident_type(leaf);
                return leaf_expr(leaf);
            }
        }
        [[fallthrough]];
    case TK_INTEGER_NUMBER: case TK_REAL_NUMBER: case TK_CHARACTER: case TK_BIT_STRING_B:
    case TK_BIT_STRING_O: case TK_BIT_STRING_X: case ID_NULL: {
        symbol_t* c = parse_literal(p, follow);
        *type = ident_type(c);
        return leaf_expr(c);
    }
    case ID_NEW: {
        symbol_t* a = parse_allocator(p, follow);
        *type = ident_type(a);
        return leaf_expr(a);
    }
    default:
        syntax_error(p, follow, NOT_EXPECTING, p.token().code);
        *type = error_type;
        return leaf_expr(error_object());
    }
    check_primary_leaf(p, e);
    return e;
}
