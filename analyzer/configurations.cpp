/*
 * Parses VHDL component declarations, map aspects, configuration specifications and declarations,
 * and disconnection specifications, and builds the symbols and word records that describe them. A
 * binding record starts in entity_aspect, gets its maps in binding_indication and is then attached
 * to a specification symbol. Configuration declarations recurse: a block configuration holds a
 * linked list of component or block configurations, and a component configuration may hold one
 * nested block configuration. The routines share the parser's current token, the scope stack, the
 * saved use scopes and wanted_kind, so whatever one of them pushes, saves or sets for a while has
 * to be undone before it returns.
 */
#include "configurations.h"

#include <cstdio>

#include "binding.h"
#include "call_resolution.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "ranges.h"
#include "libraries.h"
#include "lookup.h"
#include "map_checks.h"
#include "names.h"
#include "object_declarations.h"
#include "predefined.h"
#include "types.h"
#include "object_writer.h"
#include "entities.h"
#include "expressions.h"
#include "ident_table.h"
#include "interfaces.h"
#include "lexer.h"
#include "messages.h"
#include "object_header.h"  // vhdl93
#include "object_names.h"
#include "scopes.h"
#include "static_values.h"
#include "token_sets.h"

// The component gets a scope of its own, which stays attached to its symbol. The configuration
// routines below push that scope again when a map aspect has to see the component's generics and
// ports.
void component_declaration(Parser& p, set_t* follow) {
    follow_set f(follow, {ID_END, ID_COMPONENT, TK_SEMICOLON, ID_GENERIC, ID_PORT});
    accept(p, ID_COMPONENT, f);
    int32_t name = accept_name(p, f);
    // A missing name still yields a component symbol, so the rest of the declaration is parsed and
    // attached as usual.
    if (name < 0) name = ID_ANONYMOUS;
    symbol_t* component = define_symbol(name, SK_COMPONENT);
    if (vhdl93 && p.token().code == ID_IS) accept(p, ID_IS, f);
    scope_t* scope = new_scope();
    set_component_scope(component, scope);
    // Pushed before the generic clause and kept through the port clause, so that port subtypes can
    // name the generics, as in `port (d : in bit_vector(n - 1 downto 0))`.
    push_scope(scope, component);
    if (p.token().code == ID_GENERIC) set_component_generics(component, generic_clause(p, f));
    if (p.token().code == ID_PORT) set_component_ports(component, port_clause(p, f));
    {
        follow_set g(follow, {ID_COMPONENT, TK_NAME, TK_SEMICOLON});
        accept(p, ID_END, g);
        accept(p, ID_COMPONENT, g);
        if (vhdl93 && p.token().code == TK_NAME) {
            if (token_value() != component->name) report_error(p.lexer.position(), "C0056 : Simple name must be the name of the component");
            accept(p, TK_NAME, g);
        }
    }
    accept(p, TK_SEMICOLON, follow);
    pop_scope();
}

// A leaf expression without negation naming a variable or constant.
static symbol_t* named_constant_or_variable(const symbol_t* association) {
    // Null means that the association is left as it is. `width` qualifies, while `width + 1` has
    // an operator and a negated `width` has its flag set, so both stay expressions.
    if (association->payload[ASSOC_FORM] != FORM_EXPR) return nullptr;
    const expr_t* e = reinterpret_cast<const expr_t*>(association->payload[ASSOC_EXPR]);
    if (!e || e->op != 0 || e->negated || !e->leaf) return nullptr;
    return e->leaf->kind == SK_VARIABLE || e->leaf->kind == SK_CONSTANT ? e->leaf : nullptr;
}

// After the list is read, each actual that is just a constant or variable is changed from
// expression form to name form. For `n => width` with the constant `width`, the form becomes
// FORM_NAME, ASSOC_NAME points to `width` and ASSOC_EXPR is zero.
list_cell_t* generic_map_aspect(Parser& p, set_t* follow, int declare_undefined, list_cell_t* formals) {
    follow_set f(follow, {ID_MAP, TK_LPAREN, TK_RPAREN});
    accept(p, ID_GENERIC, f);
    accept(p, ID_MAP, f);
    accept(p, TK_LPAREN, f);
    // Saved rather than reset to 0, so a map read while an outer association is being parsed
    // leaves the outer setting intact.
    int32_t saved = p.parsing_association;
    p.parsing_association = 1;
    list_cell_t* list = association_list(p, f, declare_undefined, formals);
    p.parsing_association = saved;
    accept(p, TK_RPAREN, follow);
    for (list_cell_t* c = list; c; c = c->next) {
        symbol_t* a = c->elem;
        if (!a) continue;
        if (symbol_t* object = named_constant_or_variable(a)) {
            a->payload[ASSOC_FORM] = FORM_NAME;
            set_word(a, ASSOC_NAME, object);
            a->payload[ASSOC_EXPR] = 0;
        }
    }
    return list;
}

