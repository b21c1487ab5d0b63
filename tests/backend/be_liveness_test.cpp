// Liveness over flow graphs, definition-use sets of single instructions,
// the solver's pass limit and the register/symbol catalog.
#include <gtest/gtest.h>

#include "be_world.h"
#include "lsra/operand_index.h"

namespace {

class BeLivenessSets : public BeProcedureTest {
protected:
  BeLivenessSets() : BeProcedureTest("liveness", "V") {}
  // The temporary list is deleted once the graph is built, while the instructions live on in the
  // graph, where tests still compare pointers to them. The caller deletes the graph.
  Cfg* graph(std::initializer_list<Instr*> instrs) {
    InstrList* list = new_instr_list();
    for (Instr* instr : instrs) append(list, instr);
    Cfg* cfg = new_cfg(list);
    delete_ir_object(list);
    return cfg;
  }
  // The names of the registers in a set, in name order: "a b".
  std::string names(OpndCatalog& catalog, const NatSetDense& set) {
    std::string text;
    for (auto& entry : regs) {
      // A register that was never entered in the catalog has no slot, so it is left out just like
      // one whose bit is clear.
      int slot = -1;
      if (catalog.find(entry.second, &slot) && set.get_bit(slot)) text += (text.empty() ? "" : " ") + entry.first;
    }
    return text;
  }
  // A call of the procedure whose note says it uses hard register `reg`.
  Instr* call_using_register(int reg) {
    Instr* call = new_instr_cti(vm::CAL, proc->get_procedure_symbol());
    auto* used = new NatSetNote();
    NatSetDense regs_used;
    regs_used.set_bit(reg);
    used->set_set(regs_used);
    set_note(call, k_regs_used, used);
    return call;
  }
};

struct LiveCase {
  const char* name;
  std::function<Cfg*()> make;
  // The length also serves as the expected number of nodes, so the entry and exit nodes need their
  // own strings.
  std::vector<std::string> live_out; // per node number
};

TEST_F(BeLivenessSets, LiveOutSetsPerNode) {
  std::vector<LiveCase> cases = {
      {"diamond",
       [&] {
         // The branch in node 1 reads c, so c is live after node 0 but not after node 1. Each arm
         // then reads one of a and b, and both leave only x for the join.
         return graph({marker_with_proc_entry(), new_instr_cti(vm::BTRUE, l("else"), r("c")),
                       new_instr_alm(r("x"), vm::MOV, r("a")), new_instr_cti(vm::JMP, l("join")),
                       new_instr_label(l("else")), new_instr_alm(r("x"), vm::MOV, r("b")), new_instr_label(l("join")),
                       new_instr_cti(vm::RET, nullptr, r("x"))});
       },
       {"a b c", "a b", "x", "x", "", ""}},
      {"loop",
       [&] {
         // i is set before the loop, so only n is live out of node 0. After node 2 both are live,
         // because the back edge leads to another read of i and n.
         return graph({marker_with_proc_entry(), new_instr_alm(r("i"), vm::LDC, make_immed_int_opnd(0, type_s32())),
                       new_instr_label(l("top")), new_instr_alm(r("i"), vm::ADD, r("i"), r("n")),
                       new_instr_cti(vm::BLT, l("top"), r("i"), r("n")), new_instr_cti(vm::RET, nullptr, r("i"))});
       },
       {"n", "i n", "i n", "", ""}},
      {"loop carrying a value around its back edge",
       [&] {
         // t is live from the copy in node 2 to the addition in node 3, but not around the back
         // edge, since the head sets it again. s and z are read on each pass and stay live
         // throughout the loop.
         return graph({marker_with_proc_entry(), new_instr_label(l("head")), new_instr_alm(r("t"), vm::MOV, r("s")),
                       new_instr_cti(vm::BEQ, l("out"), r("t"), r("z")), new_instr_alm(r("s"), vm::ADD, r("s"), r("t")),
                       new_instr_cti(vm::JMP, l("head")), new_instr_label(l("out")), new_instr_cti(vm::RET, nullptr, r("s"))});
       },
       {"s z", "s z", "s t z", "s z", "", ""}},
  };
  // Each graph is solved walking the operands, and again reading the
  // operand lists that the register allocator gathers.
  for (const LiveCase& c : cases)
    for (bool listed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (listed ? " (operand lists)" : ""));
      // Each round needs a graph of its own, because the round ends by deleting it.
      Cfg* cfg = c.make();
      RegSymCatalog catalog;
      // The index and the liveness solver share one catalog, so that a slot number means the same
      // operand to both. In the first round the index is neither built nor passed on.
      OperandIndex index(&catalog);
      if (listed) index.build(cfg);
      Liveness liveness(cfg, &catalog, listed ? &index : nullptr);
      // This must stop the test on a mismatch, since the loop below indexes live_out by node
      // number.
      ASSERT_EQ(num_nodes(cfg), static_cast<int>(c.live_out.size()));
      for (int n = 0; n < num_nodes(cfg); ++n)
        EXPECT_EQ(names(catalog, liveness.exit_set(node_at(cfg, n))), c.live_out[n]) << "node " << n;
      delete_ir_object(cfg_to_instr_list(cfg));
      delete_ir_object(cfg);
    }
}

