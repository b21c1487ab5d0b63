#pragma once
// The entry of the lowering: the top entity and architecture with the
// global package's declarations, every declared object given storage, the
// statement parts lowered, and one initialisation procedure per unit that
// gives the declared objects their initial values.
#include <functional>
#include <unordered_map>
#include <vector>

#include "generic_bounds.h"  // folded_range, folded_array_type
#include "ir_nodes.h"
#include "records.h"
#include "scopes.h"
#include "statement_records.h"

class LowerContext;

// What the lowering of the design records of its units until the image
// addresses replace it: the block number of each object (1 in a shared
// body), each entity's name constant and block counter, the units already
// lowered, and the processes the image runs at initialisation: those of
// concurrent statements in the order they were made and the units'
// initialisation procedures. The context owns one (cx.units()).
class UnitTable {
public:
  void set_block_number(symbol_t* object, int block);
  void set_entity_name(symbol_t* entity, symbol_t* name);
  void set_entity_block_counter(symbol_t* entity, int counter);
  // The block counter after the entity's statements; 0 before.
  int entity_block_counter(symbol_t* entity) const;
  // Marks the unit lowered; false when it was already.
  bool mark_lowered(symbol_t* unit);

  void add_context_process(symbol_t* process);
  const std::vector<symbol_t*>& context_processes() const { return context_processes_; }
  // Takes the context processes made since there were `first` of them out
  // of the list: a shared body declares them in its own block.
  std::vector<symbol_t*> take_context_processes(size_t first);
  void add_init_process(symbol_t* process);
  const std::vector<symbol_t*>& init_processes() const { return init_processes_; }

  // One pending subprogram body with the context it was declared in; the
  // path stack of its declaration names the places inside it.
  struct PendingBody {
    symbol_t* subprogram;
    bool in_process;
    symbol_t* process;
    symbol_t* unit;
    std::vector<symbol_t*> path;
  };
  // Queues the body. A process declared in the unit afterwards takes the
  // unit's earlier bodies; a deeper declaration of a queued subprogram
  // gives its path.
  void add_pending_body(const PendingBody& body);
  size_t pending_body_count() const { return pending_bodies_.size(); }
  const PendingBody& pending_body(size_t index) const { return pending_bodies_[index]; }
  // Drops the bodies queued after the first `first`.
  void drop_pending_bodies(size_t first);

private:
  std::unordered_map<symbol_t*, int> block_number_;
  std::unordered_map<symbol_t*, symbol_t*> entity_name_;
  std::unordered_map<symbol_t*, int> entity_block_counter_;
  std::unordered_map<symbol_t*, bool> lowered_;
  std::vector<symbol_t*> context_processes_;
  std::vector<symbol_t*> init_processes_;
  std::vector<PendingBody> pending_bodies_;
};

struct DesignUnits {
  symbol_t* global = nullptr;        // the package holding every other unit's symbols
  symbol_t* entity = nullptr;
  stmt_t* entity_statements = nullptr;
  symbol_t* architecture = nullptr;
  stmt_t* architecture_statements = nullptr;
};

// Subprogram procedures and bodies belong to the subprogram lowering; it
// installs these. Without them subprograms get no procedure.
struct SubprogramLowering {
  std::function<void(LowerContext&, symbol_t*)> make_procedure;
  std::function<void(LowerContext&, symbol_t*)> lower_body;
};

// Object flags the declarations look at.
constexpr uint32_t kInterfaceObject = 0x100;
constexpr uint32_t kThroughContext = 0x1000000;
constexpr uint32_t kSignalRead = 0x400000;
constexpr int32_t kGuardSignalName = 288;

int lower_design(LowerContext& cx, const DesignUnits& units, const SubprogramLowering& subprograms = {});
// The code generator's join: lowers the elaborated design the driver read
// (its code units give the statement parts), reporting through the driver.
struct lowered_design_t;
lowered_design_t lower_elaborated_design(symbol_t* global, symbol_t* entity, symbol_t* architecture);
// The declarations of a scope in declaration order.
std::vector<symbol_t*> declarations_of(scope_t* scope);
void declare_list(LowerContext& cx, scope_t* scope);
// The subprogram bodies declared so far wait to be lowered after their
// unit's statements; these lower those from the `first` one on now.
void lower_pending_bodies(LowerContext& cx, size_t first = 0);
void declare_object(LowerContext& cx, symbol_t* declaration);
// The global variable of a design object (and, for a signal, its signal
// information record and transaction-dependents variable).
VariableSymbol* declare_global_object(LowerContext& cx, symbol_t* object, symbol_t* type);
// The callback procedure of a signal's transaction dependents, named after
// the signal under the new subprogram symbol: made current, and recorded in
// the signal's t_depends variable (the procedure's address, then 0). The
// caller fills the body and ends the procedure.
ProcedureDefinition* make_callback_procedure(LowerContext& cx, symbol_t* subprogram, symbol_t* signal);
// A variable of a process (numbered: "_0x%08xV_%s", defined locally) or of
// a subprogram (the plain identifier).
VariableSymbol* declare_local_object(LowerContext& cx, symbol_t* object, symbol_t* type, bool numbered);
// Appends the initialisation of a scope's objects at the current place;
// true when anything needed initialising.
bool init_declarations(LowerContext& cx, scope_t* scope);
ProcedureDefinition* make_init_procedure(LowerContext& cx, symbol_t* process, scope_t* scope);
// The subtype with static bounds a signal of an unbounded type takes now
// (from its instance's generics, or its default), or null.
symbol_t* bound_signal_type(LowerContext& cx, symbol_t* signal, symbol_t* type);
// The procedure that gives each resolved signal the resolution of its
// drivers' initial values; made after every other initialisation.
void make_resolution_procedure(LowerContext& cx);
// The static initial value of an object of the type: every scalar its
// type's left bound.
ValueBlock* default_init_block(LowerContext& cx, symbol_t* type);
