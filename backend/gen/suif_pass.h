#pragma once
// The pass "gen": rewrites the machine-independent instruction lists that
// "s2m" left into instructions of a real target, through the code
// generator of the target library named by -target_lib (or by the
// environment variable TARGET_LIB).
#include "ir_nodes.h"
#include "s2m/machine_pass.h"

class CodeGen;

class GenSuifPass : public MachinePass {
public:
  GenSuifPass(SuifEnv* env, IdString name);
  ~GenSuifPass() override;
  bool parse_command_line(TokenStream* tokens) override;
  void do_file_block(FileBlock* file_block) override;
  void do_procedure_definition(ProcedureDefinition* procedure) override;

private:
  CodeGen* code_gen_ = nullptr;
  IdString target_lib_name_;
};

// Registers the pass "gen" once per process.
void init_gen(SuifEnv* env);

// Translates one procedure with the target's code generator.
void gen_unit(CodeGen* code_gen, ProcedureDefinition* unit);
