/*
 * Answers structural questions about the IR and builds small pieces of it. Type comparison
 * recurses through types_equal and groups_equal, which pass down a linked list of assumed pairs to
 * cut cycles. Scope questions climb parent links: nearest_symbol_table goes from a node to its
 * table, and enclosing_symbol_table goes from a table to the next one out, the step that
 * lookup_var and lookup_proc repeat. ArrayDims unfolds a nested array type into a chain of owned
 * records.
 */
#include "ir_utils.h"

#include <string>

#include "factory.h"
#include "opcode_names.h"
#include "type_builder.h"

// ---------------------------------------------------------------- expressions
Expression* clone_expression(const Expression* expression) { return expression ? expression->clone() : nullptr; }

Expression* clone_if_attached(Expression* expression) {
  return expression->get_parent() ? clone_expression(expression) : expression;
}

// Types are compared by address, so a distinct node for a structurally equal type still gets a
// convert. The new node is made in the global environment.
Expression* convert_if_needed(Expression* expression, DataType* type) {
  if (expression->get_result_type() == type) return expression;
  return create_unary_expression(get_suif_env(), type, k_convert, expression);
}

// ---------------------------------------------------------------- types
Type* unqualified_type(Type* type) {
  while (type && QualifiedType::is_kind_of(type->get_class_code()))
    type = static_cast<QualifiedType*>(type)->get_base_type();
  return type;
}

DataType* unqualified_data_type(Type* type) {
  DataType* data = ir_cast<DataType>(unqualified_type(type));
  if (!data) ir_fatal_error(nullptr, msg_assertion_failed);
  return data;
}

DataType* strip_to_data_type(Type* type) { return ir_cast<DataType>(unqualified_type(type)); }

DataType* symbol_data_type(const VariableSymbol* symbol) {
  return symbol && symbol->get_type() ? symbol->get_type()->get_base_type() : nullptr;
}

namespace {

// Bounds and offsets are equal only as integer constants of equal value,
// or both undetermined.
bool constant_bounds_equal(const Expression* a, const Expression* b) {
  const IntConstant* ca = ir_cast<IntConstant>(a);
  const IntConstant* cb = ir_cast<IntConstant>(b);
  // A bound that is not an integer constant counts as unequal, even if both sides hold the same
  // expression.
  if (!ca || !cb) return false;
  const IInteger& va = ca->get_value();
  const IInteger& vb = cb->get_value();
  return va == vb || (va.is_undetermined() && vb.is_undetermined());
}

// Matches by address and in order: an assumed (a, b) does not answer for (b, a).
bool assumed_equal(const Type* a, const Type* b, const AssumedTypePair* assumed) {
  for (; assumed; assumed = assumed->next)
    if (assumed->first == a && assumed->second == b) return true;
  return false;
}

std::vector<FieldSymbol*> fields_of(const GroupType* group) {
  std::vector<FieldSymbol*> fields;
  if (GroupSymbolTable* table = group->get_group_symbol_table())
    for (SymbolTableObject* object : table->get_symbol_table_object_iterator())
      if (FieldSymbol* field = ir_cast<FieldSymbol>(object)) fields.push_back(field);
  return fields;
}

bool groups_equal(const GroupType* a, const GroupType* b, const AssumedTypePair* assumed) {
  // Two incomplete groups are equal at once, since types_equal has already matched their class and
  // name.
  if (a->get_is_complete() != b->get_is_complete()) return false;
  if (!a->get_is_complete()) return true;
  std::vector<FieldSymbol*> fa = fields_of(a);
  std::vector<FieldSymbol*> fb = fields_of(b);
  // With equal counts and distinct field names, finding each field of a by name in b is enough,
  // and the order of the fields does not matter.
  if (fa.size() != fb.size()) return false;
  // Ends the recursion for groups that refer to themselves. Take two copies A and B of a list node
  // whose field next points to its own group: comparing next leads through the pointer case to
  // types_equal(A, B), which finds this pair and returns true. The pair lives in this stack frame,
  // which outlasts the nested calls that read it.
  AssumedTypePair pair{a, b, assumed};
  for (FieldSymbol* f : fa) {
    FieldSymbol* g = ir_cast<FieldSymbol>(find_symbol_by_name(b->get_group_symbol_table(), String(f->get_name())));
    if (!g) return false;
    if (!constant_bounds_equal(f->get_bit_offset(), g->get_bit_offset())) return false;
    if (!types_equal(f->get_type(), g->get_type(), &pair)) return false;
  }
  return true;
}

bool same_qualifications(const QualifiedType* a, const QualifiedType* b) {
  if (a->get_qualification_count() != b->get_qualification_count()) return false;
  for (IdString q : a->get_qualification_iterator())
    if (!b->has_qualification(q)) return false;
  return true;
}

} // namespace

