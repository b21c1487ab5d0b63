/*
 * Turns VHDL range text into range_t records, keeping bounds as expressions and folding locally
 * static ones to numbers as well. Parsing runs through left bound, direction and right bound. The
 * entry points differ in how much has been read already, since a leading name may turn out to be a
 * type mark, a range attribute, a call or the start of a bound. A range of the wrong class is
 * reported and overwritten with substitute values, so that parsing can go on with a usable record.
 * The empty-range warning comes last, once the kind is settled.
 */
#include "ranges.h"

#include "analyzer.h"
#include "attributes.h"
#include "calls.h"
#include "expressions.h"
#include "folding.h"
#include "ident_table.h"
#include "lexer.h"
#include "lookup.h"
#include "messages.h"
#include "names.h"
#include "object_declarations.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "semantic_checks.h"
#include "token_sets.h"
#include "types.h"


// An attribute name standing alone, such as a'range, is the whole range when no direction follows
// and goes to parse_range; in a'left to 3 it is an ordinary left bound.
static bool is_attribute_leaf(const expr_t* e) {
    return e && e->op == 0 && e->leaf && e->leaf->kind == SK_ATTRIBUTE_NAME;
}

static bool direction_follows(Parser& p) { return p.token().code == ID_TO || p.token().code == ID_DOWNTO; }

// The direction is stored as an expression, one_expr for TO and zero_expr for DOWNTO, which
// static_range_is_empty reads back as a nonzero or zero number. Null after the syntax error lets
// rest_of_range put in a substitute.
expr_t* parse_direction(Parser& p, set_t* follow) {
    if (p.token().code == ID_TO) {
        accept(p, ID_TO, follow);
        return one_expr;
    }
    if (p.token().code == ID_DOWNTO) {
        accept(p, ID_DOWNTO, follow);
        return zero_expr;
    }
    syntax_error(p, follow, EXPECTING, ID_TO);
    return nullptr;
}

// Fills one bound of r from a folded expression; a bound that is not
// locally static makes the range kind 7.
static void set_bound(range_t* r, expr_t* e, bool left) {
    // Which number fields are filled depends on the kind already in r, so the kind must be set
    // before the call. A physical bound fills just the physical field; others fill the real field,
    // and kind RK_INTEGER adds the int32 made from it. One non-static bound turns the kind to
    // RK_EXPR, and nothing here turns it back.
    if (is_locally_static(e)) {
        if (r->kind == RK_PHYSICAL) {
            (left ? r->left_physical : r->right_physical) = static_physical(e);
        } else {
            double v = static_value(e);
            (left ? r->left_real : r->right_real) = v;
            if (r->kind == RK_INTEGER) (left ? r->left : r->right) = saturate_to_int32(v);
        }
    } else {
        r->kind = RK_EXPR;
    }
    (left ? r->left_expr : r->right_expr) = e;
}

// The range after its left bound: direction and right bound. A missing
// direction leaves an ascending range of kind 7.
static void rest_of_range(Parser& p, range_t* r, expr_t* left, symbol_t* left_type, symbol_t** right_type, set_t* follow) {
    r->kind = value_class(left_type);
    set_bound(r, left, true);
    {
        follow_set f(follow, {}, {&token_sets().first_expression});
        r->direction = parse_direction(p, f);
    }
    if (!r->direction) {
        r->direction = one_expr;
        r->kind = RK_EXPR;
    }
    // Remembers whether the left bound or the direction has already made the range non-static, so
    // that a static right bound cannot undo it: for n to 5 with a non-static n the kind stays
    // RK_EXPR, though 5 is stored in right_real.
    int32_t kind = r->kind;
    expr_t* right = fold_expr(parse_simple_expression(p, right_type, follow));
    r->kind = kind == RK_EXPR ? RK_EXPR : value_class(left_type);
    set_bound(r, right, false);
    if (kind == RK_EXPR) r->kind = RK_EXPR;
}

