// The translation of lowered statements and expressions into instructions
// of the machine-independent set. Every result lives in a new virtual
// register; variables are used in place.
#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "machine/contexts.h"
#include "machine/instr.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "machine/util.h"
#include "s2m/suif_pass.h"
#include "suif_env.h"
#include "suifvm/opcodes.h"

static const char* const assert_source = "s2m/translate";

using namespace suifvm;

namespace {

bool opcode_is(IdString opcode, const char* name) { return std::strcmp(opcode.c_str(), name) == 0; }

// The comparisons of a compare-and-branch: the opcode, and the opcode when
// the decision is negated.
struct BranchOpcodes {
  const char* comparison;
  int plain;
  int reversed;
};
const BranchOpcodes kBranchOpcodes[] = {
    {"is_equal_to", BEQ, BNE},         {"is_not_equal_to", BNE, BEQ},
    {"is_less_than", BLT, BGE},        {"is_less_than_or_equal_to", BLE, BGT},
    {"is_greater_than", BGT, BLE},     {"is_greater_than_or_equal_to", BGE, BLT},
};

const BranchOpcodes* branch_opcodes(IdString comparison) {
  for (const BranchOpcodes& entry : kBranchOpcodes)
    if (opcode_is(comparison, entry.comparison)) return &entry;
  return nullptr;
}

// Binary opcodes: the instruction-set opcode, and whether the sources are
// exchanged (a > b is computed as b < a).
struct BinaryOpcode {
  const char* name;
  int opcode;
  bool swapped;
};
const BinaryOpcode kBinaryOpcodes[] = {
    {"add", ADD, false},          {"subtract", SUB, false},         {"multiply", MUL, false},
    {"divide", DIV, false},       {"remainder", REM, false},        {"bitwise_and", AND, false},
    {"logical_and", AND, false},  {"bitwise_or", IOR, false},       {"logical_or", IOR, false},
    {"bitwise_xor", XOR, false},  {"left_shift", LSL, false},       {"rotate", ROT, false},
    {"is_equal_to", SEQ, false},  {"is_not_equal_to", SNE, false},  {"is_less_than", SL, false},
    {"is_less_than_or_equal_to", SLE, false},                        {"is_greater_than", SL, true},
    {"is_greater_than_or_equal_to", SLE, true},                      {"maximum", MAX, false},
    {"minimum", MIN, false},
};

bool is_signed_integer(Type* type) {
  auto* integer = ir_cast<IntegerType>(unqualify(type));
  return integer && integer->get_is_signed();
}

bool is_group_or_array(Type* type) {
  Type* bare = unqualify(type);
  return ir_cast<GroupType>(bare) || ir_cast<ArrayType>(bare);
}

// The variable that an argument-pointer expression loads.
VariableSymbol* va_list_variable(Expression* va_list_address) {
  auto* load = ir_cast<LoadVariableExpression>(va_list_address);
  claim(load != nullptr);
  return load->get_source();
}

int target_byte_size() {
  for (GlobalInformationBlock* block : get_suif_env()->get_file_set_block()->get_information_block_iterator())
    if (auto* target = ir_cast<TargetInformationBlock>(block)) return target->get_byte_size().c_int();
  claim(false);
  return 8;
}

// An integer constant as an immediate operand beside a value of type
// `other`, when both are integers of one width of 8, 16 or 32 bits.
Opnd same_width_immediate(Expression* expression, Type* other) {
  auto* constant = ir_cast<IntConstant>(expression);
  if (!constant || !other) return Opnd();
  Type* type = constant->get_result_type();
  if (!is_scalar(type) || is_floating_point(type) || !is_scalar(other) || is_floating_point(other)) return Opnd();
  int bits = get_c_bit_size(type);
  if ((bits != 8 && bits != 16 && bits != 32) || get_c_bit_size(other) != bits) return Opnd();
  return make_immed_int_opnd(constant->get_value(), type);
}

// An integer constant stored to memory of its own width (32 bits at most)
// is the store's immediate source: no register is loaded with it first.
Opnd immediate_store_value(StoreStatement* store) {
  Type* address_type = store->get_destination_address()->get_result_type();
  Type* target = is_pointer(address_type) ? get_referenced_type(address_type) : nullptr;
  return same_width_immediate(store->get_value(), target);
}

bool is_zero_constant(Expression* expression) {
  auto* constant = ir_cast<IntConstant>(expression);
  return constant && constant->get_value() == IInteger(0);
}

// A comparison of integers (or pointers): its negation is the reversed
// comparison, which does not hold for floating values.
bool is_integer_comparison(BinaryExpression* comparison) {
  Type* type = comparison->get_source1()->get_result_type();
  return is_scalar(type) && !is_floating_point(type);
}

// An integer constant compared with `other` as the immediate second
// operand of the compare, when both have the same width.
Opnd immediate_operand(Expression* constant_expression, Expression* other) {
  return same_width_immediate(constant_expression, other->get_result_type());
}

// The immediate of a 32-bit integer constant beside a value of its width.
Opnd immediate_word(Expression* constant_expression, Type* other) {
  Opnd value = same_width_immediate(constant_expression, other);
  return !is_null(value) && get_c_bit_size(get_type(value)) == 32 ? value : Opnd();
}

// A 32-bit integer constant passed to a call is pushed as it is, without
// a register loaded for it.
Opnd immediate_argument(Expression* argument) { return immediate_word(argument, argument->get_result_type()); }

// The address of a file-level variable or of a code label passed to a call
// is pushed as an immediate (its address is fixed at link time), without a
// register loaded with it; the address of a frame object is not.
Opnd immediate_address_argument(Expression* argument) {
  // A pointer converted to another pointer type keeps its value.
  while (auto* convert = ir_cast<UnaryExpression>(argument)) {
    if (!opcode_is(convert->get_opcode(), "convert") || !is_pointer(convert->get_result_type()) ||
        !is_pointer(convert->get_source()->get_result_type()))
      break;
    argument = convert->get_source();
  }
  auto* address = ir_cast<SymbolAddressExpression>(argument);
  if (!address || address->num_annotes() != 0) return Opnd();
  Symbol* symbol = address->get_symbol();
  bool fixed = symbol->get_class_code() == CodeLabelSymbol::CODE ||
               (symbol->get_class_code() == VariableSymbol::CODE && is_global(symbol));
  if (!fixed) return Opnd();
  set_addr_taken(symbol, true);
  return make_addr_sym_opnd(symbol);
}

}  // namespace

