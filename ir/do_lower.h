#pragma once
// The pass "do_lower": dismantles if statements, while, do-while and C-style
// for loops into branches, jumps and label locations, and turns every field
// access into address arithmetic on the group's base address. Each
// dismantled construct becomes one StatementList in its parent; the pass
// "flatten_statement_lists", which runs next, splices those lists.
#include "counted_string.h"
#include "passes.h"
#include "walkers.h"

class DoLower : public DoLowerWalker {
public:
  explicit DoLower(ProcedureDefinition* definition) : definition_(definition) {}

  Statement* lower_if(AnnotableObject* parent, IfStatement* statement) override;
  Statement* lower_while(AnnotableObject* parent, WhileStatement* statement) override;
  Statement* lower_do_while(AnnotableObject* parent, DoWhileStatement* statement) override;
  Expression* lower_field_access(AnnotableObject* parent, FieldAccessExpression* expression) override;
  Statement* lower_c_for(AnnotableObject* parent, CForStatement* statement) override;

private:
  ProcedureDefinition* definition_; // new labels go into its symbol table
};

class DoLowerPass : public PipelinablePass {
public:
  DoLowerPass(SuifEnv* env, const String& description);
  void do_procedure_definition(ProcedureDefinition* definition) override;
  const String& get_description() const { return description_; }

private:
  String description_;
};

// The pass names, interned at program start.
IdString do_lower_pass_name();
IdString flatten_pass_name();

// Registers "do_lower" and then "flatten_statement_lists". There is no
// guard against a second registration: call it once.
void init_lowering_passes(SuifEnv* env);
