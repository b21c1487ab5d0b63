/*
 * Parses block, generate and component instantiation statements, and checks generic and port maps
 * against the formals they belong to. Blocks and generate statements open a scope, parse their
 * parts and write records to the statement output as they go, so the order of the parse and output
 * calls fixes the layout of that output. Each scope push and use-clause save needs its matching
 * pop and restore. Map checks pass their results on through the pending_assoc slot of each formal.
 * Instantiations end in instance_statement, and an entity or configuration named directly is first
 * given an anonymous component and a binding of its own.
 */
#include "blocks_instances.h"

#include <vector>

#include "analyzer.h"
#include "binary_records.h"
#include "binding.h"
#include "call_resolution.h"
#include "configurations.h"
#include "entities.h"
#include "expressions.h"
#include "ident_table.h"
#include "lexer.h"
#include "libraries.h"
#include "lookup.h"
#include "map_checks.h"
#include "messages.h"
#include "names.h"
#include "object_header.h"  // vhdl93
#include "object_names.h"
#include "object_writer.h"
#include "operand_encoding.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "predefined.h"
#include "ranges.h"
#include "scopes.h"
#include "statement_output.h"
#include "statement_records.h"
#include "static_values.h"
#include "token_sets.h"
#include "types.h"

// Looks at the error count of the whole run, so an earlier error anywhere also stops the output
// that depends on it.
static bool no_errors() { return error_count == 0; }

// Callers use define_symbol for a real label and the unchecked variant otherwise, because many
// unlabelled statements share the one anonymous id.
static bool has_label(int32_t label) { return label > 0 && label != ID_ANONYMOUS; }

// ---- association checks of block headers --------------------------------------------------

// The name id of an association's formal designator, or 0 for a positional one.
static int32_t formal_designator(const symbol_t* association) {
    const word_t* part = word<word_t>(association, ASSOC_FORMAL);
    return part ? (int32_t)part[2] : 0;
}

bool is_open_generate_parameter(Parser& p, symbol_t* object) { return p.regions.is_open_generate_parameter(object); }

// A name whose value may change while the design runs: a signal, a file or
// a variable that is not read-only, or an attribute of a signal's activity.
// Constants, generics, generate parameters, bounds and other attribute
// values a generic can take.
static bool names_changing_object(Parser& p, symbol_t* name) {
    // For `s'event` the switch breaks and the test goes on to the object `s`, a signal, so the
    // name counts as changing. For `a'length` the default returns false at once. Attributes that
    // are implicit signals skip the switch and are judged by their object.
    if (name && name->kind == SK_ATTRIBUTE_NAME && !is_implicit_signal_attribute(name)) {
        symbol_t* attribute = attribute_name_attribute(name);
        switch (attribute ? attribute->name : 0) {
        case ID_EVENT: case ID_ACTIVE: case ID_LAST_EVENT: case ID_LAST_ACTIVE: case ID_LAST_VALUE:
        case ID_DRIVING: case ID_DRIVING_VALUE:
            break;
        default:
            return false;
        }
    }
    symbol_t* object = name ? object_of_name(name) : nullptr;
    // A null name or one without an object counts as changing, so a generic map rejects it.
    if (!object) return true;
    // A generate parameter is defined as an SK_VARIABLE, yet its value is fixed within the
    // generate statement, hence the exception.
    return object->kind == SK_SIGNAL || object->kind == SK_FILE_OBJECT ||
           (object->kind == SK_VARIABLE && !(object->flags & SF_READ_ONLY) && !is_open_generate_parameter(p, object));
}

