// The machine-independent instruction set: opcode table and groups, the
// context's answers, and the generic code generator driver.
#include <gtest/gtest.h>

#include "be_recording_code_gen.h"
#include "be_world.h"
#include "suifvm/code_gen.h"

namespace {

// Checks the machine-independent back end at three levels: predicates over single opcodes,
// questions a context answers, and the driver that walks an instruction list and hands
// instructions to a generator. The driver tests follow one sequence on the same procedure, init,
// prepare_unit, translate_list, then finish, with notes on the procedure and its body carrying
// settings in and results out. The tests share the single World, so a change to it, such as the
// target word size, has to be put back before the test ends.
TEST(BeSuifVmOpcodes, NamesAndGroups) {
  world();
  struct Case {
    int opcode;
    const char* name;
    bool binary, unary, commutative, reads, writes, cbr, ubr;
    int opposite;
  };
  // The groups say less than operand counts do: mov is in neither the unary nor the binary group,
  // memcpy both reads and writes memory, and mbr counts as neither a conditional nor an
  // unconditional branch. An opposite of -1 marks an opcode without an inverse.
  std::vector<Case> cases = {
      {vm::null_op, "", false, false, false, false, false, false, false, -1},
      {vm::label_op, "", false, false, false, false, false, false, false, -1},
      {vm::NOP, "nop", false, false, false, false, false, false, false, -1},
      {vm::ADD, "add", true, false, true, false, false, false, false, -1},
      {vm::SUB, "sub", true, false, false, false, false, false, false, -1},
      {vm::NEG, "neg", false, true, false, false, false, false, false, -1},
      {vm::ABS, "abs", false, true, false, false, false, false, false, -1},
      {vm::NOT, "not", false, true, false, false, false, false, false, -1},
      {vm::MOV, "mov", false, false, false, false, false, false, false, -1},
      {vm::LOD, "lod", false, false, false, true, false, false, false, -1},
      {vm::STR, "str", false, false, false, false, true, false, false, -1},
      {vm::MEMCPY, "memcpy", false, false, false, true, true, false, false, -1},
      {vm::SEQ, "seq", true, false, true, false, false, false, false, -1},
      {vm::SL, "sl", true, false, false, false, false, false, false, -1},
      {vm::SLE, "sle", true, false, false, false, false, false, false, -1},
      {vm::BTRUE, "btrue", false, false, false, false, false, true, false, vm::BFALSE},
      {vm::BFALSE, "bfalse", false, false, false, false, false, true, false, vm::BTRUE},
      {vm::BEQ, "beq", false, false, false, false, false, true, false, vm::BNE},
      {vm::BGE, "bge", false, false, false, false, false, true, false, vm::BLT},
      {vm::BGT, "bgt", false, false, false, false, false, true, false, vm::BLE},
      {vm::BLT, "blt", false, false, false, false, false, true, false, vm::BGE},
      {vm::JMP, "jmp", false, false, false, false, false, false, true, -1},
      {vm::JMPI, "jmpi", false, false, false, false, false, false, true, -1},
      {vm::MBR, "mbr", false, false, false, false, false, false, false, -1},
      {vm::CAL, "cal", false, false, false, false, false, false, false, -1},
      {vm::RET, "ret", false, false, false, false, false, false, false, -1},
      {vm::ANY, "any", false, false, false, false, false, false, false, -1},
      {vm::MRK, "mrk", false, false, false, false, false, false, false, -1},
  };
  // Sums the predicate over the whole opcode range, a true result adding 1. The table above holds
  // five of the 19 binary opcodes, so this count is what notices another opcode joining or leaving
  // the group.
  int binary_count = 0;
  for (int op = 0; op < vm::opcode_count; ++op) binary_count += suifvm_is_binary_opcode(op);
  EXPECT_EQ(binary_count, 19);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(suifvm_opcode_name(c.opcode), c.name);
    EXPECT_EQ(suifvm_is_binary_opcode(c.opcode), c.binary);
    EXPECT_EQ(suifvm_is_unary_opcode(c.opcode), c.unary);
    EXPECT_EQ(suifvm_is_commutative_opcode(c.opcode), c.commutative);
    EXPECT_EQ(suifvm_reads_memory_opcode(c.opcode), c.reads);
    EXPECT_EQ(suifvm_writes_memory_opcode(c.opcode), c.writes);
    EXPECT_EQ(suifvm_is_cbr_opcode(c.opcode), c.cbr);
    EXPECT_EQ(suifvm_is_ubr_opcode(c.opcode), c.ubr);
    // The inverse negates the condition and does not swap operands: bgt pairs with ble, not with
    // blt. For rows without an opposite the call itself has to fail its check.
    if (c.opposite >= 0) {
      EXPECT_EQ(opcode_cbr_inverse(c.opcode), c.opposite);
    } else {
      std::string report;
      EXPECT_EQ(failure_of([&] { opcode_cbr_inverse(c.opcode); }, &report), "opcode is not a cbr");
      EXPECT_NE(report.find("file `suifvm/contexts'"), std::string::npos);
    }
  }
}

