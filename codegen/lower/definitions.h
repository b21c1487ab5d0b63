#pragma once
// Definitions the generated code shares, each made once and found again by
// its name, and the numbering of constant globals.
#include <map>
#include <string>

#include "ir_nodes.h"

// Shared procedures the assignments call and constant tables the generated
// code indexes, made on first use and kept by name. The context owns one
// (cx.definitions()).
class DefinitionTable {
public:
  // The procedure made under the name, or null.
  ProcedureDefinition* procedure(const std::string& name) const;
  void add_procedure(const std::string& name, ProcedureDefinition* procedure);
  const std::map<std::string, ProcedureDefinition*>& procedures() const { return procedures_; }
  // The table made under the name, or null.
  VariableSymbol* table(const std::string& name) const;
  void add_table(const std::string& name, VariableSymbol* table);
  // The name of the next constant global: "_constvar" and its number.
  std::string next_constant_name();

private:
  std::map<std::string, ProcedureDefinition*> procedures_;
  std::map<std::string, VariableSymbol*> tables_;
  int constant_counter_ = 0;
};

// An address the image writer can place in initialised data: a global
// symbol's address, possibly plus a constant (a signal, a record element of
// one).
bool is_link_time_address(Expression* e);
// Text equal for equal link-time addresses (symbol and offset).
std::string link_time_address_key(Expression* e);
