/*
 * Hands out shared IR types: a request first looks for an equal type in a symbol table and creates
 * and appends one only when the search finds none. Scalar types live in the external table of the
 * current file set, while pointers, references, arrays and qualified types go into the table of
 * the type they are built on. Parts are compared by pointer, so sharing a derived type depends on
 * its parts being shared already. The module registers the builder as an object factory, and the
 * free functions fetch it from the environment. Small memories and an array index shorten repeated
 * searches.
 */
#include "type_builder.h"

#include <type_traits>

#include "factory.h"
#include "ir_utils.h"

namespace {

// The name is interned at program start, like the other fixed names.
const bool type_builder_name_made = (type_builder_name(), true);

// One-entry memories of the last boolean and label types handed out, keyed
// by the file set block. They are forgotten when a builder module goes away,
// so a later environment never sees types of a deleted file set.
struct BooleanMemory {
  // The block, size and alignment must all agree with a request before `type` is handed out; a
  // null type means that nothing is remembered.
  FileSetBlock* file_set_block = nullptr;
  IInteger bit_size;
  int bit_alignment = 0;
  BooleanType* type = nullptr;
} boolean_memory;

struct LabelMemory {
  FileSetBlock* file_set_block = nullptr;
  LabelType* type = nullptr;
} label_memory;

// Rises by one each time the memories are forgotten and is read through type_builder_generation(),
// so code that keeps types of its own can compare counts and see that they are out of date.
unsigned generation = 0;

// A new group starts at byte alignment, so that one without fields can
// still be laid out (the data layout divides by the alignment).
constexpr int empty_group_alignment = 8;

void forget_memories() {
  boolean_memory = BooleanMemory();
  label_memory = LabelMemory();
  ++generation;
}

// Read afresh on every use rather than kept, so a change of the current environment takes effect
// with the next request.
SuifEnv* env() { return get_suif_env(); }

// Stops with the caller's message when there is no environment or no file set block, so callers
// use the result without a check of their own.
FileSetBlock* file_set_block_or_fail(const char* message) {
  FileSetBlock* block = env() ? env()->get_file_set_block() : nullptr;
  if (!block) ir_fatal_error(nullptr, message);
  return block;
}

// The external symbol table for the scalar types.
BasicSymbolTable* external_table() {
  FileSetBlock* block = file_set_block_or_fail("fileset block not attached to suifenv");
  BasicSymbolTable* table = block->get_external_symbol_table();
  if (!table) ir_fatal_error(nullptr, "external_symbol table  not attached");
  return table;
}

// The first object of the table whose exact class is T and that `match`
// accepts.
template <class T, class Match> T* find_in(SymbolTable* table, Match match) {
  // Walks from the front, so the earliest of several equal types wins. Class codes are compared
  // for equality, which leaves out derived classes: a search for groups does not return a union,
  // although a union can be passed where a group is expected.
  for (SymbolTableObject* object : table->get_symbol_table_object_iterator())
    if (object && object->get_class_code() == T::CODE && match(static_cast<T*>(object)))
      return static_cast<T*>(object);
  return nullptr;
}

bool same_size(const DataType* type, const IInteger& bit_size, int bit_alignment) {
  return type->get_bit_size() == bit_size && type->get_bit_alignment() == bit_alignment;
}

// A bound that is not an integer constant, such as a loaded variable, becomes undetermined instead
// of an error, so an array with such a bound can still be requested.
IInteger constant_value(const Expression* expression) {
  const IntConstant* constant = ir_cast<IntConstant>(expression);
  return constant ? constant->get_value() : IInteger::undetermined();
}

// Bounds are equal when both are integer constants of equal value, both
// load the same variable, or are the same node.
bool bounds_equal(const Expression* a, const Expression* b) {
  if (a == b) return true;
  const IntConstant* ca = ir_cast<IntConstant>(a);
  const IntConstant* cb = ir_cast<IntConstant>(b);
  if (ca && cb) return ca->get_value() == cb->get_value();
  const LoadVariableExpression* la = ir_cast<LoadVariableExpression>(a);
  const LoadVariableExpression* lb = ir_cast<LoadVariableExpression>(b);
  if (la && lb) return la->get_source() == lb->get_source();
  // Other expressions count as different even if they would compute the same value. A needless
  // false only costs a second type, whereas a wrong true would merge two different arrays.
  return false;
}

// The number of elements between two bounds; reversed bounds give an empty
// range rather than a negative size.
IInteger element_count(const IInteger& lower, const IInteger& upper) {
  // Both bounds are included: 0 to 9 gives 10 and 5 to 4 gives 0, while 5 to 2 gives -2, which is
  // raised to 0. A count that is not finite skips the sign test and is returned as it is.
  IInteger count = upper - lower + IInteger(1);
  if (count.is_finite() && count.is_negative()) return IInteger(0);
  return count;
}

TargetInformationBlock* target_block() { return get_target_information_block(env()); }

// x encloses y when x is y or is reached from y by parent links.
bool encloses(const AnnotableObject* x, const AnnotableObject* y) {
  for (const AnnotableObject* node = y; node; node = node->get_parent())
    if (node == x) return true;
  return false;
}

// Only symbol tables have a super scope, so any other kind of node stops the program here.
SymbolTable* explicit_super_scope(AnnotableObject* node) {
  SymbolTable* table = ir_cast<SymbolTable>(node);
  if (!table) ir_fatal_error(nullptr, msg_no_virtual_field);
  return table->get_super_scope();
}

// The narrowest of two tables that both can see.
AnnotableObject* common_table(AnnotableObject* a, AnnotableObject* b) {
  if (!a || !b) return nullptr;
  if (encloses(b, a)) return b;
  if (encloses(a, b)) return a;
  for (SymbolTable* s = explicit_super_scope(a); s; s = s->get_super_scope())
    if (encloses(s, b)) return a;
  for (SymbolTable* u = explicit_super_scope(b); u; u = u->get_super_scope())
    if (encloses(a, u)) return u;
  return nullptr;
}

// A type reaches table T when T is its parent or is found from the parent
// through explicit super scopes.
bool reaches(const Type* type, const SymbolTable* table) {
  AnnotableObject* parent = type ? type->get_parent() : nullptr;
  if (parent == table) return true;
  SymbolTable* scope = ir_cast<SymbolTable>(parent);
  for (SymbolTable* s = scope ? scope->get_super_scope() : nullptr; s; s = s->get_super_scope())
    if (s == table) return true;
  return false;
}

// Fields are compared in table order and their types by pointer, so the same types in another
// order make a different group. An empty name, or none left in the list, accepts any field name:
// one name with two types checks only the first field's name. A group without a symbol table
// matches only a request without types.
bool fields_match(GroupType* group, const std::list<IdString>& names, const std::list<QualifiedType*>& types) {
  GroupSymbolTable* fields = group->get_group_symbol_table();
  if (!fields) return types.empty();
  const std::list<SymbolTableObject*>& objects = fields->get_symbol_table_object_iterator();
  std::vector<FieldSymbol*> field_list;
  // Objects of the table that are not fields are skipped, so they do not count against the number
  // of types.
  for (SymbolTableObject* object : objects)
    if (FieldSymbol* field = ir_cast<FieldSymbol>(object)) field_list.push_back(field);
  if (field_list.size() != types.size()) return false;
  auto name = names.begin();
  size_t i = 0;
  for (QualifiedType* type : types) {
    if (field_list[i]->get_type() != type) return false;
    if (name != names.end()) {
      if (!name->is_empty() && field_list[i]->get_name() != *name) return false;
      ++name;
    }
    ++i;
  }
  return true;
}

template <class G>
G* get_or_make_group(TypeBuilder* builder, const std::list<SymbolTable*>& tables, const std::list<IdString>& names,
                     const std::list<QualifiedType*>& types, bool is_union) {
  // Reuse comes before creation, with the tables tried in the caller's order. A group not marked
  // complete is passed over even when its fields agree.
  for (SymbolTable* table : tables) {
    G* found = find_in<G>(table, [&](G* g) { return g->get_is_complete() && fields_match(g, names, types); });
    if (found) return found;
  }
  // Nothing in the system asks for a group without a table to hold it.
  if (tables.empty()) ir_fatal_error(nullptr, msg_assertion_failed);
  SymbolTable* chosen = tables.back();
  for (SymbolTable* table : tables) {
    bool all_reach = true;
    for (QualifiedType* type : types)
      if (!reaches(type, table)) all_reach = false;
    if (!all_reach) {
      chosen = table;
      break;
    }
  }
  // The group starts with size 0 and grows with each field added below. An 8-bit field and then a
  // 32-bit one, each aligned to its size, give offsets 0 and 32 and a size of 64 in a group, but
  // offset 0 twice and a size of 32 in a union.
  G* group = nullptr;
  if constexpr (std::is_same<G, UnionType>::value)
    group = create_union_type(env(), IInteger(0), empty_group_alignment, IdString(), true, nullptr);
  else
    group = create_group_type(env(), IInteger(0), empty_group_alignment, IdString(), true, nullptr);
  auto name = names.begin();
  for (QualifiedType* type : types) {
    // Types beyond the last name get an empty name, in line with fields_match(), which lets a
    // short name list pass.
    IdString field_name = name != names.end() ? *name++ : IdString();
    if (is_union)
      builder->add_union_field(group, field_name, type, -1);
    else
      builder->add_field(group, field_name, type);
  }
  // Appended only now, so that a search of the table does not meet the group with part of its
  // fields.
  chosen->append_symbol_table_object(group);
  return group;
}

} // namespace