InstrList* S2mSuifPass::translate_body(ExecutionObject* body) {
  // A procedure without a body still gets a list of its own.
  instr_list_ = new_instr_list();
  if (!body) return instr_list_;
  auto* statements = ir_cast<StatementList>(body);
  claim(statements != nullptr, "Found non-StatementList ExecutionObject");
  for (Statement* statement : statements->get_statement_iterator()) translate_statement(statement);
  return instr_list_;
}

void S2mSuifPass::emit_instr(Instr* instr) {
  if (current_line_ && !has_note(instr, k_line)) set_note(instr, k_line, current_line_->clone());
  append(instr_list_, instr);
}

void S2mSuifPass::translate_statement(Statement* statement) {
  LineNote* saved_line = current_line_;
  if (auto* line = dynamic_cast<LineNote*>(get_note(statement, k_line))) current_line_ = line;

  // Emits `instr` with a copy of the statement's notes.
  auto emit_noted = [&](Instr* instr) {
    copy_notes(statement, instr);
    emit_instr(instr);
  };

  if (auto* eval = ir_cast<EvalStatement>(statement)) {
    for (Expression* expression : eval->get_expression_iterator()) translate_expression(expression);
  } else if (auto* store = ir_cast<StoreStatement>(statement)) {
    Opnd value = immediate_store_value(store);
    if (is_null(value)) value = translate_expression(store->get_value());
    if (is_var(value) && ir_cast<GroupType>(unqualify(get_type(value)))) {
      Opnd loaded = make_vr_opnd(get_type(value));
      emit_instr(new_instr_alm(loaded, LOD, make_addr_sym_opnd(get_var(value))));
      value = loaded;
    }
    Opnd address = translate_address(store->get_destination_address());
    emit_noted(new_instr_alm(address, STR, value));
  } else if (auto* store_var = ir_cast<StoreVariableStatement>(statement)) {
    translate_store_variable(store_var);
  } else if (auto* call = ir_cast<CallStatement>(statement)) {
    Instr* instr = start_call(call->get_callee_address());
    if (VariableSymbol* destination = call->get_destination()) set_dst(instr, make_var_opnd(destination));
    add_call_arguments(instr, call->get_argument_iterator());
    emit_noted(instr);
  } else if (auto* ret = ir_cast<ReturnStatement>(statement)) {
    Opnd value = translate_expression(ret->get_return_value());
    emit_noted(new_instr_cti(RET, nullptr, value));
  } else if (auto* jump = ir_cast<JumpStatement>(statement)) {
    emit_noted(new_instr_cti(JMP, jump->get_target()));
  } else if (auto* jump_indirect = ir_cast<JumpIndirectStatement>(statement)) {
    Opnd target = translate_expression(jump_indirect->get_target_address());
    emit_noted(new_instr_cti(JMPI, nullptr, target));
  } else if (auto* branch = ir_cast<BranchStatement>(statement)) {
    translate_branch(branch);
  } else if (auto* multi_way = ir_cast<MultiWayBranchStatement>(statement)) {
    translate_multi_way_branch(multi_way);
  } else if (auto* label = ir_cast<LabelLocationStatement>(statement)) {
    emit_noted(new_instr_label(label->get_label()));
  } else if (ir_cast<MarkStatement>(statement)) {
    emit_noted(new_instr_alm(MRK));
  } else if (auto* va_start = ir_cast<VaStartStatement>(statement)) {
    Instr* instr = make_va_builtin("__builtin_va_start", va_start->get_va_list_address());
    append_src(instr, make_var_opnd(va_start->get_last_named_parameter()));
    append_src(instr, make_immed_int_opnd(1, type_s32()));
    emit_noted(instr);
    is_varargs_ = true;
  } else if (auto* va_end = ir_cast<VaEndStatement>(statement)) {
    emit_noted(make_va_builtin("__builtin_va_end", va_end->get_va_list_address()));
  } else {
    warn("Unrecognized statement of class %x found.", statement->get_class_code());
    Instr* instr = new_instr_alm(ANY);
    set_note(instr, k_instr_opcode, new OneNote<IdString>(IdString("Statement")));
    emit_noted(instr);
  }
  current_line_ = saved_line;
}

