// Flow graphs: edges of typical shapes, reachability with impossible
// edges, the printer, the way back to an instruction list, layout checks.
#include <gtest/gtest.h>

#include <cstdio>

#include "be_world.h"

namespace {

// Builds flow graphs from short instruction lists and checks their edges, printed form, layout
// links and the list made from them again. Instructions move rather than being copied: new_cfg
// empties the source list, and to_instr_list empties the graph into a new list, so tests delete
// the source, the graph and the new list separately. The helpers edges, render and printed turn a
// result into text, so one string comparison covers a whole graph or list.
class BeGraphs : public BeProcedureTest {
protected:
  BeGraphs() : BeProcedureTest("graphs", "G") {}
  InstrList* list(std::initializer_list<Instr*> instrs) {
    InstrList* result = new_instr_list();
    for (Instr* instr : instrs) append(result, instr);
    return result;
  }

  // marker; btrue c L_else; mov x a; jmp L_join; L_else: mov x b; L_join: ret x
  InstrList* diamond() {
    // In block mode this gives six nodes, whose numbers the tests below rely on: 0 entry, 1 the
    // marker and branch, 2 the move from a and the jump, 3 the else block, 4 the join with the
    // return, 5 exit.
    return list({marker_with_proc_entry(), new_instr_cti(vm::BTRUE, l("else"), r("c")), new_instr_alm(r("x"), vm::MOV, r("a")),
                 new_instr_cti(vm::JMP, l("join")), new_instr_label(l("else")), new_instr_alm(r("x"), vm::MOV, r("b")),
                 new_instr_label(l("join")), new_instr_cti(vm::RET, nullptr, r("x"))});
  }
  // marker; ldc i 0; L_top: add i i n; blt i n L_top; ret i
  InstrList* loop() {
    // The nodes are 0 entry, 1 the marker and ldc, 2 the loop body from top to the branch, 3 the
    // return and 4 exit.
    return list({marker_with_proc_entry(), new_instr_alm(r("i"), vm::LDC, make_immed_int_opnd(0, type_s32())),
                 new_instr_label(l("top")), new_instr_alm(r("i"), vm::ADD, r("i"), r("n")),
                 new_instr_cti(vm::BLT, l("top"), r("i"), r("n")), new_instr_cti(vm::RET, nullptr, r("i"))});
  }
};

// Successor lists of every node: "0:1,2i 1:3 ..." with x and i flags.
std::string edges(Cfg* cfg) {
  std::string text;
  for (int n = 0; n < num_nodes(cfg); ++n) {
    CfgNode* node = node_at(cfg, n);
    if (n) text += ' ';
    text += std::to_string(n) + ":";
    // Position matters as well as membership: for a conditional branch the fall-through successor
    // is at 0 and the branch target at 1, so the diamond's node 1 prints as 1:2,3.
    for (int s = 0; s < succs_size(node); ++s) {
      if (s) text += ',';
      text += std::to_string(get_succ(node, s)->get_number());
      if (node->get_x_set().get_bit(s)) text += 'x';
      if (succ_is_impossible(node, s)) text += 'i';
    }
  }
  return text;
}

// Instructions as "name target" words, labels as "name:".
std::string render(InstrList* list) {
  std::string text;
  for (auto it = instrs_begin(list); it != instrs_end(list); ++it) {
    Instr* instr = *it;
    if (!text.empty()) text += "; ";
    if (is_label(instr)) {
      text += std::string(get_label_sym(instr)->get_name().c_str()) + ":";
      continue;
    }
    text += is_null_instr(instr) ? "entry" : suifvm_opcode_name(get_instr_opcode(instr));
    if (is_cti(instr) && get_target(instr)) text += std::string(" ") + get_target(instr)->get_name().c_str();
  }
  return text;
}

std::string printed(Cfg* cfg, bool layout) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  print_cfg(out, cfg, layout, false);
  // The memory stream guarantees buffer and size after a flush or close, so it must be closed
  // before text is built. The buffer then belongs to the caller, hence the free.
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

struct ShapeCase {
  const char* name;
  std::function<InstrList*()> make;
  std::string edges;
};

// Impossible edges, marked i, tie in nodes that real control flow leaves out. In the endless loop
// nothing reaches exit node 3, so it gets edges from entry and from the looping node 2. After the
// jump, node 2 has no real predecessor, so entry gets the edge 2i.
TEST_F(BeGraphs, EdgesOfTypicalShapes) {
  std::vector<ShapeCase> cases = {
      {"straight line",
       [&] { return list({marker_with_proc_entry(), new_instr_alm(r("x"), vm::MOV, r("a")), new_instr_cti(vm::RET, nullptr, r("x"))}); },
       "0:1 1:2 2:"},
      {"diamond", [&] { return diamond(); }, "0:1 1:2,3 2:4 3:4 4:5 5:"},
      {"loop with no exit",
       [&] {
         return list({marker_with_proc_entry(), new_instr_label(l("spin")), new_instr_alm(r("k"), vm::ADD, r("k"), r("one")),
                      new_instr_cti(vm::JMP, l("spin"))});
       },
       "0:1,3i 1:2 2:2,3i 3:"},
      {"unreachable code after a jump",
       [&] {
         return list({marker_with_proc_entry(), new_instr_cti(vm::JMP, l("end")), new_instr_alm(r("x"), vm::MOV, r("a")),
                      new_instr_label(l("end")), new_instr_cti(vm::RET, nullptr, r("x"))});
       },
       "0:1,2i 1:3 2:3 3:4 4:"},
      {"loop", [&] { return loop(); }, "0:1 1:2 2:3,2 3:4 4:"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    InstrList* source = c.make();
    Cfg* cfg = new_cfg(source);
    EXPECT_EQ(instr_count(source), 0) << "the list is left empty";
    EXPECT_EQ(edges(cfg), c.edges);
    EXPECT_EQ(get_entry_node(cfg), node_at(cfg, 0));
    EXPECT_EQ(get_exit_node(cfg), node_at(cfg, num_nodes(cfg) - 1));
    delete_ir_object(source);
    // Takes the instructions out of the graph first, so that they are deleted with the temporary
    // list.
    delete_ir_object(to_instr_list(cfg));
    delete_ir_object(cfg);
  }
}

TEST_F(BeGraphs, PrinterGoldenText) {
  InstrList* source = list({marker_with_proc_entry(), new_instr_cti(vm::JMP, l("end")), new_instr_alm(r("x"), vm::MOV, r("a")),
                            new_instr_label(l("end")), new_instr_cti(vm::RET, nullptr, r("x"))});
  // The second argument keeps the layout, which is what fills the l column with each node's layout
  // successor; the spin graph below is built without it and prints no such column. In the p and s
  // columns a trailing i marks an impossible edge.
  Cfg* cfg = new_cfg(source, true);
  const std::string expected =
      "**** CFG contains 5 blocks\n"
      "**** Node # 0:       p             \ts 1 2i        \tl 1\n"
      "**** Node # 1: ubr   p 0           \ts 3           \tl 2\n"
      "**** Node # 2:       p 0i          \ts 3           \tl 3\n"
      "**** Node # 3: ret   p 2 1         \ts 4           \n"
      "**** Node # 4:       p 3           \ts             \n";
  EXPECT_EQ(printed(cfg, false), expected);
  // In layout order the chain 0-1-2-3 comes first, then the exit alone.
  EXPECT_EQ(printed(cfg, true), expected);

  InstrList* spin = list({marker_with_proc_entry(), new_instr_label(l("spin")), new_instr_cti(vm::JMP, l("spin"))});
  Cfg* loop_cfg = new_cfg(spin);
  EXPECT_EQ(printed(loop_cfg, false),
            "**** CFG contains 4 blocks\n"
            "**** Node # 0:       p             \ts 1 3i        \n"
            "**** Node # 1:       p 0           \ts 2           \n"
            "**** Node # 2: ubr   p 1 2         \ts 2 3i        \n"
            "**** Node # 3:       p 0i 2i       \ts             \n");
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{source, spin, cfg, loop_cfg}) delete_ir_object(n);
}

TEST_F(BeGraphs, RoundTripKeepsTheInstructions) {
  InstrList* source = diamond();
  std::string before = render(source);
  Cfg* cfg = new_cfg(source);
  InstrList* back = to_instr_list(cfg);
  EXPECT_EQ(render(back), before);
  EXPECT_EQ(num_nodes(cfg), 0) << "the graph is emptied";
  EXPECT_EQ(get_note(l("else"), k_cfg_node), nullptr) << "labels lose their node notes";
  // The instructions must name the new list as their parent, no longer the graph node they came
  // from.
  EXPECT_EQ((*instrs_begin(back))->get_parent(), back);
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{source, back, cfg}) delete_ir_object(n);
}

