#pragma once
// Blocks and component instances. A block statement, and an instance the
// elaborator placed as a block holding its own copy of the bound body, is
// lowered in place like part of the architecture, between its own entries
// on the path stack. A guarded block makes its guard current for the
// guarded signal assignments inside it.
#include <vector>

#include "records.h"
#include "statement_records.h"

class LowerContext;
struct scope_t;

// Block symbol flags of the block lowering.
constexpr uint32_t kBlockNotLowered = 0x2;       // stands for declarations lowered elsewhere
constexpr uint32_t kSharedBody = 0x4;            // lowered once, run with per-instance contexts
constexpr uint32_t kPathAttributeUsed = 0x8000;  // a path or instance name was built inside

// Lowers a block statement (19) or an instance reference (35); false for
// any other statement.
bool lower_structural_statement(LowerContext& cx, stmt_t* statement);
void lower_block(LowerContext& cx, stmt_t* statement);
// A check that a port associated with a signal or a part of one needs at
// run time: the actual's value against a subtype (the formal's when the
// actual's takes values the formal's does not, the actual's when a driving
// formal's does), or, with no subtype, an array length that differs from
// the actual's.
struct PortCheck {
  symbol_t* actual;
  symbol_t* subtype;
};
// Adds the checks the formal's association needs (none for an association
// that is not a signal or a part of one, or that converts); `declared` is
// the formal's subtype as declared, which binding may replace.
void add_port_checks(LowerContext& cx, symbol_t* formal, symbol_t* declared, symbol_t* association,
                     std::vector<PortCheck>* checks);
// Binds the formal generics and ports of an instance block that the
// elaborator left unsubstituted to the instance's actuals; the concurrent
// assignments that carry converted port values are appended to
// `conversions`, to be lowered once the block's objects are declared, and
// the checks the ports need to `checks`.
// Reports and returns false when an association is not of a form bound here.
bool bind_instance_interface(LowerContext& cx, symbol_t* block, stmt_t* conversions, std::vector<PortCheck>* checks);
// The port checks of the instance statement, lowered in the instantiating
// block: a process per value check, run at initialisation and whenever the
// actual changes; a length mismatch stops the design at initialisation.
void lower_port_checks(LowerContext& cx, stmt_t* instance, const std::vector<PortCheck>& checks);
// A port with a conversion function on either side, declared in `scope`
// as a signal of its own between the conversions, which are appended to
// `conversions`; false when the association cannot be bound so.
bool bind_converted_port(LowerContext& cx, symbol_t* formal, symbol_t* association, scope_t* scope,
                         stmt_t* conversions);
// The mode a port associated part by part (with an aggregate of signals)
// is bound as: an inout or buffer port whose actual signals are all of
// unresolved types has no source for them but itself, so their values are
// what it drives and it is bound as of mode out; any other mode as it is.
uint32_t part_by_part_mode(symbol_t* formal, symbol_t* aggregate);
// Whether the name is a slice or element of an aggregate: of the actuals of
// an outer port associated part by part, put in that port's place.
bool part_of_aggregate(symbol_t* name);
// Whether the association gives a port of mode inout or buffer, element by
// element, signals of which some are resolved: such a port is bound only
// by the elaborator's substitution of the instance's interface (-fn),
// and is reported so.
bool drives_resolved_part_by_part(symbol_t* formal, symbol_t* association);
void report_driven_part_by_part(LowerContext& cx, symbol_t* formal, symbol_t* instance);
// A concurrent assignment `target <= value;` appended to the list.
void append_assignment(stmt_t* list, symbol_t* target, expr_t* value);
// Notes a port of the block whose scope this is and its whole actual
// signal: of mode out, inout or buffer, the port gives the actual its
// default.
void add_driving_port(LowerContext& cx, scope_t* scope, symbol_t* formal, symbol_t* actual);
// Gives the actuals of the out, inout and buffer ports of the block whose
// scope this is their ports' defaults as initial values; true when code
// was appended.
bool init_driving_ports(LowerContext& cx, scope_t* scope);
// The signal named GUARD that the scope declares, a guarded block's own or
// one declared explicitly, or null.
symbol_t* guard_signal_of(scope_t* scope);
// Opens the guard of a concurrent signal assignment with these options
// (ASSIGN_GUARDED) to the target inside a guarded block: the assignment
// runs while the block's GUARD signal is true; a guarded signal (of kind
// bus or register) is disconnected by a null transaction while it is
// false. False when the
// assignment is not guarded.
bool begin_guard(LowerContext& cx, int32_t options, symbol_t* target);
// Closes an open guard; the GUARD signal joins the sensitivity.
void end_guard(LowerContext& cx, std::vector<symbol_t*>* sensitivity);