Instr* S2mSuifPass::make_va_builtin(const char* name, Expression* va_list_address) {
  Instr* instr = new_instr_alm(ANY, make_var_opnd(va_list_variable(va_list_address)));
  set_note(instr, k_instr_opcode, new OneNote<IdString>(IdString(name)));
  set_note(instr, k_builtin_args, new ListNote<AnnotableObject*>());
  return instr;
}

void S2mSuifPass::translate_store_variable(StoreVariableStatement* store) {
  VariableSymbol* destination = store->get_destination();
  Opnd source = translate_expression(store->get_value());
  Type* source_type = get_type(source);
  Type* variable_type = destination->get_type();
  Type* bare_source = unqualify(source_type);
  Type* bare_variable = unqualify(variable_type);
  if (bare_source != bare_variable && is_signed_integer(bare_source) && is_signed_integer(bare_variable) &&
      get_c_bit_size(bare_source) != get_c_bit_size(bare_variable)) {
    if (debug_level >= 1) {
      std::fputs("Adding conversion from ", stderr);
      print_type(stderr, source_type);
      std::fputs(" to ", stderr);
      print_type(stderr, variable_type);
      std::fputs("\n", stderr);
    }
    Opnd converted = make_vr_opnd(variable_type);
    emit_instr(new_instr_alm(converted, CVT, source));
    source = converted;
  }
  Instr* last;
  if (is_group_or_array(source_type)) {
    if (is_var(source)) {
      Opnd loaded = make_vr_opnd(source_type);
      emit_instr(new_instr_alm(loaded, LOD, make_addr_sym_opnd(get_var(source))));
      source = loaded;
    }
    last = new_instr_alm(make_addr_sym_opnd(destination), STR, source);
  } else {
    if (writes_variable_directly(store, source)) return;
    last = new_instr_alm(make_var_opnd(destination), MOV, source);
  }
  copy_notes(store, last);
  emit_instr(last);
}

