/*
 * Works out the type of a symbol or name and decides whether two types go together. ident_type
 * dispatches on the symbol's kind and recurses through prefixes, so the type of a nested name is
 * built from its innermost prefix outwards. The comparisons strip subtypes and then go mainly by
 * name, with a shared payload or the error type also accepted. The stack in type_context is shared
 * state: callers push an expected type, and lookups search it from the top. Differences between
 * tools are read from type_rules on each call.
 */
#include "types.h"

#include <cstdlib>

#include "attributes.h"
#include "ident_table.h"
#include "messages.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "static_values.h"

list_cell_t* type_context = nullptr;
type_rules_t type_rules = {nullptr, false};

static bool is_array(const symbol_t* t) {
    return t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY);
}

bool is_region_symbol(const symbol_t* s) {
    if (!s) return false;
    switch (s->kind) {
    case SK_ARCHITECTURE: case SK_ENTITY: case SK_CONFIGURATION: case SK_BLOCK:
    case SK_PACKAGE: case SK_LOOP_LABEL: case SK_PROCESS: case SK_LIBRARY:
        return true;
    default:
        return false;
    }
}

// Null comes back for null or for a subtype without a base, so callers test the result before
// reading it.
symbol_t* strip_subtypes(symbol_t* t) {
    while (t && t->kind == SK_SUBTYPE) t = subtype_base(t);
    return t;
}

// Directly nested arrays are walked through and a subtype found below them is stripped: an array
// of arrays of a subtype of T gives T. A type that is no array gives its own base.
symbol_t* element_base_type(symbol_t* t) {
    t = strip_subtypes(t);
    while (is_array(t)) t = array_element(t);
    return strip_subtypes(t);
}

// Strips subtypes, then follows an access type to its designated type.
static symbol_t* through_access(symbol_t* t) {
    // Subtypes go first, because a subtype of an access type would otherwise fail the kind test.
    // One access level is followed, not a chain.
    t = strip_subtypes(t);
    if (t && t->kind == SK_ACCESS_TYPE) t = strip_subtypes(access_designated(t));
    return t;
}

// Compares payload pointers, not contents. The null test matters: two types without payloads would
// otherwise count as one.
static bool shares_payload(const symbol_t* x, const symbol_t* y) {
    return x->kind != SK_UNIVERSAL_TYPE && y->kind != SK_UNIVERSAL_TYPE && x->payload &&
           x->payload == y->payload;
}

// The test is one-sided, x being the string and y the array of CHARACTER, so common_type asks it
// both ways round.
static bool string_fits(const symbol_t* x, symbol_t* y) {
    if (x->name != ID_STRING_LITERAL_TYPE && x->name != ID_STRING) return false;
    if (!is_array(y)) return false;
    symbol_t* e = element_base_type(y);
    return e && e->name == ID_CHARACTER;
}

// The error type is returned even when nothing is reported; the quiet tests type_compatible and
// types_match recognise failure by it.
static symbol_t* mismatch(int report) {
    if (report) report_error("C0050 : Type mismatch");
    return error_type;
}

// Access types: either universal access type fits, else the designated
// types decide.
static bool access_compatible(symbol_t* x, symbol_t* y) {
    if (x == y || x->name == UNIVERSAL_ACCESS_ID || y->name == UNIVERSAL_ACCESS_ID) return true;
    // Access types may designate each other in a cycle (`type a is access
    // b; type b is access a;`): past a depth no chain of distinct types
    // reaches, the names decide.
    static int depth = 0;
    if (depth > 64) return x->name == y->name;
    // type_compatible leads back here when the designated types are access types too. The counter
    // has to be restored on the way out, or later unrelated comparisons would start partway to the
    // limit.
    ++depth;
    bool compatible = type_compatible(access_designated(x), access_designated(y)) != 0;
    --depth;
    return compatible;
}

