// Type marks, subtype indications, subtype declarations and the object
// declarations.
#include "object_declarations.h"

#include <algorithm>

#include "attributes.h"
#include "expressions.h"
#include "ident_table.h"
#include "lexer.h"
#include "lookup.h"
#include "messages.h"
#include "names.h"
#include "object_header.h"
#include "object_writer.h"  // records of other libraries
#include "object_names.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "predefined.h"
#include "ranges.h"
#include "scopes.h"
#include "semantic_checks.h"
#include "static_values.h"
#include "subprograms.h"
#include "token_sets.h"
#include "types.h"

// Decides by kind alone, and a null symbol is no type. check_type_mark turns whatever is not
// listed here into error_type, so a new kind of type has to be added to this list before it can be
// used as a type mark.
bool denotes_type(const symbol_t* s) {
    if (!s) return false;
    switch (s->kind) {
    case 1: case 2: case 4: case 7: case 8: case 9: case 10: case 11: case 12: case 38: return true;
    default: return false;
    }
}

// Tells aliases of objects from aliases of types and other names: type_mark_name replaces an alias
// by its target only when this is false, so an alias of a signal, say, stays an alias symbol.
static bool is_object_alias_target(const symbol_t* s) {
    return s && (s->kind == SK_VARIABLE || s->kind == SK_CONSTANT || s->kind == SK_SIGNAL ||
                 s->kind == SK_FILE_OBJECT || s->kind == SK_GENERIC);
}

// `'` and an attribute of the prefix: its parameter and its checks.
static symbol_t* type_mark_attribute(Parser& p, symbol_t* prefix, set_t* follow) {
    accept(p, TK_APOSTROPHE, follow);
    symbol_t* node = new_symbol(SK_ATTRIBUTE_NAME);
    set_name_prefix(node, prefix);
    // The id is read before accept_name moves past the token. `range` is a reserved word and not a
    // name token, so it has its own branch, which maps it to the id of the attribute.
    int32_t id = p.token().code == TK_NAME ? token_value() : ID_RANGE_ATTRIBUTE;
    if (p.token().code == ID_RANGE) {
        id = ID_RANGE_ATTRIBUTE;
        accept(p, ID_RANGE, follow);
    } else {
        follow_set f(follow, {TK_LPAREN});
        if (accept_name(p, f) < 0) id = ID_ANONYMOUS;
    }
    symbol_t* attr = lookup_kind(id, SK_ATTRIBUTE);
    // An unknown attribute is reported, then given a symbol that borrows the placeholder's
    // payload, so that the node still refers to an attribute with a payload and parsing goes on.
    if (!attr) {
        attr = define_symbol(id, SK_UNDEFINED);
        attr->payload = placeholder_attribute->payload;
        report_error(p.lexer.position(), format_message("C0044 : %s is an undefined attribute", ident_name(id)));
    }
    set_attribute_name_attribute(node, attr);
    // A user-defined attribute returns here without a parameter and without check_attribute; a `(`
    // that follows it is left unread for the caller.
    if (!(attr->flags & SF_LANGUAGE_ATTR)) return node;
    // For the excluded attributes a `(` is not a parameter of the attribute, so it stays in the
    // input for whoever parses what comes after the name.
    if (p.token().code == TK_LPAREN && id != ID_BASE && !(id >= ID_TRANSACTION && id <= ID_STRUCTURE)) {
        follow_set f(follow, {TK_RPAREN});
        accept(p, TK_LPAREN, f);
        // The parameter is parsed with the prefix's type as context: the prefix itself when it is
        // a type, as in `t'pos(x)`, or the type of the object it names. The push must be paired
        // with the pop below before the check is made.
        push_type_context(is_type_symbol(prefix) ? prefix : ident_type(prefix));
        symbol_t* t = nullptr;
        set_attribute_name_parameter(node, parse_expression(p, &t, f));
        pop_type_context();
        accept(p, TK_RPAREN, follow);
        return check_attribute(p, node, t);
    }
    return check_attribute(p, node, nullptr);
}

