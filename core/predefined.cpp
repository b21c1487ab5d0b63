/*
 * Builds the predefined VHDL declarations as symbols: the universal types, then package STANDARD,
 * then package TEXTIO, each package in a scope of its own. build_standard drives the work; the
 * small builders define a symbol in whatever scope is current and fill in its payload words. The
 * order of calls matters, because later steps read what earlier ones left in the globals or in
 * STANDARD's scope: constants need integer_type, ranges need one_expr, STRING needs POSITIVE and
 * CHARACTER, and TEXTIO finds its value types in STANDARD. The vhdl93 setting decides which
 * declarations are added and how large CHARACTER is.
 */
#include "predefined.h"

#include <initializer_list>

#include "analyzer_queries.h"
#include "ident_table.h"
#include "lookup.h"
#include "object_header.h"
#include "payload_access.h"
#include "static_values.h"

// The universal types are defined before either package scope is pushed, so they belong to the
// scope that is current when build_standard is called, not to STANDARD.
symbol_t* univ_integer_type = nullptr;
symbol_t* univ_real_type = nullptr;
symbol_t* univ_string_type = nullptr;
symbol_t* standard_package = nullptr;
symbol_t* textio_package = nullptr;
// Null until build_standard first runs, and assigned at different points within it; a builder that
// uses one of these must come after the step that sets it.
symbol_t* integer_type = nullptr;
symbol_t* real_type = nullptr;
symbol_t* boolean_type = nullptr;
symbol_t* time_type = nullptr;
symbol_t* bit_type = nullptr;
symbol_t* string_type = nullptr;
// These nodes are shared, not copied: one_expr is the direction of the ranges built here, and
// zero_expr is a default value in TEXTIO's WRITE. Changing a node or its constant in place would
// change every user of it.
expr_t* one_expr = nullptr;
expr_t* zero_expr = nullptr;
expr_t* two_expr = nullptr;
// Name ids, 0 until build_standard interns the names; no symbol is defined for them here.
int32_t vital_level0_id = 0;
int32_t vital_level1_id = 0;

// The symbol goes into the current scope, so callers push the package or subprogram scope first.
symbol_t* define_predefined(int32_t name, int32_t kind) {
    symbol_t* s = define_symbol(name, kind);
    s->flags |= SF_PREDEFINED;
    return s;
}

// The globals above are left alone. During a second build each one still refers to the earlier
// symbol until its own step overwrites it.
void reset_predefined() {
    // Only the analyzer keeps library lists.
    if (const AnalyzerQueries* queries = analyzer_queries()) queries->clear_library_lists();
}

// Relinks the cells in place and returns the former last one. The old head becomes the tail, so
// the caller must store the result; an empty list gives null.
decl_link_t* reverse_list(decl_link_t* first) {
    decl_link_t* prev = nullptr;
    while (first) {
        decl_link_t* next = first->next;
        first->next = prev;
        prev = first;
        first = next;
    }
    return prev;
}

// ---- small builders ------------------------------------------------------


static expr_t* leaf_of(symbol_t* s) {
    // Each call makes a new node, but the symbol is shared by all leaves made from it.
    expr_t* e = new_expr_node();
    e->leaf = s;
    return e;
}

// Both bounds are inclusive, as in 1 to INT32_MAX for POSITIVE.
static range_t* integer_range(int32_t left, int32_t right, symbol_t* base) {
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->left = left;
    r->right = right;
    r->base = base;
    // Takes the value one_expr has at this moment. INTEGER's own range is made before one_expr
    // exists and has its direction set afterwards in build_integer_and_real.
    r->direction = one_expr;
    return r;
}

static range_t* real_range(int32_t kind, double left, double right, symbol_t* base) {
    range_t* r = new_range();
    r->kind = kind;
    r->left_real = left;
    r->right_real = right;
    r->base = base;
    r->direction = one_expr;
    return r;
}