// A value made by the instruction just emitted, in a register of its own
// and of the variable's type, is written by that instruction into the
// variable instead of copied there: the register allocator then has one
// value fewer and the code one move fewer. Stores with notes other than
// their line keep the copy that carries them.
bool S2mSuifPass::writes_variable_directly(StoreVariableStatement* store, Opnd source) {
  if (!has_only_a_line_note(store)) return false;
  if (!is_virtual_reg(source) || instr_count(instr_list_) == 0) return false;
  Instr* producer = *std::prev(instrs_end(instr_list_));
  switch (get_instr_opcode(producer)) {
    case LOD: case LDA: case LDC: case CVT: case ADD: case SUB: case AND: case IOR: case XOR: break;
    default: return false;
  }
  if (dsts_size(producer) != 1) return false;
  Opnd made = get_dst(producer, 0);
  if (!is_virtual_reg(made) || get_reg(made) != get_reg(source)) return false;
  Type* type = unqualify(get_type(source));
  if (type != unqualify(store->get_destination()->get_type()) || !is_scalar(type) || is_floating_point(type))
    return false;
  set_dst(producer, 0, make_var_opnd(store->get_destination()));
  return true;
}

void S2mSuifPass::translate_branch(BranchStatement* branch) {
  CodeLabelSymbol* target = branch->get_target();
  claim(target != nullptr);
  Expression* decision = branch->get_condition();
  bool reversed = false;
  UnaryExpression* peeled = nullptr;
  if (auto* unary = ir_cast<UnaryExpression>(decision)) {
    if (opcode_is(unary->get_opcode(), "logical_not")) {
      peeled = unary;
      reversed = true;
      decision = unary->get_source();
    }
  }
  // A truth value compared with zero, (a < b) = 0, branches on the
  // integer comparison itself, without making the truth value.
  BinaryExpression* folded = nullptr;
  if (auto* outer = ir_cast<BinaryExpression>(decision)) {
    bool equal = opcode_is(outer->get_opcode(), "is_equal_to");
    Expression* truth = outer->get_source1();
    // The truth value may be widened or narrowed on the way: it stays 0 or 1.
    if (auto* convert = ir_cast<UnaryExpression>(truth))
      if (opcode_is(convert->get_opcode(), "convert")) truth = convert->get_source();
    auto* inner = ir_cast<BinaryExpression>(truth);
    if ((equal || opcode_is(outer->get_opcode(), "is_not_equal_to")) && is_zero_constant(outer->get_source2()) &&
        inner && branch_opcodes(inner->get_opcode()) && is_integer_comparison(inner)) {
      folded = outer;
      decision = inner;
      if (equal) reversed = !reversed;
    }
  }
  if (auto* comparison = ir_cast<BinaryExpression>(decision)) {
    const BranchOpcodes* opcodes = branch_opcodes(comparison->get_opcode());
    claim(opcodes != nullptr, "Unexpected decision opcode `%s' found", comparison->get_opcode().c_str());
    Opnd src2 = immediate_operand(comparison->get_source2(), comparison->get_source1());
    if (is_null(src2)) src2 = translate_expression(comparison->get_source2());
    Opnd src1 = translate_expression(comparison->get_source1());
    Instr* instr = new_instr_cti(reversed ? opcodes->reversed : opcodes->plain, target, src1, src2);
    if (peeled) copy_notes(peeled, instr);
    if (folded) copy_notes(folded, instr);
    copy_notes(comparison, instr);
    emit_instr(instr);
    return;
  }
  Opnd condition = translate_expression(decision);
  Instr* instr = new_instr_cti(reversed ? BFALSE : BTRUE, target, condition);
  copy_notes(branch, instr);
  if (peeled) copy_notes(peeled, instr);
  emit_instr(instr);
}