unsigned type_builder_generation() { return generation; }

// ---------------------------------------------------------------- registration
const IdString* type_builder_name() {
  // Built on the first call, so the name can be used while other static objects are still being
  // initialized, whatever their order. It is not deleted, which keeps the pointer valid until the
  // program ends.
  static const IdString* name = new IdString("TypeBuilder");
  return name;
}

TypeBuilderModule::TypeBuilderModule(SuifEnv* env, const char* name) : Module(env, name) {}

// The memories belong to the whole file, not to one builder, so they are cleared when any builder
// module goes away. A builder that lives on just searches its tables again.
TypeBuilderModule::~TypeBuilderModule() {
  delete builder_;
  forget_memories();
}

void TypeBuilderModule::initialize() {
  // Until this has run there is no factory under the builder's name, and the free functions such
  // as get_pointer_type_to() stop with an initialization error.
  builder_ = new TypeBuilder();
  suif_env_->add_object_factory(builder_);
}

// May be called repeatedly: once the module is registered, later calls return without adding a
// second one. The node module is required before the builder is registered.
void init_typebuilder(SuifEnv* env) {
  env->require_module("suifnodes");
  if (env->get_module_subsystem()->retrieve_module("TypeBuilder")) return;
  env->get_module_subsystem()->register_module(new TypeBuilderModule(env, "TypeBuilder"));
}