// The bounds are counts of the base unit, femtoseconds for TIME, and need 64 bits.
static range_t* physical_bounds(int64_t left, int64_t right, symbol_t* base) {
    range_t* r = new_range();
    r->kind = RK_PHYSICAL;
    r->left_physical = left;
    r->right_physical = right;
    r->base = base;
    r->direction = one_expr;
    return r;
}

// The range may be null when it can't be built yet; the caller then sets the constraint later, as
// is done for INTEGER.
static symbol_t* scalar_subtype(int32_t name, symbol_t* parent, range_t* range) {
    symbol_t* s = define_predefined(name, SK_SUBTYPE);
    set_subtype_base(s, parent);
    set_subtype_constraint(s, range);
    return s;
}

// Needs integer_type to be set, since the constant is typed with it. The symbol is defined in the
// current scope under the anonymous id.
static symbol_t* anonymous_integer(int32_t value) {
    symbol_t* c = define_symbol(ID_ANONYMOUS, SK_CONSTANT);
    value_payload(c)->kind = VK_DISCRETE;
    value_payload(c)->number = value;
    value_payload(c)->type = integer_type;
    return c;
}

// Appends a cell at the tail that *tail points to and moves the tail on.
static void append_cell(list_cell_t*** tail, symbol_t* elem) {
    **tail = new_list_cell(elem, nullptr);
    *tail = &(**tail)->next;
}

// An enumeration type whose literals are (id, position) pairs in list
// order; `checked` literals get the duplicate check and the predefined flag.
struct literal_entry {
    int32_t name;
    // Stored as the literal's value. The place in the list doesn't give it: BOOLEAN lists TRUE
    // with position 1 before FALSE with position 0.
    int32_t position;
};

static symbol_t* enumeration(int32_t name, std::initializer_list<literal_entry> literals, bool checked,
                             bool reversed) {
    // The type always gets the duplicate check and the predefined flag; `checked` concerns its
    // literals alone.
    symbol_t* type = define_predefined(name, SK_ENUM_TYPE);
    list_cell_t* list = nullptr;
    list_cell_t** tail = &list;
    for (const literal_entry& l : literals) {
        symbol_t* lit = checked ? define_predefined(l.name, SK_ENUM_LITERAL)
                                : define_symbol_nocheck(l.name, SK_ENUM_LITERAL);
        value_payload(lit)->kind = VK_DISCRETE;
        value_payload(lit)->number = l.position;
        value_payload(lit)->type = type;
        append_cell(&tail, lit);
    }
    // Changes the list order but not the positions: SEVERITY_LEVEL ends up as FAILURE 3, ERROR 2,
    // WARNING 1, NOTE 0.
    if (reversed) list = static_cast<list_cell_t*>(reverse_chain(list));
    set_enum_literals(type, list);
    return type;
}

// The values are flag bits that go straight into the parameter symbol's flags: INOUT 3 is IN 1
// combined with OUT 2.
enum param_mode { IN = 1, OUT = 2, INOUT = 3 };

struct param_entry {
    int32_t name;
    int32_t mode;
    symbol_t* type;          // null: any type
    // Null for a parameter without a default.
    expr_t* default_value;
    bool checked = true;     // false: no duplicate check, no predefined flag
};

// Every subprogram is built alike: its parameters are declared in a scope
// of its own, opened while they are made.
static symbol_t* subprogram(symbol_t* sub, int32_t key, symbol_t* result,
                            std::initializer_list<param_entry> params) {
    // The subprogram symbol was already defined by the caller, in the enclosing scope; just the
    // parameters go into this new one. A subprogram without parameters, such as NOW, still gets a
    // scope, and its parameter list is null.
    scope_t* scope = new_scope();
    set_subprogram_scope(sub, scope);
    push_scope(scope, sub);
    set_subprogram_signature_key(sub, key);
    // Null for a procedure. VALUE also has a null result here.
    set_subprogram_result(sub, result);
    list_cell_t* list = nullptr;
    list_cell_t** tail = &list;
    for (const param_entry& p : params) {
        symbol_t* v = p.checked ? define_predefined(p.name, SK_VARIABLE)
                                : define_symbol_nocheck(p.name, SK_VARIABLE);
        v->flags |= (uint32_t)p.mode | SF_FROM_UNCONSTRAINED;
        set_object_type(v, p.type);
        set_object_default(v, p.default_value);
        append_cell(&tail, v);
    }
    set_subprogram_params(sub, list);
    // Must balance the push above, or the next declaration of the package would land among these
    // parameters.
    pop_scope();
    return sub;
}

