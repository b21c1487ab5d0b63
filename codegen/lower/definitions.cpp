#include "definitions.h"

ProcedureDefinition* DefinitionTable::procedure(const std::string& name) const {
  auto found = procedures_.find(name);
  return found == procedures_.end() ? nullptr : found->second;
}

void DefinitionTable::add_procedure(const std::string& name, ProcedureDefinition* procedure) {
  procedures_[name] = procedure;
}

VariableSymbol* DefinitionTable::table(const std::string& name) const {
  auto found = tables_.find(name);
  return found == tables_.end() ? nullptr : found->second;
}

void DefinitionTable::add_table(const std::string& name, VariableSymbol* table) { tables_[name] = table; }

std::string DefinitionTable::next_constant_name() { return "_constvar" + std::to_string(constant_counter_++); }