void S2mSuifPass::translate_multi_way_branch(MultiWayBranchStatement* branch) {
  Opnd decision = translate_expression(branch->get_selector());
  CodeLabelSymbol* default_label = branch->get_default_target();
  if (branch->get_case_count() == 0) {
    // Without cases every value goes to the default label.
    Instr* jump = new_instr_cti(JMP, default_label);
    copy_notes(branch, jump);
    emit_instr(jump);
    return;
  }
  auto* note = new MbrNote();
  note->default_label = default_label;
  bool first = true;
  for (const auto& entry : branch->get_case_iterator()) {
    int value = entry.first.c_int();
    if (!first) {
      for (int between = note->case_values.back() + 1; between < value; ++between) {
        note->case_values.push_back(between);
        note->case_targets.push_back(default_label);
      }
    }
    note->case_values.push_back(value);
    note->case_targets.push_back(entry.second);
    first = false;
  }
  Opnd low = make_vr_opnd(type_s32());
  emit_instr(new_instr_alm(low, LDC, make_immed_int_opnd(note->case_values.front(), type_s32())));
  emit_instr(new_instr_cti(BLT, default_label, decision, low));
  Opnd high = make_vr_opnd(type_s32());
  emit_instr(new_instr_alm(high, LDC, make_immed_int_opnd(note->case_values.back(), type_s32())));
  emit_instr(new_instr_cti(BGT, default_label, decision, high));
  Instr* instr = new_instr_cti(MBR, default_label, decision);
  set_note(instr, k_instr_mbr_tgts, note);
  copy_notes(branch, instr);
  emit_instr(instr);
}

Instr* S2mSuifPass::start_call(Expression* callee) {
  // A plain symbol address is a direct call; an annotated one is called
  // through the address it computes.
  Symbol* target = nullptr;
  Opnd callee_opnd;
  auto* direct = ir_cast<SymbolAddressExpression>(callee);
  if (direct && direct->num_annotes() == 0)
    target = direct->get_symbol();
  else
    callee_opnd = translate_expression(callee);
  return new_instr_cti(CAL, target, callee_opnd);
}

void S2mSuifPass::add_call_arguments(Instr* call, const std::vector<Expression*>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    Opnd value = immediate_argument(arguments[i]);
    if (is_null(value)) value = immediate_address_argument(arguments[i]);
    if (is_null(value)) value = translate_expression(arguments[i]);
    set_src(call, static_cast<int>(i) + 1, value);
  }
  is_leaf_ = false;
}