// Defined without the duplicate check because names repeat: STANDARD has two READ procedures, and
// IMAGE and VALUE are each both a subprogram and an attribute. The subprogram symbol doesn't get
// the predefined flag, though its checked parameters do.
static symbol_t* implicit(int32_t name, int32_t key, symbol_t* result, std::initializer_list<param_entry> params) {
    return subprogram(define_symbol_nocheck(name, SK_SUBPROGRAM), key, result, params);
}

// Searches STANDARD's own scope whichever scope is current, so TEXTIO can use it after STANDARD
// has been popped. The type must have been declared by then.
static symbol_t* standard_type(int32_t name) { return find_in_scope(package_scope(standard_package), name); }

// ---- STANDARD --------------------------------------------------------------

// The constant of one nanosecond, default of TEXTIO's WRITE unit.
static expr_t* one_ns_expr = nullptr;
// Kept so that type_file_open_names can complete their parameters once STRING exists. Both stay
// null when vhdl93 is off.
static symbol_t* file_open_procedures[2];

static void build_integer_and_real() {
    // INTEGER and its range depend on each other: the range's direction is the constant 1, and
    // that constant has type INTEGER. The type is therefore made first without a constraint.
    integer_type = scalar_subtype(ID_INTEGER, univ_integer_type, nullptr);
    range_t* integer_range_record = integer_range(INT32_MIN, INT32_MAX, univ_integer_type);
    set_subtype_constraint(integer_type, integer_range_record);
    // Possible from here on, as anonymous_integer reads integer_type.
    one_expr = leaf_of(anonymous_integer(1));
    two_expr = leaf_of(anonymous_integer(2));
    // Replaces the null, or the node of an earlier build, that integer_range picked up before
    // one_expr was made.
    integer_range_record->direction = one_expr;

    real_type = scalar_subtype(ID_REAL, univ_real_type, real_range(RK_REAL, -3.4e38, 3.4e38, univ_real_type));
}

// The null literal is a discrete constant 0 whose type is an access type made for it. zero_expr is
// made here too, which relies on integer_type being set already.
static void build_null() {
    symbol_t* null_constant = define_symbol(NULL_CONSTANT_ID, SK_CONSTANT);
    value_payload(null_constant)->kind = VK_DISCRETE;
    value_payload(null_constant)->number = 0;
    symbol_t* access = define_symbol(UNIVERSAL_ACCESS_ID, SK_ACCESS_TYPE);
    set_access_designated(access, univ_integer_type);
    value_payload(null_constant)->type = access;
    zero_expr = leaf_of(anonymous_integer(0));
}