bool enum_literal_name(expr_t* e, symbol_t* type, int32_t* name) {
    if (!e || e->op != 0 || e->negated || !e->leaf || !type || type->kind != SK_ENUM_TYPE) return false;
    symbol_t* s = e->leaf;
    if (s->kind == SK_ENUM_LITERAL) {
        *name = s->name;
        return true;
    }
    // An anonymous constant can stand in place of the literal, so the name is found again by
    // position: number 1 in type (a, b, c) gives b. A named constant is refused, since its name is
    // not that of a literal.
    if (s->kind != SK_CONSTANT || s->name != ID_ANONYMOUS) return false;
    int32_t position = value_payload(s)->number;
    for (list_cell_t* c = enum_literals(type); c; c = c->next)
        if (c->elem && value_payload(c->elem)->number == position) {
            *name = c->elem->name;
            return true;
        }
    return false;
}

// The visible literal of the name that belongs to the type, or null.
static symbol_t* literal_of_type(int32_t name, symbol_t* type) {
    lookup_state_guard guard;
    start_lookup(name);
    while (symbol_t* s = next_lookup(name)) {
        s = follow_alias(s);
        if (s && s->kind == SK_ENUM_LITERAL && strip_subtypes(value_payload(s)->type) == type)
            return s;
    }
    return nullptr;
}

// Bounds that are overloaded literals resolved to two different enumeration
// types (`c downto b`, `'0' to '9'`) are taken as literals of a visible
// enumeration type that has both, when there is one.
static void unify_literal_bounds(range_t* r, symbol_t** left_type, symbol_t** right_type) {
    symbol_t* lt = strip_subtypes(*left_type);
    symbol_t* rt = strip_subtypes(*right_type);
    int32_t left_name = 0, right_name = 0;
    // Nothing is done unless both bounds are literals and their types differ; otherwise the bounds
    // keep what the expression parser resolved.
    if (lt == rt || !enum_literal_name(r->left_expr, lt, &left_name) || !enum_literal_name(r->right_expr, rt, &right_name))
        return;
    symbol_t* common = nullptr;
    {
        lookup_state_guard guard;
        start_lookup(left_name);
        while (symbol_t* s = next_lookup(left_name)) {
            s = follow_alias(s);
            if (!s || s->kind != SK_ENUM_LITERAL) continue;
            symbol_t* t = strip_subtypes(value_payload(s)->type);
            if (t && t->kind == SK_ENUM_TYPE && enum_has_literal(t, right_name)) {
                common = t;
                break;
            }
        }
    }
    symbol_t* left = common ? literal_of_type(left_name, common) : nullptr;
    symbol_t* right = common ? literal_of_type(right_name, common) : nullptr;
    if (!left || !right) return;
    expr_t* direction = r->direction;
    // The kind is set first so that set_bound stores int32 positions. With a visible type (a, b,
    // c), c downto b becomes 2 downto 1, which is not empty, whereas positions taken from two
    // different types cannot be compared with each other.
    r->kind = RK_INTEGER;
    set_bound(r, leaf_expr(left), true);
    set_bound(r, leaf_expr(right), false);
    r->direction = direction;
    *left_type = *right_type = common;
}

// A range's bounds must be scalar: bounds of another class (strings,
// composites, access values) have no range kind, so the range is reported
// and becomes 0 to 0 of the error type.
static void require_scalar_bounds(Parser& p, range_t* r, symbol_t* bound_type) {
    int32_t value_kind = value_class(bound_type);
    if (value_kind == VK_DISCRETE || value_kind == VK_PHYSICAL || value_kind == VK_REAL) return;
    // 0 to 0 is not empty in either direction, so this report is not followed by an empty-range
    // warning as well.
    report_error(p.lexer.position(), "C0002 : Expecting a range");
    r->kind = RK_INTEGER;
    r->left = r->right = 0;
    r->left_real = r->right_real = 0.0;
    r->base = error_type;
}