// The test is on the object that object_of_name finds, not on the kind of the name itself. A null
// name or one without an object gives false.
static bool names_a_signal(symbol_t* name) {
    symbol_t* object = name ? object_of_name(name) : nullptr;
    return object && object->kind == SK_SIGNAL;
}

// Whether the aggregate is a level of the aggregate around it, for the
// element `choice` names: of a record's element type for the parts of an
// element (`r.m(0) => s`), of an array's element type for the parts of an
// array of arrays (`p(1)(2) => s`), or of its dimensions but the first for
// the parts of an array of several dimensions (`p(1, 2) => s`).
static bool is_element_level(symbol_t* inner, symbol_t* outer, const choice_t* choice) {
    // Subtypes are stripped first, since the tests below look at the kind and dimensions of the
    // base type.
    symbol_t* array = strip_subtypes(aggregate_type(outer));
    if (inner->kind != SK_AGGREGATE) return false;
    if (array && array->kind == SK_RECORD_TYPE)
        return choice && choice->kind == CHOICE_SIMPLE && choice->symbol &&
               aggregate_type(inner) == ident_type(choice->symbol);
    if (!is_array_type(array)) return false;
    if (aggregate_type(inner) == array_element(array)) return true;
    symbol_t* level = strip_subtypes(aggregate_type(inner));
    // For `p(1, 2) => s` the outer type has two dimensions, so the level must be an array of 2 - 1
    // = 1 dimension with the same element type.
    return array_dimensions(array) > 1 && is_array_type(level) &&
           array_dimensions(level) == array_dimensions(array) - 1 && array_element(level) == array_element(array);
}

// An aggregate whose present element values are all leaves naming signals,
// or levels of such for the elements of an array of arrays.
bool is_signal_aggregate(symbol_t* name) {
    if (!name || name->kind != SK_AGGREGATE) return false;
    for (auto* el = aggregate_elements(name); el; el = el->next) {
        const expr_t* value = el->expr;
        // Elements without a value do not count against the aggregate, so one that has no values
        // at all is accepted too.
        if (!value) continue;
        if (value->op != 0 || !value->leaf) return false;
        if (names_a_signal(value->leaf)) continue;
        // A value that is no signal itself must be a fitting level and pass this same test, so one
        // non-signal leaf at any depth refuses the whole aggregate.
        if (!is_element_level(value->leaf, name, el->choices) || !is_signal_aggregate(value->leaf)) return false;
    }
    return true;
}

// Declared ahead because the two functions call each other: an index may be an indexed name, and
// an indexed name has indexes to check.
static bool globally_static_name(Parser& p, symbol_t* name);

// An index of a globally static name: static, a generate parameter, or
// operators over such.
static bool globally_static_index(Parser& p, expr_t* e) {
    if (!e) return false;
    // An absent operand counts as static, which covers operators with one operand. In `i + 1` both
    // sides are checked, and both must pass.
    if (e->op != 0) return (!e->left || globally_static_index(p, e->left)) && (!e->right || globally_static_index(p, e->right));
    if (is_static_expr(e)) return true;
    symbol_t* leaf = e->leaf;
    // A generate parameter is held as a variable, so its kind alone would not tell it from an
    // ordinary one; the parser must also have its generate statement open.
    if (leaf && leaf->kind == SK_VARIABLE && is_open_generate_parameter(p, leaf)) return true;
    return globally_static_name(p, leaf);
}

// An element of a constant (`tab(i)`, `tab(i)(2)`) indexed by globally
// static expressions: a generate parameter is one.
static bool globally_static_name(Parser& p, symbol_t* name) {
    if (!name || name->kind != SK_INDEXED_NAME) return false;
    symbol_t* prefix = name_prefix(name);
    // The recursion ends at a constant. For `tab(i)(2)` the prefix `tab(i)` is itself an indexed
    // name, whose prefix `tab` is the constant; the indexes are then checked at both levels.
    if (!prefix || (prefix->kind != SK_CONSTANT && !globally_static_name(p, prefix))) return false;
    for (index_cell_t* i = indexed_indexes(name); i; i = i->next)
        if (!globally_static_index(p, i->expr)) return false;
    return true;
}

// Accepts an association with SF_LANGUAGE_ATTR set, a static expression, or a plain element of a
// constant with globally static indexes. Anything else is reported, but the association keeps its
// expression form and parsing goes on.
static bool static_expression_actual(Parser& p, symbol_t* a) {
    if (a->flags & SF_LANGUAGE_ATTR) return true;
    expr_t* e = assoc_expr(a);
    if (is_static_expr(e)) return true;
    if (e && e->op == 0 && !e->negated && globally_static_name(p, e->leaf)) return true;
    report_error(p.lexer.position(), "C0223 : Expression actuals in port map aspect must be static");
    return true;
}

