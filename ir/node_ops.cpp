// Hand-written operations of the node classes: annotations, lookups, the
// virtual fields that dispatch on the class code, and the symbol tables.
#include "ir_nodes.h"

// ---------------------------------------------------------------- annotations
AnnotableObject::~AnnotableObject() {
  // The list exists only once a first annotation has been appended.
  if (!m_annotes) return;
  // Deleting a record also deletes its value. Records handed out by take_annote have left the list
  // and are not touched.
  for (Annote* annote : *m_annotes) delete annote;
  delete m_annotes;
}

// The node takes over the record, which must not be null because the lookups read its name. Names
// are not checked for duplicates.
void AnnotableObject::append_annote(Annote* annote) {
  if (!m_annotes) m_annotes = new std::list<Annote*>;
  m_annotes->push_back(annote);
}

// With several records of one name, the one appended first is found. The node keeps ownership.
Annote* AnnotableObject::peek_annote(IdString name) const {
  if (!m_annotes) return nullptr;
  for (Annote* annote : *m_annotes)
    if (annote->name == name) return annote;
  return nullptr;
}

// Removes only the first match, so repeated calls yield records of the same name in append order,
// then null.
Annote* AnnotableObject::take_annote(IdString name) {
  if (!m_annotes) return nullptr;
  for (auto it = m_annotes->begin(); it != m_annotes->end(); ++it)
    if ((*it)->name == name) {
      // The pointer is read before the erase, which makes the iterator invalid.
      Annote* annote = *it;
      m_annotes->erase(it);
      return annote;
    }
  return nullptr;
}

int AnnotableObject::num_annotes() const { return m_annotes ? static_cast<int>(m_annotes->size()) : 0; }

// Nodes without annotations share one empty list. A reference taken at that stage does not show
// records appended later, because the first append creates a separate list.
const std::list<Annote*>& AnnotableObject::get_annotes() const {
  static const std::list<Annote*> none;
  return m_annotes ? *m_annotes : none;
}

// ---------------------------------------------------------------- types and symbols
SymbolTable* SymbolTableObject::get_symbol_table() const { return ir_cast<SymbolTable>(get_parent()); }

bool QualifiedType::has_qualification(IdString q) const {
  for (IdString each : m_qualifications)
    if (each == q) return true;
  return false;
}

bool EnumeratedType::has_case(IdString name) const {
  for (const auto& each : m_cases)
    if (each.first == name) return true;
  return false;
}

// An absent name is a fatal error, so a caller that is unsure asks has_case first.
IInteger EnumeratedType::lookup_case_value(IdString name) const {
  for (const auto& each : m_cases)
    if (each.first == name) return each.second;
  ir_fatal_error(nullptr, msg_lookup_failed);
}

// The class code selects the getter, and the kind test lets subclasses through too. Symbols of
// other kinds have no type and end in a fatal error.
Type* Symbol::get_type() const {
  uint32_t code = get_class_code();
  if (VariableSymbol::is_kind_of(code)) return static_cast<const VariableSymbol*>(this)->get_type();
  if (ProcedureSymbol::is_kind_of(code)) return static_cast<const ProcedureSymbol*>(this)->get_type();
  if (CodeLabelSymbol::is_kind_of(code)) return static_cast<const CodeLabelSymbol*>(this)->get_type();
  ir_fatal_error(nullptr, msg_no_virtual_field);
}

// ---------------------------------------------------------------- value blocks and definitions
DataType* ValueBlock::get_type() const {
  switch (get_class_code() & ir_level_mask(3)) {
  case ExpressionValueBlock::CODE: {
    // This block takes its type from its expression, and a missing expression gives null.
    Expression* e = static_cast<const ExpressionValueBlock*>(this)->get_expression();
    return e ? e->get_result_type() : nullptr;
  }
  case MultiValueBlock::CODE: return static_cast<const MultiValueBlock*>(this)->get_type();
  case RepeatValueBlock::CODE: return static_cast<const RepeatValueBlock*>(this)->get_type();
  case UndefinedValueBlock::CODE: return static_cast<const UndefinedValueBlock*>(this)->get_type();
  default: ir_fatal_error(nullptr, msg_no_virtual_field);
  }
}

// Besides taking ownership, this points the variable's symbol back at the definition. When a
// symbol is given several definitions, the last one appended wins.
void DefinitionBlock::append_variable_definition(VariableDefinition* definition) {
  ir_adopt(this, definition);
  m_variable_definitions.push_back(definition);
  if (definition && definition->get_variable_symbol()) definition->get_variable_symbol()->set_definition(definition);
}

void DefinitionBlock::append_procedure_definition(ProcedureDefinition* definition) {
  ir_adopt(this, definition);
  m_procedure_definitions.push_back(definition);
  if (definition && definition->get_procedure_symbol()) definition->get_procedure_symbol()->set_definition(definition);
}

// ---------------------------------------------------------------- symbol tables
namespace {
bool is_basic_table(uint32_t code) { return BasicSymbolTable::is_kind_of(code); }
} // namespace

// The object must not be null. It is appended first, which is fatal for a table that is not a
// basic one, so no lookup entry is made in that case. Unnamed objects are held by the table but
// cannot be looked up.
void SymbolTable::add_symbol(SymbolTableObject* object) {
  append_symbol_table_object(object);
  if (!object->get_name().is_empty()) add_lookup_entry(object->get_name(), object);
}

int SymbolTable::num_lookup_entries_with_key(IdString name) const {
  int count = 0;
  for (const auto& entry : m_lookup_entries)
    if (entry.first == name) ++count;
  return count;
}

// Occurrences count from 1, in entry order. With entries x to A, y to B and x to C, asking for x
// with occurrence 2 returns C. Zero or a negative number acts like 1, and asking for more than
// num_lookup_entries_with_key reports is fatal.
SymbolTableObject* SymbolTable::lookup(IdString name, int occurrence) const {
  int seen = 0;
  for (const auto& entry : m_lookup_entries)
    if (entry.first == name && ++seen >= occurrence) return entry.second;
  ir_fatal_error(nullptr, msg_lookup_failed);
}

// The class code must be tested before the cast, since static_cast checks nothing itself. The two
// accessors below follow the same pattern.
SymbolTable* SymbolTable::get_super_scope() const {
  if (!is_basic_table(get_class_code())) ir_fatal_error(nullptr, msg_no_virtual_field);
  return static_cast<const BasicSymbolTable*>(this)->get_super_scope();
}

void SymbolTable::append_symbol_table_object(SymbolTableObject* object) {
  if (!is_basic_table(get_class_code())) ir_fatal_error(nullptr, msg_no_virtual_field);
  static_cast<BasicSymbolTable*>(this)->append_symbol_table_object(object);
}

const std::list<SymbolTableObject*>& SymbolTable::get_symbol_table_object_iterator() const {
  if (!is_basic_table(get_class_code())) ir_fatal_error(nullptr, msg_no_virtual_field);
  return static_cast<const BasicSymbolTable*>(this)->get_symbol_table_object_iterator();
}