TEST_F(BeGraphs, JumpToTheLayoutSuccessorIsDeleted) {
  InstrList* source = list({marker_with_proc_entry(), new_instr_cti(vm::JMP, l("next")), new_instr_label(l("next")),
                            new_instr_cti(vm::RET, nullptr, r("x"))});
  Cfg* cfg = new_cfg(source);
  InstrList* back = cfg_to_instr_list(cfg);
  // The jump is gone, but the label it pointed to stays in the list.
  EXPECT_EQ(render(back), "entry; " + prefix + "next:; ret");
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{source, back, cfg}) delete_ir_object(n);
}

TEST_F(BeGraphs, BranchIsInvertedWhenItsTargetIsLaidOutNext) {
  InstrList* source = diamond();
  Cfg* cfg = new_cfg(source);
  CfgNode* branch = node_at(cfg, 1);
  // Node 1 falls through to 2 and branches to 3. Putting 3 next in the layout makes it the
  // fall-through, so the opcode flips from BTRUE to BFALSE and 2 becomes the target. Node 2 was
  // entered by falling through and had no label, so one is created for the branch.
  set_layout_succ(branch, node_at(cfg, 3));
  EXPECT_EQ(get_instr_opcode(get_cti(branch)), vm::BFALSE);
  EXPECT_EQ(edges(cfg), "0:1 1:3,2 2:4 3:4 4:5 5:");
  EXPECT_STREQ(get_target(get_cti(branch))->get_name().c_str(), "suif_tmp0") << "node 2 got a new label";
  InstrList* back = cfg_to_instr_list(cfg);
  // Node 2 is now laid out after the return, so its jump to the join is still needed.
  EXPECT_EQ(render(back), "entry; bfalse suif_tmp0; " + prefix + "else:; mov; " + prefix + "join:; ret; suif_tmp0:; mov; jmp " +
                              prefix + "join");
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{source, back, cfg}) delete_ir_object(n);
}

