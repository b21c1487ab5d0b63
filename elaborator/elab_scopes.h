// The elaborator's scopes and lookup: frames without hash chains, its own
// duplicate rule and bottom frame, and the lookups it does differently.
// Whatever is not declared here is the core's (push_scope, pop_scope,
// declare_symbol, find_in_scope, define_symbol_nocheck, ident_scope, ...),
// running under the rules that set_elab_scope_rules gives the profile.
#pragma once
#include <cstdint>

#include "lookup.h"
#include "scopes.h"
#include "tool_profile.h"

// Unlinks the top frame and appends its scope's declarations to the end of
// the new top frame's scope.
void pop_scope_merge();
// Puts a new declaration link for the symbol at the head of the scope.
void add_to_scope(scope_t* scope, symbol_t* sym);
// The scope of the innermost open frame owned by the symbol, or null.
scope_t* scope_of_owner(symbol_t* owner);

// The first visible symbol of the name, or null.
symbol_t* lookup_symbol(int32_t name);
// For an architecture name: the first visible architecture of that name
// whose entity is named `entity_name`. For -1: the most recent architecture
// of the visible entity of that name; without such an entity, the visible
// configuration of that name; else null.
symbol_t* lookup_architecture(int32_t entity_name, int32_t architecture_name);
// The configuration specification of the open frames that applies to the
// instance labelled `label` of the component named `component_name`: a
// specification listing the label, else the `all` one, else the `others`
// one, else null. Conflicting specifications are reported (C0040 to C0043)
// as the analyzer's binding pass reports them.
symbol_t* elab_find_config_spec(int32_t label, int32_t component_name);

// The elaborator's versions of operations the core calls through its rules.
symbol_t* elab_define_symbol(int32_t name, int32_t kind);
void elab_init_scopes();
symbol_t* elab_lookup_kind(int32_t name, int32_t kind);
symbol_t* elab_lookup_ident(int32_t name);

// Sets the profile's rules of the shared scopes, lookup and type utilities
// to the elaborator's.
void set_elab_scope_rules(tool_profile_t* profile);