// The operand lists of each instruction hold the slots that the operand
// walk defines and uses, and where each candidate other than a hard
// register stands, in the walk's order.
TEST_F(BeLivenessSets, OperandListsMatchTheOperandWalk) {
  // The value v is stored at address p + 8, so both registers are uses and p stands inside an
  // address expression.
  Instr* store = new_instr_alm(make_base_disp_opnd(r("p"), make_immed_int_opnd(8, type_s32()), type_s32()), vm::STR, r("v"));
  Instr* call = call_using_register(4);
  Cfg* cfg = graph({marker_with_proc_entry(), new_instr_alm(r("r"), vm::ADD, r("r"), r("r")), store,
                    new_instr_alm(r("d"), vm::MOV, make_reg_opnd(4, type_s32())), call,
                    new_instr_cti(vm::RET, nullptr, r("r"))});
  RegSymCatalog catalog;
  OperandIndex index(&catalog);
  index.build(cfg);
  // The walk uses the index's catalog, which lets the slots from both be compared directly.
  DefUseAnalyzer walk(&catalog);
  auto listed = [](OperandIndex::Range<int> range) { return std::vector<int>(range.begin(), range.end()); };
  // Turns a bit set into a vector of slots. The vectors are compared element by element, so the
  // index must list slots in the same order and without repeats.
  auto walked = [&](const NatSetDense& set) {
    std::vector<int> slots;
    for (size_t slot : set.bits_below(catalog.slot_count())) slots.push_back(static_cast<int>(slot));
    return slots;
  };
  int instrs = 0;
  for (int n = 0; n < num_nodes(cfg); ++n) {
    CfgNode* node = node_at(cfg, n);
    auto& list = node->get_instructions_list();
    ASSERT_EQ(index.entry_count(node), static_cast<int>(list.size()));
    int entry = index.first_entry(node);
    // Entries of a node are numbered from its last instruction to its first, hence the reverse
    // iteration alongside a rising entry number.
    for (auto it = list.rbegin(); it != list.rend(); ++it, ++entry, ++instrs) {
      walk.compute_def_use(*it);
      EXPECT_EQ(listed(index.defs(entry)), walked(*walk.defs_set()));
      EXPECT_EQ(listed(index.uses(entry)), walked(*walk.uses_set()));
      std::vector<IrOpnd*> candidates;
      // A reference names a holder and a position in it. Reading the operand back through them
      // must give the operand whose slot was recorded.
      for (const OperandIndex::Ref& ref : index.refs(entry)) {
        Opnd opnd(ref.holder->get(ref.index));
        int slot = -1;
        EXPECT_TRUE(catalog.find(opnd, &slot) && slot == ref.slot);
        EXPECT_FALSE(is_hard_reg(opnd));
        candidates.push_back(opnd.node());
      }
      if (*it == store) {
        // The stored value comes before the register in the destination address. Nodes are
        // compared by pointer, so this relies on r() returning the same operand for the same name.
        EXPECT_EQ(candidates, (std::vector<IrOpnd*>{r("v").node(), r("p").node()}));
      }
      if (get_instr_opcode(*it) == vm::ADD) {
        // r := r + r has three references, one for each place where r stands, although its use
        // list holds the slot once.
        EXPECT_EQ(candidates.size(), 3u);
      }
      // Register 4 is known only from the call's note. It therefore appears among the uses but has
      // no operand position to refer to.
      if (*it == call) {
        int hard = -1;
        ASSERT_TRUE(catalog.find(make_reg_opnd(4, type_s32()), &hard));
        EXPECT_EQ(listed(index.uses(entry)), std::vector<int>{hard});
        EXPECT_TRUE(candidates.empty());
      }
    }
  }
  // Guards against a graph that lost instructions, for which the checks in the loop would pass
  // without having run.
  EXPECT_EQ(instrs, 6);
  delete_ir_object(cfg_to_instr_list(cfg));
  delete_ir_object(cfg);
}