// Parses a name and its `.` and `'` suffixes without requiring it to be a type. With `strict` set
// the name goes through lookup_ident; otherwise through lookup_name, and a name not found is
// defined as SK_UNDEFINED, so the caller gets a symbol it can test. A missing identifier gives
// error_type at once.
symbol_t* type_mark_name(Parser& p, set_t* follow, int strict) {
    int32_t id;
    {
        follow_set f(follow, {TK_DOT, TK_APOSTROPHE});
        id = accept_name(p, f);
    }
    if (id < 0) return error_type;
    p.last_name_id = id;
    symbol_t* s;
    if (strict) {
        s = lookup_ident(id);
    } else {
        s = lookup_name(id);
        if (!s) s = define_symbol(id, SK_UNDEFINED);
    }
    for (;;) {
        if (p.token().code == TK_DOT) {
            s = selected_suffix(p, s, follow);
        } else if (p.token().code == TK_APOSTROPHE) {
            // `t'(` begins a qualified expression, not an attribute. One token is peeked to tell
            // them apart, and the loop stops with the apostrophe still unread, so the caller can
            // parse the parenthesised operand.
            p.lexer.peek(1);
            if (p.lexer.peeked(1).code == TK_LPAREN) break;
            s = type_mark_attribute(p, expanded_type(s), follow);
            // When the attribute came back as something other than an attribute name node, such as
            // a type, and no `(` follows, the name is complete. Otherwise the loop looks for a
            // further suffix, as in `a.b'c'd`.
            if (s && s->kind != SK_ATTRIBUTE_NAME && p.token().code != TK_LPAREN) break;
        } else {
            break;
        }
    }
    if (!s) return error_type;
    if (s->kind == SK_ALIAS) {
        symbol_t* aliased = alias_name(s);
        if (aliased && !is_object_alias_target(aliased)) s = aliased;
    }
    return s;
}

// Turns a parsed name into a type that callers can use without a null test: a selected name is
// resolved first, and anything that is not a type becomes error_type. A symbol of kind
// SK_UNDEFINED does so without the C0073 message.
symbol_t* check_type_mark(Parser& p, symbol_t* s, set_t* follow) {
    (void)follow;
    if (s && s->kind == SK_SELECTED_NAME) s = resolve_selected(s);
    if (!s) return error_type;
    if (!denotes_type(s)) {
        if (s->kind != SK_UNDEFINED) report_error(p.lexer.position(), "C0073 : Expecting a type or subtype");
        return error_type;
    }
    return s;
}

symbol_t* type_mark(Parser& p, set_t* follow) {
    symbol_t* s = type_mark_name(p, follow, 1);
    if (!s) {
        undefined_name(p, "type or subtype");
        return error_type;
    }
    return check_type_mark(p, s, follow);
}

// The anonymous array subtype of an index constraint on T.
static symbol_t* index_constrained(Parser& p, symbol_t* t, symbol_t* base, set_t* follow, bool warn_null) {
    // `base` is the type with its subtypes stripped and `t` the mark as written. When base is no
    // array the parse still goes on, with no index types to check against and t as the element
    // type, so a well-formed symbol is returned after the error. An error_type base adds no second
    // message.
    bool array = base && (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY);
    if (!array && base != error_type) report_error(p.lexer.position(), "C0072 : Typemark of index constraint must be an array type");
    symbol_t* s = define_symbol(ID_ANONYMOUS, SK_CONSTRAINED_ARRAY);
    s->flags |= SF_FROM_UNCONSTRAINED;
    list_cell_t* ranges = index_constraint(p, array ? array_indexes(base) : nullptr, follow);
    set_array_indexes(s, ranges);
    set_array_element(s, array ? array_element(base) : t);
    set_array_unconstrained(s, base);
    // The number of dimensions is the number of ranges written: `(1 to 4, 0 to 7)` gives 2. A null
    // range in one or more of them gives a single warning after the loop. A range of kind RK_EXPR
    // is not measured.
    int32_t count = 0;
    bool null_range = false;
    for (list_cell_t* c = ranges; c; c = c->next) {
        ++count;
        if (warn_null && c->elem && get_range_kind(c->elem, nullptr) != RK_EXPR && get_length(c->elem, nullptr) == 0)
            null_range = true;
    }
    set_array_dimensions(s, count);
    if (null_range) report_warning(p.lexer.token_position(), "C0006 : Index constraint is a NULL range");
    return s;
}

