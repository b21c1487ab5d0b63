// Type declarations.

#include "call_resolution.h"
#include "expressions.h"
#include "folding.h"
#include "ident_table.h"
#include "lexer.h"
#include "lookup.h"
#include "messages.h"
#include "names.h"
#include "object_declarations.h"
#include "object_header.h"
#include "parse_routines.h"
#include "payload_access.h"
#include "predefined.h"
#include "ranges.h"
#include "scopes.h"
#include "static_values.h"
#include "token_sets.h"
#include "types.h"

// Gives the symbol a new kind and a payload of that kind's size.
static void become(symbol_t* s, int32_t kind) {
    // The kind has to be set before the allocation, since the payload's size depends on it. The
    // previous payload pointer is dropped, so call this before any setter that writes to the
    // payload; whatever was stored earlier is lost to the symbol.
    s->kind = kind;
    s->payload = nullptr;
    alloc_payload(s);
}

void type_declaration(Parser& p, set_t* follow) {
    // Any other token is left alone, with no error and nothing consumed.
    if (p.token().code == ID_TYPE) full_type_declaration(p, follow);
}

void full_type_declaration(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_SEMICOLON});
    accept(p, ID_TYPE, f);
    int32_t id;
    {
        follow_set g(f, {ID_IS});
        id = accept_name(p, g);
    }
    // With the name missing, the definition is still parsed and attached to an anonymous symbol,
    // so the rest of the declaration does not cause further errors.
    if (id < 0) id = ID_ANONYMOUS;
    if (p.token().code == ID_IS) {
        // An incomplete declaration `type T;` leaves a SK_PLAIN_TYPE symbol. A later `type T is
        // ...` fills in that same symbol instead of defining a new one, so an access type that
        // already points to it sees the full type.
        symbol_t* visible = lookup_name(id);
        symbol_t* type = visible && visible->kind == SK_PLAIN_TYPE ? visible : define_symbol(id, SK_UNDEFINED);
        accept(p, ID_IS, f);
        type_definition(p, type, f);
    } else {
        // Without `is` this is an incomplete type, which a later full declaration of the name
        // completes.
        define_symbol(id, SK_PLAIN_TYPE);
    }
    accept(p, TK_SEMICOLON, follow);
}

void type_definition(Parser& p, symbol_t* type, set_t* follow) {
    switch (p.token().code) {
    case TK_LPAREN: case ID_RANGE: scalar_type_definition(p, type, follow); break;
    case ID_ARRAY: array_type_definition(p, type, follow); break;
    case ID_RECORD: record_type_definition(p, type, follow); break;
    case ID_ACCESS: access_type_definition(p, type, follow); break;
    case ID_FILE: file_type_definition(p, type, follow); break;
    // No definition starts here. The symbol keeps the kind it came with, which is SK_UNDEFINED for
    // a newly defined name.
    default: check_token(p, follow); break;
    }
}

void scalar_type_definition(Parser& p, symbol_t* type, set_t* follow) {
    if (p.token().code == TK_LPAREN) {
        enumeration_type_definition(p, type, follow);
        return;
    }
    range_t* r;
    {
        // The range is parsed before the kind of type is known: only a following `units` tells a
        // physical type from a numeric one. ID_UNITS is in the set so that recovery inside the
        // range stops there.
        follow_set f(follow, {ID_UNITS});
        r = range_constraint(p, f);
    }
    if (p.token().code == ID_UNITS) {
        become(type, SK_PHYSICAL_TYPE);
        // The payload exists only after become(), and the units are parsed after the range has
        // been stored.
        set_physical_range(type, r);
        physical_type_definition(p, type, follow);
        return;
    }
    // A new integer or floating type is held as a subtype of INTEGER or
    // REAL; the flag keeps it a type of its own for operator overloads.
    become(type, SK_SUBTYPE);
    type->flags |= SF_NUMERIC_TYPE;
    // `range 0 to 255` gets integer_type as its base and `range 0.0 to 1.0` gets real_type. A null
    // range also takes the real_type branch.
    set_subtype_base(type, r && types_match(r->base, integer_type) ? integer_type : real_type);
    set_subtype_constraint(type, r);
}

int32_t enumeration_literal(Parser& p, set_t* follow) {
    if (p.token().code == TK_NAME) return accept_name(p, follow);
    if (p.token().code == TK_CHARACTER) {
        // Converted before accept(), which replaces the current token and its value.
        int32_t id = character_id(token_value());
        accept(p, TK_CHARACTER, follow);
        return id;
    }
    syntax_error(p, follow, EXPECTING, TK_NAME);
    return -1;
}