// `formals`: the ports of the instantiated unit when they are known, so that
// each actual is read in the context of its port's type.
list_cell_t* port_map_aspect(Parser& p, set_t* follow, int declare_undefined, list_cell_t* formals) {
    follow_set f(follow, {ID_MAP, TK_LPAREN, TK_RPAREN});
    accept(p, ID_PORT, f);
    accept(p, ID_MAP, f);
    accept(p, TK_LPAREN, f);
    // Set only while the associations are read; the checks after it run with the caller's value
    // restored.
    int32_t saved = p.parsing_association;
    p.parsing_association = 1;
    list_cell_t* list = association_list(p, f, declare_undefined, formals);
    p.parsing_association = saved;
    // Collects refusals over the whole list, so a map with several wrong actuals gets message
    // C0089 once. Expressions that are not static are reported one by one instead.
    bool refused = false;
    for (list_cell_t* c = list; c; c = c->next) {
        symbol_t* a = c->elem;
        if (!a) continue;
        switch (assoc_form(a)) {
        case FORM_OPEN: break;
        case FORM_NAME_OR_EXPR:
        case FORM_EXPR:
            // VHDL-87 takes no expression actuals, but a conversion function
            // applied to a signal (flag 0x10) is an actual there too.
            if (!vhdl93) refused = refused || !(a->flags & SF_LANGUAGE_ATTR) || assoc_form(a) != FORM_EXPR;
            else if (assoc_form(a) == FORM_EXPR) static_expression_actual(p, a);
            break;
        default: {
            symbol_t* name = assoc_name(a);
            // Signals and aggregates of signals keep their name form, in either language version.
            if (names_a_signal(name) || is_signal_aggregate(name)) break;
            if (!vhdl93) {
                refused = true;
                break;
            }
            // In VHDL-93 a name that is no signal becomes an expression with that name as its
            // leaf, the reverse of the rewrite in generic_map_aspect. With `a => c` and a constant
            // `c`, ASSOC_EXPR gets a leaf node for `c` and ASSOC_NAME is cleared, so the static
            // check can read it like any other expression.
            expr_t* leaf = new_expr_node();
            leaf->leaf = name;
            a->payload[ASSOC_FORM] = FORM_EXPR;
            set_word(a, ASSOC_EXPR, leaf);
            a->payload[ASSOC_NAME] = 0;
            static_expression_actual(p, a);
            break;
        }
        }
    }
    if (refused) report_error(p.lexer.position(), "C0089 : Actuals in a port map aspect must be signals, or open");
    accept(p, TK_RPAREN, follow);
    return list;
}

// ---- configuration specifications and binding indications ------------------------------------

static word_t* new_binding() { return static_cast<word_t*>(alloc_mem(BINDING_WORDS * sizeof(word_t))); }
// Zero in the word reads as null, which stands for a binding without a unit, as after `open`.
static symbol_t* binding_unit(const word_t* b) { return reinterpret_cast<symbol_t*>(b[BINDING_UNIT]); }