// Returns the type of the actual, error_type when there is none to be had, and null for `open`.
// check_associations depends on that difference: null alone means that the formal must have a
// default.
static symbol_t* check_generic_actual(Parser& p, symbol_t* a, list_cell_t* generic_cell) {
    symbol_t* generic = generic_cell->elem;
    switch (a->payload[ASSOC_FORM]) {
    case FORM_NAME:
    case FORM_NAME_OR_EXPR: {
        symbol_t* name = word(a, ASSOC_NAME);
        if (names_changing_object(p, name))
            report_error(p.lexer.position(), "C0125 : A generic map aspect may only contain expression associations");
        return name ? ident_type(name) : error_type;
    }
    case FORM_EXPR: {
        symbol_t* type = word(a, ASSOC_TYPE);
        common_type(type, ident_type(generic), 1);
        generic->kind = SK_GENERIC;
        // The generic takes the actual's value; a non-static actual leaves
        // the declared value in place.
        expr_t* e = word<expr_t>(a, ASSOC_EXPR);
        if (e && e->op == 0 && is_static_expr(e)) {
            value_t* declared = value_payload(generic);
            value_t* value = static_constant(e);
            if (value) {
                // The payload of the generic is about to be replaced, so its declared type and
                // default expression are carried over first. Without that, the later default check
                // and type comparison would lose what was declared.
                value->type = declared->type;
                value->default_expr = declared->default_expr;
                generic->payload = reinterpret_cast<word_t*>(value);
            }
        }
        return type ? type : error_type;
    }
    case FORM_OPEN: return nullptr;
    default: fatal_error(p.lexer.position(), "C0034 : Internal error: check_generic_actual");
    }
}

// Tells whether an actual of one mode may be joined to a formal of another. A formal of mode 2
// takes actuals of mode 2 or 3, one of mode 3 only mode 3, and formals of mode 0 or 5 take any.
// Callers leave out actuals of mode 0, which modes 1 to 4 would refuse.
static int check_port_mode(Parser& p, int32_t formal_mode, int32_t actual_mode) {
    switch (formal_mode) {
    case 0: case 5: return 1;
    case 1: return actual_mode == 1 || actual_mode == 3 || actual_mode == 4;
    case 2: return actual_mode == 2 || actual_mode == 3;
    case 3: return actual_mode == 3;
    case 4: return actual_mode == 4;
    default: fatal_error(p.lexer.position(), "C0034 : Internal error: check_port_actual");
    }
}

// Follows the same convention for its result as check_generic_actual: null stands for `open` only.
// After an error a type is still returned, so the formal is not reported as unassociated as well.
static symbol_t* check_port_actual(Parser& p, symbol_t* a, list_cell_t* port_cell) {
    symbol_t* port = port_cell->elem;
    switch (a->payload[ASSOC_FORM]) {
    case FORM_NAME: {
        symbol_t* name = word(a, ASSOC_NAME);
        symbol_t* type = name ? ident_type(name) : error_type;
        // A port associated element by element: an aggregate of the
        // elements' actual signals, each of which must suit the port's mode.
        if (is_signal_aggregate(name)) {
            for (auto* el = aggregate_elements(name); el; el = el->next) {
                symbol_t* object = el->expr ? object_of_name(el->expr->leaf) : nullptr;
                // A mode of 0, which also stands for an element without an object, skips the
                // comparison.
                int32_t actual_mode = object ? object->flags & 7 : 0;
                if (actual_mode != 0 && !check_port_mode(p, port->flags & SF_MODE, actual_mode))
                    report_error(p.lexer.position(), "C0122 : Actual port and formal port mode mismatch");
            }
            // The port's own type is returned, so the type comparison in check_associations holds
            // trivially.
            return ident_type(port);
        }
        symbol_t* object = name ? object_of_name(name) : nullptr;
        if (!object || object->kind != SK_SIGNAL) {
            report_error(p.lexer.position(), "C0121 : Only signals may appear in port map aspects");
            return type ? type : error_type;
        }
        common_type(type, ident_type(port), 1);
        int32_t actual_mode = object->flags & 7;
        if (actual_mode != 0 && !check_port_mode(p, port->flags & SF_MODE, actual_mode))
            report_error(p.lexer.position(), "C0122 : Actual port and formal port mode mismatch");
        return type ? type : error_type;
    }
    case FORM_NAME_OR_EXPR:
    case FORM_EXPR:
        report_error(p.lexer.position(), "C0123 : A port map aspect may only contain named signal associations");
        return error_type;
    case FORM_OPEN: return nullptr;
    default: fatal_error(p.lexer.position(), "C0034 : Internal error: check_port_actual.1");
    }
}

