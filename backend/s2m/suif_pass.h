#pragma once
// The pass "s2m": turns every lowered procedure body into a list of
// instructions of the machine-independent set, with a marker for the
// procedure's entry, line notes carried from the statements, and the
// procedure's frame facts (leaf, varargs) in its "stack_frame_info" note.
#include "ir_nodes.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "s2m/machine_pass.h"

class S2mSuifPass : public MachinePass {
public:
  S2mSuifPass(SuifEnv* env, IdString name);
  ~S2mSuifPass() override;
  void do_file_set_block(FileSetBlock* file_set) override;
  void do_file_block(FileBlock* file_block) override;
  void do_procedure_definition(ProcedureDefinition* procedure) override;

private:
  InstrList* translate_body(ExecutionObject* body);
  void translate_statement(Statement* statement);
  Opnd translate_expression(Expression* expression);
  Opnd translate_address(Expression* address);
  void emit_instr(Instr* instr);

  // Statement and expression kinds with more than one instruction.
  void translate_store_variable(StoreVariableStatement* store);
  bool writes_variable_directly(StoreVariableStatement* store, Opnd source);
  void translate_branch(BranchStatement* branch);
  void translate_multi_way_branch(MultiWayBranchStatement* branch);
  // A call: the callee first, then (after the caller has set the
  // destination) the arguments in order.
  Instr* start_call(Expression* callee);
  void add_call_arguments(Instr* call, const std::vector<Expression*>& arguments);
  Opnd translate_binary(BinaryExpression* expression);
  Opnd translate_unary(UnaryExpression* expression);
  Opnd translate_select(SelectExpression* expression);
  Opnd translate_array_reference(ArrayReferenceExpression* expression);
  // An instruction of opcode `any` that names a builtin, with source 0 the
  // variable that the argument-pointer expression loads.
  Instr* make_va_builtin(const char* name, Expression* va_list_address);

  InstrList* instr_list_ = nullptr;
  IdString source_file_name_;
  ProcedureDefinition* current_procedure_ = nullptr;
  LineNote* current_line_ = nullptr;  // the innermost statement's, not owned
  bool is_varargs_ = false;
  bool is_leaf_ = true;
};

// Registers the pass "s2m" once per process.
void init_s2m(SuifEnv* env);