TEST(BeSuifVmContext, Answers) {
  World& w = world();
  // Creating the procedure also puts it in focus; with no fixture here, the test has to defocus it
  // at the end.
  ProcedureDefinition* proc = w.procedure("answers");
  EXPECT_EQ(type_addr(), type_p32());
  // type_addr follows the target's word size at the time of the call: 32 gives p32, 64 gives p64,
  // and 16 fails a check.
  w.target->set_word_size(IInteger(64));
  EXPECT_EQ(type_addr(), type_p64());
  w.target->set_word_size(IInteger(16));
  EXPECT_EQ(failure_of([] { type_addr(); }), "Unexpected target pointer size");
  // Back to the 32 bits the World was built with, since other tests use the same target block.
  w.target->set_word_size(IInteger(32));

  Instr* mark = new_instr_dot(vm::MRK);
  EXPECT_FALSE(is_line(mark)) << "a mark without a line note";
  // The opcode alone does not make a line marker; the k_line note does.
  set_note(mark, k_line, new LineNote(3, "design.vhd"));
  EXPECT_TRUE(is_line(mark));
  EXPECT_EQ(opcode_line(), vm::MRK);
  EXPECT_EQ(opcode_ubr(), vm::JMP);
  EXPECT_EQ(opcode_load(type_s32()), vm::LOD);
  EXPECT_EQ(opcode_store(type_s32()), vm::STR);
  // An empty string means that a check did fail, with an empty message; an action that returns
  // normally would give "<no error>".
  EXPECT_EQ(failure_of([] { target_code_fin(); }), "");
  Instr* any = new_instr_alm(vm::ANY);
  EXPECT_FALSE(current_machine_context()->is_builtin(any));
  // is_builtin depends on this note, and an empty argument list is enough.
  set_note(any, k_builtin_args, new ListNote<AnnotableObject*>());
  EXPECT_TRUE(current_machine_context()->is_builtin(any));
  EXPECT_STREQ(current_machine_context()->opcode_name(vm::CVT), "cvt");
  EXPECT_EQ(failure_of([] { target_code_gen(); }), "") << "the machine-independent context has no code generator";
  // Neither instruction was appended to a list, so the test deletes them itself.
  delete_ir_object(mark);
  delete_ir_object(any);
  defocus_procedure(proc);
}

// Gives a test its own procedure in focus, with an empty instruction list as body and a frame
// note. The note starts as a leaf with an argument area of 12, so a test can tell what init read
// from it and what finish changed.
class BeDriver : public ::testing::Test {
protected:
  void SetUp() override {
    // The serial number keeps the names distinct, driver1 then driver2, because the procedures go
    // into one file's symbol table.
    proc = world().procedure(("driver" + std::to_string(++serial)).c_str());
    auto* frame = new StackFrameInfoNote();
    frame->is_leaf = true;
    frame->max_arg_area = 12;
    set_note(proc, k_stack_frame_info, frame);
    body = new_instr_list();
    proc->set_body(body);
  }
  void TearDown() override { defocus_procedure(proc); }
  ProcedureDefinition* proc = nullptr;
  InstrList* body = nullptr;
  static int serial;
};
int BeDriver::serial = 0;