// Reads a complete range from its first token. The base is the left bound's type, whereas
// range_from_left_bound takes the right bound's. No empty-range test is made here: a caller that
// wants the warning calls check_empty_range itself, as discrete_range does.
range_t* simple_range(Parser& p, set_t* follow) {
    symbol_t* left_type = nullptr;
    expr_t* left;
    {
        follow_set f(follow, {ID_TO, ID_DOWNTO}, {&token_sets().first_expression});
        left = fold_expr(parse_simple_expression(p, &left_type, f));
    }
    range_t* r = new_range();
    if (is_attribute_leaf(left) && !direction_follows(p)) return parse_range(r, left->leaf);
    symbol_t* right_type = nullptr;
    rest_of_range(p, r, left, left_type, &right_type, follow);
    unify_literal_bounds(r, &left_type, &right_type);
    common_type(left_type, right_type, 1);
    r->base = left_type;
    r->next = nullptr;
    require_scalar_bounds(p, r, left_type);
    return r;
}

range_t* range_constraint(Parser& p, set_t* follow) {
    accept(p, ID_RANGE, follow);
    return simple_range(p, follow);
}

// False also means not known: a range of kind RK_EXPR, or one whose direction is no constant, is
// not called empty. Otherwise 3 to 1 is empty because 3 > 1, 1 downto 3 because 1 < 3, and 2 to 2
// holds one value.
bool static_range_is_empty(const range_t* r) {
    if (!r || r->kind == RK_EXPR) return false;
    const expr_t* d = r->direction;
    if (!d || d->op != 0 || !d->leaf || d->leaf->kind != SK_CONSTANT) return false;
    bool ascending = reinterpret_cast<const value_t*>(d->leaf->payload)->number != 0;
    if (r->kind == RK_INTEGER) return ascending ? r->left > r->right : r->left < r->right;
    if (r->kind == RK_PHYSICAL)
        return ascending ? r->left_physical > r->right_physical : r->left_physical < r->right_physical;
    return ascending ? r->left_real > r->right_real : r->left_real < r->right_real;
}

void check_empty_range(Parser& p, const range_t* r) {
    if (static_range_is_empty(r)) report_warning(p.lexer.token_position(), "C0001 : Discrete range is empty");
}

// Continues a range whose left bound the caller has parsed. When a direction follows, the
// empty-range test is run here, so a caller must not repeat it or the warning appears twice.
range_t* range_from_left_bound(Parser& p, expr_t* left, symbol_t* left_type, set_t* follow) {
    left = fold_expr(left);
    range_t* r = new_range();
    if (is_attribute_leaf(left) && !direction_follows(p)) return parse_range(r, left->leaf);
    symbol_t* right_type = nullptr;
    rest_of_range(p, r, left, left_type, &right_type, follow);
    unify_literal_bounds(r, &left_type, &right_type);
    common_type(left_type, right_type, 1);
    r->base = right_type;
    require_scalar_bounds(p, r, right_type);
    check_empty_range(p, r);
    return r;
}

static range_t* discrete_only(Parser& p, range_t* r);

range_t* discrete_range_or_value(Parser& p, set_t* follow) {
    expr_t* first = nullptr;
    symbol_t* first_type = nullptr;
    if (p.token().code == TK_NAME) {
        symbol_t* name;
        {
            follow_set f(follow, {TK_LPAREN, ID_RANGE, TK_DOUBLE_STAR, TK_NAME, ID_TO, ID_DOWNTO},
                         {&token_sets().first_expression, &token_sets().adding_operators, &token_sets().multiplying_operators});
            name = type_mark_name(p, f, 0);
        }
        bool attribute = name && name->kind == SK_ATTRIBUTE_NAME;
        symbol_t* attr = attribute ? attribute_name_attribute(name) : nullptr;
        if (attr && attr->name == ID_REVERSE_RANGE) return discrete_only(p, parse_range(new_range(), name));
        // These names need the further parsing of discrete_range_from_name, which insists on a
        // range; the names left over may also be a lone value.
        if (!name || is_type_symbol(name) || name->kind == SK_SUBPROGRAM || (attr && attr->name == ID_RANGE_ATTRIBUTE))
            return discrete_range_from_name(p, name, follow);
        // The name begins the value or the left bound.
        first = leaf_expr(name);
        first_type = attribute ? attrib_type(name) : ident_type(name);
    }
    symbol_t* type = nullptr;
    expr_t* left;
    {
        follow_set f(follow, {ID_TO, ID_DOWNTO}, {&token_sets().first_expression});
        left = fold_expr(parse_simple_expression(p, &type, f, first, first_type));
    }
    if (direction_follows(p)) return range_from_left_bound(p, left, type, follow);
    // A single value becomes a range with the same expression at both ends, so 5 is held as 5 to 5
    // and users of the record need no separate case for it.
    range_t* r = new_range();
    r->kind = value_class(type);
    set_bound(r, left, true);
    set_bound(r, left, false);
    r->direction = one_expr;
    r->base = type;
    return r;
}

