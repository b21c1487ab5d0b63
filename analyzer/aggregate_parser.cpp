// Aggregates, choices and allocators.
#include "aggregate_parser.h"

#include "aggregates.h"
#include "attributes.h"
#include "calls.h"
#include "expressions.h"
#include "folding.h"
#include "ident_table.h"
#include "lexer.h"
#include "messages.h"
#include "names.h"
#include "object_declarations.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "ranges.h"
#include "scopes.h"
#include "semantic_checks.h"
#include "token_sets.h"
#include "types.h"

// Nothing here sets next or choices, yet the list walks below stop on a null next and read a null
// choices as a positional element, so the memory has to come zeroed from alloc_mem.
static aggregate_element_t* new_element() {
    return static_cast<aggregate_element_t*>(alloc_mem(sizeof(aggregate_element_t)));
}
// Only the kind is set; the caller fills in the symbol, expr or range that belongs to that kind.
static choice_t* new_choice(int32_t kind) {
    auto* c = static_cast<choice_t*>(alloc_mem(sizeof(choice_t)));
    c->kind = kind;
    return c;
}

// ---- choices ----

static bool is_range_attribute_name(const symbol_t* s) {
    if (!s || s->kind != SK_ATTRIBUTE_NAME) return false;
    symbol_t* a = attribute_name_attribute(s);
    return a && (a->name == ID_RANGE_ATTRIBUTE || a->name == ID_REVERSE_RANGE);
}

// A choice that is a plain name or literal is kept as its symbol; a negated
// one (`-4`) stays an expression, the symbol alone being the magnitude.
static void normalise(choice_t* c) {
    // An op of 0 marks an expression that is a single leaf.
    if (c->kind == CHOICE_EXPR && c->expr && c->expr->op == 0 && !c->expr->negated) {
        c->kind = CHOICE_SIMPLE;
        c->symbol = c->expr->leaf;
    }
    // This test runs second on purpose: an expression whose leaf is a range attribute name first
    // becomes CHOICE_SIMPLE above and then CHOICE_RANGE here, all in one call.
    if (c->kind == CHOICE_SIMPLE && is_range_attribute_name(c->symbol)) {
        c->kind = CHOICE_RANGE;
        c->range = parse_range(new_range(), c->symbol);
    }
}

// Reports the error and rewrites the range in place as the integer range with both bounds 0, so
// that later checks find constant bounds and do not trip over the same choice again. Whoever
// shares the range object sees the change too.
static void replace_dynamic_range(Parser& p, range_t* r) {
    report_error(p.lexer.position(), "C0101 : Choice ranges must have constant bounds");
    r->kind = RK_INTEGER;
    r->left = r->right = 0;
    r->left_real = r->right_real = 0;
}

// Folding comes first because it can turn bounds such as `2 + 1` into constants; only a range that
// is still RK_EXPR afterwards is dynamic. Inside the choices of an aggregate the verdict is put
// off to check_dynamic_choices, since it depends on elements not parsed yet. A null range is
// passed on as a null range.
static choice_t* range_choice(Parser& p, range_t* r) {
    choice_t* c = new_choice(CHOICE_RANGE);
    if (r) fold_range(r);
    if (r && r->kind == RK_EXPR && !p.aggregate_choices) replace_dynamic_range(p, r);
    c->range = r;
    return c;
}

// A choice range that is not static is kept only as the single choice of
// the single element of an aggregate.
static void check_dynamic_choices(Parser& p, aggregate_element_t* first) {
    // With `(1 to n => '0')` there is one element with one choice, and the dynamic range stays.
    // With `(1 to n => '0', others => '1')` first->next is set, so the loop replaces `1 to n`. An
    // empty list is not single, but the loop then has nothing to visit.
    bool single = first && !first->next && first->choices && !first->choices->next;
    if (single) return;
    for (aggregate_element_t* e = first; e; e = e->next)
        for (choice_t* c = e->choices; c; c = c->next)
            if (c->kind == CHOICE_RANGE && c->range && c->range->kind == RK_EXPR) replace_dynamic_range(p, c->range);
}

