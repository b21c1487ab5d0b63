// The evaluator's core: operators, names and value equality. Results are
// new value records, except that a constant's or literal's own record is
// returned for a plain reference to it; such a record is never changed
// here (every operation that alters a value works on a copy).
#include "elab_evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "attributes.h"
#include "call_resolution.h"  // association forms
#include "folding.h"
#include "ident_table.h"
#include "messages.h"
#include "object_names.h"
#include "predefined.h"
#include "scopes.h"
#include "payload_access.h"
#include "types.h"

namespace {

// The copy is shallow: numbers, reals and text still point at v's storage. A caller may change the
// scalar fields freely, but has to install a new buffer before it writes elements, as
// as_element_array and element_range do.
value_t* copy_of(const value_t* v) {
    value_t* c = new_value();
    *c = *v;
    return c;
}

value_t* integer_value(int32_t n, symbol_t* type) {
    value_t* v = new_value();
    v->kind = VK_DISCRETE;
    v->number = n;
    v->type = type;
    return v;
}

// VK_STRING is not in the list, so a caller that accepts strings converts with as_element_array
// first, as shift_op does.
bool is_array_value(int32_t kind) {
    return kind == VK_REAL_ARRAY || kind == VK_DISCRETE_ARRAY || kind == VK_PHYSICAL_ARRAY ||
           kind == VK_COMPOSITE_ARRAY;
}
// Physical arrays keep their elements as doubles in reals; element_value turns one back into a
// 64-bit physical value when it is read.
bool holds_reals(int32_t kind) { return kind == VK_REAL_ARRAY || kind == VK_PHYSICAL_ARRAY; }

// Element count of an array value; a string value counts its characters.
int32_t element_count(const value_t* v) {
    // The length of a string comes from its terminator, not from number; a null text counts as
    // empty.
    if (v->kind == VK_STRING) return v->text ? (int32_t)strlen(v->text) : 0;
    return v->number;
}

// A string value (kind 3) as a discrete array of character positions, so
// that element operations see one representation.
const value_t* as_element_array(const value_t* v) {
    // Other kinds come back as the same record, not a copy, so the result may be a constant's own
    // value and has to be treated as read-only.
    if (v->kind != VK_STRING) return v;
    value_t* a = copy_of(v);
    int32_t n = element_count(v);
    a->kind = VK_DISCRETE_ARRAY;
    a->number = n;
    a->text = nullptr;
    a->numbers = static_cast<int32_t*>(alloc_mem((n ? n : 1) * (int32_t)sizeof(int32_t)));
    // The cast keeps characters 128 to 255 positive; where plain char is signed they would turn
    // into negative positions.
    for (int32_t i = 0; i < n; ++i) a->numbers[i] = (unsigned char)v->text[i];
    return a;
}

// A new array value of v's kind and type holding `count` elements of v
// starting at `first` (pointers are shared for composite elements).
value_t* element_range(const value_t* v, int32_t first, int32_t count, symbol_t* type) {
    // Neither first nor count is checked against the length of v, so the caller has to do that, as
    // slice_value does. The elements go into a buffer of their own, which makes the result free to
    // be overwritten; logical_op and shift_op rely on this.
    value_t* r = copy_of(v);
    r->type = type ? type : v->type;
    if (count < 0) count = 0;
    r->number = count;
    if (v->kind == VK_STRING) {
        char* text = static_cast<char*>(alloc_mem(count + 1));
        if (count) memcpy(text, v->text + first, count);
        r->text = text;
        return r;
    }
    if (holds_reals(v->kind)) {
        r->reals = static_cast<double*>(alloc_mem((count ? count : 1) * (int32_t)sizeof(double)));
        for (int32_t i = 0; i < count; ++i) r->reals[i] = v->reals[first + i];
    } else {
        r->numbers = static_cast<int32_t*>(alloc_mem((count ? count : 1) * (int32_t)sizeof(int32_t)));
        for (int32_t i = 0; i < count; ++i) r->numbers[i] = v->numbers[first + i];
    }
    return r;
}

// ---- operators ----

// and, or, xor, nand, nor and xnor on bits and booleans, and element by
// element on arrays: the result is as long as the longer operand, with 0
// where only one operand has an element (the core's folding does this for
// all but xnor).
value_t* logical_op(int32_t op, const value_t* l, const value_t* r) {
    if (l->kind != VK_DISCRETE) l = as_element_array(l);
    if (r->kind != VK_DISCRETE) r = as_element_array(r);
    bool arrays = l->kind == VK_DISCRETE_ARRAY && r->kind == VK_DISCRETE_ARRAY;
    // Both operands have to be scalars or both discrete arrays; a mixture, or an array of reals,
    // ends in the internal error.
    if (!arrays && (l->kind != VK_DISCRETE || r->kind != VK_DISCRETE))
        fatal_error("C0034 : Internal error: eval_expr2const");
    if (op != OP_XNOR) {
        value_t* v = fold_binary(op, l, r);
        if (!v) fatal_error("C0034 : Internal error: eval_expr2const");
        return v;
    }
    if (!arrays) {
        value_t* v = copy_of(l);
        // The scalar result is a copy of l with a new number, so it keeps the left operand's type
        // (bit or boolean).
        v->number = l->number == r->number;
        return v;
    }
    int32_t n = l->number > r->number ? l->number : r->number;
    int32_t common = l->number < r->number ? l->number : r->number;
    // The longer operand serves to get a buffer of n elements, all of which the loop overwrites.
    // With l = 1,0,1 and r = 1,1, n is 3 and common is 2, and the result is 1,0,0.
    value_t* v = element_range(l->number >= r->number ? l : r, 0, n, l->type);
    for (int32_t i = 0; i < n; ++i) v->numbers[i] = i < common ? l->numbers[i] == r->numbers[i] : 0;
    return v;
}

value_t* divide_op(int32_t op, const value_t* l, const value_t* r) {
    // The field tested follows the kind of the divisor, since a physical value holds its amount in
    // physical and a real one in real. The test comes before folding so that a zero divisor is
    // reported as a fault of the design.
    bool zero = r->kind == VK_DISCRETE ? r->number == 0 : r->kind == VK_PHYSICAL ? r->physical == 0 : r->real == 0.0;
    if (zero) fatal_error("C0033 : Divide by Zero");
    // mod and rem are accepted for discrete operands alone; division also takes the other scalar
    // kinds.
    if (op != OP_DIVIDE && (l->kind != VK_DISCRETE || r->kind != VK_DISCRETE))
        fatal_error("C0034 : Internal error: eval_expr2const");
    value_t* v = fold_binary(op, l, r);
    if (!v) fatal_error("C0034 : Internal error: eval_expr2const");
    return v;
}

value_t* boolean_value(bool b) { return integer_value(b ? 1 : 0, boolean_type); }

// Reduces both operands to c = -1, 0 or 1 and then reads the operator off its sign. The kind of
// the left operand picks the field, so the right one is expected to be of a matching kind; for
// arrays a string on either side is converted first.
value_t* compare_op(int32_t op, const value_t* l, const value_t* r) {
    int c = 0;
    switch (l->kind) {
    case VK_DISCRETE:
        // Subtracting two comparisons avoids the overflow that l->number - r->number could have.
        // For 3 and 7 it gives 0 - 1 = -1.
        c = (l->number > r->number) - (l->number < r->number);
        break;
    case VK_PHYSICAL:
        c = (l->physical > r->physical) - (l->physical < r->physical);
        break;
    case VK_REAL:
        // When one side is not a number both comparisons are false and c is 0, so <= and >= yield
        // true, in line with const_eq, which treats unordered values as equal.
        c = (l->real > r->real) - (l->real < r->real);
        break;
    case VK_STRING:
        if (r->kind == VK_STRING) {
            int s = strcmp(l->text ? l->text : "", r->text ? r->text : "");  // unsigned bytes
            c = (s > 0) - (s < 0);
            break;
        }
        // One side is text and the other a list of positions, so both are brought to positions
        // before they are compared.
        c = compare_static_arrays(as_element_array(l), as_element_array(r));
        break;
    case VK_REAL_ARRAY: case VK_DISCRETE_ARRAY: case VK_PHYSICAL_ARRAY:
        c = compare_static_arrays(l, as_element_array(r));
        break;
    default:
        fatal_error("C0034 : Internal error: eval_expr2const");
    }
    switch (op) {
    case OP_LESS: return boolean_value(c < 0);
    case OP_LESS_EQUAL: return boolean_value(c <= 0);
    case OP_GREATER: return boolean_value(c > 0);
    default: return boolean_value(c >= 0);
    }
}

// Shifts and rotations of arrays of discrete or real elements.
value_t* shift_op(int32_t op, const value_t* l, const value_t* r) {
    int32_t count = r->number;
    // From here on count is not negative and op may be the opposite operator, so the fill and the
    // loop below have to use the changed op.
    op = normalize_shift(op, &count);
    const value_t* a = as_element_array(l);
    if (!is_array_value(a->kind) || a->kind == VK_COMPOSITE_ARRAY)
        fatal_error("C0034 : Internal error: eval_expr2const");
    int32_t n = a->number;
    // The result needs a buffer separate from a: the loop reads elements of a after it has written
    // others of v. A string operand yields a discrete array here, with the type of l kept.
    value_t* v = element_range(a, 0, n, l->type);
    // An empty array has no end element to take as fill, and the rotations would divide by n = 0.
    if (n == 0) return v;
    bool reals = holds_reals(a->kind);
    // Elements pass through double for both representations; an int32_t fits in a double exactly,
    // so nothing is lost on the way.
    auto get = [&](int32_t i) { return reals ? a->reals[i] : (double)a->numbers[i]; };
    auto put = [&](int32_t i, double x) {
        if (reals) v->reals[i] = x;
        else v->numbers[i] = (int32_t)x;
    };
    // The fill depends on the operator: the logical shifts take the default value of the element
    // type, sla repeats the last element and sra the first. It stays 0 when no array type is
    // known, and the rotations don't use it.
    double fill = 0;
    if (op == OP_SLL || op == OP_SRL) {
        symbol_t* array = strip_subtypes(l->type);
        symbol_t* element = array && (array->kind == SK_CONSTRAINED_ARRAY || array->kind == SK_UNCONSTRAINED_ARRAY)
                                ? array_element(array)
                                : nullptr;
        if (element) {
            value_t* d = left_value_const(element);
            fill = value_as_double(d);
        }
    } else if (op == OP_SLA) {
        fill = get(n - 1);
    } else if (op == OP_SRA) {
        fill = get(0);
    }
    // Kept in 64 bits because i + shift would overflow an int32_t for counts near INT32_MAX.
    int64_t shift = count;
    for (int32_t i = 0; i < n; ++i) {
        switch (op) {
        case OP_ROL: put(i, get((int32_t)((i + shift) % n))); break;
        // The remainder of a negative number is negative in C++, so n is added before the second
        // remainder. For n = 4, shift = 1 and i = 0 this is (-1 + 4) % 4 = 3: the first place
        // receives the last element.
        case OP_ROR: put(i, get((int32_t)(((i - shift) % n + n) % n))); break;
        // With n = 4 and a shift of 1, places 0 to 2 take elements 1 to 3, and place 3 takes the
        // fill.
        case OP_SLL: case OP_SLA: put(i, i + shift < n ? get((int32_t)(i + shift)) : fill); break;
        default: put(i, i - shift >= 0 ? get((int32_t)(i - shift)) : fill); break;  // srl, sra
        }
    }
    return v;
}

// Works on a copy because v may be the record of a constant, which other references share.
value_t* negated(const value_t* v) {
    value_t* n = copy_of(v);
    if (n->kind == VK_PHYSICAL)
        n->physical = physical_subtract(0, n->physical);
    else
        n->real = -n->real;
    // The negation is done in 64 bits, as -INT32_MIN does not fit in 32. It applies to number
    // whatever the kind, alongside the physical or real field.
    n->number = wrap_to_int32(-(int64_t)n->number);
    return n;
}

// ---- names ----

bool is_scope_owner(const symbol_t* s) {
    switch (s ? s->kind : 0) {
    case SK_ARCHITECTURE: case SK_ENTITY: case SK_CONFIGURATION: case SK_BLOCK: case SK_PACKAGE:
    case SK_LOOP_LABEL: case SK_PROCESS: case SK_LIBRARY:
        return true;
    default:
        return false;
    }
}

// Handles two meanings of a selected name. With a scope such as a package as prefix, the name
// stands for a declaration, which is resolved and evaluated; otherwise the prefix is evaluated as
// a record and one element is picked from it.
value_t* selected_value(symbol_t* s) {
    symbol_t* prefix = name_prefix(s);
    if (is_scope_owner(prefix)) {
        symbol_t* target = resolve_selected(s);
        // A name that resolves to itself would recurse without end, so it is abandoned like one
        // that does not resolve.
        if (!target || target == s) abandon_evaluation();
        return eval_ident(target);
    }
    value_t* record = eval_ident(prefix);
    if (!(s->flags & SF_NAME_SUFFIX)) return record;
    // The type stored in the value comes first; the declared type of the prefix is used when the
    // value carries none.
    symbol_t* type = strip_subtypes(record->type ? record->type : ident_type(prefix));
    int32_t name = selected_suffix(s);
    int32_t position = 0;
    // The elements of a record value lie in the order of the type's element list, so the position
    // of the matching declaration is also the index into numbers. A type that is not a record
    // gives an empty walk and ends in the error below.
    for (list_cell_t* c = type && type->kind == SK_RECORD_TYPE ? record_elements(type) : nullptr; c;
         c = c->next, ++position) {
        if (!c->elem || c->elem->name != name) continue;
        if (record->kind != VK_RECORD || position >= record->number) abandon_evaluation();
        // The slots of numbers hold pointers to value records, so this code needs pointers that
        // fit in 32 bits. The element's own record is returned, not a copy.
        return reinterpret_cast<value_t*>(record->numbers[position]);
    }
    report_error("C0028 : Selected name is not an element of the record type");
    abandon_evaluation();
}

// The array type behind a prefix, through subtypes.
symbol_t* array_type_of(symbol_t* prefix, const value_t* v) {
    // The type of the value is preferred to the declared one, since it can carry bounds the
    // declaration lacks, such as those of an alias. The declared type is the fallback when the
    // value's type is not an array.
    symbol_t* t = v && v->type ? v->type : ident_type(prefix);
    t = strip_subtypes(t);
    if (!t || (t->kind != SK_CONSTRAINED_ARRAY && t->kind != SK_UNCONSTRAINED_ARRAY)) {
        symbol_t* declared = strip_subtypes(ident_type(prefix));
        if (declared && (declared->kind == SK_CONSTRAINED_ARRAY || declared->kind == SK_UNCONSTRAINED_ARRAY))
            return declared;
        abandon_evaluation();
    }
    return t;
}

// The static range of an index subtype (a subtype's constraint, or the
// range of a scalar type).
range_t* index_range(symbol_t* index) {
    // Subtypes without a constraint add no bounds of their own and are passed over; the walk ends
    // at the first constraint or at the base type.
    symbol_t* t = index;
    while (t && t->kind == SK_SUBTYPE && !subtype_constraint(t)) t = subtype_base(t);
    if (t && t->kind == SK_SUBTYPE) return static_range(subtype_constraint(t));
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->direction = one_expr;
    r->base = t;
    value_t* left = eval_left(t);
    value_t* right = eval_right(t);
    r->left = left->number;
    r->right = right->number;
    return r;
}

// A missing direction counts as ascending, and so does any value other than 0.
bool ascending(const range_t* r) {
    value_t* d = r->direction ? eval_expr2const(r->direction) : nullptr;
    return !d || d->number != 0;
}

value_t* element_value(const value_t* array, int32_t position, symbol_t* element_type) {
    // The last guard before storage is read: it measures the elements actually held, which need
    // not agree with the bounds of the type.
    if (position < 0 || position >= element_count(array)) fatal_error("C0176 : Index or slice out of range");
    switch (array->kind) {
    case VK_STRING: return integer_value((unsigned char)array->text[position], element_type);
    case VK_DISCRETE_ARRAY: return integer_value(array->numbers[position], element_type);
    case VK_REAL_ARRAY: case VK_PHYSICAL_ARRAY: {
        value_t* v = new_value();
        v->kind = value_class(element_type) == VK_PHYSICAL ? VK_PHYSICAL : VK_REAL;
        if (v->kind == VK_PHYSICAL)
            v->physical = saturate_to_int64(array->reals[position]);
        else
            v->real = array->reals[position];
        v->type = element_type;
        return v;
    }
    // Elements of a composite array are value records themselves; the array's own record is handed
    // out, so the caller must copy it before a change.
    case VK_COMPOSITE_ARRAY: return reinterpret_cast<value_t*>(array->numbers[position]);
    default: abandon_evaluation();
    }
}

// Computes a row-major position, one dimension per step: the position so far is multiplied by the
// length of the dimension and the offset in it added. For an array (1 to 2, 0 to 3) the name a(2,
// 1) gives 0 * 2 + 1 = 1, then 1 * 4 + 1 = 5.
value_t* indexed_value(symbol_t* s) {
    symbol_t* prefix = name_prefix(s);
    value_t* array = eval_ident(prefix);
    symbol_t* type = array_type_of(prefix, array);
    int64_t position = 0;
    list_cell_t* index = array_indexes(type);
    for (auto* i = indexed_indexes(s); i; i = i->next, index = index ? index->next : nullptr) {
        if (!index) fatal_error("C0176 : Index or slice out of range");
        value_t* v = eval_expr2const(i->expr);
        range_t* r = index_range(index->elem);
        bool up = ascending(r);
        // Puts the bounds in ascending order, so that one test serves both directions. In a null
        // range low exceeds high and every index fails, which keeps length at 1 or more below.
        int32_t low = up ? r->left : r->right, high = up ? r->right : r->left;
        if (v->number < low || v->number > high) fatal_error("C0176 : Index or slice out of range");
        int64_t length = (int64_t)high - low + 1;
        position = position * length + (up ? (int64_t)v->number - r->left : (int64_t)r->left - v->number);
        // Tested after each dimension, not just at the end: with position at most INT32_MAX and
        // length at most 2^32, the next multiplication still fits in 64 bits.
        if (position > INT32_MAX) fatal_error("C0176 : Index or slice out of range");
    }
    return element_value(array, (int32_t)position, array_element(type));
}

value_t* slice_value(symbol_t* s) {
    symbol_t* prefix = name_prefix(s);
    value_t* array = eval_ident(prefix);
    symbol_t* type = array_type_of(prefix, array);
    list_cell_t* index = array_indexes(type);
    if (!index) abandon_evaluation();
    range_t* p = index_range(index->elem);
    range_t* q = static_range(slice_range(s));
    bool up = ascending(p);
    // The qualified call reaches the global function, which the local variable of the same name
    // hides.
    symbol_t* slice_type = ::slice_type(s);
    int32_t first, count;
    // A null slice is answered before the bounds are tested, so its bounds may lie outside the
    // prefix: 5 to 4 of an array 1 to 3 is an empty array, not an error.
    if (ascending(q) ? q->right < q->left : q->left < q->right) return element_range(array, 0, 0, slice_type);
    if (up) {
        if (q->left < p->left || q->left > p->right || q->right < p->left || q->right > p->right)
            fatal_error("S0014: Slice range out of bounds");
        first = q->left - p->left;
        count = q->right - q->left + 1;
    } else {
        if (q->left > p->left || q->left < p->right || q->right > p->left || q->right < p->right)
            fatal_error("C0176 : Index or slice out of range");
        // Offsets count from the left bound. For a prefix 7 downto 0 and a slice 5 downto 2, first
        // is 7 - 5 = 2 and count is 5 - 2 + 1 = 4.
        first = p->left - q->left;
        count = q->left - q->right + 1;
    }
    // A slice that runs against the direction of the prefix can get here with a negative count: 5
    // downto 2 of an array 0 to 7 gives 2 - 5 + 1 = -2, hence an empty result.
    if (count < 0) count = 0;
    // The index range may promise more elements than the value holds, so the end is compared with
    // the real count; the sum is formed in 64 bits to avoid overflow.
    if ((int64_t)first + count > element_count(array)) fatal_error("C0176 : Index or slice out of range");
    return element_range(array, first, count, slice_type);
}

// The prefix of an attribute may be a type mark or an object; for an object its type is used.
symbol_t* type_of_prefix(symbol_t* prefix) { return is_type_symbol(prefix) ? prefix : ident_type(prefix); }

value_t* attribute_name_value(symbol_t* s) {
    // The value of a user-defined attribute, or of a language attribute
    // this evaluator does not compute ('PATH_NAME, say), is left to run
    // time: the evaluation is abandoned, not the elaboration.
    symbol_t* attribute = attribute_name_attribute(s);
    if (!attribute || !(attribute->flags & SF_LANGUAGE_ATTR)) abandon_evaluation();
    symbol_t* prefix = name_prefix(s);
    expr_t* argument = attribute_name_parameter(s);
    // The cases below change fields of the argument in place. It may be the record of a constant,
    // so they get a copy.
    auto argument_copy = [&]() -> value_t* {
        value_t* v = eval_expr2const(argument);
        if (!v) abandon_evaluation();
        return copy_of(v);
    };
    switch (attribute->name) {
    case ID_LEFT: case ID_RIGHT: case ID_HIGH: case ID_LOW: case ID_LENGTH: case DIRECTION_ATTRIBUTE_ID:
        return eval_attribute(s);
    case ID_POS: {
        value_t* v = argument_copy();
        // The position of a physical value lies in its 64-bit field and is narrowed to number; the
        // other kinds have it in number already.
        if (v->kind == VK_PHYSICAL) v->number = saturate_to_int32((double)v->physical);
        v->kind = VK_DISCRETE;
        v->type = integer_type;
        return v;
    }
    case ID_VAL: {
        value_t* v = argument_copy();
        v->type = type_of_prefix(prefix);
        v->kind = value_class(v->type);
        // The argument arrives as a position in number; later operations on physical and real
        // values read their own field, so it is filled here.
        if (v->kind == VK_PHYSICAL) v->physical = v->number;
        if (v->kind == VK_REAL) v->real = v->number;
        return v;
    }
    case ID_SUCC: case ID_PRED: case ID_LEFTOF: case ID_RIGHTOF: {
        value_t* v = argument_copy();
        int64_t step = attribute->name == ID_SUCC ? 1 : attribute->name == ID_PRED ? -1 : 0;
        // The step is -1 where get_direction gives 1 and +1 where it gives 0; RIGHTOF on the next
        // line is its mirror image.
        if (attribute->name == ID_LEFTOF) step = 1 - 2 * (int64_t)get_direction(prefix, nullptr);
        if (attribute->name == ID_RIGHTOF) step = 2 * (int64_t)get_direction(prefix, nullptr) - 1;
        // number is stepped for all kinds and the physical or real field besides, so that the
        // fields of the record move together.
        v->number = wrap_to_int32(v->number + step);
        if (v->kind == VK_PHYSICAL)
            v->physical = physical_add(v->physical, step);
        else
            v->real += (double)step;
        return v;
    }
    case ID_BEHAVIOR: return const_from_unit(prefix);
    case ID_STRUCTURE: return const_from_unit2(prefix);
    case ID_VALUE: {
        value_t* text = argument_copy();
        if (text->kind != VK_STRING) {
            // a string value held as character positions
            const value_t* a = as_element_array(text);
            if (a->kind != VK_DISCRETE_ARRAY) abandon_evaluation();
            char* t = static_cast<char*>(alloc_mem(a->number + 1));
            for (int32_t i = 0; i < a->number; ++i) t[i] = (char)a->numbers[i];
            // Only the text of the copy is set and its kind is left alone, which suffices because
            // image2value is given the text and nothing else.
            text->text = t;
        }
        return image2value(type_of_prefix(prefix), text->text ? text->text : "");
    }
    case ID_IMAGE: return value2image(type_of_prefix(prefix), argument_copy());
    case QUALIFIED_EXPRESSION_ID: {
        value_t* v = argument_copy();
        v->type = prefix;
        int32_t kind = value_class(prefix);
        // Each conversion reads the old v->kind to find the field that holds the operand, so all
        // of them have to precede the assignment of the new kind.
        if (kind == VK_DISCRETE && (v->kind == VK_REAL || v->kind == VK_PHYSICAL))
            v->number = saturate_to_int32(value_as_double(v));
        if (kind == VK_REAL && v->kind != VK_REAL) v->real = value_as_double(v);
        if (kind == VK_PHYSICAL && v->kind == VK_DISCRETE) v->physical = v->number;
        // Scalar kinds take the kind of the mark; for the kinds numbered above VK_REAL the value
        // keeps its representation, so a string stays a string.
        if (kind <= VK_REAL) v->kind = kind;
        // A value outside the mark's range (natural(-1.5)) is not folded:
        // the check of the qualification at run time stops the design.
        if (kind == VK_DISCRETE) {
            range_t* r = index_range(prefix);
            if (r && r->kind == RK_INTEGER &&
                (v->number < std::min(r->left, r->right) || v->number > std::max(r->left, r->right)))
                abandon_evaluation();
        }
        return v;
    }
    default:
        abandon_evaluation();
    }
}

}  // namespace

