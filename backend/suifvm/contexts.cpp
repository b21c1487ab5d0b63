// The context of the machine-independent instruction set.
#include "suifvm/contexts.h"

#include "machine/instr.h"
#include "machine/note.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "suif_env.h"
#include "suifvm/code_gen.h"
#include "suifvm/opcodes.h"

static const char* const assert_source = "suifvm/contexts";

using namespace suifvm;

void fill_suifvm_opcode_tables();

// The flag is set before any work, so a repeated or nested call returns at once, even with a
// different environment. The name tables are filled before the creator is registered, so a context
// made through it finds them ready.
void init_suifvm(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  done = true;
  init_machine(env);
  IdString name("suifvm");
  fill_suifvm_opcode_tables();
  register_context_creator(name, create_suifvm_context);
}

Context* create_suifvm_context() { return new MachineContextSuifVm(); }

namespace {
// Returns the first target block among the file set's information blocks. An environment, a file
// set and such a block must all exist; otherwise a claim fails.
TargetInformationBlock* target_information() {
  SuifEnv* env = get_suif_env();
  FileSetBlock* file_set = env ? env->get_file_set_block() : nullptr;
  claim(file_set != nullptr);
  for (GlobalInformationBlock* block : file_set->get_information_block_iterator())
    if (auto* target = ir_cast<TargetInformationBlock>(block)) return target;
  claim(false);
  return nullptr;
}
} // namespace

// The pointer type follows the word size of the loaded target description, not of the host: 32
// gives the 32-bit pointer type, 64 the 64-bit one, and other sizes fail the claim.
Type* MachineContextSuifVm::type_addr() {
  IInteger word_size = target_information()->get_word_size();
  if (word_size == IInteger(32)) return type_p32();
  if (word_size == IInteger(64)) return type_p64();
  claim(false, "Unexpected target pointer size");
  return nullptr;
}

// This system never prints code of this instruction set; the listing kit's
// printers are not part of it.
Printer* MachineContextSuifVm::target_printer() { return printer_; }
Printer* MachineContextSuifVm::target_c_printer() { return c_printer_; }

// This instruction set has no frame finaliser, so asking for one is an error.
CodeFin* MachineContextSuifVm::target_code_fin() {
  claim(false);
  return nullptr;
}

bool MachineContextSuifVm::is_ldc(Instr* instr) { return get_instr_opcode(instr) == LDC; }
bool MachineContextSuifVm::is_move(Instr* instr) { return get_instr_opcode(instr) == MOV; }
// A mark counts as a line only while it carries the line note. CodeGen::translate_instr takes that
// note off, so a mark that has reached translate_mrk no longer answers true here.
bool MachineContextSuifVm::is_line(Instr* instr) { return get_instr_opcode(instr) == MRK && has_note(instr, k_line); }
// Covers the direct and the indirect jump. The multiway branch MBR is neither this nor a
// conditional branch, so code looking for the end of a block must test for it separately.
bool MachineContextSuifVm::is_ubr(Instr* instr) { return suifvm_is_ubr_opcode(get_instr_opcode(instr)); }
bool MachineContextSuifVm::is_cbr(Instr* instr) { return suifvm_is_cbr_opcode(get_instr_opcode(instr)); }
bool MachineContextSuifVm::is_call(Instr* instr) { return get_instr_opcode(instr) == CAL; }
bool MachineContextSuifVm::is_return(Instr* instr) { return get_instr_opcode(instr) == RET; }
bool MachineContextSuifVm::is_binary_exp(Instr* instr) { return suifvm_is_binary_opcode(get_instr_opcode(instr)); }
bool MachineContextSuifVm::is_unary_exp(Instr* instr) { return suifvm_is_unary_opcode(get_instr_opcode(instr)); }
bool MachineContextSuifVm::is_commutative(Instr* instr) { return suifvm_is_commutative_opcode(get_instr_opcode(instr)); }
bool MachineContextSuifVm::reads_memory(Instr* instr) { return suifvm_reads_memory_opcode(get_instr_opcode(instr)); }
bool MachineContextSuifVm::writes_memory(Instr* instr) { return suifvm_writes_memory_opcode(get_instr_opcode(instr)); }
// ANY alone is not enough: the note with the builtin's arguments is what marks it as a builtin.
bool MachineContextSuifVm::is_builtin(Instr* instr) {
  return get_instr_opcode(instr) == ANY && has_note(instr, k_builtin_args);
}
int MachineContextSuifVm::opcode_line() { return MRK; }
int MachineContextSuifVm::opcode_ubr() { return JMP; }
// The type is ignored here and in the load and store versions, because one opcode serves all
// types.
int MachineContextSuifVm::opcode_move(Type*) { return MOV; }
int MachineContextSuifVm::opcode_load(Type*) { return LOD; }
int MachineContextSuifVm::opcode_store(Type*) { return STR; }

// Turns the table's -1 into a failed claim, so callers need a conditional branch in hand: BGE
// gives BLT, while JMP fails.
int MachineContextSuifVm::opcode_cbr_inverse(int opcode) {
  int opposite = suifvm_opposite_branch(opcode);
  claim(opposite >= 0, "opcode is not a cbr");
  return opposite;
}

const char* MachineContextSuifVm::opcode_name(int opcode) { return suifvm_opcode_name(opcode); }

// The generator belongs to the context, so pointers got from target_code_gen must not outlive it.
SuifVmContext::~SuifVmContext() { delete code_gen_; }

// SuifVmContext does not derive from Context, so this casts sideways and succeeds only when the
// current context's class inherits from both. A null context fails the claim as well.
CodeGen* target_code_gen() {
  auto* context = dynamic_cast<SuifVmContext*>(get_current_context());
  claim(context != nullptr);
  return context->target_code_gen();
}
