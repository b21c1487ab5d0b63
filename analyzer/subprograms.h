// Subprogram specifications, declarations and bodies, signatures, package
// declarations and package bodies, and the end-of-unit check that every
// declared subprogram has a body.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "lookup.h"
#include "records.h"
#include "scopes.h"

struct use_t;

symbol_t* subprogram_specification(set_t* follow, scope_t* scope);
void subprogram_declaration(set_t* follow);
void subprogram_body(int32_t wait_allowed, symbol_t* subprogram, set_t* follow);
// One subprogram declaration or body of a declarative part; `duplicate`
// is the text reported for a second declaration.
void subprogram_item(int32_t wait_allowed, const char* duplicate, set_t* follow);
// True when the token begins a subprogram declaration or body.
bool begins_subprogram();
void subprogram_declarative_item(int32_t wait_allowed, set_t* follow);
void package_declarative_item(set_t* follow);
void package_body_declarative_item(set_t* follow);
signature_t* signature(set_t* follow);
void package_declaration(use_t* context, set_t* follow);
void package_body(use_t* context, set_t* follow);
void check_unit_completeness(scope_t* scope);

// Declarative regions of the item dispatchers; they choose the duplicate
// message of subprogram declarations.
enum declarative_region { REGION_ENTITY = 0, REGION_BLOCK = 1 };

// The subprogram item of an entity (region 0) or an architecture or block
// (region 1), with the region's duplicate message.
void subprogram_item_in_region(int32_t region, set_t* follow);

// A signature, parsed into *target.
void signature_into(signature_t* target, set_t* follow);