// An access type whose designated type is an unconstrained array.
static bool designates_unconstrained_array(symbol_t* t) {
    // Subtypes are stripped from the access type but not from the designated type, whose own kind
    // has to be SK_UNCONSTRAINED_ARRAY.
    symbol_t* access = strip_subtypes(t);
    if (!access || access->kind != SK_ACCESS_TYPE) return false;
    symbol_t* designated = access_designated(access);
    return designated && designated->kind == SK_UNCONSTRAINED_ARRAY;
}

// Parses an optional resolution function, a type mark and an optional range or index constraint.
// With neither function nor constraint the type mark itself is returned, so the result may be a
// shared, named type and must not be modified as if it were new. The type context pushed for the
// constraint is popped on the single way out.
symbol_t* subtype_indication(Parser& p, set_t* follow) {
    symbol_t* subtype = nullptr;
    int32_t function_name = -1;
    if (p.token().code == TK_NAME) {
        // A leading name that denotes a subprogram can only be a resolution function here, since a
        // type mark must follow it. Only its id is kept for now: the right overload is chosen by
        // lookup_resolution_function once the type is known.
        symbol_t* s = lookup_name(token_value());
        if (s && s->kind == SK_SUBPROGRAM) {
            subtype = define_symbol(ID_ANONYMOUS, SK_SUBTYPE);
            function_name = token_value();
            accept(p, TK_NAME, follow);
        }
    }
    symbol_t* t;
    {
        follow_set f(follow, {ID_RANGE, TK_LPAREN});
        t = type_mark(p, f);
    }
    push_type_context(t);
    if (function_name >= 0) {
        symbol_t* function = lookup_resolution_function(function_name, t);
        if (!function)
            report_error(p.lexer.position(), format_message("C0044 : %s is an undefined resolution function", ident_name(function_name)));
        set_subtype_resolution(subtype, function);
        symbol_t* base = strip_subtypes(t);
        if (function && base && (base->kind == SK_FILE_TYPE || base->kind == SK_ACCESS_TYPE))
            report_error(p.lexer.position(), "C0071 : A file or access subtype indication can not contain a resolution function");
    }
    symbol_t* result;
    if (p.token().code == ID_RANGE) {
        // subtype_declaration gives a plain array subtype the kind of its array, but a resolved
        // array stays an SK_SUBTYPE above the array. Looking through the resolved levels therefore
        // finds the array in both cases.
        symbol_t* u = t;
        while (u && u->kind == SK_SUBTYPE && subtype_resolution(u)) u = subtype_base(u);
        if (u && (u->kind == SK_CONSTRAINED_ARRAY || u->kind == SK_UNCONSTRAINED_ARRAY))
            report_error(p.lexer.position(), "C0148 : Typemark of range constraint must be a scalar type");
        // With a resolution function the subtype already exists and takes the constraint too, so
        // `f t range 0 to 7` gives one symbol holding the function, the base t and the range.
        if (!subtype) subtype = define_symbol(ID_ANONYMOUS, SK_SUBTYPE);
        set_subtype_base(subtype, t);
        set_subtype_constraint(subtype, range_constraint(p, follow));
        result = subtype;
    } else if (p.token().code == TK_LPAREN && designates_unconstrained_array(t)) {
        // An index constraint on an access type constrains the designated
        // array: it is checked here, and the object keeps the access type.
        symbol_t* designated = access_designated(strip_subtypes(t));
        index_constrained(p, designated, strip_subtypes(designated), follow, true);
        result = subtype ? subtype : t;
        if (subtype) set_subtype_base(subtype, t);
    } else if (p.token().code == TK_LPAREN) {
        symbol_t* base = strip_subtypes(t);
        result = index_constrained(p, t, base, follow, true);
        if (subtype) {
            // A resolved array subtype: the resolution function stays on a
            // subtype of the constrained array, where the resolved test finds it.
            set_subtype_base(subtype, result);
            result = subtype;
        }
    } else if (subtype) {
        set_subtype_base(subtype, t);
        result = subtype;
    } else {
        result = t;
    }
    pop_type_context();
    return result;
}

