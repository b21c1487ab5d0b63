// Elaboration-time attributes ('LEFT, 'RIGHT, 'HIGH, 'LOW, 'LENGTH and the
// direction), the default values of types, aggregate values, and the
// conversions between values and their text images ('IMAGE, 'VALUE).
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "literal_values.h"
#include "attributes.h"
#include "elab_evaluation.h"
#include "folding.h"
#include "ident_table.h"
#include "literal_values.h"
#include "messages.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "types.h"

namespace {

// Values larger than this many elements are not built: the evaluation is
// abandoned instead (the object then stays as the analyzer left it).
const int64_t MAX_ELEMENTS = 1 << 24;


// Only kind and type are set here; the caller fills the payload field that goes with the kind:
// number, physical, real, text, or one of the arrays.
value_t* make_value(int32_t kind, symbol_t* type) {
    value_t* v = new_value();
    v->kind = kind;
    v->type = type;
    return v;
}

// A record value of the type with room for one element value per element
// of the record type.
value_t* record_value(symbol_t* type, const symbol_t* record) {
    value_t* v = make_value(VK_RECORD, type);
    int32_t n = 0;
    for (auto* c = record_elements(record); c; c = c->next) ++n;
    v->number = n;
    // Each slot is 32 bits wide and later holds a pointer to the element's value cast to int32_t,
    // so value addresses must fit in 32 bits. An empty record still gets one slot.
    v->numbers = static_cast<int32_t*>(alloc_mem((n ? n : 1) * (int32_t)sizeof(int32_t)));
    return v;
}

int32_t literal_count(const symbol_t* enumeration) {
    int32_t n = 0;
    for (auto* c = enum_literals(enumeration); c; c = c->next) ++n;
    return n;
}

// A subtype stands for its parent while it names a resolution function or
// has no constraint of its own.
symbol_t* through_unconstrained(symbol_t* t) {
    while (t && t->kind == SK_SUBTYPE && (subtype_resolution(t) || !subtype_constraint(t))) t = subtype_base(t);
    // The result is null, a type that is no subtype, or a subtype that has its own constraint and
    // no resolution function. Callers rely on this when they read subtype_constraint without
    // testing it.
    return t;
}

bool is_error_type(const symbol_t* t) { return t == error_type; }

// The order must match the messages array in bound_of, which is indexed by these values.
enum bound_kind { BOUND_LEFT, BOUND_RIGHT, BOUND_LOW, BOUND_HIGH };

// Computes all four bounds in one place. Types without an explicit range use fixed limits or the
// literal count; subtypes and physical types pick one end of their static range, after the
// direction has told which end is low and which is high.
value_t* bound_of(symbol_t* t, bound_kind which) {
    static const char* const messages[] = {"C0034 : Internal error: eval_left", "C0034 : Internal error: eval_right",
                                           "C0034 : Internal error: eval_low", "C0034 : Internal error: eval_high"};
    // Universal and enumeration types always ascend, so RIGHT and HIGH coincide there and one flag
    // is enough. The range case below works out its own end from the direction.
    bool high = which == BOUND_RIGHT || which == BOUND_HIGH;
    t = through_unconstrained(t);
    switch (t ? t->kind : -1) {
    case SK_UNIVERSAL_TYPE: {
        // The error type gets a plain integer value instead of a fatal error, so evaluation can go
        // on after a type that is already known to be wrong.
        if (is_error_type(t)) return make_value(VK_DISCRETE, integer_type);
        if (t->name == ID_UNIVERSAL_INTEGER) {
            value_t* v = make_value(VK_DISCRETE, integer_type);
            v->number = high ? INT32_MAX : INT32_MIN;
            return v;
        }
        if (t->name == ID_UNIVERSAL_REAL) {
            value_t* v = make_value(VK_REAL, real_type);
            v->real = high ? 3.4e38 : -3.4e38;
            return v;
        }
        // Only the two universal types above have bounds. This call must not return, or control
        // would run on into the enumeration case.
        fatal_error(high ? "C0034 :Internal error: eval_right" : "C0034 :Internal error: eval_left");
    }
    case SK_ENUM_TYPE: {
        value_t* v = make_value(VK_DISCRETE, integer_type);
        // Literals are numbered from 0, so three literals give 0 on the left and 2 on the right.
        v->number = high ? literal_count(t) - 1 : 0;
        return v;
    }
    case SK_SUBTYPE: case SK_PHYSICAL_TYPE: {
        range_t* r = static_range(t->kind == SK_SUBTYPE ? subtype_constraint(t) : physical_range(t));
        if (!r) fatal_error(messages[which]);
        // A missing direction, or one that does not evaluate, counts as ascending; otherwise any
        // nonzero number means ascending.
        bool up = true;
        if (r->direction) {
            value_t* d = eval_expr2const(r->direction);
            up = !d || d->number != 0;
        }
        // LOW is the left end of an ascending range but the right end of a descending one. For 7
        // downto 0, LEFT and HIGH take the left end, 7, while RIGHT and LOW take the right end, 0.
        bool left = which == BOUND_LEFT || (which == BOUND_LOW && up) || (which == BOUND_HIGH && !up);
        // Except for integers, the range kind is used directly as the value kind, so the RK_ and
        // VK_ constants for physical and real must keep equal values.
        value_t* v = make_value(r->kind == RK_INTEGER ? VK_DISCRETE : r->kind, r->base);
        if (r->kind == RK_INTEGER) v->number = left ? r->left : r->right;
        else if (r->kind == RK_PHYSICAL) v->physical = left ? r->left_physical : r->right_physical;
        else v->real = left ? r->left_real : r->right_real;
        return v;
    }
    default:
        fatal_error(messages[which]);
    }
}

// The type an attribute applies to: the prefix's type, its index subtype
// at the dimension for an array.
symbol_t* resolve_attribute_prefix(symbol_t* prefix, expr_t* argument) {
    // The prefix may be a type itself or an object, whose declared type is then used.
    symbol_t* type = is_type_symbol(prefix) ? prefix : ident_type(prefix);
    symbol_t* array = strip_subtypes(type);
    if (array && (array->kind == SK_CONSTRAINED_ARRAY || array->kind == SK_UNCONSTRAINED_ARRAY)) {
        expr_t* dimension = nullptr;
        if (argument) {
            value_t* d = eval_expr2const(argument);
            if (!d) abandon_evaluation();
            // The dimension is reduced to a constant leaf expression before index_subtype sees it.
            // Without an argument, dimension stays null.
            dimension = leaf_expr(value_constant(d));
        }
        symbol_t* constrained = type;
        while (constrained && constrained->kind == SK_SUBTYPE) constrained = subtype_base(constrained);
        // Only a constrained array has index bounds to ask about. For an unconstrained one the
        // evaluation is abandoned, not reported as an error.
        if (!constrained || constrained->kind != SK_CONSTRAINED_ARRAY) abandon_evaluation();
        type = index_subtype(constrained, dimension);
    }
    return through_unconstrained(type);
}

// ---- aggregates ----

int32_t aggregate_dimension = 0;

// Index range of dimension `dimension` (0-based) of an array type, static.
range_t* dimension_range(symbol_t* array, int32_t dimension) {
    // Walks the index list to the wanted dimension; running off its end is an internal error, so
    // callers must keep the dimension below the array's dimension count.
    list_cell_t* c = array_indexes(array);
    for (int32_t i = 0; c && i < dimension; ++i) c = c->next;
    if (!c || !c->elem) fatal_error("C0034 : Internal error: eval_array_aggregate");
    symbol_t* index = through_unconstrained(c->elem);
    if (index && index->kind == SK_SUBTYPE) return static_range(subtype_constraint(index));
    // An index that is a whole type has no constraint to return, so an ascending integer range is
    // built from its bounds. An enumeration of four literals gives 0 to 3.
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->direction = one_expr;
    r->left = eval_left(index)->number;
    r->right = eval_right(index)->number;
    return r;
}

// Follows the same rule as bound_of: an absent or unevaluable direction means ascending.
bool range_ascends(const range_t* r) {
    if (!r->direction) return true;
    value_t* d = eval_expr2const(r->direction);
    return !d || d->number != 0;
}

// Working storage for one array aggregate. Exactly one of reals and numbers is allocated, chosen
// by kind, and it holds slots * row entries with the rows laid out one after another.
struct aggregate_buffer {
    int32_t kind;       // value kind of the result
    int32_t slots;      // N
    int32_t row;        // S: scalar elements per position
    bool rows;          // the elements are rows of a multi-dimensional array
    double* reals;
    int32_t* numbers;
};

// Stores one element value at a 0-based position, converting it to the buffer's representation.
// When the elements are rows, a whole row is copied; otherwise a composite element takes a single
// slot.
void assign_array_aggregate(aggregate_buffer& b, int64_t position, const value_t* v) {
    // The check is made on the 64-bit position, before it is narrowed to 32 bits.
    if (position < 0 || position >= b.slots) fatal_error("C0176 : Index or slice out of range");
    int32_t p = (int32_t)position;
    switch (v->kind) {
    case VK_DISCRETE:
        if (b.reals) b.reals[p] = v->number;
        else b.numbers[p] = v->number;
        return;
    case VK_PHYSICAL: case VK_REAL:
        if (!b.reals) fatal_error("C0034 : Internal error: assign_array_aggregate");
        b.reals[p] = value_as_double(v);
        return;
    case VK_STRING: case VK_REAL_ARRAY: case VK_DISCRETE_ARRAY: case VK_PHYSICAL_ARRAY: case VK_RECORD:
    case VK_COMPOSITE_ARRAY:
        if (!b.rows) {
            if (b.reals) fatal_error("C0034 : Internal error: assign_array_aggregate");
            // A composite element is stored as a pointer, not copied. OTHERS and range choices put
            // the same pointer in many slots, so such a value must not be changed in place
            // afterwards.
            b.numbers[p] = reinterpret_cast<int32_t>(const_cast<value_t*>(v));
            return;
        }
        if (v->kind == VK_STRING) {
            int32_t n = v->text ? (int32_t)strlen(v->text) : 0;
            // A string can be a row only if its length equals the row length exactly and the
            // buffer holds integers; each character is then stored as its code.
            if (n != b.row || b.reals) fatal_error("C0176 : Index or slice out of range");
            for (int32_t i = 0; i < n; ++i) b.numbers[p * b.row + i] = (unsigned char)v->text[i];
            return;
        }
        // The number of an array value is its flattened element count, which must fill the row. In
        // a 2 by 3 array, a row of 3 at position 1 lands in entries 3 to 5.
        if (v->number != b.row) fatal_error("C0176 : Index or slice out of range");
        for (int32_t i = 0; i < b.row; ++i) {
            bool from_reals = v->kind == VK_REAL_ARRAY || v->kind == VK_PHYSICAL_ARRAY;
            double x = from_reals ? v->reals[i] : v->numbers[i];
            // Source and buffer may differ in representation: integers widen to double, and
            // doubles going into an integer buffer are limited to the int32_t range.
            if (b.reals) b.reals[p * b.row + i] = x;
            else b.numbers[p * b.row + i] = from_reals ? saturate_to_int32(x) : v->numbers[i];
        }
        return;
    default:
        fatal_error("C0034 : Internal error: assign_array_aggregate");
    }
}

// Turns a choice's value into an index. An unevaluated choice abandons the whole aggregate, since
// its elements could not be placed.
int32_t choice_index(const value_t* v) {
    if (!v) abandon_evaluation();
    return v->kind == VK_DISCRETE ? v->number : saturate_to_int32(value_as_double(v));
}

value_t* array_aggregate(symbol_t* aggregate, symbol_t* type) {
    symbol_t* array = strip_subtypes(type);
    symbol_t* constrained = type;
    while (constrained && constrained->kind == SK_SUBTYPE) constrained = subtype_base(constrained);
    auto* elements = aggregate_elements(aggregate);
    int32_t dimensions = array ? array_dimensions(array) : 0;
    if (dimensions < 1) dimensions = 1;
    // A nested aggregate for an inner dimension is evaluated through eval_expr2const, which takes
    // no dimension argument, so the level is handed down in this shared variable.
    int32_t dimension = aggregate_dimension;  // the dimension this aggregate covers
    if (dimension >= dimensions) dimension = 0;
    int32_t remaining = dimensions - (dimension + 1);

    int64_t low, high;
    bool up;
    if (constrained && constrained->kind == SK_CONSTRAINED_ARRAY) {
        range_t* r = dimension_range(constrained, dimension);
        up = range_ascends(r);
        // From here on low and high are ordered whatever the direction; only position_of looks at
        // the direction again.
        low = up ? r->left : r->right;
        high = up ? r->right : r->left;
    } else {
        // An aggregate of an unconstrained type: only positional elements
        // tell its length; it starts at the index type's left bound.
        int64_t count = 0;
        for (auto* e = elements; e; e = e->next) {
            // With named choices the length cannot be had by counting elements, so the evaluation
            // is given up.
            if (e->choices) abandon_evaluation();
            ++count;
        }
        range_t* index = dimension_range(array, dimension);
        up = range_ascends(index);
        // The left bound is the fixed end. Three elements on an ascending index type starting at 0
        // get 0 to 2; on a descending one starting at 7 they get 7 downto 5.
        low = up ? index->left : (int64_t)index->left - count + 1;
        high = up ? (int64_t)index->left + count - 1 : index->left;
    }
    // A null range gives no elements. The arithmetic is 64-bit because a full integer range has
    // more elements than int32_t can count.
    int64_t n = high < low ? 0 : high - low + 1;
    // One position covers the product of all inner dimension lengths: the outer level of a 2 by 3
    // by 4 array has n = 2 and row = 12.
    int64_t row = 1;
    for (int32_t d = dimension + 1; d < dimensions && constrained && constrained->kind == SK_CONSTRAINED_ARRAY; ++d)
        row *= range_length(dimension_range(constrained, d));
    // This limit must come before the casts to int32_t below and before the allocation.
    if (n * row > MAX_ELEMENTS) abandon_evaluation();

    aggregate_buffer b{};
    b.kind = value_class(type);
    b.slots = (int32_t)n;
    b.row = (int32_t)row;
    b.rows = remaining > 0;
    // An empty aggregate still allocates one entry.
    int32_t size = (int32_t)(n * row) ? (int32_t)(n * row) : 1;
    if (b.kind == VK_REAL_ARRAY || b.kind == VK_PHYSICAL_ARRAY)
        b.reals = static_cast<double*>(alloc_mem(size * (int32_t)sizeof(double)));
    else
        b.numbers = static_cast<int32_t*>(alloc_mem(size * (int32_t)sizeof(int32_t)));
    // Position 0 is the leftmost element. With 7 downto 0, index 7 maps to position 0 and index 5
    // to position 2.
    auto position_of = [&](int64_t index) { return up ? index - low : high - index; };

    // Evaluating an element can re-enter this function and read the variable, so the old level is
    // kept and put back at the end.
    int32_t saved = aggregate_dimension;
    // After the last dimension the level returns to 0, so that an element which is itself an array
    // starts at its own first dimension.
    aggregate_dimension = remaining > 0 ? dimension + 1 : 0;
    // OTHERS is applied first and fills every position; the explicit elements handled afterwards
    // overwrite it. Swapping the two passes would let OTHERS wipe them out.
    for (auto* e = elements; e; e = e->next)
        for (choice_t* c = e->choices; c; c = c->next)
            if (c->kind == CHOICE_OTHERS) {
                value_t* v = eval_expr2const(e->expr);
                for (int64_t p = 0; p < n; ++p) assign_array_aggregate(b, p, v);
            }
    // Counts the positional elements only; named ones do not advance it.
    int64_t next = 0;
    for (auto* e = elements; e; e = e->next) {
        if (!e->choices) {
            if (next >= n) fatal_error("C0176 : Index or slice out of range");
            assign_array_aggregate(b, next++, eval_expr2const(e->expr));
            continue;
        }
        for (choice_t* c = e->choices; c; c = c->next) {
            switch (c->kind) {
            case CHOICE_SIMPLE:
                assign_array_aggregate(b, position_of(choice_index(eval_ident(c->symbol))), eval_expr2const(e->expr));
                break;
            case CHOICE_EXPR:
                assign_array_aggregate(b, position_of(choice_index(eval_expr2const(c->expr))), eval_expr2const(e->expr));
                break;
            case CHOICE_RANGE: {
                range_t* r = static_range(c->range);
                bool ascending_choice = range_ascends(r);
                int64_t from = r->left, to = r->right;
                // A null choice range selects nothing, and its expression is not evaluated. This
                // test also guarantees that the loop below reaches its end value.
                if (ascending_choice ? to < from : from < to) break;
                // Rejects a range longer than the dimension before any work is done. With n = 4,
                // the choice 0 to 4 has a difference of 4 and fails, while 0 to 3 passes. Whether
                // each index lies inside the bounds is checked on assignment.
                if ((ascending_choice ? to - from : from - to) >= n) fatal_error("C0176 : Index or slice out of range");
                value_t* v = eval_expr2const(e->expr);
                for (int64_t i = from;; i += ascending_choice ? 1 : -1) {
                    assign_array_aggregate(b, position_of(i), v);
                    // Testing for the end after the assignment includes the last index.
                    if (i == to) break;
                }
                break;
            }
            default:
                break;
            }
        }
    }
    aggregate_dimension = saved;

    value_t* v = make_value(b.kind, type);
    // The count is flattened over all inner dimensions, which is what the enclosing level compares
    // with its row: the middle level of a 2 by 3 by 4 array yields 12.
    v->number = (int32_t)(n * row);
    v->reals = b.reals;
    v->numbers = b.numbers;
    return v;
}

// ---- images ----

// The primary unit and the secondary units of a physical type, with their
// factors in primary units.
struct physical_unit {
    symbol_t* unit;
    double factor;
};
std::vector<physical_unit> units_of(symbol_t* physical) {
    std::vector<physical_unit> units;
    // The primary unit comes first, with factor 1; the secondary factors are read from the units'
    // own payloads.
    if (symbol_t* primary = physical_primary_unit(physical)) units.push_back({primary, 1.0});
    for (auto* c = physical_secondary_units(physical); c; c = c->next)
        if (c->elem) units.push_back({c->elem, payload_double(c->elem, payload_word::unit_value)});
    return units;
}

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The casts to unsigned char are needed because tolower is undefined for negative values other
    // than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i])) return false;
    return true;
}

