// The model of the x87 register stack: sequences of operations with the
// instructions they make and the model they leave, and its checks.
#include <gtest/gtest.h>

#include <functional>

#include "be_listing.h"
#include "be_world.h"
#include "machine/util.h"
#include "x86/fpstack.h"

using x86::FpStack;

namespace {

// Virtual register n (stored as -(n + 1)).
Opnd vr(int n) { return make_reg_opnd(n + 1, generic_types[slot_f32], true); }

// The operands that the steps and cases share. The case tables are built before an object of this
// type exists, so their lambdas receive it by reference. Its initialisers create variables in
// world(), which is why it is made inside the tests and not as a global.
struct Operands {
  Type* f32 = generic_types[slot_f32];
  VariableSymbol* x = world().variable("x", generic_types[slot_f32]);
  VariableSymbol* n = world().variable("n");
  Opnd v5 = vr(5);
  Opnd v7 = vr(7);
  Opnd v9 = vr(9);
  Opnd at_p = make_base_disp_opnd(make_var_opnd(world().variable("p", get_sized_pointer_type(generic_types[slot_f32]))),
                                  make_immed_int_opnd(0, type_s32()), generic_types[slot_f32]);
  Opnd st = make_reg_opnd(x86::kSt0, generic_types[slot_f32]);
};

// The model from the top down.
std::vector<int> model(const FpStack& stack) {
  std::vector<int> items;
  // at(k) counts from the top, while top() and end() are positions in the model. Their difference
  // is the number of items held.
  for (int k = 0; stack.top() + k < stack.end(); ++k) items.push_back(stack.at(k));
  return items;
}

// A null instruction gets a text of its own, so steps that make no code can be checked in the same
// table as those that do.
std::string text(Instr* instr) { return instr ? instr_text(instr, x86_name) : "(none)"; }

class BeFpStack : public BeProcedureTest {
protected:
  BeFpStack() : BeProcedureTest("fpstack", "fp") {}
};

// Each step's instruction is compared at once, and the model only after the last step. In the
// expected models the top of the stack comes first.
TEST_F(BeFpStack, Sequences) {
  struct Step {
    std::function<Instr*(FpStack&, Operands&)> action;
    const char* instr;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> model;
  };
  // A load puts a value on top without tying it to a virtual register. This step names the top
  // entry, after which push and exchange can find it by that register. It makes no instruction.
  auto rename = [](int v) {
    return [v](FpStack& s, Operands&) -> Instr* {
      s.rename_st(v);
      return nullptr;
    };
  };
  const std::vector<Case> cases = {
      {"push_variable_then_register_copy",
       {{[](FpStack& s, Operands& o) { return s.push(make_var_opnd(o.x)); }, "fld st, fpsr <- &x"},
        {rename(5), "(none)"},
        {[](FpStack& s, Operands& o) { return s.push(o.v5); }, "fld st, fpsr <- st"}},
       {5, 5}},
      {"exchange_brings_the_register_to_the_top",
       {{[](FpStack& s, Operands& o) { return s.push(o.at_p); }, "fld st, fpsr <- [p+0]"},
        {rename(5), "(none)"},
        {[](FpStack& s, Operands& o) { return s.push_int(make_var_opnd(o.n)); }, "fild st, fpsr <- &n"},
        {rename(7), "(none)"},
        {[](FpStack& s, Operands& o) { return s.exchange(o.v5); }, "fxch st, st(1), fpsr <- st(1), st"},
        {[](FpStack& s, Operands& o) { return s.exchange(o.v5); }, "(none)"}},
       {5, 7}},
      {"pops_of_every_kind",
       {{[](FpStack& s, Operands&) { return s.push_constant(x86::kFld1); }, "fld1 st, fpsr"},
        {[](FpStack& s, Operands&) { return s.push_constant(x86::kFld1); }, "fld1 st, fpsr"},
        {[](FpStack& s, Operands&) { return s.push_constant(x86::kFld1); }, "fld1 st, fpsr"},
        {[](FpStack& s, Operands&) { return s.push_constant(x86::kFld1); }, "fld1 st, fpsr"},
        {[](FpStack& s, Operands& o) { return s.pop(make_var_opnd(o.x)); }, "fstp &x, fpsr <- st"},
        {[](FpStack& s, Operands& o) { return s.pop(o.st); }, "fstp st, fpsr <- st"},
        {[](FpStack& s, Operands& o) { return s.pop_int(o.at_p); }, "fistp [p+0], fpsr <- st"},
        {[](FpStack& s, Operands&) { return s.pop(Opnd()); }, "(none)"}},
       {}},
      {"call_result_only_for_a_floating_destination",
       {{[](FpStack& s, Operands& o) {
           // Just the first call has a floating destination, so one entry is pushed, marked
           // kCallResult. The call returning in eax and the one with no destination leave the
           // model alone. The calls are passed in to be looked at and give no new instruction,
           // hence the null result.
           s.push_result(new_instr_alm(o.v9, x86::kCall));
           s.push_result(new_instr_alm(make_reg_opnd(x86::kEax, type_s32()), x86::kCall));
           s.push_result(new_instr_alm(x86::kCall));
           return nullptr;
         },
         "(none)"}},
       {FpStack::kCallResult}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Operands operands;
    // A fresh model for each case, so no entry carries over from the case before.
    FpStack stack;
    for (const Step& step : c.steps) EXPECT_EQ(text(step.action(stack, operands)), step.instr);
    EXPECT_EQ(model(stack), c.model);
  }
}

TEST_F(BeFpStack, FindAndSwap) {
  // Register numbers come back as given to vr, whatever their stored form, so they can be compared
  // with the plain numbers in the model.
  EXPECT_EQ(get_reg(vr(5)), 5);
  FpStack stack;
  stack.bk_push(5);
  stack.bk_push(7);
  // The result is a distance from the top, not a position: 7 was pushed last and is at 0, 5 is one
  // below it at 1, and a register not in the model gives -1.
  EXPECT_EQ(stack.find(5), 1);
  EXPECT_EQ(stack.find(7), 0);
  EXPECT_EQ(stack.find(9), -1);
  // Exchanges the top with the entry one below, turning 7, 5 into 5, 7. This changes the model
  // without returning an instruction to emit.
  stack.swap(1);
  EXPECT_EQ(model(stack), (std::vector<int>{5, 7}));
  EXPECT_EQ(failure_of([&] { stack.swap(0); }), "");
  EXPECT_EQ(failure_of([&] { stack.swap(2); }), "");
}

TEST_F(BeFpStack, FailedChecks) {
  struct Case {
    const char* name;
    std::function<void(FpStack&, Operands&)> action;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"ninth_push",
       [](FpStack& s, Operands&) {
         // The model has eight places, so the first eight pushes fit and the ninth fails. bk_push
         // changes only the model, and the entries may all be anonymous.
         for (int i = 0; i < 9; ++i) s.bk_push(FpStack::kAnonymous);
       },
       "FpStack::bk_push() -- stack overflow"},
      {"push_of_a_register_not_on_the_stack", [](FpStack& s, Operands& o) { s.push(o.v9); },
       "FpStack::push() -- vr9 not on FpStack"},
      {"push_of_an_immediate", [](FpStack& s, Operands&) { s.push(make_immed_int_opnd(1, type_s32())); },
       "FpStack::push() -- unexpected operand kind 4"},
      {"push_int_of_a_register", [](FpStack& s, Operands& o) { s.push_int(o.v5); }, ""},
      {"pop_of_an_empty_stack", [](FpStack& s, Operands& o) { s.pop(make_var_opnd(o.x)); },
       "FpStack::pop() -- popping an empty stack"},
      {"pop_into_a_register",
       [](FpStack& s, Operands& o) {
         s.bk_push(5);
         s.pop(o.v5);
       },
       ""},
      {"exchange_of_a_variable", [](FpStack& s, Operands& o) { s.exchange(make_var_opnd(o.x)); },
       "FpStack::exchange() -- unexpected operand kind 3"},
      {"exchange_of_a_register_not_on_the_stack", [](FpStack& s, Operands& o) { s.exchange(o.v7); },
       "FpStack::exchange() -- vr7 not on FpStack"},
      {"rename_on_an_empty_stack", [](FpStack& s, Operands&) { s.rename_st(3); }, "FpStack::rename_st() -- empty stack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Operands operands;
    FpStack stack;
    // The action runs inside failure_of, on operands and a model of its own, so a failed check
    // ends one case and the loop goes on to the next.
    EXPECT_EQ(failure_of([&] { c.action(stack, operands); }), c.message);
  }
}

TEST_F(BeFpStack, EightPushesFillTheModel) {
  Operands o;
  FpStack stack;
  for (int i = 0; i < 8; ++i) stack.push(make_var_opnd(o.x));
  // The model fills downwards: each push lowers top(), and 0 means that all eight places are
  // taken.
  EXPECT_EQ(stack.top(), 0);
  // push reaches the limit through bk_push, which is why the message names that method.
  EXPECT_EQ(failure_of([&] { stack.push(make_var_opnd(o.x)); }), "FpStack::bk_push() -- stack overflow");
}

}  // namespace
