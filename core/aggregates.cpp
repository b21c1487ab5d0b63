/*
 * Finds or builds the type of a VHDL aggregate, checks its form, and computes the value of an
 * array aggregate whose parts are static. Matching, redimensioning and type making first condense
 * the associations into one choice_walk, whose mode decides what an unknown choice does to the
 * result. resolve_aggregate tries the candidates in type_context in two passes and builds a new
 * constrained array when none fits or the fit is unconstrained. aggregate_nesting_depth is shared
 * state that says how far below a candidate the aggregate may lie. Target types are pushed before
 * a target is analysed and must be popped with the same, unchanged target.
 */
#include "aggregates.h"

#include <cstdlib>

#include "analyzer_queries.h"
#include "attributes.h"
#include "folding.h"
#include "ident_table.h"
#include "lookup.h"
#include "messages.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "types.h"

// match_composite_aggregate reads this as the number of levels it may still descend, lowering it
// during the descent and restoring it after. redimension_array reads it as the number of the
// dimension the aggregate stands for, 0 being the outermost.
int32_t aggregate_nesting_depth = 0;
// Holds the outermost target after push_target_type, since nested targets are set first and then
// overwritten. pop_target_type clears it to null and does not bring back an earlier target.
symbol_t* current_target = nullptr;

// Whether a type has an unconstrained part: the analyzer's answer; without
// it, whether is_constrained_type says the type is not constrained.
static int has_unconstrained_part(symbol_t* type) {
    if (const AnalyzerQueries* queries = analyzer_queries()) return queries->has_unconstrained_part(type);
    return !is_constrained_type(type);
}

// A subtype of an array answers false here, so callers strip subtypes first. Null is accepted and
// answers false.
static bool is_array(const symbol_t* t) {
    return t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY);
}

static symbol_t* element_of(const symbol_t* array) { return array_element(array); }
static list_cell_t* indexes_of(const symbol_t* array) { return array_indexes(array); }

// Adds up the dimensions along the chain of element types, so a two-dimensional array of vectors
// gives 3 and a type that is no array gives 0.
int32_t type_dimensions(symbol_t* type) {
    int32_t n = 0;
    for (symbol_t* t = strip_subtypes(type); is_array(t); t = strip_subtypes(element_of(t))) n += array_dimensions(t);
    return n;
}

// The index subtype at position pos (from 0) counted across the array's
// chain of element types.
static symbol_t* index_at(symbol_t* type, int32_t pos, symbol_t** holder = nullptr, int32_t* local = nullptr) {
    // Each level that does not hold the position takes its own index count off pos. For a
    // two-dimensional array of vectors, pos 2 passes the outer level, becomes 0 and finds the
    // vector's index, with holder set to the vector type and local to 0. A position past the last
    // index gives null and leaves holder and local untouched.
    for (symbol_t* t = strip_subtypes(type); is_array(t); t = strip_subtypes(element_of(t))) {
        int32_t i = 0;
        for (list_cell_t* c = indexes_of(t); c; c = c->next, ++i) {
            if (i == pos) {
                if (holder) *holder = t;
                if (local) *local = i;
                return c->elem;
            }
        }
        pos -= i;
    }
    return nullptr;
}

// Whether the length of an index range is known during analysis: bounds
// that depend on generics are not.
static bool static_length(symbol_t* index) { return get_range_kind(index, nullptr) != RK_EXPR; }

// Whether every index after position pos has a static length.
static bool static_lengths_below(symbol_t* type, int32_t pos) {
    for (int32_t i = pos + 1;; ++i) {
        symbol_t* index = index_at(type, i);
        if (!index) return true;
        if (!static_length(index)) return false;
    }
}

// Reads the payload as a value_t without looking at the kind, so the caller must already know that
// the symbol carries a value.
static int32_t constant_number(const symbol_t* s) { return reinterpret_cast<const value_t*>(s->payload)->number; }

// ---- counting the choices ----

enum walk_mode { WALK_MATCH, WALK_MAKE, WALK_REDIMENSION };

// Summary of the choices of one aggregate, filled in by walk_associations. Some fields carry
// meaning in one mode alone: all_named is maintained when making a type, all_generics, others_seen
// and null_result when redimensioning, and countable when matching. In the other modes they keep
// their initial values.
struct choice_walk {
    int64_t count = 0;
    // The extremes start crossed over, so seen_index stays false until a first index value is
    // recorded.
    int64_t lowest = INT64_MAX;
    int64_t highest = INT64_MIN;
    bool countable = true;
    bool static_bounds = true;   // match: bounds known; make: stays static
    bool all_named = true;
    // Cleared by positional elements, constants, enumeration literals, expressions and ranges
    // without integer bounds. Generics and integer ranges leave it set, which is what lets
    // redimension_array build a narrower type.
    bool all_generics = true;
    bool others_seen = false;
    // Stops both loops of walk_associations, so count and the extremes then cover just the choices
    // before that point.
    bool ended = false;
    bool null_result = false;
    expr_t* direction = nullptr;

    bool seen_index() const { return lowest <= highest; }
    void extremes(int64_t v) {
        if (v < lowest) lowest = v;
        if (v > highest) highest = v;
    }
};