[[noreturn]] void value_not_read(const char* text) {
    fatal_error(format_message("C0233 : Error parsing value argument \"%s\"", text));
}

bool is_character_literal(const symbol_t* literal) {
    // Character literals occupy 128 consecutive identifiers, so subtracting the first one gives
    // the character code.
    return literal->name >= ID_FIRST_CHARACTER && literal->name < ID_FIRST_CHARACTER + 128;
}

// The control characters and DEL are named by identifiers (NUL, ACK, DEL),
// which 'IMAGE writes in lower case.
bool is_named_character(const symbol_t* literal) {
    int32_t code = literal->name - ID_FIRST_CHARACTER;
    return is_character_literal(literal) && (code < 32 || code == 127);
}

// The text of an enumeration literal as 'IMAGE writes it.
std::string literal_text(const symbol_t* literal) {
    int32_t id = literal->name;
    // This test must come before the next one, since named characters are character literals too
    // and would otherwise be written between quotes.
    if (is_named_character(literal)) {
        std::string name = ident_name(id);
        for (char& c : name) c = (char)tolower((unsigned char)c);
        return name;
    }
    if (is_character_literal(literal)) {
        // The blank in the middle is replaced by the character, so code 65 gives 'A' with its
        // quotes.
        std::string t = "' '";
        t[1] = (char)(id - ID_FIRST_CHARACTER);
        return t;
    }
    return ident_name(id);
}

