/*
 * Builds typed IR nodes for a front end by deriving each node's type from the operands and handing
 * both to the create functions of the environment. The address helpers feed the memory operations:
 * field_addr finds the field and types its address, and load_field and store_field pass that
 * address on to load and store. Types are compared and cast after their outer qualifiers are
 * stripped. A failed check ends the run through ir_fatal_error, so the code after a check may rely
 * on its condition. The two functions at the end read constants back, reduced to the width of
 * their type.
 */
#include "ir_builder.h"

#include "factory.h"
#include "ir_utils.h"
#include "opcode_names.h"

namespace {

// The character type, shared by every builder; remembered together with
// the builder generation it was found under.
IntegerType* cached_char_type = nullptr;
// A cached type is used only while this equals the current generation; after a change the old
// pointer would belong to an earlier builder's types.
unsigned cached_char_generation = 0;

// Records start at byte alignment: a record that never gets a field must
// still be placeable by the data layout, which divides by the alignment.
constexpr int empty_record_alignment = 8;

// Does not return when the condition is false, which is why callers dereference the tested pointer
// right afterwards.
void check(bool condition) {
  if (!condition) ir_fatal_error(nullptr, msg_assertion_failed);
}

// Looks at the type as given, without stripping qualifiers. Kind tests rather than exact code
// comparisons let classes derived from the three kinds pass too.
bool is_arithmetic_type(const DataType* type) {
  if (!type) return false;
  uint32_t code = type->get_class_code();
  return IntegerType::is_kind_of(code) || FloatingPointType::is_kind_of(code) || PointerType::is_kind_of(code);
}

} // namespace

// type_builder_ is computed from env_, which works because env_ is declared before it in the
// class; members are initialized in declaration order.
IrBuilder::IrBuilder(SymbolTable* symbol_table)
    : symbol_table_(symbol_table), env_(get_suif_env()), type_builder_(get_type_builder(env_)) {}

// Every use of the type builder goes through here, so a builder can be constructed without one and
// fails only when a type is needed.
TypeBuilder* IrBuilder::types() {
  if (!type_builder_) ir_fatal_error(nullptr, "initialization error in typebuilder call init_typebuilder\n");
  return type_builder_;
}

IntegerType* IrBuilder::default_int_type() { return types()->get_default_integer_type(true); }

IntegerType* IrBuilder::char_type() {
  // A null result from an earlier attempt does not count as cached, so the lookup is repeated
  // until it succeeds. A hit returns without calling types().
  if (cached_char_type && cached_char_generation == type_builder_generation()) return cached_char_type;
  cached_char_type = types()->get_smallest_integer_type();
  cached_char_generation = type_builder_generation();
  return cached_char_type;
}

QualifiedType* IrBuilder::get_qualified_type(Type* type) { return types()->get_qualified_type(type); }

PointerType* IrBuilder::get_pointer_type(Type* type) { return types()->get_pointer_type(type); }

Type* IrBuilder::pointee_type(Type* type) {
  PointerType* pointer = ir_cast<PointerType>(TypeBuilder::unqualify(type));
  // Only the pointer's own qualifiers are stripped; the target is returned with whatever
  // qualifiers it has.
  return pointer ? pointer->get_target_type() : nullptr;
}

bool IrBuilder::types_match(Type* a, Type* b) {
  return types_equal(TypeBuilder::unqualify(a), TypeBuilder::unqualify(b), nullptr);
}

// ---------------------------------------------------------------- symbols and records
VariableSymbol* IrBuilder::new_var(IdString name, QualifiedType* type, bool is_address_taken) {
  // The variable is registered at once in the builder's symbol table, which must not be null here
  // or in new_struct_type.
  VariableSymbol* variable = create_variable_symbol(env_, type, name, is_address_taken);
  symbol_table_->add_symbol(variable);
  return variable;
}

StructType* IrBuilder::new_struct_type(IdString name) {
  GroupSymbolTable* fields = create_group_symbol_table(env_, nullptr);
  // The record starts with size 0 and an empty field table; fields arrive later through add_field.
  StructType* type = create_struct_type(env_, IInteger(0), empty_record_alignment, name, true, fields);
  symbol_table_->add_symbol(type);
  return type;
}

FieldSymbol* IrBuilder::add_field(GroupType* group, IdString name, QualifiedType* field_type) {
  return types()->add_field(group, name, field_type);
}

// Scans the group's table in order, comparing interned name handles. The first object with the
// name decides the result: if it is not a field, the answer is null and the scan does not go on.
FieldSymbol* IrBuilder::find_field(GroupType* group, IdString name) {
  GroupSymbolTable* fields = group ? group->get_group_symbol_table() : nullptr;
  if (!fields) return nullptr;
  for (SymbolTableObject* object : fields->get_symbol_table_object_iterator())
    if (object && object->get_name() == name) return ir_cast<FieldSymbol>(object);
  return nullptr;
}

// ---------------------------------------------------------------- addresses, loads and stores
SymbolAddressExpression* IrBuilder::sym_addr(Symbol* symbol) {
  // The pointer is made to the symbol's full type, so qualifiers on the symbol remain visible in
  // the address type.
  return create_symbol_address_expression(env_, get_pointer_type(symbol->get_type()), symbol);
}