static void walk_simple(choice_walk& w, walk_mode mode, symbol_t* s) {
    int32_t kind = s ? s->kind : -1;
    // An enumeration literal counts as a known index value when redimensioning. In the other two
    // modes it falls through and makes the bounds unknown.
    bool as_constant = kind == SK_CONSTANT || (mode == WALK_REDIMENSION && kind == SK_ENUM_LITERAL);
    if (as_constant) {
        w.count += 1;
        w.extremes(constant_number(s));
        if (mode == WALK_REDIMENSION) w.all_generics = false;
        return;
    }
    if (mode == WALK_REDIMENSION) {
        if (kind == SK_GENERIC) {
            w.count += 1;
            w.extremes(constant_number(s));
        } else {
            // Something that is neither a value nor a generic, such as a record element name,
            // cannot index an array, so redimension_array rejects the candidate.
            w.ended = true;
            w.null_result = true;
        }
        return;
    }
    w.count += 1;
    if (mode == WALK_MATCH) {
        w.static_bounds = false;
    } else {
        // When making a type, one unknown index spoils the static bounds. Ending here sends
        // make_array_aggregate to its path for a single association.
        w.static_bounds = false;
        w.all_named = false;
        w.ended = true;
    }
}

static void walk_choice(choice_walk& w, walk_mode mode, const choice_t* c) {
    switch (c->kind) {
    case CHOICE_SIMPLE:
        walk_simple(w, mode, c->symbol);
        return;
    case CHOICE_RANGE: {
        const range_t* r = c->range;
        if (r && r->kind == RK_INTEGER) {
            // The subtraction is done in 64 bits because the distance between two 32-bit bounds
            // may not fit in 32. Both 2 to 5 and 5 downto 2 give a distance of 3 and a count of 4.
            int64_t span = (int64_t)r->left - r->right;
            w.count += (span < 0 ? -span : span) + 1;
            w.extremes(r->left);
            w.extremes(r->right);
            // With several ranges, the direction of the last one walked wins.
            if (mode == WALK_MAKE) w.direction = r->direction;
        } else if (mode == WALK_MATCH) {
            // The number of elements is unknown from here on, so the matcher skips its length
            // comparison as well as its bounds comparison.
            w.countable = false;
            w.static_bounds = false;
        } else if (mode == WALK_MAKE) {
            w.static_bounds = false;
            w.all_named = false;
            w.ended = true;
        } else {
            w.all_generics = false;
        }
        return;
    }
    case CHOICE_EXPR: {
        bool is_static = is_locally_static(c->expr);
        if (mode == WALK_REDIMENSION) {
            w.count += 1;
            w.all_generics = false;
        } else if (is_static) {
            w.count += 1;
            w.extremes(saturate_to_int32(static_value(c->expr)));
        } else if (mode == WALK_MATCH) {
            w.count += 1;
            w.static_bounds = false;
        } else {
            w.static_bounds = false;
            w.all_named = false;
            w.ended = true;
        }
        return;
    }
    default:  // others
        if (mode == WALK_MATCH) {
            w.countable = false;
            w.static_bounds = false;
        } else if (mode == WALK_MAKE) {
            w.static_bounds = false;
            w.all_named = false;
            w.ended = true;
        } else {
            // The others choice may stand for whatever number of elements is left, so
            // redimension_array skips its count check when this is set.
            w.others_seen = true;
        }
        return;
    }
}

static choice_walk walk_associations(aggregate_element_t* associations, walk_mode mode) {
    choice_walk w;
    for (aggregate_element_t* a = associations; a && !w.ended; a = a->next) {
        if (!a->choices) {
            if (mode == WALK_MAKE) {
                // The count before the increment is the element's position from 0, so three
                // positional elements give extremes 0 and 2 with a count of 3.
                w.extremes(w.count);
                w.all_named = false;
            } else if (mode == WALK_MATCH) {
                w.static_bounds = false;
            } else {
                w.all_generics = false;
            }
            w.count += 1;
            continue;
        }
        for (choice_t* c = a->choices; c && !w.ended; c = c->next) walk_choice(w, mode, c);
    }
    return w;
}

// ---- matching ----

int match_array_aggregate(symbol_t* element_type, symbol_t* candidate, aggregate_element_t* associations) {
    symbol_t* e = strip_subtypes(element_type);
    symbol_t* c = strip_subtypes(candidate);
    if (!is_array(c)) return 0;
    choice_walk w = walk_associations(associations, WALK_MATCH);
    if (c->kind == SK_CONSTRAINED_ARRAY && e && e->kind == SK_CONSTRAINED_ARRAY) {
        if (type_dimensions(c) != type_dimensions(e) + 1) return 0;
        if (w.countable && w.count != get_length(c, nullptr)) return 0;
        if (w.static_bounds && (get_lower(c, nullptr) != (double)w.lowest || get_upper(c, nullptr) != (double)w.highest))
            return 0;
        // Position 0 is the dimension the aggregate itself covers, so the comparison with the
        // element type starts at position 1.
        int32_t pos = 1;
        for (symbol_t* level = e; level && level->kind == SK_CONSTRAINED_ARRAY; level = strip_subtypes(element_of(level))) {
            symbol_t* theirs = index_at(c, pos++);
            list_cell_t* first = indexes_of(level);
            if (!theirs || !first) return 0;
            // Lengths are compared rather than bounds, so 0 to 3 agrees with 4 downto 1. A length
            // that depends on a generic passes unchecked.
            if (static_length(first->elem) && static_length(theirs) &&
                get_length(first->elem, nullptr) != get_length(theirs, nullptr))
                return 0;
        }
        return 1;
    }
    if (is_array(e)) return type_dimensions(c) == type_dimensions(e) + 1;
    if (type_dimensions(c) != 1) return 0;
    if (c->kind == SK_CONSTRAINED_ARRAY) {
        list_cell_t* index = indexes_of(c);
        if (!index) return 0;
        if (w.countable && w.count != get_length(index->elem, nullptr)) return 0;
        if (w.static_bounds && (get_lower(index->elem, nullptr) != (double)w.lowest ||
                                get_upper(index->elem, nullptr) != (double)w.highest))
            return 0;
    }
    return types_match(element_type, element_of(c));
}