Opnd S2mSuifPass::translate_expression(Expression* expression) {
  if (!expression) return Opnd();
  // Emits `instr` with a copy of the expression's notes.
  auto emit_noted = [&](Instr* instr) {
    copy_notes(expression, instr);
    emit_instr(instr);
  };
  DataType* result_type = expression->get_result_type();

  if (ir_cast<Constant>(expression)) {
    Opnd result = make_vr_opnd(result_type);
    Opnd value;
    if (auto* integer = ir_cast<IntConstant>(expression))
      value = make_immed_int_opnd(integer->get_value(), result_type);
    else if (auto* floating = ir_cast<FloatConstant>(expression))
      value = make_immed_string_opnd(IdString(floating->get_value()), result_type);
    claim(!is_null(value));
    emit_instr(new_instr_alm(result, LDC, value));
    return result;
  }
  if (auto* load_var = ir_cast<LoadVariableExpression>(expression)) return make_var_opnd(load_var->get_source());
  if (auto* address = ir_cast<SymbolAddressExpression>(expression)) {
    set_addr_taken(address->get_symbol(), true);
    Opnd result = make_vr_opnd(type_addr());
    emit_noted(new_instr_alm(result, LDA, make_addr_sym_opnd(address->get_symbol())));
    return result;
  }
  if (auto* binary = ir_cast<BinaryExpression>(expression)) return translate_binary(binary);
  if (auto* unary = ir_cast<UnaryExpression>(expression)) return translate_unary(unary);
  if (auto* select = ir_cast<SelectExpression>(expression)) return translate_select(select);
  if (auto* load = ir_cast<LoadExpression>(expression)) {
    Opnd result = make_vr_opnd(result_type);
    emit_noted(new_instr_alm(result, LOD, translate_address(load->get_source_address())));
    return result;
  }
  if (auto* call = ir_cast<CallExpression>(expression)) {
    Instr* instr = start_call(call->get_callee_address());
    Opnd result;
    if (result_type && !is_void(result_type)) {
      result = make_vr_opnd(result_type);
      set_dst(instr, result);
    }
    add_call_arguments(instr, call->get_argument_iterator());
    emit_noted(instr);
    return result;
  }
  if (auto* reference = ir_cast<ArrayReferenceExpression>(expression)) return translate_array_reference(reference);
  if (auto* va_arg = ir_cast<VaArgExpression>(expression)) {
    Opnd pointer = make_vr_opnd(get_sized_pointer_type(result_type));
    Instr* builtin = make_va_builtin("__builtin_va_arg", va_arg->get_va_list_address());
    set_dst(builtin, pointer);
    emit_instr(builtin);
    Opnd result = make_vr_opnd(result_type);
    Opnd address = make_base_disp_opnd(pointer, make_immed_int_opnd(0, type_s32()), nullptr);
    emit_noted(new_instr_alm(result, LOD, address));
    return result;
  }
  warn("Unrecognized expression of class %x found.", expression->get_class_code());
  Instr* instr = new_instr_alm(ANY);
  set_note(instr, k_instr_opcode, new OneNote<IdString>(IdString("Expression")));
  emit_noted(instr);
  return Opnd();
}

Opnd S2mSuifPass::translate_binary(BinaryExpression* expression) {
  IdString name = expression->get_opcode();
  const BinaryOpcode* entry = nullptr;
  for (const BinaryOpcode& candidate : kBinaryOpcodes)
    if (opcode_is(name, candidate.name)) entry = &candidate;
  int opcode = entry ? entry->opcode : -1;
  // Whether a signed sum, difference or product overflows: the operation
  // whose result is the processor's overflow flag.
  bool overflow_flag = true;
  if (opcode_is(name, "add_overflows")) opcode = ADD;
  else if (opcode_is(name, "subtract_overflows")) opcode = SUB;
  else if (opcode_is(name, "multiply_overflows")) opcode = MUL;
  else overflow_flag = false;
  if (opcode_is(name, "right_shift")) opcode = is_signed_integer(expression->get_source1()->get_result_type()) ? ASR : LSR;
  claim(opcode >= 0, "BinaryExpression with opcode `%s' found", name.c_str());

  Opnd result = make_vr_opnd(expression->get_result_type());
  bool swapped = entry && entry->swapped;
  Expression* first = swapped ? expression->get_source2() : expression->get_source1();
  Expression* second = swapped ? expression->get_source1() : expression->get_source2();
  // The operand that becomes the second source is computed first; a
  // compare takes an integer constant there as it is, and so do 32-bit
  // sums, differences and logic operations.
  Opnd src2;
  if (opcode == SEQ || opcode == SNE || opcode == SL || opcode == SLE) src2 = immediate_operand(second, first);
  if (opcode == ADD || opcode == SUB || opcode == AND || opcode == IOR || opcode == XOR) src2 = immediate_word(second, first->get_result_type());
  if (is_null(src2)) src2 = translate_expression(second);
  Opnd src1 = translate_expression(first);
  Instr* instr = new_instr_alm(result, opcode, src1, src2);
  copy_notes(expression, instr);
  if (overflow_flag) set_note(instr, k_overflow_flag, new Note());
  emit_instr(instr);
  return result;
}