// A real range where a discrete one is needed becomes 0 to 0.
static range_t* discrete_only(Parser& p, range_t* r) {
    if (r->kind == RK_REAL) {
        report_error(p.lexer.position(), "C0069 : Expecting a discrete range");
        r->kind = RK_INTEGER;
        r->left = r->right = 0;
        r->left_real = r->right_real = 0.0;
    }
    return r;
}

range_t* discrete_range(Parser& p, set_t* follow) {
    range_t* r;
    if (p.token().code == TK_NAME) {
        symbol_t* name;
        {
            follow_set f(follow, {TK_LPAREN, ID_RANGE, TK_DOUBLE_STAR, TK_NAME, ID_TO, ID_DOWNTO},
                         {&token_sets().first_expression, &token_sets().adding_operators, &token_sets().multiplying_operators});
            name = type_mark_name(p, f, 0);
        }
        return discrete_range_from_name(p, name, follow);
    }
    // The class is checked before emptiness: 3.0 to 1.0 is reported as not discrete and becomes 0
    // to 0, so it draws no empty-range warning.
    r = discrete_only(p, simple_range(p, follow));
    check_empty_range(p, r);
    return r;
}

static int32_t literal_count(const symbol_t* enumeration) {
    int32_t n = 0;
    for (auto* c = enum_literals(enumeration); c; c = c->next) ++n;
    return n;
}

// The range of a type mark used as a discrete range.
static range_t* type_mark_range(Parser& p, symbol_t* type_mark) {
    symbol_t* s = constrain_range_type_mark(p, type_mark);
    while (s && s->kind == SK_SUBTYPE && !subtype_constraint(s)) s = subtype_base(s);
    // The new record receives a copy of the subtype's constraint, so callers can overwrite its
    // bounds or base, as discrete_only and index_constraint do, without changing the subtype. An
    // enumeration has no such constraint and gets 0 to its literal count minus 1, so (a, b, c)
    // gives 0 to 2. A constraint that chains several ranges is refused.
    range_t* r = new_range();
    if (s && s->kind == SK_ENUM_TYPE) {
        r->kind = RK_INTEGER;
        r->left = 0;
        r->right = literal_count(s) - 1;
        r->right_real = r->right;
        r->direction = one_expr;
        r->base = s;
    } else if (s && s->kind == SK_SUBTYPE && !subtype_constraint(s)->next) {
        *r = *subtype_constraint(s);
    } else {
        report_error(p.lexer.position(), "C0070 : Improper subtype specified for a discrete range");
        r->kind = RK_INTEGER;
        r->direction = zero_expr;
        r->base = error_type;
    }
    return r;
}

// The range whose left bound begins with an already parsed primary.
static range_t* range_after_primary(Parser& p, expr_t* primary, symbol_t* primary_type, set_t* follow) {
    symbol_t* type = nullptr;
    expr_t* left;
    {
        follow_set f(follow, {ID_TO, ID_DOWNTO}, {&token_sets().first_expression});
        left = parse_simple_expression(p, &type, f, primary, primary_type);
    }
    return range_from_left_bound(p, left, type, follow);
}

// The loose type-mark reader keeps a name it does not know (an aggregate's
// element name); as the prefix of an attribute it is only an undeclared name.
void check_attribute_prefix_declared(Parser& p, symbol_t* name) {
    symbol_t* prefix = name && name->kind == SK_ATTRIBUTE_NAME ? name_prefix(name) : nullptr;
    if (prefix && prefix->kind == SK_UNDEFINED)
        report_error(p.lexer.position(), format_message("C0044 : %s is an undefined identifier", ident_name(prefix->name)));
}