// Applies a constraint to a type mark the caller has already parsed, and returns t unchanged when
// neither `range` nor `(` follows. Unlike subtype_indication it takes no resolution function and
// gives no warning for a null index range.
symbol_t* constrain_type_mark(Parser& p, symbol_t* t, set_t* follow) {
    push_type_context(t);
    symbol_t* result = t;
    if (p.token().code == ID_RANGE) {
        result = define_symbol(ID_ANONYMOUS, SK_SUBTYPE);
        set_subtype_base(result, t);
        set_subtype_constraint(result, range_constraint(p, follow));
    } else if (p.token().code == TK_LPAREN) {
        symbol_t* base = t;
        while (base && base->kind == SK_SUBTYPE && subtype_resolution(base)) base = subtype_base(base);
        base = strip_subtypes(base);
        result = index_constrained(p, t, base, follow, false);
    }
    pop_type_context();
    return result;
}

// The name is checked where it stands but declared only after the indication has been parsed. In
// `subtype t is t range 0 to 7` the second t thus still finds the earlier declaration instead of
// the subtype being declared.
void subtype_declaration(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_SEMICOLON});
    accept(p, ID_SUBTYPE, f);
    pending_name name;
    {
        follow_set g(f, {ID_IS});
        name = declaration_name(p, SK_SUBTYPE, g);
    }
    accept(p, ID_IS, f);
    symbol_t* t = subtype_indication(p, f);
    symbol_t* s = declare_pending(name, SK_SUBTYPE);
    s->flags |= SF_FROM_UNCONSTRAINED;
    if (t && t->kind == SK_SUBTYPE) {
        // The new name shares the payload of the subtype instead of adding a level above it. Base,
        // constraint and resolution function are then the same data under both symbols, so a later
        // change through one is seen through the other.
        s->payload = t->payload;
    } else if (t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY)) {
        // An array subtype takes the array's kind along with its payload, so tests on the kind see
        // an array without stripping subtypes first.
        s->kind = t->kind;
        s->payload = t->payload;
    } else {
        // For other types, such as a bare scalar type mark, the payload is not shared: the subtype
        // gets t as its base.
        set_subtype_base(s, t);
    }
    accept(p, TK_SEMICOLON, follow);
}

// First half of a declaration: it reads the name and records whether it is free, without declaring
// anything. declare_pending does the rest once the type and value are parsed. A missing identifier
// yields ID_ANONYMOUS marked free, so parsing can continue.
pending_name declaration_name(Parser& p, int32_t kind, set_t* follow) {
    int32_t id = accept_name(p, follow);
    if (id < 0) return {ID_ANONYMOUS, true};
    return {id, name_is_free(id, kind)};
}

// A name that was not free still gets a symbol, but from new_undeclared_symbol, so callers can
// fill in type and default without testing for a failed declaration.
symbol_t* declare_pending(const pending_name& name, int32_t kind) {
    return name.free ? define_symbol_nocheck(name.id, kind) : new_undeclared_symbol(name.id, kind);
}

std::vector<pending_name> identifier_list(Parser& p, int32_t kind, set_t* follow) {
    follow_set f(follow, {TK_COMMA});
    std::vector<pending_name> names;
    for (;;) {
        pending_name name = declaration_name(p, kind, f);
        // Places where no identifier was found are dropped, so the list can be empty and then
        // nothing is declared.
        if (name.id != ID_ANONYMOUS) names.push_back(name);
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, f);
    }
    return names;
}

// Symbols are declared in source order, but each cell is put in front of the list: `a, b, c` is
// returned as c, b, a. Callers that depend on the order must allow for this.
list_cell_t* declare_identifiers(const std::vector<pending_name>& names, int32_t kind) {
    list_cell_t* list = nullptr;
    for (const pending_name& name : names) list = new_list_cell(declare_pending(name, kind), list);
    return list;
}