// A literal's position number, which its value record holds.
int32_t literal_position(const symbol_t* literal) {
    // A literal without a value record yields -1, which lies outside the positions counted from 0.
    return literal->payload ? value_payload(literal)->number : -1;
}

// Identifiers match without regard to letter case; a character literal
// matches only itself ('a' is not 'A').
bool literal_matches(const symbol_t* literal, const char* text) {
    // Matching goes through the same text that 'IMAGE produces, so whatever value2image writes for
    // a literal can be read back by image2value.
    std::string image = literal_text(literal);
    bool quoted = is_character_literal(literal) && !is_named_character(literal);
    return quoted ? image == text : same_text_ignoring_case(image, text);
}

// The type that decides the image format: subtypes followed to their
// parents.
symbol_t* image_type(symbol_t* t) {
    while (t && t->kind == SK_SUBTYPE) t = subtype_base(t);
    // Unlike through_unconstrained, this passes constrained subtypes as well, because a constraint
    // does not affect the format.
    return t;
}

value_t* string_value(const std::string& text) {
    value_t* v = make_value(VK_STRING, nullptr);
    // Only the characters are copied, so the terminating NUL that strlen needs on v->text depends
    // on alloc_mem returning zeroed memory.
    char* copy = static_cast<char*>(alloc_mem((int32_t)text.size() + 1));
    memcpy(copy, text.data(), text.size());
    v->text = copy;
    v->number = (int32_t)text.size();
    // An anonymous STRING subtype: one dimension, index 1 to length.
    symbol_t* type = new_symbol(SK_CONSTRAINED_ARRAY);
    symbol_t* index = new_symbol(SK_SUBTYPE);
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->left = 1;
    // An empty text gives the range 1 to 0, which is null and so has length 0.
    r->right = v->number;
    r->direction = one_expr;
    r->base = integer_type;
    set_subtype_base(index, integer_type);
    set_subtype_constraint(index, r);
    set_array_dimensions(type, 1);
    // The element type is taken from the predefined STRING type, or left null when that type is
    // not set up.
    set_array_element(type, string_type ? array_element(strip_subtypes(string_type)) : nullptr);
    set_array_unconstrained(type, string_type);
    set_array_indexes(type, new_list_cell(index, nullptr));
    v->type = type;
    return v;
}

}  // namespace