// The exception unwinds all nested evaluations up to the nearest handler, so the helpers need no
// failure result of their own.
void abandon_evaluation() { throw evaluation_abandoned{}; }

// Null also comes back for a null range, so a caller that must tell the two cases apart has to
// test r first.
range_t* try_static_range(range_t* r) {
    try {
        return static_range(r);
    } catch (const evaluation_abandoned&) {
        return nullptr;
    }
}

int32_t normalize_shift(int32_t op, int32_t* count) {
    if (*count >= 0) return op;
    *count = *count == INT32_MIN ? INT32_MAX : -*count;
    switch (op) {
    case OP_ROL: return OP_ROR;
    case OP_ROR: return OP_ROL;
    case OP_SLL: return OP_SRL;
    case OP_SRL: return OP_SLL;
    case OP_SLA: return OP_SRA;
    case OP_SRA: return OP_SLA;
    default: return op;
    }
}

int is_composite_type(symbol_t* type) {
    type = strip_subtypes(type);
    if (!type) return 0;
    return type->kind == SK_RECORD_TYPE || type->kind == SK_CONSTRAINED_ARRAY || type->kind == SK_UNCONSTRAINED_ARRAY;
}

// Evaluates the tree bottom-up. Leaves go to eval_ident, operators to the helpers above or to the
// folding code, and the negation flag of a node is applied last to its finished result. The nodes
// are read and not written, so a tree can be evaluated again with other bindings.
value_t* eval_expr2const(expr_t* e) {
    if (!e) return nullptr;
    if (e->op < 0 || e->op > OP_TO_REAL) fatal_error("C0034 : Internal error: eval_expr2const");
    value_t* v = nullptr;
    switch (e->op) {
    case OP_LEAF:
        v = eval_ident(e->leaf);
        break;
    case OP_WRAPPER: {
        // The operand may hang on either side. With neither present the evaluation yields null,
        // which abandons.
        expr_t* operand = e->left ? e->left : e->right;
        v = eval_expr2const(operand);
        if (!v) abandon_evaluation();
        // The operand takes the parity of both negation flags; the tree
        // itself is left as it is.
        return e->negated ? negated(v) : v;
    }
    case OP_ABS: case OP_NOT: case OP_TO_INTEGER: case OP_TO_REAL: {
        value_t* x = eval_expr2const(e->left);
        if (!x) abandon_evaluation();
        if (e->op == OP_NOT && x->kind != VK_DISCRETE) {
            // not of an array: element by element
            const value_t* a = as_element_array(x);
            if (a->kind != VK_DISCRETE_ARRAY) fatal_error("C0034 : Internal error: eval_expr2const");
            v = element_range(a, 0, a->number, x->type);
            for (int32_t i = 0; i < a->number; ++i) v->numbers[i] = a->numbers[i] == 0;
            break;
        }
        v = fold_unary(e->op, x);
        if (!v) fatal_error("C0034 : Internal error: eval_expr2const");
        break;
    }
    default: {
        // Both operands are evaluated whatever the operator, so an "and" whose left side is false
        // is still abandoned when its right side cannot be computed.
        value_t* l = eval_expr2const(e->left);
        value_t* r = eval_expr2const(e->right);
        if (!l || !r) abandon_evaluation();
        switch (e->op) {
        case OP_AND: case OP_OR: case OP_XOR: case OP_NAND: case OP_NOR: case OP_XNOR:
            v = logical_op(e->op, l, r);
            break;
        case OP_DIVIDE: case OP_MOD: case OP_REM:
            v = divide_op(e->op, l, r);
            break;
        case OP_EQUAL: case OP_NOT_EQUAL:
            // const_eq gives 1 or 0, compared here with whether equality was asked for. For
            // unequal operands of /= this is 0 == 0, hence true.
            v = boolean_value(const_eq(l, r) == (e->op == OP_EQUAL));
            break;
        case OP_LESS: case OP_LESS_EQUAL: case OP_GREATER: case OP_GREATER_EQUAL:
            v = compare_op(e->op, l, r);
            break;
        case OP_ROL: case OP_ROR: case OP_SLL: case OP_SRL: case OP_SLA: case OP_SRA:
            v = shift_op(e->op, l, r);
            break;
        default:
            v = fold_binary(e->op, l, r);
            if (!v) fatal_error("C0034 : Internal error: eval_expr2const");
            break;
        }
    }
    }
    if (!v) return nullptr;
    // negated copies, so a constant's record returned by eval_ident stays unchanged.
    return e->negated ? negated(v) : v;
}

