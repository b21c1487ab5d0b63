// Interface lists, association lists, attribute declarations and
// specifications, and alias declarations.
#include "interfaces.h"

#include <string>
#include <vector>

#include "aggregates.h"
#include "attributes.h"
#include "call_resolution.h"
#include "calls.h"
#include "entities.h"
#include "expressions.h"
#include "folding.h"
#include "ident_table.h"
#include "lexer.h"
#include "lookup.h"
#include "messages.h"
#include "names.h"
#include "object_declarations.h"
#include "object_header.h"
#include "object_names.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "static_values.h"
#include "subprograms.h"
#include "token_sets.h"
#include "types.h"

// A constant, generic or enumeration literal as the actual of a call.
static bool static_actual_name(const symbol_t* actual) {
    return actual && (actual->kind == SK_CONSTANT || actual->kind == SK_GENERIC || actual->kind == SK_ENUM_LITERAL);
}

// A generic's default: a static expression, an aggregate of static values
// (a record aggregate too), a call of a pure function on such values, or a
// constant whose value, known only when the design runs, is given by such
// an expression. Operators over these are static when their operands are.
static bool static_default(expr_t* x) {
    if (is_static_expr(x)) return true;
    if (!x) return false;
    if (x->op != 0) return (!x->left || static_default(x->left)) && (!x->right || static_default(x->right));
    if (!x->leaf) return false;
    symbol_t* s = x->leaf;
    if (s->kind == SK_CALL) return is_pure_call_over(s, static_default, static_actual_name);
    if (s->kind == SK_AGGREGATE) {
        for (auto* element = aggregate_elements(s); element; element = element->next)
            if (!static_default(element->expr)) return false;
        return true;
    }
    if (s->kind == SK_VARIABLE && (s->flags & SF_READ_ONLY)) return static_default(object_default(s));
    return is_uncompleted_deferred_constant(s);
}

// ---- interface lists ----

static int32_t read_mode(Parser& p, set_t* follow) {
    int32_t mode = 1;
    switch (p.token().code) {
    case ID_IN: mode = 1; break;
    case ID_OUT: mode = 2; break;
    case ID_INOUT: mode = 3; break;
    case ID_BUFFER: mode = 4; break;
    case ID_LINKAGE: mode = 5; break;
    default: return 1;
    }
    accept(p, p.token().code, follow);
    return mode;
}

// The identifiers of one declaration, defined as `kind`, in source order.
static list_cell_t* declared_identifiers(Parser& p, int32_t kind, set_t* follow) {
    list_cell_t* first = nullptr;
    list_cell_t** tail = &first;
    follow_set f(follow, {TK_COMMA});
    for (;;) {
        int32_t id = accept_name(p, f);
        if (id >= 0) {
            *tail = new_list_cell(define_symbol(id, kind), nullptr);
            tail = &(*tail)->next;
        }
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, f);
    }
    return first;
}

static list_cell_t* interface_file_declaration(Parser& p, set_t* follow) {
    accept(p, ID_FILE, follow);
    list_cell_t* ids = declared_identifiers(p, SK_FILE_OBJECT, follow);
    accept(p, TK_COLON, follow);
    symbol_t* t = subtype_indication(p, follow);
    for (list_cell_t* c = ids; c; c = c->next) {
        set_file_name_expr(c->elem, nullptr);
        set_file_object_type(c->elem, t);
        c->elem->flags = (c->elem->flags & ~0xFu) | 1 | SF_FROM_UNCONSTRAINED;
    }
    return ids;
}

static list_cell_t* interface_object_declaration(Parser& p, int32_t default_kind, set_t* follow) {
    int32_t kind = default_kind;
    bool class_written = false;
    switch (p.token().code) {
    case ID_CONSTANT: kind = SK_GENERIC; class_written = true; break;
    case ID_SIGNAL: kind = SK_SIGNAL; class_written = true; break;
    case ID_VARIABLE: kind = SK_VARIABLE; class_written = true; break;
    default: break;
    }
    if (class_written) accept(p, p.token().code, follow);
    list_cell_t* ids = declared_identifiers(p, kind, follow);
    accept(p, TK_COLON, follow);
    int32_t mode = read_mode(p, follow);
    if (kind == SK_GENERIC && mode != 1) {
        report_error(p.lexer.position(), "C0081 : Constant interface mode must be mode in");
        mode = 1;
    }
    symbol_t* t;
    {
        follow_set f(follow, {ID_BUS, TK_ASSIGN});
        t = subtype_indication(p, f);
    }
    uint32_t signal_kind = 0;
    if (p.token().code == ID_BUS) {
        if (class_written && kind != SK_SIGNAL)
            report_error(p.lexer.position(), "C0082 : Only signal interfaces can be of the bus kind");
        else
            kind = SK_SIGNAL;
        accept(p, ID_BUS, follow);
        signal_kind = 1;  // a guarded port, as a signal declared bus
    }
    expr_t* x = nullptr;
    if (p.token().code == TK_ASSIGN) {
        push_type_context(t);
        accept(p, TK_ASSIGN, follow);
        symbol_t* e = nullptr;
        x = parse_expression(p, &e, follow);
        common_type(t, e, 1);
        pop_type_context();
    }
    for (list_cell_t* c = ids; c; c = c->next) {
        symbol_t* s = c->elem;
        s->kind = kind;
        s->payload = nullptr;
        alloc_payload(s);
        s->flags = (s->flags & ~0xFu) | (uint32_t)mode | SF_FROM_UNCONSTRAINED | signal_kind << 4;
        if (kind == SK_GENERIC) {
            value_payload(s)->type = t;
            value_payload(s)->default_expr = x;
        } else {
            set_object_type(s, t);
            set_object_default(s, x);
        }
    }
    if (kind == SK_GENERIC && x && !static_default(x))
        report_error(p.lexer.position(), "C0083 : Default expressions for constants must be a constant");
    return ids;
}

list_cell_t* interface_list(Parser& p, int32_t default_kind, set_t* follow) {
    list_cell_t* first = nullptr;
    list_cell_t** tail = &first;
    follow_set f(follow, {TK_SEMICOLON});
    for (;;) {
        list_cell_t* ids = vhdl93 && p.token().code == ID_FILE ? interface_file_declaration(p, f)
                                                             : interface_object_declaration(p, default_kind, f);
        *tail = ids;
        while (*tail) tail = &(*tail)->next;
        if (p.token().code != TK_SEMICOLON) break;
        accept(p, TK_SEMICOLON, f);
    }
    return first;
}

// ---- association lists ----

static symbol_t* placeholder_named(Parser& p, int32_t id) {
    if (!p.formal_name_placeholder) {
        p.formal_name_placeholder = new_symbol_node();
        p.formal_name_placeholder->kind = SK_UNDEFINED;
        p.formal_name_placeholder->name = ID_ANONYMOUS;
    }
    p.formal_name_placeholder->name = id;
    return p.formal_name_placeholder;
}

static bool is_logical_operator(int32_t code) {
    return code == ID_AND || code == ID_OR || code == ID_NAND || code == ID_NOR || code == ID_XOR || code == ID_XNOR;
}

