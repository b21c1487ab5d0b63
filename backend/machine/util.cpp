// Utilities of the back end over the IR.
#include "machine/util.h"

#include "opcode_names.h"
#include "suif_env.h"

#include "factory.h"
#include "ir_utils.h"
#include "machine/contexts.h"
#include "machine/note.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "type_builder.h"

// Gives the passes short ways to reach parts of the IR, classify symbols by scope, create
// variables, labels and jump tables, and turn data initialisers into operands. Much of it depends
// on the focus kept by the machine library: the external and file-set tables are found through the
// current file block, and new variables go to the current procedure, so the focus must be set
// first. Types that the code needs come from the predefined machine types or the environment's
// type builder.
static const char* const assert_source = "machine/util";

IdString get_name(const SymbolTableObject* object) { return object->get_name(); }
ProcedureSymbol* get_proc_sym(ProcedureDefinition* proc_def) { return proc_def->get_procedure_symbol(); }
IdString get_proc_name(ProcedureDefinition* proc_def) { return get_proc_sym(proc_def)->get_name(); }
// Gives null when the procedure has a body of another class than AnyBody.
AnyBody* get_body(ProcedureDefinition* proc_def) { return ir_cast<AnyBody>(proc_def->get_body()); }
void set_body(ProcedureDefinition* proc_def, AnyBody* body) { proc_def->set_body(body); }
SymbolTable* get_proc_symtab(ProcedureDefinition* proc_def) { return proc_def->get_symbol_table(); }
int get_formal_count(ProcedureDefinition* proc_def) { return proc_def->get_formal_parameter_count(); }
ParameterSymbol* get_formal(ProcedureDefinition* proc_def, int n) { return proc_def->get_formal_parameter(n); }

namespace {
// The file set is reached as the parent of the file block in focus. Without such a block, or with
// another kind of parent, the program ends here, so callers never get null.
FileSetBlock* owning_file_set() {
  FileBlock* file_block = get_current_file_block();
  claim(file_block != nullptr);
  auto* file_set = ir_cast<FileSetBlock>(file_block->get_parent());
  claim(file_set != nullptr);
  return file_set;
}
} // namespace

SymbolTable* get_external_symtab() { return owning_file_set()->get_external_symbol_table(); }
SymbolTable* get_file_set_symtab() { return owning_file_set()->get_file_set_symbol_table(); }
DataType* get_value_block_type(ValueBlock* block) { return block->get_type(); }
int get_sub_block_count(MultiValueBlock* block) { return block->get_sub_block_count(); }
// The block is the second half of the stored pair; the first half is dropped.
ValueBlock* get_sub_block(MultiValueBlock* block, int n) { return block->get_sub_block(n).second; }
bool is_addr_taken(Symbol* symbol) { return symbol->get_is_address_taken(); }
void set_addr_taken(Symbol* symbol, bool taken) { symbol->set_is_address_taken(taken); }

// A table is global when its owner is a file block or a file set. A null table, or one owned by a
// procedure, is not.
bool is_global(SymbolTable* table) {
  AnnotableObject* owner = table ? table->get_parent() : nullptr;
  return ir_cast<FileBlock>(owner) || ir_cast<FileSetBlock>(owner);
}
bool is_external(SymbolTable* table) {
  auto* file_set = ir_cast<FileSetBlock>(table ? table->get_parent() : nullptr);
  // The file set owns more than one table, so the owner alone does not decide; the table must be
  // the external one itself.
  return file_set && file_set->get_external_symbol_table() == table;
}
bool is_private(SymbolTable* table) { return table && ir_cast<FileBlock>(table->get_parent()); }
bool is_global(Symbol* symbol) { return is_global(symbol->get_symbol_table()); }
bool is_external(Symbol* symbol) { return is_external(symbol->get_symbol_table()); }
bool is_private(Symbol* symbol) { return is_private(symbol->get_symbol_table()); }

