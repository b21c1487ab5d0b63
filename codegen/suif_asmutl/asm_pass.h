#pragma once
// The pass "asm": lays out each file block's data and templates, then
// encodes each procedure into the code temporary file.
#include "ir_nodes.h"
#include "passes.h"

namespace asm386 {

class AsmSuifPass : public PipelinablePass {
 public:
  explicit AsmSuifPass(SuifEnv* env);
  ~AsmSuifPass() override = default;
  void execute() override;
  void do_file_block(FileBlock* file_block) override;
  void do_procedure_definition(ProcedureDefinition* definition) override;
  void finalize() override;

 private:
  int procedure_count_ = 0;
  int procedures_done_ = 0;
  int marks_printed_ = 0;
};

// Registers the pass once; init_asm_env does it for the global environment.
void init_asm(SuifEnv* env);
void init_asm_env();

// Registers and initialises the target library "x86", names it in the file
// set block's "target_lib" note, and returns the option text for "gen".
const char* asm_target_lib();

// Encodes one procedure into the code temporary file.
void asm_procedure_definition(ProcedureDefinition* definition);

}  // namespace asm386