static void build_time() {
    time_type = define_predefined(ID_TIME, SK_PHYSICAL_TYPE);
    set_physical_range(time_type, physical_bounds(TIME_LOW_FS, TIME_HIGH_FS, integer_type));
    symbol_t* fs = define_predefined(ID_FS, SK_PRIMARY_UNIT);
    // The primary unit is one base unit, so that `fs` written alone is 1 fs.
    set_payload_double(fs, payload_word::unit_value, 1.0);
    set_unit_physical_type(fs, time_type);
    set_physical_primary_unit(time_type, fs);

    symbol_t* ns = define_symbol(ID_ANONYMOUS, SK_CONSTANT);
    value_payload(ns)->kind = VK_PHYSICAL;
    // One nanosecond in base units: 1,000,000 fs.
    value_payload(ns)->physical = 1000000;
    value_payload(ns)->type = time_type;
    one_ns_expr = leaf_of(ns);

    // Each factor is relative to the unit before it, so the order of the entries matters.
    static const struct { int32_t name; double factor; } units[] = {
        {ID_PS, 1000.0}, {ID_NS, 1000.0}, {ID_US, 1000.0}, {ID_MS, 1000.0},
        {ID_SEC, 1000.0}, {ID_MIN, 60.0}, {ID_HR, 60.0},
    };
    double value = 1.0;
    list_cell_t* list = nullptr;
    for (const auto& u : units) {
        // Running product in fs: ps 1e3, ns 1e6, us 1e9, ms 1e12, sec 1e15, min 6e16, hr 3.6e18. A
        // double holds each of these exactly.
        value *= u.factor;
        symbol_t* unit = define_predefined(u.name, SK_SECONDARY_UNIT);
        set_payload_double(unit, payload_word::unit_value, value);
        set_unit_physical_type(unit, time_type);
        // Prepends, so the finished list runs from HR down to PS.
        list = new_list_cell(unit, list);
    }
    set_physical_secondary_units(time_type, list);
}

static void build_character_and_bit() {
    symbol_t* character = define_predefined(ID_CHARACTER, SK_ENUM_TYPE);
    int32_t count = vhdl93 ? 256 : 128;
    list_cell_t* list = nullptr;
    list_cell_t** tail = &list;
    // The literal's position is its character code, and appending keeps the list in code order.
    for (int32_t c = 0; c < count; ++c) {
        symbol_t* lit = define_predefined(character_id(c), SK_ENUM_LITERAL);
        value_payload(lit)->kind = VK_DISCRETE;
        value_payload(lit)->number = c;
        value_payload(lit)->type = character;
        append_cell(&tail, lit);
    }
    set_enum_literals(character, list);

    // CHARACTER already declares '0' and '1' in this scope.
    bit_type = enumeration(ID_BIT, {{character_id('0'), 0}, {character_id('1'), 1}}, false, false);
    // A character type, as a declared enumeration of character literals is:
    // a string literal with no characters of its own (`bit_vector'("")`)
    // takes it from the context.
    bit_type->flags |= 0x1;
}

static void build_file_open_kinds() {
    // The order must match the enum below, whose members index id[]; a new name has to be added to
    // both, and the count 14 raised.
    static const char* const names[] = {
        "FILE_OPEN_KIND", "READ_MODE", "WRITE_MODE", "APPEND_MODE", "FILE_OPEN_STATUS", "OPEN_OK",
        "STATUS_ERROR", "NAME_ERROR", "MODE_ERROR", "FILE_OPEN", "External_Name", "Open_Kind",
        "Status", "FILE_CLOSE",
    };
    int32_t id[14];
    for (int i = 0; i < 14; ++i) id[i] = intern_name_id(names[i]);
    enum { KIND, READ_MODE, WRITE_MODE, APPEND_MODE, STATUS, OPEN_OK, STATUS_ERROR, NAME_ERROR,
           MODE_ERROR, FILE_OPEN, EXTERNAL_NAME, OPEN_KIND, STATUS_PARAM, FILE_CLOSE };

    // Both types must be defined before the lookups below, which fetch them and READ_MODE for the
    // parameters.
    enumeration(id[KIND], {{id[READ_MODE], 0}, {id[WRITE_MODE], 1}, {id[APPEND_MODE], 2}}, true, true);
    enumeration(id[STATUS],
                {{id[OPEN_OK], 0}, {id[STATUS_ERROR], 1}, {id[NAME_ERROR], 2}, {id[MODE_ERROR], 3}}, true,
                true);

    scope_t* standard = package_scope(standard_package);
    symbol_t* open_kind = find_in_scope(standard, id[KIND]);
    symbol_t* open_status = find_in_scope(standard, id[STATUS]);
    symbol_t* read_mode = find_in_scope(standard, id[READ_MODE]);
    // STRING is declared later; the External_Name parameters get it then.
    symbol_t* string = find_in_scope(standard, ID_STRING);
    // The form without a status result. Open_Kind defaults to READ_MODE.
    file_open_procedures[0] =
        implicit(id[FILE_OPEN], KEY_FILE_OPEN, nullptr,
                 {{ID_F, IN, nullptr, nullptr},
                  {id[EXTERNAL_NAME], IN, string, nullptr},
                  {id[OPEN_KIND], IN, open_kind, leaf_of(read_mode)}});
    // The same parameters preceded by an OUT status; the separate key tells the two overloads
    // apart.
    file_open_procedures[1] =
        implicit(id[FILE_OPEN], KEY_FILE_OPEN_STATUS, nullptr,
                 {{id[STATUS_PARAM], OUT, open_status, nullptr},
                  {ID_F, IN, nullptr, nullptr},
                  {id[EXTERNAL_NAME], IN, string, nullptr},
                  {id[OPEN_KIND], IN, open_kind, leaf_of(read_mode)}});
    implicit(id[FILE_CLOSE], KEY_FILE_CLOSE, nullptr, {{ID_F, IN, nullptr, nullptr}});
}