TEST_F(BeDriver, DispatchesByOpcodeAndCarriesLines) {
  Opnd a = make_vr_opnd(type_s32());
  CodeLabelSymbol* label = world().label("L_driver");
  Instr* first = new_instr_alm(a, vm::ADD, a, a);
  set_note(first, k_line, new LineNote(7, "design.vhd"));
  append(body, first);
  append(body, new_instr_label(label));
  append(body, new_instr_cti(vm::RET, nullptr, a));
  append(body, new_instr_dot(vm::MRK));

  auto* names = new ListNote<IdString>();
  names->append("int_overflow");
  // The note sits on the body and names one exception, so after init overflow checks are on and
  // divide checks are off.
  set_note(body, k_enable_exceptions, names);

  RecordingCodeGen gen;
  gen.init(proc);
  EXPECT_TRUE(gen.leaf());
  EXPECT_TRUE(gen.overflow_checks());
  EXPECT_FALSE(gen.divide_checks());
  gen.prepare_unit(proc);
  gen.translate_list(proc, body);
  // Four instructions give three recorded calls: the label is passed on without one.
  EXPECT_EQ(gen.calls, (std::vector<std::string>{"add", "ret", "mrk"}));
  // Stops the test on a wrong count, because std::next below needs a second instruction.
  ASSERT_EQ(instr_count(body), 4);
  std::vector<int> opcodes;
  for (auto it = instrs_begin(body); it != instrs_end(body); ++it) {
    opcodes.push_back(get_instr_opcode(*it));
    auto* line = static_cast<LineNote*>(get_note(*it, k_line));
    ASSERT_NE(line, nullptr) << "every emitted instruction carries the line";
    EXPECT_EQ(line->get_line(), 7);
  }
  EXPECT_EQ(opcodes, (std::vector<int>{vm::ADD, opcode_label, vm::RET, vm::MRK}));
  EXPECT_EQ(get_label_sym(*std::next(instrs_begin(body))), label) << "the label reaches the output unchanged";

  // init took leaf as true from the frame note; finish has to write the changed value back and
  // leave the 12 alone.
  gen.set_leaf(false);
  gen.finish(proc);
  auto* frame = static_cast<StackFrameInfoNote*>(get_note(proc, k_stack_frame_info));
  EXPECT_FALSE(frame->is_leaf);
  EXPECT_EQ(frame->max_arg_area, 12);
}

// The cases run in order on one procedure, and later ones start from what earlier ones changed, so
// their order matters.
TEST_F(BeDriver, FailureMessages) {
  RecordingCodeGen gen;
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string message;
  };
  auto* record = create_struct_type(world().env, IInteger(64), 32, "rec", true, nullptr);
  std::vector<Case> cases = {
      {"translate_list of another unit",
       [&] {
         gen.init(proc);
         gen.translate_list(nullptr, body);
       },
       "mismatch between unit in this call and cur_unit"},
      {"finish of another unit",
       [&] {
         gen.init(proc);
         gen.finish(nullptr);
       },
       "mismatch between unit in this call and cur_unit"},
      {"body not an instruction list",
       [&] {
         proc->set_body(create_any_body(world().env));
         gen.init(proc);
       },
       "unit " + std::string(proc->get_procedure_symbol()->get_name().c_str()) + " contains a non-InstrList body"},
      {"procedure returning a record",
       [&] {
         // Restores an instruction-list body, as the previous case left one that init rejects, and
         // deletes the body that set_body hands back.
         delete_ir_object(proc->set_body(new_instr_list()));
         static_cast<CProcedureType*>(proc->get_procedure_symbol()->get_type())->set_result_type(record);
         gen.init(proc);
       },
       "found an un-fixed proc that returns a struct"},
      {"no stack_frame_info",
       [&] {
         // The result type is still the record from the case before, so the empty message also
         // shows that init checks for this note before it looks at the result type.
         delete take_note(proc, k_stack_frame_info);
         gen.init(proc);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh for each case: if an action does not fail, the report stays empty and the search below
    // fails as well.
    std::string report;
    EXPECT_EQ(failure_of(c.action, &report), c.message);
    EXPECT_NE(report.find("file `suifvm/code_gen'"), std::string::npos) << report;
  }
}

} // namespace