static bool is_character_id(int32_t id) { return id >= ID_FIRST_CHARACTER && id <= ID_LAST_CHARACTER; }

void enumeration_type_definition(Parser& p, symbol_t* type, set_t* follow) {
    become(type, SK_ENUM_TYPE);
    follow_set f(follow, {TK_COMMA, TK_RPAREN});
    accept(p, TK_LPAREN, f);
    // Counts only the literals that were accepted, so (A, B, C) gets 0, 1 and 2. One lost to a
    // syntax error uses up no position.
    int32_t position = 0;
    bool all_characters = true;
    for (;;) {
        int32_t id = enumeration_literal(p, f);
        if (id >= 0) {
            if (!is_character_id(id)) all_characters = false;
            // In VHDL the same literal may belong to several enumeration types of one region, so
            // this does not go through define_symbol() as type and unit names do.
            symbol_t* literal = define_symbol_nocheck(id, SK_ENUM_LITERAL);
            value_t* v = value_payload(literal);
            v->kind = VK_DISCRETE;
            v->number = position;
            v->real = position;
            v->type = type;
            ++position;
            // Each cell is put in front, so (A, B, C) is held as C, B, A and the first cell has
            // the highest position. Take the order from the literal's number, not from the list.
            set_enum_literals(type, new_list_cell(literal, enum_literals(type)));
        }
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, f);
    }
    accept(p, TK_RPAREN, follow);
    // Set for ('0', '1') but not for ('0', X). The position test is needed because all_characters
    // starts out true and would stay so if no literal was accepted.
    if (all_characters && position > 0) type->flags |= 0x1;
}

// A physical literal of a secondary unit: [number] unit name.
static double unit_value(Parser& p, symbol_t* type, set_t* follow) {
    // The number is optional; a bare unit name counts as one of that unit.
    double number = 1.0;
    if (p.token().code == TK_INTEGER_NUMBER || p.token().code == TK_REAL_NUMBER) {
        number = p.token().code == TK_INTEGER_NUMBER ? check_int_literal() : p.token().real;
        accept(p, p.token().code, follow);
    }
    int32_t n = (int32_t)number;
    symbol_t* unit = parse_name(p, follow);
    if (!unit || (unit->kind != SK_SECONDARY_UNIT && unit->kind != SK_PRIMARY_UNIT)) {
        undefined_name(p, "unit");
        unit = placeholder_unit;
    }
    // Reduces the literal to primary units. With a primary unit fs and ps = 1000 fs, the literal
    // `1000 ps` gives 1000 * 1000 = 1000000. One step is enough, because each unit's stored value
    // is already in primary units.
    if (unit->kind == SK_SECONDARY_UNIT) {
        n = (int32_t)((double)n * payload_double(unit, payload_word::unit_value));
        symbol_t* unit_type = unit_physical_type(unit);
        unit = unit_type && unit_type->kind == SK_PHYSICAL_TYPE ? physical_primary_unit(unit_type) : unit;
    }
    // After the reduction above, comparing primary units is enough to find a unit of another
    // physical type. placeholder_unit is let through because undefined_name() has already been
    // called for it.
    if (unit != physical_primary_unit(type) && unit != placeholder_unit) report_error(p.lexer.position(), "C0066 : Physical literal does not belong to the base unit");
    return (double)n;
}

// `end record` / `end units`, in VHDL-93 optionally followed by the type's
// own name.
static void type_definition_end(Parser& p, const symbol_t* type, int32_t closing, const char* wrong_name, set_t* follow) {
    follow_set g(follow, {closing});
    accept(p, ID_END, g);
    if (!vhdl93) {
        accept(p, closing, follow);
        return;
    }
    // TK_NAME is added so that recovery from a missing closing word stops at the optional name.
    follow_set h(follow, {TK_NAME});
    accept(p, closing, h);
    if (p.token().code == TK_NAME) {
        // A wrong name is reported but still consumed, so parsing continues after it.
        if (token_value() != type->name) report_error(p.lexer.position(), wrong_name);
        accept(p, TK_NAME, follow);
    }
}