// Walks the interface list with a positional cursor; records the
// association of each object in its pending slot for copy_assoc_list.
static void check_associations(Parser& p, list_cell_t* formals, list_cell_t* associations, bool generics) {
    // The cursor moves one step per formal, also past named ones, so it stays level with the
    // formal's place. Take formals a, b, c and the map `(x, c => z)`: a takes `x`; at b the cursor
    // stands on the association for c, which is named, so b needs a default; c is found by name.
    list_cell_t* positional = associations;
    for (list_cell_t* f = formals; f; f = f->next) {
        symbol_t* object = f->elem;
        if (!object) continue;
        // Cleared first, so that an association left by an earlier map over the same formals
        // cannot leak into this one.
        object->pending_assoc = nullptr;
        bool named = false;
        // The loop goes on after a match: each association that names this formal is checked, and
        // the last one stays in the slot.
        for (list_cell_t* c = associations; c; c = c->next) {
            if (!c->elem || formal_designator(c->elem) != object->name) continue;
            named = true;
            object->pending_assoc = c;
            symbol_t* type = generics ? check_generic_actual(p, c->elem, f) : check_port_actual(p, c->elem, f);
            // A null type means `open`, which is allowed only when the object has a default to
            // fall back on.
            if (!type && !default_expr(object)) report_error(p.lexer.position(), "C0124 : Unassociated formals must have a default expression");
            // Ports have had their type compared in check_port_actual. For generics this is needed
            // because the name form returns its type without comparing it.
            if (type && generics) common_type(type, ident_type(object), 1);
        }
        if (named) {
            if (positional) positional = positional->next;
            continue;
        }
        // A named association is never taken by position, even when the cursor stands on it.
        if (positional && positional->elem && formal_designator(positional->elem) == 0) {
            symbol_t* type = generics ? check_generic_actual(p, positional->elem, f) : check_port_actual(p, positional->elem, f);
            if (type) {
                // Stored only for a real actual; a positional `open` leaves the slot null.
                object->pending_assoc = positional;
                common_type(type, ident_type(object), 1);
            } else if (!default_expr(object)) {
                report_error(p.lexer.position(), "C0124 : Unassociated formals must have a default expression");
            }
        } else if (!default_expr(object)) {
            report_error(p.lexer.position(), "C0124 : Unassociated formals must have a default expression");
        }
        if (positional) positional = positional->next;
    }
}

// Results stay in the generics themselves, so copy_assoc_list has to run before another check over
// the same symbols clears them.
void check_generic_associations(Parser& p, list_cell_t* generics, list_cell_t* associations) {
    check_associations(p, generics, associations, true);
}

// Differs from the generic check in that an actual has to be a signal, a signal aggregate or
// `open`.
void check_port_associations(Parser& p, list_cell_t* ports, list_cell_t* associations) {
    check_associations(p, ports, associations, false);
}

// ---- blocks ----------------------------------------------------------------------------

// Parses a map aspect with the block's own frame closed, so that actuals
// resolve in the enclosing region.
template <typename Parse>
static list_cell_t* outside_block(Parse parse) {
    scope_t* scope = nullptr;
    symbol_t* owner = nullptr;
    // The scope and its owner are fetched before the pop, since both are needed to push the same
    // frame again. The parse passed in has to leave the scope stack as it found it.
    current_scope_info(&scope, &owner);
    pop_scope();
    list_cell_t* list = parse();
    push_scope(scope, owner);
    return list;
}