// With one type missing the other is returned, even when report is 0, so a null argument does not
// show up as error_type.
symbol_t* common_type(symbol_t* a, symbol_t* b, int report) {
    if (!a) {
        if (report) report_error("C0050 : Type mismatch");
        return b ? b : error_type;
    }
    if (!b) {
        if (report) report_error("C0050 : Type mismatch");
        return a;
    }
    symbol_t* x = strip_subtypes(a);
    symbol_t* y = strip_subtypes(b);
    // Kept before x is reduced below: the caller gets the first type without its subtypes, not the
    // parent or element type used for the comparison.
    symbol_t* result = x;
    // Arrays made from an unconstrained type are compared as that type, so two BIT_VECTOR subtypes
    // of lengths 8 and 4 agree; bounds play no part.
    if (x->kind == SK_CONSTRAINED_ARRAY && (x->flags & SF_FROM_UNCONSTRAINED) && array_unconstrained(x)) x = array_unconstrained(x);
    if (y->kind == SK_CONSTRAINED_ARRAY && (y->flags & SF_FROM_UNCONSTRAINED) && array_unconstrained(y)) y = array_unconstrained(y);
    // An anonymous array has no name worth comparing, so the element types decide. The second test
    // does the same for y and checks for null, since this step may have left no element type.
    if (x->name == ID_ANONYMOUS && is_array(x) && is_array(y)) {
        x = element_base_type(x);
        y = element_base_type(y);
    }
    if (x && y && y->name == ID_ANONYMOUS && is_array(x) && is_array(y)) {
        x = element_base_type(x);
        y = element_base_type(y);
    }
    x = strip_subtypes(x);
    y = strip_subtypes(y);
    if (!x || !y) return mismatch(report);

    bool ok = x->name == y->name || shares_payload(x, y) || x == error_type || y == error_type ||
              string_fits(x, y) || string_fits(y, x);
    // For two access types this replaces the verdict above, so equal names do not help when the
    // designated types disagree.
    if (x->kind == SK_ACCESS_TYPE && y->kind == SK_ACCESS_TYPE) ok = access_compatible(x, y);
    return ok ? result : mismatch(report);
}

// Unlike common_type, this compares any two arrays by element type: differently named arrays of
// BIT match here but not there. An array and a scalar are not reduced to a common form. The result
// is the first type as given, subtypes included.
symbol_t* match_types(symbol_t* a, symbol_t* b, int report) {
    if (!a) {
        if (report) report_error("C0050 : Type mismatch");
        return b ? b : error_type;
    }
    if (!b) {
        if (report) report_error("C0050 : Type mismatch");
        return a;
    }
    symbol_t* x = strip_subtypes(a);
    symbol_t* y = strip_subtypes(b);
    bool ok = false;
    if (is_array(x) == is_array(y)) {
        x = element_base_type(x);
        y = element_base_type(y);
        ok = x == y || (x && y && x->name == y->name);
    }
    // Two missing types compared equal above and pass; a single missing one is a mismatch.
    if (!x || !y) return ok ? a : mismatch(report);
    if (!ok) {
        symbol_t* ex = element_base_type(x);
        symbol_t* ey = element_base_type(y);
        bool one_named = false;
        ok = shares_payload(x, y) || x == error_type || y == error_type;
        // One side must bear the universal name and both must reduce to the same universal type.
        // An array and a scalar arrive here unreduced, so an array of universal integers passes
        // against the universal integer itself.
        one_named = x->name == ID_UNIVERSAL_INTEGER || y->name == ID_UNIVERSAL_INTEGER;
        ok = ok || (one_named && ex == univ_integer_type && ey == univ_integer_type);
        one_named = x->name == ID_UNIVERSAL_REAL || y->name == ID_UNIVERSAL_REAL;
        ok = ok || (one_named && ex == univ_real_type && ey == univ_real_type);
        ok = ok || (x->name == ID_STRING_LITERAL_TYPE && y->name == ID_CHARACTER) ||
             (y->name == ID_STRING_LITERAL_TYPE && x->name == ID_CHARACTER);
    }
    if (x->kind == SK_ACCESS_TYPE && y->kind == SK_ACCESS_TYPE) ok = access_compatible(x, y);
    return ok ? a : mismatch(report);
}