value_t* eval_ident(symbol_t* s) {
    if (!s) abandon_evaluation();
    switch (s->kind) {
    case SK_ENUM_LITERAL: case SK_CONSTANT: case SK_GENERIC:
        if (s->kind == SK_GENERIC && (s->flags & SF_MODE)) abandon_evaluation();  // not yet known
        if (!s->payload) abandon_evaluation();
        // This is the symbol's own record, not a copy; whoever wants to alter it has to copy it
        // first.
        return value_payload(s);
    case SK_VARIABLE: {
        // Bindings come first, so that inside a running function a formal or local yields the
        // value of the current call. Outside of bindings just read-only variables have a value.
        if (value_t* bound = find_binding(s)) return bound;
        if (!(s->flags & SF_READ_ONLY)) abandon_evaluation();
        if (inside_call()) {
            // A constant local to the running call: its value belongs to
            // this call only.
            value_t* v = eval_expr2const(object_default(s));
            if (!v) abandon_evaluation();
            return v;
        }
        // Outside a call the value is the same for all references, so it is stored in the symbol
        // and the payload is returned. Doing this inside a call would carry one call's value into
        // the next.
        make_constant_value(s);
        return value_payload(s);
    }
    case SK_ATTRIBUTE: {
        value_t* v = eval_expr2const(attribute_value(s));
        if (!v) abandon_evaluation();
        return v;
    }
    case SK_ALIAS: {
        value_t* v = eval_ident(alias_name(s));
        symbol_t* type = alias_type(s);
        if (type && strip_subtypes(type) && strip_subtypes(type)->kind == SK_CONSTRAINED_ARRAY) {
            // An alias with bounds of its own has to be indexed by them, and array_type_of takes
            // the bounds from the value's type. The copy lets the type change without touching the
            // aliased object; the elements stay shared.
            v = copy_of(v);
            v->type = type;
        }
        return v;
    }
    case SK_SELECTED_NAME: return selected_value(s);
    case SK_INDEXED_NAME: return indexed_value(s);
    case SK_SLICE_NAME: return slice_value(s);
    case SK_ATTRIBUTE_NAME: return attribute_name_value(s);
    case SK_AGGREGATE: {
        symbol_t* type = strip_subtypes(aggregate_type(s));
        return type && type->kind == SK_RECORD_TYPE ? eval_record_aggregate(s) : eval_array_aggregate(s);
    }
    case SK_CALL: {
        // A conversion to INTEGER or REAL written in an association is a
        // call of the predefined conversion function: it folds like one.
        symbol_t* function = call_subprogram(s);
        list_cell_t* args = call_args(s);
        if (function && (function->name == TO_REAL_CONVERSION_ID || function->name == TO_INTEGER_CONVERSION_ID) &&
            args && args->elem && args->elem->payload && !args->next) {
            symbol_t* a = args->elem;
            // The conversion is built as a new expression node, so the call in the design stays as
            // it is. It is done for exactly one argument; other calls go to eval_call.
            expr_t* conversion = new_expr_node();
            conversion->op = function->name == TO_REAL_CONVERSION_ID ? OP_TO_REAL : OP_TO_INTEGER;
            conversion->left = assoc_form(a) == FORM_NAME ? leaf_expr(assoc_name(a)) : assoc_expr(a);
            return eval_expr2const(conversion);
        }
        return eval_call(function, args);
    }
    default: abandon_evaluation();
    }
}