Opnd S2mSuifPass::translate_unary(UnaryExpression* expression) {
  IdString name = expression->get_opcode();
  Opnd result = make_vr_opnd(expression->get_result_type());
  Opnd source = translate_expression(expression->get_source());
  Instr* instr = nullptr;
  if (opcode_is(name, "negate")) {
    instr = new_instr_alm(result, NEG, source);
  } else if (opcode_is(name, "absolute_value")) {
    instr = new_instr_alm(result, ABS, source);
  } else if (opcode_is(name, "bitwise_not")) {
    instr = new_instr_alm(result, NOT, source);
  } else if (opcode_is(name, "logical_not")) {
    Type* source_type = expression->get_source()->get_result_type();
    instr = new_instr_alm(result, SEQ, source, make_immed_int_opnd(0, source_type));
  } else if (opcode_is(name, "convert")) {
    instr = new_instr_alm(result, CVT, source);
  } else if (opcode_is(name, "treat_as")) {
    Type* from = expression->get_source()->get_result_type();
    Type* to = expression->get_result_type();
    bool both_integers = ir_cast<IntegerType>(unqualify(from)) && ir_cast<IntegerType>(unqualify(to)) &&
                         get_c_bit_size(from) == get_c_bit_size(to);
    bool both_pointers = is_pointer(from) && is_pointer(to);
    claim(!from || !to || both_integers || both_pointers, "``Treat As'' Expression found with bad types");
    instr = new_instr_alm(result, CVT, source);
  }
  claim(instr != nullptr, "UnaryExpression with opcode `%s' found", name.c_str());
  copy_notes(expression, instr);
  emit_instr(instr);
  return result;
}

Opnd S2mSuifPass::translate_select(SelectExpression* expression) {
  auto* first = ir_cast<IntConstant>(expression->get_selection1());
  auto* second = ir_cast<IntConstant>(expression->get_selection2());
  bool zero_one = first && second &&
                  ((first->get_value() == IInteger(0) && second->get_value() == IInteger(1)) ||
                   (first->get_value() == IInteger(1) && second->get_value() == IInteger(0)));
  claim(zero_one, "Non-zero/one SelectExpression found.");
  Opnd selector = translate_expression(expression->get_selector());
  if (first->get_value() == IInteger(0)) {
    Opnd negated = make_vr_opnd(get_type(selector));
    emit_instr(new_instr_alm(negated, SEQ, selector, make_immed_int_opnd(0, get_type(selector))));
    selector = negated;
  }
  Opnd result = make_vr_opnd(expression->get_result_type());
  Instr* instr = new_instr_alm(result, CVT, selector);
  copy_notes(expression, instr);
  emit_instr(instr);
  return result;
}

Opnd S2mSuifPass::translate_array_reference(ArrayReferenceExpression* expression) {
  Expression* base_address = expression->get_base_array_address();
  Type* element = unqualify(get_referenced_type(base_address->get_result_type()));
  bool through_array = false;
  if (auto* array = ir_cast<ArrayType>(element)) {
    auto* lower = ir_cast<IntConstant>(array->get_lower_bound());
    claim(lower && lower->get_value() == IInteger(0), "Non-zero lower bound for array reference");
    element = array->get_element_type();
    through_array = true;
  }
  int byte_size = target_byte_size();
  int bits = get_c_bit_size(element);
  claim(bits >= 0 && bits % byte_size == 0);
  int size = bits / byte_size;

  Expression* index = expression->get_index();
  Opnd offset;
  if (auto* constant = ir_cast<IntConstant>(index)) {
    IInteger product = constant->get_value() * IInteger(size);
    if (!product.is_zero()) offset = make_immed_int_opnd(product, index->get_result_type());
  } else {
    Opnd scaled = translate_expression(index);
    if (size > 1) {
      Opnd product = make_vr_opnd(get_type(scaled));
      emit_instr(new_instr_alm(product, MUL, scaled, make_immed_int_opnd(size, get_type(scaled))));
      scaled = product;
    }
    offset = scaled;
  }

  Opnd base = translate_expression(base_address);
  if (through_array) {
    Opnd converted = make_vr_opnd(expression->get_result_type());
    emit_instr(new_instr_alm(converted, CVT, base));
    base = converted;
  }
  Opnd result = make_vr_opnd(get_type(base));
  Instr* instr = is_null(offset) ? new_instr_alm(result, MOV, base) : new_instr_alm(result, ADD, base, offset);
  copy_notes(expression, instr);
  emit_instr(instr);
  return result;
}