// The base must be a pointer to a group type that has the named field; each step is checked before
// its result is used. The result points to the field's declared type, so it can serve as the base
// of another field_addr when that field is itself a record.
FieldAccessExpression* IrBuilder::field_addr(Expression* base_address, IdString field_name) {
  PointerType* pointer = ir_cast<PointerType>(TypeBuilder::unqualify(base_address->get_result_type()));
  check(pointer != nullptr);
  GroupType* group = ir_cast<GroupType>(TypeBuilder::unqualify(pointer->get_target_type()));
  check(group != nullptr);
  FieldSymbol* field = find_field(group, field_name);
  check(field != nullptr);
  return create_field_access_expression(env_, get_pointer_type(field->get_type()), base_address, field);
}

LoadExpression* IrBuilder::load(Expression* address) {
  PointerType* pointer = ir_cast<PointerType>(TypeBuilder::unqualify(address->get_result_type()));
  check(pointer != nullptr);
  // Qualifiers belong to the memory, not to the value read, so the load's result type is the
  // unqualified target.
  DataType* type = ir_cast<DataType>(TypeBuilder::unqualify(pointer->get_target_type()));
  check(type != nullptr);
  return create_load_expression(env_, type, address);
}

LoadVariableExpression* IrBuilder::load_var(VariableSymbol* variable) {
  DataType* type = ir_cast<DataType>(TypeBuilder::unqualify(variable->get_type()));
  check(type != nullptr);
  return create_load_variable_expression(env_, type, variable);
}

LoadExpression* IrBuilder::load_field(Expression* base_address, IdString field_name) {
  return load(field_addr(base_address, field_name));
}

StoreStatement* IrBuilder::store(Expression* address, Expression* value) {
  // Both sides are compared unqualified, so a plain value can go to a location whose type is
  // qualified. No conversion is inserted: a value of another type must pass through convert first.
  check(types_match(pointee_type(address->get_result_type()), value->get_result_type()));
  return create_store_statement(env_, value, address);
}

StoreVariableStatement* IrBuilder::store_var(VariableSymbol* variable, Expression* value) {
  check(types_match(variable->get_type(), value->get_result_type()));
  return create_store_variable_statement(env_, variable, value);
}

StoreStatement* IrBuilder::store_field(Expression* base_address, IdString field_name, Expression* value) {
  return store(field_addr(base_address, field_name), value);
}

// ---------------------------------------------------------------- constants and arithmetic
IntConstant* IrBuilder::integer_const(const IInteger& value) {
  // The value is stored as given, not reduced to the int type; get_int_constant_value does that
  // when it is read.
  return create_int_constant(env_, default_int_type(), value);
}

IntConstant* IrBuilder::int_const(int value) { return integer_const(IInteger(value)); }

IntConstant* IrBuilder::char_const(char c) {
  // Whether plain char is signed depends on the platform; going through signed char gives the same
  // number everywhere. The byte 0xE9 becomes -23, not 233.
  return create_int_constant(env_, char_type(), IInteger(static_cast<int>(static_cast<signed char>(c))));
}

// Checks nothing: the caller must choose a result type that suits the opcode and the operands.
BinaryExpression* IrBuilder::binary(IdString opcode, DataType* result_type, Expression* source1,
                                    Expression* source2) {
  return create_binary_expression(env_, result_type, opcode, source1, source2);
}

// The operands are not brought to a common type, so their order matters: for operands of different
// types the first one sets the result type.
BinaryExpression* IrBuilder::multiply(Expression* a, Expression* b) {
  check(is_arithmetic_type(a->get_result_type()) && is_arithmetic_type(b->get_result_type()));
  return binary(k_multiply, a->get_result_type(), a, b);
}

BinaryExpression* IrBuilder::add(Expression* a, Expression* b) {
  check(is_arithmetic_type(a->get_result_type()) && is_arithmetic_type(b->get_result_type()));
  return binary(k_add, a->get_result_type(), a, b);
}

UnaryExpression* IrBuilder::convert(Expression* expression, DataType* type) {
  return create_unary_expression(env_, type, k_convert, expression);
}

// ---------------------------------------------------------------- constant values
IInteger fit_value_to_type(DataType* type, const IInteger& value) {
  // A missing type has no size to fit to.
  if (!type) return value;
  // The cast is null for a type that is not an integer type, which makes the last argument below
  // false and the reduction unsigned. With 8 bits, 200 becomes -56 for a signed type and stays 200
  // for an unsigned one.
  IntegerType* integer = ir_cast<IntegerType>(type);
  return reduce_to_width(value, type->get_bit_size(), integer && integer->get_is_signed());
}

IInteger get_int_constant_value(Expression* expression) {
  IntConstant* constant = ir_cast<IntConstant>(expression);
  if (!constant) return IInteger::undetermined();
  // The constant may hold more bits than its type: 300 in an unsigned 8-bit type reads as 44.
  return fit_value_to_type(constant->get_result_type(), constant->get_value());
}