// Folds the sign wrappers of a tree into the negation flags of their
// operands.
static expr_t* unwrap_signs(expr_t* e) {
    while (e && e->op == OP_WRAPPER && e->left) {
        e->left->negated = (e->left->negated + e->negated) % 2;
        e = e->left;
    }
    return e;
}

static void set_actual(symbol_t* a, int32_t form, expr_t* e, symbol_t* name, symbol_t* type) {
    a->payload[ASSOC_FORM] = form;
    set_word(a, ASSOC_EXPR, e);
    set_word(a, ASSOC_NAME, name);
    set_word(a, ASSOC_TYPE, type);
}

// An expression actual: a name when it is a plain leaf of a named or name
// symbol, else an expression.
static void expression_actual(Parser& p, symbol_t* a, set_t* follow) {
    symbol_t* t = nullptr;
    expr_t* e;
    {
        follow_set f(follow, {ID_AND, ID_OR, ID_NAND, ID_NOR, ID_XOR, ID_XNOR, TK_STRING});
        e = unwrap_signs(parse_relation(p, &t, f));
    }
    if (is_logical_operator(p.token().code)) {
        symbol_t* type = nullptr;
        e = logical_operations(p, e, t, &type, follow);
        set_actual(a, FORM_EXPR, e, nullptr, type ? type : t);
        return;
    }
    if (e && e->op == 0 && !e->negated && e->leaf) {
        symbol_t* s = e->leaf;
        int32_t k = s->kind;
        if (s->name != ID_ANONYMOUS || k == SK_SLICE_NAME || k == SK_INDEXED_NAME || k == SK_ATTRIBUTE_NAME ||
            k == SK_CONSTANT || k == SK_GENERIC || k == SK_SIGNAL || k == SK_SELECTED_NAME) {
            set_actual(a, FORM_NAME, nullptr, s, t);
            return;
        }
    }
    set_actual(a, FORM_EXPR, e, nullptr, t);
}

static void open_actual(Parser& p, symbol_t* a, set_t* follow) {
    accept(p, ID_OPEN, follow);
    set_actual(a, FORM_OPEN, nullptr, nullptr, nullptr);
}

static symbol_t* formal_named(list_cell_t* formals, int32_t name);
static symbol_t* call_formal_named(Parser& p, int32_t name, const symbol_t* formal_part);

// Whether the name at the current token is the formal part of an
// individual association: a formal's name, its indexes, slices and
// selected elements, then `=>`. Such a formal is named in the formal part
// also when a visible declaration (the unit `ps` of TIME) has its name.
static bool formal_part_ahead(Parser& p) {
    if (p.token().code != TK_NAME || !call_formal_named(p, token_value(), nullptr)) return false;
    int32_t k = 1;
    for (;;) {
        p.lexer.peek(k);
        int32_t code = p.lexer.peeked(k).code;
        if (code == TK_DOT) {
            k += 2;
        } else if (code == TK_LPAREN) {
            for (int32_t depth = 1; depth > 0;) {
                if (++k >= LOOKAHEAD_SIZE) return false;
                p.lexer.peek(k);
                code = p.lexer.peeked(k).code;
                if (code == TK_LPAREN) ++depth;
                if (code == TK_RPAREN) --depth;
                if (code == TK_SEMICOLON) return false;
            }
            ++k;
        } else {
            return k > 1 && code == TK_ARROW;
        }
        if (k >= LOOKAHEAD_SIZE) return false;
    }
}

static void formal_or_actual_part(Parser& p, symbol_t* a, set_t* follow) {
    if (p.token().code != TK_NAME || (lookup_name(token_value()) && !formal_part_ahead(p))) {
        if (set_member(&token_sets().first_expression, p.token().code))
            expression_actual(p, a, follow);
        else if (p.token().code == ID_OPEN)
            open_actual(p, a, follow);
        else
            syntax_error(p, follow, EXPECTING, TK_NAME);
        return;
    }
    int32_t id = token_value();
    p.last_name_id = id;
    {
        follow_set f(follow, {TK_LPAREN, TK_DOT, TK_APOSTROPHE});
        accept(p, TK_NAME, f);
    }
    symbol_t* placeholder = placeholder_named(p, id);
    symbol_t* name = name_part(p, placeholder, follow);
    set_actual(a, FORM_NAME, nullptr, name, error_type);
    if (p.undefined_names_allowed) p.pending_undefined_name = placeholder;
}

static void actual_part(Parser& p, symbol_t* a, set_t* follow) {
    if (p.token().code == ID_OPEN)
        open_actual(p, a, follow);
    else if (set_member(&token_sets().first_expression, p.token().code))
        expression_actual(p, a, follow);
    else
        syntax_error(p, follow, EXPECTING, TK_NAME);
}

static word_t* formal_record(int32_t has_conversion, int32_t name, symbol_t* conversion) {
    auto* r = static_cast<word_t*>(alloc_mem(4 * sizeof(word_t)));
    r[1] = has_conversion;
    r[2] = name;
    r[3] = reinterpret_cast<word_t>(conversion);
    return r;
}

static symbol_t* formal_named(list_cell_t* formals, int32_t name) {
    for (list_cell_t* c = formals; c; c = c->next)
        if (c->elem && c->elem->name == name) return c->elem;
    return nullptr;
}

// Whether a formal's type has the parts a formal part names: an array for
// an element or a slice, a record for a selected element.
static bool formal_part_fits(symbol_t* formal, const symbol_t* formal_part) {
    if (!formal_part) return true;
    symbol_t* t = strip_subtypes(ident_type(formal));
    if (!t) return false;
    switch (formal_part->kind) {
    case SK_INDEXED_NAME: case SK_SLICE_NAME: return t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY;
    case SK_SELECTED_NAME: return t->kind == SK_RECORD_TYPE;
    default: return true;
    }
}

// The formal of that name among the association's formals or, when the
// formal part names parts that formal lacks (or no such formal exists),
// among the formals of the call's other overloads.
static symbol_t* call_formal_named(Parser& p, int32_t name, const symbol_t* formal_part) {
    symbol_t* own = formal_named(p.association_formals, name);
    if (own && formal_part_fits(own, formal_part)) return own;
    for (list_cell_t* c = p.association_overloads; c; c = c->next) {
        symbol_t* other = c->elem ? formal_named(subprogram_params(c->elem), name) : nullptr;
        if (other && formal_part_fits(other, formal_part)) return other;
    }
    return own;
}

// An actual is parsed under its formal's type; the untyped VALUE of the
// implicit READ and WRITE takes the element type of the file they are given.
static void push_context_of(Parser& p, symbol_t* formal) {
    bool untyped = !formal || !parameter_type(formal);
    push_type_context(untyped && p.association_file_element ? p.association_file_element
                                                          : formal ? ident_type(formal) : nullptr);
}

// The element of a record type that a selected formal names, or null.
static symbol_t* selected_element(symbol_t* formal, symbol_t* record_type) {
    symbol_t* record = strip_subtypes(record_type);
    if (!formal || formal->kind != SK_SELECTED_NAME || !record || record->kind != SK_RECORD_TYPE) return nullptr;
    for (list_cell_t* e = record_elements(record); e; e = e->next)
        if (e->elem && e->elem->name == selected_suffix(formal)) return e->elem;
    return nullptr;
}