bool is_defined(Symbol* symbol) {
  // Symbols in local scopes count as not defined here even when they carry a definition.
  if (!is_global(symbol)) return false;
  if (auto* var = ir_cast<VariableSymbol>(symbol)) return var->get_definition() != nullptr;
  if (auto* proc = ir_cast<ProcedureSymbol>(symbol)) return proc->get_definition() != nullptr;
  return false;
}

// A local variable with a definition, meaning static data, is neither auto nor defined by these
// tests. Local symbols other than variables and procedures count as auto.
bool is_auto(Symbol* symbol) {
  if (is_global(symbol)) return false;
  if (auto* var = ir_cast<VariableSymbol>(symbol)) return var->get_definition() == nullptr;
  if (auto* proc = ir_cast<ProcedureSymbol>(symbol)) return proc->get_definition() == nullptr;
  return true;
}

int get_bit_alignment(Type* type) {
  auto* data = ir_cast<DataType>(unqualify(type));
  if (!data) ir_fatal_error(nullptr, msg_assertion_failed);
  return data->get_bit_alignment();
}

// Qualifiers are stripped from the pointer only; those on the type it points to stay in the
// result.
Type* get_referenced_type(Type* pointer_type) {
  auto* pointer = ir_cast<PointerType>(unqualify(pointer_type));
  claim(pointer != nullptr);
  return pointer->get_target_type();
}

void fprint_integer(FILE* file, const IInteger& value) {
  std::string text = value.to_string();
  claim(text.size() < 1024);
  std::fputs(text.c_str(), file);
}

// ---------------------------------------------------------------- new entities
VariableSymbol* new_named_var(Type* type, const char* base_name) {
  ProcedureDefinition* proc = get_current_proc_def();
  claim(proc != nullptr);
  // A variable takes a qualified type. One that is already qualified is used unchanged, so its
  // qualifiers survive; a plain type is wrapped.
  auto* qualified = ir_cast<QualifiedType>(type);
  if (!qualified) qualified = get_qualified_type_of(type);
  return new_unique_var(get_suif_env(), proc, qualified, String(base_name));
}

VariableSymbol* new_const_var(Opnd immediate, const char* base_name) {
  Type* type = get_type(immediate);
  VariableSymbol* var = new_named_var(type, base_name);
  claim(is_immed(immediate));
  SuifEnv* env = get_suif_env();
  auto* data_type = ir_cast<DataType>(unqualify(type));
  Expression* constant;
  // A floating-point immediate carries its value as text, and that text goes into the constant
  // unchanged, so no precision is lost through a binary conversion here.
  if (is_floating_point(type))
    constant = create_float_constant(env, data_type, String(get_immed_string(immediate).c_str()));
  else
    constant = create_int_constant(env, data_type, get_immed_int(immediate));
  ValueBlock* value = create_expression_value_block(env, constant);
  VariableDefinition* definition = create_variable_definition(env, var, get_bit_alignment(type), value, false);
  // The definition has to be linked twice: from the symbol, which is_auto and is_defined consult,
  // and in the procedure's definition block below.
  var->set_definition(definition);
  get_current_proc_def()->get_definition_block()->append_variable_definition(definition);
  return var;
}

CodeLabelSymbol* new_named_label(const char* base_name) {
  ProcedureDefinition* proc = get_current_proc_def();
  // With no procedure in focus the label is made in the scope of the current file block.
  AnnotableObject* scope = proc ? static_cast<AnnotableObject*>(proc) : get_current_file_block();
  return new_unique_label(get_suif_env(), scope, String(base_name));
}