value_t* eval_left(symbol_t* type) { return bound_of(type, BOUND_LEFT); }
value_t* eval_right(symbol_t* type) { return bound_of(type, BOUND_RIGHT); }
value_t* eval_low(symbol_t* type) { return bound_of(type, BOUND_LOW); }
value_t* eval_high(symbol_t* type) { return bound_of(type, BOUND_HIGH); }

// An enumeration's length is its literal count; otherwise it is the length of the static range.
// Universal types have no length and end in the fatal error.
value_t* eval_length(symbol_t* type) {
    symbol_t* t = through_unconstrained(type);
    switch (t ? t->kind : -1) {
    case SK_ENUM_TYPE: {
        value_t* v = make_value(VK_DISCRETE, integer_type);
        v->number = literal_count(t);
        return v;
    }
    case SK_SUBTYPE: case SK_PHYSICAL_TYPE: {
        range_t* r = t->kind == SK_SUBTYPE ? subtype_constraint(t) : physical_range(t);
        r = static_range(r);
        // The length is returned in the kind and base type of the range itself, so a physical
        // range yields its length in the physical field.
        value_t* v = make_value(r->kind == RK_INTEGER ? VK_DISCRETE : r->kind, r->base);
        if (r->kind == RK_INTEGER) v->number = range_length(r);
        else if (r->kind == RK_PHYSICAL) v->physical = range_length(r);
        else v->real = range_length(r);
        return v;
    }
    default:
        fatal_error("C0034 : Internal error: eval_length");
    }
}