TypeBuilder* get_type_builder(SuifEnv* env) {
  // The cast is unchecked and relies on the factory registered under this name being a
  // TypeBuilder.
  return env ? static_cast<TypeBuilder*>(env->get_object_factory(*type_builder_name())) : nullptr;
}

namespace {
TypeBuilder* builder_or_fail(SuifEnv* env) {
  TypeBuilder* builder = get_type_builder(env);
  if (!builder) ir_fatal_error(nullptr, "initialization error in typebuilder call init_typebuilder\n");
  return builder;
}
} // namespace

// The first two shortcuts use the current environment. get_label_type_of() takes the builder from
// the given one, but the label type still comes from the current environment's file set, so both
// should be the same environment.
QualifiedType* get_qualified_type_of(Type* type) { return builder_or_fail(get_suif_env())->get_qualified_type(type); }
PointerType* get_pointer_type_to(Type* type) { return builder_or_fail(get_suif_env())->get_pointer_type(type); }
LabelType* get_label_type_of(SuifEnv* env) { return builder_or_fail(env)->get_label_type(); }

// ---------------------------------------------------------------- builder
const IdString* TypeBuilder::get_factory_name() const { return type_builder_name(); }

// Changes the current environment that env() reads, not a setting of this builder alone; later
// requests search and fill the file set of the new one.
void TypeBuilder::set_environment(SuifEnv* env) { set_suif_env(env); }

Type* TypeBuilder::unqualify(Type* type) { return unqualified_type(type); }

VoidType* TypeBuilder::get_void_type() {
  // Any void type in the table will do, since its size plays no part. One made here has size 0 and
  // alignment 0, so code that divides by a type's alignment must test for zero first.
  BasicSymbolTable* table = external_table();
  if (VoidType* found = find_in<VoidType>(table, [](VoidType*) { return true; })) return found;
  VoidType* type = create_void_type(env(), IInteger(0), 0, IdString());
  table->append_symbol_table_object(type);
  return type;
}

BooleanType* TypeBuilder::get_boolean_type(IInteger bit_size, int bit_alignment) {
  // The one-entry memory is tried first, then the external table, and a type is made only when
  // both miss. Requests that alternate between two sizes overwrite the entry each time and cost a
  // walk, but still get the same two objects.
  FileSetBlock* block = file_set_block_or_fail("fileset block not attached to suifenv");
  if (boolean_memory.type && boolean_memory.file_set_block == block && boolean_memory.bit_size == bit_size &&
      boolean_memory.bit_alignment == bit_alignment)
    return boolean_memory.type;
  BasicSymbolTable* table = external_table();
  BooleanType* type =
      find_in<BooleanType>(table, [&](BooleanType* t) { return same_size(t, bit_size, bit_alignment); });
  if (!type) {
    type = create_boolean_type(env(), bit_size, bit_alignment, IdString());
    table->append_symbol_table_object(type);
  }
  boolean_memory.file_set_block = block;
  boolean_memory.bit_size = bit_size;
  boolean_memory.bit_alignment = bit_alignment;
  boolean_memory.type = type;
  return type;
}

BooleanType* TypeBuilder::get_default_boolean_type() {
  // The target's type counts only if it is a boolean type. Without a target block, or with another
  // kind of type there, the result is 8 bits wide and aligned to 8.
  if (TargetInformationBlock* target = target_block())
    if (BooleanType* type = ir_cast<BooleanType>(target->get_boolean_type())) return type;
  return get_boolean_type(IInteger(8), 8);
}

IntegerType* TypeBuilder::get_default_integer_type(bool) {
  // Falls back in the same way, to a signed 32-bit type. The offsets of fields and the bounds made
  // by get_array_type_from_bounds() are constants of the type returned here.
  if (TargetInformationBlock* target = target_block())
    if (IntegerType* type = ir_cast<IntegerType>(target->get_word_type())) return type;
  return get_integer_type(IInteger(32), 32, true);
}

// Signedness, size and alignment all belong to the identity: a signed 32-bit type aligned to 8 is
// a different object from one aligned to 32.
IntegerType* TypeBuilder::get_integer_type(IInteger bit_size, int bit_alignment, bool is_signed) {
  BasicSymbolTable* table = external_table();
  IntegerType* type = find_in<IntegerType>(
      table, [&](IntegerType* t) { return t->get_is_signed() == is_signed && same_size(t, bit_size, bit_alignment); });
  if (type) return type;
  type = create_integer_type(env(), bit_size, bit_alignment, is_signed, IdString());
  table->append_symbol_table_object(type);
  return type;
}