// The FILE_OPEN parameters of type STRING are made before STRING exists.
static void type_file_open_names() {
    // Must be spelled like the entry in build_file_open_kinds.
    int32_t external_name = get_name_id("External_Name");
    for (symbol_t* sub : file_open_procedures) {
        // Null when vhdl93 is off, as no FILE_OPEN was built.
        if (!sub) continue;
        // The name test is needed as well as the null test: parameter F also has a null type,
        // which there means any type and must stay.
        for (list_cell_t* c = subprogram_params(sub); c; c = c->next)
            if (c->elem->name == external_name && !object_type(c->elem)) set_object_type(c->elem, string_type);
    }
}

// One dimension, so the index list is a single cell: POSITIVE for STRING, NATURAL for BIT_VECTOR.
static symbol_t* array_type(int32_t name, symbol_t* index, symbol_t* element) {
    symbol_t* t = define_predefined(name, SK_UNCONSTRAINED_ARRAY);
    set_array_dimensions(t, 1);
    set_array_element(t, element);
    set_array_indexes(t, new_list_cell(index, nullptr));
    return t;
}

// `language` sets SF_LANGUAGE_ATTR. Pass `checked` as false when the scope already holds a symbol
// of that name, as for IMAGE and VALUE.
static symbol_t* attribute(int32_t name, symbol_t* result, bool language = true, bool checked = true) {
    symbol_t* a = checked ? define_predefined(name, SK_ATTRIBUTE) : define_symbol_nocheck(name, SK_ATTRIBUTE);
    set_attribute_type(a, result);
    if (language) a->flags |= SF_LANGUAGE_ATTR;
    return a;
}