// A choice record of the individual association of one sub-element.
static choice_t* sub_element_choice(Parser& p, symbol_t* formal, symbol_t* base_type) {
    auto* c = static_cast<choice_t*>(alloc_mem(sizeof(choice_t)));
    if (symbol_t* element = selected_element(formal, base_type)) {
        c->kind = CHOICE_SIMPLE;
        c->symbol = element;
    } else if (formal->kind == SK_INDEXED_NAME) {
        c->kind = CHOICE_EXPR;
        index_cell_t* index = indexed_indexes(formal);
        c->expr = index ? index->expr : nullptr;
    } else if (formal->kind == SK_SLICE_NAME) {
        c->kind = CHOICE_RANGE;
        c->range = slice_range(formal);
    } else {
        fatal_error(p.lexer.position(), "C0034 : Internal error: individual_association");
    }
    return c;
}

// Whether two index expressions of element associations name one index.
static bool same_index(expr_t* a, expr_t* b) {
    if (a == b) return true;
    return a && b && is_locally_static(a) && is_locally_static(b) && static_value(a) == static_value(b);
}

// Whether two level choices name one part: the same index, or the same
// record element.
static bool same_part(const choice_t* a, const choice_t* b) {
    if (a->kind != b->kind) return false;
    if (a->kind == CHOICE_SIMPLE) return a->symbol == b->symbol;
    return a->kind == CHOICE_EXPR && same_index(a->expr, b->expr);
}

static choice_t* index_choice(expr_t* index) {
    auto* c = static_cast<choice_t*>(alloc_mem(sizeof(choice_t)));
    c->kind = CHOICE_EXPR;
    c->expr = index;
    return c;
}

// Places a cell in the aggregates of the levels that hold it (each level
// keyed by one part, an index or a record element, from `levels` up to
// `stop`), made as they are first needed; the cell keeps its own choice in
// the innermost.
static void place_in_levels(aggregate_element_t** cells, choice_t* levels, choice_t* stop, aggregate_element_t* leaf) {
    if (levels == stop) {
        leaf->next = *cells;
        *cells = leaf;
        return;
    }
    aggregate_element_t* level = *cells;
    while (level && !(level->expr && level->expr->op == 0 && level->expr->leaf &&
                      level->expr->leaf->kind == SK_AGGREGATE && same_part(level->choices, levels)))
        level = level->next;
    if (!level) {
        level = static_cast<aggregate_element_t*>(alloc_mem(sizeof(aggregate_element_t)));
        level->choices = static_cast<choice_t*>(alloc_mem(sizeof(choice_t)));
        *level->choices = *levels;
        level->choices->next = nullptr;
        level->expr = leaf_expr(new_symbol(SK_AGGREGATE));
        level->next = *cells;
        *cells = level;
    }
    symbol_t* inner = level->expr->leaf;
    aggregate_element_t* inner_cells = aggregate_elements(inner);
    place_in_levels(&inner_cells, levels->next, stop, leaf);
    set_aggregate_elements(inner, inner_cells);
}

// Places the cell of an element of a formal of several dimensions
// (`P(1, 2) => v`) as a nested aggregate names it: the cells of one level
// are keyed by one index, each holding an aggregate of the next level's
// cells, the last level the actual itself.
static void place_element(aggregate_element_t** cells, index_cell_t* index, aggregate_element_t* leaf) {
    choice_t* levels = nullptr;
    choice_t** tail = &levels;
    for (index_cell_t* i = index; i->next; i = i->next) {
        *tail = index_choice(i->expr);
        tail = &(*tail)->next;
    }
    index_cell_t* last = index;
    while (last->next) last = last->next;
    leaf->choices->expr = last->expr;
    place_in_levels(cells, levels, nullptr, leaf);
}

// Types the aggregates that place_element made below the given depth of
// an array type, innermost first, as the nested aggregates of an array of
// several dimensions are typed: each is an array of the dimensions from
// its depth on.
static void type_levels(aggregate_element_t* cells, symbol_t* array_type, int32_t depth) {
    symbol_t* array = strip_subtypes(array_type);
    // A formal of another overload's type (not an array) leaves them untyped.
    if (!array || (array->kind != SK_CONSTRAINED_ARRAY && array->kind != SK_UNCONSTRAINED_ARRAY) ||
        depth + 1 >= array_dimensions(array))
        return;
    for (aggregate_element_t* level = cells; level; level = level->next) {
        symbol_t* inner = level->expr->leaf;
        aggregate_element_t* inner_cells = aggregate_elements(inner);
        type_levels(inner_cells, array_type, depth + 1);
        symbol_t* element = depth + 2 < array_dimensions(array) ? inner_cells->type : array_element(array);
        int32_t saved = aggregate_nesting_depth;
        aggregate_nesting_depth = depth + 1;
        symbol_t* t = redimension_array(element, array_type, inner_cells);
        aggregate_nesting_depth = saved;
        set_aggregate_type(inner, t ? t : error_type);
        level->type = t ? t : error_type;
    }
}

// The type of the part a level choice names in a value of the type: a
// record's element, or an array's element; null when it names none.
static symbol_t* part_type(symbol_t* type, const choice_t* level) {
    symbol_t* t = strip_subtypes(type);
    if (!t) return nullptr;
    if (level->kind == CHOICE_SIMPLE) return t->kind == SK_RECORD_TYPE ? ident_type(level->symbol) : nullptr;
    return t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY ? array_element(t) : nullptr;
}

// The parts, outermost first, of a formal of the type that hold the part a
// formal names inside them (`P(1)(2)` and `P(1)(1 to 2)`: the element 1;
// `R.m(0)`: the element m), each an element of one index or a record
// element, down to the formal itself; null for a part of the formal itself
// or any other name. `*holder` becomes the type of the innermost of them.
static choice_t* nested_levels(symbol_t* formal, symbol_t* type, symbol_t** holder) {
    if (formal->kind != SK_INDEXED_NAME && formal->kind != SK_SLICE_NAME && formal->kind != SK_SELECTED_NAME)
        return nullptr;
    std::vector<symbol_t*> parts;
    symbol_t* n = name_prefix(formal);
    for (; n && (n->kind == SK_INDEXED_NAME || n->kind == SK_SELECTED_NAME); n = name_prefix(n)) parts.push_back(n);
    if (parts.empty() || !n || n->kind == SK_SLICE_NAME) return nullptr;
    choice_t* levels = nullptr;
    choice_t** tail = &levels;
    for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
        choice_t* level;
        if ((*p)->kind == SK_INDEXED_NAME) {
            index_cell_t* index = indexed_indexes(*p);
            if (!index || index->next) return nullptr;
            level = index_choice(index->expr);
        } else {
            symbol_t* element = selected_element(*p, type);
            if (!element) return nullptr;
            level = static_cast<choice_t*>(alloc_mem(sizeof(choice_t)));
            level->kind = CHOICE_SIMPLE;
            level->symbol = element;
        }
        type = part_type(type, level);
        if (!type) return nullptr;
        *tail = level;
        tail = &level->next;
    }
    *holder = type;
    return levels;
}