// Generics are handled before ports, as port types may refer to them. For both, the parsed map is
// replaced by the one copy_assoc_list builds from the pending slots.
static void block_header(Parser& p, symbol_t* block, set_t* follow) {
    if (p.token().code == ID_GENERIC) {
        follow_set f(follow, {ID_PORT, ID_GENERIC, TK_SEMICOLON});
        set_block_generics(block, generic_clause(p, f));
        if (p.token().code == ID_GENERIC) {
            set_block_generic_map(block, outside_block([&] { return generic_map_aspect(p, f, 0, block_generics(block)); }));
            accept(p, TK_SEMICOLON, f);
        }
        // Runs without a generic map too: the association list is then empty, and each generic
        // without a default is reported.
        check_generic_associations(p, block_generics(block), block_generic_map(block));
        list_cell_t* map = nullptr;
        copy_assoc_list(&map, block_generics(block));
        set_block_generic_map(block, map);
    }
    if (p.token().code == ID_PORT) {
        follow_set f(follow, {ID_PORT, TK_SEMICOLON});
        set_block_ports(block, port_clause(p, f));
        // Unlike generics, ports are checked only when a map is present, so a block without a port
        // map gets no message about missing defaults.
        if (p.token().code == ID_PORT) {
            set_block_port_map(block, outside_block([&] { return port_map_aspect(p, f, 0, block_ports(block)); }));
            accept(p, TK_SEMICOLON, f);
            check_port_associations(p, block_ports(block), block_port_map(block));
        } else {
            // Without a port map every port stays open.
            for (list_cell_t* c = block_ports(block); c; c = c->next)
                if (c->elem) c->elem->pending_assoc = nullptr;
        }
        list_cell_t* map = nullptr;
        copy_assoc_list(&map, block_ports(block));
        set_block_port_map(block, map);
    }
}

symbol_t* block_statement(Parser& p, int32_t label, set_t* follow) {
    RegionGuard region(RegionKind::block);
    // Defined before the scope is pushed, so the label belongs to the enclosing region and not to
    // the block itself.
    symbol_t* block = define_symbol(label, SK_BLOCK);
    scope_t* scope = new_scope();
    set_block_scope(block, scope);
    push_scope(scope, block);

    follow_set f(follow, {ID_BEGIN, ID_END, ID_BLOCK, TK_SEMICOLON, ID_GENERIC, ID_PORT},
                 {&token_sets().first_block_declarative_item, &token_sets().first_concurrent_statement});
    accept(p, ID_BLOCK, f);
    if (p.token().code == TK_LPAREN) {
        // The guard condition in parentheses becomes an implicit signal in the block's scope, with
        // the condition as its default. It must be defined after the push, so that statements in
        // the block can find it by name.
        symbol_t* guard = define_symbol(ID_GUARD, SK_SIGNAL);
        set_object_type(guard, boolean_type);
        follow_set g(f, {TK_RPAREN});
        accept(p, TK_LPAREN, g);
        symbol_t* type = nullptr;
        expr_t* condition = parse_expression(p, &type, g);
        set_object_default(guard, condition);
        common_type(type, boolean_type, 1);
        accept(p, TK_RPAREN, f);
    }
    // The word `is` is optional here and part of the language only since VHDL-93.
    if (vhdl93 && p.token().code == ID_IS) accept(p, ID_IS, f);
    // Use clauses in the declarative part hold only inside the block; restore_use_scopes at the
    // end takes them back.
    save_use_scopes();
    block_header(p, block, f);
    while (block_declarative_item(p, f)) {
    }
    accept(p, ID_BEGIN, f);
    // The header goes out after the declarative part and before the statements, whose records
    // follow it up to STMT_LIST_END.
    out_header(STMT_BLOCK, p.lexer.token_line());
    out_operand(block);
    out_operand(nullptr);
    concurrent_statement_list(p, f);
    out_int(STMT_LIST_END);
    {
        follow_set g(follow, {ID_BLOCK, TK_NAME, TK_SEMICOLON});
        accept(p, ID_END, g);
        accept(p, ID_BLOCK, g);
        // Repeating the label is optional, but a repeated one has to match.
        if (p.token().code == TK_NAME) {
            if (token_value() != label) report_error(p.lexer.position(), "C0056 : Simple name must repeat block label");
            accept(p, TK_NAME, g);
        }
    }
    accept(p, TK_SEMICOLON, follow);
    // These values of the region frame are final only after the whole body has been parsed, so
    // they are stored at the end.
    set_block_contents_a(block, region.frame().leaf);
    set_block_contents_b(block, region.frame().passive);
    restore_use_scopes();
    pop_scope();
    return block;
}

