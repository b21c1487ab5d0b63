#include "sdf_delay_values.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "attributes.h"
#include "call_resolution.h"
#include "elab_messages.h"
#include "ident_table.h"
#include "messages.h"
#include "object_names.h"
#include "payload_access.h"
#include "sdf_generic_names.h"
#include "types.h"

sdf_value_settings sdf_settings;

namespace {

// The VITAL delay types by name, with the values each element holds; the
// first two hold their one value as a single real, the last four are arrays.
const struct {
    const char* name;
    int32_t per_element;
    bool is_array;
} vital_types[] = {
    {"time", 1, false},
    {"VitalDelayType", 1, false},
    {"VitalDelayType01", 2, false},
    {"VitalDelayType01Z", 6, false},
    {"VitalDelayType01ZX", 12, false},
    {"VitalDelayArrayType", 1, true},
    {"VitalDelayArrayType01", 2, true},
    {"VitalDelayArrayType01Z", 6, true},
    {"VitalDelayArrayType01ZX", 12, true},
};
const size_t vital_type_count = sizeof vital_types / sizeof vital_types[0];
int32_t vital_type_ids[vital_type_count];

// The constants made for generics in this run: each belongs to one instance.
std::set<symbol_t*> own_constants;

const size_t slot_count = 12;

// The VITAL delay type of a type: its own name, or that of the base array
// type of a constrained array.
int vital_type_index(symbol_t* type) {
    for (int step = 0; type && step < 2; ++step) {
        for (size_t i = 0; i < vital_type_count; ++i)
            if (type->name == vital_type_ids[i]) return (int)i;
        type = type->kind == SK_CONSTRAINED_ARRAY ? array_unconstrained(type) : nullptr;
    }
    return -1;
}

bool single_real(const vital_generic& g) { return !g.is_array && g.per_element == 1; }

// Reals of a static value in element order; false for a value of another kind.
bool append_reals(const value_t* v, std::vector<double>& out) {
    if (!v) return false;
    switch (v->kind) {
    case VK_PHYSICAL:
    case VK_REAL: out.push_back(value_as_double(v)); return true;
    case VK_REAL_ARRAY:
    case VK_PHYSICAL_ARRAY:
        if (v->number > 0 && !v->reals) return false;
        out.insert(out.end(), v->reals, v->reals + std::max(v->number, 0));
        return true;
    case VK_COMPOSITE_ARRAY:
        for (int32_t i = 0; i < v->number; ++i)
            if (!v->numbers || !append_reals(reinterpret_cast<const value_t*>(v->numbers[i]), out)) return false;
        return true;
    default: return false;
    }
}

// The static value of an expression that is a constant or an aggregate; null
// when it has none here.
const value_t* static_value_of(expr_t* e) {
    if (!e || e->op != 0 || !e->leaf) return nullptr;
    symbol_t* s = e->leaf;
    if (s->kind == SK_CONSTANT || s->kind == SK_GENERIC) return static_constant(e);
    if (s->kind == SK_AGGREGATE && is_static_expr(e)) return static_constant(e);
    return nullptr;
}

// The association of the generic at `position` among the formals: the
// named one, else the positional one at that place.
list_cell_t* association_of(list_cell_t* map, const symbol_t* generic, int position) {
    for (list_cell_t* c = map; c; c = c->next) {
        const word_t* formal = c->elem ? word<word_t>(c->elem, ASSOC_FORMAL) : nullptr;
        if (formal && formal[2] == generic->name) return c;
    }
    list_cell_t* c = map;
    for (int i = 0; c && i < position; ++i) c = c->next;
    const word_t* formal = c && c->elem ? word<word_t>(c->elem, ASSOC_FORMAL) : nullptr;
    return c && c->elem && !formal ? c : nullptr;
}

// A new constant of the generic's type holding the given reals, or zeros
// when they do not fit the type.
symbol_t* new_delay_constant(const vital_generic& g, symbol_t* type, const std::vector<double>& initial) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    auto* v = reinterpret_cast<value_t*>(c->payload);
    v->type = type;
    size_t count = single_real(g) ? 1 : (size_t)g.per_element * (size_t)g.elements;
    bool fits = initial.size() == count;
    if (single_real(g)) {
        v->kind = VK_PHYSICAL;
        v->physical = fits ? saturate_to_int64(initial[0]) : 0;
    } else {
        v->kind = VK_PHYSICAL_ARRAY;
        v->number = (int32_t)count;
        v->reals = static_cast<double*>(alloc_mem((int32_t)(count * sizeof(double)) + (int32_t)sizeof(double)));
        for (size_t i = 0; i < count; ++i) v->reals[i] = fits ? initial[i] : 0.0;
    }
    own_constants.insert(c);
    return c;
}