// Types the aggregates that place_in_levels made for the levels of nested
// parts: each is of the type of the part it stands for.
static void type_nested_levels(aggregate_element_t* cells, symbol_t* type) {
    for (aggregate_element_t* level = cells; level; level = level->next) {
        symbol_t* inner = level->expr && level->expr->op == 0 ? level->expr->leaf : nullptr;
        if (!inner || inner->kind != SK_AGGREGATE || aggregate_type(inner)) continue;
        symbol_t* t = part_type(type, level->choices);
        type_nested_levels(aggregate_elements(inner), t);
        set_aggregate_type(inner, t ? t : error_type);
        level->type = t ? t : error_type;
    }
}

// Whether a formal written after the first of an individual association
// names a part of that formal: an element or a slice of an array, or an
// element of a record, of the formal or of one of its parts.
static bool names_formal_part(symbol_t* formal, symbol_t* base_type) {
    // A formal of a binding indication, whose type is not known here.
    if (!strip_subtypes(base_type)) return formal->kind == SK_INDEXED_NAME || formal->kind == SK_SLICE_NAME;
    symbol_t* holder = base_type;
    nested_levels(formal, base_type, &holder);
    symbol_t* t = strip_subtypes(holder);
    if (!t) return false;
    if (formal->kind == SK_SELECTED_NAME) return selected_element(formal, holder) != nullptr;
    return (formal->kind == SK_INDEXED_NAME || formal->kind == SK_SLICE_NAME) &&
           (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY);
}

// The subtype of the unconstrained array type over the range.
static symbol_t* slice_subtype(symbol_t* array, range_t* range) {
    if (!range) return nullptr;
    symbol_t* t = define_symbol(ID_ANONYMOUS, SK_CONSTRAINED_ARRAY);
    t->flags |= SF_FROM_UNCONSTRAINED;
    set_array_unconstrained(t, array);
    symbol_t* index = new_symbol(SK_SUBTYPE);
    set_subtype_base(index, integer_type);
    set_subtype_constraint(index, range);
    set_array_dimensions(t, 1);
    set_array_element(t, array_element(array));
    set_array_indexes(t, new_list_cell(index, nullptr));
    return t;
}

// The direction of an array type's first index range; null when not known.
static expr_t* first_index_direction(symbol_t* type) {
    symbol_t* array = strip_subtypes(type);
    if (!array || array->kind != SK_CONSTRAINED_ARRAY) return nullptr;
    list_cell_t* indexes = array_indexes(array);
    symbol_t* index = indexes ? indexes->elem : nullptr;
    range_t* r = index && index->kind == SK_SUBTYPE ? subtype_constraint(index) : nullptr;
    return r ? r->direction : nullptr;
}

// The type mark of a type conversion written around a part of a formal
// (`word(res(1 downto 0)) => lo`) between array types of one form, or null
// when the type is the formal's own.
static symbol_t* part_conversion_mark(symbol_t* type, symbol_t* formal_type) {
    if (!type || !formal_type || type_compatible(type, formal_type) || !same_form_arrays(type, formal_type)) return nullptr;
    return type;
}

// The type mark when the next association is another part of the formal
// through a type conversion (`, mark ( formal`), else null.
static symbol_t* next_part_conversion(Parser& p, int32_t base_name, symbol_t* formal_type) {
    p.lexer.peek(4);
    if (p.lexer.peeked(1).code != TK_NAME || p.lexer.peeked(2).code != TK_LPAREN ||
        p.lexer.peeked(3).code != TK_NAME || p.lexer.peeked(3).value != base_name)
        return nullptr;
    symbol_t* mark = lookup_name(p.lexer.peeked(1).value);
    return mark && is_type_symbol(mark) ? part_conversion_mark(mark, formal_type) : nullptr;
}