// Builds a dense table of label addresses, one entry for each value from the first case to the
// last, with gaps filled by the default label. Cases 3 and 5 give three entries: the target of 3,
// the default label for 4 and the target of 5. The case values must be in ascending order without
// repeats, and case_targets must run parallel to them.
VariableSymbol* build_mbr_table(MbrNote* note) {
  claim(!note->case_values.empty());
  int first = note->case_values.front();
  int last = note->case_values.back();
  claim(last >= first);
  SuifEnv* env = get_suif_env();
  Type* address = type_addr();
  int element_size = get_c_bit_size(address);
  QualifiedType* element_type = get_qualified_type_of(address);
  auto* bound_type = ir_cast<DataType>(type_u32());
  // Computed in IInteger because last - first + 1 can exceed an int when the cases lie far apart.
  IInteger entries = IInteger(last) - IInteger(first) + IInteger(1);
  ArrayType* table_type = create_array_type(env, entries * IInteger(element_size), 0, element_type,
                                            create_int_constant(env, bound_type, IInteger(first)),
                                            create_int_constant(env, bound_type, IInteger(last)), emptyIdString);
  nearest_symbol_table(get_current_proc_def())->append_symbol_table_object(table_type);
  VariableSymbol* table = new_named_var(table_type, "_var");

  MultiValueBlock* block = create_multi_value_block(env, table_type);
  auto* address_data = ir_cast<DataType>(address);
  size_t next_case = 0;
  // The counter is wider than int so that the loop can step past a last case equal to the largest
  // int and stop.
  for (long long v = first; v <= last; ++v) {
    CodeLabelSymbol* label = note->default_label;
    if (next_case < note->case_values.size() && note->case_values[next_case] == v) label = note->case_targets[next_case++];
    Expression* entry = create_symbol_address_expression(env, address_data, label);
    // Offsets are in bits and count from the first case: with 32-bit addresses and cases starting
    // at 3, the entry for 5 lies at (5 - 3) * 32 = 64.
    block->add_sub_block(IInteger(v - first) * IInteger(element_size), create_expression_value_block(env, entry));
  }
  // The walk takes a case only when its value comes up, so a repeated or misplaced one is never
  // consumed. With 3, 3, 5 the second 3 blocks the rest, next_case stops at 1 and this check
  // fails.
  claim(next_case == note->case_values.size());
  // The alignment is that of one address entry, not one read from the array type.
  VariableDefinition* definition = create_variable_definition(env, table, element_type->get_base_type()->get_bit_alignment(), block, false);
  get_current_proc_def()->get_definition_block()->append_variable_definition(definition);
  table->set_definition(definition);
  // The note remembers the table so that later users of the branch can find it.
  note->table = table;
  return table;
}

// ---------------------------------------------------------------- file names
IdString pass_output_name(const std::vector<std::string>& file_names) {
  claim(get_suif_env() && get_suif_env()->get_file_set_block());
  int given = static_cast<int>(file_names.size());
  // Past this check there are zero names or one, and zero yields the empty name.
  claim(given < 2, "Too many file names: already have input");
  int taken = given == 1 ? 1 : 0;
  IdString name = given == 1 ? IdString(file_names[0].c_str()) : emptyIdString;
  claim(given == taken, "Too many file names: expected %d, got %d", taken, given);
  return name;
}

IdString option_file_name(const std::vector<std::string>& file_names, int n) {
  // An index out of range, negative ones included, gives the empty name rather than a failure, so
  // a caller can ask for a name that was not supplied.
  if (n < 0 || n >= static_cast<int>(file_names.size())) return emptyIdString;
  return IdString(file_names[n].c_str());
}

// ---------------------------------------------------------------- types through the builder
namespace {
// Returns the first target block among the file set's information blocks, or null when there is no
// environment, file set or such block. The caller has to check.
TargetInformationBlock* target_information() {
  FileSetBlock* file_set = get_suif_env() ? get_suif_env()->get_file_set_block() : nullptr;
  if (file_set)
    for (GlobalInformationBlock* block : file_set->get_information_block_iterator())
      if (auto* target = ir_cast<TargetInformationBlock>(block)) return target;
  return nullptr;
}
} // namespace

Type* get_sized_pointer_type(Type* reference_type) {
  TypeBuilder* builder = get_type_builder(get_suif_env());
  TargetInformationBlock* target = target_information();
  claim(builder != nullptr && target != nullptr);
  // The pointer's size and the first integer argument both come from the target block, which is
  // why a missing block ends the program above.
  return builder->get_sized_pointer_type(target->get_word_size(), target->get_int1(), reference_type);
}