// `:=` and an initial value of type T: the expression, its type in *e_type.
static expr_t* initial_value(Parser& p, symbol_t* t, symbol_t** e_type, set_t* follow, bool check_length) {
    push_type_context(t);
    accept(p, TK_ASSIGN, follow);
    symbol_t* e = nullptr;
    expr_t* x = parse_expression(p, &e, follow);
    // The value's type is checked against t while t is still the type context. Array lengths are
    // compared only on request: signals and variables ask for it, constants do not.
    common_type(t, e, 1);
    if (check_length && !same_array_lengths(t, e)) report_error(p.lexer.position(), "C0167 : Array length mismatch in default expression");
    pop_type_context();
    *e_type = e;
    return x;
}

// The subtype a constant of the unconstrained array type `declared` takes
// from the type of its value. An aggregate of arrays is typed as an array of
// as many dimensions as its nesting (its elements' indexes follow its own);
// the constant keeps the declared type's dimensions, the leading indexes of
// the value, and the declared element type, so that it is indexed as
// declared.
static symbol_t* constrained_by_value(symbol_t* value_type, symbol_t* declared) {
    // A value type is returned untouched unless it has more dimensions than the declared array.
    // For a one-dimensional array of arrays whose aggregate was typed with indexes `0 to 1, 0 to
    // 7`, the result has one dimension, the index `0 to 1`, and the declared element type.
    symbol_t* array = strip_subtypes(declared);
    if (!value_type || value_type->kind != SK_CONSTRAINED_ARRAY || !array ||
        array->kind != SK_UNCONSTRAINED_ARRAY || array_dimensions(value_type) <= array_dimensions(array))
        return value_type;
    symbol_t* shaped = define_symbol(ID_ANONYMOUS, SK_CONSTRAINED_ARRAY);
    shaped->flags |= SF_FROM_UNCONSTRAINED;
    set_array_dimensions(shaped, array_dimensions(array));
    set_array_element(shaped, array_element(array));
    set_array_unconstrained(shaped, array);
    // Cells are appended through the tail pointer because the order of the indexes is the order of
    // the dimensions. The cells are new, so cutting the list short leaves the value type's own
    // list intact.
    list_cell_t* indexes = nullptr;
    list_cell_t** tail = &indexes;
    list_cell_t* from = array_indexes(value_type);
    for (int32_t i = 0; i < array_dimensions(array) && from; ++i, from = from->next) {
        *tail = new_list_cell(from->elem, nullptr);
        tail = &(*tail)->next;
    }
    set_array_indexes(shaped, indexes);
    return shaped;
}

// A leaf naming a user-defined attribute of an object (C'attr).
static bool names_user_attribute(expr_t* x) {
    symbol_t* s = x && x->op == 0 ? x->leaf : nullptr;
    symbol_t* attribute = s && s->kind == SK_ATTRIBUTE_NAME ? attribute_name_attribute(s) : nullptr;
    return attribute && !(attribute->flags & SF_LANGUAGE_ATTR);
}

// The generics of the package's components whose default names a deferred
// constant were folded while the constant had no value: they take the
// value the package body has now given it.
static void complete_generic_defaults(symbol_t* constant) {
    // The constant's payload must already be its value record, so constant_declaration calls this
    // only after installing the static value.
    const value_t* value = value_payload(constant);
    for (decl_link_t* d = current_scope()->first; d; d = d->next) {
        symbol_t* component = d->symbol;
        if (!component || component->kind != SK_COMPONENT || !component->payload) continue;
        for (list_cell_t* c = word<list_cell_t>(component, payload_word::component_generics); c; c = c->next) {
            symbol_t* generic = c->elem;
            if (!generic || generic->kind != SK_GENERIC || !generic->payload) continue;
            value_t* held = value_payload(generic);
            expr_t* e = held->default_expr;
            // Only a default that is exactly the constant's name is completed: a leaf, not
            // negated, with the same symbol. A default such as `c + 1` has an operator and is left
            // as it is.
            if (!e || e->op != 0 || e->negated || e->leaf != constant) continue;
            // The value fields are copied one by one, not the whole record, because the generic
            // must keep its own type and default expression.
            held->kind = value->kind;
            held->real = value->real;
            held->reals = value->reals;
            held->number = value->number;
            held->numbers = value->numbers;
            held->text = value->text;
        }
    }
}