// Parses the choices of one element of an aggregate.
template <typename F>
static choice_t* aggregate_element_choices(Parser& p, F parse) {
    // A counter rather than a flag, so that an aggregate nested within a choice cannot clear the
    // state of the outer one. While it is above 0, range_choice lets dynamic ranges through, so
    // the count has to drop again before anything else parses a choice.
    ++p.aggregate_choices;
    choice_t* c = parse();
    --p.aggregate_choices;
    return c;
}

// The type is compared only when the caller knows what to expect. Aggregates pass a null expected
// type, as their own type is resolved only after the elements have been parsed.
static choice_t* expression_choice(expr_t* e, symbol_t* type, symbol_t* expected) {
    choice_t* c = new_choice(CHOICE_EXPR);
    c->expr = fold_expr(e);
    if (expected) common_type(expected, type, 1);
    return c;
}

// Accepts the kinds 1, 2, 7 to 12 and 38. parse_choice reads such a name as a discrete range
// unless an apostrophe follows, so a kind added here changes how choices are parsed.
static bool is_type_kind(const symbol_t* s) {
    if (!s) return false;
    int32_t k = s->kind;
    return k == 1 || k == 2 || (k >= 7 && k <= 12) || k == 38;
}

// The element of that name of a record type the context expects.
static symbol_t* context_record_element(int32_t name) {
    // The search starts at the head of type_context and takes the first record type that has an
    // element of this name; contexts that are not records, or lack the name, are passed over.
    for (list_cell_t* t = type_context; t; t = t->next) {
        symbol_t* record = element_base_type(t->elem);
        if (!record || record->kind != SK_RECORD_TYPE) continue;
        for (list_cell_t* e = record_elements(record); e; e = e->next)
            if (e->elem && e->elem->name == name) return e->elem;
    }
    return nullptr;
}

