// Frame finalisation: the generic driver of "fin" with a finaliser made
// here, the x86 finaliser's frame tables and entry and exit code, and the
// pass over an x86 file block.
#include <gtest/gtest.h>

#include "be_listing.h"
#include "be_world.h"
#include "fin/code_fin.h"
#include "fin/suif_pass.h"
#include "machine/util.h"
#include "x86/code_fin.h"
#include "x86/contexts.h"

using namespace x86;

namespace {

// Tags the instruction with an empty note under the key and hands the same pointer back, so the
// call can sit inside append. The finaliser knows the entry and the exits by these notes, not by
// opcode: a body whose one instruction lacks k_proc_entry is refused with "Missing unit entry
// point".
Instr* marked(Instr* instr, IdString key) {
  set_note(instr, key, new Note());
  return instr;
}

// A finaliser whose header is three instructions reading the immediate 1
// (aaa, aad, aam) and whose trailer is two reading 1 (kDas,
// kDas-1); rewriting turns every immediate 1 into 2. It records what it is
// given.
class ScriptedFin : public CodeFin {
public:
  // Operand texts in the order of the calls. Nothing here clears them, so a second run with the
  // same object adds to the first run's entries.
  std::vector<std::string> noted, rewritten;

  // Called for the body during the analysis walk, before the header exists. Addresses arrive taken
  // apart, so [ecx+8] is noted as "ecx" and then "8".
  void note_operand(Opnd operand) override { noted.push_back(opnd_text(operand)); }
  int assign_frame_offsets() override { return 0; }
  // The operand returned takes the place of the one passed in. The text is recorded before the
  // change, so a header immediate shows up as "1" in rewritten although the listing has 2.
  Opnd rewrite_operand(Opnd operand) override {
    rewritten.push_back(opnd_text(operand));
    if (is_immed_integer(operand) && get_immed_int(operand) == IInteger(1)) return make_immed_int_opnd(2, type_s32());
    return operand;
  }
  // The header comes out in the reverse of push order: pushed as aaa, aad, aam, it is listed after
  // the entry as aam, aad, aaa. The trailer keeps its order, das then daa. The loop relies on the
  // three header opcodes having consecutive values from kAaa.
  void build_entry_exit() override {
    for (int i = 0; i < 3; ++i) header_.push_back(new_instr_alm(kAaa + i, one()));
    trailer_.push_back(new_instr_alm(kDas, one()));
    trailer_.push_back(new_instr_alm(kDas - 1, one()));
  }

private:
  static Opnd one() { return make_immed_int_opnd(1, type_s32()); }
};

// Gives each test a procedure with an empty instruction list and a stack frame note, both of which
// fin_unit demands. Tests append instructions to body, then finalise proc and compare the listing.
class BeFin : public BeProcedureTest {
protected:
  BeFin() : BeProcedureTest("fin", "fin") {}
  void SetUp() override {
    BeProcedureTest::SetUp();
    init_x86(world().env);
    body = new_instr_list();
    proc->set_body(body);
    set_note(proc, k_stack_frame_info, new StackFrameInfoNote());
  }

  // The pass edits the list in place, so body still names the procedure's code afterwards and a
  // test can call this again on the result. That stops holding once a test gives proc another
  // body.
  std::string run(CodeFin& fin) {
    fin_unit(&fin, proc);
    return listing(body, x86_name);
  }
  Opnd hard(int reg) { return make_reg_opnd(reg, type_s32()); }
  Opnd local(VariableSymbol* var) { return make_addr_sym_opnd(var); }
  // The symbol goes into the procedure's symbol table and also onto its list of formal parameters.
  // The order of the calls is the order of the parameters, which decides their frame offsets.
  ParameterSymbol* parameter(const char* name, Type* type) {
    auto* symbol = create_parameter_symbol(world().env, get_qualified_type_of(type), name, false);
    proc->get_symbol_table()->add_symbol(symbol);
    proc->append_formal_parameter(symbol);
    return symbol;
  }