// Parses the whole declaration before giving any symbol its value. A static value makes the symbol
// an SK_CONSTANT whose payload is the value; any other makes it a read-only SK_VARIABLE that keeps
// the expression as its default.
void constant_declaration(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_SEMICOLON, TK_COLON, TK_ASSIGN});
    accept(p, ID_CONSTANT, f);
    // A deferred constant of the package is completed; any other name is
    // declared at the end of the declaration.
    std::vector<symbol_t*> deferred;
    std::vector<pending_name> names;
    {
        follow_set g(f, {TK_COMMA});
        for (;;) {
            int32_t id = accept_name(p, g);
            if (id >= 0) {
                // Only the current scope is searched, so a constant of an outer scope is hidden by
                // the new one and not completed. An existing default_expr means that the constant
                // already has its value, hence the duplicate error.
                symbol_t* c = find_in_scope(current_scope(), id);
                if (c && c->kind == SK_CONSTANT) {
                    if (value_payload(c)->default_expr) report_error(p.lexer.position(), "C0059 : Duplicate constant declaration");
                    // `deferred` has one entry for each name read, null for a new one, and `names`
                    // holds only the new ones. With a deferred a, `a, b` gives {a, null} and {b};
                    // the loop after the expression pairs them again through next_name.
                    deferred.push_back(c);
                } else {
                    deferred.push_back(nullptr);
                    names.push_back({id, name_is_free(id, SK_CONSTANT)});
                }
            }
            if (p.token().code != TK_COMMA) break;
            accept(p, TK_COMMA, g);
        }
    }
    accept(p, TK_COLON, f);
    symbol_t* t;
    {
        follow_set g(f, {TK_ASSIGN});
        t = subtype_indication(p, g);
    }
    expr_t* x = nullptr;
    symbol_t* e = nullptr;
    if (p.token().code == TK_ASSIGN) {
        x = initial_value(p, t, &e, f, false);
    } else if (!p.regions.inside({RegionKind::package, RegionKind::package_body})) {
        // Only in a package or package body may the value be left out, which makes the constant a
        // deferred one.
        report_error(p.lexer.position(), "C0202 : Missing expression in constant declaration");
    }
    list_cell_t* list = nullptr;
    size_t next_name = 0;
    // The loop variable is a copy, so new symbols are not written back and their entries stay
    // null. The std::find below depends on this to recognise only the constants that existed
    // before this declaration.
    for (symbol_t* c : deferred) {
        if (!c) c = declare_pending(names[next_name++], SK_CONSTANT);
        list = new_list_cell(c, list);
    }
    accept(p, TK_SEMICOLON, follow);
    bool t_open = has_unconstrained_part(t);
    for (list_cell_t* c = list; c; c = c->next) {
        symbol_t* s = c->elem;
        if (!x) {
            // Without a value only the type is recorded. The default expression is not set here,
            // and its absence is what lets a later declaration complete the constant.
            if (s->kind == SK_CONSTANT) value_payload(s)->type = t;
            continue;
        }
        // A static value that cannot be built (an aggregate that failed its
        // range check, already reported; a user-defined attribute's value)
        // leaves the constant to run time.
        value_t* v = is_locally_static(x) && !names_user_attribute(x) ? static_constant(x) : nullptr;
        if (v) {
            s->kind = SK_CONSTANT;
            s->payload = reinterpret_cast<word_t*>(v);
            // For an unconstrained declared type the bounds come from the value, and the declared
            // type is kept as the array's unconstrained type. Otherwise the declared type replaces
            // whatever type the value was given.
            if (t_open) {
                s->flags |= SF_READ_ONLY;
                v->type = constrained_by_value(v->type, t);
                if (v->type && v->type->kind == SK_CONSTRAINED_ARRAY) set_array_unconstrained(v->type, t);
            } else {
                v->type = t;
            }
            v->default_expr = x;
            if (std::find(deferred.begin(), deferred.end(), s) != deferred.end()) complete_generic_defaults(s);
        } else {
            // The value is left to run time. A deferred constant is changed in place from
            // SK_CONSTANT to SK_VARIABLE with a new payload, so existing references to the symbol
            // see the new kind.
            s->kind = SK_VARIABLE;
            alloc_payload(s);
            s->flags |= SF_READ_ONLY;
            if (e && !has_unconstrained_part(e)) {
                // `e` is shared by the names in the list. Once it is reduced for the first name
                // its dimensions equal the declared ones, so constrained_by_value returns it
                // unchanged for the next.
                if (t_open) e = constrained_by_value(e, t);
                set_object_type(s, e);
                if (t_open && e->kind == SK_CONSTRAINED_ARRAY) set_array_unconstrained(e, t);
            } else {
                // A constant of an unconstrained array type takes its bounds
                // from its value: when they are known only at run time the
                // constant keeps the unconstrained type.
                set_object_type(s, t);
            }
            set_object_default(s, x);
        }
        // A deferred constant of a package analysed from another file: its
        // record, with the value given here, goes into this object file,
        // where the elaborator reads it with the package body.
        if (s->library != 0) note_record_of_other_library(s);
    }
}