// The reals an association starts from: a named constant's value, a static
// actual, or the generic's default for `open` and a missing association.
std::vector<double> initial_reals(symbol_t* association, symbol_t* generic) {
    std::vector<double> reals;
    const value_t* v = nullptr;
    int32_t form = association ? (int32_t)association->payload[ASSOC_FORM] : FORM_OPEN;
    if (form == FORM_NAME || form == FORM_NAME_OR_EXPR) {
        symbol_t* object = object_of_name(word(association, ASSOC_NAME));
        if (object && (object->kind == SK_CONSTANT || object->kind == SK_GENERIC)) v = reinterpret_cast<value_t*>(object->payload);
    } else if (form == FORM_EXPR) {
        v = static_value_of(word<expr_t>(association, ASSOC_EXPR));
    } else {
        v = static_value_of(reinterpret_cast<value_t*>(generic->payload)->default_expr);
    }
    if (!append_reals(v, reals)) reals.clear();
    return reals;
}

// The formals and the map of an instance; false for another kind.
bool generics_and_map(symbol_t* instance, list_cell_t** formals, list_cell_t*** map) {
    if (instance->kind == SK_BLOCK) {
        *formals = block_generics(instance);
        *map = reinterpret_cast<list_cell_t**>(&instance->payload[payload_word::block_generic_map]);
        return true;
    }
    if (instance->kind == SK_INSTANCE) {
        symbol_t* unit = instance_unit(instance);
        if (!unit) return false;
        *formals = unit->kind == SK_ENTITY ? entity_generics(unit) : unit->kind == SK_COMPONENT ? component_generics(unit)
                                                                                                : nullptr;
        *map = reinterpret_cast<list_cell_t**>(&instance->payload[payload_word::instance_generic_map]);
        return true;
    }
    return false;
}

list_cell_t* ports_of(symbol_t* instance) {
    if (instance->kind == SK_BLOCK) return block_ports(instance);
    symbol_t* unit = instance->kind == SK_INSTANCE ? instance_unit(instance) : nullptr;
    if (!unit) return nullptr;
    return unit->kind == SK_ENTITY ? entity_ports(unit) : unit->kind == SK_COMPONENT ? component_ports(unit) : nullptr;
}

// The positions, counted from the right bound of the port's declared
// type, of the elements that an indexed SDF port names; false when the
// port is not a port of the instance or an index lies outside its range.
bool port_positions(symbol_t* instance, const sdf_port& port, std::vector<int64_t>* positions, int64_t* width) {
    int32_t name = port.path.last().id;
    symbol_t* declared = nullptr;
    for (list_cell_t* c = ports_of(instance); c && !declared; c = c->next)
        if (c->elem && c->elem->name == name) declared = c->elem;
    if (!declared) return false;
    symbol_t* type = ident_type(declared);
    if (!type || !is_constrained_type(type) || strip_subtypes(type)->kind != SK_CONSTRAINED_ARRAY) return false;
    const value_t* left = const_left(declared, nullptr);
    const value_t* right = const_right(declared, nullptr);
    if (!left || !right) return false;
    *width = get_length(declared, nullptr);
    int64_t low = std::min(left->number, right->number), high = std::max(left->number, right->number);
    auto index_value = [](const std::string& text, int64_t* out) {
        char* end = nullptr;
        double d = strtod(text.c_str(), &end);
        if (text.empty() || *end || d != std::floor(d) || std::fabs(d) > 2e9) return false;
        *out = (int64_t)d;
        return true;
    };
    int64_t first = 0, last = 0;
    if (port.index.tag == 0) {
        if (!index_value(port.index.number, &first)) return false;
        last = first;
    } else if (port.index.tag != 1 || !index_value(port.index.left, &first) || !index_value(port.index.right, &last)) {
        return false;
    }
    int64_t step = first <= last ? 1 : -1;
    for (int64_t i = first;; i += step) {
        if (i < low || i > high) return false;
        positions->push_back(i > right->number ? i - right->number : right->number - i);
        if (i == last) break;
    }
    return true;
}

