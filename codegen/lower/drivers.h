#pragma once
// Drivers of multiply driven signals and their resolution. Each process
// (or concurrent assignment) that drives a resolved signal assigns a
// driver signal of its own; the signal's callback procedure, which the
// kernel runs after every transaction on a driver, collects the values of
// the active drivers, resolves them and applies the result at once. A
// signal of an unresolved type with drivers in two processes is an error.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ir_nodes.h"
#include "records.h"

class LowerContext;
struct scope_t;

// What the lowering knows of who drives which signal: the drivers made for
// each resolved signal, the names each driver's process assigns, the ports
// that drive their actuals, the extents of unresolved signals each process
// drives, and the signals whose callbacks resolve drivers. The context owns
// one (cx.drivers()); the lowering of assignments, ports and units fills it.
class DriverTable {
public:
  // The drivers of a signal, newest first.
  const std::vector<symbol_t*>& of(symbol_t* signal);
  // Adds the newest driver of the signal; true when it is its first.
  bool add(symbol_t* signal, symbol_t* driver);

  // The names (the driver substituted) that a driver's process assigns,
  // newest first; a copy of a driver assigns what the original does.
  const std::vector<symbol_t*>& targets_of(symbol_t* driver);
  void add_target(symbol_t* driver, symbol_t* name);
  void copy_targets(symbol_t* original, symbol_t* copy);
  void set_targets(symbol_t* driver, std::vector<symbol_t*> names);

  // A driver that holds only the elements [first, last] (storage order)
  // of its one-dimensional array signal: the run of the names its owner
  // drives, so that a signal driven element by element keeps one element
  // per driver. Null when the owner has no such driver holding the run.
  symbol_t* run_driver(symbol_t* signal, const void* owner, std::pair<int, int> run) const;
  void add_run_driver(symbol_t* signal, const void* owner, symbol_t* driver, std::pair<int, int> run);
  // The signal and first element of a driver that holds a run; null for a
  // driver of the whole signal.
  symbol_t* run_signal(symbol_t* driver) const;
  int first_element(symbol_t* driver) const;

  // The driver of the signal that the owner (a process or concurrent
  // statement) assigned last; null when another owner made the last one.
  symbol_t* last_driver(symbol_t* signal, const void* owner) const;
  void set_last_driver(symbol_t* signal, const void* owner, symbol_t* driver);

  // A port that shares its actual signal's storage drives that signal: the
  // signal whose storage an object is, the object itself for most.
  symbol_t* storage_owner(symbol_t* object) const;
  void share_storage(symbol_t* formal, symbol_t* actual);

  // The ports of mode out, inout or buffer with their whole actual
  // signals, by the scope of their block; null when the scope has none.
  void add_driving_port(scope_t* scope, symbol_t* formal, symbol_t* actual);
  const std::vector<std::pair<symbol_t*, symbol_t*>>* driving_ports(scope_t* scope) const;

  // A port that became an alias of a part of its actual, with the port as
  // declared (its default); null for any other alias.
  void add_port_alias(symbol_t* alias, symbol_t* formal) { port_aliases_[alias] = formal; }
  symbol_t* port_of_alias(symbol_t* alias) const;
  // Whether the driver's start from the port alias's default is noted
  // already; notes it.
  bool note_port_start(symbol_t* driver, symbol_t* alias);

  // Records that the owner drives the bytes [first, second) of an
  // unresolved signal; true when another owner drives some of them.
  bool drive_extent(symbol_t* signal, const void* owner, std::pair<int, int> extent);

  // The resolved signals whose callbacks resolve their drivers, in the
  // order they were made: their initial values are resolved once.
  void add_resolved(symbol_t* signal);
  const std::vector<symbol_t*>& resolved() const { return resolved_; }