// Handles `entity e(a)`, `configuration c` and `open`. An entity fills the unit and, when one is
// found or named, the architecture; a configuration fills only the unit; `open` leaves both words
// as they were allocated. Callers take a zero unit to mean that nothing is bound.
word_t* entity_aspect(Parser& p, set_t* follow) {
    word_t* b = new_binding();
    if (p.token().code == ID_ENTITY) {
        follow_set f(follow, {TK_LPAREN, TK_RPAREN});
        accept(p, ID_ENTITY, f);
        int32_t saved = wanted_kind;
        // Tells the name lookup that an entity is wanted. The old value goes back at once, since
        // the architecture name that may follow is read without this preference.
        wanted_kind = SK_ENTITY;
        symbol_t* entity = parse_unit_name(p, f);
        wanted_kind = saved;
        scope_t* prefix_scope = p.selected_scope;
        if (!entity || entity == placeholder_unit) {
            // With the placeholder the rest of the aspect can be parsed as if an entity had been
            // found; the library search further down is skipped for it.
            entity = placeholder_entity;
        } else if (entity->kind != SK_ENTITY) {
            report_error(p.lexer.position(), "C0061 : Expecting an entity name");
            entity = placeholder_entity;
        }
        b[BINDING_UNIT] = reinterpret_cast<word_t>(entity);
        // The value -1 stands for no architecture given, in which case the entity's default
        // architecture is taken.
        int32_t architecture_name = -1;
        if (p.token().code == TK_LPAREN) {
            accept(p, TK_LPAREN, f);
            architecture_name = accept_name(p, f);
            accept(p, TK_RPAREN, follow);
        }
        // Architectures are searched with the scope that the entity came from in view: the one
        // selected by a prefix such as `lib.e`, or else the scope of the entity's owner.
        scope_t* extra = prefix_scope;
        symbol_t* owner = nullptr;
        if (!extra) {
            owner = owner_of_decl(entity);
            extra = owner ? ident_scope(owner) : nullptr;
        }
        if (extra) push_extra_scope(extra, owner);
        symbol_t* architecture =
            architecture_name == -1 ? default_architecture(entity) : lookup_architecture(entity, architecture_name);
        if (extra) pop_extra_scope();
        if (!architecture && architecture_name > 0 && entity != placeholder_entity) {
            // An architecture analysed from another file of the library.
            symbol_t* library = p.selected_prefix && p.selected_prefix->kind == SK_LIBRARY ? p.selected_prefix : owner_of_decl(entity);
            // The library is the prefix if that was a library, otherwise the entity's owner; when
            // neither is one, the working library is searched.
            int32_t library_name = library && library->kind == SK_LIBRARY ? library->name : ID_WORK;
            architecture = library_architecture(library_name, entity, architecture_name);
        }
        if (architecture) {
            b[BINDING_ARCHITECTURE] = reinterpret_cast<word_t>(architecture);
            // The entity as its own file declares it: the architecture's file
            // holds a copy whose port subtypes name the generics only by
            // reference.
            symbol_t* of = architecture_entity(architecture);
            if (of && (of->name != entity->name || of->library != entity->library))
                b[BINDING_UNIT] = reinterpret_cast<word_t>(of);
        } else if (architecture_name > 0) {
            // A named architecture that cannot be found is reported and replaced by a new symbol
            // tied to the entity, so the binding still has an architecture to refer to. When no
            // name was written and there is no default, nothing is reported and the word stays
            // unset.
            architecture = define_symbol_nocheck(architecture_name, SK_ARCHITECTURE);
            set_architecture_entity(architecture, entity);
            b[BINDING_ARCHITECTURE] = reinterpret_cast<word_t>(architecture);
            report_error(p.lexer.position(), format_message("C0044 : %s is an undefined architecture", ident_name(architecture_name)));
        }
    } else if (p.token().code == ID_CONFIGURATION) {
        accept(p, ID_CONFIGURATION, follow);
        b[BINDING_UNIT] = reinterpret_cast<word_t>(parse_name(p, follow));
    } else if (p.token().code == ID_OPEN) {
        accept(p, ID_OPEN, follow);
    }
    return b;
}

// Reads an entity aspect and the generic and port maps that follow. With `default_maps` set, a map
// that is not written is made by matching the component's formals with the entity's; without it
// the map's word is left alone.
word_t* binding_indication(Parser& p, symbol_t* component, set_t* follow, int default_maps) {
    word_t* b;
    // In VHDL-87 the caller has already taken `use`, so an entity aspect must come next. In
    // VHDL-93 `use` is taken here and may be missing, which gives a binding with maps only.
    if (!vhdl93 || p.token().code == ID_USE) {
        follow_set f(follow, {ID_GENERIC, ID_PORT});
        if (vhdl93) accept(p, ID_USE, f);
        b = entity_aspect(p, f);
    } else {
        b = new_binding();
    }
    symbol_t* entity = bound_entity(b);
    // An entity without a scope is treated as none. The same variable decides the push here and
    // the pop at the end, so the scope stack stays balanced.
    if (entity && !entity_scope(entity)) entity = nullptr;
    // Lies on top of the component scope pushed by the caller: the formals of the maps belong to
    // the entity, while the actuals may name the component's generics and ports.
    if (entity) push_scope(entity_scope(entity), binding_unit(b));
    list_cell_t* formal_generics = component_generics(component);
    list_cell_t* formal_ports = component_ports(component);
    if (p.token().code == ID_GENERIC) {
        // Only VHDL-87 refuses maps without a unit. In VHDL-93 they may complete a binding made
        // elsewhere.
        if (!vhdl93 && !binding_unit(b)) report_error(p.lexer.position(), "C0087 : An open binding indication can not have a map aspect");
        follow_set f(follow, {ID_PORT});
        b[BINDING_GENERIC_MAP] = reinterpret_cast<word_t>(
            generic_map_aspect(p, f, 1, entity_generics(entity)));
    } else if (default_maps && formal_generics) {
        b[BINDING_GENERIC_MAP] =
            reinterpret_cast<word_t>(default_binding_map(formal_generics, entity_generics(entity)));
    }
    if (p.token().code == ID_PORT) {
        if (!vhdl93 && !binding_unit(b)) report_error(p.lexer.position(), "C0087 : An open binding indication can not have a map aspect");
        b[BINDING_PORT_MAP] = reinterpret_cast<word_t>(port_map_aspect(p, follow, 1));
    } else if (default_maps && formal_ports) {
        b[BINDING_PORT_MAP] = reinterpret_cast<word_t>(default_binding_map(formal_ports, entity_ports(entity)));
    }
    if (entity) pop_scope();
    return b;
}