// The early answer for error_type is needed because common_type would return it as its result,
// which the last line reads as failure. An error type as b needs no such care, since the result
// comes from a.
int type_compatible(symbol_t* a, symbol_t* b) {
    if (!a || !b) return 0;
    if (a == error_type) return 1;
    return common_type(a, b, 0) != error_type;
}

int types_match(symbol_t* a, symbol_t* b) {
    if (!a || !b) return 0;
    if (a == error_type) return 1;
    return match_types(a, b, 0) != error_type;
}

// The type a type mark or subtype belongs to: subtypes stripped, and an
// array subtype made from an unconstrained array type taken as that type.
static symbol_t* declared_type(symbol_t* t) {
    t = strip_subtypes(t);
    while (t && t->kind == SK_CONSTRAINED_ARRAY && (t->flags & SF_FROM_UNCONSTRAINED) && array_unconstrained(t))
        t = strip_subtypes(array_unconstrained(t));
    return t;
}

// Answers 1 only for two types of equal name that differ in unit or library; a missing, anonymous
// or universal type gives 0.
int distinct_namesakes(symbol_t* a, symbol_t* b) {
    symbol_t* x = declared_type(a);
    symbol_t* y = declared_type(b);
    if (!x || !y || x == y || x->name != y->name || x->name == ID_ANONYMOUS) return 0;
    if (x->kind == SK_UNIVERSAL_TYPE || y->kind == SK_UNIVERSAL_TYPE) return 0;
    if (x->payload && x->payload == y->payload) return 0;
    // One type read in twice (from its object file and again through a use
    // clause) keeps the unit and library it was declared in.
    return x->unit != y->unit || x->library != y->library;
}

// Looks into records at any depth: for an array of records with a BIT element, BIT matches. Access
// types are not followed, which ends the recursion, as a record can contain itself only through
// one.
int type_or_element_matches(symbol_t* a, symbol_t* b) {
    symbol_t* base = element_base_type(a);
    if (!base) return 0;
    if (type_compatible(base, b)) return 1;
    if (base->kind == SK_RECORD_TYPE) {
        for (auto* cell = record_elements(base); cell; cell = cell->next)
            if (cell->elem && type_or_element_matches(ident_type(cell->elem), b)) return 1;
    }
    return 0;
}

symbol_t* selected_base(symbol_t* name) {
    while (name && name->kind == SK_SELECTED_NAME) name = name_prefix(name);
    return name;
}

// Works from the left: for lib.pack.c, pack is looked up in lib and then c in pack. When the
// prefix is no region, as with a record object, the prefix itself is returned and the suffix is
// left to the caller.
symbol_t* resolve_selected(symbol_t* name) {
    if (!name || name->kind != SK_SELECTED_NAME) return name;
    symbol_t* prefix = resolve_selected(name_prefix(name));
    if (type_rules.selected_prefix_scope) {
        scope_t* region = type_rules.selected_prefix_scope(prefix);
        return region ? find_in_scope(region, selected_suffix(name)) : prefix;
    }
    if (is_region_symbol(prefix)) return find_in_scope(ident_scope(prefix), selected_suffix(name));
    return prefix;
}

static symbol_t* record_element_type(symbol_t* record, int32_t element_name) {
    for (auto* cell = record_elements(record); cell; cell = cell->next)
        if (cell->elem && cell->elem->name == element_name) return ident_type(cell->elem);
    return error_type;
}

// The leftmost name decides the reading: below a region the name denotes a declaration, otherwise
// it selects from a value. Without SF_NAME_SUFFIX the name is a dereference, so its prefix must be
// of an access type.
static symbol_t* selected_name_type(symbol_t* name) {
    if (is_region_symbol(selected_base(name))) return ident_type(resolve_selected(name));
    symbol_t* prefix_type = ident_type(name_prefix(name));
    if (name->flags & SF_NAME_SUFFIX) {
        // An access prefix is dereferenced implicitly: with p pointing to a record, p.x has the
        // type of element x.
        symbol_t* t = through_access(prefix_type);
        if (t && t->kind == SK_RECORD_TYPE) return record_element_type(t, selected_suffix(name));
        return error_type;
    }
    symbol_t* t = strip_subtypes(prefix_type);
    if (t && t->kind == SK_ACCESS_TYPE) return access_designated(t);
    return error_type;
}