TEST_F(BeLivenessSets, UseBeforeDefinitionInOneInstruction) {
  RegSymCatalog catalog;
  DefUseAnalyzer analyzer(&catalog);
  FlowFun flow;
  // r := r + 1 keeps r live before it.
  Instr* increment = new_instr_alm(r("r"), vm::ADD, r("r"), make_immed_int_opnd(1, type_s32()));
  // Going backwards, the definition of r removes it and the use then puts it back, so the use has
  // to win within one instruction.
  analyzer.transfer_instr(increment, flow);
  NatSetDense nothing;
  // Applied to an empty set, the function returns just what the instruction itself makes live.
  EXPECT_EQ(names(catalog, flow.apply(nothing)), "r");
  // A store reads the register that holds its address.
  Instr* store = new_instr_alm(make_base_disp_opnd(r("p"), make_immed_int_opnd(8, type_s32()), type_s32()), vm::STR, r("v"));
  analyzer.compute_def_use(store);
  EXPECT_EQ(names(catalog, *analyzer.uses_set()), "p v");
  // The store writes memory and not p, so it defines no register.
  EXPECT_EQ(names(catalog, *analyzer.defs_set()), "");
  // Registers named by notes count as uses and definitions.
  Instr* call = call_using_register(4);
  analyzer.compute_def_use(call);
  int slot = -1;
  ASSERT_TRUE(catalog.find(make_reg_opnd(4, type_s32()), &slot));
  EXPECT_TRUE(analyzer.uses_set()->get_bit(slot));
  // These instructions were never put in a list or graph, so each is deleted by itself.
  for (Instr* i : {increment, store, call}) delete_ir_object(i);
}

TEST_F(BeLivenessSets, PassLimit) {
  Cfg* cfg = graph({marker_with_proc_entry(), new_instr_label(l("top")), new_instr_alm(r("i"), vm::ADD, r("i"), r("n")),
                    new_instr_cti(vm::BLT, l("top"), r("i"), r("n")), new_instr_cti(vm::RET, nullptr, r("i"))});
  RegSymCatalog catalog;
  Liveness liveness(cfg, &catalog);
  // The constructor has already solved the graph. With a loop, one pass is not enough to establish
  // that nothing changes any more.
  EXPECT_GE(liveness.passes_made(), 2);
  EXPECT_FALSE(liveness.solve_fixpoint(1));
  // The count belongs to the latest solve and does not add up: it was at least 2 after
  // construction and is 1 here.
  EXPECT_EQ(liveness.passes_made(), 1);
  EXPECT_TRUE(liveness.solve_fixpoint(100));
  delete_ir_object(cfg_to_instr_list(cfg));
  delete_ir_object(cfg);
}