// The kind of a selects the comparison, and b is expected to match it. Records and composite
// arrays are compared element by element through recursion, after their kinds and counts have been
// found equal.
int const_eq(const value_t* a, const value_t* b) {
    // A null value equals nothing but another null.
    if (!a || !b) return a == b;
    switch (a->kind) {
    case VK_DISCRETE: case VK_ACCESS:
        return a->number == b->number;
    case VK_PHYSICAL:
        return a->physical == b->physical;
    case VK_REAL:
        return !(a->real < b->real || a->real > b->real);  // unordered values count as equal
    case VK_STRING:
        if (b->kind == VK_STRING) return strcmp(a->text ? a->text : "", b->text ? b->text : "") == 0;
        return compare_static_arrays(as_element_array(a), as_element_array(b)) == 0;
    case VK_REAL_ARRAY: case VK_DISCRETE_ARRAY: case VK_PHYSICAL_ARRAY:
        return compare_static_arrays(a, as_element_array(b)) == 0;
    case VK_RECORD: case VK_COMPOSITE_ARRAY:
        if (a->kind != b->kind || a->number != b->number) return 0;
        for (int32_t i = 0; i < a->number; ++i)
            if (!const_eq(reinterpret_cast<value_t*>(a->numbers[i]), reinterpret_cast<value_t*>(b->numbers[i])))
                return 0;
        return 1;
    default:
        fatal_error("C0034 : Internal error: const_eq");
    }
}