  // The dependents lists of the units being lowered, innermost last.
  void open_dependents();
  // Queues the signal on the innermost list unless some list has it.
  void queue_dependent(symbol_t* signal);
  // Takes the innermost list; false when none is open.
  bool close_dependents(std::vector<symbol_t*>* list);

private:
  std::unordered_map<symbol_t*, std::vector<symbol_t*>> drivers_;
  std::unordered_map<symbol_t*, std::vector<symbol_t*>> targets_;
  std::unordered_map<symbol_t*, std::pair<const void*, symbol_t*>> last_driver_;
  struct RunDriver {
    const void* owner;
    symbol_t* driver;
    std::pair<int, int> run;
  };
  std::unordered_map<symbol_t*, std::vector<RunDriver>> run_drivers_;
  std::unordered_map<symbol_t*, std::pair<symbol_t*, int>> run_of_driver_;
  std::unordered_map<symbol_t*, symbol_t*> storage_owner_;
  std::unordered_map<scope_t*, std::vector<std::pair<symbol_t*, symbol_t*>>> driving_ports_;
  std::unordered_map<symbol_t*, symbol_t*> port_aliases_;
  std::vector<std::pair<symbol_t*, symbol_t*>> port_starts_;
  std::unordered_map<symbol_t*, std::vector<std::pair<const void*, std::pair<int, int>>>> extents_;
  std::vector<symbol_t*> resolved_;
  std::vector<std::vector<symbol_t*>> dependents_;
};

// The name with the signal replaced by another: prefixes and aliases are
// copied down to the signal, everything else is kept.
symbol_t* substitute_object(symbol_t* name, symbol_t* signal, symbol_t* replacement);

// Symbol flag of a signal whose drivers are in different processes.
constexpr uint32_t kMultiplyDriven = 0x200000;
// Signal kind bits of a signal symbol; 0x20 is a register.
constexpr uint32_t kSignalKindMask = 0x30;
constexpr uint32_t kRegisterKind = 0x20;

// Whether the type is resolved itself or element by element.
bool type_is_resolved(symbol_t* type);

// Whether a driver of the signal a name denotes drives some of the name's
// part (a driver whose assigned parts are not known drives all of it).
bool drivers_reach(LowerContext& cx, symbol_t* name);

// The resolution function of a type: the first subtype on the way to the
// base type that names one; null when there is none.
symbol_t* resolution_of(symbol_t* type);

// The name a signal assignment assigns: the name itself, or the name with
// its signal replaced by the driver of the current process (or concurrent
// statement). Reports "C0234 : %s has multiple drivers and is not resolved"
// for an unresolved signal whose parts are driven by two processes. With
// `own_driver` a resolved signal is driven through a driver even when it
// has no other source (a shared body's driver seen as its instance's).
symbol_t* driver_target(LowerContext& cx, symbol_t* name, bool own_driver = false);

// The dependents list of the unit being lowered: opened before its
// declarations, consumed by `code_dependents` after its statements, which
// makes the callback procedure of every queued signal.
void open_dependents(LowerContext& cx);
void queue_dependent(LowerContext& cx, symbol_t* signal);
void code_dependents(LowerContext& cx);

// The initial value of a driver signal's signal-information block: every
// flags byte active, or at run time only those of the parts its process
// assigns when all of them are static. True when code was appended.
bool init_driver_sinfo(LowerContext& cx, symbol_t* driver);

// A driver holding a run of its signal's elements starts from those
// elements of the signal, which must be initialised first: true when the
// driver is such a driver (`generated` then tells whether code was
// appended); false for any other object, which starts from its default.
bool init_run_driver(LowerContext& cx, symbol_t* driver, bool* generated);

// A signal that follows an expression in the callbacks of the signals the
// expression reads (a port whose actual a function converts) takes its
// value at once, scalar by scalar so that each has its own event: one of
// integral scalars (an enumeration, an integer, or an array or record of
// them) can; `follows_at_once` tells which.
bool follows_at_once(LowerContext& cx, symbol_t* signal);
void assign_at_once(LowerContext& cx, symbol_t* signal, expr_t* value);

// Gives every resolved signal whose callback was made the resolution of
// its drivers' initial values as its own initial value (code appended to
// the current procedure, which runs before any process).
void resolve_initial_values(LowerContext& cx);