TEST_F(BeGraphs, BuildModes) {
  ProcedureSymbol* callee = proc->get_procedure_symbol();
  auto with_call = [&] {
    return list({marker_with_proc_entry(), new_instr_cti(r("y"), vm::CAL, callee, r("a")), new_instr_cti(vm::RET, nullptr, r("y"))});
  };
  InstrList* plain = with_call();
  // By default a call does not end a block, so marker, call and return share node 1.
  Cfg* merged = new_cfg(plain);
  EXPECT_EQ(edges(merged), "0:1 1:2 2:");
  EXPECT_EQ(get_instr_opcode(get_cti(node_at(merged, 1))), vm::RET);

  InstrList* calls = with_call();
  Cfg* split = new_cfg(calls, false, true);
  EXPECT_EQ(edges(split), "0:1 1:2 2:3 3:");
  EXPECT_EQ(get_instr_opcode(get_cti(node_at(split, 1))), vm::CAL) << "the call ends its block";

  InstrList* jumps = list({marker_with_proc_entry(), new_instr_cti(vm::JMP, l("t")), new_instr_label(l("t")),
                           new_instr_cti(vm::RET, nullptr, r("x"))});
  // The four instructions get a node each: 1 marker, 2 jump, 3 label, 4 return, between entry 0
  // and exit 5.
  Cfg* per_instr = new_cfg(jumps, false, false, true);
  EXPECT_EQ(edges(per_instr), "0:1 1:2 2:3 3:4 4:5 5:") << "the jump node gets the fall-through edge into it";

  CfgNode* entry = get_entry_node(per_instr);
  // Entry node identity shows that the graph was not rebuilt, which equal edge text alone could
  // not prove.
  reform_cfg(per_instr, false, false, true);
  EXPECT_EQ(get_entry_node(per_instr), entry) << "the same flags change nothing";
  reform_cfg(per_instr, false, false, false);
  // Back in block mode; the jump to the next node went on the way.
  EXPECT_EQ(edges(per_instr), "0:1 1:2 2:3 3:");
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{plain, merged, calls, split, jumps, per_instr})
    delete_ir_object(n);
}