void physical_type_definition(Parser& p, symbol_t* type, set_t* follow) {
    // TK_NAME lets recovery resume at the next unit declaration, and ID_END at the end of the
    // list.
    follow_set f(follow, {ID_END, TK_NAME});
    accept(p, ID_UNITS, f);
    int32_t base_id;
    {
        follow_set g(f, {TK_SEMICOLON});
        base_id = accept_name(p, g);
    }
    symbol_t* base = define_symbol(base_id < 0 ? ID_ANONYMOUS : base_id, SK_PRIMARY_UNIT);
    // The primary unit is one base unit, as TIME's fs is: `2 A / 1 A` is 2.
    set_payload_double(base, payload_word::unit_value, 1.0);
    set_unit_physical_type(base, type);
    // Must be set before the loop, since unit_value() compares each literal's unit with this
    // type's primary unit.
    set_physical_primary_unit(type, base);
    accept(p, TK_SEMICOLON, f);
    while (p.token().code == TK_NAME) {
        // The name's value is read here because the accept() below moves past it.
        symbol_t* unit = define_symbol(token_value(), SK_SECONDARY_UNIT);
        follow_set g(f, {TK_SEMICOLON});
        accept(p, TK_NAME, g);
        accept(p, TK_EQUAL, g);
        double value = unit_value(p, type, g);
        // Stored in primary units, which lets a later unit be defined in terms of this one.
        set_payload_double(unit, payload_word::unit_value, value);
        set_unit_physical_type(unit, type);
        accept(p, TK_SEMICOLON, f);
        // Put in front, so the list runs from the last declared unit to the first.
        set_physical_secondary_units(type, new_list_cell(unit, physical_secondary_units(type)));
    }
    type_definition_end(p, type, ID_UNITS, "C0056 : Simple name must be the name of the physical type", follow);
}

static bool names_type_mark(const symbol_t* s) {
    // An undeclared name is not a type mark, so index_position() goes on to parse it as part of a
    // discrete range.
    if (!s) return false;
    switch (s->kind) {
    case 1: case 2: case 4: case 7: case 8: case 9: case 10: case 11: case 12: case 38: return true;
    default: return false;
    }
}

// An anonymous index subtype over a range.
static symbol_t* index_subtype_of(symbol_t* base, range_t* r) {
    symbol_t* s = define_symbol(ID_ANONYMOUS, SK_SUBTYPE);
    set_subtype_base(s, base);
    // The range now belongs to this one subtype, so it is cut off from any list it was linked in.
    if (r) r->next = nullptr;
    set_subtype_constraint(s, r);
    return s;
}

// One index position; *unconstrained tells its form.
static symbol_t* index_position(Parser& p, set_t* follow, bool* unconstrained) {
    *unconstrained = false;
    // A leading name can be a type mark, as in `T range <>`, `T range 1 to 4` or plain `T`, or the
    // start of a bound, as in `N to 4`. The lookup decides without consuming the token.
    if (p.token().code == TK_NAME && names_type_mark(lookup_name(token_value()))) {
        symbol_t* mark;
        {
            follow_set f(follow, {ID_RANGE, TK_LPAREN, ID_TO, ID_DOWNTO});
            mark = type_mark_name(p, f, 1);
        }
        if (p.token().code == ID_RANGE) {
            // `T range <>` and `T range 1 to 4` differ only in the token after `range`, so that
            // one is looked at before anything is consumed.
            p.lexer.peek(1);
            if (p.lexer.peeked(1).code == TK_BOX) {
                accept(p, ID_RANGE, follow);
                accept(p, TK_BOX, follow);
                *unconstrained = true;
                // The unconstrained form yields the type mark itself; the other forms yield a new
                // anonymous subtype.
                return check_type_mark(p, mark, follow);
            }
            symbol_t* t = check_type_mark(p, mark, follow);
            accept(p, ID_RANGE, follow);
            // The bounds are parsed with the type mark as context. Push and pop must stay paired,
            // so do not return between them.
            push_type_context(t);
            range_t* r = simple_range(p, follow);
            pop_type_context();
            fold_range(r);
            return index_subtype_of(t, r);
        }
        range_t* r = discrete_range_from_name(p, mark, follow);
        return index_subtype_of(r ? r->base : error_type, r);
    }
    range_t* r = discrete_range(p, follow);
    // If no range came back, the position still gets a subtype, over error_type and without a
    // constraint, so the number of dimensions stays right.
    return index_subtype_of(r ? r->base : error_type, r);
}