// Associations of sub-elements of one formal: one whole-object association
// when the actuals are consecutive elements of one array object that they
// cover, else an aggregate of the parts.
static symbol_t* individual_association(Parser& p, symbol_t* a, symbol_t* formal, symbol_t* conversion, set_t* follow) {
    symbol_t* base = name_prefix(formal);
    while (base && (base->kind == SK_INDEXED_NAME || base->kind == SK_SLICE_NAME || base->kind == SK_SELECTED_NAME))
        base = name_prefix(base);
    int32_t base_name = base ? base->name : ID_ANONYMOUS;
    symbol_t* base_formal = call_formal_named(p, base_name, formal);
    symbol_t* base_type = base_formal ? ident_type(base_formal) : nullptr;
    // An element of the formal takes an actual of the element type; a
    // slice one of the formal's type.
    symbol_t* context = base_type;
    symbol_t* array = strip_subtypes(base_type);
    if (formal->kind == SK_INDEXED_NAME && array &&
        (array->kind == SK_CONSTRAINED_ARRAY || array->kind == SK_UNCONSTRAINED_ARRAY))
        context = array_element(array);
    const bool record = array && array->kind == SK_RECORD_TYPE;
    // A type conversion written around a part: its actual is of the type
    // mark, and the part stays a part of the formal.
    symbol_t* mark = conversion ? nullptr : part_conversion_mark(word(a, ASSOC_TYPE), base_type);
    bool converted = false;
    aggregate_element_t* cells = nullptr;
    symbol_t* run_prefix = nullptr;
    double offset = 0;
    expr_t* run_direction = nullptr;
    bool run = true, all_open = true, several_dimensions = false, nested = false;
    int32_t count = 0;
    for (bool first = true;; first = false) {
        auto* cell = static_cast<aggregate_element_t*>(alloc_mem(sizeof(aggregate_element_t)));
        symbol_t* holder = base_type;
        choice_t* levels = nested_levels(formal, base_type, &holder);
        cell->choices = sub_element_choice(p, formal, holder);
        // A record element takes an actual of the element's type, an
        // element of an element one of that element's type.
        if (symbol_t* element = selected_element(formal, holder)) context = ident_type(element);
        if (levels) {
            context = holder;
            symbol_t* inner = strip_subtypes(context);
            if (formal->kind == SK_INDEXED_NAME && inner &&
                (inner->kind == SK_CONSTRAINED_ARRAY || inner->kind == SK_UNCONSTRAINED_ARRAY))
                context = array_element(inner);
        }
        push_type_context(mark && formal->kind == SK_SLICE_NAME ? mark : context);
        actual_part(p, a, follow);
        pop_type_context();
        converted = converted || mark;
        int32_t form = (int32_t)a->payload[ASSOC_FORM];
        if (form != FORM_NAME) {
            cell->expr = form == FORM_OPEN ? nullptr : word<expr_t>(a, ASSOC_EXPR);
            cell->type = word(a, ASSOC_TYPE);
            run = false;
            if (form != FORM_OPEN) all_open = false;
        } else {
            all_open = false;
            symbol_t* n = word(a, ASSOC_NAME);
            choice_t* choice = cell->choices;
            symbol_t* prefix = n && (n->kind == SK_INDEXED_NAME || n->kind == SK_SLICE_NAME) ? name_prefix(n) : nullptr;
            bool continues = false;
            double this_offset = 0;
            expr_t* direction = nullptr;
            if (n && n->kind == SK_INDEXED_NAME && choice->kind == CHOICE_EXPR) {
                index_cell_t* index = indexed_indexes(n);
                if (index && index->expr && is_locally_static(index->expr) && choice->expr && is_locally_static(choice->expr)) {
                    this_offset = static_value(choice->expr) - static_value(index->expr);
                    continues = true;
                }
                if (continues) ++count;
            } else if (n && n->kind == SK_SLICE_NAME && choice->kind == CHOICE_RANGE) {
                range_t* actual = slice_range(n);
                range_t* formal_range = choice->range;
                if (actual && formal_range && actual->kind == RK_INTEGER && formal_range->kind == RK_INTEGER &&
                    actual->direction == formal_range->direction) {
                    this_offset = formal_range->left - actual->left;
                    direction = actual->direction;
                    continues = true;
                    int32_t length = actual->direction == one_expr ? actual->right - actual->left + 1
                                                                   : actual->left - actual->right + 1;
                    if (length > 0) count += length;
                }
            }
            if (!continues) {
                run = false;
            } else if (first) {
                run_prefix = prefix;
                offset = this_offset;
                run_direction = direction;
            } else if (prefix != run_prefix || this_offset != offset || direction != run_direction) {
                run = false;
            }
            cell->expr = leaf_expr(n);
            cell->type = ident_type(n);
        }
        index_cell_t* indexes = formal->kind == SK_INDEXED_NAME ? indexed_indexes(formal) : nullptr;
        if (levels) {
            nested = true;
            run = false;
            place_in_levels(&cells, levels, nullptr, cell);
        } else if (indexes && indexes->next) {
            several_dimensions = true;
            run = false;
            place_element(&cells, indexes, cell);
        } else {
            cell->next = cells;
            cells = cell;
        }
        if (conversion || p.token().code != TK_COMMA) break;
        mark = next_part_conversion(p, base_name, base_type);
        p.lexer.peek(2);
        if (!mark && (p.lexer.peeked(1).code != TK_NAME || p.lexer.peeked(1).value != base_name)) break;
        accept(p, TK_COMMA, follow);
        if (mark) {
            follow_set f(follow, {TK_ARROW, TK_LPAREN, TK_RPAREN});
            accept(p, TK_NAME, f);
            accept(p, TK_LPAREN, f);
        }
        int32_t id = token_value();
        {
            follow_set f(follow, {TK_ARROW, TK_LPAREN, TK_RPAREN});
            accept(p, TK_NAME, f);
        }
        formal = name_part(p, placeholder_named(p, id), follow);
        if (mark) accept(p, TK_RPAREN, follow);
        accept(p, TK_ARROW, follow);
        if (!names_formal_part(formal, base_type)) {
            report_error(p.lexer.position(), "C0085 : Formal designator must be a formal name or conversion function");
            formal = nullptr;
            actual_part(p, a, follow);
            break;
        }
    }
    if (!all_open) {
        symbol_t* whole_type = run_prefix ? ident_type(run_prefix) : nullptr;
        // Elements at equal distances from their indexes are the whole
        // object only when both index ranges run the same way (a formal of
        // a binding indication, whose type is not known here, takes the
        // parts).
        expr_t* formal_direction = first_index_direction(base_type);
        expr_t* whole_direction = first_index_direction(whole_type);
        bool same_direction =
            base_type && (!formal_direction || !whole_direction || formal_direction == whole_direction);
        if (run && run_prefix && same_direction && is_constrained_type(whole_type) &&
            get_length(whole_type, nullptr) == count) {
            // Through a type conversion the association holds the formal's
            // type, as for a whole formal written so.
            set_actual(a, FORM_NAME, nullptr, run_prefix, converted ? base_type : whole_type);
        } else {
            symbol_t* aggregate = new_symbol(SK_AGGREGATE);
            set_aggregate_elements(aggregate, cells);
            if (several_dimensions) type_levels(cells, base_type, 0);
            if (nested) type_nested_levels(cells, base_type);
            // A formal of a constrained type takes each part at the index
            // that names it; an unconstrained one has the bounds the parts give.
            bool formal_bounds = record || several_dimensions || is_constrained_type(base_type);
            symbol_t* t = formal_bounds ? base_type : resolve_aggregate(cells->type, cells);
            set_aggregate_type(aggregate, t ? t : error_type);
            set_actual(a, FORM_NAME, nullptr, aggregate, t ? t : error_type);
        }
    } else {
        set_actual(a, FORM_OPEN, nullptr, nullptr, nullptr);
    }
    symbol_t* whole = word(a, ASSOC_NAME);
    if (a->payload[ASSOC_FORM] == FORM_NAME && whole && whole->kind == SK_AGGREGATE && !several_dimensions && !nested) {
        aggregate_element_t* only = aggregate_elements(whole);
        if (only && !only->next) {
            expr_t* v = only->expr;
            // A slice of an unconstrained formal of mode in: the formal has the slice's bounds.
            symbol_t* slice = v && only->choices && only->choices->kind == CHOICE_RANGE && base_formal &&
                                      base_formal->kind != SK_SIGNAL && (base_formal->flags & 7) == 1 &&
                                      array && array->kind == SK_UNCONSTRAINED_ARRAY
                                  ? slice_subtype(array, only->choices->range)
                                  : nullptr;
            if (slice)
                set_actual(a, FORM_EXPR, qualified_node(slice, v), nullptr, slice);
            else if (v && (v->op != 0 || v->negated))
                set_actual(a, FORM_EXPR, v, nullptr, only->type);
            else
                set_actual(a, FORM_NAME, nullptr, v ? v->leaf : nullptr, only->type);
        }
    }
    set_word(a, ASSOC_FORMAL, formal_record(conversion ? 1 : 0, base_name, conversion));
    return a;
}