// Type, kind and initial value are parsed once and then stored in each signal. In `signal a, b : t
// := x` both signals refer to the same expression tree, so it must not be altered for one of them
// alone.
void signal_declaration(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_SEMICOLON, TK_COLON, TK_ASSIGN});
    accept(p, ID_SIGNAL, f);
    std::vector<pending_name> names = identifier_list(p, SK_SIGNAL, f);
    accept(p, TK_COLON, f);
    symbol_t* t;
    {
        follow_set g(f, {TK_ASSIGN, ID_BUS, ID_REGISTER});
        t = subtype_indication(p, g);
    }
    if (has_unconstrained_part(t)) report_error(p.lexer.position(), "C0076 : Signals of an array type must be constrained");
    int32_t signal_kind;
    if (p.token().code == ID_REGISTER || p.token().code == ID_BUS) {
        signal_kind = p.token().code == ID_REGISTER ? 2 : 1;
        accept(p, p.token().code, f);
        if (!is_resolved_type(t)) report_error(p.lexer.position(), "C0077 : Bus or register kind signals must be resolved signals");
    } else {
        // Only a signal declared bus or register is a guarded signal: a
        // guarded assignment disconnects no other.
        signal_kind = 0;
    }
    expr_t* x = nullptr;
    if (p.token().code == TK_ASSIGN) {
        symbol_t* e = nullptr;
        x = initial_value(p, t, &e, f, true);
    }
    list_cell_t* list = declare_identifiers(names, SK_SIGNAL);
    accept(p, TK_SEMICOLON, follow);
    for (list_cell_t* c = list; c; c = c->next) {
        symbol_t* s = c->elem;
        set_signal_disconnect(s, nullptr);
        set_object_type(s, t);
        set_object_default(s, x);
        // The kind is kept in the flags from bit 4 upwards: bus gives 0x10, register 0x20, and a
        // plain signal adds nothing.
        s->flags |= (uint32_t)signal_kind << 4;
        if (p.regions.inside({RegionKind::package, RegionKind::package_body})) s->flags |= 0x8;
    }
}

// The names are declared after the initial value is parsed, so in `variable n : integer := n` the
// value refers to an n declared earlier. The type and the expression are shared by the variables
// of the list.
void variable_declaration(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_SEMICOLON, TK_COLON, TK_ASSIGN});
    if (vhdl93 && p.token().code == ID_SHARED) accept(p, ID_SHARED, f);
    accept(p, ID_VARIABLE, f);
    std::vector<pending_name> names = identifier_list(p, SK_VARIABLE, f);
    accept(p, TK_COLON, f);
    symbol_t* t;
    {
        follow_set g(f, {TK_ASSIGN});
        t = subtype_indication(p, g);
    }
    if (has_unconstrained_part(t)) report_error(p.lexer.position(), "C0076  : Variables of an array type must be constrained");
    expr_t* x = nullptr;
    if (p.token().code == TK_ASSIGN) {
        symbol_t* e = nullptr;
        x = initial_value(p, t, &e, f, true);
    }
    for (list_cell_t* c = declare_identifiers(names, SK_VARIABLE); c; c = c->next) {
        set_object_type(c->elem, t);
        set_object_default(c->elem, x);
    }
    accept(p, TK_SEMICOLON, follow);
}