static symbol_t* indexed_name_type(symbol_t* name) {
    symbol_t* t = through_access(ident_type(name_prefix(name)));
    if (type_rules.strict_ident_type && t && t->kind == SK_CONSTRAINED_ARRAY) {
        symbol_t* element = array_element(t);
        if (element && element->kind == SK_UNCONSTRAINED_ARRAY) return array_element(element);
    }
    // One array level comes off, however many indexes the name has.
    return is_array(t) ? array_element(t) : error_type;
}

// The type of a slice is an anonymous one-dimensional array type made on
// first use and kept in the slice's payload word 2.
static symbol_t* slice_name_type(symbol_t* slice) {
    // Reusing the stored type gives each later call the same symbol. A slice whose prefix is no
    // array stores nothing and is examined again next time.
    if (slice_type(slice)) return slice_type(slice);
    symbol_t* prefix_type = through_access(ident_type(name_prefix(slice)));
    if (!is_array(prefix_type)) return error_type;
    symbol_t* t = define_symbol(ID_ANONYMOUS, SK_CONSTRAINED_ARRAY);
    // Remembering the unconstrained parent lets common_type treat a slice of a BIT_VECTOR as
    // BIT_VECTOR. A slice without such a parent stays anonymous and is compared by its elements.
    if (prefix_type->kind == SK_UNCONSTRAINED_ARRAY) {
        t->flags |= SF_FROM_UNCONSTRAINED;
        set_array_unconstrained(t, prefix_type);
    } else if (prefix_type->flags & SF_FROM_UNCONSTRAINED) {
        t->flags |= SF_FROM_UNCONSTRAINED;
        set_array_unconstrained(t, array_unconstrained(prefix_type));
    }
    // The index subtype is based on INTEGER whatever the prefix is indexed by; only its constraint
    // comes from the slice.
    symbol_t* index = new_symbol(SK_SUBTYPE);
    set_subtype_base(index, integer_type);
    set_subtype_constraint(index, slice_range(slice));
    set_array_dimensions(t, 1);
    set_array_element(t, array_element(prefix_type));
    set_array_indexes(t, new_list_cell(index, nullptr));
    set_slice_type(slice, t);
    return t;
}

// Form 3 reaches this point only when ident_type is not strict; a strict one has already returned
// null.
static symbol_t* association_type(symbol_t* assoc) {
    switch (assoc_form(assoc)) {
    case 0: return ident_type(assoc_name(assoc));
    case 2: return assoc_type(assoc);
    case 3: return error_type;
    default: return assoc;
    }
}

// Keep this list in step with type_of_kind: a kind added here without a case there falls to its
// default and is taken as a type itself.
bool kind_has_type(int32_t kind) {
    switch (kind) {
    case SK_UNIVERSAL_TYPE: case SK_ENUM_TYPE: case SK_SUBTYPE: case SK_PHYSICAL_TYPE: case SK_RECORD_TYPE:
    case SK_ACCESS_TYPE: case SK_FILE_TYPE: case SK_CONSTRAINED_ARRAY: case SK_PLAIN_TYPE: case SK_UNCONSTRAINED_ARRAY:
    case SK_ENUM_LITERAL: case SK_CONSTANT: case SK_GENERIC: case SK_SECONDARY_UNIT: case SK_PRIMARY_UNIT:
    case SK_SUBPROGRAM: case SK_VARIABLE: case SK_SIGNAL: case SK_ALLOCATOR: case SK_RECORD_ELEMENT: case SK_ALIAS:
    case SK_FILE_OBJECT: case SK_SELECTED_NAME: case SK_INDEXED_NAME: case SK_SLICE_NAME: case SK_ATTRIBUTE_NAME:
    case SK_ASSOCIATION: case SK_AGGREGATE: case SK_CALL:
        return true;
    default:
        return false;
    }
}

