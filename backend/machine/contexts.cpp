// The target-library registry, the context cache and the dispatch
// functions.
#include "machine/contexts.h"

#include <map>

#include "cfg/graph.h"
#include "fin/code_fin.h"
#include "machine/instr.h"
#include "machine/opnd.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "machine_ops.h"
#include "suif_env.h"
#include "type_builder.h"

static const char* const assert_source = "machine/contexts";

namespace {
// Ordered by the name's interning sequence number.
struct ByInterning {
  // Names compare by when they were interned, not by spelling: number 3 sorts before number 7
  // whatever the text.
  bool operator()(IdString a, IdString b) const {
    return a.entry()->sequence_number < b.entry()->sequence_number;
  }
};

std::map<IdString, ContextCreator, ByInterning>& creators() {
  // A function-local static is built on first use, so a creator can be registered even during
  // static initialisation.
  static std::map<IdString, ContextCreator, ByInterning> registry;
  return registry;
}

// Contexts live until the process ends.
struct ContextCache {
  std::map<IdString, Context*, ByInterning> contexts;
  ~ContextCache() {
    // The cache owns the contexts, so pointers returned by find_context must not be deleted by
    // callers.
    for (auto& entry : contexts) delete entry.second;
  }
};
ContextCache& cache() {
  static ContextCache instance;
  return instance;
}

// Not owned, and null until set_current_context is called. It changes together with
// current_machine.
Context* current_context = nullptr;
// The machine view of the current context, cast once when it is set: the
// target queries ask for it many times per instruction.
MachineContext* current_machine = nullptr;

// Installed by init_machine as a callback. It looks up the context at each call, so the address
// type follows whichever target is current.
Type* current_type_addr() { return type_addr(); }
} // namespace

// A target hands over its printers and finaliser by storing them in these fields, so they must
// come from new. Fields left null are harmless to delete.
MachineContext::~MachineContext() {
  delete printer_;
  delete c_printer_;
  delete code_fin_;
}

// Base bodies that a target must override when it is asked them.
const std::vector<const char*>* MachineContext::reg_name_table() { claim(false); return nullptr; }
const std::vector<int>* MachineContext::reg_width_table() { claim(false); return nullptr; }
const std::vector<NatSetDense>* MachineContext::reg_part_table() { claim(false); return nullptr; }
const NatSetDense* MachineContext::reg_allocables(bool) { claim(false); return nullptr; }
const NatSetDense* MachineContext::reg_caller_saves(bool) { claim(false); return nullptr; }
const NatSetDense* MachineContext::reg_callee_saves(bool) { claim(false); return nullptr; }
int MachineContext::reg_kind_from_flags(int) { claim(false); return 0; }
void MachineContext::reg_classify(Instr*, void*, void*) { claim(false); }
int MachineContext::reg_choice(const NatSetDense*, int, const NatSetDense*, int, bool) { claim(false); return -1; }

void init_machine(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  done = true;
  // A null env skips only the type builder. The first call decides this, because later calls
  // return above.
  if (env) init_typebuilder(env);
  intern_note_keys();
  set_cfg_to_instr_list(cfg_to_instr_list);
  set_address_type_source(current_type_addr);
}

// Replacing a creator does not affect a context already cached under that name, since find_context
// looks in the cache first.
void register_context_creator(IdString library, ContextCreator creator) { creators()[library] = creator; }

Context* find_context(FileBlock* file_block) {
  // The cast is unchecked: a note under this key must hold exactly one IdString. The claim below
  // catches only a missing note.
  auto* note = static_cast<OneNote<IdString>*>(get_note(file_block, k_target_lib));
  claim(note != nullptr, "expected target_lib annotation on file block");
  IdString name = note->get_value();
  auto cached = cache().contexts.find(name);
  if (cached != cache().contexts.end()) return cached->second;
  auto found = creators().find(name);
  if (found == creators().end()) {
    // Requiring the module gives the library a chance to register its creator, hence the second
    // lookup. With no environment, an unregistered name goes straight to the failing claim.
    if (get_suif_env()) get_suif_env()->require_module(name.c_str());
    found = creators().find(name);
  }
  claim(found != creators().end(), "Library `%s' didn't register a context creator", name.c_str());
  Context* context = found->second();
  // The key is the library name, so two file blocks that name the same library share one context
  // and any state it holds.
  cache().contexts[name] = context;
  return context;
}

