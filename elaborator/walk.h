// The elaboration walk: one walk over statement lists, declarations, names
// and expressions, run once per phase. elab_phase (design_file_writer.h)
// selects what each node contributes.
#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "operand_encoding.h"  // SK_EXTERNAL_REF
#include "records.h"
#include "scopes.h"
#include "statement_records.h"
#include "static_values.h"    // range_t, choice_t

struct unit_node;

// Values of elab_phase.
enum elab_phase_number {
    PHASE_COLLECT = 1,         // queue called bodies that are not loaded
    PHASE_BIND = 2,            // bind calls to bodies in body list A or B
    PHASE_REDUCE = 3,          // static reductions and folding
    PHASE_EXTERNALS = 4,       // resolve external references
    PHASE_UNROLL = 5,          // unroll loops
    PHASE_INLINE = 6,          // inline subprogram calls
    PHASE_PLAIN = 7,           // no phase-specific step
    PHASE_WRITE = 8,           // the design file writer's own walk
    PHASE_FLATTEN = 9,         // flatten instances
    PHASE_SUBSTITUTE = 10,     // replace formals by their substitutes
    PHASE_COLLECT_OUTER = 11,  // subprogram flattening: collect outer objects
    PHASE_EXTRA_ACTUALS = 12,  // subprogram flattening: extra actuals at calls
    PHASE_ENTITY_REFS = 13     // an architecture joined to its entity: references to the entity resolved
};

// Symbol flags the walk reads beyond those of records.h.
enum walk_symbol_flag : uint32_t {
    SF_EXTERNAL_RESOLVED = 0x4,  // external reference (63): its target is known
    SF_INTERFACE_DONE = 0x4,     // block: its interface has been substituted
    SF_VITAL_LEVEL0 = 0x8,       // block: the design unit is VITAL level 0
    SF_VITAL_LEVEL1 = 0x400,     // block: the design unit is VITAL level 1
    SF_SUBSTITUTE = 0x2000,      // references go to the substitute (or copy)
    SF_MAPPED = 0x4000,          // formal mapped by an instance; flattening: outer object
    SF_COLLECTED = 0x1000        // flattening: the outer object has been collected
};

// Pointer words of a symbol outside its payload (32-bit build: an int
// field holds a pointer). Word 10 holds the substitute or copy of a marked
// symbol and the target of a resolved external reference; word 11 the
// next specialization of a subprogram; word 7 the attribute
// specifications of a named entity (list cells, specification in elem).
inline symbol_t* symbol_substitute(const symbol_t* s) { return reinterpret_cast<symbol_t*>(s->pending_assoc); }
inline void set_symbol_substitute(symbol_t* s, symbol_t* to) { s->pending_assoc = reinterpret_cast<list_cell_t*>(to); }
inline symbol_t* next_specialization(const symbol_t* s) { return reinterpret_cast<symbol_t*>(s->extra3); }
inline void set_next_specialization(symbol_t* s, symbol_t* to) { s->extra3 = reinterpret_cast<intptr_t>(to); }
inline list_cell_t* attribute_specs(const symbol_t* s) { return reinterpret_cast<list_cell_t*>(s->extra1); }
inline void set_attribute_specs(symbol_t* s, list_cell_t* list) { s->extra1 = reinterpret_cast<intptr_t>(list); }

// The one symbol that stands for an `open` actual of an output port; made
// by the instance flattening. Signal assignments to it are removed in
// phase 10.
extern symbol_t* open_placeholder;
// Output ports left `open` by flattened instances: each stays a signal of
// its block, and the concurrent assignments to it are removed in phase 10
// (only its own processes read what they drive, through 'DRIVING_VALUE).
extern std::unordered_set<const symbol_t*> open_outputs;
// Aliases that stand for an out port of flattened instances whose actual
// other drivers share: they keep the port's subtype, so that what the
// block's processes drive is checked against it, and are not reduced to
// the name they stand for.
extern std::unordered_set<const symbol_t*> checked_port_aliases;

// Walk state, read by the later stages that rewrite statements.
extern stmt_t* walk_previous;        // node before the statement being walked
extern stmt_t* walk_current;         // the statement being walked (null in declarations)
extern symbol_t* last_return_type;   // type of the latest `return` walked
// After a function body is walked: a composite result takes the type of
// the value its latest `return` gave (its constraint) when every `return`
// of the body gives a value of that type; a scalar result keeps its
// declared subtype, which the code generator checks returned values
// against.
void narrow_result_to_return(symbol_t* function, stmt_t* body);
extern int32_t walk_in_progress;     // a called body is being walked from another walk
extern int32_t body_walk_allowed;    // 0 while a specialized copy is walked
// The block symbols whose statements are being walked, outermost first.
extern std::vector<symbol_t*> blocks_walked;

// Walks every statement of the list (a head node; null: nothing). A step
// may remove the statement being walked or replace it by a chain, which is
// then walked in the same phase.
void scan(stmt_t* list);
// Walks each declaration of the list in list order.
void walk_declarations(scope_t* decls);

// Walk one node each; each may replace what the cell holds.
void scan_decl(symbol_t** cell);
void scan_id(symbol_t** cell);
void scan_expr(expr_t** cell);
void scan_range(range_t* range);
void scan_names(list_cell_t* list);
void scan_choices(choice_t* list);
void scan_target(symbol_t** cell);
// The sensitivity list rebuilt (its elements in reverse order), each
// element walked as a name; in phase 3 aliases and aggregates are resolved.
list_cell_t* scan_signal_list(list_cell_t* list);
// A called function: payload of the call (its `call_subprogram` word, which may be
// replaced), its actuals, and whether it may be specialized. Returns the
// node of the function's body, null when it has none.
unit_node* scan_call(word_t* call, list_cell_t* actuals, int specialize);
// The procedure call statement (kind 7) being walked.
void scan_procedure_call(stmt_t* call);

// The node of body list A, else of body list B, whose symbol is the
// subprogram; null when it has none.
unit_node* body_list_node(symbol_t* subprogram);
// Puts a body node on body list A (a body read from a unit section) or B.
void add_body_node(unit_node* node, const symbol_t* subprogram);

// Forgets the walk's state: the last return type and its flags (a new run,
// or a test).
void reset_walk_state();

// The declaration an external reference stands for: the first declaration
// of the global unit, else of the top entity, with its name, library and
// owning unit; null when there is none. Found once, then kept.
symbol_t* external_reference_target(symbol_t* ref);

// Resolves the references that an architecture analysed from another file
// than its entity makes to the entity's declarations (its generics, ports
// and objects), when the two are joined: before any instance copies the
// architecture, so that each copy refers to its own copies of them.
void resolve_entity_references(symbol_t* entity, scope_t* decls, stmt_t* statements);

// The declaration of the design that a symbol read from another object file
// stands for: the target of an external reference, or, for a copy of a
// package's type, attribute or object, that declaration in the global
// unit; null when there is none.
symbol_t* counterpart_in_design(symbol_t* s);