// Decides by the name's kind and the next token what the name began: a type mark, a qualified
// expression such as integer'(1), a call, an indexed name or slice, or a plain left bound. A null
// name is treated as the error type.
range_t* discrete_range_from_name(Parser& p, symbol_t* name, set_t* follow) {
    if (!name) name = error_type;
    range_t* r;
    bool tested = false;  // range_from_left_bound has run the empty-range test
    bool subprogram = name->kind == SK_SUBPROGRAM;
    if (is_type_symbol(name) || (subprogram && p.token().code != TK_LPAREN)) {
        symbol_t* t = subprogram ? name : check_type_mark(p, name, nullptr);
        // The pop below must match this push, so no return may be added between the two.
        push_type_context(t);
        // A type mark name stops before `'(`: the qualified expression that
        // begins there is the left bound.
        if (p.token().code == TK_APOSTROPHE && (p.lexer.peek(1), p.lexer.peeked(1).code == TK_LPAREN)) accept(p, TK_APOSTROPHE, follow);
        // Looking at the previous token covers both cases: the apostrophe accepted just above and
        // one that the name reader had already consumed.
        if (p.token().code == TK_LPAREN && p.lexer.previous().code == TK_APOSTROPHE) {
            symbol_t* qualified_type = nullptr;
            expr_t* q;
            {
                follow_set f(follow, {ID_TO, ID_DOWNTO}, {&token_sets().first_expression});
                q = qualified_expression(p, t, &qualified_type, f);
            }
            r = range_after_primary(p, q, qualified_type, follow);
            tested = true;
        } else {
            r = type_mark_range(p, t);
        }
        pop_type_context();
    } else {
        // A type mark name stops before `(`: a function call, or an
        // object's indexed name or slice, continues here and may end in an
        // attribute (`m(i)'range` of an array of arrays, `f(n)'range`).
        if (subprogram) {
            name = resolve_call(p, nullptr, name, follow);
            if (p.token().code == TK_APOSTROPHE || p.token().code == TK_LPAREN || p.token().code == TK_DOT)
                name = name_part(p, name, follow);
        } else if (p.token().code == TK_LPAREN && name->kind != SK_ATTRIBUTE_NAME && name->kind != SK_UNDEFINED) {
            name = name_part(p, name, follow);
        }
        if (!name) name = error_type;
        symbol_t* attr = name->kind == SK_ATTRIBUTE_NAME ? attribute_name_attribute(name) : nullptr;
        check_attribute_prefix_declared(p, name);
        if (attr && attr->name == ID_RANGE_ATTRIBUTE) {
            r = parse_range(new_range(), name);
        } else {
            // REVERSE_RANGE can come this way too: range_from_left_bound hands an attribute with
            // no direction after it to parse_range.
            r = range_after_primary(p, leaf_expr(name), attr ? attrib_type(name) : ident_type(name), follow);
            tested = true;
        }
    }
    discrete_only(p, r);
    if (!tested) check_empty_range(p, r);
    return r;
}

// Builds one SK_SUBTYPE node per range, in source order, pairing it with the array's index type at
// the same place. Ranges beyond the end of indexes get integer_type and are parsed without a
// pushed type context: with one index, (1 to 3, 0 to 7) gives the second range integer_type. The
// numbers of ranges and indexes are not compared here.
list_cell_t* index_constraint(Parser& p, list_cell_t* indexes, set_t* follow) {
    list_cell_t* result = nullptr;
    list_cell_t** tail = &result;
    follow_set f(follow, {TK_COMMA, TK_RPAREN});
    accept(p, TK_LPAREN, f);
    list_cell_t* index = indexes;
    for (;;) {
        symbol_t* node = new_symbol(SK_SUBTYPE);
        symbol_t* type = index ? ident_type(index->elem) : integer_type;
        if (index) push_type_context(type);
        range_t* r = discrete_range(p, f);
        if (index) pop_type_context();
        r->base = type;
        set_subtype_base(node, type);
        set_subtype_constraint(node, r);
        *tail = new_list_cell(node, nullptr);
        tail = &(*tail)->next;
        if (index) index = index->next;
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, f);
    }
    accept(p, TK_RPAREN, follow);
    return result;
}
