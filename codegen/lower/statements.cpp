/*
 * Turns sequential statements and concurrent signal assignments into IR statements, appended to
 * the list that the context currently has open. gen_statement_part walks a list and sends each
 * statement through lower_statement to its own routine; compound statements call
 * gen_statement_part again for their bodies. Control structure is built by paired push and pop
 * calls on the context, so a routine must close what it opened before it returns. Concurrent forms
 * are wrapped in a generated process that ends in a wait on the signals gathered while lowering.
 * Loops also keep their jump targets in the context, where next and exit statements find them.
 */
#include "driver.h"
#include "statements.h"

#include <algorithm>
#include <vector>

#include "assignments.h"
#include "blocks.h"
#include "design_lowering.h"
#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "loop_temporaries.h"
#include "expression_lowering.h"
#include "lower_context.h"
#include "objects.h"
#include "payload_access.h"
#include "predefined.h"
#include "processes.h"
#include "shared_bodies.h"
#include "statement_records.h"
#include "static_values.h"
#include "subprograms.h"
#include "suif_asmutl/asm_output.h"
#include "types.h"

namespace {

// Name index that sets one physical type apart from the others: is_scalar_selector does not count
// it as scalar, and for_scheme takes a loop over it as a damaged design.
constexpr int32_t kTimeName = 265;
// Severity levels passed when a statement gives no severity of its own: 2 for an assertion, 0 for
// a report.
constexpr int kSeverityError = 2;
constexpr int kSeverityNote = 0;
// Reasons of the kernel's halt entry.
constexpr int kHaltCase = 0;
constexpr int kHaltSelected = 1;

// The result keeps the type of the operand, so a negated condition can stand wherever the
// condition itself could.
Expression* negation(LowerContext& cx, Expression* e) {
  return create_unary_expression(cx.env(), e->get_result_type(), IdString("logical_not"), e);
}

// The right operand is converted to the type of the left one, so the order of the arguments
// decides in which type the comparison is made. The result has the lowered boolean type whatever
// the operands are.
Expression* relation(LowerContext& cx, const char* opcode, Expression* left, Expression* right) {
  DataType* boolean = unqualified_data_type(gen_suif_type(cx, boolean_type));
  return create_binary_expression(cx.env(), boolean, IdString(opcode), left,
                                  convert_if_needed(right, left->get_result_type()));
}

// Joins two terms where null means "no term": one null gives the other back unchanged, two give
// null. This lets callers build a chain from an empty start, as the choice conditions do with
// "logical_or".
Expression* either(LowerContext& cx, const char* opcode, Expression* a, Expression* b) {
  if (!a) return b;
  if (!b) return a;
  return create_binary_expression(cx.env(), a->get_result_type(), IdString(opcode), a, b);
}

// A null condition gives an unconditional jump, which is how a plain next or exit without "when"
// is made.
Statement* jump_if(LowerContext& cx, Expression* condition, CodeLabelSymbol* target) {
  if (!condition) return create_jump_statement(cx.env(), target);
  return create_branch_statement(cx.env(), cx.decision(condition), target);
}

// Wraps a symbol in a one-leaf expression so that it takes the same lowering path as a written
// expression of the given type.
Expression* leaf_value(LowerContext& cx, symbol_t* s, symbol_t* type) {
  expr_t leaf{};
  leaf.leaf = s;
  return cx.expressions().value(&leaf, type);
}

// ---------------------------------------------------------------- assertion and report

void violation_call(LowerContext& cx, stmt_t* s, expr_t* report, expr_t* severity, int default_severity, int line) {
  // The default level is used both when no severity is written and when the written one yields no
  // value; otherwise the value is converted to the runtime's int for the call.
  Expression* level = severity ? cx.expressions().value(severity, nullptr) : nullptr;
  level = level ? convert_if_needed(level, cx.runtime().int_type()) : cx.int_const(default_severity);
  CallStatement* call = cx.call_entry("_assert_violation", {cx.expressions().string_argument(report),
                                                            cx.expressions().instance_name(), level,
                                                            cx.int_const(line)});
  // The source position is set on the call itself, before it is appended, and not through a
  // separate mark as in the other statements.
  asm386::set_sloc(call, s->line, kStmtPlain, s->file);
  cx.append_stmt(call);
}

// Outside a process and a subprogram the assertion is concurrent and gets a process symbol and
// procedure of its own; inside one, only the test and the call are emitted into the code already
// open.
void lower_assertion(LowerContext& cx, stmt_t* s) {
  bool concurrent = !cx.in_process && !cx.in_subprogram;
  symbol_t* process = nullptr;
  if (concurrent) {
    process = new_symbol(SK_PROCESS);
    begin_process_procedure(cx, process, s->file, s->line);
  }
  // The violation sits under the negated condition, so it runs when the assertion is false. When
  // no condition can be lowered no call is emitted, but a concurrent assertion still gets its wait
  // and is still closed below.
  Expression* condition = cx.expressions().condition(assert_condition(s));
  if (condition) {
    cx.push_if(negation(cx, condition));
    violation_call(cx, s, assert_report(s), assert_severity(s), kSeverityError, s->line);
    cx.pop_if();
  }
  // The wait comes after the check, so the check is made once at the start and again after each
  // wake-up. Its list holds signals read by the condition alone; those used in the report or
  // severity do not wake the process.
  if (concurrent) {
    lower_wait_on(cx, s->file, s->line, signals_read(assert_condition(s)), nullptr, nullptr);
    end_process_procedure(cx);
    cx.units().add_context_process(process);
  }
}

// ---------------------------------------------------------------- if and case

void lower_if(LowerContext& cx, stmt_t* s) {
  // Each further condition becomes an if nested in the else branch of the one before. `open`
  // counts these ifs, so "if a, elsif b, else" leaves two open and the final loop closes both.
  cx.sloc_mark(s->line, kStmtIf, s->file);
  int open = 0;
  Expression* condition = cx.expressions().condition(if_condition(s));
  // A condition without a value becomes the constant 0, so an if is opened in any case and the
  // else and the pops below stay balanced.
  cx.push_if(condition ? condition : cx.int_const(0));
  ++open;
  cx.sloc_mark(s->line, kStmtBranch, s->file);
  gen_statement_part(cx, if_then(s));
  cx.push_else();
  for (stmt_chain_t* arm = if_arms(s); arm; arm = arm->next) {
    auto* arm_condition = static_cast<expr_t*>(arm->first);
    auto* statements = static_cast<stmt_t*>(arm->second);
    // An arm without a condition is the final else: its statements go straight into the else
    // branch already open, no new if is counted, and the walk stops.
    if (!arm_condition) {
      cx.sloc_mark(s->line, kStmtBranch, s->file);
      gen_statement_part(cx, statements);
      break;
    }
    Expression* c = cx.expressions().condition(arm_condition);
    cx.push_if(c ? c : cx.int_const(0));
    ++open;
    cx.sloc_mark(s->line, kStmtBranch, s->file);
    gen_statement_part(cx, statements);
    cx.push_else();
  }
  while (open--) cx.pop_if();
  cx.sloc_mark(s->line, kStmtEndIf, s->file);
}

// Decides whether a selector can be held in a plain temporary and compared by value. A null base
// type, records and arrays give false; lower_alternatives then tries an array selector and reports
// an internal error if that is not possible either.
bool is_scalar_selector(symbol_t* type) {
  symbol_t* base = base_type_of(type);
  if (!base) return false;
  switch (base->kind) {
  case SK_RECORD_TYPE: case SK_CONSTRAINED_ARRAY: case SK_UNCONSTRAINED_ARRAY: return false;
  case SK_PHYSICAL_TYPE: return base->name != kTimeName;
  default: return true;
  }
}

// The condition of one alternative; sets `others` for an "others" choice.
Expression* choice_condition(LowerContext& cx, choice_t* choices, VariableSymbol* selector, symbol_t* type,
                             bool* others) {
  Expression* condition = nullptr;
  for (choice_t* c = choices; c; c = c->next) {
    Expression* term = nullptr;
    range_t* range = nullptr;
    switch (c->kind) {
    // "Others" adds no term; it is reported through the flag, so an alternative with "others"
    // alone returns a null condition and its body is emitted without an if.
    case CHOICE_OTHERS: *others = true; continue;
    case CHOICE_RANGE: range = c->range; break;
    case CHOICE_SIMPLE:
      // A choice that names a subtype stands for all values in its constraint and is handled as a
      // range below; any other symbol is compared for equality.
      if (c->symbol && c->symbol->kind == SK_SUBTYPE) {
        range = subtype_constraint(c->symbol);
      } else if (Expression* v = leaf_value(cx, c->symbol, type)) {
        term = relation(cx, "is_equal_to", cx.load(selector), v);
      }
      break;
    case CHOICE_EXPR:
      if (Expression* v = cx.expressions().value(c->expr, type)) term = relation(cx, "is_equal_to", cx.load(selector), v);
      break;
    default: break;
    }
    // The bounds are put in rising order first, because the test is low <= selector and selector
    // <= high. For 7 downto 3 the left bound is 7 and the right 3, so low becomes 3 and high 7; a
    // selector of 5 passes both tests. Both constants take the selector's own type.
    if (range) {
      DataType* ir = unqualified_data_type(selector->get_type());
      bool up = range_ascending(range);
      Expression* low = cx.typed_const(ir, up ? range_left(range) : range_right(range));
      Expression* high = cx.typed_const(ir, up ? range_right(range) : range_left(range));
      term = either(cx, "logical_and", relation(cx, "is_less_than_or_equal_to", low, cx.load(selector)),
                    relation(cx, "is_less_than_or_equal_to", cx.load(selector), high));
    }
    // The first term is taken as it is, since `condition` starts null; later ones are joined with
    // "or", so one match among the choices is enough.
    condition = either(cx, "logical_or", condition, term);
  }
  return condition;
}

// An array selector (a string, a bit vector) is stored once into a
// variable of its own, locally static subtype; each choice is compared with
// it by the expression lowering's array equality.
symbol_t* array_selector(LowerContext& cx, expr_t* selector_expr, symbol_t* type) {
  // A type that has no IR storage gives null, which the caller reports as an internal error.
  QualifiedType* storage = gen_suif_type(cx, type);
  if (!storage) return nullptr;
  symbol_t* selector = new_symbol(SK_VARIABLE);
  selector->name = ID_ANONYMOUS;
  set_object_type(selector, type);
  // The temporary must be bound to the symbol before the assignment, which names its target by the
  // symbol alone. The choices later read the same symbol, so the selector expression is not
  // evaluated again.
  cx.objects().set_variable(selector, cx.new_tmp(storage));
  cx.expressions().assign_variable(selector, selector_expr);
  return selector;
}

// Works on source expressions, not IR: for each choice it builds the tree "selector = choice" and
// lowers it as an ordinary condition. As in choice_condition, the results are joined by "or" and
// "others" only sets the flag.
Expression* array_choice_condition(LowerContext& cx, choice_t* choices, symbol_t* selector, bool* others) {
  Expression* condition = nullptr;
  for (choice_t* c = choices; c; c = c->next) {
    if (c->kind == CHOICE_OTHERS) {
      *others = true;
      continue;
    }
    expr_t* value = c->expr;
    // A choice given as a bare symbol has to be wrapped in a leaf to serve as the right operand of
    // the equality; a choice with neither symbol nor expression is skipped.
    if (c->kind == CHOICE_SIMPLE && c->symbol) {
      value = new expr_t{};
      value->leaf = c->symbol;
    }
    if (!value) continue;
    auto* left = new expr_t{};
    left->leaf = selector;
    auto* equal = new expr_t{};
    equal->op = OP_EQUAL;
    equal->left = left;
    equal->right = value;
    condition = either(cx, "logical_or", condition, cx.expressions().condition(equal));
  }
  return condition;
}

// The if-chain of a case statement or a selected signal assignment: the
// selector stored once, whatever the number of choices, then one branch per
// alternative (`choices_of` and `body` take the alternative), and a halt
// with the reason when no alternative has "others".
template <class Choices, class Body>
void lower_alternatives(LowerContext& cx, stmt_t* s, expr_t* selector_expr, symbol_t* type,
                        stmt_chain_t* alternatives, int halt_reason, Choices choices_of, Body body) {
  // Without a recorded type, the base type of the selector's leaf is used; a null selector passes
  // a null leaf.
  if (!type) type = base_type_of(ident_type(selector_expr ? selector_expr->leaf : nullptr));
  symbol_t* array = nullptr;
  VariableSymbol* selector = nullptr;
  if (is_scalar_selector(type)) {
    Expression* value = cx.expressions().value(selector_expr, type);
    if (!value) return;
    selector = cx.new_tmp(cx.qualified(value->get_result_type()));
    cx.append_stmt(cx.builder().store_var(selector, value));
  } else {
    symbol_t* base = base_type_of(type);
    // Only a constrained array can be stored in a variable; the other non-scalar types leave
    // `array` null and end in the error below.
    array = base && base->kind == SK_CONSTRAINED_ARRAY ? array_selector(cx, selector_expr, type) : nullptr;
    if (!array) {
      cx.error("C0034 : Internal error: case selector");
      return;
    }
  }
  int open = 0;
  bool any_others = false;
  for (stmt_chain_t* alternative = alternatives; alternative; alternative = alternative->next) {
    bool others = false;
    Expression* condition = array ? array_choice_condition(cx, choices_of(alternative), array, &others)
                                   : choice_condition(cx, choices_of(alternative), selector, type, &others);
    any_others |= others;
    if (condition) cx.push_if(condition);
    cx.sloc_mark(s->line, kStmtBranch, s->file);
    body(alternative);
    // The else stays open so that the next alternative is nested in it and is tested only if this
    // one failed. With choices 1, 2 and others, two ifs are left open and the body of "others"
    // lies in the inner else.
    if (condition && !others) {
      cx.push_else();
      ++open;
    }
  }
  // This must come before the ifs are popped: the halt then falls into the innermost else and is
  // reached only when every condition before it failed. Emitted after the pops, it would also run
  // after a matching alternative.
  if (!any_others)
    cx.append_stmt(cx.call_entry("_halt", {cx.expressions().instance_name(), cx.int_const(halt_reason),
                                           cx.int_const(s->line)}));
  while (open--) cx.pop_if();
}

// In a case alternative the chain cell holds the choices first and the statements second; a
// selected assignment stores its choices second. The two small functions passed here hide that
// difference from lower_alternatives.
void lower_case(LowerContext& cx, stmt_t* s) {
  cx.sloc_mark(s->line, kStmtIf, s->file);
  lower_alternatives(
      cx, s, case_selector(s), case_type(s), case_alternatives(s), kHaltCase,
      [](stmt_chain_t* a) { return static_cast<choice_t*>(a->first); },
      [&](stmt_chain_t* a) { gen_statement_part(cx, static_cast<stmt_t*>(a->second)); });
  cx.sloc_mark(s->line, kStmtEndIf, s->file);
}

// ---------------------------------------------------------------- concurrent signal assignments

// A concurrent signal assignment is a process of its own that runs once at
// initialisation and then whenever a signal it reads has an event.
symbol_t* begin_assignment_process(LowerContext& cx, stmt_t* s) {
  // Must be paired with end_assignment_process, which takes the symbol returned here. The
  // postponed flag is set before the procedure is begun, so it is already on the symbol when that
  // call receives it.
  symbol_t* process = new_symbol(SK_PROCESS);
  if (assign_options(s) & ASSIGN_POSTPONED) process->flags |= kPostponedProcess;
  begin_process_procedure(cx, process, s->file, s->line);
  cx.current_statement = s;  // messages name the assignment
  cx.sloc_mark(s->line, kStmtProcessStart, s->file);
  return process;
}

// Drops repeated signals but keeps the order of first use: a, b, a waits on a, b. The wait is the
// last thing before the procedure is closed, and `mark_first` chooses whether the loop-end source
// mark stands before or after it. The process is registered once it is complete.
void end_assignment_process(LowerContext& cx, stmt_t* s, symbol_t* process, std::vector<symbol_t*> sensitivity,
                            bool mark_first) {
  std::vector<symbol_t*> unique;
  for (symbol_t* signal : sensitivity)
    if (std::find(unique.begin(), unique.end(), signal) == unique.end()) unique.push_back(signal);
  if (mark_first) cx.sloc_mark(s->line, kStmtLoopEnd, s->file);
  lower_wait_on(cx, s->file, s->line, unique, nullptr, nullptr);
  if (!mark_first) cx.sloc_mark(s->line, kStmtLoopEnd, s->file);
  end_process_procedure(cx);
  cx.units().add_context_process(process);
}

// Lowers the arms as a nested if chain, like lower_if, with a waveform as each body. One signal
// list is shared by all arms, whichever of them runs, because a single wait at the end serves the
// whole process.
void lower_conditional_assignment(LowerContext& cx, stmt_t* s) {
  symbol_t* process = begin_assignment_process(cx, s);
  bool transport = assign_options(s) & ASSIGN_TRANSPORT;
  symbol_t* target = assign_target(s);
  std::vector<symbol_t*> sensitivity;
  bool guarded = begin_guard(cx, assign_options(s), target);
  int open = 0;
  for (stmt_chain_t* arm = cond_assign_waveforms(s); arm; arm = arm->next) {
    auto* waveform = static_cast<stmt_chain_t*>(arm->first);
    auto* condition = static_cast<expr_t*>(arm->second);
    // An arm without a condition is the unconditional last waveform; it goes into the else already
    // open, or stands alone when the assignment has just one arm.
    if (!condition) {
      lower_waveform(cx, target, transport, waveform, kAssignNullDelta, &sensitivity);
      break;
    }
    Expression* c = cx.expressions().condition(condition);
    cx.push_if(c ? c : cx.int_const(0));
    ++open;
    // The signals of the condition are added along with those of the waveform: a change of the
    // condition alone can select another arm, so it has to wake the process too.
    for (symbol_t* signal : static_prefixes_read(condition)) sensitivity.push_back(signal);
    lower_waveform(cx, target, transport, waveform, kAssignNullDelta, &sensitivity);
    cx.push_else();
  }
  while (open--) cx.pop_if();
  // The guard encloses the whole if chain, so it is closed after the last pop. It also receives
  // the signal list and must therefore come before end_assignment_process, which takes that list
  // by value.
  if (guarded) end_guard(cx, &sensitivity);
  end_assignment_process(cx, s, process, sensitivity, true);
}

void lower_selected_assignment(LowerContext& cx, stmt_t* s) {
  symbol_t* process = begin_assignment_process(cx, s);
  bool transport = assign_options(s) & ASSIGN_TRANSPORT;
  symbol_t* target = selected_assign_target(s);
  // The list starts with the signals of the selector, since a change there can pick another
  // waveform; the waveforms and the guard are then given the same list.
  std::vector<symbol_t*> sensitivity = static_prefixes_read(selected_assign_selector(s));
  bool guarded = begin_guard(cx, assign_options(s), target);
  lower_alternatives(
      cx, s, selected_assign_selector(s), selected_assign_type(s), selected_assign_waveforms(s), kHaltSelected,
      [](stmt_chain_t* a) { return static_cast<choice_t*>(a->second); },
      [&](stmt_chain_t* a) {
        lower_waveform(cx, target, transport, static_cast<stmt_chain_t*>(a->first), kAssignNullDelta, &sensitivity);
      });
  if (guarded) end_guard(cx, &sensitivity);
  end_assignment_process(cx, s, process, sensitivity, false);
}

// ---------------------------------------------------------------- loops

// The range of a loop parameter's subtype; an enumeration without a range
// constraint runs over all its literals.
range_t* loop_range(symbol_t* subtype) {
  // The walk goes from the given subtype towards its base, so the nearest constraint wins over
  // those of the subtypes beneath it.
  for (symbol_t* t = subtype; t && t->kind == SK_SUBTYPE; t = subtype_base(t))
    if (range_t* r = subtype_constraint(t)) return r;
  symbol_t* base = base_type_of(subtype);
  if (!base || base->kind != SK_ENUM_TYPE) return nullptr;
  // The range is made of literal positions: an enumeration of 4 literals runs from 0 to 3. Other
  // base types return null, which for_scheme treats as a damaged design.
  range_t* r = new_range();
  r->kind = RK_INTEGER;
  r->left = 0;
  r->right = enum_literal_count(base) - 1;
  return r;
}

// What a loop's iteration scheme left open: whether an empty-range test
// encloses the loop, and the statements that end each iteration.
struct Iteration {
  // When set, an if was opened around the loop and lower_loop has to pop it after closing the
  // loop's statement list.
  bool guarded = false;
  // Built but not yet appended: they belong after the body, which is lowered later. A loop without
  // a parameter leaves this empty.
  std::vector<Statement*> step;
  // False when a bound or the direction has no value. This is found before the guard and the while
  // are pushed, so the caller skips the body and has nothing to pop.
  bool ok = true;
};

// A for loop tests its bound before it steps, so a range that ends at the
// last value of the parameter's type ends too; the empty range is tested
// once before the loop.
Iteration for_scheme(LowerContext& cx, stmt_t* s, CodeLabelSymbol* continue_label, CodeLabelSymbol* break_label,
                     bool lasting) {
  Iteration it;
  symbol_t* parameter = loop_parameter(s);
  symbol_t* subtype = loop_subtype(s);
  if (!subtype) subtype = ident_type(parameter);
  symbol_t* base = base_type_of(subtype);
  // The analyzer refuses a loop over TIME: only damage makes one.
  if (base && base->kind == SK_PHYSICAL_TYPE && base->name == kTimeName) damaged_design_file();
  // The parameter of a loop that waits in a process of a shared body is
  // each instance's own; elsewhere it is a variable of the process, of the
  // type its declaration gives it.
  LoopValue index;
  bool instance_owned = false;
  if (lasting) {
    QualifiedType* index_type = gen_suif_type(cx, subtype);
    if (!index_type) damaged_design_file();
    // When no instance storage is given, `instance_owned` stays false and the parameter is
    // declared as an ordinary variable below. Either way `index` ends up with a place and an
    // unqualified type, and the rest of the scheme no longer tells the two apart.
    if (give_instance_storage(cx, parameter, byte_size(index_type))) {
      index.lasting = LastingStorage{cx.objects().variable(parameter), true};
      index.type = unqualified_data_type(index_type);
      instance_owned = true;
    }
  }
  if (!instance_owned) {
    declare_object(cx, parameter);
    if (!cx.objects().has_variable(parameter)) damaged_design_file();
    index.local = cx.objects().variable(parameter);
    index.type = unqualified_data_type(index.local->get_type());
  }
  DataType* type = index.type;
  range_t* range = loop_range(subtype);
  cx.set_loop_range(parameter, range);
  if (!range || !cx.objects().has_variable(parameter)) damaged_design_file();
  Expression* left;
  Expression* right;
  if (range->kind == RK_EXPR) {
    left = cx.expressions().value(range->left_expr, subtype);
    right = cx.expressions().value(range->right_expr, subtype);
    if (!left || !right) {
      it.ok = false;
      return it;
    }
    // Both bounds take the parameter's type, so that the guard, the end test and the stores all
    // work in one type.
    left = convert_if_needed(left, type);
    right = convert_if_needed(right, type);
  } else {
    left = cx.typed_const(type, range_left(range));
    right = cx.typed_const(type, range_right(range));
  }
  cx.append_stmt(store_loop_value(cx, index, left));
  // A bound that is not a constant is evaluated once, into "_end".
  LoopValue end;
  // The bound is needed in the guard and again in the end test, so `bound` makes a new expression
  // for each use: a clone of the constant, or a fresh load of "_end".
  bool constant_bound = IntConstant::is_kind_of(right->get_class_code());
  if (!constant_bound) {
    end = loop_value(cx, "_end", type, lasting);
    cx.append_stmt(store_loop_value(cx, end, right));
  }
  auto bound = [&]() { return constant_bound ? clone_expression(right) : load_loop_value(cx, end); };

  Expression* guard;
  Statement* advance;
  // With a direction known now, one comparison and a step of 1 are enough. Otherwise both
  // directions have to be coded and the choice is made at run time through "_inc".
  if (static_direction(range)) {
    bool up = range_ascending(range);
    guard = relation(cx, up ? "is_less_than_or_equal_to" : "is_greater_than_or_equal_to", load_loop_value(cx, index),
                     bound());
    advance = store_loop_value(cx, index,
                               create_binary_expression(cx.env(), type, IdString(up ? "add" : "subtract"),
                                                        load_loop_value(cx, index), cx.typed_const(type, 1)));
  } else {
    // "_inc" is a signed int holding 1 or -1. For bounds 3 and 1 with a false direction it is -1:
    // the guard passes by its falling half as 3 >= 1, and the index goes 3, 2, 1.
    IntegerType* int_type = cx.runtime().int_type();
    LoopValue inc = loop_value(cx, "_inc", int_type, lasting);
    Expression* direction = cx.expressions().value(range->direction, boolean_type);
    if (!direction) {
      it.ok = false;
      return it;
    }
    cx.push_if(direction);
    cx.append_stmt(store_loop_value(cx, inc, cx.int_const(1)));
    cx.push_else();
    cx.append_stmt(store_loop_value(cx, inc, cx.int_const(-1)));
    cx.pop_if();
    // Rising: index <= bound; falling: index >= bound (as logical operators:
    // the back end selects between 0 and 1 only).
    Expression* rising = relation(cx, "is_greater_than", load_loop_value(cx, inc), cx.int_const(0));
    Expression* falling = relation(cx, "is_less_than", load_loop_value(cx, inc), cx.int_const(0));
    guard = either(cx, "logical_or",
                   either(cx, "logical_and", rising, relation(cx, "is_less_than_or_equal_to", load_loop_value(cx, index), bound())),
                   either(cx, "logical_and", falling,
                          relation(cx, "is_greater_than_or_equal_to", load_loop_value(cx, index), bound())));
    // The sum is formed in int, because the increment may be -1, and only the result is converted
    // back to the parameter's type.
    Expression* next = create_binary_expression(cx.env(), int_type, IdString("add"),
                                                convert_if_needed(load_loop_value(cx, index), int_type), load_loop_value(cx, inc));
    advance = store_loop_value(cx, index, convert_if_needed(next, type));
  }
  // The guard is opened before the while, so an empty range such as 5 to 4 skips the loop
  // altogether. The end test is for equality alone and would not stop an index that started beyond
  // the bound.
  cx.push_if(guard);
  it.guarded = true;
  cx.push_while(cx.int_const(1), continue_label, break_label);
  // For 0 to 3 the body runs with 0, 1, 2 and 3; after the last pass the index equals the bound
  // and the branch leaves before 4 is computed. The test must therefore stay ahead of the advance.
  it.step.push_back(create_branch_statement(cx.env(), relation(cx, "is_equal_to", load_loop_value(cx, index), bound()), break_label));
  it.step.push_back(advance);
  return it;
}

void lower_loop(LowerContext& cx, stmt_t* s) {
  symbol_t* label = loop_label(s);
  cx.push_path(label);
  // The targets of the enclosing loop are put back at the end, so that a next or exit after an
  // inner loop refers to the outer one again.
  CodeLabelSymbol* saved_continue = cx.continue_label;
  CodeLabelSymbol* saved_break = cx.break_label;
  CodeLabelSymbol* loop_continue = cx.new_label();
  CodeLabelSymbol* loop_break = cx.new_label();
  cx.continue_label = loop_continue;
  cx.break_label = loop_break;
  // The list and its length are taken before the scheme adds anything, so the position given to
  // release_temporaries_each_iteration lies ahead of the loop's initialisation.
  StatementList* outer = cx.current_list();
  const int outer_at = outer->get_statement_count();

  // A loop of a process that waits keeps its own values where the wait
  // keeps them.
  const bool lasting = !cx.in_subprogram && holds_wait(loop_statements(s));
  Iteration it;
  if (loop_parameter(s)) {
    it = for_scheme(cx, s, loop_continue, loop_break, lasting);
  } else {
    // A while loop is an endless loop whose first statement leaves when the condition is false, so
    // the condition is evaluated anew on each pass. Without a condition only an exit or another
    // jump ends it.
    cx.push_while(cx.int_const(1), loop_continue, loop_break);
    if (expr_t* condition = loop_condition(s))
      if (Expression* c = cx.expressions().condition(condition))
        cx.append_stmt(create_branch_statement(cx.env(), cx.decision(negation(cx, c)), loop_break));
  }
  if (it.ok) {
    CodeLabelSymbol* step_label = nullptr;
    // In a for loop "next" has to land on the end test and the advance, not beyond them; otherwise
    // the index would keep its value and the loop could repeat for ever. The new label replaces
    // the continue target before the loop label is opened, so a labelled next gets it as well.
    if (!it.step.empty()) cx.continue_label = step_label = cx.new_label();
    if (label) cx.open_loop_label(label, cx.continue_label, loop_break);
    StatementList* body = cx.current_list();
    const int body_at = body->get_statement_count();
    cx.sloc_mark(s->line, kStmtLoopBody, s->file);
    gen_statement_part(cx, loop_statements(s));
    release_temporaries_each_iteration(cx, outer, outer_at, body, body_at, lasting);
    if (step_label) {
      cx.append_stmt(create_label_location_statement(cx.env(), step_label));
      for (Statement* step : it.step) cx.append_stmt(step);
    }
    cx.sloc_mark(s->line, kStmtLoopEnd, s->file);
    // Closed in the reverse order of opening: first the list of the while, then the guard's if
    // around it.
    cx.pop_statement_list();
    if (it.guarded) cx.pop_if();
    cx.sloc_mark(s->line, kStmtSubprogramStart, s->file);
  }
  cx.continue_label = saved_continue;
  cx.break_label = saved_break;
  if (label) cx.close_loop_label(label);
  cx.pop_path();
}

// Without a label the innermost loop's targets apply; a label found among the open loops replaces
// them, which lets a statement leave or continue an outer loop. No target at all means the
// statement stands outside a loop and is reported as an internal error.
void lower_next_exit(LowerContext& cx, stmt_t* s) {
  symbol_t* label = loop_exit_label(s);
  bool next = s->kind == STMT_NEXT;
  CodeLabelSymbol* target = next ? cx.continue_label : cx.break_label;
  CodeLabelSymbol* continue_target = nullptr;
  CodeLabelSymbol* break_target = nullptr;
  if (label && cx.loop_label_targets(label, &continue_target, &break_target))
    target = next ? continue_target : break_target;
  if (!target) {
    cx.error("C0034 : Internal error gen_statement_part");
    return;
  }
  Expression* condition = loop_exit_condition(s) ? cx.expressions().condition(loop_exit_condition(s)) : nullptr;
  cx.append_stmt(jump_if(cx, condition, target));
  cx.sloc_mark(s->line, kStmtPlain, s->file);
}

// The structural and subprogram routines are asked first and return true for a statement they have
// handled, so the switch sees only what both declined. A kind that nobody handles ends in the
// internal error.
void lower_statement(LowerContext& cx, stmt_t* s) {
  if (lower_structural_statement(cx, s)) return;
  if (lower_subprogram_statement(cx, s)) return;
  switch (s->kind) {
  case STMT_WAIT:
    lower_wait(cx, s->file, s->line, wait_sensitivity(s), wait_condition(s), wait_timeout(s));
    return;
  case STMT_ASSERT: lower_assertion(cx, s); return;
  case STMT_REPORT: violation_call(cx, s, report_message(s), report_severity(s), kSeverityNote, -s->line); return;
  case STMT_VARIABLE_ASSIGN:
    gen_assign(cx, variable_assign_target(s), kAssignVariable, 0, variable_assign_value(s), nullptr);
    cx.sloc_mark(s->line, kStmtPlain, s->file);
    return;
  case STMT_SIGNAL_ASSIGN: lower_signal_assignment(cx, s); return;
  case STMT_IF: lower_if(cx, s); return;
  case STMT_CASE: lower_case(cx, s); return;
  case STMT_NEXT: case STMT_EXIT: lower_next_exit(cx, s); return;
  // These kinds emit nothing here and are listed so that they do not fall through to the error.
  case STMT_NULL: case STMT_SUBPROGRAM_BODY: case STMT_REMOVED: return;
  case STMT_PROCESS: lower_process_statement(cx, s); return;
  case STMT_LOOP: lower_loop(cx, s); return;
  case STMT_GENERATE: gen_statement_part(cx, loop_statements(s)); return;
  case STMT_COND_ASSIGN: lower_conditional_assignment(cx, s); return;
  case STMT_SELECTED_ASSIGN: lower_selected_assignment(cx, s); return;
  default: break;
  }
  cx.error("C0034 : Internal error gen_statement_part");
}

}  // namespace

// `list` is a head node that holds no statement itself, so the walk starts at its successor; a
// null list is an empty body. The current statement is saved because this function is re-entered
// for nested bodies, and the enclosing statement must be current again afterwards.
void gen_statement_part(LowerContext& cx, stmt_t* list) {
  if (!list) return;
  stmt_t* saved = cx.current_statement;
  for (stmt_t* s = list->next; s; s = s->next) {
    cx.push_level();
    cx.current_statement = s;
    lower_statement(cx, s);
    cx.pop_level();
  }
  cx.current_statement = saved;
}