// Pairs leading positional associations with elements in order, then looks for each remaining
// element by name or under others. A type mismatch is remembered in ok and makes the result 0 at
// the end.
int match_record_aggregate(symbol_t* record, aggregate_element_t* associations) {
    list_cell_t* element = record_elements(record);
    aggregate_element_t* a = associations;
    bool ok = true;
    // When this loop stops at a named association, element is the first one not given by position,
    // and the search by name below starts from there.
    for (; element && a && !a->choices; element = element->next, a = a->next)
        if (!types_match(ident_type(element->elem), a->type)) ok = false;
    int32_t named_matches = 0;
    for (aggregate_element_t* x = associations; x; x = x->next)
        for (choice_t* c = x->choices; c; c = c->next)
            if (c->kind == CHOICE_RANGE || c->kind == CHOICE_EXPR) return 0;
    for (; element; element = element->next) {
        bool found = false;
        for (aggregate_element_t* x = a; x && !found; x = x->next) {
            for (choice_t* c = x->choices; c && !found; c = c->next) {
                bool names_it = c->kind == CHOICE_SIMPLE && c->symbol && c->symbol->name == element->elem->name;
                if (names_it) ++named_matches;
                if (names_it || c->kind == CHOICE_OTHERS) {
                    found = true;
                    if (!types_match(ident_type(element->elem), x->type)) ok = false;
                }
            }
        }
        if (!found) return 0;
    }
    int32_t simple_choices = 0;
    for (aggregate_element_t* x = associations; x; x = x->next)
        for (choice_t* c = x->choices; c; c = c->next)
            if (c->kind == CHOICE_SIMPLE) ++simple_choices;
    // The two counts differ when a choice names no element, names one already given by position,
    // or repeats a name. With choices a, b and x on a record of a and b, two names match out of
    // three choices and the match fails.
    return ok && named_matches == simple_choices;
}

// Replaces each choice's symbol with the record's own element of the same name. This changes the
// associations in place, so it is to be run once the record has been accepted, as
// match_composite_aggregate does.
void bind_record_choices(symbol_t* record, aggregate_element_t* associations) {
    for (aggregate_element_t* x = associations; x; x = x->next)
        for (choice_t* c = x->choices; c; c = c->next) {
            if (c->kind != CHOICE_SIMPLE || !c->symbol) continue;
            for (list_cell_t* e = record_elements(record); e; e = e->next)
                if (e->elem->name == c->symbol->name) c->symbol = e->elem;
        }
}

// Returns the type at which the aggregate fits, which is the candidate itself or one nested in it,
// or null. A nested level is tried after the outer one has failed and while depth is left.
symbol_t* match_composite_aggregate(symbol_t* candidate, symbol_t* element_type, aggregate_element_t* associations) {
    symbol_t* c = strip_subtypes(candidate);
    if (!c) return nullptr;
    if (is_array(c)) {
        if (element_type && match_array_aggregate(element_type, c, associations)) return c;
        if (aggregate_nesting_depth <= 0) return nullptr;
        // Lowered for the descent and raised again afterwards, so the caller's next candidate
        // starts with the same depth. A return added between the two steps would lose a level for
        // good.
        --aggregate_nesting_depth;
        symbol_t* r = match_composite_aggregate(element_of(c), element_type, associations);
        ++aggregate_nesting_depth;
        return r;
    }
    if (c->kind == SK_RECORD_TYPE) {
        if (match_record_aggregate(c, associations)) {
            bind_record_choices(c, associations);
            return c;
        }
        if (aggregate_nesting_depth <= 0) return nullptr;
        --aggregate_nesting_depth;
        symbol_t* r = nullptr;
        // The first element whose type fits wins, so the order of the record's elements decides
        // between several fitting types.
        for (list_cell_t* e = record_elements(c); e && !r; e = e->next)
            r = match_composite_aggregate(ident_type(e->elem), element_type, associations);
        ++aggregate_nesting_depth;
        return r;
    }
    return nullptr;
}

// ---- new array types ----

static symbol_t* integer_index(range_t* range, symbol_t* parent) {
    symbol_t* index = new_symbol(SK_SUBTYPE);
    set_subtype_base(index, parent);
    set_subtype_constraint(index, range);
    return index;
}

static symbol_t* one_dimensional(symbol_t* element, symbol_t* index) {
    symbol_t* t = new_symbol(SK_CONSTRAINED_ARRAY);
    set_array_dimensions(t, 1);
    set_array_element(t, element);
    set_array_indexes(t, new_list_cell(index, nullptr));
    return t;
}

// The bounds must come in the order of the direction: 2 and 5 when ascending, 5 and 2 when
// descending. The integer and real copies of the bounds are filled together so that they agree.
static range_t* static_range(int32_t left, int32_t right, expr_t* direction, symbol_t* base) {
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->left = left;
    r->right = right;
    r->left_real = left;
    r->right_real = right;
    r->direction = direction;
    r->base = base;
    return r;
}