static symbol_t* association_element(Parser& p, symbol_t* positional, int declare_undefined, set_t* follow) {
    symbol_t* a = new_symbol(SK_ASSOCIATION);
    symbol_t* matched_formal = positional;
    bool reported = false;
    bool named_formal = false;
    if (p.token().code == TK_NAME) p.lexer.peek(1);
    if (p.token().code == TK_NAME && p.lexer.peeked(1).code == TK_ARROW) {
        int32_t id = token_value();
        accept(p, TK_NAME, follow);
        set_actual(a, FORM_NAME, nullptr, placeholder_named(p, id), error_type);
        if (p.association_formals) matched_formal = call_formal_named(p, id, nullptr);
        named_formal = true;
    } else if (p.token().code == TK_NAME) {
        push_context_of(p, matched_formal);
        int32_t saved_allowed = p.undefined_names_allowed;
        p.undefined_names_allowed = 1;
        p.pending_undefined_name = nullptr;
        {
            follow_set f(follow, {TK_ARROW});
            formal_or_actual_part(p, a, f);
        }
        p.undefined_names_allowed = saved_allowed;
        pop_type_context();
        // Inside the formal part of an enclosing association (the parameter
        // of a conversion function, `f(formal) => actual`) the undefined name
        // stays pending for that association to resolve or report.
        if (p.pending_undefined_name && p.token().code != TK_ARROW && !declare_undefined && !saved_allowed) {
            report_error(p.lexer.position(), format_message("C0044 : %s is an undefined identifier", ident_name(p.pending_undefined_name->name)));
            reported = true;
        }
    } else {
        push_context_of(p, matched_formal);
        follow_set f(follow, {TK_ARROW});
        formal_or_actual_part(p, a, f);
        pop_type_context();
    }
    if (p.token().code == TK_ARROW) {
        symbol_t* conversion = nullptr;
        int32_t form = (int32_t)a->payload[ASSOC_FORM];
        expr_t* e = word<expr_t>(a, ASSOC_EXPR);
        if (form == FORM_EXPR && e && e->op == 0 && e->leaf && e->leaf->kind == SK_CALL) {
            symbol_t* call = e->leaf;
            list_cell_t* actuals = call_args(call);
            if (actuals && actuals->elem && actuals->elem->payload[ASSOC_FORM] == FORM_NAME) {
                conversion = call_subprogram(call);
                a->payload[ASSOC_FORM] = FORM_NAME_OR_EXPR;
                set_assoc_conversion(a, conversion);
                set_word(a, ASSOC_NAME, word(actuals->elem, ASSOC_NAME));
                if (conversion && !subprogram_result(conversion)) report_error(p.lexer.position(), "C0221 : Conversion subprogram must return a value");
                if (actuals->next) report_error(p.lexer.position(), "C0084 : Conversion function must take only one parameter");
            }
        }
        accept(p, TK_ARROW, follow);
        form = (int32_t)a->payload[ASSOC_FORM];
        symbol_t* formal = word(a, ASSOC_NAME);
        if (form == FORM_NAME || form == FORM_NAME_OR_EXPR) {
            if (formal && (formal->kind == SK_INDEXED_NAME || formal->kind == SK_SLICE_NAME))
                return individual_association(p, a, formal, conversion, follow);
            // A parameter or port of a record type associated element by
            // element, or of an array of records by the elements of its
            // elements (`li(0).en => e`).
            if ((p.in_call_association || p.association_formals) && !conversion && formal &&
                formal->kind == SK_SELECTED_NAME && name_prefix(formal) && name_prefix(formal)->kind != SK_SELECTED_NAME) {
                symbol_t* base = name_prefix(formal);
                while (base && base->kind == SK_INDEXED_NAME) base = name_prefix(base);
                symbol_t* parameter = base ? call_formal_named(p, base->name, formal) : nullptr;
                bool element_of_element = base != name_prefix(formal) && parameter && parameter->kind == SK_SIGNAL &&
                                          names_formal_part(formal, ident_type(parameter));
                if (parameter && (p.in_call_association || parameter->kind == SK_SIGNAL) &&
                    (selected_element(formal, ident_type(parameter)) || element_of_element))
                    return individual_association(p, a, formal, conversion, follow);
            }
            symbol_t* base = formal;
            while (base && (base->kind == SK_SELECTED_NAME)) base = name_prefix(base);
            int32_t name = base ? base->name : ID_ANONYMOUS;
            set_word(a, ASSOC_FORMAL, formal_record(form == FORM_NAME_OR_EXPR ? 1 : 0, name, conversion));
            if (!named_formal && p.association_formals) matched_formal = call_formal_named(p, name, nullptr);
        } else {
            report_error(p.lexer.position(), "C0085 : Formal designator must be a formal name or conversion function");
        }
        // A type conversion written around a formal of an array type
        // (`t(formal) => actual`): the actual is of the type mark, and
        // the association holds the formal's type, of the same form.
        symbol_t* converted_formal = nullptr;
        symbol_t* mark = word(a, ASSOC_TYPE);
        if (form == FORM_NAME && !conversion && matched_formal && p.association_formals && mark && ident_type(matched_formal) &&
            !type_compatible(mark, ident_type(matched_formal)) && same_form_arrays(mark, ident_type(matched_formal)))
            converted_formal = ident_type(matched_formal);
        if (converted_formal)
            push_type_context(mark);
        else
            push_context_of(p, matched_formal);
        actual_part(p, a, follow);
        pop_type_context();
        if (converted_formal && assoc_form(a) == FORM_NAME && word(a, ASSOC_TYPE) &&
            type_compatible(word(a, ASSOC_TYPE), mark))
            set_word(a, ASSOC_TYPE, converted_formal);
    }
    symbol_t* actual = word(a, ASSOC_NAME);
    if (a->payload[ASSOC_FORM] == FORM_NAME && actual && object_of_name(actual) == p.formal_name_placeholder) {
        if (declare_undefined) {
            symbol_t* s = define_symbol(p.formal_name_placeholder->name, SK_SIGNAL);
            if (actual == p.formal_name_placeholder) {
                set_word(a, ASSOC_NAME, s);
            } else {
                symbol_t* n = actual;
                while (n && name_prefix(n) != p.formal_name_placeholder) n = name_prefix(n);
                if (n) set_name_prefix(n, s);
            }
        } else if (!p.undefined_names_allowed) {
            if (!reported)
                report_error(p.lexer.position(), format_message("C0044 : %s is an undefined identifier", ident_name(p.formal_name_placeholder->name)));
        } else {
            p.pending_undefined_name = p.formal_name_placeholder;
        }
    }
    if (a->payload[ASSOC_FORM] == FORM_EXPR) {
        expr_t* e = word<expr_t>(a, ASSOC_EXPR);
        if (e && e->op == 0 && e->leaf && e->leaf->kind == SK_CALL) {
            list_cell_t* actuals = call_args(e->leaf);
            if (actuals && !actuals->next && actuals->elem && actuals->elem->payload[ASSOC_FORM] == FORM_NAME) {
                symbol_t* o = word(actuals->elem, ASSOC_NAME);
                symbol_t* obj = o ? object_of_name(o) : nullptr;
                if ((obj && obj->kind == SK_SIGNAL) || (o && (o->kind == SK_INDEXED_NAME || o->kind == SK_SLICE_NAME)))
                    a->flags |= 0x10;
            }
        }
    }
    word_t* part = word<word_t>(a, ASSOC_FORMAL);
    if (part && part[3]) a->flags |= 0x20;
    return a;
}

list_cell_t* association_list(Parser& p, set_t* follow, int declare_undefined, list_cell_t* formals) {
    list_cell_t* saved_formals = p.association_formals;
    symbol_t* saved_file_element = p.association_file_element;
    p.association_file_element = nullptr;
    p.association_formals = formals;
    list_cell_t* first = nullptr;
    list_cell_t** tail = &first;
    follow_set f(follow, {TK_COMMA});
    list_cell_t* position = formals;
    for (;;) {
        symbol_t* positional = position && position->elem && ident_type(position->elem) ? position->elem : nullptr;
        *tail = new_list_cell(association_element(p, positional, declare_undefined, f), nullptr);
        if (*tail == first) {
            symbol_t* file = strip_subtypes(word(first->elem, ASSOC_TYPE));
            if (file && file->kind == SK_FILE_TYPE) p.association_file_element = file_type_element(file);
        }
        tail = &(*tail)->next;
        if (position) position = position->next;
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, f);
    }
    p.association_formals = saved_formals;
    p.association_file_element = saved_file_element;
    return first;
}