// Decides by the first token and, after a name or expression, by the token behind it. The expected
// type may be null, which turns off the type comparison in expression_choice. The result is one
// choice; linking it to others is the work of more_choices.
choice_t* parse_choice(Parser& p, symbol_t* expected, set_t* follow) {
    choice_t* c;
    if (p.token().code == ID_OTHERS) {
        accept(p, ID_OTHERS, follow);
        return new_choice(CHOICE_OTHERS);
    }
    // These are tokens that can carry on the choice after its first operand. The operand is parsed
    // with this wider set, while the calls that finish the choice get the plain follow set.
    follow_set f(follow, {ID_TO, ID_DOWNTO, ID_RANGE, TK_LPAREN}, {&token_sets().adding_operators});
    // A choice that names an element of the expected record type is that
    // element, whatever else the name denotes (`left` is also an attribute).
    if (p.token().code == TK_NAME && begins_named_element(p)) {
        // The name id is read before accept moves past the token. No normalising is needed on this
        // path, since the choice is already simple and its symbol is a record element.
        if (symbol_t* element = context_record_element(token_value())) {
            accept(p, TK_NAME, follow);
            c = new_choice(CHOICE_SIMPLE);
            c->symbol = element;
            return c;
        }
    }
    if (p.token().code == TK_NAME) {
        symbol_t* name = type_mark_name(p, f, 0);
        check_attribute_prefix_declared(p, name);
        // An apostrophe after a type name starts a qualified expression such as `T'(x)`, so the
        // name must not be taken for the range of the type.
        bool tick = p.token().code == TK_APOSTROPHE;
        if (name && ((is_type_kind(name) || name->kind == SK_SUBTYPE) && !tick)) {
            c = range_choice(p, discrete_range_from_name(p, name, follow));
        } else if (name && name->kind == SK_SUBPROGRAM && p.token().code != TK_LPAREN) {
            // Without an opening parenthesis a subprogram name goes the way of a range name; with
            // one it is resolved as a call further down.
            c = range_choice(p, discrete_range_from_name(p, name, follow));
        } else if (!name || name->kind == SK_UNDEFINED) {
            // The choice gets a symbol even when the name is unknown, so that code that follows
            // the symbol finds one of kind SK_UNDEFINED and not null.
            c = new_choice(CHOICE_SIMPLE);
            c->symbol = name ? name : define_symbol(ID_ANONYMOUS, SK_UNDEFINED);
        } else {
            symbol_t* type = nullptr;
            expr_t* first;
            if (tick) {
                accept(p, TK_APOSTROPHE, f);
                first = qualified_expression(p, name, &type, f);
            } else {
                // A call is resolved before name_part, because what follows the name then applies
                // to the result of the call.
                symbol_t* n = name;
                if (n->kind == SK_SUBPROGRAM) n = resolve_call(p, nullptr, n, f);
                n = name_part(p, n, f);
                first = leaf_expr(n);
                type = ident_type(n);
            }
            // The name has already been consumed, so the expression is continued from it as the
            // left operand. For `n + 1 to 7`, first is `n`, adding_chain makes `n + 1`, and the
            // `to` then turns that into the left bound of a range.
            expr_t* e = adding_chain(p, first, type, &type, f);
            if (begins_relation_operator(p)) e = relation_after(p, e, type, &type, f);
            if (p.token().code == ID_TO || p.token().code == ID_DOWNTO)
                c = range_choice(p, range_from_left_bound(p, e, type, follow));
            else
                c = expression_choice(e, type, expected);
        }
    } else if (set_member(&token_sets().first_expression, p.token().code)) {
        // The same ending as for names, but with the whole operand parsed at once: in `3 downto 0`
        // the expression is `3`, and `downto` makes it a left bound.
        symbol_t* type = nullptr;
        expr_t* e = parse_simple_expression(p, &type, f);
        // A relation as a choice, as over BOOLEAN: `when c = "ab" =>`.
        if (begins_relation_operator(p)) e = relation_after(p, e, type, &type, f);
        if (p.token().code == ID_TO || p.token().code == ID_DOWNTO)
            c = range_choice(p, range_from_left_bound(p, e, type, follow));
        else
            c = expression_choice(e, type, expected);
    } else {
        c = range_choice(p, discrete_range(p, follow));
    }
    // Has to run after the branches have joined, since a leaf expression or a range attribute can
    // come out of more than one of them.
    normalise(c);
    return c;
}

// Takes a first choice that is already parsed or was built by hand, hence the normalise call here.
// It must not be null. The list is linked in source order and first remains its head.
choice_t* more_choices(Parser& p, choice_t* first, symbol_t* expected, set_t* follow) {
    normalise(first);
    choice_t* last = first;
    follow_set f(follow, {TK_BAR});
    while (p.token().code == TK_BAR) {
        // The error does not stop the loop: the remaining choices are still parsed and linked, so
        // the tokens up to the arrow are consumed as usual.
        if (last->kind == CHOICE_OTHERS || first->kind == CHOICE_OTHERS)
            report_error(p.lexer.position(), "C0100 : Choices with others can have only that one choice");
        accept(p, TK_BAR, f);
        last->next = parse_choice(p, expected, f);
        last = last->next;
    }
    last->next = nullptr;
    return first;
}

// TK_BAR joins the follow set for the first choice, because more_choices has to find the bar as
// the next token.
choice_t* parse_choices(Parser& p, symbol_t* expected, set_t* follow) {
    follow_set f(follow, {TK_BAR});
    return more_choices(p, parse_choice(p, expected, f), expected, follow);
}

// ---- element associations ----