// Describes bounds that are not known yet. Callers here pass the same expression twice, which
// gives an array of one element at an index still to be computed.
static range_t* expression_range(expr_t* left, expr_t* right, symbol_t* base) {
    range_t* r = new_range();
    r->kind = RK_EXPR;
    r->left_expr = left;
    r->right_expr = right;
    r->direction = one_expr;
    r->base = base;
    return r;
}

// A range descends only if its direction is a leaf holding the number 0. A missing or computed
// direction counts as ascending.
static bool ascending(expr_t* direction) {
    return !direction || direction->op != 0 || !direction->leaf || constant_number(direction->leaf) != 0;
}

// The flag and the link to the unconstrained type are set together, so that a reader who finds the
// flag also finds the type.
static void record_constrained_from(symbol_t* t, symbol_t* from) {
    t->flags |= SF_FROM_UNCONSTRAINED;
    set_array_unconstrained(t, from);
}

// Builds a one-dimensional constrained array for the aggregate, or returns null when the choices
// settle no index. Gapless static choices give integer bounds, and otherwise a single association
// lends its first choice as the index. An unconstrained one-dimensional target then supplies the
// element type and, for positional elements, the start of the index.
symbol_t* make_array_aggregate(symbol_t* element_type, aggregate_element_t* associations, symbol_t* target) {
    choice_walk w = walk_associations(associations, WALK_MAKE);
    expr_t* direction = w.direction ? w.direction : one_expr;
    // A named aggregate of an unconstrained array type runs in the
    // direction of the type's index subtype, whatever its choices' is:
    // (5 downto 2 => '1') as a bit_vector is 2 to 5.
    symbol_t* unconstrained = strip_subtypes(target);
    if (w.all_named && unconstrained && unconstrained->kind == SK_UNCONSTRAINED_ARRAY && indexes_of(unconstrained)) {
        symbol_t* index = indexes_of(unconstrained)->elem;
        range_t* own = index && index->kind == SK_SUBTYPE ? subtype_constraint(index) : nullptr;
        if (own && own->direction && is_locally_static(own->direction)) direction = own->direction;
    }
    symbol_t* result = nullptr;
    // The span must not exceed the count, which rules out gaps: choices 1, 2 and 5 span 5 indexes
    // with a count of 3. The last two tests keep the casts below from cutting off bits.
    if (w.static_bounds && w.count > 0 && w.seen_index() && w.highest - w.lowest + 1 <= w.count &&
        w.lowest >= INT32_MIN && w.highest <= INT32_MAX) {
        int32_t low = (int32_t)w.lowest, high = (int32_t)w.highest;
        range_t* r = ascending(direction) ? static_range(low, high, direction, integer_type)
                                          : static_range(high, low, direction, integer_type);
        result = one_dimensional(element_type, integer_index(r, integer_type));
    } else {
        aggregate_element_t* only = associations;
        // Without static bounds an index can come from one association with a named choice.
        // Several associations, a positional element, or a leading others give no type.
        if (!only || only->next || !only->choices || only->choices->kind == CHOICE_OTHERS) return nullptr;
        choice_t* c = only->choices;
        symbol_t* index = nullptr;
        switch (c->kind) {
        case CHOICE_SIMPLE:
            if (c->symbol && c->symbol->kind == SK_CONSTANT) {
                int32_t v = constant_number(c->symbol);
                index = integer_index(static_range(v, v, one_expr, ident_type(c->symbol)), ident_type(c->symbol));
            } else {
                expr_t* bound = leaf_expr(c->symbol);
                index = integer_index(expression_range(bound, bound, ident_type(c->symbol)), ident_type(c->symbol));
            }
            break;
        case CHOICE_RANGE:
            // The new index shares the range object with the choice, so a later change to the
            // choice's bounds, as remap_enum_choices makes, shows in this type too.
            index = integer_index(c->range, c->range->base);
            break;
        case CHOICE_EXPR:
            index = integer_index(expression_range(c->expr, c->expr, integer_type), integer_type);
            break;
        default:
            fatal_error("C0034 : Internal error: make_array_aggregate");
        }
        result = one_dimensional(element_type, index);
    }
    symbol_t* t = strip_subtypes(target);
    if (t && t->kind == SK_UNCONSTRAINED_ARRAY && array_dimensions(t) == 1 && !w.all_named && indexes_of(t)) {
        symbol_t* target_index = indexes_of(t)->elem;
        symbol_t* parent = target_index && target_index->kind == SK_SUBTYPE ? subtype_base(target_index) : target_index;
        range_t* old = subtype_constraint(indexes_of(result)->elem);
        if (old->kind == RK_INTEGER) {
            // This is the distance between the bounds, one less than the number of elements. Three
            // positional elements are first 0 to 2, so the distance is 2, and with a target index
            // starting at 1 they become 1 to 3.
            int64_t length = (int64_t)old->right - old->left;
            if (length < 0) length = -length;
            int64_t start = saturate_to_int32(get_lower(target_index, nullptr));
            int64_t end = start + length;
            // The start is the lower bound in either direction, so a descending index runs from
            // end down to start.
            range_t* shifted = ascending(old->direction)
                                   ? static_range((int32_t)start, wrap_to_int32(end), old->direction, old->base)
                                   : static_range(wrap_to_int32(end), (int32_t)start, old->direction, old->base);
            indexes_of(result)->elem = integer_index(shifted, parent);
        }
        // The element type comes from the target, even when the index was not integer and was left
        // as it was.
        set_array_element(result, element_of(t));
    }
    return result;
}