static void build_attributes() {
    symbol_t* prefix = error_type;  // the attribute analysis takes the type from the prefix
    attribute(QUALIFIED_EXPRESSION_ID, prefix);
    attribute(DIRECTION_ATTRIBUTE_ID, prefix);
    for (int32_t id : {ID_BASE, ID_LEFT, ID_RIGHT, ID_HIGH, ID_LOW}) attribute(id, prefix);
    attribute(ID_POS, integer_type);
    for (int32_t id : {ID_VAL, ID_SUCC, ID_PRED, ID_LEFTOF, ID_RIGHTOF}) attribute(id, prefix);
    if (vhdl93) {
        attribute(ID_ASCENDING, boolean_type);
        // The subprogram and the attribute share one name and one scope, so both are defined
        // without the duplicate check.
        implicit(ID_IMAGE, KEY_IMAGE, string_type, {{ID_L, IN, string_type, nullptr}, {ID_F, IN, nullptr, nullptr}});
        attribute(ID_IMAGE, string_type, true, false);
        implicit(ID_VALUE, KEY_VALUE, nullptr,
                 {{ID_L, IN, string_type, nullptr}, {ID_F, IN, string_type, nullptr}});
        attribute(ID_VALUE, prefix, true, false);
        attribute(ID_DRIVING, prefix);
        attribute(ID_DRIVING_VALUE, prefix);
        for (int32_t id : {ID_SIMPLE_NAME, ID_INSTANCE_NAME, ID_PATH_NAME}) attribute(id, string_type);
    }
    attribute(ID_REVERSE_RANGE, prefix);
    attribute(ID_RANGE_ATTRIBUTE, prefix);
    attribute(ID_LENGTH, integer_type);
    attribute(ID_DELAYED, prefix);
    attribute(ID_STABLE, boolean_type);
    attribute(ID_QUIET, boolean_type);
    attribute(ID_TRANSACTION, bit_type);
    attribute(ID_EVENT, boolean_type);
    attribute(ID_ACTIVE, boolean_type);
    attribute(ID_LAST_EVENT, time_type);
    attribute(ID_LAST_ACTIVE, time_type);
    attribute(ID_LAST_VALUE, prefix);
    attribute(ID_BEHAVIOR, boolean_type);
    attribute(ID_STRUCTURE, boolean_type);
    // The one attribute here without SF_LANGUAGE_ATTR.
    attribute(ID_FOREIGN, string_type, false);
}

static void build_standard_package() {
    // Defined before its scope is pushed, so the package symbol sits outside the scope it owns.
    standard_package = define_predefined(ID_STANDARD, SK_PACKAGE);
    set_package_scope(standard_package, new_scope());
    push_scope(package_scope(standard_package), standard_package);

    define_predefined(ID_STD, SK_ENTITY);
    build_integer_and_real();
    build_null();
    boolean_type = enumeration(ID_BOOLEAN, {{ID_TRUE, 1}, {ID_FALSE, 0}}, true, false);
    build_time();
    build_character_and_bit();
    enumeration(ID_SEVERITY_LEVEL, {{ID_NOTE, 0}, {ID_WARNING, 1}, {ID_ERROR, 2}, {ID_FAILURE, 3}}, true, true);
    // Clears pointers left by an earlier build, which type_file_open_names would otherwise follow
    // when vhdl93 is off.
    file_open_procedures[0] = file_open_procedures[1] = nullptr;
    if (vhdl93) build_file_open_kinds();
    symbol_t* delay_length = nullptr;
    if (vhdl93)
        delay_length = scalar_subtype(ID_DELAY_LENGTH, time_type, physical_bounds(0, TIME_HIGH_FS, time_type));
    // NOW returns DELAY_LENGTH, whose range starts at 0, when vhdl93 is on, and plain TIME
    // otherwise.
    subprogram(define_predefined(ID_NOW, SK_SUBPROGRAM), KEY_NOW, vhdl93 ? delay_length : time_type, {});
    implicit(ID_DEALLOCATE, KEY_DEALLOCATE, nullptr, {{ID_L, IN, nullptr, nullptr}});

    // NATURAL and POSITIVE take univ_integer_type as their base, as INTEGER does, and differ in
    // the lower bound: 0 and 1.
    symbol_t* natural = scalar_subtype(ID_NATURAL, univ_integer_type, integer_range(0, INT32_MAX, univ_integer_type));
    symbol_t* positive = scalar_subtype(ID_POSITIVE, univ_integer_type, integer_range(1, INT32_MAX, univ_integer_type));
    // Needs POSITIVE just above and CHARACTER from build_character_and_bit. The FILE_OPEN
    // parameters are completed as soon as string_type is set.
    string_type = array_type(ID_STRING, positive, standard_type(ID_CHARACTER));
    array_type(ID_BIT_VECTOR, natural, bit_type);
    type_file_open_names();

    // Comes after STRING, BIT, TIME and BOOLEAN, because the attributes store those type pointers
    // as their results.
    build_attributes();

    implicit(ID_READ, KEY_READ, nullptr, {{ID_F, IN, nullptr, nullptr}, {ID_VALUE, OUT, nullptr, nullptr}});
    implicit(ID_READ, KEY_READ_LENGTH, nullptr,
             {{ID_F, IN, nullptr, nullptr}, {ID_VALUE, OUT, nullptr, nullptr}, {ID_LENGTH, OUT, natural, nullptr, false}});
    implicit(ID_WRITE, KEY_WRITE, nullptr, {{ID_F, IN, nullptr, nullptr}, {ID_VALUE, IN, nullptr, nullptr}});
    implicit(ID_ENDFILE, KEY_ENDFILE, boolean_type, {{ID_F, IN, nullptr, nullptr}});
    implicit(TO_INTEGER_CONVERSION_ID, KEY_TO_INTEGER, univ_integer_type, {{ID_F, IN, univ_real_type, nullptr}});
    implicit(TO_REAL_CONVERSION_ID, KEY_TO_REAL, univ_real_type, {{ID_F, IN, univ_integer_type, nullptr}});
    implicit(ID_QN_RUN_INIT, KEY_QN_RUN_INIT, univ_integer_type, {{ID_F, IN, univ_integer_type, nullptr}});
    implicit(ID_QN_SIM, KEY_QN_SIM, univ_integer_type, {{ID_F, IN, univ_integer_type, nullptr}});

    pop_scope();
}

