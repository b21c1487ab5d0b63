// Operands: kinds, tests, accessors and their failure messages, virtual
// register numbering, address-expression sources and views, equality.
#include <gtest/gtest.h>

#include "be_world.h"

namespace {

class BeOperands : public ::testing::Test {
protected:
  // The table of this procedure must be current before a test makes operands, because each new
  // operand is put under it; KindsAndTests checks that parent.
  void SetUp() override { proc = world().procedure("operands"); }
  // Defocusing works only for the procedure in focus, so a test that moves the focus has to bring
  // it back to proc before it ends.
  void TearDown() override { defocus_procedure(proc); }
  ProcedureDefinition* proc = nullptr;
};

// One row pairs a way to make an operand with the kind number and the answers that the kind tests
// must give. The tests for integer, string, address symbol and address expression have no column,
// since the loop derives them from the number.
struct KindCase {
  const char* what;
  std::function<Opnd()> make;
  int kind;
  bool reg, hard, virt, var, immed, addr;
};

TEST_F(BeOperands, KindsAndTests) {
  VariableSymbol* v = world().variable("v");
  CodeLabelSymbol* l = world().label("L_kinds");
  Type* i32 = type_s32();
  std::vector<KindCase> cases = {
      {"null", [] { return Opnd(); }, 0, false, false, false, false, false, false},
      {"hard register", [&] { return make_reg_opnd(3, i32); }, 1, true, true, false, false, false, false},
      {"explicit virtual", [&] { return make_reg_opnd(5, i32, true); }, 2, true, false, true, false, false, false},
      {"counter virtual", [&] { return make_vr_opnd(i32); }, 2, true, false, true, false, false, false},
      {"variable", [&] { return make_var_opnd(v); }, 3, false, false, false, true, false, false},
      {"integer", [&] { return make_immed_int_opnd(7, i32); }, 4, false, false, false, false, true, false},
      {"string", [&] { return make_immed_string_opnd("1.5", type_v0()); }, 5, false, false, false, false, true, false},
      {"address symbol", [&] { return make_addr_sym_opnd(l); }, 6, false, false, false, false, false, true},
      {"symbol + disp",
       [&] { return make_sym_disp_opnd(make_addr_sym_opnd(v), make_immed_int_opnd(4, i32), i32); }, 7, false, false,
       false, false, false, true},
      {"base + disp", [&] { return make_base_disp_opnd(make_vr_opnd(i32), make_immed_int_opnd(8, i32), i32); }, 9,
       false, false, false, false, false, true},
      {"index * scale + disp",
       [&] {
         // An index, a scale of 4 and a displacement of 0 still give kind 12; the zero
         // displacement does not reduce the expression to a simpler kind.
         return make_index_scale_disp_opnd(make_vr_opnd(i32), make_immed_int_opnd(4, i32), make_immed_int_opnd(0, i32), i32);
       },
       12, false, false, false, false, false, true},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.what);
    Opnd o = c.make();
    EXPECT_EQ(get_kind(o), c.kind);
    EXPECT_EQ(is_null(o), c.kind == 0);
    EXPECT_EQ(is_reg(o), c.reg);
    EXPECT_EQ(is_hard_reg(o), c.hard);
    EXPECT_EQ(is_virtual_reg(o), c.virt);
    EXPECT_EQ(is_var(o), c.var);
    EXPECT_EQ(is_immed(o), c.immed);
    EXPECT_EQ(is_immed_integer(o), c.kind == 4);
    EXPECT_EQ(is_immed_string(o), c.kind == 5);
    EXPECT_EQ(is_addr(o), c.addr);
    EXPECT_EQ(is_addr_sym(o), c.kind == 6);
    // Kinds from 7 up are address expressions. Kind 6, a bare address symbol, counts as an address
    // but has no sources, so is_addr holds for it while is_addr_exp does not.
    EXPECT_EQ(is_addr_exp(o), c.kind >= 7);
    // The null operand has no node to ask for a parent, so it is left out of the ownership check.
    if (!is_null(o)) {
      EXPECT_EQ(o.node()->get_parent(), proc->get_symbol_table()) << "owned by the procedure's table";
    }
  }
}

