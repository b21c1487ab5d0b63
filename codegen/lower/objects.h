#pragma once
// The IR made for each design object: its storage variable, the procedure
// of a subprogram or process, a signal's information block and the list of
// what depends on its transactions.
#include <unordered_map>
#include <vector>

#include "ir_nodes.h"
#include "records.h"

// The IR slots of design objects. A slot may be recorded empty; `has_*`
// says whether one was recorded at all, the getters give null for none.
// The context owns one (cx.objects()).
class ObjectTable {
public:
  VariableSymbol* variable(symbol_t* object) const;
  bool has_variable(symbol_t* object) const;
  void set_variable(symbol_t* object, VariableSymbol* variable);

  ProcedureDefinition* procedure(symbol_t* object) const;
  bool has_procedure(symbol_t* object) const;
  void set_procedure(symbol_t* object, ProcedureDefinition* procedure);

  VariableSymbol* sinfo(symbol_t* signal) const;
  bool has_sinfo(symbol_t* signal) const;
  void set_sinfo(symbol_t* signal, VariableSymbol* sinfo);

  VariableSymbol* t_depends(symbol_t* signal) const;
  bool has_t_depends(symbol_t* signal) const;
  void set_t_depends(symbol_t* signal, VariableSymbol* list);

  // The formal takes the actual's storage, information block and dependents
  // list, those the actual has.
  void share(symbol_t* formal, symbol_t* actual);
  // The objects given an information block, in no particular order.
  std::vector<symbol_t*> signals_with_sinfo() const;
  // All recorded slots, for inspection.
  const std::unordered_map<symbol_t*, VariableSymbol*>& variables() const { return variable_; }
  const std::unordered_map<symbol_t*, ProcedureDefinition*>& procedures() const { return procedure_; }

private:
  std::unordered_map<symbol_t*, VariableSymbol*> variable_;
  std::unordered_map<symbol_t*, ProcedureDefinition*> procedure_;
  std::unordered_map<symbol_t*, VariableSymbol*> sinfo_;
  std::unordered_map<symbol_t*, VariableSymbol*> t_depends_;
};