// The result is a discrete value, nonzero for ascending. Whole types ascend; a subtype answers
// with its own direction expression.
value_t* eval_direction(symbol_t* type) {
    symbol_t* t = through_unconstrained(type);
    switch (t ? t->kind : -1) {
    case SK_UNIVERSAL_TYPE: case SK_ENUM_TYPE: case SK_PHYSICAL_TYPE: {
        value_t* v = make_value(VK_DISCRETE, integer_type);
        v->number = 1;
        return v;
    }
    case SK_SUBTYPE: {
        range_t* r = subtype_constraint(t);
        value_t* v = r && r->direction ? eval_expr2const(r->direction) : nullptr;
        // Here an absent direction abandons the evaluation, whereas bound_of would treat it as
        // ascending.
        if (!v) abandon_evaluation();
        return v;
    }
    default:
        fatal_error("C0034 : Internal error: eval_direction");
    }
}

value_t* eval_attribute(symbol_t* attribute_name) {
    symbol_t* attribute = attribute_name_attribute(attribute_name);
    // The prefix is resolved before the attribute is looked at, so for arrays every attribute
    // below works on the index subtype, not on the array.
    symbol_t* type = resolve_attribute_prefix(name_prefix(attribute_name), attribute_name_parameter(attribute_name));
    switch (attribute ? attribute->name : -1) {
    case ID_LEFT: return eval_left(type);
    case ID_RIGHT: return eval_right(type);
    case ID_HIGH: return eval_high(type);
    case ID_LOW: return eval_low(type);
    case ID_LENGTH: return eval_length(type);
    case DIRECTION_ATTRIBUTE_ID: return eval_direction(type);
    default: fatal_error("C0034 : Internal error: eval_attribute");
    }
}