symbol_t* record_element_type(choice_t* c) {
    // Only the first choice is looked at. Others, ranges and expressions give null, as does a name
    // that no expected record type has; element_value then falls back to the array element type.
    if (!c || c->kind != CHOICE_SIMPLE || !c->symbol) return nullptr;
    symbol_t* element = context_record_element(c->symbol->name);
    return element ? ident_type(element) : nullptr;
}

// `=>` and the element expression, typed by a named record element or by
// the element type of the expected array type.
static symbol_t* element_value(Parser& p, aggregate_element_t* element, set_t* follow) {
    accept(p, TK_ARROW, follow);
    symbol_t* context = record_element_type(element->choices);
    if (!context) context = array_element_context();
    symbol_t* type = nullptr;
    {
        // The braces confine the pushed context to this one value, so the next element does not
        // inherit it.
        element_type_context pushed(context);
        element->expr = parse_expression(p, &type, follow);
    }
    element->type = type;
    return type;
}

// Used when an expression was parsed before it was known whether it is a value or a choice; the
// next token decides. Null is returned for a positional value, and the caller then has to set the
// element's type, as the type of first is not passed in.
symbol_t* element_after_first(Parser& p, expr_t* first, aggregate_element_t* element, set_t* follow) {
    if (p.token().code != TK_BAR && p.token().code != TK_ARROW) {
        // For `(0 to 3 => x)` first is `0` and the current token is `to`. The type of that bound
        // is not known here, so error_type is passed in its place.
        if (p.token().code == ID_TO || p.token().code == ID_DOWNTO) {
            follow_set f(follow, {TK_BAR, TK_ARROW});
            element->choices = aggregate_element_choices(p, [&] {
                return more_choices(p, range_choice(p, range_from_left_bound(p, first, error_type, f)), nullptr, f);
            });
            return element_value(p, element, follow);
        }
        element->expr = first;
        return nullptr;
    }
    choice_t* c;
    // An operator or a minus sign means that the leaf alone would be the wrong value, so the whole
    // expression is kept.
    if (first && (first->op != 0 || first->negated)) {
        c = new_choice(CHOICE_EXPR);
        c->expr = first;
    } else {
        symbol_t* s = first ? first->leaf : nullptr;
        if (!s || s->kind == SK_UNDEFINED) {
            c = new_choice(CHOICE_SIMPLE);
            c->symbol = placeholder_constant;
        } else if (s->kind == SK_SUBTYPE) {
            // The constraint is copied into a new range because replace_dynamic_range may later
            // overwrite the choice's range, which must not alter the subtype itself. A subtype
            // without a constraint leaves the range as new_range made it.
            c = new_choice(CHOICE_RANGE);
            c->range = new_range();
            if (range_t* r = subtype_constraint(s)) *c->range = *r;
        } else {
            c = new_choice(CHOICE_SIMPLE);
            c->symbol = s;
        }
    }
    {
        follow_set f(follow, {TK_ARROW});
        element->choices = aggregate_element_choices(p, [&] { return more_choices(p, c, nullptr, f); });
    }
    return element_value(p, element, follow);
}

// An element that does not plainly begin with a name and an arrow is read as an expression first,
// and element_after_first then sorts out what it was. The position counts from 0 and matters only
// for that case, where it selects the expected type.
symbol_t* element_association(Parser& p, aggregate_element_t* element, int32_t position, set_t* follow) {
    if (!begins_named_element(p)) {
        follow_set f(follow, {TK_ARROW, TK_BAR, ID_TO, ID_DOWNTO});
        symbol_t* type = nullptr;
        expr_t* e;
        {
            element_type_context context(positional_element_context(position));
            e = parse_expression(p, &type, f);
        }
        // In `(5, 6)` the comma after `5` makes it a value and the type found here is stored; in
        // `(5 => 6)` the arrow makes it a choice and the type is that of `6`.
        symbol_t* t = element_after_first(p, e, element, follow);
        if (!t) element->type = type;
        return t ? t : type;
    }
    {
        follow_set f(follow, {TK_ARROW});
        element->choices = aggregate_element_choices(p, [&] { return parse_choices(p, nullptr, f); });
    }
    return element_value(p, element, follow);
}