// Reads the part before the binding, `u1, u2 : comp`, `others : comp` or `all : comp`. The flags
// record the form: 1 for `others`, 2 for `all`, and neither for a list of labels.
symbol_t* component_specification(Parser& p, set_t* follow) {
    symbol_t* config_spec = define_symbol_nocheck(ID_ANONYMOUS, SK_CONFIG_SPEC);
    follow_set f(follow, {TK_COLON, TK_COMMA});
    if (p.token().code == ID_OTHERS || p.token().code == ID_ALL) {
        config_spec->flags |= p.token().code == ID_OTHERS ? 1 : 2;
        accept(p, p.token().code, f);
    } else {
        word_t* labels = nullptr;
        for (;;) {
            int32_t label = accept_name(p, f);
            auto* cell = static_cast<word_t*>(alloc_mem(LABEL_CELL_WORDS * sizeof(word_t)));
            cell[LABEL_NAME] = label;
            // Each label goes to the front, so `u1, u2, u3` is stored as u3, u2, u1.
            cell[LABEL_NEXT] = reinterpret_cast<word_t>(labels);
            labels = cell;
            if (p.token().code != TK_COMMA) break;
            accept(p, TK_COMMA, f);
        }
        set_spec_labels(config_spec, labels);
    }
    accept(p, TK_COLON, follow);
    int32_t saved = wanted_kind;
    wanted_kind = SK_COMPONENT;
    symbol_t* component = parse_name(p, follow);
    wanted_kind = saved;
    if (!component || component->kind != SK_COMPONENT) {
        if (!component) undefined_name(p, nullptr);
        // Keeps the component non-null, which the callers count on when they read its scope and
        // name without a test.
        component = placeholder_component;
    }
    set_spec_component(config_spec, component);
    return config_spec;
}

// The binding is read with default maps turned on, so a specification without map aspects still
// connects the component's generics and ports to the entity's.
void configuration_specification(Parser& p, set_t* follow) {
    follow_set f(follow, {ID_USE, TK_SEMICOLON});
    accept(p, ID_FOR, f);
    symbol_t* config_spec = component_specification(p, f);
    symbol_t* component = spec_component(config_spec);
    scope_t* scope = component_scope(component);
    if (scope) push_scope(scope, component);
    // VHDL-87 requires `use` here; in VHDL-93 binding_indication looks for it itself.
    if (!vhdl93) accept(p, ID_USE, f);
    auto* binding = binding_indication(p, component, f, 1);

    set_spec_binding(config_spec, binding);
    accept(p, TK_SEMICOLON, follow);
    if (scope) pop_scope();
}

// ---- configuration declarations ---------------------------------------------------------

static word_t* block_configuration(Parser& p, set_t* follow, symbol_t* entity);

static word_t* new_config_node() { return static_cast<word_t*>(alloc_mem(CONFIG_ITEM_WORDS * sizeof(word_t))); }

static range_t* index_specification(Parser& p, set_t* follow) {
    range_t* range = discrete_range_or_value(p, follow);
    // A single value that is not locally static is left to the elaborator.
    if (range && range->kind == 7 && range->left_expr != range->right_expr) {
        report_error(p.lexer.position(), "C0062 : An index specification must have a constant bounded range");
        // Reset after the error so that later code does not meet a range whose bounds were never
        // worked out.
        range->kind = 0;
        range->left = 0;
        range->right = 0;
    }
    return range;
}

// A nested block configuration of a component configuration must configure
// the architecture that the binding names.
static void check_nested_architecture(Parser& p, const word_t* nested, const word_t* binding) {
    symbol_t* config_spec = reinterpret_cast<symbol_t*>(nested[CONFIG_SYMBOL]);
    if (!config_spec || config_spec->kind != SK_ARCHITECTURE) {
        report_error(p.lexer.position(), "C0173 : Block configuration must configure an architecture body");
        return;
    }
    symbol_t* bound = binding ? reinterpret_cast<symbol_t*>(binding[BINDING_ARCHITECTURE]) : nullptr;
    // Name and library are compared instead of pointers, because one architecture can be present
    // as separate symbols read from different files.
    if (bound && (bound->name != config_spec->name || bound->library != config_spec->library))
        report_error(p.lexer.position(), "C0174 : Architecture of block configuration must be the same as component's");
}