// ---- generate statements --------------------------------------------------------------------

static void generate_scheme(Parser& p, symbol_t* generate, RegionFrame& region, set_t* follow) {
    // Both forms write the same three items behind the generate header. The `for` form writes a
    // null tree, the parameter and its subtype; the `if` form writes the condition and two null
    // operands. A reader of the stream relies on that fixed number.
    if (p.token().code == ID_FOR) {
        generate->flags |= SF_FOR_GENERATE;
        follow_set g(follow, {ID_IN});
        accept(p, ID_FOR, g);
        int32_t name = accept_name(p, g);
        // A missing name still yields a parameter, under the anonymous id, so the rest of the
        // scheme can be parsed.
        if (name < 0) name = ID_ANONYMOUS;
        symbol_t* parameter = define_symbol(name, SK_VARIABLE);
        // Recorded in the region frame so that the parameter can be recognised while the generate
        // statement is open.
        region.generate_parameter = parameter;
        accept(p, ID_IN, g);
        range_t* range = discrete_range(p, follow);
        set_generate_range(generate, range);
        // A range that is missing or has no base gives the parameter error_type instead of a null
        // type.
        symbol_t* type = range && range->base ? range->base : error_type;
        set_object_type(parameter, type);
        // An anonymous subtype pairs the type with the range, so the bounds travel with the
        // parameter in the output.
        symbol_t* subtype = define_symbol_nocheck(ID_ANONYMOUS, SK_SUBTYPE);
        set_subtype_base(subtype, type);
        set_subtype_constraint(subtype, range);
        set_subtype_resolution(subtype, nullptr);
        if (no_errors()) {
            out_tree(nullptr);
            out_operand(parameter);
            out_operand(subtype);
        }
    } else {
        accept(p, ID_IF, follow);
        expr_t* condition = boolean_condition(p, follow);
        // A null range goes with the `if` form; SF_FOR_GENERATE is set only in the other branch.
        set_generate_range(generate, nullptr);
        if (no_errors()) {
            out_tree(condition);
            out_operand(nullptr);
            out_operand(nullptr);
        }
    }
}

// Returns the label symbol. Its scope also holds the generate parameter, which is why the scope is
// pushed before the scheme is parsed.
symbol_t* generate_statement(Parser& p, int32_t label, set_t* follow) {
    symbol_t* generate = has_label(label) ? define_symbol(label, SK_GENERATE_LABEL)
                                          : define_symbol_nocheck(ID_ANONYMOUS, SK_GENERATE_LABEL);
    scope_t* scope = new_scope();
    set_region_scope(generate, scope);
    // Must precede generate_scheme, which adds its three items right behind this header and
    // operand.
    out_header(STMT_GENERATE, p.lexer.token_line());
    out_operand(generate);
    push_scope(scope, generate);
    save_use_scopes();
    follow_set f(follow, {ID_GENERATE, ID_BEGIN, ID_END, TK_SEMICOLON},
                 {&token_sets().first_block_declarative_item, &token_sets().first_concurrent_statement});
    RegionGuard region(RegionKind::generate);
    generate_scheme(p, generate, region.frame(), f);
    accept(p, ID_GENERATE, f);
    // VHDL-93 allows declarations here, and `begin` may be left out. In the older language the
    // statements follow `generate` directly.
    if (vhdl93) {
        while (block_declarative_item(p, f)) {
        }
        if (p.token().code == ID_BEGIN) accept(p, ID_BEGIN, f);
    }
    concurrent_statement_list(p, f);
    {
        follow_set g(follow, {ID_GENERATE, TK_NAME, TK_SEMICOLON});
        accept(p, ID_END, g);
        pop_scope();
        out_int(STMT_LIST_END);
        accept(p, ID_GENERATE, g);
        if (p.token().code == TK_NAME) accept(p, TK_NAME, g);
    }
    accept(p, TK_SEMICOLON, follow);
    restore_use_scopes();
    return generate;
}