bool types_equal(const Type* a, const Type* b, const AssumedTypePair* assumed) {
  if (a == b) return true;
  if (!a || !b) return false;
  uint32_t code = a->get_class_code();
  // The exact class must match, so testing the code of a is enough to cast both a and b below.
  if (code != b->get_class_code()) return false;
  if (a->get_name() != b->get_name()) return false;
  // Must come before the group case, or a recursive group would be entered again without end.
  if (assumed_equal(a, b, assumed)) return true;
  if (VoidType::is_kind_of(code) || BooleanType::is_kind_of(code) || LabelType::is_kind_of(code)) return true;
  if (EnumeratedType::is_kind_of(code)) {
    auto* ea = static_cast<const EnumeratedType*>(a);
    auto* eb = static_cast<const EnumeratedType*>(b);
    // After the counts agree, each case name of a must exist in b with the same value; the order
    // of cases plays no part.
    if (ea->get_case_count() != eb->get_case_count()) return false;
    for (const auto& c : ea->get_case_iterator())
      if (!eb->has_case(c.first) || !(eb->lookup_case_value(c.first) == c.second)) return false;
    return true;
  }
  if (IntegerType::is_kind_of(code)) {
    auto* ia = static_cast<const IntegerType*>(a);
    auto* ib = static_cast<const IntegerType*>(b);
    return ia->get_is_signed() == ib->get_is_signed() && ia->get_bit_size() == ib->get_bit_size() &&
           ia->get_bit_alignment() == ib->get_bit_alignment();
  }
  if (FloatingPointType::is_kind_of(code)) {
    auto* fa = static_cast<const FloatingPointType*>(a);
    auto* fb = static_cast<const FloatingPointType*>(b);
    return fa->get_bit_size() == fb->get_bit_size() && fa->get_bit_alignment() == fb->get_bit_alignment();
  }
  if (PointerType::is_kind_of(code))
    return types_equal(static_cast<const PointerType*>(a)->get_target_type(),
                       static_cast<const PointerType*>(b)->get_target_type(), assumed);
  if (ArrayType::is_kind_of(code)) {
    auto* aa = static_cast<const ArrayType*>(a);
    auto* ab = static_cast<const ArrayType*>(b);
    return types_equal(aa->get_element_type(), ab->get_element_type(), assumed) &&
           constant_bounds_equal(aa->get_lower_bound(), ab->get_lower_bound()) &&
           constant_bounds_equal(aa->get_upper_bound(), ab->get_upper_bound());
  }
  if (GroupType::is_kind_of(code))
    return groups_equal(static_cast<const GroupType*>(a), static_cast<const GroupType*>(b), assumed);
  if (CProcedureType::is_kind_of(code)) {
    auto* pa = static_cast<const CProcedureType*>(a);
    auto* pb = static_cast<const CProcedureType*>(b);
    if (pa->get_flag2() != pb->get_flag2() || pa->get_flag1() != pb->get_flag1()) return false;
    if (!types_equal(pa->get_result_type(), pb->get_result_type(), assumed)) return false;
    if (pa->get_argument_count() != pb->get_argument_count()) return false;
    for (int i = 0; i < pa->get_argument_count(); ++i)
      if (!types_equal(pa->get_argument(i), pb->get_argument(i), assumed)) return false;
    return true;
  }
  if (QualifiedType::is_kind_of(code)) {
    auto* qa = static_cast<const QualifiedType*>(a);
    auto* qb = static_cast<const QualifiedType*>(b);
    return same_qualifications(qa, qb) && types_equal(qa->get_base_type(), qb->get_base_type(), assumed);
  }
  // A class with no case above equals only the very same node or an assumed partner.
  return false;
}

// ---------------------------------------------------------------- tables
SymbolTable* own_symbol_table(AnnotableObject* node) {
  if (!node) return nullptr;
  uint32_t code = node->get_class_code();
  if (FileBlock::is_kind_of(code)) return static_cast<FileBlock*>(node)->get_symbol_table();
  if (ProcedureDefinition::is_kind_of(code)) return static_cast<ProcedureDefinition*>(node)->get_symbol_table();
  if (ScopeStatement::is_kind_of(code)) return static_cast<ScopeStatement*>(node)->get_symbol_table();
  return nullptr;
}