list_cell_t* call_association_list(Parser& p, list_cell_t* formals, list_cell_t* overloads, set_t* follow) {
    int32_t saved = p.parsing_association;
    bool saved_call = p.in_call_association;
    list_cell_t* saved_overloads = p.association_overloads;
    p.association_overloads = overloads;
    p.parsing_association = 1;
    p.in_call_association = true;
    list_cell_t* list = association_list(p, follow, 0, formals);
    p.parsing_association = saved;
    p.in_call_association = saved_call;
    p.association_overloads = saved_overloads;
    return list;
}

// ---- attributes ----

void attribute_declaration(Parser& p, int32_t id, set_t* follow) {
    symbol_t* a = define_symbol(id, SK_ATTRIBUTE);
    follow_set f(follow, {TK_SEMICOLON});
    accept(p, TK_COLON, f);
    set_attribute_type(a, type_mark(p, f));
    set_attribute_names(a, nullptr);
    a->flags &= ~(uint32_t)SF_LANGUAGE_ATTR;
    accept(p, TK_SEMICOLON, follow);
}

int32_t entity_class_code(int32_t code) {
    switch (code) {
    case ID_ENTITY: return 27;
    case ID_ARCHITECTURE: return 26;
    case ID_CONFIGURATION: return 28;
    case ID_PROCEDURE: return 25;
    case ID_FUNCTION: return 36;
    case ID_PACKAGE: return 31;
    case ID_TYPE: return 1;
    case ID_SUBTYPE: return 4;
    case ID_CONSTANT: return 16;
    case ID_SIGNAL: return 17;
    case ID_VARIABLE: return 13;
    case ID_COMPONENT: return 20;
    case ID_LABEL: return 42;
    default: break;
    }
    if (!vhdl93) return -1;
    switch (code) {
    case ID_LITERAL: return 3;
    case ID_UNITS: return 5;
    case ID_GROUP: return 62;
    case ID_FILE: return 18;
    default: return -1;
    }
}

// One entity designator of the name list of an `attribute ... of` clause.
static symbol_t* entity_designator(Parser& p, set_t* follow) {
    int32_t id = ID_ANONYMOUS;
    bool string = false;
    if (p.token().code == TK_STRING) {
        string = true;
        id = operator_symbol_id(p.lexer.string(token_value()));
        if (id == 500) id = p.lexer.define_string();
        accept(p, TK_STRING, follow);
    } else if (vhdl93 && p.token().code == TK_CHARACTER) {
        id = character_id(token_value());
        accept(p, TK_CHARACTER, follow);
    } else {
        int32_t n = accept_name(p, follow);
        if (n >= 0) id = n;
    }
    symbol_t* s = vhdl93 || !string ? lookup_name(id) : lookup_ident(id);
    if (s && vhdl93 && p.token().code == TK_LBRACKET) {
        signature_t* sig = signature(p, follow);
        if (symbol_t* chosen = resolve_signature(s, sig)) s = chosen;
    } else if (vhdl93 && p.token().code == TK_LBRACKET) {
        signature(p, follow);
    }
    if (!s) {
        s = new_symbol_node();
        s->kind = SK_UNDEFINED;
        s->name = id;
    }
    return s;
}

// The text of a static string value, or null.
static std::string string_text(expr_t* x, bool* ok) {
    *ok = false;
    if (!x || x->op != 0 || !x->leaf || x->leaf->kind != SK_CONSTANT || !x->leaf->payload) return "";
    value_t* v = value_payload(x->leaf);
    if (v->kind == VK_STRING && v->text) {
        *ok = true;
        return v->text;
    }
    if (v->kind == VK_DISCRETE_ARRAY && (v->numbers || v->number == 0)) {
        std::string text;
        for (int32_t i = 0; i < v->number; ++i) text += (char)v->numbers[i];
        *ok = true;
        return text;
    }
    return "";
}

void attribute_specification(Parser& p, int32_t designator, set_t* follow) {
    // Each `attribute ... of` clause gets its own attribute record, declared
    // in the current scope, so a later clause leaves earlier values alone.
    symbol_t* attribute = lookup_attribute(designator);
    follow_set f(follow, {TK_COLON, ID_IS, TK_SEMICOLON, TK_COMMA}, {&token_sets().entity_classes});
    accept(p, ID_OF, f);
    list_cell_t* names = nullptr;
    list_cell_t** tail = &names;
    int32_t form = 0;
    if (p.token().code == ID_OTHERS) {
        form = 1;
        accept(p, ID_OTHERS, f);
    } else if (p.token().code == ID_ALL) {
        form = 2;
        accept(p, ID_ALL, f);
    } else {
        for (;;) {
            *tail = new_list_cell(entity_designator(p, f), nullptr);
            tail = &(*tail)->next;
            if (p.token().code != TK_COMMA) break;
            accept(p, TK_COMMA, f);
        }
    }
    accept(p, TK_COLON, f);
    int32_t class_code = entity_class_code(p.token().code);
    if (class_code >= 0)
        accept(p, p.token().code, f);
    else
        check_token(p, f);
    set_attribute_names(attribute, names);
    attribute->flags &= ~(0x1u | 0x2u | (uint32_t)SF_LANGUAGE_ATTR);
    attribute->flags |= (uint32_t)form;
    set_attribute_class(attribute, class_code);
    follow_set g(follow, {TK_SEMICOLON});
    accept(p, ID_IS, g);
    symbol_t* type = attribute_type(attribute);
    push_type_context(type);
    symbol_t* x_type = nullptr;
    expr_t* x = parse_expression(p, &x_type, g);
    pop_type_context();
    set_attribute_value(attribute, x);
    bool typed = types_match(type, x_type);
    common_type(type, x_type, 1);
    accept(p, TK_SEMICOLON, follow);
    if (x && is_locally_static(x) && static_value(x) != 0 && p.current_design_unit) {
        if (designator == vital_level1_id) p.current_design_unit->flags |= 0x400;
        if (designator == vital_level0_id) p.current_design_unit->flags |= 0x8;
    }
    if (class_code != 42) {
        for (list_cell_t* c = names; c; c = c->next)
            if (c->elem && c->elem->kind == SK_UNDEFINED)
                report_error(p.lexer.position(), format_message("C0044 : %s is an undefined identifier", ident_name(c->elem->name)));
    }
    if (designator == ID_FOREIGN) {
        bool ok;
        std::string text = string_text(x, &ok);
        if (!ok) {
            // A value of another type has been reported above already.
            if (typed) report_error(p.lexer.position(), "C0050 : Type mismatch");
            return;
        }
        for (list_cell_t* c = names; c; c = c->next)
            if (c->elem && c->elem->kind == SK_SUBPROGRAM) {
                c->elem->flags |= SF_KEY_IS_NAME;
                set_subprogram_signature_key(c->elem, intern_name_id(text.c_str()));
            }
    }
}