TEST_F(BeOperands, AccessorFailureMessages) {
  Opnd reg = make_reg_opnd(1, type_s32());
  Opnd imm = make_immed_int_opnd(1, type_s32());
  // An empty message stands for a check that fails without a text of its own. It still counts as a
  // failure, because the loop also looks for the source position in the report.
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string message;
  };
  std::vector<Case> cases = {
      {"virtual register 0", [] { make_reg_opnd(0, type_s32(), true); }, "Register number must be greater than 1"},
      {"negative hard register", [] { make_reg_opnd(-1, type_s32(), false); }, "Register number must be greater than 0"},
      {"get_reg", [&] { get_reg(imm); }, "get_reg: not a register operand"},
      {"get_var", [&] { get_var(reg); }, "get_var: not a variable operand"},
      {"get_immed_int", [&] { get_immed_int(reg); }, "get_immed_int: not an integer immediate operand"},
      {"get_immed_string", [&] { get_immed_string(imm); }, "get_immed_string: not a string immediate operand"},
      {"get_sym", [&] { get_sym(reg); }, "get_sym: not an address-symbol operand"},
      {"get_src", [&] { get_src(reg, 0); }, "get_src: not an address expression"},
      {"set_src", [&] { set_src(reg, 0, imm); }, "set_src: not an address expression"},
      {"srcs_end", [&] { srcs_end(imm); }, "srcs_end: not an address expression"},
      {"get_deref_type", [&] { get_deref_type(reg); }, ""},
      {"get_immed_c_int too wide", [] { get_immed_c_int(make_immed_int_opnd(IInteger(1ll << 40), type_s32())); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string report;
    EXPECT_EQ(failure_of(c.action, &report), c.message);
    // Only the text up to the line number is matched, so moving code inside the operand sources
    // does not break the test.
    EXPECT_NE(report.find("file `machine/opnd', line "), std::string::npos) << report;
  }
}

TEST_F(BeOperands, RegisterNumbering) {
  Opnd hard0 = make_reg_opnd(0, type_s32());
  EXPECT_EQ(get_reg(hard0), 0);
  // The counter starts at 0 in a procedure without a "vr_count" note.
  Opnd v0 = make_vr_opnd(type_s32());
  // Hard and virtual registers are numbered apart: hard register 0 already exists here, yet the
  // first virtual one is also 0.
  Opnd v1 = make_vr_opnd(type_s32());
  EXPECT_EQ(get_reg(v0), 0);
  EXPECT_EQ(get_reg(v1), 1);
  // Uses up numbers 2 and 3, so the next register from the counter is 4.
  for (int i = 2; i < 4; ++i) make_vr_opnd(type_s32());
  Opnd counter4 = make_vr_opnd(type_s32());
  // An explicit virtual number counts from 1 and is stored one lower, so 5 becomes register 4, the
  // same as the fifth register from the counter. This is also why an explicit 0 is refused.
  Opnd explicit5 = make_reg_opnd(5, type_s32(), true);
  EXPECT_EQ(get_reg(counter4), 4);
  EXPECT_EQ(get_reg(explicit5), 4);
  EXPECT_TRUE(opnd_equal(counter4, explicit5));
  // Equal numbers with different types are the same register.
  EXPECT_TRUE(opnd_equal(make_reg_opnd(2, type_s32()), make_reg_opnd(2, type_u32())));
  EXPECT_FALSE(opnd_equal(hard0, v0)) << "hard 0 and virtual 0 differ";
}

TEST_F(BeOperands, FocusKeepsTheCounterPerProcedure) {
  make_vr_opnd(type_s32());
  make_vr_opnd(type_s32());
  // Leaving the procedure writes its counter to the note k_vr_count. Two registers were made, 0
  // and 1, so the note holds 2, the next free number.
  defocus_procedure(proc);
  auto* note = static_cast<OneNote<long>*>(get_note(proc, k_vr_count));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->get_value(), 2);
  EXPECT_EQ(get_current_symtab(), nullptr);
  // Focusing reads the counter back from the note. If it started again at 0, a later pass would
  // reuse registers that the procedure already has.
  focus_procedure(proc);
  EXPECT_EQ(get_reg(make_vr_opnd(type_s32())), 2) << "numbering goes on in a later pass";
  // Making another procedure moves the focus to it, so defocusing proc must now fail, here with a
  // check that has no message.
  ProcedureDefinition* other = world().procedure("other");
  EXPECT_EQ(failure_of([&] { defocus_procedure(proc); }), "");
  defocus_procedure(other);
  // TearDown defocuses proc, so it has to be the current procedure again.
  focus_procedure(proc);
}

