#include "definitions.h"

#include "ir_utils.h"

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

namespace {

// The symbol a link-time address starts from and the constant added, or
// null when the address is not known before run time. Only a symbol of a
// file (not of a procedure's frame) has such an address.
Symbol* link_time_base(Expression* e, IntConstant** offset) {
  *offset = nullptr;
  while (auto* u = ir_cast<UnaryExpression>(e)) {
    if (u->get_opcode() != IdString("convert")) return nullptr;
    e = u->get_source();
  }
  if (auto* b = ir_cast<BinaryExpression>(e)) {
    *offset = ir_cast<IntConstant>(b->get_source2());
    if (b->get_opcode() != IdString("add") || !*offset) return nullptr;
    e = b->get_source1();
  }
  auto* address = ir_cast<SymbolAddressExpression>(e);
  Symbol* symbol = address ? address->get_symbol() : nullptr;
  AnnotableObject* owner = symbol && symbol->get_symbol_table() ? symbol->get_symbol_table()->get_parent() : nullptr;
  return ir_cast<FileBlock>(owner) || ir_cast<FileSetBlock>(owner) ? symbol : nullptr;
}

}  // namespace

bool is_link_time_address(Expression* e) {
  IntConstant* offset = nullptr;
  return link_time_base(e, &offset) != nullptr;
}

std::string link_time_address_key(Expression* e) {
  IntConstant* offset = nullptr;
  Symbol* symbol = link_time_base(e, &offset);
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(symbol));
  if (offset) key += "+" + offset->get_value().to_string();
  return key;
}
