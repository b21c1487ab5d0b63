#pragma once
// The pass "fin": lays out each procedure's stack frame through the
// target's code finaliser, rewrites the operands that refer to frame slots
// and inserts the procedure's entry and exit code.
#include "ir_nodes.h"
#include "s2m/machine_pass.h"

class CodeFin;

class FinSuifPass : public MachinePass {
public:
  FinSuifPass(SuifEnv* env, IdString name);
  ~FinSuifPass() override;
  void do_file_block(FileBlock* file_block) override;
  void do_procedure_definition(ProcedureDefinition* procedure) override;

private:
  CodeFin* code_fin_ = nullptr;
};

// Registers the pass "fin" once per process.
void init_fin(SuifEnv* env);

// Finalises one procedure with the target's code finaliser.
void fin_unit(CodeFin* code_fin, ProcedureDefinition* unit);