// ---- aliases ----

static bool is_object(const symbol_t* s) {
    return s && (s->kind == SK_SIGNAL || s->kind == SK_VARIABLE || s->kind == SK_GENERIC || s->kind == SK_CONSTANT ||
                 s->kind == SK_FILE_OBJECT);
}

// The aliased name with its type's suffix replaced by a literal's name.
static symbol_t* literal_selected_name(symbol_t* name, int32_t type_name, symbol_t* literal) {
    if (!name || name->kind != SK_SELECTED_NAME) return literal;
    symbol_t* copy = new_symbol(SK_SELECTED_NAME);
    copy->flags = name->flags;
    set_name_prefix(copy, literal_selected_name(name_prefix(name), type_name, literal));
    set_selected_suffix(copy, selected_suffix(name) == type_name ? literal->name : selected_suffix(name));
    if (name_prefix(copy) == literal) set_name_prefix(copy, name_prefix(name));
    return copy;
}

static void implicit_aliases(symbol_t* name, symbol_t* entity) {
    symbol_t* t = strip_subtypes(entity);
    if (!t || !t->payload) return;
    list_cell_t* members = nullptr;
    if (t->kind == SK_ENUM_TYPE) members = enum_literals(t);
    else if (t->kind == SK_PHYSICAL_TYPE) members = physical_secondary_units(t);
    else return;
    for (list_cell_t* c = members; c; c = c->next) {
        if (!c->elem) continue;
        symbol_t* alias = define_symbol_nocheck(c->elem->name, SK_ALIAS);
        set_alias_type(alias, nullptr);
        set_alias_name(alias, literal_selected_name(name, entity->name, c->elem));
        alias->flags |= 0x8;
    }
}

// An expression that reads a variable or a signal (not through an
// attribute): an index or bound of it is not static.
static bool reads_variable_or_signal(expr_t* e) {
    if (!e) return false;
    if (e->op != 0) return reads_variable_or_signal(e->left) || reads_variable_or_signal(e->right);
    symbol_t* leaf = e->leaf;
    if (!leaf || leaf->kind == SK_ATTRIBUTE_NAME) return false;
    symbol_t* object = object_of_name(leaf);
    return object && (object->kind == SK_VARIABLE || object->kind == SK_SIGNAL);
}

static bool is_access_value(symbol_t* name) {
    symbol_t* t = strip_subtypes(ident_type(name));
    return t && t->kind == SK_ACCESS_TYPE;
}

// The name an object alias stands for must be static: it goes through no
// access value (`p.all`, `p(1)`, `rp.f`) and its indexes and slice bounds
// read no variable or signal, so that it denotes one object for the
// alias's whole life.
static bool is_static_alias_name(symbol_t* name) {
    if (!name) return true;
    switch (name->kind) {
    case SK_SELECTED_NAME:
        if (!(name->flags & SF_NAME_SUFFIX)) return false;
        if (is_region_symbol(resolve_selected(name_prefix(name)))) return true;
        return !is_access_value(name_prefix(name)) && is_static_alias_name(name_prefix(name));
    case SK_INDEXED_NAME:
        for (index_cell_t* cell = indexed_indexes(name); cell; cell = cell->next)
            if (reads_variable_or_signal(cell->expr)) return false;
        return !is_access_value(name_prefix(name)) && is_static_alias_name(name_prefix(name));
    case SK_SLICE_NAME: {
        range_t* r = slice_range(name);
        if (r && (reads_variable_or_signal(r->left_expr) || reads_variable_or_signal(r->right_expr))) return false;
        return !is_access_value(name_prefix(name)) && is_static_alias_name(name_prefix(name));
    }
    default:
        return true;
    }
}

void alias_declaration(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_COLON, ID_IS, TK_SEMICOLON, TK_LBRACKET});
    accept(p, ID_ALIAS, f);
    int32_t id = ID_ANONYMOUS;
    if (vhdl93 && p.token().code == TK_STRING) {
        id = operator_symbol_id(p.lexer.string(token_value()));
        if (id == 500) id = p.lexer.define_string();
        accept(p, TK_STRING, f);
    } else if (vhdl93 && p.token().code == TK_CHARACTER) {
        id = character_id(token_value());
        accept(p, TK_CHARACTER, f);
    } else {
        int32_t n = accept_name(p, f);
        if (n >= 0) id = n;
    }
    symbol_t* subtype = nullptr;
    if (!vhdl93 || p.token().code == TK_COLON) {
        accept(p, TK_COLON, f);
        subtype = subtype_indication(p, f);
    }
    accept(p, ID_IS, f);
    int32_t saved = p.signature_suppressed;
    p.signature_suppressed = 1;
    symbol_t* name = parse_name(p, f);
    source_position name_end = p.lexer.position();
    p.signature_suppressed = saved;
    if (!name) {
        undefined_name(p, nullptr);
        name = placeholder_constant;
    }
    bool object = is_object(object_of_name(name));
    if (!object && !vhdl93) report_error(p.lexer.position(), "C0215 : Not expecting nonobject alias in VHDL'87 mode");
    if (!object && subtype) report_error(p.lexer.position(), "C0213 : A subtype indication may not appear in a nonobject alias declaration");
    symbol_t* entity = resolve_selected(name);
    if (vhdl93 && p.token().code == TK_LBRACKET) {
        if (object) report_error(p.lexer.position(), "C0212 : A signature may not appear in a object alias declaration");
        signature_t* sig = signature(p, f);
        if (symbol_t* chosen = resolve_signature(entity ? entity : name, sig)) {
            name = chosen;
            entity = chosen;
        }
    } else if (entity && entity->kind == SK_SUBPROGRAM) {
        report_error(p.lexer.position(), "C0214 : Subprogram alias declarations must include a signature");
    }
    accept(p, TK_SEMICOLON, follow);
    if (object && !subtype) subtype = ident_type(name);
    int32_t k = entity ? entity->kind : SK_UNDEFINED;
    symbol_t* alias = k == SK_SUBPROGRAM || k == SK_ATTRIBUTE || k == SK_ENUM_LITERAL ? define_symbol_nocheck(id, SK_ALIAS)
                                                                                       : define_symbol(id, SK_ALIAS);
    set_alias_type(alias, subtype);
    set_alias_name(alias, name);
    if (object) {
        symbol_t* array = strip_subtypes(subtype);
        if (!is_static_alias_name(name))
            report_error(name_end, "C0243 : The name of an object alias must be a static name");
        else if (!type_compatible(subtype, ident_type(name)))
            report_error(p.lexer.position(), "C0050 : Type mismatch");
        else if (array && array->kind == SK_CONSTRAINED_ARRAY && array_dimensions(array) > 1)
            report_error(p.lexer.position(), "C0086 : Multi-demensional arrays are not allowed in an alias declaration");
    } else {
        alias->flags |= 0x8;
    }
    if (name->kind == SK_SELECTED_NAME && entity) implicit_aliases(name, entity);
}