// ---- aggregates ----

// The widest of the element types while each is compatible with it: the
// element type of an array aggregate whose elements are typed alike, such
// as INTEGER and the result of `m + 1`.
class compatible_elements {
public:
    explicit compatible_elements(symbol_t* first) : best_(first) {}
    void add(symbol_t* type) {
        // One misfit settles the matter for good; later types cannot make the set compatible
        // again.
        if (!compatible_) return;
        // Each type is compared with the widest so far, not with the first. If sizes 4 and then 8
        // are added and fit, the second becomes best_; a later type of size 4 that fits leaves it
        // there.
        if (!type_compatible(type, best_))
            compatible_ = false;
        else if (array_size(type) > array_size(best_))
            best_ = type;
    }
    // Null after a misfit, which finish_aggregate takes as having no hint.
    symbol_t* type() const { return compatible_ ? best_ : nullptr; }

private:
    symbol_t* best_;
    bool compatible_ = true;
};

// `fallback`: a hint tried when `hint` resolves nothing.
static symbol_t* finish_aggregate(Parser& p, aggregate_element_t* first, symbol_t* hint, symbol_t* fallback = nullptr) {
    // Has to come before the form check and the resolving, so that these see the final choices.
    check_dynamic_choices(p, first);
    symbol_t* aggregate = new_symbol(SK_AGGREGATE);
    set_aggregate_elements(aggregate, first);
    if (check_aggregate_form(first)) {
        // The matching descends into element types as deep as this
        // aggregate is nested in enclosing ones (0 for the outermost).
        int32_t saved_nesting = aggregate_nesting_depth;
        // The callers raise the depth before they get here and lower it afterwards. In `((1, 2),
        // (3, 4))` each inner aggregate finishes at depth 2 and gets 1, the outer one finishes at
        // depth 1 and gets 0.
        aggregate_nesting_depth = p.aggregate_depth > 0 ? p.aggregate_depth - 1 : 0;
        symbol_t* t = resolve_aggregate(hint, first);
        if (!t && fallback && fallback != hint) t = resolve_aggregate(fallback, first);
        // The nesting depth is a global, so it goes back to its old value before an enclosing
        // aggregate is resolved.
        aggregate_nesting_depth = saved_nesting;
        if (!t) {
            report_error(p.lexer.position(), "C0098 : Couldn't resolve aggregate type");
            t = error_type;
        }
        set_aggregate_type(aggregate, t);
        // Skipped for error_type, as the failure has been reported already.
        if (t != error_type) check_array_aggregate(aggregate);
    } else {
        report_error(p.lexer.position(), "C0099 : Improper aggregate");
        set_aggregate_type(aggregate, error_type);
    }
    return aggregate;
}

// Starts behind the opening parenthesis, which the caller has accepted, and consumes the closing
// one.
symbol_t* parse_aggregate(Parser& p, set_t* follow) {
    ++p.aggregate_depth;
    follow_set f(follow, {TK_COMMA, TK_RPAREN});
    aggregate_element_t* first = new_element();
    aggregate_element_t* last = first;
    symbol_t* first_type = element_association(p, first, 0, f);
    bool same = true;
    compatible_elements compatible(first_type);
    for (int32_t position = 1; p.token().code == TK_COMMA; ++position) {
        accept(p, TK_COMMA, f);
        aggregate_element_t* e = new_element();
        last->next = e;
        last = e;
        symbol_t* type = element_association(p, e, position, f);
        // `same` asks for equal type marks and is stricter than `compatible`. Elements of alike
        // but not equal types clear it, and the widest type then serves as the fallback hint.
        if (!same_type_mark(type, first_type)) same = false;
        compatible.add(type);
    }
    accept(p, TK_RPAREN, follow);
    // The fallback only for elements that are all well typed: an element
    // that is no value (a label) leaves the aggregate unresolved.
    bool typed = true;
    for (aggregate_element_t* e = first; e; e = e->next)
        if (!e->type || e->type == error_type) typed = false;
    symbol_t* aggregate = finish_aggregate(p, first, same ? first_type : nullptr, typed ? compatible.type() : nullptr);
    --p.aggregate_depth;
    return aggregate;
}