range_t* static_range(range_t* r) {
    if (!r || r->kind != RK_EXPR) return r;
    value_t* left = eval_expr2const(r->left_expr);
    value_t* right = eval_expr2const(r->right_expr);
    value_t* direction = eval_expr2const(r->direction);
    if (!left || !right) abandon_evaluation();
    range_t* s = new_range();
    s->base = r->base;
    // For bounds that are not discrete the value kind is stored as the range kind, so the two
    // enumerations have to use the same numbers for physical and real.
    s->kind = left->kind == VK_DISCRETE ? RK_INTEGER : left->kind;
    if (s->kind == RK_PHYSICAL) {
        s->left_physical = left->physical;
        s->right_physical = right->kind == VK_PHYSICAL ? right->physical : saturate_to_int64(value_as_double(right));
    } else {
        s->left_real = value_as_double(left);
        s->right_real = value_as_double(right);
    }
    // The integer bounds are filled for real and physical ranges too, so code that reads left and
    // right finds usable, saturated numbers there.
    s->left = left->kind == VK_DISCRETE ? left->number : saturate_to_int32(value_as_double(left));
    s->right = right->kind == VK_DISCRETE ? right->number : saturate_to_int32(value_as_double(right));
    // The direction is stored as a leaf over the computed constant, so ascending can evaluate it
    // later, even after the bindings it was computed from are gone.
    s->direction = direction ? leaf_expr(value_constant(direction)) : one_expr;
    return s;
}

int32_t range_length(range_t* r) {
    if (!r) return 0;
    r = static_range(r);
    bool up = ascending(r);
    // Computed in double because the span from INT32_MIN to INT32_MAX has 2^32 elements, too many
    // for an int32_t; the result is capped at INT32_MAX. A null range such as 5 to 3 gives 3 - 5 +
    // 1 = -1 and is returned as 0.
    double length;
    if (r->kind == RK_INTEGER)
        length = up ? (double)r->right - r->left + 1 : (double)r->left - r->right + 1;
    else
        length = std::trunc(up ? range_bound_as_double(r, false) - range_bound_as_double(r, true) + 1
                               : range_bound_as_double(r, true) - range_bound_as_double(r, false) + 1);
    if (length < 0) return 0;
    return length > INT32_MAX ? INT32_MAX : (int32_t)length;
}