// Starts after `for`, which the caller has taken, and reads on through `end for;`. The binding is
// optional, and so is the nested block configuration, which goes into CONFIG_NESTED.
static word_t* component_configuration(Parser& p, set_t* follow) {
    word_t* node = new_config_node();
    follow_set f(follow, {ID_USE, ID_GENERIC, ID_PORT, ID_FOR, ID_END, TK_SEMICOLON});
    symbol_t* config_spec = component_specification(p, f);
    node[CONFIG_SYMBOL] = reinterpret_cast<word_t>(config_spec);
    scope_t* scope = new_scope();
    node[CONFIG_SCOPE] = reinterpret_cast<word_t>(scope);
    push_scope(scope, config_spec);
    symbol_t* component = spec_component(config_spec);
    // VHDL-93 lets the binding begin directly with a map aspect, so `generic` and `port` announce
    // one as well as `use`.
    bool binding_present = vhdl93 ? (p.token().code == ID_GENERIC || p.token().code == ID_PORT || p.token().code == ID_USE)
                                  : p.token().code == ID_USE;
    word_t* binding = nullptr;
    if (binding_present) {
        if (!vhdl93) accept(p, ID_USE, f);
        // The actuals of the map aspects may name the component's formals.
        scope_t* formals = component_scope(component);
        if (formals) push_scope(formals, component);
        // Default maps are off here, so only maps that are written end up in this binding.
        binding = binding_indication(p, component, f, 0);
        if (formals) pop_scope();
        accept(p, TK_SEMICOLON, f);
    }
    set_spec_binding(config_spec, binding);
    if (p.token().code == ID_FOR) {
        // A binding with maps only, or with `open`, has no unit. The unit then comes from a
        // configuration specification found for the component, and its entity is the one whose
        // architecture the nested block configures.
        const word_t* applies = binding && binding[BINDING_UNIT] ? binding : nullptr;
        if (!applies) {
            symbol_t* found = find_config_spec(-1, component->name);
            applies = spec_binding(found);
        }
        symbol_t* entity = applies ? bound_entity(applies) : nullptr;
        word_t* nested = block_configuration(p, f, entity);
        // Without any binding there is no architecture to compare with.
        if (applies) check_nested_architecture(p, nested, applies);
        node[CONFIG_NESTED] = reinterpret_cast<word_t>(nested);
    }
    pop_scope();
    follow_set g(follow, {ID_FOR, TK_SEMICOLON});
    accept(p, ID_END, g);
    accept(p, ID_FOR, g);
    accept(p, TK_SEMICOLON, follow);
    return node;
}

// Both kinds of item start with a name after `for`, so what the name denotes decides. `for u1 :
// comp` with the instance `u1` is a component configuration, and so is a name that is not found;
// an architecture, block or generate label leads to a block configuration. `all` and `others` are
// not names and go to the component case.
static word_t* configuration_item(Parser& p, set_t* follow) {
    if (p.token().code == TK_NAME) {
        symbol_t* visible = lookup_name(token_value());
        if (visible && visible->kind != SK_COMPONENT && visible->kind != SK_INSTANCE)
            return block_configuration(p, follow, nullptr);
    }
    return component_configuration(p, follow);
}