// The elements of the generic that indexed ports name (a the input or
// first port, b the output or second); false when one lies outside.
bool sdf_element_offset(const vital_generic& g, symbol_t* instance, const sdf_port* a, const sdf_port* b,
                     std::vector<int64_t>* offsets) {
    std::vector<int64_t> flat;
    std::vector<int64_t> pa, pb;
    int64_t wa = 1, wb = 1;
    bool ia = a && a->index_present, ib = b && b->index_present;
    if (ia && !port_positions(instance, *a, &pa, &wa)) return false;
    if (ib && !port_positions(instance, *b, &pb, &wb)) return false;
    if (ia && ib) {
        for (int64_t x : pa)
            for (int64_t y : pb) flat.push_back(y + wb * x);
    } else {
        flat = ia ? pa : pb;
    }
    int64_t reals = single_real(g) ? 1 : (int64_t)g.per_element * g.elements;
    for (int64_t f : flat) {
        int64_t offset = (int64_t)g.elements - 1 - f;
        if (offset < 0 || offset >= g.elements || (offset + 1) * g.per_element > reals) return false;
        offsets->push_back(offset);
    }
    return true;
}

// The elements to write: the first for the unindexed ports of a generic of
// a scalar class, the named ones for indexed ports and an array class. On
// any mismatch, or an index outside the port or the generic, the error
// C0191 and nothing to write.
bool elements_to_write(const vital_generic& g, symbol_t* instance, const sdf_port* a, const sdf_port* b,
                       std::vector<int64_t>* offsets) {
    bool indexed = (a && a->index_present) || (b && b->index_present);
    bool ok = indexed == g.is_array;
    if (ok && !indexed) offsets->push_back(0);
    if (ok && indexed) ok = sdf_element_offset(g, instance, a, b, offsets);
    if (!ok) print_error(format_message("C0191 : %s type does not match SDF file", ident_name(g.generic->name)));
    return ok;
}

// One slot into a real: nothing for an empty slot, an empty value or a
// triple without the selected part. Results are whole femtoseconds.
void sdf_store_value(double* real, const sdf_rvalue* value, sdf_mode mode) {
    if (!value) return;
    const sdf_number* n = nullptr;
    if (value->tag == 0) {
        n = &value->number;
    } else if (value->tag == 1) {
        const sdf_triple& t = value->triple;
        const bool present[] = {t.min_present, t.typ_present, t.max_present};
        const sdf_number* parts[] = {&t.min, &t.typ, &t.max};
        if (present[sdf_settings.delay_index]) n = parts[sdf_settings.delay_index];
    }
    if (!n) return;
    double femtoseconds = std::round(strtod(n->text.c_str(), nullptr) * sdf_settings.timescale_factor);
    if (n->sign_present && n->sign == 1) femtoseconds = -femtoseconds;
    const double result = mode == SDF_MODE_ABSOLUTE ? femtoseconds : *real + femtoseconds;
    // A TIME holds 64-bit femtoseconds; a delay beyond them is no delay.
    if (!(std::fabs(result) < 9.2233720368547758e18)) {
        print_error(format_message("SDF delay value out of range on line %d", n->line));
        return;
    }
    *real = result;
}

// The transition slots of a value list: one value for all six transitions,
// rise and fall, rise, fall and turn-off, or the values in order.
std::vector<const sdf_rvalue*> transition_slots(const sdf_rvalue_list& values) {
    std::vector<const sdf_rvalue*> slots(slot_count, nullptr);
    size_t k = values.size();
    static const int expand[3][6] = {{0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 1, 1}, {0, 1, 2, 0, 2, 1}};
    if (k >= 1 && k <= 3)
        for (int s = 0; s < 6; ++s) slots[s] = &values[expand[k - 1][s]];
    else
        for (size_t s = 0; s < k && s < slot_count; ++s) slots[s] = &values[s];
    return slots;
}