Context* get_current_context() { return current_context; }
void set_current_context(Context* context) {
  current_context = context;
  // Context and MachineContext are unrelated classes, so this casts across the object: a target's
  // context must derive from both. A null context, or one without a machine part, leaves
  // current_machine null.
  current_machine = dynamic_cast<MachineContext*>(context);
}

MachineContext* current_machine_context() {
  // Fails when no context is set or when the current one has no machine part.
  claim(current_machine != nullptr);
  return current_machine;
}

// Each dispatch function from here on needs a current machine context and fails the claim above
// without one.
Type* type_addr() { return current_machine_context()->type_addr(); }
const std::vector<const char*>* reg_name_table() { return current_machine_context()->reg_name_table(); }
const std::vector<int>* reg_width_table() { return current_machine_context()->reg_width_table(); }
const std::vector<NatSetDense>* reg_part_table() { return current_machine_context()->reg_part_table(); }
const NatSetDense* reg_allocables(bool full_only) { return current_machine_context()->reg_allocables(full_only); }
const NatSetDense* reg_caller_saves(bool full_only) { return current_machine_context()->reg_caller_saves(full_only); }
const NatSetDense* reg_callee_saves(bool full_only) { return current_machine_context()->reg_callee_saves(full_only); }
// A target that does not override this gets the register itself back, so 5 gives 5, whereas the
// base register tables fail a claim.
int reg_maximal(int reg) { return current_machine_context()->reg_maximal(reg); }
// The catalog and class map pass through untyped, so the caller and the target must agree on their
// real types.
void reg_classify(Instr* instr, void* catalog, void* class_map) {
  current_machine_context()->reg_classify(instr, catalog, class_map);
}
int reg_choice(const NatSetDense* pool, int class_mask, const NatSetDense* conflicts, int width, bool rotate) {
  return current_machine_context()->reg_choice(pool, class_mask, conflicts, width, rotate);
}
// Some queries, such as target_c_printer and opcode_move, have no wrapper here and are reached
// through current_machine_context.
Printer* target_printer() { return current_machine_context()->target_printer(); }
CodeFin* target_code_fin() { return current_machine_context()->target_code_fin(); }
bool is_line(Instr* instr) { return current_machine_context()->is_line(instr); }
bool is_move(Instr* instr) { return current_machine_context()->is_move(instr); }
bool is_ubr(Instr* instr) { return current_machine_context()->is_ubr(instr); }
bool is_cbr(Instr* instr) { return current_machine_context()->is_cbr(instr); }
bool is_call(Instr* instr) { return current_machine_context()->is_call(instr); }
bool is_return(Instr* instr) { return current_machine_context()->is_return(instr); }
bool reads_memory(Instr* instr) { return current_machine_context()->reads_memory(instr); }
bool writes_memory(Instr* instr) { return current_machine_context()->writes_memory(instr); }
int opcode_line() { return current_machine_context()->opcode_line(); }
int opcode_ubr() { return current_machine_context()->opcode_ubr(); }
int opcode_load(Type* type) { return current_machine_context()->opcode_load(type); }
int opcode_store(Type* type) { return current_machine_context()->opcode_store(type); }
// Takes an opcode rather than an instruction, and passes it on without checking that it is a
// conditional branch.
int opcode_cbr_inverse(int opcode) { return current_machine_context()->opcode_cbr_inverse(opcode); }