// Number of scalar elements that the indexes after position pos describe.
static int64_t elements_below(symbol_t* type, int32_t pos) {
    int64_t n = 1;
    for (int32_t i = pos + 1;; ++i) {
        symbol_t* index = index_at(type, i);
        if (!index) break;
        n *= get_length(index, nullptr);
        if (n > INT32_MAX) return INT32_MAX;
    }
    return n;
}

// Takes the aggregate as dimension d of the candidate, with the element type covering the
// dimensions below it. Returns the candidate, a new type for the remaining dimensions, or null
// when the shapes disagree.
symbol_t* redimension_array(symbol_t* element_type, symbol_t* candidate, aggregate_element_t* associations) {
    symbol_t* e = strip_subtypes(element_type);
    symbol_t* c = strip_subtypes(candidate);
    if (!is_array(c)) return nullptr;
    int32_t d = aggregate_nesting_depth;
    choice_walk w = walk_associations(associations, WALK_REDIMENSION);
    if (w.null_result) return nullptr;
    int32_t c_dims = type_dimensions(c);
    if (c->kind == SK_CONSTRAINED_ARRAY && e && e->kind == SK_CONSTRAINED_ARRAY) {
        // The d outer dimensions, the aggregate's own one and those of the element must add up.
        // For a two-dimensional candidate at depth 0 the element must be a vector, as 2 is 0 + 1 +
        // 1.
        if (c_dims != d + 1 + type_dimensions(e)) return nullptr;
        if (!w.others_seen && w.count != get_length(index_at(c, d), nullptr)) return nullptr;
        // Total sizes can be compared only if no length below depends on a generic, so the size
        // test is skipped otherwise.
        if (static_lengths_below(c, d) && elements_below(c, d) != array_size(e)) return nullptr;
    } else if (is_array(e)) {
        if (c_dims != d + 1 + type_dimensions(e)) return nullptr;
    } else {
        if (w.ended || c_dims != d + 1) return nullptr;
        if (!w.others_seen && c->kind == SK_CONSTRAINED_ARRAY && w.count != get_length(index_at(c, d), nullptr))
            return nullptr;
    }
    // Moves c and d to the level of the element chain that holds the dimension. In an array of
    // vectors, depth 1 makes c the vector type and d 0, and the code below counts dimensions from
    // that level.
    symbol_t* holder = c;
    int32_t local = d;
    if (!index_at(c, d, &holder, &local)) return nullptr;
    c = holder;
    d = local;

    symbol_t* result = nullptr;
    symbol_t* first_index = indexes_of(c) ? indexes_of(c)->elem : nullptr;
    bool narrower = w.seen_index() && first_index &&
                    ((double)w.lowest != (double)saturate_to_int32(get_lower(first_index, nullptr)) ||
                     (double)w.highest != (double)saturate_to_int32(get_upper(first_index, nullptr)));
    // Choices made of generics or integer ranges whose extremes differ from the index bounds get a
    // type of their own. If none can be built, the candidate stands.
    if (!has_unconstrained_part(c) && !w.others_seen && w.all_generics && narrower) {
        result = make_array_aggregate(element_type, associations, c);
        if (!result) result = c;
        if (d == 0 && result != c) record_constrained_from(result, c);
    } else if (c->kind == SK_CONSTRAINED_ARRAY) {
        // At the outermost dimension the candidate already is the answer. Further in, its index is
        // wrapped in a new array, because the outer dimensions do not belong to this aggregate.
        result = d == 0 ? c : one_dimensional(element_type, index_at(c, d));
    } else {
        result = make_array_aggregate(element_type, associations, c);
    }
    int32_t remaining = type_dimensions(c) - d;
    // Merges an array of arrays into one type with several dimensions: (0 to 1) of (0 to 3) of bit
    // becomes (0 to 1, 0 to 3) of bit. The test against c matters because the steps below change
    // result in place, which must not happen to the candidate.
    if (result && result != c && remaining >= 2) {
        symbol_t* element = strip_subtypes(element_of(result));
        if (!is_array(element) || type_dimensions(element) + 1 != remaining)
            fatal_error("C0034 : Internal error: redimension_array.1");
        set_array_dimensions(result, remaining);
        list_cell_t* tail = indexes_of(result);
        while (tail->next) tail = tail->next;
        for (list_cell_t* x = indexes_of(element); x; x = x->next) {
            // New cells are added rather than linking the element's own list, so the element type
            // keeps its indexes unchanged.
            tail->next = new_list_cell(x->elem, nullptr);
            tail = tail->next;
        }
        set_array_element(result, array_element(element));
    }
    return result;
}