Type* get_array_type(Type* element_type, int lower, int upper) {
  TypeBuilder* builder = get_type_builder(get_suif_env());
  claim(builder != nullptr);
  // The element type is wrapped only when it is not qualified yet, so existing qualifiers are
  // kept.
  Type* element = ir_cast<QualifiedType>(element_type) ? element_type : get_qualified_type_of(element_type);
  return builder->get_array_type_from_bounds(element, IInteger(lower), IInteger(upper));
}

// ---------------------------------------------------------------- data initialisers
namespace {
// Expects an integer or a floating-point constant; the caller tests for both first. The operand is
// built from value and type alone, so a constant with annotations is refused instead of losing
// them silently.
Opnd opnd_of_constant(Expression* expression) {
  if (auto* integer = ir_cast<IntConstant>(expression)) {
    claim(integer->num_annotes() == 0);
    return make_immed_int_opnd(integer->get_value(), integer->get_result_type());
  }
  auto* floating = ir_cast<FloatConstant>(expression);
  claim(floating->num_annotes() == 0);
  return make_immed_string_opnd(IdString(floating->get_value()), floating->get_result_type());
}
} // namespace

// Tries the simple forms first: a variable load, a constant, a symbol address. What remains must
// be a conversion to a pointer type, applied to an integer constant, a symbol address or a symbol
// address plus an integer constant. Any other shape ends the program with a message naming the
// mismatch.
Opnd opnd_of_value_block(ExpressionValueBlock* block) {
  Expression* expression = block->get_expression();
  if (auto* load = ir_cast<LoadVariableExpression>(expression)) return make_var_opnd(load->get_source());
  if (ir_cast<IntConstant>(expression) || ir_cast<FloatConstant>(expression)) return opnd_of_constant(expression);
  if (auto* address = ir_cast<SymbolAddressExpression>(expression)) return make_addr_sym_opnd(address->get_symbol());
  auto* unary = ir_cast<UnaryExpression>(expression);
  claim(unary != nullptr, "unexpected kind of Expression in ExpressionValueBlock");
  claim(unary->get_opcode() == k_convert, "unexpected unary expression in expression block");
  claim(is_pointer(unary->get_result_type()), "unexpected target type when converting initializer");
  Expression* source = unary->get_source();
  // The integer takes the pointer type of the conversion, not its own type.
  if (auto* integer = ir_cast<IntConstant>(source)) return make_immed_int_opnd(integer->get_value(), unary->get_result_type());
  // The conversion's type is dropped here: the operand is made from the symbol alone.
  if (auto* address = ir_cast<SymbolAddressExpression>(source)) return make_addr_sym_opnd(address->get_symbol());
  auto* sum = ir_cast<BinaryExpression>(source);
  claim(sum != nullptr, "unexpected kind of expression block");
  claim(sum->get_opcode() == k_add, "unexpected binary expression in expression block");
  // The order of the sum is fixed, symbol address on the left and constant on the right. A swapped
  // or nested sum fails the check below.
  auto* base = ir_cast<SymbolAddressExpression>(sum->get_source1());
  auto* offset = ir_cast<IntConstant>(sum->get_source2());
  claim(base != nullptr && offset != nullptr, "unexpected kind of expression block");
  Opnd symbol = make_addr_sym_opnd(base->get_symbol());
  // A zero offset gives the plain address operand, the same form as an initialiser written without
  // a sum.
  if (offset->get_value().is_zero()) return symbol;
  IInteger displacement = reduce_to_width(offset->get_value(), 32, true);
  // For the address of a symbol plus 8, converted to a pointer to a 32-bit integer, the result
  // holds the symbol address as source 0, the s32 immediate 8 as source 1 and the 32-bit integer
  // as the type it refers to. type_s32() needs the predefined types to be loaded.
  return make_sym_disp_opnd(symbol, make_immed_int_opnd(displacement, type_s32()), get_referenced_type(unary->get_result_type()));
}
