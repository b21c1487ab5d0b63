#pragma once
// A small interpreter of the statements the lowering makes for loops,
// branches and assignments of scalar variables: enough to count how often
// a lowered loop body runs. Calls and marks do nothing; a run that takes
// more steps than its limit stops with an exception instead of hanging.
#include <map>
#include <stdexcept>

#include "ir_builder.h"
#include "ir_nodes.h"
#include "ir_utils.h"

class MiniInterpreter {
public:
  // Thrown when the procedure returns (a process suspends at its wait).
  struct Returned {};

  std::map<const VariableSymbol*, long long> vars;
  long long limit = 200000;

  // Runs the statement; returns the label of a jump that leaves it, or null.
  const CodeLabelSymbol* run(const Statement* s) {
    if (++steps_ > limit) throw std::runtime_error("step limit exceeded");
    if (auto* list = ir_cast<StatementList>(s)) {
      const auto& children = list->get_statement_iterator();
      for (auto it = children.begin(); it != children.end(); ++it) {
        const CodeLabelSymbol* target = run(*it);
        if (!target) continue;
        auto found = children.begin();
        for (; found != children.end(); ++found)
          if (auto* at = ir_cast<LabelLocationStatement>(*found); at && at->get_label() == target) break;
        if (found == children.end()) return target;
        it = found;
      }
      return nullptr;
    }
    if (auto* w = ir_cast<WhileStatement>(s)) {
      while (eval(w->get_condition())) {
        if (++steps_ > limit) throw std::runtime_error("step limit exceeded");
        const CodeLabelSymbol* target = run(static_cast<const Statement*>(w->get_body()));
        if (target == w->get_break_label()) break;
        if (target && target != w->get_continue_label()) return target;
      }
      return nullptr;
    }
    if (auto* i = ir_cast<IfStatement>(s)) return run(eval(i->get_condition()) ? i->get_then_part() : i->get_else_part());
    if (auto* b = ir_cast<BranchStatement>(s)) return eval(b->get_condition()) ? b->get_target() : nullptr;
    if (auto* j = ir_cast<JumpStatement>(s)) return j->get_target();
    if (auto* st = ir_cast<StoreVariableStatement>(s)) {
      vars[st->get_destination()] = fit(unqualified_data_type(st->get_destination()->get_type()), eval(st->get_value()));
      return nullptr;
    }
    if (ir_cast<CallStatement>(s)) ++calls;
    if (ir_cast<ReturnStatement>(s)) throw Returned();
    return nullptr;
  }

  long long eval(const Expression* e) {
    if (auto* c = ir_cast<IntConstant>(e)) return fit(c->get_result_type(), c->get_value().c_long_long());
    if (auto* l = ir_cast<LoadVariableExpression>(e)) return vars[l->get_source()];
    if (auto* s = ir_cast<SelectExpression>(e)) return eval(s->get_selector()) ? eval(s->get_selection1()) : eval(s->get_selection2());
    if (auto* u = ir_cast<UnaryExpression>(e)) {
      std::string op = u->get_opcode().c_str();
      long long v = eval(u->get_source());
      if (op == "logical_not") return !v;
      if (op == "negate") return fit(u->get_result_type(), -v);
      return fit(u->get_result_type(), v);  // convert
    }
    if (auto* b = ir_cast<BinaryExpression>(e)) {
      std::string op = b->get_opcode().c_str();
      long long l = eval(b->get_source1()), r = eval(b->get_source2());
      if (op == "add") return fit(b->get_result_type(), l + r);
      if (op == "subtract") return fit(b->get_result_type(), l - r);
      if (op == "multiply") return fit(b->get_result_type(), l * r);
      if (op == "is_equal_to") return l == r;
      if (op == "is_not_equal_to") return l != r;
      if (op == "is_less_than") return l < r;
      if (op == "is_less_than_or_equal_to") return l <= r;
      if (op == "is_greater_than") return l > r;
      if (op == "is_greater_than_or_equal_to") return l >= r;
      if (op == "logical_and") return l && r;
      if (op == "logical_or") return l || r;
    }
    throw std::runtime_error("expression the interpreter does not know");
  }

  int calls = 0;

private:
  static long long fit(DataType* type, long long v) { return fit_value_to_type(type, IInteger(v)).c_long_long(); }
  long long steps_ = 0;
};