// ---- TEXTIO ----------------------------------------------------------------

static symbol_t* file_constant(int32_t name, int32_t mode, expr_t* number, symbol_t* text) {
    // The value record is copied whole from the number's constant and then retyped, so INPUT is 0
    // and OUTPUT is 1, both of type TEXT, while the shared constants keep their own type. `number`
    // must be a leaf that holds a constant.
    symbol_t* c = define_predefined(name, SK_CONSTANT);
    *value_payload(c) = *value_payload(number->leaf);
    value_payload(c)->type = text;
    // The mode bits are used as on parameters: INPUT is marked IN and OUTPUT is marked OUT.
    c->flags |= (uint32_t)mode | SF_FROM_UNCONSTRAINED;
    return c;
}

static void build_textio_package() {
    textio_package = define_predefined(ID_TEXTIO, SK_PACKAGE);
    set_package_scope(textio_package, new_scope());
    push_scope(package_scope(textio_package), textio_package);

    symbol_t* line = define_predefined(ID_LINE, SK_ACCESS_TYPE);
    set_access_designated(line, string_type);
    symbol_t* text = define_predefined(ID_TEXT, SK_FILE_TYPE);
    set_file_type_element(text, string_type);
    file_constant(ID_INPUT, IN, zero_expr, text);
    file_constant(ID_OUTPUT, OUT, one_expr, text);
    // Reversed, so LEFT 1 comes before RIGHT 0 in the list.
    enumeration(ID_SIDE, {{ID_RIGHT, 0}, {ID_LEFT, 1}}, false, true);
    symbol_t* width = define_predefined(ID_WIDTH, SK_SUBTYPE);
    symbol_t* natural = standard_type(ID_NATURAL);
    // WIDTH gets its own range record with NATURAL's bounds, so a later change to one subtype's
    // range leaves the other alone. The direction node is still shared.
    range_t* width_range = new_range();
    *width_range = *subtype_constraint(natural);
    set_subtype_base(width, natural);
    set_subtype_constraint(width, width_range);

    line = lookup_name(ID_LINE);
    symbol_t* side = lookup_name(ID_SIDE);
    width = lookup_name(ID_WIDTH);
    symbol_t* boolean = standard_type(ID_BOOLEAN);
    // The order is part of the key scheme: the index is subtracted from the first key of each
    // group below, and the WRITE loop knows REAL as 5 and TIME as 7.
    symbol_t* value_types[8] = {
        standard_type(ID_BIT), standard_type(ID_BIT_VECTOR), boolean, standard_type(ID_CHARACTER),
        standard_type(ID_INTEGER), standard_type(ID_REAL), standard_type(ID_STRING), standard_type(ID_TIME),
    };

    implicit(ID_READLINE, KEY_TEXTIO_READLINE, nullptr, {{ID_F, IN, nullptr, nullptr}, {ID_L, OUT, line, nullptr}});
    // Keys count downwards, from KEY_TEXTIO_READ_FIRST for BIT to that value minus 7 for TIME.
    // Each group takes eight consecutive keys, which no other subprogram may use.
    for (int i = 0; i < 8; ++i)
        implicit(ID_READ, KEY_TEXTIO_READ_FIRST - i, nullptr,
                 {{ID_L, INOUT, line, nullptr}, {ID_VALUE, OUT, value_types[i], nullptr}});
    // The same eight value types again with a trailing GOOD result, under their own group of keys.
    for (int i = 0; i < 8; ++i)
        implicit(ID_READ, KEY_TEXTIO_READ_GOOD_FIRST - i, nullptr,
                 {{ID_L, INOUT, line, nullptr}, {ID_VALUE, OUT, value_types[i], nullptr},
                  {ID_GOOD, OUT, boolean, nullptr}});
    implicit(ID_WRITELINE, KEY_TEXTIO_WRITELINE, nullptr, {{ID_F, IN, nullptr, nullptr}, {ID_L, INOUT, line, nullptr}});
    for (int i = 0; i < 8; ++i) {
        int32_t key = KEY_TEXTIO_WRITE_FIRST - i;
        param_entry l = {ID_L, INOUT, line, nullptr};
        param_entry value = {ID_VALUE, IN, value_types[i], nullptr};
        // Looked up while TEXTIO is the current scope, where ID_RIGHT is a literal of SIDE;
        // STANDARD uses the same id for an attribute.
        param_entry justified = {ID_JUSTIFIED, IN, side, leaf_of(lookup_name(ID_RIGHT))};
        param_entry field = {ID_FIELD, IN, width, zero_expr};
        // REAL and TIME have a fifth parameter: DIGITS, by default 0, and UNIT, by default 1 ns.
        // The other six types stop at FIELD.
        if (key == KEY_TEXTIO_WRITE_FIRST - 5)  // REAL
            implicit(ID_WRITE, key, nullptr, {l, value, justified, field, {ID_DIGITS, IN, standard_type(ID_NATURAL), zero_expr}});
        else if (key == KEY_TEXTIO_WRITE_FIRST - 7)  // TIME
            implicit(ID_WRITE, key, nullptr, {l, value, justified, field, {ID_UNIT, IN, value_types[7], one_ns_expr}});
        else
            implicit(ID_WRITE, key, nullptr, {l, value, justified, field});
    }
    implicit(ID_ENDLINE, KEY_TEXTIO_ENDLINE, boolean, {{ID_L, IN, line, nullptr}});

    pop_scope();
}

// Entry point. It may run again: new symbols are made and the globals are redirected to them.
void build_standard() {
    reset_predefined();
    univ_integer_type = define_predefined(ID_UNIVERSAL_INTEGER, SK_UNIVERSAL_TYPE);
    univ_real_type = define_predefined(ID_UNIVERSAL_REAL, SK_UNIVERSAL_TYPE);
    univ_string_type = define_predefined(ID_STRING_LITERAL_TYPE, SK_UNIVERSAL_TYPE);
    build_standard_package();
    build_textio_package();
    scope_t* standard = package_scope(standard_package);
    // Done after TEXTIO is built, and to STANDARD's list alone. The links are changed directly, so
    // scope_list_changed has to follow to tell the scope.
    standard->first = reverse_list(standard->first);
    scope_list_changed(standard);
    vital_level0_id = intern_name_id("VITAL_LEVEL0");
    vital_level1_id = intern_name_id("VITAL_LEVEL1");
}