TEST_F(BeLivenessSets, Catalog) {
  // Zero, a positive number between two powers of two, and a negative number must all be refused.
  for (int buckets : {0, 3000, -4}) {
    SCOPED_TRACE(buckets);
    std::string report;
    EXPECT_EQ(failure_of([&] { RegSymCatalog bad(false, nullptr, buckets); }, &report),
              "Register/symbol catalog map size must be a non-zero power of two");
    EXPECT_NE(report.find("file `bvd/catalog'"), std::string::npos);
  }
  RegSymCatalog catalog(true, nullptr, 4096);
  int first = -1, second = -1;
  EXPECT_TRUE(catalog.add(r("a"), &first));
  // Adding a known operand returns false but still reports its slot, which is how the two numbers
  // can be compared.
  EXPECT_FALSE(catalog.add(r("a"), &second));
  EXPECT_EQ(first, second);
  VariableSymbol* v = world().variable((prefix + "v").c_str());
  int var_slot = -1;
  EXPECT_TRUE(catalog.add(make_var_opnd(v), &var_slot));
  EXPECT_NE(var_slot, first);
  // 77 is a marker value: an operand that the catalog does not accept must leave the caller's
  // variable untouched.
  int unchanged = 77;
  EXPECT_FALSE(catalog.add(make_immed_int_opnd(3, type_s32()), &unchanged));
  EXPECT_FALSE(catalog.add(make_addr_sym_opnd(v), &unchanged));
  // An address expression gets no slot of its own, even though its base register a is already in
  // the catalog.
  EXPECT_FALSE(catalog.add(make_base_disp_opnd(r("a"), make_immed_int_opnd(0, type_s32()), type_s32()), &unchanged));
  EXPECT_EQ(unchanged, 77);
  EXPECT_EQ(catalog.slot_count(), 2);

  // The predicate decides which operands are accepted. The slot pointer may be null when the
  // number is not wanted.
  RegSymCatalog hard_only(false, [](Opnd o) { return is_hard_reg(o); });
  EXPECT_FALSE(hard_only.add(r("a"), nullptr));
  EXPECT_TRUE(hard_only.add(make_reg_opnd(2, type_s32()), nullptr));
}

// Keys are as wide as a pointer: every variable, virtual register and hard
// register of a large procedure keeps a slot of its own and finds it again.
TEST_F(BeLivenessSets, CatalogKeepsEveryOperandApart) {
  // The map size is far below the 6042 operands added (3000 variables, 3000 virtual registers and
  // 42 hard registers), so the lookup has to cope with crowding.
  RegSymCatalog catalog(false, nullptr, 1024);
  std::vector<Opnd> operands;
  for (int i = 0; i < 3000; ++i) {
    operands.push_back(make_var_opnd(world().variable((prefix + "k" + std::to_string(i)).c_str())));
    operands.push_back(make_vr_opnd(type_s32()));
  }
  for (int reg = 0; reg < 42; ++reg) operands.push_back(make_reg_opnd(reg, type_s32()));
  for (size_t i = 0; i < operands.size(); ++i) {
    int slot = -1;
    // Slots are handed out densely in order of addition: the first variable gets 0, the first
    // virtual register 1, and the first hard register 6000.
    ASSERT_TRUE(catalog.add(operands[i], &slot)) << i;
    ASSERT_EQ(slot, static_cast<int>(i));
  }
  // Looking everything up again after the last addition shows that later operands did not disturb
  // the slots of earlier ones.
  for (size_t i = 0; i < operands.size(); ++i) {
    int slot = -1;
    ASSERT_TRUE(catalog.find(operands[i], &slot)) << i;
    EXPECT_EQ(slot, static_cast<int>(i));
  }
}

// A context whose printer writes registers as "r<n>" and variables by name.
class TextPrinter : public Printer {
public:
  void print_opnd(Opnd opnd) override {
    // Anything that is not a register is treated as a variable, which suffices because the catalog
    // holds only these two kinds.
    if (is_reg(opnd))
      std::fprintf(file_, "r%d\n", get_reg(opnd));
    else
      std::fprintf(file_, "%s\n", get_var(opnd)->get_name().c_str());
  }
  void print_instr(Instr*) override {}
};
class PrintingContext : public MachineContextSuifVm {
public:
  // The printer is created on the first request and the same one is returned afterwards.
  Printer* target_printer() override {
    if (!printer_) printer_ = new TextPrinter();
    return printer_;
  }
};
Context* create_printing_context() { return new PrintingContext(); }