// Finds the architecture, block or generate label being configured, makes its declarations visible
// again, and reads use clauses and nested items in that setting up to `end for;`. `entity` is the
// entity whose architecture is expected, or null for blocks inside an architecture.
static word_t* block_configuration(Parser& p, set_t* follow, symbol_t* entity) {
    save_use_scopes();
    follow_set f(follow, {TK_LPAREN, TK_RPAREN, ID_USE, ID_FOR, ID_END, TK_SEMICOLON});
    // Optional because configuration_item is called with `for` already taken, while the other
    // callers leave it as the current token.
    if (p.token().code == ID_FOR) accept(p, ID_FOR, f);
    word_t* node = new_config_node();
    // The architecture of a bound entity, also one analysed from another
    // file of the library, which no scope here makes visible.
    symbol_t* config_spec = nullptr;
    if (entity && p.token().code == TK_NAME) {
        int32_t name = token_value();
        config_spec = lookup_architecture(entity, name);
        if (!config_spec) config_spec = library_architecture(ID_WORK, entity, name);
        // The name is taken only when an architecture was found; otherwise it stays the current
        // token for the attempts below.
        if (config_spec) accept_name(p, f);
    }
    // A generate label is taken by itself: the parenthesis after it is the
    // index specification of the iterations configured, not a slice.
    if (!config_spec && p.token().code == TK_NAME) {
        symbol_t* visible = lookup_name(token_value());
        if (visible && visible->kind == SK_GENERATE_LABEL) {
            accept_name(p, f);
            config_spec = visible;
        }
    }
    if (!config_spec) config_spec = parse_name(p, f);
    if (!config_spec) {
        undefined_name(p, "block");
        config_spec = nullptr;
    }
    if (config_spec && config_spec->kind == SK_ARCHITECTURE && entity) {
        symbol_t* own = lookup_architecture(entity, config_spec->name);
        if (!own) own = library_architecture(ID_WORK, entity, config_spec->name);
        if (own) config_spec = own;
    }
    if (p.token().code == TK_LPAREN) {
        accept(p, TK_LPAREN, f);
        node[CONFIG_RANGE] = reinterpret_cast<word_t>(index_specification(p, f));
        accept(p, TK_RPAREN, f);
    }
    node[CONFIG_SYMBOL] = reinterpret_cast<word_t>(config_spec);
    symbol_t* spec_entity = nullptr;
    if (config_spec && config_spec->kind == SK_ARCHITECTURE) {
        spec_entity = architecture_entity(config_spec);
        // Cleared when there is no scope, so that the same variable decides both the push here and
        // the pop after the items.
        if (spec_entity && !entity_scope(spec_entity)) spec_entity = nullptr;
        // The entity goes below the architecture, so that the architecture's declarations hide
        // those of the entity, as they do inside the body.
        if (spec_entity) push_scope(entity_scope(spec_entity), spec_entity);
        if (architecture_scope(config_spec)) push_scope(architecture_scope(config_spec), config_spec);
        // A second save, inside the one at the top: it covers the use clauses that the contexts of
        // the entity and the architecture bring in.
        save_use_scopes();
        if (spec_entity) reapply_context(entity_context(spec_entity));
        reapply_context(architecture_context(config_spec));
    } else if (config_spec && config_spec->kind == SK_BLOCK && block_scope(config_spec)) {
        push_scope(block_scope(config_spec), config_spec);
    } else if (config_spec && config_spec->kind == SK_GENERATE_LABEL && region_scope(config_spec)) {
        push_scope(region_scope(config_spec), config_spec);
    }
    scope_t* scope = new_scope();
    node[CONFIG_SCOPE] = reinterpret_cast<word_t>(scope);
    // A fresh scope on top for this configuration, which is in place before its own use clauses
    // are read.
    push_scope(scope, config_spec);
    while (p.token().code == ID_USE) use_clause(p, f);
    while (p.token().code == ID_FOR) {
        accept(p, ID_FOR, f);
        word_t* item = configuration_item(p, f);
        // Items are put at the front, so `for a`, `for b`, `for c` end up linked as c, b, a.
        item[CONFIG_NEXT] = node[CONFIG_NESTED];
        node[CONFIG_NESTED] = reinterpret_cast<word_t>(item);
    }
    pop_scope();
    // Undoes the setup above, so these conditions have to match the ones that guarded the pushes;
    // a case added in one place needs its counterpart in the other.
    if (config_spec && config_spec->kind == SK_ARCHITECTURE) {
        restore_use_scopes();
        if (architecture_scope(config_spec)) pop_scope();
        if (spec_entity) pop_scope();
    } else if (config_spec && config_spec->kind == SK_BLOCK && block_scope(config_spec)) {
        pop_scope();
    } else if (config_spec && config_spec->kind == SK_GENERATE_LABEL && region_scope(config_spec)) {
        pop_scope();
    }
    follow_set g(follow, {ID_FOR, TK_SEMICOLON});
    accept(p, ID_END, g);
    accept(p, ID_FOR, g);
    accept(p, TK_SEMICOLON, follow);
    restore_use_scopes();
    return node;
}

// Reads `configuration c of e is`, the declarative part, and the one block configuration for the
// architecture of `e`, which is stored as the configuration's items.
void configuration_declaration(Parser& p, set_t* follow) {
    follow_set f(follow, {ID_OF, ID_IS, ID_USE, ID_ATTRIBUTE, ID_FOR, ID_END, TK_SEMICOLON});
    accept(p, ID_CONFIGURATION, f);
    int32_t name = accept_name(p, f);
    if (name < 0) name = ID_ANONYMOUS;
    symbol_t* configuration = define_symbol(name, SK_CONFIGURATION);
    current_unit_name = name;
    print_line(format_message("Compiling configuration %s", ident_name(name)));
    // Flushed so that the progress line appears before the rest of the unit is analysed, even when
    // output is buffered.
    fflush(stdout);
    accept(p, ID_OF, f);
    int32_t saved = wanted_kind;
    wanted_kind = SK_ENTITY;
    symbol_t* entity = parse_name(p, f);
    wanted_kind = saved;
    if (!entity) undefined_name(p, "entity");
    else if (entity->kind != SK_ENTITY) report_error(p.lexer.position(), "C0061 : Expecting an entity name");
    accept(p, ID_IS, f);
    save_use_scopes();
    scope_t* scope = new_scope();
    set_configuration_scope(configuration, scope);
    push_scope(scope, configuration);
    // Runs until a token that starts none of the declarations handled here, normally the `for` of
    // the block configuration.
    for (;;) {
        if (p.token().code == ID_USE) {
            use_clause(p, f);
        } else if (p.token().code == ID_ATTRIBUTE) {
            accept(p, ID_ATTRIBUTE, f);
            int32_t designator = accept_name(p, f);
            attribute_specification(p, designator, f);
        } else if (p.token().code == ID_GROUP) {
            // A group declaration is reported once and skipped through its semicolon; the check
            // for the end of the file keeps the skip from running on when there is none.
            report_error(p.lexer.position(), "C0227 : Deprecated feature unsupported : group");
            while (p.token().code != TK_SEMICOLON && p.token().code != TK_END_OF_FILE) p.lexer.next();
            p.lexer.next();
        } else {
            break;
        }
    }
    // The architecture configured may come from another file than the
    // entity: it is looked up among the entity's architectures.
    set_configuration_items(configuration, block_configuration(p, f, entity && entity->kind == SK_ENTITY ? entity : nullptr));
    {
        follow_set g(follow, {ID_CONFIGURATION, TK_NAME, TK_SEMICOLON});
        accept(p, ID_END, g);
        if (vhdl93 && p.token().code == ID_CONFIGURATION) accept(p, ID_CONFIGURATION, g);
        if (p.token().code == TK_NAME) {
            if (token_value() != name) report_error(p.lexer.position(), "C0056 : Simple name must be the configuration name");
            accept(p, TK_NAME, g);
        }
    }
    accept(p, TK_SEMICOLON, follow);
    restore_use_scopes();
    pop_scope();
}