// The first pass tries records by matching and arrays by redimensioning, and the second tries
// matching on all candidates. Each pass stops at the first fit, so the order of type_context
// settles ambiguous cases. Without an element type no array can be built, and the result may be
// null.
symbol_t* resolve_aggregate(symbol_t* element_type, aggregate_element_t* associations) {
    symbol_t* found = nullptr;
    for (list_cell_t* c = type_context; c && !found; c = c->next) {
        symbol_t* t = strip_subtypes(c->elem);
        if (!t) continue;
        if (!is_array(t))
            found = match_composite_aggregate(t, element_type, associations);
        else if (element_type)
            found = redimension_array(element_type, t, associations);
    }
    for (list_cell_t* c = type_context; c && !found; c = c->next)
        found = match_composite_aggregate(c->elem, element_type, associations);
    if (!element_type) return found;
    if (!found) return make_array_aggregate(element_type, associations, element_type);
    symbol_t* u = strip_subtypes(found);
    if (u->kind != SK_UNCONSTRAINED_ARRAY) return found;
    symbol_t* made = make_array_aggregate(element_type, associations, element_type);
    // When the choices yield no bounds, the unconstrained type itself is returned.
    if (!made || made->kind != SK_CONSTRAINED_ARRAY) return u;
    set_array_dimensions(made, array_dimensions(u));
    list_cell_t* tail = indexes_of(made);
    // The choices settle the first index alone, so the other indexes are copied over from the
    // unconstrained type behind it.
    for (list_cell_t* x = indexes_of(u) ? indexes_of(u)->next : nullptr; x; x = x->next) {
        tail->next = new_list_cell(x->elem, nullptr);
        tail = tail->next;
    }
    record_constrained_from(made, u);
    return made;
}

// ---- checks ----

int32_t map_enum_position(int32_t value, symbol_t* enumeration) {
    for (list_cell_t* c = enum_literals(enumeration); c; c = c->next) {
        if (constant_number(c->elem) != value) continue;
        symbol_t* now = lookup_ident_kind(c->elem->name, SK_ENUM_LITERAL);
        return now ? constant_number(now) : value;
    }
    return value;
}

void remap_enum_choices(choice_t* choices) {
    for (choice_t* c = choices; c; c = c->next) {
        if (c->kind == CHOICE_SIMPLE && c->symbol && c->symbol->kind == SK_CONSTANT) {
            // The number is changed inside the constant itself, so whatever else refers to the
            // same symbol sees the new number too.
            auto* v = reinterpret_cast<value_t*>(c->symbol->payload);
            symbol_t* t = strip_subtypes(v->type);
            if (t && t->kind == SK_ENUM_TYPE) v->number = map_enum_position(v->number, t);
        } else if (c->kind == CHOICE_RANGE && c->range) {
            symbol_t* t = strip_subtypes(c->range->base);
            if (t && t->kind == SK_ENUM_TYPE) {
                c->range->left = map_enum_position(c->range->left, t);
                c->range->right = map_enum_position(c->range->right, t);
            }
        }
    }
}

// Passes through subtypes that have a resolution and stops at the first one without, so a plain
// subtype of an array does not reach the array here.
static symbol_t* through_resolved(symbol_t* t) {
    while (t && t->kind == SK_SUBTYPE && subtype_resolution(t)) t = subtype_base(t);
    return t;
}

void check_array_aggregate(symbol_t* aggregate) {
    symbol_t* t = through_resolved(aggregate_type(aggregate));
    if (!is_array(t) || !indexes_of(t)) return;
    symbol_t* index = indexes_of(t)->elem;
    if (index && index->kind == SK_SUBTYPE && subtype_constraint(index) && subtype_constraint(index)->base)
        index = subtype_constraint(index)->base;
    // The index type is in context while the literal names are looked up again, and the pop must
    // follow on the same path to keep the context stack balanced.
    push_type_context(index);
    for (aggregate_element_t* a = aggregate_elements(aggregate); a; a = a->next) remap_enum_choices(a->choices);
    pop_type_context();
}

// Returns 0 for more than one others, or for positional elements mixed with a range that has no
// integer bounds, since the number of elements that range covers is unknown.
int check_aggregate_form(aggregate_element_t* associations) {
    int32_t others = 0;
    bool positional = false, dynamic_range = false;
    for (aggregate_element_t* a = associations; a; a = a->next) {
        if (!a->choices) positional = true;
        for (choice_t* c = a->choices; c; c = c->next) {
            if (c->kind == CHOICE_OTHERS) ++others;
            if (c->kind == CHOICE_RANGE && (!c->range || c->range->kind != RK_INTEGER)) dynamic_range = true;
        }
    }
    return !(others > 1 || (positional && dynamic_range));
}

int check_aggregate_target(symbol_t* target_type, aggregate_element_t* associations) {
    symbol_t* t = strip_subtypes(target_type);
    bool improper = false;
    for (aggregate_element_t* a = associations; a && !improper; a = a->next) {
        // An element of a target has to be a plain leaf, since a computed expression cannot be
        // assigned to.
        if (!a->expr || a->expr->op != OP_LEAF) improper = true;
        if (a->choices && t && t->kind == SK_RECORD_TYPE) improper = true;
        choice_t* c = a->choices;
        if (c && c->kind == CHOICE_SIMPLE) {
            int32_t k = c->symbol ? c->symbol->kind : -1;
            if (k != SK_GENERIC && k != SK_CONSTANT && k != SK_ENUM_LITERAL) improper = true;
        }
        if (c && c->kind == CHOICE_RANGE && (!c->range || c->range->kind != RK_INTEGER)) improper = true;
    }
    if (improper) {
        report_error("C0035 : Improper aggregate for a target");
        return 0;
    }
    return 1;
}