// Builds a type's default value by recursion: scalars take their left bound, and records and
// arrays are filled with the defaults of their element types.
value_t* left_value_const(symbol_t* type) {
    symbol_t* base = strip_subtypes(type);
    switch (base ? base->kind : -1) {
    case SK_UNIVERSAL_TYPE: case SK_ENUM_TYPE: case SK_PHYSICAL_TYPE:
        // The original type is passed, not the stripped base, so a subtype's constraint counts: a
        // range of 5 to 9 defaults to 5.
        return eval_left(type);
    case SK_RECORD_TYPE: {
        value_t* v = record_value(type, base);
        int32_t i = 0;
        for (auto* c = record_elements(base); c; c = c->next)
            v->numbers[i++] = reinterpret_cast<int32_t>(left_value_const(ident_type(c->elem)));
        return v;
    }
    case SK_ACCESS_TYPE: case SK_FILE_TYPE:
        return make_value(value_class(type), type);
    case SK_CONSTRAINED_ARRAY: {
        symbol_t* constrained = type;
        while (constrained && constrained->kind == SK_SUBTYPE) constrained = subtype_base(constrained);
        int64_t count = 1;
        for (auto* c = array_indexes(constrained); c; c = c->next) {
            symbol_t* index = through_unconstrained(c->elem);
            count *= index && index->kind == SK_SUBTYPE ? range_length(subtype_constraint(index))
                                                        : eval_length(index)->number;
            // Checking after each factor keeps the product small enough for 64 bits, however many
            // dimensions follow.
            if (count > MAX_ELEMENTS) abandon_evaluation();
        }
        // The element default is built once and used for every entry. For composite elements all
        // slots therefore share one value, which must not be changed in place.
        value_t* element = left_value_const(array_element(base));
        value_t* v = make_value(value_class(type), type);
        v->number = (int32_t)count;
        int32_t size = count ? (int32_t)count : 1;
        if (element->kind == VK_PHYSICAL || element->kind == VK_REAL) {
            v->reals = static_cast<double*>(alloc_mem(size * (int32_t)sizeof(double)));
            for (int32_t i = 0; i < count; ++i) v->reals[i] = value_as_double(element);
        } else {
            v->numbers = static_cast<int32_t*>(alloc_mem(size * (int32_t)sizeof(int32_t)));
            for (int32_t i = 0; i < count; ++i)
                v->numbers[i] = element->kind == VK_DISCRETE ? element->number : reinterpret_cast<int32_t>(element);
        }
        return v;
    }
    default:
        fatal_error("C0034 : Internal error in left_value_const");
    }
}