IntegerType* TypeBuilder::get_smallest_integer_type() {
  IntegerType* smallest = nullptr;
  for (SymbolTableObject* object : external_table()->get_symbol_table_object_iterator()) {
    if (!object || object->get_class_code() != IntegerType::CODE) continue;
    IntegerType* type = static_cast<IntegerType*>(object);
    // The strict comparison keeps the earliest of equally small types. The result is null when the
    // table holds no integer type, so callers must be ready for that.
    if (!smallest || type->get_bit_size() < smallest->get_bit_size()) smallest = type;
  }
  return smallest;
}

FloatingPointType* TypeBuilder::get_float_type() { return get_floating_point_type(IInteger(32), 32); }
FloatingPointType* TypeBuilder::get_double_type() { return get_floating_point_type(IInteger(64), 64); }

FloatingPointType* TypeBuilder::get_floating_point_type(IInteger bit_size, int bit_alignment) {
  BasicSymbolTable* table = external_table();
  FloatingPointType* type =
      find_in<FloatingPointType>(table, [&](FloatingPointType* t) { return same_size(t, bit_size, bit_alignment); });
  if (type) return type;
  type = create_floating_point_type(env(), bit_size, bit_alignment, IdString());
  table->append_symbol_table_object(type);
  return type;
}

LabelType* TypeBuilder::get_label_type() {
  FileSetBlock* block = file_set_block_or_fail("file set block not attached to suifenv");
  // A remembered type counts only while its file set block is the current one. Label types have no
  // size to compare, so otherwise any label type in the external table is accepted.
  if (label_memory.type && label_memory.file_set_block == block) return label_memory.type;
  BasicSymbolTable* table = block->get_external_symbol_table();
  if (!table) ir_fatal_error(nullptr, "external_symbol table not attached");
  if (LabelType* found = find_in<LabelType>(table, [](LabelType*) { return true; })) return found;
  LabelType* type = create_label_type(env(), IdString());
  table->append_symbol_table_object(type);
  label_memory.file_set_block = block;
  label_memory.type = type;
  return type;
}

// ---------------------------------------------------------------- pointers and references
PointerType* TypeBuilder::get_pointer_type(Type* reference_type) {
  return get_sized_pointer_type(IInteger(32), 32, reference_type);
}

ReferenceType* TypeBuilder::get_reference_type(Type* reference_type) {
  return get_sized_reference_type(IInteger(32), 32, reference_type);
}

PointerType* TypeBuilder::get_sized_pointer_type(IInteger bit_size, int bit_alignment, Type* reference_type) {
  // Targets are compared by pointer, so a bare data type is first replaced by its qualified form.
  // Otherwise a request for the bare type and one for its unqualified form would end in two
  // different pointer types.
  if (reference_type && DataType::is_kind_of(reference_type->get_class_code()))
    reference_type = get_qualified_type(reference_type);
  QualifiedType* qualified = ir_cast<QualifiedType>(reference_type);
  ProcedureType* procedure = ir_cast<ProcedureType>(reference_type);
  if (qualified && qualified->get_pointer_type_cache()) return qualified->get_pointer_type_cache();
  if (procedure && procedure->get_pointer_type_cache()) return procedure->get_pointer_type_cache();
  // The pointer type is kept in the table of the type it points to. A type must therefore be
  // attached to a table before anything can point to it.
  SymbolTable* table = reference_type ? reference_type->get_symbol_table() : nullptr;
  if (!table) ir_fatal_error(nullptr, "reference type not attached");
  PointerType* type = find_in<PointerType>(table, [&](PointerType* t) {
    return t->get_target_type() == reference_type && same_size(t, bit_size, bit_alignment);
  });
  if (!type) {
    type = create_pointer_type(env(), bit_size, bit_alignment, reference_type, IdString());
    table->append_symbol_table_object(type);
  }
  if (qualified) qualified->set_pointer_type_cache(type);
  if (procedure) procedure->set_pointer_type_cache(type);
  return type;
}

ReferenceType* TypeBuilder::get_sized_reference_type(IInteger bit_size, int bit_alignment, Type* reference_type) {
  // Bare data types are replaced here as for pointers, so both spellings of a target meet in one
  // reference type.
  if (reference_type && DataType::is_kind_of(reference_type->get_class_code()))
    reference_type = get_qualified_type(reference_type);
  SymbolTable* table = reference_type ? reference_type->get_symbol_table() : nullptr;
  if (!table) ir_fatal_error(nullptr, "reference type not attached");
  ReferenceType* type = find_in<ReferenceType>(table, [&](ReferenceType* t) {
    return t->get_target_type() == reference_type && same_size(t, bit_size, bit_alignment);
  });
  if (type) return type;
  type = create_reference_type(env(), bit_size, bit_alignment, reference_type, IdString());
  table->append_symbol_table_object(type);
  return type;
}