// Climbs to the closest ScopedObject, then through scoped ancestors until one owns a table, so a
// ScopeStatement without a table is passed over. A node that owns a table gets that table, not the
// outer one. If the scoped chain ends inside a symbol-table object, the table of that object is
// the result.
SymbolTable* nearest_symbol_table(AnnotableObject* node) {
  while (node && !ScopedObject::is_kind_of(node->get_class_code())) node = node->get_parent();
  while (node) {
    if (SymbolTable* table = own_symbol_table(node)) return table;
    AnnotableObject* parent = node->get_parent();
    if (!parent) return nullptr;
    uint32_t code = parent->get_class_code();
    if (!ScopedObject::is_kind_of(code)) {
      if (SymbolTableObject::is_kind_of(code)) return static_cast<SymbolTableObject*>(parent)->get_symbol_table();
      if (SymbolTable::is_kind_of(code)) return static_cast<SymbolTable*>(parent);
      return nullptr;
    }
    node = parent;
  }
  return nullptr;
}

namespace {

// Derives the outer scope from ownership. For a procedure definition with only scoped objects
// between it and its file block, repeated calls lead from its table to the file block's, then the
// file set's, then the external table, then null.
SymbolTable* implicit_enclosing_table(SymbolTable* table) {
  AnnotableObject* parent = table->get_parent();
  if (!parent) return nullptr;
  uint32_t code = parent->get_class_code();
  if (ScopedObject::is_kind_of(code)) {
    // Starts above the owner, because the owner could return the same table again and the loop in
    // lookup_through_scopes would not end.
    for (AnnotableObject* node = parent->get_parent(); node; node = node->get_parent()) {
      uint32_t node_code = node->get_class_code();
      if (SymbolTable::is_kind_of(node_code)) return static_cast<SymbolTable*>(node);
      // Needs its own test, since own_symbol_table does not handle a FileSetBlock.
      if (FileSetBlock::is_kind_of(node_code)) return static_cast<FileSetBlock*>(node)->get_file_set_symbol_table();
      if (!ScopedObject::is_kind_of(node_code)) return nullptr;
      if (SymbolTable* own = own_symbol_table(node)) return own;
    }
    return nullptr;
  }
  if (SymbolTable::is_kind_of(code)) return static_cast<SymbolTable*>(parent);
  if (SymbolTableObject::is_kind_of(code)) return static_cast<SymbolTableObject*>(parent)->get_symbol_table();
  if (FileSetBlock::is_kind_of(code)) {
    FileSetBlock* file_set = static_cast<FileSetBlock*>(parent);
    // The file set table is followed by the external table, which ends the climb. Another table
    // directly under the file set is followed by the file set table.
    if (table == file_set->get_file_set_symbol_table()) return file_set->get_external_symbol_table();
    if (table == file_set->get_external_symbol_table()) return nullptr;
    return file_set->get_file_set_symbol_table();
  }
  return nullptr;
}

// An entry of the wrong kind hides nothing: if the inner table has a variable x and an outer one a
// procedure x, lookup_proc still finds the procedure. A null starting table is a fatal error,
// while a name found nowhere gives null.
template <class T> T* lookup_through_scopes(SymbolTable* table, const String& name) {
  if (!table) ir_fatal_error(nullptr, msg_assertion_failed);
  IdString key(name);
  for (; table; table = enclosing_symbol_table(table))
    for (const auto& entry : table->get_lookup_entry_iterator())
      if (entry.first == key && entry.second && T::is_kind_of(entry.second->get_class_code()))
        return static_cast<T*>(entry.second);
  return nullptr;
}

// The first name base0, base1, ... that the table has no entry for.
IdString first_free_name(SymbolTable* table, const String& base_name) {
  // Only this table is checked, so the name may hide one in an enclosing table. With tmp0 and tmp2
  // taken, base tmp gives tmp1, because counting restarts at 0 on each call.
  for (long n = 0;; ++n) {
    IdString name((std::string(base_name.c_str()) + std::to_string(n)).c_str());
    if (table->num_lookup_entries_with_key(name) == 0) return name;
  }
}

} // namespace