value_t* eval_record_aggregate(symbol_t* aggregate) {
    symbol_t* type = aggregate_type(aggregate);
    symbol_t* record = strip_subtypes(type);
    auto* elements = aggregate_elements(aggregate);
    value_t* v = record_value(type, record);
    int32_t position = 0;
    // Elements are filled in the order of the record's declaration. For each, a choice by name is
    // tried first, then the positional element, then OTHERS.
    for (auto* c = record_elements(record); c; c = c->next, ++position) {
        expr_t* chosen = nullptr;
        bool found = false;
        for (auto* e = elements; e && !found; e = e->next)
            for (choice_t* ch = e->choices; ch && !found; ch = ch->next)
                if (ch->kind == CHOICE_SIMPLE && ch->symbol && c->elem && ch->symbol->name == c->elem->name) {
                    chosen = e->expr;
                    found = true;
                }
        if (!found) {
            // The positional candidate is the aggregate entry at the same place in the list, and
            // it counts only if it has no choices. In (1, c => 3, b => 2) for a record a, b, c,
            // element a takes the 1, while b and c are found by name.
            auto* e = elements;
            for (int32_t i = 0; e && i < position; ++i) e = e->next;
            if (e && !e->choices) {
                chosen = e->expr;
                found = true;
            }
        }
        for (auto* e = elements; e && !found; e = e->next)
            for (choice_t* ch = e->choices; ch && !found; ch = ch->next)
                if (ch->kind == CHOICE_OTHERS) {
                    chosen = e->expr;
                    found = true;
                }
        if (!found) fatal_error("C0034 : Internal error: eval_record_aggregate");
        // The expression is evaluated anew for every record element, so elements covered by one
        // OTHERS each get their own evaluation.
        value_t* element = eval_expr2const(chosen);
        if (!element) abandon_evaluation();
        v->numbers[position] = reinterpret_cast<int32_t>(element);
    }
    return v;
}

value_t* eval_array_aggregate(symbol_t* aggregate) {
    symbol_t* type = aggregate_type(aggregate);
    // Without a usable type there are no index ranges to build from, so the evaluation is
    // abandoned.
    if (!strip_subtypes(type)) abandon_evaluation();
    return array_aggregate(aggregate, type);
}