// ---- component instantiation ------------------------------------------------------------

symbol_t* instance_statement(Parser& p, int32_t label, symbol_t* unit, set_t* follow) {
    // An instance means that the enclosing region is no longer a leaf of the design hierarchy.
    p.regions.mark_not_leaf();
    symbol_t* instance = has_label(label) ? define_symbol(label, SK_INSTANCE)
                                          : define_symbol_nocheck(ID_ANONYMOUS, SK_INSTANCE);
    set_instance_line(instance, p.lexer.token_line());
    set_instance_unit(instance, unit);
    // The error does not end the statement: with a unit that is null or no component, the maps are
    // parsed against a null list of formals.
    if (!unit || unit->kind != SK_COMPONENT) report_error(p.lexer.position(), "C0129 : Expecting a component name");
    follow_set f(follow, {ID_GENERIC, ID_PORT, TK_SEMICOLON});
    list_cell_t* generics = unit && unit->kind == SK_COMPONENT ? component_generics(unit) : nullptr;
    if (p.token().code == ID_GENERIC) set_instance_generic_map(instance, generic_map_aspect(p, f, 0, generics));
    list_cell_t* ports = unit && unit->kind == SK_COMPONENT ? component_ports(unit) : nullptr;
    if (p.token().code == ID_PORT) set_instance_port_map(instance, port_map_aspect(p, f, 0, ports));
    accept(p, TK_SEMICOLON, follow);
    return instance;
}

// A direct instantiation of an entity or configuration: an implicit
// component with the bound entity's formals, and an implicit `for label :
// component use entity ...` binding for the label.
static symbol_t* direct_instantiation(Parser& p, int32_t label, set_t* follow) {
    // The binding is entered in the scope of the architecture being compiled, so without one there
    // is nowhere to put it.
    if (!p.current_design_unit || p.current_design_unit->kind != SK_ARCHITECTURE)
        fatal_error(p.lexer.position(), "C0034 : Internal error: instantiated_unit");
    symbol_t* config_spec = new_symbol(SK_CONFIG_SPEC);
    config_spec->flags &= ~(uint32_t)SF_SPEC_FORM;
    use_scope(architecture_scope(p.current_design_unit), config_spec);
    auto* cell = static_cast<word_t*>(alloc_mem(LABEL_CELL_WORDS * sizeof(word_t)));
    // Ties the binding to this one instance by its label, as a written configuration specification
    // for that label would.
    cell[LABEL_NAME] = label;
    set_spec_labels(config_spec, cell);
    word_t* binding = entity_aspect(p, follow);
    binding[0] = 1;
    set_spec_binding(config_spec, binding);
    symbol_t* unit = reinterpret_cast<symbol_t*>(binding[BINDING_UNIT]);
    symbol_t* entity = unit;
    // A configuration leads to its entity by way of the architecture it configures. Either step
    // may come up empty; entity is then null and the component gets no formals.
    if (unit && unit->kind == SK_CONFIGURATION) {
        word_t* node = configuration_items(unit);
        symbol_t* architecture = node ? reinterpret_cast<symbol_t*>(node[CONFIG_SYMBOL]) : nullptr;
        entity = architecture ? architecture_entity(architecture) : nullptr;
    }
    symbol_t* component = define_symbol_nocheck(ID_ANONYMOUS, SK_COMPONENT);
    // The component takes over the entity's generic and port lists, so that the maps of the
    // instance are parsed against the formals of the entity.
    if (entity && entity->kind == SK_ENTITY) {
        set_component_generics(component, entity_generics(entity));
        set_component_ports(component, entity_ports(entity));
    }
    set_spec_component(config_spec, component);
    // Built from the component's formals, so these have to be set before this point.
    binding[BINDING_GENERIC_MAP] = reinterpret_cast<word_t>(default_binding_map(component_generics(component), nullptr));
    binding[BINDING_PORT_MAP] = reinterpret_cast<word_t>(default_binding_map(component_ports(component), nullptr));
    return component;
}