static symbol_t* type_of_kind(symbol_t* s) {
    if (!kind_has_type(s->kind)) {
        if (type_rules.strict_ident_type) fatal_error("C0034 : Internal error : ident_type");
        return s->kind == SK_ATTRIBUTE ? attribute_type(s) : error_type;
    }
    switch (s->kind) {
    case SK_ENUM_LITERAL: case SK_CONSTANT: case SK_GENERIC:
        return value_payload(s)->type;
    case SK_SECONDARY_UNIT: case SK_PRIMARY_UNIT:
        return unit_physical_type(s);
    case SK_SUBPROGRAM:
        return subprogram_result(s);
    case SK_VARIABLE: case SK_SIGNAL: case SK_ALLOCATOR: case SK_RECORD_ELEMENT:
        return object_type(s);
    case SK_ALIAS:
        return alias_type(s);
    case SK_FILE_OBJECT:
        return file_object_type(s);
    case SK_SELECTED_NAME: return selected_name_type(s);
    case SK_INDEXED_NAME: return indexed_name_type(s);
    case SK_SLICE_NAME: return slice_name_type(s);
    case SK_ATTRIBUTE_NAME: return attrib_type(s);
    case SK_ASSOCIATION: return association_type(s);
    case SK_AGGREGATE: return aggregate_type(s);
    // Going back through ident_type turns a missing subprogram or result into the error type.
    case SK_CALL: return ident_type(call_subprogram(s));
    default:
        return s;  // a type
    }
}

// A missing symbol or type becomes error_type, so the result is null only for the strict form 3
// case.
symbol_t* ident_type(symbol_t* s) {
    if (!s) return error_type;
    if (type_rules.strict_ident_type && s->kind == SK_ASSOCIATION && assoc_form(s) == 3) return nullptr;
    symbol_t* t = type_of_kind(s);
    return t ? t : error_type;
}

// The innermost fitting context type wins over the predefined one: with a subtype of INTEGER
// expected, an integer literal takes that subtype. With no fit the predefined type is returned.
symbol_t* typeincontext(int32_t class_id) {
    symbol_t* predefined;
    switch (class_id) {
    case ID_BOOLEAN: predefined = boolean_type; break;
    case ID_INTEGER: predefined = integer_type; break;
    case ID_REAL: predefined = real_type; break;
    default: fatal_error("C0034 : Internal error: typeincontext");
    }
    symbol_t* base = element_base_type(predefined);
    for (list_cell_t* c = type_context; c; c = c->next) {
        symbol_t* t = c->elem;
        // error_type has to be skipped because types_match accepts it against anything, which
        // would give the literal the error type.
        if (t && !is_array(t) && t != error_type && types_match(t, base)) return t;
    }
    return predefined;
}

void push_type_context(symbol_t* type) { type_context = new_list_cell(type, type_context); }

// The stack must not be empty, so each pop needs an earlier push. The cell is freed here, and
// pointers to it are invalid afterwards.
symbol_t* pop_type_context() {
    list_cell_t* top = type_context;
    symbol_t* t = top->elem;
    type_context = top->next;
    free(top);
    return t;
}

// Returns the innermost entry as it was pushed, subtypes included, or null. Unlike typeincontext,
// it lets arrays and the error type match; null entries do not.
symbol_t* context_type_match(symbol_t* type) {
    for (list_cell_t* c = type_context; c; c = c->next)
        if (type_compatible(c->elem, type)) return c->elem;
    return nullptr;
}

// No pop may follow until something has been pushed again.
void clear_type_context() { type_context = nullptr; }

bool is_array_type(const symbol_t* t) {
    return t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY);
}

bool same_form_arrays(symbol_t* a, symbol_t* b) {
    symbol_t* x = strip_subtypes(a);
    symbol_t* y = strip_subtypes(b);
    if (!is_array_type(x) || !is_array_type(y)) return false;
    list_cell_t* i = array_indexes(x);
    list_cell_t* j = array_indexes(y);
    // Both index lists are walked in step, so they end together only for equal dimensions: with
    // two against one, i is left over and the answer is false.
    for (; i && j; i = i->next, j = j->next) {
    }
    return !i && !j && types_match(array_element(x), array_element(y));
}