// The byte offset of an element at a constant index, when the reference
// has one; the reference's base address goes to `base`.
static bool constant_element_offset(ArrayReferenceExpression* reference, Expression** base, IInteger* offset) {
  auto* index = ir_cast<IntConstant>(reference->get_index());
  if (!index) return false;
  Expression* base_address = reference->get_base_array_address();
  Type* element = unqualify(get_referenced_type(base_address->get_result_type()));
  if (auto* array = ir_cast<ArrayType>(element)) {
    auto* lower = ir_cast<IntConstant>(array->get_lower_bound());
    if (!lower || lower->get_value() != IInteger(0)) return false;
    element = array->get_element_type();
  }
  int bits = get_c_bit_size(element);
  if (bits < 0 || bits % target_byte_size() != 0) return false;
  *offset = index->get_value() * IInteger(bits / target_byte_size());
  *base = base_address;
  return true;
}

// The memory operand of a load or store. Constant byte offsets (an added
// constant, an element at a constant index) become the operand's
// displacement, and a variable's address its symbol, so that an access to
// a local's field is one instruction on the frame instead of an address
// computed into registers first. The variable's address is taken, as when
// it is computed, so the variable stays in memory.
Opnd S2mSuifPass::translate_address(Expression* address) {
  Type* result_type = address->get_result_type();
  Type* dereferenced = is_pointer(result_type) ? get_referenced_type(result_type) : nullptr;
  IInteger displacement(0);
  for (;;) {
    // A conversion from one pointer type to another moves the address as
    // it is.
    if (auto* unary = ir_cast<UnaryExpression>(address)) {
      if (!opcode_is(unary->get_opcode(), "convert") || !is_pointer(unary->get_result_type()) ||
          !is_pointer(unary->get_source()->get_result_type()))
        break;
      address = unary->get_source();
      continue;
    }
    if (auto* binary = ir_cast<BinaryExpression>(address)) {
      if (!opcode_is(binary->get_opcode(), "add")) break;
      if (auto* constant = ir_cast<IntConstant>(binary->get_source2())) {
        displacement = displacement + constant->get_value();
        address = binary->get_source1();
        continue;
      }
      if (auto* constant = ir_cast<IntConstant>(binary->get_source1())) {
        displacement = displacement + constant->get_value();
        address = binary->get_source2();
        continue;
      }
      break;
    }
    Expression* base = nullptr;
    IInteger offset;
    auto* reference = ir_cast<ArrayReferenceExpression>(address);
    if (!reference || !constant_element_offset(reference, &base, &offset)) break;
    displacement = displacement + offset;
    address = base;
  }
  if (auto* symbol_address = ir_cast<SymbolAddressExpression>(address))
    if (ir_cast<VariableSymbol>(symbol_address->get_symbol())) {
      set_addr_taken(symbol_address->get_symbol(), true);
      return make_sym_disp_opnd(make_addr_sym_opnd(symbol_address->get_symbol()),
                                make_immed_int_opnd(displacement, type_s32()), dereferenced);
    }
  Opnd base = translate_expression(address);
  if (displacement.is_zero())
    return make_base_disp_opnd(base, make_immed_int_opnd(0, generic_types[slot_u8]), dereferenced);
  return make_base_disp_opnd(base, make_immed_int_opnd(displacement, type_s32()), dereferenced);
}