static symbol_t* instantiated_unit(Parser& p, int32_t label, set_t* follow) {
    symbol_t* unit = nullptr;
    // The kind that parse_name should look for is a global, so it is put back after each use and
    // other names are not parsed under it.
    int32_t saved = wanted_kind;
    switch (p.token().code) {
    case ID_COMPONENT:
        accept(p, ID_COMPONENT, follow);
        wanted_kind = SK_COMPONENT;
        unit = parse_name(p, follow);
        wanted_kind = saved;
        break;
    case TK_NAME:
        wanted_kind = SK_COMPONENT;
        unit = parse_name(p, follow);
        wanted_kind = saved;
        break;
    case ID_ENTITY:
    case ID_CONFIGURATION:
        unit = direct_instantiation(p, label, follow);
        break;
    default:
        // Leaves unit null, and instantiation then puts the placeholder component in its place.
        syntax_error(p, follow, EXPECTING, ID_COMPONENT);
        break;
    }
    return unit;
}

// The entry point for a statement known to be an instantiation. It finds the unit first and leaves
// the maps to instance_statement.
symbol_t* instantiation(Parser& p, int32_t label, set_t* follow) {
    if (label == ID_ANONYMOUS) report_error(p.lexer.position(), "C0128 : Component instantiations must have a label");
    p.regions.mark_not_leaf();
    symbol_t* unit;
    {
        follow_set f(follow, {ID_GENERIC, ID_PORT, TK_SEMICOLON});
        // Naming an entity or configuration directly, or writing the word `component`, came with
        // VHDL-93; before that only a bare component name may stand here.
        if (vhdl93) {
            unit = instantiated_unit(p, label, f);
        } else {
            int32_t saved = wanted_kind;
            wanted_kind = SK_COMPONENT;
            unit = parse_name(p, f);
            wanted_kind = saved;
        }
    }
    if (!unit) {
        undefined_name(p, "component");
        // The placeholder lets the rest of the statement be parsed after the error.
        unit = placeholder_component;
    }
    return instance_statement(p, label, unit, follow);
}

// The unbound-instance check of an architecture, with the analyzer's
// switches handed to the binding pass.
int check_architecture_instances(Parser& p, scope_t* scope) {
    verbose_binding = analyzer_run().verbose_unbound;
    // Set only for the length of the check and cleared afterwards, so that no later binding work
    // picks up this architecture.
    binding_architecture = p.current_design_unit;
    int ok = check_unbound_instances(scope);
    binding_architecture = nullptr;
    return ok;
}

// An entity of the working library, for default bindings.
symbol_t* load_work_entity(int32_t name) {
    if (load_library_unit(ID_WORK, name)) {
        // The use clause makes the loaded unit visible, which lookup_kind needs in order to find
        // it.
        add_use_clause(ID_WORK, name);
        if (symbol_t* entity = lookup_kind(name, SK_ENTITY)) return entity;
    }
    // Also reached when the unit was loaded but no entity of that name was found. A unit of
    // another kind gives null.
    symbol_t* unit = use_work_unit(name);
    return unit && unit->kind == SK_ENTITY ? unit : nullptr;
}