// Takes over the element list: the array branch frees it and the record branch keeps it, so the
// caller must not use it afterwards. An array of count elements runs from 0 to count - 1.
symbol_t* aggregate_type(int array_flag, list_cell_t* elements, int32_t count) {
    symbol_t* first = elements && elements->elem ? strip_subtypes(ident_type(elements->elem)) : nullptr;
    if (array_flag && first && first->kind == SK_CONSTRAINED_ARRAY) {
        // Read before the list is freed, because the type is reached through its first cell.
        symbol_t* element = ident_type(elements->elem);
        free_symbol_list(elements);
        return one_dimensional(element, integer_index(static_range(0, count - 1, one_expr, integer_type), integer_type));
    }
    symbol_t* record = new_symbol(SK_RECORD_TYPE);
    // The list is reversed here, so it has to arrive with the last element first.
    set_record_elements(record, static_cast<list_cell_t*>(reverse_chain(elements)));
    return record;
}

static bool is_aggregate(const symbol_t* s) { return s && s->kind == SK_AGGREGATE; }

// Pushes one context for each nested leaf and then its own, so the outermost type ends up on top.
void push_target_type(symbol_t* target) {
    if (is_aggregate(target)) {
        for (aggregate_element_t* a = aggregate_elements(target); a; a = a->next)
            if (a->expr && a->expr->op == OP_LEAF) push_target_type(a->expr->leaf);
        push_type_context(aggregate_type(target));
    } else {
        push_type_context(ident_type(target));
    }
    current_target = target;
}

void pop_target_type(symbol_t* target) {
    // Walks the same tree as the push and pops once for each target visited. The aggregate must
    // keep its shape in between, or the number of pops will differ from the number of pushes.
    if (is_aggregate(target)) {
        for (aggregate_element_t* a = aggregate_elements(target); a; a = a->next)
            if (a->expr && a->expr->op == OP_LEAF) pop_target_type(a->expr->leaf);
    }
    pop_type_context();
    current_target = nullptr;
}

// ---- static values ----

enum { MAX_STATIC_ELEMENTS = 1 << 24 };

static void report_out_of_range() { report_constraint("C0176 : Index or slice out of range"); }

// Stores one element, made of s scalars, at position p. With p 2 and s 4 it fills slots 8 to 11.
// Returns 0 without writing when p is outside 0 to count - 1, the size differs from s, or the kind
// has no scalar form.
int assign_const_aggregate(int64_t p, double* buffer, int64_t count, const value_t* v, int32_t s) {
    switch (v->kind) {
    case VK_DISCRETE: case VK_PHYSICAL: case VK_REAL:
        if (s != 1 || p < 0 || p >= count) return 0;
        buffer[p] = value_as_double(v);
        return 1;
    case VK_REAL_ARRAY: case VK_PHYSICAL_ARRAY: case VK_DISCRETE_ARRAY:
        if (v->number != s || p < 0 || p >= count) return 0;
        for (int32_t i = 0; i < s; ++i)
            buffer[p * s + i] = v->kind == VK_DISCRETE_ARRAY ? (double)v->numbers[i] : v->reals[i];
        return 1;
    default:
        return 0;
    }
}

// The static value of an element expression, folded to a leaf first.
static value_t* element_value(expr_t*& e) {
    if (!e) return nullptr;
    if (e->op != OP_LEAF) e = fold_expr(e);
    if (e->op != OP_LEAF || !is_static_expr(e)) return nullptr;
    value_t* v = static_constant(e);
    // Elements that the buffer of doubles cannot hold (records, strings,
    // arrays of composites) leave the aggregate to run time.
    switch (v ? v->kind : -1) {
    case VK_DISCRETE: case VK_PHYSICAL: case VK_REAL: case VK_REAL_ARRAY: case VK_DISCRETE_ARRAY:
    case VK_PHYSICAL_ARRAY:
        return v;
    default:
        return nullptr;
    }
}

