/*
 * Runs the assembly stage over a file set: for each file block, execute first places data and
 * templates through layout_globals, then encodes its procedures one after another at
 * g_asm.location_counter. That counter has to match the length of the code file, so asm_begin must
 * have run before. The pass deletes each body once it is encoded, so later steps cannot read it.
 * Progress appears as up to ten marks per file block.
 */
#include "suif_asmutl/asm_pass.h"

#include <cstdio>
#include <cstring>

#include "asmsuif_386/procedure.h"
#include "machine/instr.h"
#include "machine/substrate.h"
#include "suif_asmutl/asm_output.h"
#include "suif_asmutl/data_layout.h"
#include "machine/note.h"
#include "suif_env.h"
#include "x86/code_fin.h"
#include "x86/contexts.h"

static const char* assert_source = "codegen/suif_asmutl";

namespace asm386 {

AsmSuifPass::AsmSuifPass(SuifEnv* env) : PipelinablePass(env, IdString("asm")) {}

void init_asm(SuifEnv* env) {
  static bool done = false;
  // The flag is shared by all environments, so only the first one passed in gets the pass.
  if (done) return;
  done = true;
  env->get_module_subsystem()->register_module(new AsmSuifPass(env));
}

void init_asm_env() { init_asm(get_suif_env()); }

const char* asm_target_lib() {
  SuifEnv* env = get_suif_env();
  x86::init_x86(env);
  IdString library("x86");
  if (FileSetBlock* file_set = env->get_file_set_block()) {
    // An existing note is updated in place, so the file set is not given a second one.
    if (auto* note = dynamic_cast<OneNote<IdString>*>(get_note(file_set, k_target_lib)))
      note->set_value(library);
    else
      set_note(file_set, k_target_lib, new OneNote<IdString>(library));
  }
  return "-target_lib x86";
}

void AsmSuifPass::do_file_block(FileBlock* file_block) {
  DefinitionBlock* definitions = file_block->get_definition_block();
  procedure_count_ = definitions ? definitions->get_procedure_definition_count() : 0;
  procedures_done_ = 0;
  marks_printed_ = 0;
  layout_globals(file_block);
}

void asm_procedure_definition(ProcedureDefinition* definition) {
  AsmState& st = g_asm;
  if (code_file_length() != st.location_counter) report_error("C0034 : Internal error: asm_procedure_definition");
  auto* list = ir_cast<InstrList>(definition->get_body());
  claim(list != nullptr, "Body is not an InstrList");
  // Variables that layout_globals placed are skipped; those still without an address are put
  // directly before the code.
  st.location_counter += alloc_sym_table_at(st.location_counter, definition->get_symbol_table());
  if (st.location_counter % 16 != 0) {
    // From 4100 the remainder is 4, so 12 zeros move the entry to 4112.
    int padding = 16 - st.location_counter % 16;
    write_zeros(padding);
    st.location_counter += padding;
  }
  ProcedureSymbol* symbol = definition->get_procedure_symbol();
  // Taken after the padding, so the recorded address is that of the first instruction byte.
  set_asm_addr(symbol, st.location_counter);
  sym_address_back(symbol, st.location_counter);
  const char* name = symbol->get_name().c_str();
  st.frame_size = x86::recorded_frame_size(definition);
  bool is_process = strncmp(name, "_0x", 3) == 0 && strlen(name) >= 12 && name[11] == 'P';

  ProcedureListeners listeners;
  listeners.address = [](Symbol* label, int offset) { sym_address_back(label, offset); };
  listeners.line = [](Instr* instr, int offset) { debug_line(instr, offset); };
  asm_procedure_code(list, is_process, listeners);
  write_code(st.buffer.data(), st.position);
  st.location_counter += st.position;
}

void AsmSuifPass::do_procedure_definition(ProcedureDefinition* definition) {
  asm_procedure_definition(definition);
  // The encoded body is no longer needed.
  if (ExecutionObject* old_body = definition->set_body(nullptr)) delete_ir_object(old_body);

  ++procedures_done_;
  // With 7 procedures the second gives 28 percent and the third 42, so the third prints two marks,
  // bringing the total from 2 to 4.
  int percent = procedure_count_ ? procedures_done_ * 100 / procedure_count_ : 100;
  int target = percent / 10;
  for (int i = marks_printed_; i < target; ++i) {
    putchar('#');
    fflush(stdout);
  }
  if (target > marks_printed_) marks_printed_ = target;
}

void AsmSuifPass::finalize() { printf("\n"); }

void AsmSuifPass::execute() {
  FileSetBlock* file_set = get_suif_env()->get_file_set_block();
  if (!file_set) return;
  for (FileBlock* file_block : file_set->get_file_block_iterator()) {
    do_file_block(file_block);
    if (DefinitionBlock* definitions = file_block->get_definition_block())
      for (ProcedureDefinition* p : definitions->get_procedure_definition_iterator()) do_procedure_definition(p);
  }
}

}  // namespace asm386