// ---------------------------------------------------------------- arrays
ArrayType* TypeBuilder::get_array_type_from_bounds(Type* element_type, const IInteger& lower, const IInteger& upper) {
  // The two constants are new nodes that nobody else owns; get_sized_array_type() either puts them
  // into the new array type or deletes them.
  IntegerType* int_type = get_default_integer_type(true);
  return get_array_type(element_type, create_int_constant(env(), int_type, lower),
                        create_int_constant(env(), int_type, upper));
}

ArrayType* TypeBuilder::get_array_type(Type* element_type, Expression* lower_bound, Expression* upper_bound) {
  DataType* element = strip_to_data_type(element_type);
  if (!element) ir_fatal_error(nullptr, msg_assertion_failed);
  // The size is worked out before the bounds are handed on, because they may be deleted there.
  // Bounds 0 and 9 with 32-bit elements give 10 * 32 = 320 bits at the element's alignment, and
  // bounds 5 and 4 give 0 bits.
  IInteger count = element_count(constant_value(lower_bound), constant_value(upper_bound));
  return get_sized_array_type(count * element->get_bit_size(), element->get_bit_alignment(), element_type,
                              lower_bound, upper_bound);
}

// Takes over both bounds: they go into a new type or are deleted when an equal type exists, so the
// caller must not use them afterwards. Size and alignment are part of the identity and are taken
// as given, without a check against the bounds.
ArrayType* TypeBuilder::get_sized_array_type(IInteger bit_size, int bit_alignment, Type* element_type,
                                             Expression* lower_bound, Expression* upper_bound) {
  SymbolTable* table = element_type ? element_type->get_symbol_table() : nullptr;
  if (!table) ir_fatal_error(nullptr, "reference type not attached");
  // Arrays hold their element as a qualified type; a bare data type is
  // taken as its unqualified form so that equal requests meet.
  QualifiedType* element = to_qualified_type(element_type);
  // The external table, where most types live and which lasts as long as
  // the file set, is indexed; the small tables of procedures are walked.
  FileSetBlock* file_set = env() ? env()->get_file_set_block() : nullptr;
  const bool indexed = file_set && table == file_set->get_external_symbol_table();
  const std::string key =
      indexed ? constant_array_key(bit_size, bit_alignment, element, lower_bound, upper_bound) : std::string();
  ArrayType* found = nullptr;
  if (!key.empty()) {
    std::map<std::string, ArrayType*>& index = constant_arrays_of(table);
    auto entry = index.find(key);
    if (entry != index.end()) found = entry->second;
  }
  // With a key, a miss in the index is final, because constant_arrays_of() has just taken in the
  // latest objects of the table. The walk serves the other tables and bounds that are not
  // constants, for which the key is empty.
  if (!found && key.empty())
    found = find_in<ArrayType>(table, [&](ArrayType* t) {
      return same_size(t, bit_size, bit_alignment) && t->get_element_type() == element &&
             bounds_equal(t->get_lower_bound(), lower_bound) && bounds_equal(t->get_upper_bound(), upper_bound);
    });
  if (found) {
    // The bounds may be the found type's own nodes only when the caller
    // passed them back in; those must stay.
    if (lower_bound != found->get_lower_bound()) delete_ir_object(lower_bound);
    if (upper_bound != found->get_upper_bound()) delete_ir_object(upper_bound);
    return found;
  }
  ArrayType* type = create_array_type(env(), bit_size, bit_alignment, element, lower_bound,
                                      upper_bound, IdString());
  table->append_symbol_table_object(type);
  // The new type joins the index at the next request.
  return type;
}

// Holds the same facts that the walk compares, with the element given by its address. The blanks
// keep neighbouring numbers apart: without them bounds 1 and 12 would read the same as 11 and 2.
// An empty string means that a bound is not constant and the type cannot be indexed.
std::string TypeBuilder::constant_array_key(const IInteger& bit_size, int bit_alignment, const QualifiedType* element,
                                            const Expression* lower_bound, const Expression* upper_bound) const {
  const IntConstant* lower = ir_cast<IntConstant>(lower_bound);
  const IntConstant* upper = ir_cast<IntConstant>(upper_bound);
  if (!lower || !upper) return std::string();
  return std::to_string(reinterpret_cast<uintptr_t>(element)) + ' ' + bit_size.to_string() + ' ' +
         std::to_string(bit_alignment) + ' ' + lower->get_value().to_string() + ' ' + upper->get_value().to_string();
}