void array_type_definition(Parser& p, symbol_t* type, set_t* follow) {
    follow_set f(follow, {TK_RPAREN, ID_OF});
    accept(p, ID_ARRAY, f);
    follow_set g(f, {TK_COMMA});
    accept(p, TK_LPAREN, g);
    list_cell_t* first = nullptr;
    // Appending through tail keeps the indexes in source order.
    list_cell_t** tail = &first;
    int32_t count = 0;
    bool first_unconstrained = false;
    for (;;) {
        bool unconstrained;
        symbol_t* position = index_position(p, g, &unconstrained);
        // The first position settles the kind of the array, and become() runs for that one only,
        // as it replaces the payload. In `array (A range <>, 1 to 4)` the second position is
        // reported and the array stays unconstrained.
        if (count == 0) {
            first_unconstrained = unconstrained;
            become(type, unconstrained ? SK_UNCONSTRAINED_ARRAY : SK_CONSTRAINED_ARRAY);
        } else if (unconstrained != first_unconstrained) {
            report_error(p.lexer.position(), "C0067 : Ambiguous array definition; constrained or unconstrained");
        }
        *tail = new_list_cell(position, nullptr);
        tail = &(*tail)->next;
        ++count;
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, g);
    }
    accept(p, TK_RPAREN, f);
    accept(p, ID_OF, follow);
    symbol_t* element = subtype_indication(p, follow);
    if (!type->payload) become(type, SK_CONSTRAINED_ARRAY);
    set_array_dimensions(type, count);
    set_array_element(type, element);
    set_array_indexes(type, first);
    // Subtypes are looked through so that an unconstrained array is also found behind a subtype
    // name. The element has already been stored, so the error does not stop the declaration.
    symbol_t* base = strip_subtypes(element);
    if (base && base->kind == SK_UNCONSTRAINED_ARRAY) report_error(p.lexer.position(), "C0236 : Array elements of an array type must be constrained");
}

void record_type_definition(Parser& p, symbol_t* type, set_t* follow) {
    become(type, SK_RECORD_TYPE);
    follow_set f(follow, {ID_END, TK_NAME});
    accept(p, ID_RECORD, f);
    list_cell_t* first = nullptr;
    list_cell_t** tail = &first;
    // Each turn handles one declaration such as `a, b : T;`. A record with no elements leaves the
    // list null.
    while (p.token().code == TK_NAME) {
        follow_set g(f, {TK_SEMICOLON, TK_COLON, TK_COMMA});
        list_cell_t* declared = nullptr;
        list_cell_t** declared_tail = &declared;
        for (;;) {
            int32_t id = accept_name(p, g);
            if (id >= 0) {
                // Made with new_symbol() and not define_symbol(): an element is reached through
                // its record's list, and different records may use the same element name.
                symbol_t* element = new_symbol(SK_RECORD_ELEMENT);
                element->name = id;
                *declared_tail = new_list_cell(element, nullptr);
                declared_tail = &(*declared_tail)->next;
            }
            if (p.token().code != TK_COMMA) break;
            accept(p, TK_COMMA, g);
        }
        accept(p, TK_COLON, g);
        symbol_t* subtype = subtype_indication(p, g);
        symbol_t* base = strip_subtypes(subtype);
        if (base && base->kind == SK_UNCONSTRAINED_ARRAY)
            report_error(p.lexer.position(), "C0235 : Record elements of an array type must be constrained");
        // The subtype comes after the names, so the elements of this declaration get it only now,
        // and all share one subtype symbol. Their cells are then joined to the record's list in
        // source order; if no name was accepted, the list does not grow.
        for (list_cell_t* c = declared; c; c = c->next) set_object_type(c->elem, subtype);
        *tail = declared;
        while (*tail) tail = &(*tail)->next;
        accept(p, TK_SEMICOLON, f);
    }
    // The elements are attached only once all have been parsed; until then the symbol is a record
    // type whose list has not been set.
    set_record_elements(type, first);
    type_definition_end(p, type, ID_RECORD, "C0056 : Simple name must be the name of the record", follow);
}

void access_type_definition(Parser& p, symbol_t* type, set_t* follow) {
    become(type, SK_ACCESS_TYPE);
    accept(p, ID_ACCESS, follow);
    // The designated type may still be incomplete, as in a linked list's cell type. The symbol
    // itself is stored, and its full declaration later fills in that same symbol.
    set_access_designated(type, subtype_indication(p, follow));
}

void file_type_definition(Parser& p, symbol_t* type, set_t* follow) {
    become(type, SK_FILE_TYPE);
    follow_set f(follow, {ID_OF, TK_NAME});
    accept(p, ID_FILE, f);
    accept(p, ID_OF, follow);
    // Parsed with type_mark() and not subtype_indication(), so only a type name is expected after
    // `of`.
    set_file_type_element(type, type_mark(p, follow));
}