// For a caller that met the comma, bar, arrow or range word only after parsing the first
// expression. The widest compatible type is the main hint here, not a fallback.
symbol_t* aggregate_after_first(Parser& p, symbol_t* first_type, expr_t* first_expr, set_t* follow) {
    ++p.aggregate_depth;
    follow_set f(follow, {TK_COMMA, TK_RPAREN});
    aggregate_element_t* first = new_element();
    aggregate_element_t* last = first;
    symbol_t* t = element_after_first(p, first_expr, first, f);
    // Null means that the first expression was itself the value, so its type comes from the
    // caller.
    if (!t) {
        t = first_type;
        first->type = first_type;
    }
    compatible_elements compatible(t);
    for (int32_t position = 1; p.token().code == TK_COMMA; ++position) {
        accept(p, TK_COMMA, f);
        aggregate_element_t* e = new_element();
        last->next = e;
        last = e;
        compatible.add(element_association(p, e, position, f));
    }
    accept(p, TK_RPAREN, follow);
    symbol_t* aggregate = finish_aggregate(p, first, compatible.type());
    --p.aggregate_depth;
    return aggregate;
}

// A positional element has no choices and fails the test, as does one with two, like `a | b => x`.
// An empty list gives false.
bool names_record_elements(const aggregate_element_t* elements) {
    for (const aggregate_element_t* a = elements; a; a = a->next) {
        const choice_t* c = a->choices;
        if (!c || c->next || c->kind != CHOICE_SIMPLE || !c->symbol) return false;
    }
    return elements != nullptr;
}

// Accepts the opening parenthesis itself, unlike parse_aggregate. For each element a nameless
// record element with the same type is made as well, so that aggregate_type can work out a type
// when no known one matches.
symbol_t* target_aggregate(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_COMMA, TK_RPAREN});
    accept(p, TK_LPAREN, f);
    aggregate_element_t* first = nullptr;
    aggregate_element_t** tail = &first;
    list_cell_t* targets = nullptr;
    int32_t count = 0;
    bool same = true;
    symbol_t* first_type = nullptr;
    for (;;) {
        aggregate_element_t* e = new_element();
        *tail = e;
        // Tail points at the link to fill next, so the first element needs no special case.
        tail = &e->next;
        symbol_t* t = element_association(p, e, count, f);
        symbol_t* target = new_symbol(SK_RECORD_ELEMENT);
        set_object_type(target, t);
        targets = new_list_cell(target, targets);
        if (count == 0)
            first_type = t;
        else if (!same_type_mark(t, first_type))
            same = false;
        ++count;
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, f);
    }
    accept(p, TK_RPAREN, follow);
    check_dynamic_choices(p, first);
    symbol_t* aggregate = new_symbol(SK_AGGREGATE);
    set_aggregate_elements(aggregate, first);
    symbol_t* t = nullptr;
    bool named_elements = false;
    if (check_aggregate_form(first)) {
        t = resolve_aggregate(same ? first_type : nullptr, first);
        if (!t) {
            t = aggregate_type(same ? 1 : 0, targets, count);
            // Set only when the type came from aggregate_type, which knows the elements by their
            // types alone and so cannot confirm the names used as choices.
            named_elements = t && t->kind == SK_RECORD_TYPE && names_record_elements(first);
        }
    } else {
        report_error(p.lexer.position(), "C0099 : Improper aggregate");
        t = error_type;
    }
    if (!t) {
        report_error(p.lexer.position(), "C0098 : Couldn't resolve aggregate type");
        t = error_type;
    } else if (named_elements) {
        // Choices that name record elements are checked once the value
        // gives the record type.
    } else if (t != error_type && !check_aggregate_target(t, first)) {
        report_error(p.lexer.position(), "C0099 : Improper aggregate for a target");
    }
    set_aggregate_type(aggregate, t);
    return aggregate;
}