SymbolTable* enclosing_symbol_table(SymbolTable* table) {
  if (!table) return nullptr;
  if (SymbolTable* super = table->get_super_scope()) return super;
  return implicit_enclosing_table(table);
}

VariableSymbol* lookup_var(SymbolTable* table, const String& name) {
  return lookup_through_scopes<VariableSymbol>(table, name);
}

ProcedureSymbol* lookup_proc(SymbolTable* table, const String& name) {
  return lookup_through_scopes<ProcedureSymbol>(table, name);
}

// Scans the object list of this one table, not the lookup entries that lookup_var uses, and does
// not climb. A null table gives null instead of a fatal error.
SymbolTableObject* find_symbol_by_name(SymbolTable* table, const String& name) {
  if (!table) return nullptr;
  IdString key(name);
  for (SymbolTableObject* object : table->get_symbol_table_object_iterator())
    if (object && object->get_name() == key) return object;
  return nullptr;
}

VariableSymbol* new_unique_var(SuifEnv* env, AnnotableObject* node, QualifiedType* type, const String& base_name) {
  SymbolTable* table = nearest_symbol_table(node);
  if (!table) return nullptr;
  VariableSymbol* variable = create_variable_symbol(env, type, first_free_name(table, base_name), false);
  table->add_symbol(variable);
  return variable;
}

CodeLabelSymbol* new_unique_label(SuifEnv* env, AnnotableObject* node, const String& base_name) {
  SymbolTable* table = nearest_symbol_table(node);
  if (!table) return nullptr;
  IdString name = first_free_name(table, base_name);
  CodeLabelSymbol* label = create_code_label_symbol(env, create_label_type(env, IdString()), name, false);
  table->add_symbol(label);
  return label;
}

CodeLabelSymbol* new_temp_label(SuifEnv* env, AnnotableObject* node) { return new_unique_label(env, node, "suif_tmp"); }

// Skips the search for a free name, so several such labels can share one name and must be told
// apart by address. The table must not be null, as it is used without a test.
CodeLabelSymbol* new_anonymous_label(SymbolTable* table) {
  SuifEnv* env = get_suif_env();
  CodeLabelSymbol* label = create_code_label_symbol(env, get_label_type_of(env), IdString(), false);
  table->add_symbol(label);
  return label;
}

// ---------------------------------------------------------------- arrays
ArrayDims::ArrayDims(DataType* array_type) : array_type_(array_type) {
  // A type that is not an array leaves zero dimensions, a null element type and no inner record.
  QualifiedType* element = nullptr;
  if (ArrayType* array = ir_cast<ArrayType>(array_type)) {
    dimensions_ = 1;
    element = array->get_element_type();
  } else if (MultiDimArrayType* multi = ir_cast<MultiDimArrayType>(array_type)) {
    // One dimension for each lower bound, so a single record can stand for several.
    dimensions_ = multi->get_lower_bound_count();
    element = multi->get_element_type();
  }
  element_type_ = element ? element->get_base_type() : nullptr;
  if (element_type_ && (ArrayType::is_kind_of(element_type_->get_class_code()) ||
                        MultiDimArrayType::is_kind_of(element_type_->get_class_code()))) {
    inner_ = new ArrayDims(element_type_);
    // Needs the finished inner record. For three nested ArrayTypes over an integer, the innermost
    // has 0 below, the middle 1 + 0 = 1 and the outer 1 + 1 = 2.
    dimensions_below_ = inner_->dimensions_ + inner_->dimensions_below_;
  }
}

// Deleting inner_ runs this destructor one level down, which frees the whole chain.
ArrayDims::~ArrayDims() { delete inner_; }

DataType* ArrayDims::innermost_element_type() const {
  const ArrayDims* level = this;
  while (level->inner_) level = level->inner_;
  return level->element_type_;
}

// ---------------------------------------------------------------- target
GlobalInformationBlock* find_information_block(SuifEnv* env, uint32_t class_code) {
  FileSetBlock* file_set = env ? env->get_file_set_block() : nullptr;
  if (!file_set) return nullptr;
  for (GlobalInformationBlock* block : file_set->get_information_block_iterator())
    if (block && block->get_class_code() == class_code) return block;
  return nullptr;
}

TargetInformationBlock* get_target_information_block(SuifEnv* env) {
  // The cast relies on the exact class code match in find_information_block; null passes through.
  return static_cast<TargetInformationBlock*>(find_information_block(env, TargetInformationBlock::CODE));
}