std::map<std::string, ArrayType*>& TypeBuilder::constant_arrays_of(SymbolTable* table) {
  const std::list<SymbolTableObject*>& objects = table->get_symbol_table_object_iterator();
  // One table is indexed at a time. Another table, or fewer objects than were counted last time,
  // means that entries may name types no longer there, so the index is rebuilt from nothing.
  if (table != indexed_table_ || objects.size() < indexed_objects_) {
    constant_arrays_.clear();
    indexed_table_ = table;
    indexed_objects_ = 0;
  }
  // Objects appended since the last request (by this builder or by others,
  // such as a reader of a file) join the index, oldest first, so that the
  // first of equal types is the one a walk of the table would find.
  std::vector<ArrayType*> added;
  // Only the tail is visited, which keeps a request cheap when the table is large. With 100
  // objects indexed and 103 present, the loop takes three steps back from the end; `added` is then
  // newest first and is read in reverse.
  size_t count = objects.size() - indexed_objects_;
  for (auto it = objects.rbegin(); count > 0; ++it, --count)
    if (*it && (*it)->get_class_code() == ArrayType::CODE) added.push_back(static_cast<ArrayType*>(*it));
  for (auto it = added.rbegin(); it != added.rend(); ++it) {
    ArrayType* t = *it;
    const std::string key = constant_array_key(t->get_bit_size(), t->get_bit_alignment(), t->get_element_type(),
                                               t->get_lower_bound(), t->get_upper_bound());
    // emplace() leaves an entry that already exists alone, so a later equal type does not displace
    // the earlier one. Arrays with bounds that are not constant have no key and stay out.
    if (!key.empty()) constant_arrays_.emplace(key, t);
  }
  indexed_objects_ = objects.size();
  return constant_arrays_;
}

MultiDimArrayType* TypeBuilder::get_multi_dim_array_type(Type* element_type, std::vector<Expression*>& lower_bounds,
                                                         std::vector<Expression*>& upper_bounds) {
  DataType* element = strip_to_data_type(element_type);
  if (!element) ir_fatal_error(nullptr, msg_assertion_failed);
  // Starts from one element and multiplies by the count of each dimension: bounds 0 to 3 and 0 to
  // 9 with 8-bit elements give 4 * 8 = 32 and then 10 * 32 = 320 bits. An empty dimension makes
  // the whole size 0.
  IInteger size = element->get_bit_size();
  for (size_t i = 0; i < lower_bounds.size(); ++i) {
    // A missing upper bound is tolerated only for this sum; get_sized_multi_dim_array_type() then
    // stops on the unequal numbers of bounds.
    IInteger upper = i < upper_bounds.size() ? constant_value(upper_bounds[i]) : IInteger::undetermined();
    size = element_count(constant_value(lower_bounds[i]), upper) * size;
  }
  return get_sized_multi_dim_array_type(size, element->get_bit_alignment(), element_type, lower_bounds,
                                        upper_bounds);
}

MultiDimArrayType* TypeBuilder::get_sized_multi_dim_array_type(IInteger bit_size, int bit_alignment,
                                                               Type* element_type,
                                                               std::vector<Expression*>& lower_bounds,
                                                               std::vector<Expression*>& upper_bounds) {
  SymbolTable* table = element_type ? element_type->get_symbol_table() : nullptr;
  if (!table) ir_fatal_error(nullptr, "multi dimension array element type not attached");
  if (lower_bounds.size() != upper_bounds.size())
    ir_fatal_error(nullptr, "inconsistent numbers of bounds in multi dimensioned array");
  QualifiedType* element = to_qualified_type(element_type);
  MultiDimArrayType* found = find_in<MultiDimArrayType>(table, [&](MultiDimArrayType* t) {
    if (!same_size(t, bit_size, bit_alignment) || t->get_element_type() != element) return false;
    // The counts must agree before the loop runs, since it uses the request's number of dimensions
    // to index the bounds of `t`.
    if (static_cast<size_t>(t->get_lower_bound_count()) != lower_bounds.size() ||
        static_cast<size_t>(t->get_upper_bound_count()) != upper_bounds.size())
      return false;
    for (size_t i = 0; i < lower_bounds.size(); ++i)
      if (!bounds_equal(t->get_lower_bound(static_cast<int>(i)), lower_bounds[i]) ||
          !bounds_equal(t->get_upper_bound(static_cast<int>(i)), upper_bounds[i]))
        return false;
    return true;
  });
  if (found) {
    // The existing type already has equal bounds, so the ones passed in are no longer needed.
    // Those whose parent is the found type are its own nodes, handed back by the caller, and must
    // survive.
    for (Expression* bound : lower_bounds)
      if (bound && bound->get_parent() != found) delete_ir_object(bound);
    for (Expression* bound : upper_bounds)
      if (bound && bound->get_parent() != found) delete_ir_object(bound);
    return found;
  }
  MultiDimArrayType* type =
      create_multi_dim_array_type(env(), bit_size, bit_alignment, element, IdString());
  // Lower and upper bounds are appended in step, so the same index names both bounds of one
  // dimension.
  for (size_t i = 0; i < lower_bounds.size(); ++i) {
    type->append_lower_bound(lower_bounds[i]);
    type->append_upper_bound(upper_bounds[i]);
  }
  table->append_symbol_table_object(type);
  return type;
}

// ---------------------------------------------------------------- qualified types
QualifiedType* TypeBuilder::get_qualified_type(Type* type) { return get_qualified_type_with_list(type, {}); }

// A type that is already qualified comes back as it is, with its qualifications and without a
// search. Anything else gets the form with no qualifications.
QualifiedType* TypeBuilder::to_qualified_type(Type* type) {
  if (QualifiedType* qualified = ir_cast<QualifiedType>(type)) return qualified;
  return get_qualified_type_with_list(type, {});
}