TEST_F(BeGraphs, FailureMessages) {
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string message;
  };
  std::vector<Case> cases = {
      {"no proc_entry", [&] { new_cfg(list({new_instr_cti(vm::RET, nullptr, r("x"))})); }, "new_cfg -- missing proc_entry note"},
      {"branch to a label that starts no block",
       [&] {
         new_cfg(list({marker_with_proc_entry(), new_instr_cti(vm::BTRUE, l("nowhere"), r("c")), new_instr_cti(vm::RET, nullptr, r("x"))}));
       },
       "add_branch_edges -- cannot find node for label `" + prefix + "nowhere'"},
      {"layout cycle",
       [&] {
         Cfg* cfg = new_cfg(diamond());
         set_layout_succ(node_at(cfg, 0), node_at(cfg, 1));
         set_layout_succ(node_at(cfg, 1), node_at(cfg, 2));
         // The links 0 to 1 and 1 to 2 are accepted; this third one would close the ring and is
         // refused.
         set_layout_succ(node_at(cfg, 2), node_at(cfg, 0));
       },
       "set_layout_succ: requested link completes a layout cycle"},
      {"fall-through other than the layout successor",
       [&] {
         Cfg* cfg = new_cfg(diamond(), true);
         // With the layout kept, node 1 is followed by node 2, so a fall-through to 3 contradicts
         // the existing link.
         set_succ(node_at(cfg, 1), 0, node_at(cfg, 3));
       },
       "set_succ() -- node has layout successor, but requested different fall-through successor"},
      {"branch weights of the wrong count",
       [&] {
         Cfg* cfg = new_cfg(diamond());
         // A conditional branch has two successors and so needs two weights; the mismatch is found
         // when invert_cbr comes to swap them.
         set_note(get_cti(node_at(cfg, 1)), IdString("branch_edge_weights"), new ListNote<long>(std::vector<long>{1, 2, 3}));
         invert_cbr(node_at(cfg, 1));
       },
       "cbr has 3 branch edge weights, not 2"},
      {"node out of range", [&] { node_at(new_cfg(diamond()), 6); }, "Node position out of range"},
      {"removing an edge that is not there",
       [&] {
         Cfg* cfg = new_cfg(diamond());
         // Node 2 has the single successor 4.
         remove_succ(node_at(cfg, 2), node_at(cfg, 3));
       },
       "remove_node - node not found in sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string report;
    EXPECT_EQ(failure_of(c.action, &report), c.message);
    EXPECT_TRUE(report.find("file `cfg/graph'") != std::string::npos || report.find("file `cfg/node'") != std::string::npos)
        << report;
  }
}

TEST_F(BeGraphs, SplitEdgeKeepsTheLayoutChain) {
  InstrList* source = diamond();
  Cfg* cfg = new_cfg(source, true);
  CfgNode* branch = node_at(cfg, 1);
  // Splits edge 1 to 2, the successor at position 0. The new node is numbered 6, after exit 5, so
  // node numbers do not follow the layout; the chain now runs 1, 6, 2.
  CfgNode* middle = split_edge(cfg, branch, 0);
  EXPECT_EQ(middle->get_number(), 6);
  EXPECT_EQ(edges(cfg), "0:1 1:6,3 2:4 3:4 4:5 5: 6:2");
  EXPECT_EQ(get_layout_succ(branch), middle);
  EXPECT_EQ(get_layout_succ(middle), node_at(cfg, 2));
  EXPECT_EQ(get_layout_pred(node_at(cfg, 2)), middle);

  auto* weights = new ListNote<long>(std::vector<long>{10, 90});
  set_note(get_cti(branch), IdString("branch_edge_weights"), weights);
  invert_cbr(branch);
  EXPECT_EQ(get_instr_opcode(get_cti(branch)), vm::BFALSE);
  // Weights follow successor order, so inverting the branch swaps them in the same note: 10, 90
  // becomes 90, 10.
  EXPECT_EQ(weights->values(), (std::vector<long>{90, 10}));
  InstrList* back = cfg_to_instr_list(cfg);
  EXPECT_EQ(instr_count(back), 8);
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{source, back, cfg}) delete_ir_object(n);
}

TEST_F(BeGraphs, ReversePostOrder) {
  InstrList* source = diamond();
  Cfg* cfg = new_cfg(source);
  std::vector<int> forward, backward;
  // Successors are visited in order, so the walk finishes 5, 4, 2, then 3, 1, 0; reversed, that
  // puts 3 ahead of 2. The backward walk starts at exit and follows predecessors: through 3 first
  // it finishes 0, 1, 3, then 2, 4, 5, and reversed gives 5, 4, 2, 3, 1, 0. A change in edge order
  // would change both results.
  CfgNodeListRpo rpo(cfg);
  for (CfgNode* node : rpo) forward.push_back(node->get_number());
  CfgNodeListRpo reverse(cfg, false);
  for (CfgNode* node : reverse) backward.push_back(node->get_number());
  EXPECT_EQ(forward, (std::vector<int>{0, 1, 3, 2, 4, 5}));
  EXPECT_EQ(backward, (std::vector<int>{5, 4, 2, 3, 1, 0})) << "node 4 has the predecessors 3 (fall-through) and 2 (jump)";
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{source, cfg}) delete_ir_object(n);
}

} // namespace
