#pragma once
// Bodies shared by several instances (the elaborator's -D1): the body is
// lowered once, and each instance runs its processes with a context record
// of its own, whose address the kernel keeps in `_rcontext` while one of
// them runs.
//
// The record is an array of pointers: the instance's instance-name and
// path-name prefixes, then one pointer per object the body reaches through
// it — the descriptor of each port's actual (for an out port whose
// resolved actual has other drivers, of the instance's driver of it), the
// descriptor of the instance's own copy of each signal of the body and of
// each driver of such a signal, the instance's own copy of each variable,
// file object and generic the instances set (an unconstrained generic
// through an array record of its bounds), each
// instance's text of the path and instance names built inside the body,
// and each instance's storage for the values its processes' waits keep.
// The body's code reads these pointers from global variables of its own,
// loaded from the running process's record when the process starts and
// after every wait: processes run one at a time, and each runs from a
// resume point up to its next wait.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ir_nodes.h"
#include "path_names.h"
#include "records.h"
#include "statement_records.h"

class LowerContext;
struct SharedBody;
struct scope_t;

// Whether the lowering is inside a shared instance body: its objects and
// drivers are then reached through the record of the instance that runs
// it. The context owns one (cx.shared()); the body lowering enters and
// leaves it.
class SharedBodyState {
public:
  SharedBodyState();
  ~SharedBodyState();
  bool active() const { return active_; }
  // Enters the body being lowered (which is then the current one) and
  // leaves it.
  void enter(SharedBody* body = nullptr);
  void leave();
  SharedBody* current() const { return current_; }
  // A new body for the block, found again by it.
  SharedBody* make_body(symbol_t* block);
  // The body made for the block, or null.
  SharedBody* body(symbol_t* block) const;
  // The blocks of the instances whose own objects wait to be initialised.
  void add_uninitialised_instance(scope_t* scope);
  std::vector<scope_t*> take_uninitialised_instances();

private:
  bool active_ = false;
  SharedBody* current_ = nullptr;
  std::vector<std::unique_ptr<SharedBody>> made_;
  std::map<symbol_t*, SharedBody*> bodies_;
  std::vector<scope_t*> uninitialised_instances_;
};

// Lowers the block statement of a shared body (flag 4; its instance word
// is the architecture).
void lower_shared_body(LowerContext& cx, stmt_t* statement);
// Lowers an instance reference (statement 35): the instance's context
// record, its own copies of the body's objects, and the pairing of the
// body's processes with that record.
void lower_instance_reference(LowerContext& cx, stmt_t* statement);
// Lowers an instance binding (statement 34, the elaborator's -D0 -fn) at
// the head of the instance's block as a reference to its shared body.
void lower_instance_binding(LowerContext& cx, stmt_t* statement);
// The initialisation of the instances' own objects, after the unit's
// (their initial values may read the unit's objects).
void initialise_shared_instances(LowerContext& cx);
// Inside a shared body: reloads the body's pointers from the running
// process's context record (at a process's start and after a wait).
// Nothing elsewhere.
void reload_shared_context(LowerContext& cx);
// Inside a shared body, a new driver of a signal the body declares or of
// a port: each instance gets its own copy, reached through its record,
// which drives and is resolved with the instance's own copy of the
// signal, or the port's actual.
void add_shared_driver(LowerContext& cx, symbol_t* signal, symbol_t* driver);
// Inside a shared body, the implicit signal of an attribute name whose
// prefix is an object of the body: each instance has its own, of its own
// actual or copy of the prefix, which the body reaches through the
// instance's record. False (nothing done) elsewhere.
bool add_shared_implicit_signal(LowerContext& cx, symbol_t* node, symbol_t* prefix, symbol_t* implicit);
// Inside a shared body: its block and the architecture it is the body of;
// none elsewhere.
std::vector<symbol_t*> shared_body_units(const LowerContext& cx);
// Inside a shared body: a path or instance name of the place (its text
// relative to the instance) as the address of a STRING value that each
// instance's record gives in full; null elsewhere.
Expression* shared_body_name(LowerContext& cx, const std::string& relative, PathForm form);
// The same as an object of type STRING, for a name that an expression
// reads; null outside a shared body.
symbol_t* shared_body_name_object(LowerContext& cx, const std::string& relative, PathForm form);
// Whether the signal is a port of the shared body being lowered.
bool is_shared_body_port(const LowerContext& cx, symbol_t* signal);
// Inside a shared body: storage of `bytes` bytes that each instance has
// its own of, as the global of the body that holds its address (loaded
// from the running process's record); null elsewhere.
VariableSymbol* shared_body_storage(LowerContext& cx, int bytes);
// Inside a shared body: gives a variable made while a process is lowered
// (the parameter of a loop that waits) storage of each instance's own,
// reached as the body's variables are; false elsewhere.
bool give_instance_storage(LowerContext& cx, symbol_t* variable, int bytes);
// The kernel's pointer to the context record of the process that runs.
VariableSymbol* running_context(LowerContext& cx);