QualifiedType* TypeBuilder::get_qualified_type_with(Type* type, IdString qualification) {
  return get_qualified_type_with_list(type, {qualification});
}

QualifiedType* TypeBuilder::add_qualification(QualifiedType* type, IdString qualification) {
  return add_qualifications(type, {qualification});
}

QualifiedType* TypeBuilder::add_qualifications(QualifiedType* type, const std::list<IdString>& qualifications) {
  // Starts from the qualifications the type has and adds only those it lacks. The request then
  // goes out for the base type rather than `type`, since get_qualified_type_with_list() collects
  // the qualifications of a qualified type itself and would count them twice.
  std::list<IdString> all = type->get_qualification_iterator();
  for (IdString q : qualifications)
    if (!type->has_qualification(q)) all.push_back(q);
  return get_qualified_type_with_list(type->get_base_type(), all);
}

QualifiedType* TypeBuilder::get_qualified_type_with_list(Type* type, std::list<IdString> qualifications) {
  // The cache holds the unqualified form only: a request with
  // qualifications must not get the plain type back.
  DataType* data = ir_cast<DataType>(type);
  if (data && data->get_qualified_type_cache() && qualifications.empty()) return data->get_qualified_type_cache();
  // Peels off every layer of qualified type and gathers its qualifications, so the result sits
  // directly on the base type. A request on an already qualified type thus keeps the
  // qualifications it had.
  while (type && type->get_class_code() == QualifiedType::CODE) {
    QualifiedType* qualified = static_cast<QualifiedType*>(type);
    for (IdString q : qualified->get_qualification_iterator()) qualifications.push_back(q);
    type = qualified->get_base_type();
  }
  data = ir_cast<DataType>(type);
  SymbolTable* table = type ? type->get_symbol_table() : nullptr;
  if (!table) ir_fatal_error(nullptr, "Base type not attached to a symbol table");
  QualifiedType* found = find_in<QualifiedType>(table, [&](QualifiedType* t) {
    if (t->get_base_type() != type) return false;
    // Order does not matter: the counts must agree and each requested qualification must be
    // present, so "const volatile" and "volatile const" find the same type.
    if (static_cast<size_t>(t->get_qualification_count()) != qualifications.size()) return false;
    for (IdString q : qualifications)
      if (!t->has_qualification(q)) return false;
    return true;
  });
  if (!found) {
    found = create_qualified_type(env(), data, IdString());
    for (IdString q : qualifications) found->append_qualification(q);
    table->append_symbol_table_object(found);
  }
  // The test comes after the layers were peeled off, so a type that brought qualifications along
  // is not cached as the plain form.
  if (data && qualifications.empty()) data->set_qualified_type_cache(found);
  return found;
}

// ---------------------------------------------------------------- procedure types
CProcedureType* TypeBuilder::get_c_procedure_type(DataType* result_type, const std::list<QualifiedType*>& arguments,
                                                   bool flag1, bool flag2, int bit_alignment) {
  // An alignment of 0 asks for the default of 32. It is replaced before the search so that both
  // ways of asking find the same type.
  if (bit_alignment == 0) bit_alignment = 32;
  BasicSymbolTable* external = external_table();
  AnnotableObject* chosen = common_table(result_type ? result_type->get_parent() : nullptr, external);
  auto argument = arguments.begin();
  // Without a table from the result type, for instance when there is no result type, the first
  // argument's parent becomes the starting point and the loop goes on with the second.
  if (!chosen && argument != arguments.end()) chosen = (*argument++)->get_parent();
  for (; chosen && argument != arguments.end(); ++argument)
    chosen = common_table((*argument)->get_parent(), chosen);
  SymbolTable* table = ir_cast<SymbolTable>(chosen);
  // The external table is the fallback when the types have no common table.
  if (!table) table = external;
  CProcedureType* found = find_in<CProcedureType>(table, [&](CProcedureType* t) {
    // The number of arguments is compared first, which keeps get_argument() within range below.
    // The result and argument types must then be the very same objects, in the same order.
    if (static_cast<size_t>(t->get_argument_count()) != arguments.size()) return false;
    if (t->get_flag1() != flag1 || t->get_flag2() != flag2 || t->get_bit_alignment() != bit_alignment) return false;
    if (t->get_result_type() != result_type) return false;
    int i = 0;
    for (QualifiedType* each : arguments)
      if (t->get_argument(i++) != each) return false;
    return true;
  });
  if (found) return found;
  CProcedureType* type = create_c_procedure_type(env(), result_type, flag1, flag2, bit_alignment, IdString());
  table->append_symbol_table_object(type);
  for (QualifiedType* each : arguments) type->append_argument(each);
  return type;
}

// ---------------------------------------------------------------- groups and fields
GroupType* TypeBuilder::get_group_type(const std::list<SymbolTable*>& tables, const std::list<IdString>& names,
                                       const std::list<QualifiedType*>& types) {
  return get_or_make_group<GroupType>(this, tables, names, types, false);
}