TEST_F(BeOperands, AddressExpressionSourcesGrow) {
  Opnd base = make_vr_opnd(type_s32());
  Opnd disp = make_immed_int_opnd(8, type_s32());
  Opnd exp = make_base_disp_opnd(base, disp, type_s32());
  EXPECT_EQ(srcs_size(exp), 2);
  // Reading is not free of side effects: asking for source 3 of a two-source expression extends it
  // to four sources, so code that loops up to srcs_size must not read past the end.
  EXPECT_TRUE(is_null(get_src(exp, 3)));
  EXPECT_EQ(srcs_size(exp), 4) << "a read past the end pads with null sources";

  Opnd exp2 = make_base_disp_opnd(base, disp, type_s32());
  Opnd x = make_immed_int_opnd(1, type_s32());
  // Writing source 4 extends two sources to five, and the skipped places 2 and 3 are filled with
  // null operands.
  set_src(exp2, 4, x);
  EXPECT_EQ(srcs_size(exp2), 5);
  EXPECT_TRUE(is_null(get_src(exp2, 2)));
  EXPECT_TRUE(is_null(get_src(exp2, 3)));
  EXPECT_TRUE(get_src(exp2, 4).same_object(x));
}

TEST_F(BeOperands, ViewsHoldTheirKindOnly) {
  Opnd base = make_vr_opnd(type_s32());
  Opnd disp = make_immed_int_opnd(8, type_s32());
  Opnd exp = make_base_disp_opnd(base, disp, type_s32());
  // A view wraps an existing operand and hands back the same source objects, not copies.
  BaseDispOpnd view(exp);
  ASSERT_TRUE(view.is_valid());
  EXPECT_TRUE(view.get_base().same_object(base));
  EXPECT_TRUE(view.get_disp().same_object(disp));
  // An address expression of another kind gives an invalid view instead of a failure, so code can
  // try one view after another and ask is_valid.
  EXPECT_FALSE(SymDispOpnd(exp).is_valid());
  EXPECT_FALSE(IndexSymDispOpnd(exp).is_valid());
  EXPECT_FALSE(BaseIndexDispOpnd(exp).is_valid());
  EXPECT_FALSE(IndexScaleDispOpnd(exp).is_valid());
  EXPECT_FALSE(BaseIndexScaleDispOpnd(exp).is_valid());
  EXPECT_FALSE(BaseDispOpnd(Opnd()).is_valid());
  // A register is not an address expression at all, so here the constructor itself fails; only a
  // null operand or an address expression may be passed.
  EXPECT_EQ(failure_of([&] { BaseDispOpnd bad(base); }), "");
}

TEST_F(BeOperands, EqualityAndTypes) {
  Opnd r = make_reg_opnd(1, type_s32());
  EXPECT_TRUE(opnd_equal(Opnd(), Opnd()));
  EXPECT_FALSE(opnd_equal(Opnd(), r));
  EXPECT_FALSE(opnd_equal(r, Opnd()));
  // Each call makes a new operand, so equality has to compare the value and not the object.
  EXPECT_TRUE(opnd_equal(make_immed_int_opnd(9, type_s32()), make_immed_int_opnd(9, type_s32())));
  EXPECT_FALSE(opnd_equal(make_immed_int_opnd(9, type_s32()), make_immed_int_opnd(10, type_s32())));
  EXPECT_FALSE(opnd_equal(make_immed_int_opnd(1, type_s32()), r));
  EXPECT_EQ(get_type(Opnd()), type_v0());
  EXPECT_EQ(get_type(r), type_s32());
  EXPECT_EQ(get_type(make_addr_sym_opnd(world().label("L_type"))), type_p32()) << "the target's address type";
  // A label has an address but no data type behind it, so callers must expect a null result; the
  // address of a variable gives the type of that variable.
  EXPECT_EQ(get_deref_type(make_addr_sym_opnd(world().label("L_deref"))), nullptr);
  VariableSymbol* v = world().variable("w");
  EXPECT_EQ(get_deref_type(make_addr_sym_opnd(v)), v->get_type());
}

} // namespace