// Parses text by the format of the base type, but the result carries the requested type. Text that
// cannot be parsed is fatal and never yields a value.
value_t* image2value(symbol_t* type, const char* text) {
    symbol_t* t = image_type(type);
    value_t* v = make_value(value_class(type), type);
    switch (t ? t->kind : -1) {
    case SK_UNIVERSAL_TYPE:
        if (t->name == ID_UNIVERSAL_INTEGER) {
            int32_t n = 0;
            if (!integer_literal_value(text, &n)) value_not_read(text);
            v->number = n;
            return v;
        }
        if (t->name == ID_UNIVERSAL_REAL) {
            double d = 0;
            if (!real_literal_value(text, &d)) value_not_read(text);
            // The parsed number is rounded to single precision, although it is stored in a wider
            // field.
            v->real = static_cast<float>(d);
            return v;
        }
        if (t->name == ID_STRING_LITERAL_TYPE) {
            v->text = strdup(text);
            return v;
        }
        break;
    case SK_ENUM_TYPE: {
        // Leading and trailing white space is allowed around the literal.
        std::string literal = text;
        // For an all-blank text the first erase empties the string. The second then gets npos + 1,
        // which is 0, and does nothing; the empty text goes on to the literal search.
        literal.erase(0, literal.find_first_not_of(" \t"));
        literal.erase(literal.find_last_not_of(" \t") + 1);
        for (auto* c = enum_literals(t); c; c = c->next)
            if (c->elem && literal_matches(c->elem, literal.c_str())) {
                v->number = literal_position(c->elem);
                // The position is stored in number, so the kind is set to match, whatever
                // value_class returned.
                v->kind = VK_DISCRETE;
                return v;
            }
        value_not_read(text);
    }
    case SK_PHYSICAL_TYPE: {
        std::vector<literal_unit> units;
        // The parser receives every unit by name with its factor in primary units as a 64-bit
        // integer.
        for (const physical_unit& u : units_of(t)) units.push_back({ident_name(u.unit->name), saturate_to_int64(u.factor)});
        int64_t count = 0;
        if (!physical_literal_value(text, units, &count))
            fatal_error(format_message("C0233 : Error parsing value argument (unknown unit name) \"%s\"", text));
        // The physical type's value class decides the field; a discrete one holds only 32 bits, so
        // a larger count is limited to that range.
        if (v->kind == VK_DISCRETE) v->number = saturate_to_int32((double)count);
        else v->physical = count;
        return v;
    }
    default:
        break;
    }
    fatal_error("C0034 : Internal error: image2value");
}

// The reverse of image2value: the base type picks the format, and the result is a new string value
// with its own index range.
value_t* value2image(symbol_t* type, const value_t* v) {
    symbol_t* t = image_type(type);
    char buf[64];
    switch (t ? t->kind : -1) {
    case SK_UNIVERSAL_TYPE:
        if (t->name == ID_UNIVERSAL_INTEGER) {
            // The cast to long matches %ld, whatever the width of long.
            snprintf(buf, sizeof buf, "%ld", (long)v->number);
            return string_value(buf);
        }
        if (t->name == ID_UNIVERSAL_REAL) {
            std::string s(format_message("%lf", v->real));
            return string_value(s);
        }
        if (t->name == ID_STRING_LITERAL_TYPE) return string_value(v->text ? v->text : "");
        break;
    case SK_ENUM_TYPE: {
        // Searches the literals for the one whose position number equals the value; a number that
        // no literal has is an internal error.
        for (auto* c = enum_literals(t); c; c = c->next)
            if (c->elem && literal_position(c->elem) == v->number) return string_value(literal_text(c->elem));
        fatal_error("C0034 : Internal error: value2image");
    }
    case SK_PHYSICAL_TYPE: {
        symbol_t* primary = physical_primary_unit(t);
        std::string unit = primary ? ident_name(primary->name) : "";
        // The count is written in primary units without scaling to a larger unit, so 5000 with
        // primary unit fs becomes "5000 fs".
        std::string number = v->kind == VK_PHYSICAL ? format_message("%lld", (long long)v->physical)
                                                    : format_message("%ld", (long)v->number);
        return string_value(number + " " + unit);
    }
    default:
        break;
    }
    fatal_error("C0034 : Internal error: value2image");
}