UnionType* TypeBuilder::get_union_type(const std::list<SymbolTable*>& tables, const std::list<IdString>& names,
                                       const std::list<QualifiedType*>& types) {
  return get_or_make_group<UnionType>(this, tables, names, types, true);
}

FieldSymbol* TypeBuilder::add_field(GroupType* group, IdString name, QualifiedType* field_type) {
  // Each field goes behind the ones already there, so the order of calls fixes the layout.
  IInteger offset = group->get_bit_size();
  DataType* d = field_type->get_base_type();
  int alignment = d->get_bit_alignment();
  if (alignment > group->get_bit_alignment()) group->set_bit_alignment(alignment);
  // An alignment of 0, as void types made here have, must not reach the remainder below.
  if (alignment > 0) {
    // Rounds the offset up to the field's alignment. With 40 bits in use and an alignment of 32,
    // the remainder is 8 and 24 bits are added, giving 64; an offset that already fits stays.
    IInteger misalignment = offset % IInteger(alignment);
    if (misalignment > IInteger(0)) offset += IInteger(alignment) - misalignment;
  }
  FieldSymbol* field = create_field_symbol(
      env(), field_type, create_int_constant(env(), get_default_integer_type(true), offset), name, false);
  group->get_group_symbol_table()->add_symbol(field);
  // Counts the gap before the field as well: a 32-bit field placed at 64 brings the group to 96
  // bits.
  group->set_bit_size(offset + d->get_bit_size());
  return field;
}

// All members start at offset 0, so size and alignment are the largest seen so far. A negative
// position appends the field; any other inserts it at that place in the table.
FieldSymbol* TypeBuilder::add_union_field(GroupType* group, IdString name, QualifiedType* field_type, int position) {
  DataType* d = field_type->get_base_type();
  if (d->get_bit_alignment() > group->get_bit_alignment()) group->set_bit_alignment(d->get_bit_alignment());
  FieldSymbol* field = create_field_symbol(
      env(), field_type, create_int_constant(env(), get_default_integer_type(true), IInteger(0)), name, false);
  GroupSymbolTable* table = group->get_group_symbol_table();
  if (position < 0) {
    table->add_symbol(field);
  } else {
    table->insert_symbol_table_object(position, field);
    // Insertion by position is followed by a separate lookup entry, so that a named field can be
    // found by name. A field without a name has nothing to enter.
    if (!name.is_empty()) table->add_lookup_entry(name, field);
  }
  if (d->get_bit_size() > group->get_bit_size()) group->set_bit_size(d->get_bit_size());
  return field;
}

FieldSymbol* TypeBuilder::find_field_of_type(GroupType* group, Type* type) {
  for (SymbolTableObject* object : group->get_group_symbol_table()->get_symbol_table_object_iterator()) {
    FieldSymbol* field = ir_cast<FieldSymbol>(object);
    if (!field) continue;
    // `type` may be the field's own qualified type or the base type under it, so a search by base
    // type ignores qualifications. The first such field in table order is returned.
    if (field->get_type() == type || (field->get_type() && field->get_type()->get_base_type() == type)) return field;
  }
  return nullptr;
}

FieldSymbol* TypeBuilder::find_field_at(GroupType* group, const IInteger& bit_offset) {
  for (SymbolTableObject* object : group->get_group_symbol_table()->get_symbol_table_object_iterator()) {
    FieldSymbol* field = ir_cast<FieldSymbol>(object);
    if (!field || !field->get_type() || !field->get_type()->get_base_type()) continue;
    IInteger start = constant_value(field->get_bit_offset());
    IInteger end = start + field->get_type()->get_base_type()->get_bit_size();
    // The start belongs to the field and the end does not: with 32-bit fields at 0 and 32, bit 31
    // is in the first and bit 32 in the second. A field of size 0 contains no bit, and among
    // overlapping union members the first wins.
    if (start <= bit_offset && end > bit_offset) return field;
  }
  return nullptr;
}

FieldSymbol* TypeBuilder::find_innermost_field_at(GroupType* group, const IInteger& bit_offset) {
  IInteger offset = bit_offset;
  FieldSymbol* field = find_field_at(group, offset);
  // Goes down one nested group per round and makes the offset relative to it: bit 96 in a group
  // placed at 64 is looked up as bit 32 there. A gap in an inner group gives null, not the field
  // that holds that group. Arrays are not entered.
  while (field) {
    GroupType* inner = ir_cast<GroupType>(field->get_type()->get_base_type());
    if (!inner) break;
    offset -= constant_value(field->get_bit_offset());
    field = find_field_at(inner, offset);
  }
  return field;
}

DataType* TypeBuilder::find_innermost_type_at(GroupType* group, const IInteger& bit_offset) {
  FieldSymbol* field = find_innermost_field_at(group, bit_offset);
  if (!field || !field->get_type()) return nullptr;
  DataType* type = field->get_type()->get_base_type();
  // Strips all array layers, so a bit in an array of arrays yields the innermost element type. If
  // that element is a group, the group itself is returned; its fields are not searched.
  while (ArrayType* array = ir_cast<ArrayType>(type)) {
    if (!array->get_element_type()) return nullptr;
    type = array->get_element_type()->get_base_type();
  }
  return type;
}