// Stores an SDF value into the time at `index` of the generic's times: its
// array element, or its single TIME (held as an exact count).
void store_time(const vital_generic& g, int64_t index, const sdf_rvalue* value, sdf_mode mode) {
    if (!single_real(g)) {
        sdf_store_value(g.value->reals + index, value, mode);
        return;
    }
    if (g.value->kind != VK_PHYSICAL) {
        sdf_store_value(&g.value->real + index, value, mode);
        return;
    }
    double time = (double)g.value->physical;
    sdf_store_value(&time, value, mode);
    g.value->physical = saturate_to_int64(time);
}

}  // namespace

void start_sdf_values(int32_t delay_select) {
    sdf_settings = sdf_value_settings();
    sdf_settings.delay_index = delay_select == 1 ? 0 : delay_select == 3 ? 2 : 1;
    for (size_t i = 0; i < vital_type_count; ++i) vital_type_ids[i] = intern_name_id(vital_types[i].name);
    own_constants.clear();
}

bool lookup_generic(int32_t name_id, symbol_t* instance, vital_generic* found) {
    list_cell_t* formals = nullptr;
    list_cell_t** map = nullptr;
    symbol_t* generic = nullptr;
    int position = 0;
    if (instance && generics_and_map(instance, &formals, &map))
        for (list_cell_t* f = formals; f && !generic; f = f->next, ++position)
            if (f->elem && f->elem->name == name_id) generic = f->elem;
    if (!generic) {
        print_warning(format_message("C0009 : SDF generic %s not found", ident_name(name_id)));
        return false;
    }
    --position;
    symbol_t* type = ident_type(generic);
    int vital = vital_type_index(type);
    if (vital < 0) {
        print_warning(format_message("C0010 : SDF generic %s has non-VITAL type", ident_name(name_id)));
        return false;
    }
    vital_generic g;
    g.generic = generic;
    g.is_array = vital_types[vital].is_array;
    g.per_element = vital_types[vital].per_element;
    g.elements = !g.is_array ? 1 : is_constrained_type(type) ? get_length(type, nullptr) : 0;

    list_cell_t* cell = association_of(*map, generic, position);
    symbol_t* association = cell ? cell->elem : nullptr;
    int32_t form = association ? (int32_t)association->payload[ASSOC_FORM] : FORM_OPEN;
    if (form < FORM_NAME || form > FORM_OPEN) fatal_error("C0034 : Internal error in lookup_generic");
    symbol_t* actual = association && form <= FORM_NAME_OR_EXPR ? word(association, ASSOC_NAME) : nullptr;
    if (!actual || !own_constants.count(actual)) {
        // A constant of this instance's own: a constant named in the VHDL
        // text may be shared by other instances and other uses.
        actual = new_delay_constant(g, type, initial_reals(association, generic));
        if (!association) {
            association = new_symbol(SK_ASSOCIATION);
            set_word(association, ASSOC_FORMAL,
                     new_list_cell(reinterpret_cast<symbol_t*>((word_t)generic->name), nullptr));
            list_cell_t** tail = map;
            while (*tail) tail = &(*tail)->next;
            *tail = new_list_cell(association, nullptr);
        }
        association->payload[ASSOC_FORM] = FORM_NAME;
        set_word(association, ASSOC_NAME, actual);
        set_word(association, ASSOC_EXPR, nullptr);
        set_word(association, ASSOC_TYPE, type);
    }
    g.value = reinterpret_cast<value_t*>(actual->payload);
    *found = g;
    return true;
}

void sdf_write_path_delay(int32_t name_id, symbol_t* instance, sdf_mode mode, const sdf_port* a, const sdf_port* b,
                          const sdf_rvalue_list& values) {
    vital_generic g;
    std::vector<int64_t> offsets;
    if (!lookup_generic(name_id, instance, &g) || !elements_to_write(g, instance, a, b, &offsets)) return;
    std::vector<const sdf_rvalue*> slots = transition_slots(values);
    for (int64_t offset : offsets)
        for (int32_t s = 0; s < g.per_element; ++s)
            store_time(g, offset * g.per_element + s, slots[s], mode);
}

void sdf_write_tchk_value(int32_t name_id, symbol_t* instance, const sdf_port* a, const sdf_port* b,
                          const sdf_rvalue& value) {
    vital_generic g;
    std::vector<int64_t> offsets;
    if (!lookup_generic(name_id, instance, &g) || !elements_to_write(g, instance, a, b, &offsets)) return;
    for (int64_t offset : offsets) store_time(g, offset * g.per_element, &value, SDF_MODE_ABSOLUTE);
}
