// Machine-level nodes: operand vectors, instruction lists, flow-graph node
// access through the cursor, operand equality and types, body conversion.
#include <gtest/gtest.h>

#include <set>

#include "ir_fatal_catcher.h"
#include "ir_nodes.h"
#include "machine_ops.h"

namespace {

// Each test here builds machine-level nodes by hand, links them through plain pointers, checks
// what the accessors report and frees the nodes with delete_ir_object. Instructions and address
// expressions only refer to their operands, so the tests delete operands separately, and a
// register made by the helper belongs to its caller. Expected failures go through fatal_message,
// which runs a lambda and yields the text of the fatal error. The source of address types is
// shared by the whole process, so the test that sets it also clears it.
OpndReg* reg(int number, Type* type = nullptr) {
  auto* r = new OpndReg();
  r->set_register_number(number);
  r->set_type(type);
  return r;
}

// Capacity is checked exactly: 0 before use, 2 after the first append, 4 once the third append
// outgrows 2. One register fills all three slots, yet it is deleted once, because the slots do not
// own it.
TEST(OperandVectors, StartAtTwoAndDouble) {
  auto* instr = new InstrAlm();
  OpndReg* r = reg(1);
  EXPECT_EQ(instr->get_src_count(), 0);
  EXPECT_EQ(instr->get_srcs().capacity(), 0u);
  instr->append_src(r);
  EXPECT_EQ(instr->get_srcs().capacity(), 2u);
  instr->append_src(r);
  instr->append_src(r);
  EXPECT_EQ(instr->get_src_count(), 3);
  EXPECT_EQ(instr->get_srcs().capacity(), 4u);
  EXPECT_EQ(r->get_parent(), nullptr); // operands are references
  delete_ir_object(instr);
  delete_ir_object(r);
}

// The probed indices are where a 16-bit count or index would go wrong. 65536 would wrap to 0 and
// give regs[0], while the right answer is regs[1]; 32768 would turn negative if signed.
TEST(OperandVectors, GrowPastSixteenBitCounts) {
  auto* dot = new InstrDot();
  std::vector<OpndReg*> regs;
  for (int i = 0; i < 3; ++i) regs.push_back(reg(i));
  const int count = 70000;
  for (int i = 0; i < count; ++i) dot->append_src(regs[i % 3]);
  EXPECT_EQ(dot->get_src_count(), count);
  EXPECT_EQ(dot->get_src(32768), regs[32768 % 3]);
  EXPECT_EQ(dot->get_src(65536), regs[65536 % 3]);
  EXPECT_EQ(dot->get_src(count - 1), regs[(count - 1) % 3]);
  EXPECT_EQ(fatal_message([&] { dot->get_src(count); }), "Index too large");
  delete_ir_object(dot);
  for (OpndReg* r : regs) delete_ir_object(r);
}

TEST(OperandVectors, SetReplacesAnEntry) {
  auto* instr = new InstrCti();
  OpndReg* a = reg(1);
  OpndReg* b = reg(2);
  instr->append_dst(a);
  instr->set_dst(0, b);
  EXPECT_EQ(instr->get_dst(0), b);
  // set_dst only replaces. With one destination, index 1 equals the count and is fatal rather than
  // an append.
  EXPECT_EQ(fatal_message([&] { instr->set_dst(1, a); }), "Index too large");
  auto* address = new OpndAddrExp();
  address->append_src(a);
  EXPECT_EQ(address->get_src(0), a);
  EXPECT_EQ(fatal_message([&] { address->get_src(1); }), "Index too large");
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{instr, address, a, b}) delete_ir_object(n);
}

// steps() accumulates over all lookups and is never reset here, so each expected value adds the
// distance just walked: 2, then 2 + 1 = 3, then 3 + 3 = 6.
TEST(Cfg, GetNodeWalksFromTheCursor) {
  auto* cfg = new Cfg();
  std::vector<CfgNode*> nodes;
  for (int i = 0; i < 5; ++i) {
    nodes.push_back(new CfgNode());
    nodes.back()->set_number(i);
    cfg->append_node(nodes.back());
  }
  EXPECT_FALSE(cfg->get_nodes().has_cursor());
  EXPECT_EQ(cfg->get_node(2), nodes[2]);
  EXPECT_EQ(cfg->get_nodes().steps(), 2);
  EXPECT_EQ(cfg->get_node(1), nodes[1]); // one step back
  EXPECT_EQ(cfg->get_nodes().steps(), 3);
  // Walking on from node 1 costs three steps; a restart from the front would cost four and make
  // the total 7.
  EXPECT_EQ(cfg->get_node(4), nodes[4]);
  EXPECT_EQ(cfg->get_nodes().steps(), 6);
  EXPECT_EQ(cfg->get_node_count(), 5);
  EXPECT_EQ(nodes[3]->get_parent(), cfg);
  EXPECT_EQ(fatal_message([&] { cfg->get_node(5); }), "Index too large");
  delete_ir_object(cfg);
}