  InstrList* body = nullptr;
};

TEST_F(BeFin, HeaderAfterTheEntryTrailerBeforeEachExit) {
  append(body, marked(new_instr_alm(kNull), k_proc_entry));
  append(body, new_instr_alm(kNop, make_immed_int_opnd(1, type_s32())));
  append(body, marked(new_instr_alm(kRet), k_incomplete_proc_exit));
  append(body, marked(new_instr_alm(kRet), k_incomplete_proc_exit));
  ScriptedFin fin;
  // The header is rewritten (1 -> 2) like the body; the trailer copies are
  // not visited.
  const std::string expected =
      "entry\naam <- 2\naad <- 2\naaa <- 2\nnop <- 2\ndas <- 1\ndaa <- 1\nret\ndas <- 1\ndaa <- 1\nret\n";
  EXPECT_EQ(run(fin), expected);
  // Inserting the code empties both lists. Were anything left, the next build_entry_exit would
  // push behind it and the second run would insert too many instructions.
  EXPECT_TRUE(fin.trailer().empty());
  EXPECT_TRUE(fin.header().empty());
  // A second run removes what the first inserted and inserts it again.
  EXPECT_EQ(run(fin), "entry\naam <- 2\naad <- 2\naaa <- 2\nnop <- 2\ndas <- 1\ndaa <- 1\nret\ndas <- 1\ndaa <- 1\nret\n");
}

TEST_F(BeFin, AnalysisSeesThePartsOfAddressesRewritingTheWhole) {
  VariableSymbol* x = world().variable("x");
  append(body, marked(new_instr_alm(kNull), k_proc_entry));
  // An address as a source, to set against the plain symbol address that is the destination of the
  // next instruction.
  append(body, new_instr_alm(hard(kEax), kMov, make_base_disp_opnd(hard(kEcx), make_immed_int_opnd(8, type_s32()), type_s32())));
  append(body, new_instr_alm(local(x), kMov, hard(kEax)));
  ScriptedFin fin;
  run(fin);
  // Within an instruction the sources come before the destinations: the load gives ecx, 8, eax and
  // the store gives eax, &x. The header's immediates are absent because they were not part of the
  // body during analysis.
  EXPECT_EQ(fin.noted, (std::vector<std::string>{"ecx", "8", "eax", "eax", "&x"}));
  // The three leading 1s are the inserted header, which stands between the entry and the load.
  // Here the address stays one operand, so a finaliser can replace a whole frame reference at
  // once.
  EXPECT_EQ(fin.rewritten, (std::vector<std::string>{"1", "1", "1", "[ecx+8]", "eax", "eax", "&x"}));
}

TEST_F(BeFin, FailedChecks) {
  ScriptedFin fin;
  append(body, new_instr_alm(kNop));
  EXPECT_EQ(failure_of([&] { fin_unit(&fin, proc); }), "Missing unit entry point");
  // The failed run did not get to its normal end, so the header list is emptied before the same
  // finaliser is used again.
  fin.header().clear();
  append(body, marked(new_instr_alm(kNull), k_proc_entry));
  append(body, marked(new_instr_alm(kNull), k_proc_entry));
  EXPECT_EQ(failure_of([&] { fin_unit(&fin, proc); }), "");
  // take_note detaches the note and leaves it to the caller, hence the delete.
  delete take_note(proc, k_stack_frame_info);
  EXPECT_EQ(failure_of([&] { fin_unit(&fin, proc); }), "No stack_frame_info note on procedure fin");
  // Puts a frame note back, so that the next failure can only come from the kind of the body.
  set_note(proc, k_stack_frame_info, new StackFrameInfoNote());
  proc->set_body(create_statement_list(world().env));
  EXPECT_EQ(failure_of([&] { fin_unit(&fin, proc); }), "Body is not an InstrList");
}

TEST_F(BeFin, X86FrameOffsetsAndSize) {
  Type* u8 = generic_types[slot_u8];
  VariableSymbol* b1 = world().variable("b1", u8);
  VariableSymbol* w4 = world().variable("w4");
  // Sits between w4 and a6 in the table but is not mentioned in the body, so it gets no slot. With
  // a slot of 4 bytes it would push a6 from -16 down to -20.
  VariableSymbol* unused = world().variable("unused");
  // Bounds 0 to 5 give six bytes, which take up 8 in the frame.
  VariableSymbol* a6 = world().variable("a6", get_array_type(u8, 0, 5));
  ParameterSymbol* p4 = parameter("p4", type_s32());
  ParameterSymbol* p2 = parameter("p2", generic_types[slot_i16]);
  ParameterSymbol* p8 = parameter("p8", generic_types[slot_f64]);
  (void)unused;
  append(body, marked(new_instr_alm(kNull), k_proc_entry));
  // The locals are used in the reverse of their table order, so offsets handed out by first use
  // would differ from the ones expected below.
  append(body, new_instr_alm(local(a6), kMov, hard(kEax)));
  append(body, new_instr_alm(local(w4), kMov, hard(kEax)));
  append(body, new_instr_alm(local(b1), kMov, hard(kAl)));
  append(body, new_instr_alm(hard(kEax), kMov, local(p2)));
  // A displacement is added to the symbol's offset: w4 lies at -8, so w4+2 becomes [ebp+-6].
  append(body, new_instr_alm(hard(kEax), kMov, make_sym_disp_opnd(local(w4), make_immed_int_opnd(2, type_s32()), type_s32())));
  append(body, marked(new_instr_alm(kRet), k_incomplete_proc_exit));
  CodeFinX86 fin;
  std::string text = run(fin);
  // Locals in table order, each rounded up to 4 bytes, below ebp.
  EXPECT_EQ(fin.frame_offset(b1), -4);
  EXPECT_EQ(fin.frame_offset(w4), -8);
  EXPECT_EQ(fin.frame_offset(a6), -16);
  // Parameters lie above the saved ebp and the return address, 4 bytes each, so the first is at 8.
  // The 2-byte p2 still takes 4 bytes, which puts p8 at 16. p4 and p8 have offsets although the
  // body does not use them.
  EXPECT_EQ(fin.frame_offset(p4), 8);
  EXPECT_EQ(fin.frame_offset(p2), 12);
  EXPECT_EQ(fin.frame_offset(p8), 16);
  // 4 for b1, 4 for w4 and 8 for a6; parameters do not count. The same number is subtracted from
  // esp in the entry code.
  EXPECT_EQ(fin.frame_size(), 16);
  EXPECT_EQ(recorded_frame_size(proc), 16);
  EXPECT_EQ(text,
            "entry\npush [esp+-4] <- ebp\nmov ebp <- esp\nsub esp, eflags <- esp, 16\n"
            "mov [ebp+-16] <- eax\nmov [ebp+-8] <- eax\nmov [ebp+-4] <- al\nmov eax <- [ebp+12]\nmov eax <- [ebp+-6]\n"
            "leave\nret\n");
  // Running the pass again changes nothing.
  EXPECT_EQ(run(fin), text);
  EXPECT_EQ(recorded_frame_size(proc), 16);
}

TEST_F(BeFin, X86SavedRegistersAndNoFrame) {
  append(body, marked(new_instr_alm(kNull), k_proc_entry));
  // Writing a part of a register counts as writing the whole: bl makes ebx a saved register. The
  // later write to si falls under esi, which is pushed just once.
  append(body, new_instr_alm(hard(kBl), kMov, hard(kAl)));
  append(body, new_instr_alm(hard(kEsi), kMov, hard(kEcx)));
  append(body, new_instr_alm(hard(kSi), kMov, hard(kCx)));
  append(body, marked(new_instr_alm(kRet), k_incomplete_proc_exit));
  CodeFinX86 fin;
  std::string text = run(fin);
  EXPECT_EQ(fin.saved_registers(), (std::set<int>{kEbx, kEsi}));
  // The pops run in the reverse of the pushes, esi before ebx, or the two values would change
  // places. With no locals there is no subtraction from esp, but ebp is still set up and undone by
  // leave.
  EXPECT_EQ(text,
            "entry\npush [esp+-4] <- ebp\nmov ebp <- esp\npush [esp+-4] <- ebx\npush [esp+-4] <- esi\n"
            "mov bl <- al\nmov esi <- ecx\nmov si <- cx\npop esi <- [esp+0]\npop ebx <- [esp+0]\nleave\nret\n");
  // The two pushed registers are not part of the recorded size, which covers locals only.
  EXPECT_EQ(recorded_frame_size(proc), 0);
  EXPECT_EQ(run(fin), text);
}

TEST_F(BeFin, X86RefusesUnallocatedOperands) {
  append(body, marked(new_instr_alm(kNull), k_proc_entry));
  append(body, new_instr_alm(make_vr_opnd(type_s32()), kMov, hard(kEax)));
  CodeFinX86 fin;
  EXPECT_EQ(failure_of([&] { fin_unit(&fin, proc); }), "unallocated virtual register");
  // Takes the virtual register's instruction out again, since it would otherwise be met first and
  // hide the symbolic register check.
  remove(body, std::prev(instrs_end(body)));
  append(body, new_instr_alm(make_var_opnd(world().variable("v")), kMov, hard(kEax)));
  EXPECT_EQ(failure_of([&] { fin_unit(&fin, proc); }), "unallocated symbolic register");
}

TEST(BeFinPass, FinalisesTheProceduresOfAnX86FileBlock) {
  World& w = world();
  init_x86(w.env);
  // Registers the pass under "fin", so it has to come before retrieve_module.
  init_fin(w.env);
  auto* fin = static_cast<FinSuifPass*>(w.env->get_module_subsystem()->retrieve_module("fin"));
  SuifEnv* env = w.env;
  FileBlock* block = create_file_block(env, "fin.vhd", create_basic_symbol_table(env, w.file_set->get_file_set_symbol_table()),
                                       create_definition_block(env));
  w.file_set->append_file_block(block);
  EXPECT_EQ(failure_of([&] { fin->do_file_block(block); }), "expected target_lib annotation on file block");
  set_note(block, k_target_lib, new OneNote<IdString>(IdString("x86")));
  fin->do_file_block(block);
  // Handling the file block also makes the context of its target_lib current. The procedure step
  // that follows works in that context, so the file block must come first.
  EXPECT_NE(dynamic_cast<MachineContextX86*>(get_current_context()), nullptr);

  auto* type = create_c_procedure_type(env, nullptr, false, false, 0, emptyIdString);
  w.file_set->get_external_symbol_table()->append_symbol_table_object(type);
  auto* symbol = create_procedure_symbol(env, type, "finalised", false, nullptr);
  block->get_symbol_table()->add_symbol(symbol);
  auto* proc = create_procedure_definition(env, symbol, nullptr, create_basic_symbol_table(env, block->get_symbol_table()),
                                           create_definition_block(env));
  InstrList* body = new_instr_list();
  append(body, marked(new_instr_alm(kNull), k_proc_entry));
  append(body, new_instr_alm(make_reg_opnd(kEdi, type_s32()), kMov, make_reg_opnd(kEax, type_s32())));
  append(body, marked(new_instr_alm(kRet), k_incomplete_proc_exit));
  proc->set_body(body);
  set_note(proc, k_stack_frame_info, new StackFrameInfoNote());
  fin->do_procedure_definition(proc);
  EXPECT_EQ(listing(body, x86_name),
            "entry\npush [esp+-4] <- ebp\nmov ebp <- esp\npush [esp+-4] <- edi\nmov edi <- eax\npop edi <- [esp+0]\n"
            "leave\nret\n");
  // Moves the focus from the x86 block back to the world's own, because other tests use the same
  // world().
  focus_file_block(w.file_block);
}

}  // namespace
