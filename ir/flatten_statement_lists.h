#pragma once
// The pass "flatten_statement_lists": splices every StatementList that is an
// element of another statement list into that list, in order and at any
// depth, so that the translation to machine instructions sees flat
// sequences. Lists held directly in a statement field (an if's then part, a
// loop body) stay lists and are flattened inside.
#include "counted_string.h"
#include "passes.h"
#include "walkers.h"

class Flatten : public FlattenWalker {
public:
  // Splices the inner lists into the list, then walks the flat list so that
  // lists inside other statements are flattened in place. Returns the list.
  Statement* handle_statement_list(AnnotableObject* parent, StatementList* list) override;
};

class FlattenPass : public PipelinablePass {
public:
  FlattenPass(SuifEnv* env, const String& description);
  void do_procedure_definition(ProcedureDefinition* definition) override;
  const String& get_description() const { return description_; }

private:
  String description_;
};