// ---- disconnection specifications ---------------------------------------------------------

namespace {

// Whether the signal is a guarded signal (declared bus or register) of the
// type the disconnect statement names.
bool disconnects_with(symbol_t* signal, symbol_t* type_mark) {
    return signal && signal->kind == SK_SIGNAL && signal->payload && (signal->flags & SF_SIGNAL_KIND) &&
           type_mark && types_match(object_type(signal), type_mark);
}

// A disconnect statement is not written to the object file: each signal it
// names carries the disconnection time itself, so the time travels with
// the signal to every tool that lowers a guarded assignment to it. The
// form `others` gives it to the region's guarded signals of the type that
// none gave one yet, `all` to every one of them.
void give_disconnection_time(symbol_t* disconnection) {
    symbol_t* type_mark = disconnect_type(disconnection);
    expr_t* delay = disconnect_delay(disconnection);
    // Without a time there is nothing to hand out, and the signals stay as they are.
    if (!delay) return;
    // The values are those set by disconnection_specification: 0 for listed signals, 1 for
    // `others`, 2 for `all`.
    int32_t form = (int32_t)(disconnection->flags & 3);
    if (form == 0) {
        // Listed signals that are not guarded or have another type are passed over without a
        // message.
        for (list_cell_t* c = disconnect_signals(disconnection); c; c = c->next)
            if (disconnects_with(c->elem, type_mark)) set_signal_disconnect(c->elem, delay);
        return;
    }
    // Only the declarations of the innermost scope are walked, so guarded signals of enclosing
    // regions are not touched.
    scope_t* scope = current_scope();
    for (decl_link_t* l = scope ? scope->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        // With guarded signals `a` and `b` of type `t`, `disconnect a : t after 5 ns` followed by
        // `disconnect others : t after 10 ns` leaves 5 ns on `a` and puts 10 ns on `b`. With `all`
        // in the second statement both get 10 ns.
        if (disconnects_with(s, type_mark) && (form == 2 || !signal_disconnect(s))) set_signal_disconnect(s, delay);
    }
}

}  // namespace

// Collects the signals, type and delay on an anonymous symbol, then passes the delay on to the
// signals.
void disconnection_specification(Parser& p, set_t* follow) {
    symbol_t* disconnection = define_symbol_nocheck(ID_ANONYMOUS, SK_KIND_33);
    follow_set f(follow, {TK_COLON, ID_AFTER, TK_SEMICOLON});
    accept(p, ID_DISCONNECT, f);
    if (p.token().code == ID_OTHERS || p.token().code == ID_ALL) {
        disconnection->flags |= p.token().code == ID_OTHERS ? 1 : 2;
        accept(p, p.token().code, f);
    } else {
        follow_set g(f, {TK_COMMA});
        list_cell_t* signals = nullptr;
        for (;;) {
            symbol_t* signal = parse_name(p, g);
            if (!signal) {
                undefined_name(p, nullptr);
                // An unknown name is reported and replaced, so the list holds no null entry for
                // it.
                signal = placeholder_signal;
            }
            signals = new_list_cell(signal, signals);
            if (p.token().code != TK_COMMA) break;
            accept(p, TK_COMMA, g);
        }
        set_disconnect_signals(disconnection, signals);
    }
    accept(p, TK_COLON, f);
    set_disconnect_type(disconnection, type_mark(p, f));
    accept(p, ID_AFTER, f);
    symbol_t* type = nullptr;
    set_disconnect_delay(disconnection, parse_expression(p, &type, f));
    // The type that parse_expression reported for the delay is checked against time.
    match_types(type, time_type, 1);
    accept(p, TK_SEMICOLON, follow);
    // Comes last because it reads the signals, type and delay stored above. It works on the
    // signals declared so far, so the order of disconnect statements matters for `others`.
    give_disconnection_time(disconnection);
}