// The logical name of a file: any string expression of generics, constants,
// parameters or function results, but no signal's value, which a file
// declared in a declarative region would read before signals have values.
static expr_t* logical_name(Parser& p, set_t* follow) {
    symbol_t* n = nullptr;
    expr_t* x = parse_expression(p, &n, follow);
    if (!types_match(n, string_type)) report_error(p.lexer.position(), "C0080 : File logical name must be a string expression");
    list_cell_t* signals = nullptr;
    if (x && x->op != 0) collect_signals(&signals, x);
    if (signals) report_error(p.lexer.position(), "C0184: File logical name must be static");
    return x;
}

// Parses both forms of file declaration, chosen by vhdl93. Mode and logical name are worked out
// first and then stored in each file of the list. Mode 1, reading, applies when the declaration
// gives none.
void file_declaration(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_SEMICOLON, TK_COLON, ID_OPEN, ID_IS});
    accept(p, ID_FILE, f);
    std::vector<pending_name> names = identifier_list(p, SK_FILE_OBJECT, f);
    accept(p, TK_COLON, f);
    symbol_t* type = subtype_indication(p, f);
    int32_t mode = 1;
    expr_t* name = nullptr;
    if (vhdl93) {
        bool open = p.token().code == ID_OPEN;
        if (open) {
            accept(p, ID_OPEN, f);
            symbol_t* k = nullptr;
            expr_t* x;
            {
                follow_set g(f, {ID_IS});
                x = parse_expression(p, &k, g);
            }
            // The position of the open kind plus one is the mode: read_mode, at position 0, gives
            // 1, write_mode gives 2 and append_mode gives 3. A value that is not static is
            // reported and leaves the mode at 1.
            if (is_locally_static(x))
                mode = (int32_t)static_value(x) + 1;
            else
                report_error(p.lexer.position(), "C0063 : Expression must be static");
        }
        // After `open` the `is` part is required. With neither of them the file has no logical
        // name, and a null name expression is stored.
        if (open || p.token().code == ID_IS) {
            accept(p, ID_IS, f);
            name = logical_name(p, f);
        }
    } else {
        accept(p, ID_IS, f);
        // In the older form the mode is an optional port mode after `is`. Only in and out are
        // valid for a file, so the others are reported and replaced by 1; mode 3 from this branch
        // never reaches the flags.
        if (set_member(&token_sets().modes, p.token().code)) {
            switch (p.token().code) {
            case ID_IN: mode = 1; break;
            case ID_OUT: mode = 2; break;
            case ID_INOUT: mode = 3; break;
            case ID_BUFFER: mode = 4; break;
            default: mode = 5; break;
            }
            accept(p, p.token().code, f);
            if (mode >= 3) {
                report_error(p.lexer.position(), "C0079 : Files must have a mode of in or out");
                mode = 1;
            }
        }
        name = logical_name(p, f);
    }
    list_cell_t* files = declare_identifiers(names, SK_FILE_OBJECT);
    accept(p, TK_SEMICOLON, follow);
    for (list_cell_t* c = files; c; c = c->next) {
        symbol_t* file = c->elem;
        set_file_name_expr(file, name);
        set_file_object_type(file, type);
        // The mode replaces the low four bits of the flags, and the bits above them are kept.
        file->flags = (file->flags & ~0xFu) | ((uint32_t)mode & 0xF);
    }
}

// ---- type marks as discrete ranges ----

symbol_t* constrain_range_type_mark(Parser& p, symbol_t* t) {
    // A local copy of the token set is passed, since constrain_type_mark takes a pointer to a
    // modifiable set and the one in token_sets() is shared.
    set_t follow = token_sets().type_mark_range_end;
    return constrain_type_mark(p, t, &follow);
}
