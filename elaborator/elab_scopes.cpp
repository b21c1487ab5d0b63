/*
 * Supplies the elaborator's handling of declaration scopes: setting up the bottom frame, defining
 * symbols, and finding them by name, kind, owner or configuration. Name lookups share one search
 * over the visible symbols and differ in the test they apply, while owner and configuration
 * queries walk the open frames directly, innermost first. The shared core reaches several of these
 * functions through the profile, and elab_init_scopes must run before anything is defined or
 * looked up.
 */
#include "elab_scopes.h"

#include <cstdlib>

#include "binding.h"
#include "elab_messages.h"
#include "ident_table.h"
#include "messages.h"
#include "payload_access.h"
#include "types.h"

void pop_scope_merge() {
    // The scope has to be fetched before the pop, which unlinks the frame that leads to it. If no
    // frame remains afterwards, the declarations are attached nowhere.
    scope_t* merged = current_scope();
    pop_scope();
    if (declarative_frames && merged) append_scope(declarative_frames->scope, merged);
}

// Does not look for duplicates and needs a non-null scope. Adding C to a scope listing A, B gives
// C, A, B, so a walk from the head meets the newest link first.
void add_to_scope(scope_t* scope, symbol_t* sym) {
    auto* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
    link->symbol = sym;
    link->next = scope->first;
    scope->first = link;
}

scope_t* scope_of_owner(symbol_t* owner) {
    for (scope_frame_t* f = declarative_frames; f; f = f->outer)
        if (f->owner == owner) return f->scope;
    return nullptr;
}

// A name may be defined once in a region; a physical unit (kinds 5 and 6)
// may share its name with a symbol of another kind. The earlier symbol is
// used in every case, so one fault gives one message.
symbol_t* elab_define_symbol(int32_t name, int32_t kind) {
    // Anonymous symbols skip the duplicate search; otherwise the second placeholder made in
    // elab_init_scopes would be taken for a redefinition of the first.
    symbol_t* found = name == ID_ANONYMOUS ? nullptr : find_in_scope(current_scope(), name);
    if (!found) return define_symbol_nocheck(name, kind);
    bool unit_sharing_name = (kind == SK_SECONDARY_UNIT || kind == SK_PRIMARY_UNIT) && found->kind != kind;
    if (!unit_sharing_name) print_error("duplicate definition");
    // The symbol returned may be of another kind than the one asked for, so a caller must not
    // assume the payload of the requested kind.
    return found;
}

static symbol_t* anonymous(int32_t kind) { return elab_define_symbol(ID_ANONYMOUS, kind); }

void elab_init_scopes() {
    context_text.clear();
    declarative_frames = nullptr;
    use_visible_frames = nullptr;
    extra_frames = nullptr;
    saved_use_tops = nullptr;
    hidden_decl_mode = 0;
    wanted_kind = ID_ANONYMOUS;
    clear_type_context();
    push_scope(new_scope(), nullptr);
    library_frame = declarative_frames;
    // One scope object serves the subprogram, component, entity and package placeholders, so a
    // declaration added to it would show up in all four.
    empty_scope = new_scope();

    // Made first because the variable and attribute placeholders below take it as their type.
    error_type = anonymous(SK_UNIVERSAL_TYPE);
    placeholder_subprogram = anonymous(SK_SUBPROGRAM);
    set_subprogram_scope(placeholder_subprogram, empty_scope);
    placeholder_component = anonymous(SK_COMPONENT);
    set_component_scope(placeholder_component, empty_scope);
    placeholder_signal = anonymous(SK_SIGNAL);
    placeholder_variable = anonymous(SK_VARIABLE);
    set_object_type(placeholder_variable, error_type);
    placeholder_constant = nullptr;
    placeholder_entity = anonymous(SK_ENTITY);
    set_entity_scope(placeholder_entity, empty_scope);
    set_entity_name_constant(placeholder_entity, nullptr);
    placeholder_package = anonymous(SK_PACKAGE);
    set_package_scope(placeholder_package, empty_scope);
    placeholder_unit = anonymous(SK_SECONDARY_UNIT);
    placeholder_attribute = anonymous(SK_ATTRIBUTE);
    set_attribute_type(placeholder_attribute, error_type);
}

// Visits the visible symbols of a name, innermost frame first, until
// `take` accepts one.
template <class Pred>
static symbol_t* first_visible(int32_t name, Pred take) {
    // next_lookup receives only the name, so the search position is kept outside this function.
    // The guard covers both ways out, the early return and the exhausted search.
    lookup_state_guard guard;
    start_lookup(name);
    while (symbol_t* s = next_lookup(name))
        if (take(s)) return s;
    return nullptr;
}

symbol_t* lookup_symbol(int32_t name) {
    return first_visible(name, [](symbol_t*) { return true; });
}

symbol_t* elab_lookup_kind(int32_t name, int32_t kind) {
    return first_visible(name, [kind](symbol_t* s) { return s->kind == kind; });
}

symbol_t* elab_lookup_ident(int32_t name) {
    if (symbol_t* s = lookup_symbol(name)) return s;
    // Entering the unknown name lets later lookups that can see this scope find it, so the same
    // misspelling is not reported at each use.
    symbol_t* s = elab_define_symbol(name, SK_UNDEFINED);
    print_error(format_message("%s is an undefined identifier", ident_name(name)));
    return s;
}

symbol_t* lookup_architecture(int32_t entity_name, int32_t architecture_name) {
    if (architecture_name != -1) {
        return first_visible(architecture_name, [entity_name](symbol_t* s) {
            // Architectures of different entities may share a name: with "rtl" declared for both A
            // and B, a search for B's passes over A's and goes on.
            if (s->kind != SK_ARCHITECTURE) return false;
            symbol_t* entity = architecture_entity(s);
            return entity && entity->name == entity_name;
        });
    }
    // A visible entity settles the result, whatever its latest architecture is; configurations are
    // tried only when no entity has the name.
    if (symbol_t* entity = elab_lookup_kind(entity_name, SK_ENTITY))
        return entity_latest_architecture(entity);
    return elab_lookup_kind(entity_name, SK_CONFIGURATION);
}

symbol_t* elab_find_config_spec(int32_t label, int32_t component_name) {
    config_spec_choice_t choice(label, component_name);
    // The walk does not stop at the first match, since conflicts can only be seen once every
    // declaration in the open frames has been offered.
    for (scope_frame_t* f = declarative_frames; f; f = f->outer)
        for (decl_link_t* d = f->scope ? f->scope->first : nullptr; d; d = d->next) choice.offer(d->symbol);
    choice.report_conflicts();
    if (choice.label_match) return choice.label_match;
    if (choice.all) return choice.all;
    return choice.others;
}

void set_elab_scope_rules(tool_profile_t* profile) {
    profile->scopes = {false, elab_define_symbol, elab_init_scopes};
    profile->lookup = {elab_lookup_kind, elab_lookup_ident};
    profile->types = {scope_of_owner, true};
}