// ---- allocators ----

symbol_t* parse_allocator(Parser& p, set_t* follow) {
    // Handles `new T'(value)` and `new T` with or without a constraint. Both store the allocated
    // type first; the end of the function then wraps it in an access type where needed.
    symbol_t* allocator = define_symbol(ID_ANONYMOUS, SK_ALLOCATOR);
    follow_set f(follow, {TK_APOSTROPHE, TK_LPAREN, ID_RANGE});
    accept(p, ID_NEW, f);
    symbol_t* mark = type_mark(p, f);
    bool initialised = false;
    if (p.token().code == TK_APOSTROPHE) {
        // The peek has to come before peeked(1) is read. An apostrophe without a parenthesis
        // behind it is left unconsumed.
        p.lexer.peek(1);
        if (p.lexer.peeked(1).code == TK_LPAREN) {
            accept(p, TK_APOSTROPHE, f);
            // Makes the type mark the expected type, so that an aggregate in the parentheses can
            // resolve to it. The pop below must be reached on each path out of this part.
            push_type_context(mark);
            follow_set g(follow, {TK_RPAREN, TK_COMMA, TK_ARROW, TK_BAR, ID_TO, ID_DOWNTO});
            accept(p, TK_LPAREN, g);
            symbol_t* type = nullptr;
            expr_t* value;
            // `others` or a token followed by an arrow, as in `T'(a => 1)`, can only begin an
            // aggregate. Otherwise one expression is read and the token after it decides: `T'(1,
            // 2)` shows a comma after the `1`.
            if (p.token().code == ID_OTHERS || (p.lexer.peek(1), p.lexer.peeked(1).code == TK_ARROW)) {
                symbol_t* a = parse_aggregate(p, follow);
                value = leaf_expr(a);
                type = ident_type(a);
            } else {
                value = parse_expression(p, &type, g);
                if (p.token().code == TK_COMMA || p.token().code == TK_ARROW || p.token().code == TK_BAR || p.token().code == ID_TO ||
                    p.token().code == ID_DOWNTO) {
                    symbol_t* a = aggregate_after_first(p, type, value, follow);
                    value = leaf_expr(a);
                    type = ident_type(a);
                } else {
                    // Only a lone expression leaves the closing parenthesis here; the aggregate
                    // parsers consume it themselves.
                    accept(p, TK_RPAREN, follow);
                }
            }
            pop_type_context();
            set_object_default(allocator, value);
            // A value of another type is reported once here; the allocator
            // then designates the type mark, so the assignment that uses it
            // does not report the same fault again.
            set_object_type(allocator, match_types(type, mark, 1) == error_type ? mark : type);
            initialised = true;
        }
    }
    if (!initialised) set_object_type(allocator, constrain_type_mark(p, mark, follow));
    symbol_t* allocated = object_type(allocator);
    symbol_t* access = strip_subtypes(allocated);
    if (!access || access->kind != SK_ACCESS_TYPE) {
        symbol_t* a = define_symbol(ID_ANONYMOUS, SK_ACCESS_TYPE);
        set_access_designated(a, allocated);
        set_object_type(allocator, a);
    }
    // An initial value brings its own bounds, so only an allocator without one needs a constrained
    // type.
    if (!initialised && has_unconstrained_part(allocated)) report_error(p.lexer.position(), "C0102 : Array allocator type must be constrained");
    return allocator;
}