// Both ends of the edge and of the layout link are set by hand. Bit 0 is set in one set and read
// from the other too, which shows that the two sets are separate and that an unset bit reads as
// false.
TEST(Cfg, NodesKeepEdgesLayoutAndBitSets) {
  auto* a = new CfgNode();
  auto* b = new CfgNode();
  a->append_succ(b);
  b->append_pred(a);
  a->set_layout_succ(b);
  b->set_layout_pred(a);
  a->get_x_set().set_bit(0);
  EXPECT_EQ(a->get_succ_count(), 1);
  EXPECT_EQ(a->get_succ(0), b);
  EXPECT_EQ(b->get_layout_pred(), a);
  EXPECT_TRUE(a->get_x_set().get_bit(0));
  EXPECT_FALSE(a->get_i_set().get_bit(0));
  EXPECT_EQ(b->get_parent(), nullptr); // edges are references
  delete_ir_object(a);
  delete_ir_object(b);
}

// One row of the equality table; the comparison runs one way only, as a->is_equal(b).
struct EqualCase {
  const char* what;
  IrOpnd* a;
  IrOpnd* b;
  bool equal;
};

// Operands are equal by content, not by address: two registers with number 5 match even though
// their types are different objects.
TEST(Operands, EqualityTable) {
  auto* t1 = new IntegerType();
  auto* t2 = new IntegerType();
  auto* v = new VariableSymbol();
  auto* w = new VariableSymbol();
  auto var = [](VariableSymbol* s) {
    auto* o = new OpndVar();
    o->set_variable(s);
    return o;
  };
  auto imm = [](int value) {
    auto* o = new OpndImmedInteger();
    o->set_value(IInteger(value));
    return o;
  };
  auto str = [](const char* text) {
    auto* o = new OpndImmedString();
    o->set_value(IdString(text));
    return o;
  };
  OpndReg* r1 = reg(5, t1);
  OpndReg* r2 = reg(5, t2);
  auto* e1 = new OpndAddrExp();
  auto* e2 = new OpndAddrExp();
  e1->set_kind(7);
  e2->set_kind(7);
  e1->append_src(r1);
  e2->append_src(r1);
  auto* e3 = new OpndAddrExp();
  e3->set_kind(8);
  std::vector<EqualCase> cases = {
      {"registers of one number, different types", r1, r2, true},
      {"registers of different numbers", reg(1), reg(2), false},
      {"same variable", var(v), var(v), true},
      {"different variables", var(v), var(w), false},
      {"equal immediates", imm(3), imm(3), true},
      {"different immediates", imm(3), imm(4), false},
      {"same string", str("s"), str("s"), true},
      {"different strings", str("s"), str("t"), false},
      {"address expressions with the same sources", e1, e2, true},
      {"address expressions of different kinds", e1, e3, false},
      {"different classes", r1, imm(5), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a->is_equal(c.b), c.equal) << c.what;
  // e4 has the same kind as e1 but no sources, and that mismatch is fatal instead of unequal. e3
  // has no sources either, yet compares as false, so the kind must be tested before the source
  // counts.
  auto* e4 = new OpndAddrExp();
  e4->set_kind(7);
  EXPECT_EQ(fatal_message([&] { e1->is_equal(e4); }), "assertion failed");
  // A set, because r1 and e1 stand in several rows and must still be deleted once.
  std::set<AnnotableObject*> all = {t1, t2, v, w, e4};
  for (const auto& c : cases) {
    all.insert(c.a);
    all.insert(c.b);
  }
  for (AnnotableObject* n : all) delete_ir_object(n);
}

// Kept at namespace scope so that the lambda passed to set_address_type_source can read it without
// a capture.
Type* the_address_type = nullptr;

// The IrOpnd:: qualifier calls the base function directly, without virtual dispatch, so the base
// version itself has to find the type for each kind of operand.
TEST(Operands, Types) {
  auto* int_type = new IntegerType();
  auto* qualified = new QualifiedType();
  auto* v = new VariableSymbol();
  v->set_type(qualified);
  auto* var = new OpndVar();
  var->set_variable(v);
  EXPECT_EQ(var->IrOpnd::get_type(), qualified);
  OpndReg* r = reg(1, int_type);
  EXPECT_EQ(r->IrOpnd::get_type(), int_type);
  auto* plain = new IrOpnd();
  EXPECT_EQ(fatal_message([&] { plain->get_type(); }), "trying to access virtual field with no implementation");
  auto* address = new OpndAddrSym();
  // This expects that no source is installed yet, so a test that left one behind would break it.
  EXPECT_EQ(fatal_message([&] { address->IrOpnd::get_type(); }), "assertion failed");
  the_address_type = int_type;
  set_address_type_source([] { return the_address_type; });
  EXPECT_EQ(address->IrOpnd::get_type(), int_type);
  set_address_type_source(nullptr);
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{int_type, qualified, v, var, r, plain, address})
    delete_ir_object(n);
}

// Conversion transfers the instructions: the old list ends up empty and each instruction's parent
// becomes the new list. Both lists still have to be deleted, and the instructions go with the new
// one.
TEST(Bodies, InstrListConversionMovesEveryInstruction) {
  auto* list = new InstrList();
  std::vector<Instr*> instrs = {new InstrLabel(), new InstrAlm(), new InstrDot()};
  for (Instr* i : instrs) list->append_instr(i);
  InstrList* moved = list->to_instr_list();
  EXPECT_EQ(list->get_instr_count(), 0);
  ASSERT_EQ(moved->get_instr_count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(moved->get_instr(i), instrs[i]);
    EXPECT_EQ(instrs[i]->get_parent(), moved);
  }
  auto* plain = new AnyBody();
  EXPECT_EQ(fatal_message([&] { plain->to_instr_list(); }), "assertion failed");
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{list, moved, plain}) delete_ir_object(n);
}

} // namespace