// Computes the aggregate into a buffer of doubles, then turns that into an array value. Null means
// that no value was computed: silently when a part is not static or the array is too large, with a
// message when an index is out of range or the index bounds are expressions.
value_t* static_array_aggregate(symbol_t* aggregate) {
    symbol_t* type = aggregate_type(aggregate);
    aggregate_element_t* first = aggregate_elements(aggregate);
    aggregate_element_t* others = nullptr;
    int32_t associations = 0;
    for (aggregate_element_t* a = first; a; a = a->next, ++associations)
        for (choice_t* c = a->choices; c; c = c->next)
            if (c->kind == CHOICE_OTHERS) others = a;
    symbol_t* index = index_subtype(type, nullptr);
    range_t* index_range = index && index->kind == SK_SUBTYPE ? subtype_constraint(index) : nullptr;
    if ((!others || associations > 1) && index_range && index_range->kind == RK_EXPR) {
        report_error("C0034 : Internal error: static_array_aggregate");
        return nullptr;
    }
    int64_t low = saturate_to_int32(get_lower(type, nullptr));
    int64_t high = saturate_to_int32(get_upper(type, nullptr));
    bool up = get_direction(type, nullptr) != 0;
    int64_t n = get_length(type, nullptr);
    // Scalars per element: a 2 by 3 array has 6 scalars in 2 elements, so s is 3. An empty array
    // is singled out to avoid dividing by zero.
    int64_t s = n ? array_size(type) / n : 0;
    if (n * s > MAX_STATIC_ELEMENTS) return nullptr;
    double* buffer = static_cast<double*>(alloc_mem((int32_t)(n * s * (int64_t)sizeof(double))));
    int32_t kind = VK_DISCRETE;
    // Exits after the allocation and before the result is built go through here, because the
    // buffer has no other owner until then.
    auto fail = [&](bool out_of_range) -> value_t* {
        if (out_of_range) report_out_of_range();
        free(buffer);
        return nullptr;
    };
    // The others value fills the whole buffer first, and the explicit associations then overwrite
    // their own positions. Doing it in the opposite order would wipe them out.
    if (others) {
        value_t* v = element_value(others->expr);
        if (!v) return fail(false);
        for (int64_t p = 0; p < n; ++p)
            if (!assign_const_aggregate(p, buffer, n, v, (int32_t)s)) return fail(true);
        kind = v->kind;
    }
    int64_t next_position = 0;
    // Turns an index into a position from 0 in the array's own direction. For 4 downto 1, index 4
    // gives 0 and index 1 gives 3; an index outside the bounds gives a position that the range
    // checks reject.
    auto position_of = [&](int64_t i) { return up ? i - low : high - i; };
    for (aggregate_element_t* a = first; a; a = a->next) {
        if (a == others && a->choices && a->choices->kind == CHOICE_OTHERS && !a->choices->next) continue;
        value_t* v = element_value(a->expr);
        if (!v) return fail(false);
        kind = v->kind;
        if (!a->choices) {
            if (!assign_const_aggregate(next_position++, buffer, n, v, (int32_t)s)) return fail(true);
            continue;
        }
        for (choice_t* c = a->choices; c; c = c->next) {
            if (c->kind == CHOICE_SIMPLE || c->kind == CHOICE_EXPR) {
                // An index given by an expression (an element of a formal
                // associated on its own, `P(1, 2) => 5`) counts as a
                // simple choice of its value.
                expr_t plain = {};
                // Wrapping the symbol in a temporary leaf lets named and expression choices share
                // the static test and the evaluation below.
                plain.leaf = c->symbol;
                expr_t* index = c->kind == CHOICE_SIMPLE ? &plain : c->expr;
                if (!index || (c->kind == CHOICE_SIMPLE && !c->symbol) || !is_static_expr(index)) return fail(false);
                if (index->op != OP_LEAF) index = fold_expr(index);
                if (index->op != OP_LEAF) return fail(false);
                int64_t p = position_of(saturate_to_int32(static_value(index)));
                if (!assign_const_aggregate(p, buffer, n, v, (int32_t)s)) return fail(true);
            } else if (c->kind == CHOICE_RANGE) {
                const range_t* r = c->range;
                if (!r || r->kind != RK_INTEGER) return fail(false);
                int64_t from = r->left, to = r->right;
                bool range_up = ascending(r->direction);
                if (range_up ? from > to : from < to) continue;  // null range: no elements
                // Both ends inside before the walk, so a huge range costs nothing.
                if (position_of(from) < 0 || position_of(from) >= n || position_of(to) < 0 || position_of(to) >= n)
                    return fail(true);
                // A range given an array of as many elements as it covers (a
                // formal associated slice by slice) takes one per position.
                int64_t count = (range_up ? to - from : from - to) + 1;
                // With s 4 and a range of 2 elements, an array of 8 scalars is dealt out in two
                // parts, while one of 4 is repeated at both positions. A range of one element
                // needs no slicing.
                bool slice = (v->kind == VK_DISCRETE_ARRAY || v->kind == VK_REAL_ARRAY ||
                              v->kind == VK_PHYSICAL_ARRAY) &&
                             count > 1 && v->number == count * s;
                // Here k counts from the left end of the range, so slice elements are taken in
                // range order even if the aggregate runs the other way. The exit test follows the
                // write so that the last index is included.
                for (int64_t i = from, k = 0;; i += range_up ? 1 : -1, ++k) {
                    if (slice) {
                        int64_t p = position_of(i);
                        for (int64_t e = 0; e < s; ++e)
                            buffer[p * s + e] = v->kind == VK_DISCRETE_ARRAY ? (double)v->numbers[k * s + e]
                                                                              : v->reals[k * s + e];
                    } else {
                        assign_const_aggregate(position_of(i), buffer, n, v, (int32_t)s);
                    }
                    if (i == to) break;
                }
            }
        }
    }
    value_t* result = new_value();
    result->type = type;
    // The number counts scalars across all dimensions, so a 2 by 3 array stores 6.
    result->number = (int32_t)(n * s);
    switch (kind) {
    // A scalar element kind becomes the matching array kind, and elements that are arrays already
    // keep theirs. The kind comes from the last association evaluated.
    case VK_DISCRETE: kind = VK_DISCRETE_ARRAY; break;
    case VK_PHYSICAL: kind = VK_PHYSICAL_ARRAY; break;
    case VK_REAL: kind = VK_REAL_ARRAY; break;
    default: break;
    }
    result->kind = kind;
    // Discrete values move to a new array of integers and the buffer is freed. For the other kinds
    // the result takes over the buffer, so it must not be freed here.
    if (kind == VK_DISCRETE_ARRAY) {
        result->numbers = static_cast<int32_t*>(alloc_mem((int32_t)(n * s * (int64_t)sizeof(int32_t))));
        for (int64_t i = 0; i < n * s; ++i) result->numbers[i] = saturate_to_int32(buffer[i]);
        free(buffer);
    } else {
        result->reals = buffer;
    }
    return result;
}