TEST_F(BeLivenessSets, CatalogPrintsInOrderOfAddition) {
  // The creator must be registered before find_context is called, since the block's target note
  // selects it by the name "printing".
  register_context_creator("printing", create_printing_context);
  World& w = world();
  // A separate file block carries the note, so the target of the shared world's own block stays as
  // it is.
  FileBlock* block = create_file_block(w.env, "print.vhd", create_basic_symbol_table(w.env, nullptr), create_definition_block(w.env));
  set_note(block, k_target_lib, new OneNote<IdString>("printing"));
  Context* saved = get_current_context();
  set_current_context(find_context(block));
  // The first argument turns on recording, which print needs to list the operands in order.
  RegSymCatalog catalog(true);
  catalog.add(make_reg_opnd(7, type_s32()), nullptr);
  catalog.add(make_var_opnd(w.variable((prefix + "count").c_str())), nullptr);
  // Adding register 7 again must not produce a second line.
  catalog.add(make_reg_opnd(7, type_s32()), nullptr);
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  catalog.print(out);
  // Closing the stream brings buffer and size up to date, so they are read only afterwards. The
  // buffer is then freed by the test.
  std::fclose(out);
  EXPECT_EQ(std::string(buffer, size), "    0:  r7\n    1:  " + prefix + "count\n");
  std::free(buffer);
  RegSymCatalog silent(false);
  silent.add(make_reg_opnd(1, type_s32()), nullptr);
  out = open_memstream(&buffer, &size);
  silent.print(out);
  std::fclose(out);
  EXPECT_EQ(size, 0u) << "nothing is printed without recording";
  std::free(buffer);
  // The current context is global state, so the earlier one is put back for the tests that follow.
  set_current_context(saved);
}

TEST_F(BeLivenessSets, FlowFunctionChecks) {
  FlowFun flow;
  EXPECT_EQ(failure_of([&] { flow.set_to_top(-1); }), "FlowFun::set_to_top - negative slot -1");
  EXPECT_EQ(failure_of([&] { flow.set_to_bottom(-2); }), "FlowFun::set_to_bottom - negative slot -2");
  NatSetDense in;
  in.set_bit(1);
  in.set_bit(2);
  flow.set_to_bottom(1);
  flow.set_to_top(5);
  // From {1, 2}, slot 1 is forced out, slot 5 is forced in and slot 2 passes through, which gives
  // {2, 5}.
  NatSetDense out = flow.apply(in);
  EXPECT_FALSE(out.get_bit(1));
  EXPECT_TRUE(out.get_bit(2));
  EXPECT_TRUE(out.get_bit(5));
  // A later change of a slot overrides the earlier one, also after the
  // function has been read; slots are met in any order.
  flow.set_to_bottom(5);
  flow.set_to_top(1);
  flow.set_to_bottom(200);
  flow.set_to_top(70);
  in.set_bit(200);
  in.set_bit(300);
  // The input is now {1, 2, 200, 300} and the result {1, 2, 70, 300}. Slot 300 lies above every
  // slot that was set and must still pass through unchanged.
  out = flow.apply(in);
  EXPECT_TRUE(out.get_bit(1));
  EXPECT_TRUE(out.get_bit(2));
  EXPECT_FALSE(out.get_bit(5));
  EXPECT_TRUE(out.get_bit(70));
  EXPECT_FALSE(out.get_bit(200));
  EXPECT_TRUE(out.get_bit(300));
  // id() holds the slots that pass through. Slot 70 was set and has left it, while its neighbour
  // 71 was never touched.
  EXPECT_FALSE(flow.id().get_bit(70));
  EXPECT_TRUE(flow.id().get_bit(71));
  EXPECT_TRUE(flow.top().get_bit(1));
  EXPECT_FALSE(flow.top().get_bit(5));
}

} // namespace
