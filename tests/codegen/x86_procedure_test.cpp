// Procedure assembly: jump forms, the inline sequences of a process, its
// resume tail, line records and addresses stored back into design objects.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "asmsuif_386/procedure.h"
#include "kernel_abi.h"
#include "scratch_dir.h"
#include "suif_asmutl/asm_output.h"
#include "suif_asmutl/asm_pass.h"
#include "x86_encoder_world.h"

using namespace enc_test;
using namespace x86;

namespace {

// Assembles `list` at image offset `at` and returns the procedure's bytes.
std::vector<uint8_t> assemble(InstrList* list, int at, bool is_process = false, asm386::FixupSink* sink = nullptr) {
  // The assembler state is global, so each run starts from a fresh one; the location counter and
  // the sink have to be set after the reset, which would wipe them.
  asm386::g_asm = asm386::AsmState();
  asm386::g_asm.location_counter = at;
  asm386::g_asm.sink = sink;
  asm386::asm_procedure_code(list, is_process, asm386::ProcedureListeners());
  return std::vector<uint8_t>(asm386::g_asm.buffer.begin(), asm386::g_asm.buffer.begin() + asm386::g_asm.position);
}

// The form is chosen from the pass-one distance, which here is four bytes more than the nops, the
// difference between a six-byte near and a two-byte short jump. With 124 nops the final
// displacement 0x7C would fit in a signed byte, yet 128 did not, so the jump stays near.
TEST(X86Procedure, ForwardJumpFormFollowsThePassOneDistance) {
  world();
  world().procedure("jumps");
  struct Case { int nops; std::vector<uint8_t> jump; };
  const Case cases[] = {
      {123, {0x74, 0x7B}},                          // pass-1 distance 127: short
      {124, {0x0F, 0x84, 0x7C, 0x00, 0x00, 0x00}},  // 128: near
      {0, {0x74, 0x00}},
  };
  for (const Case& c : cases) {
    CodeLabelSymbol* target = world().label("target");
    InstrList* list = new_instr_list();
    append(list, new_instr_cti(kJz, target));
    for (int i = 0; i < c.nops; ++i) append(list, new_instr_alm(kNop));
    append(list, new_instr_label(target));
    std::vector<uint8_t> bytes = assemble(list, 0x1000);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.jump.size()), c.jump) << c.nops;
    // The label must carry its address after shrinking: 123 nops behind a short jump put it at
    // 0x1000 + 2 + 123 = 0x107D.
    EXPECT_EQ(asm386::get_asm_addr(target), 0x1000 + static_cast<int>(c.jump.size()) + c.nops);
    // The result is padded to a multiple of 16, so 125 bytes of code grow to at least 128, and the
    // byte comparisons take only a prefix.
    EXPECT_EQ(bytes.size() % 16, 0u);
  }
}

TEST(X86Procedure, BackwardJumpUsesTheFinalAddress) {
  world();
  world().procedure("back");
  CodeLabelSymbol* top = world().label("top");
  InstrList* list = new_instr_list();
  append(list, new_instr_label(top));
  append(list, new_instr_alm(reg(kEax), kMov, reg(kEcx)));     // 2 bytes
  append(list, new_instr_alm(reg(kEax), kAdd, reg(kEax), imm(1)));  // 3 bytes
  append(list, new_instr_cti(kJmp, top));
  std::vector<uint8_t> bytes = assemble(list, 0x2000);
  // The jump ends at 2 + 3 + 2 = 7 and top is at 0, so the displacement is -7, or F9.
  EXPECT_EQ(hex(std::vector<uint8_t>(bytes.begin() + 5, bytes.begin() + 7)), "EB F9");
}

TEST(X86Procedure, LongForwardJumpOverGrowingCodeStaysInReach) {
  // Instructions longer than eight bytes between a jump and its target.
  world();
  world().procedure("long_forward");
  CodeLabelSymbol* target = world().label("far");
  InstrList* list = new_instr_list();
  append(list, new_instr_cti(kJne, target));
  for (int i = 0; i < 20; ++i) append(list, new_instr_alm(mem(kEbp, -400), kMov, imm(100000)));
  append(list, new_instr_label(target));
  std::vector<uint8_t> bytes = assemble(list, 0);
  // Twenty instructions of more than eight bytes each exceed the 127 bytes that a short jump can
  // reach forward, so the near form is required.
  ASSERT_EQ(bytes[0], 0x0F);
  int32_t distance;
  memcpy(&distance, &bytes[2], 4);
  // The displacement counts from the end of the six-byte jump, and with the list at offset 0 that
  // sum is the label's address itself.
  EXPECT_EQ(6 + distance, asm386::get_asm_addr(target));
}

// Jumps that shrink after pass 1 move what follows them: each instruction
// must land at its final offset with the bytes it encodes to alone there,
// and a variable's address and a call's relocation at their final offsets.
TEST(X86Procedure, CodeAfterShrunkJumpsIsEncodedAtItsFinalOffset) {
  world();
  world().procedure("moved");
  VariableSymbol* variable = world().variable("counter");
  asm386::set_asm_addr(variable, 0x4000);
  ProcedureSymbol* callee = world().procedure("callee")->get_procedure_symbol();
  world().procedure("moved_body");
  CodeLabelSymbol* top = world().label("top");
  CodeLabelSymbol* middle = world().label("middle");
  CodeLabelSymbol* end = world().label("end");
  // Each call builds new instructions, so the two copies in the list and the two encoded alone
  // share no Instr.
  auto body = [&] {
    return std::vector<Instr*>{
        new_instr_alm(mem(kEbp, -400), kMov, imm(100000)),      // same bytes in every pass
        new_instr_alm(reg(kEax), kMov, make_var_opnd(variable)),  // an address and its fixup
        new_instr_cti(kCall, callee),                             // a relocation
        new_instr_alm(reg(kEcx), kAdd, reg(kEcx), imm(3)),
    };
  };
  InstrList* list = new_instr_list();
  append(list, new_instr_label(top));
  append(list, new_instr_cti(kJz, middle));  // both forward jumps end short
  append(list, new_instr_cti(kJmp, end));
  for (Instr* instr : body()) append(list, instr);
  append(list, new_instr_label(middle));
  for (Instr* instr : body()) append(list, instr);
  append(list, new_instr_label(end));
  append(list, new_instr_cti(kJne, top));
  Recorder sink;
  std::vector<uint8_t> bytes = assemble(list, 0x3000, false, &sink);

  // Both displacements start as 0 and are filled in at indexes 1 and 3 once the sizes of the
  // copies are known.
  std::vector<uint8_t> expected = {0x74, 0x00, 0xEB, 0x00};
  Recorder alone;
  for (int copy = 0; copy < 2; ++copy) {
    for (Instr* instr : body()) {
      // Encoding at the offset where the instruction should end up makes the position-dependent
      // bytes and the recorded relocations comparable with those of the whole list.
      std::vector<uint8_t> one = encode(instr, 0x3000 + static_cast<int>(expected.size()), &alone);
      expected.insert(expected.end(), one.begin(), one.end());
    }
    // The jz ends at offset 2 and middle follows the first copy, so the displacement is the size
    // so far less 2; below, the jmp ends at 4 and end follows the second copy.
    if (copy == 0) expected[1] = static_cast<uint8_t>(expected.size() - 2);
  }
  expected[3] = static_cast<uint8_t>(expected.size() - 4);
  // The jne adds two bytes of its own before the distance is counted back to top: a size of 50
  // would give -52, byte CC.
  int back = -static_cast<int>(expected.size()) - 2;
  expected.push_back(0x75);
  expected.push_back(static_cast<uint8_t>(back & 0xFF));
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(hex(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(expected.size()))), hex(expected));
  EXPECT_EQ(sink.relocs, alone.relocs);
  EXPECT_EQ(sink.symbol_relocs, alone.symbol_relocs);
  EXPECT_EQ(asm386::get_asm_addr(end), 0x3000 + static_cast<int>(expected.size()) - 2);
}

struct Captured : Recorder {};

TEST(X86Procedure, ProcessHeaderSaveFrameResumeAndTail) {
  world();
  ProcedureDefinition* p = world().procedure("_0x00001234P");
  auto entry = [&](const char* name) {
    auto* type = create_c_procedure_type(world().env, nullptr, false, false, 0, emptyIdString);
    world().file_set->get_external_symbol_table()->append_symbol_table_object(type);
    auto* symbol = create_procedure_symbol(world().env, type, name, false, nullptr);
    world().file_set->get_external_symbol_table()->add_symbol(symbol);
    return symbol;
  };
  ProcedureSymbol* save = entry("_save_frame_instr");
  ProcedureSymbol* resume = entry("_resume_instr");
  InstrList* list = new_instr_list();
  append(list, new_instr_alm(kPush, reg(kEbp)));
  append(list, new_instr_alm(reg(kEbp), kMov, reg(kEsp)));
  append(list, new_instr_alm(reg(kEsp), kSub, reg(kEsp), imm(24)));
  Instr* saving = new_instr_cti(kCall, save);
  // This note marks the last instruction of the header; the sequence put in place of its call
  // still counts towards resume_header_size.
  set_note(saving, asm386::key_end_of_header(), new Note());
  append(list, saving);
  append(list, new_instr_cti(kCall, resume));
  append(list, new_instr_alm(kLeave));
  append(list, new_instr_alm(kRet));
  (void)p;
  Recorder rec;
  std::vector<uint8_t> b = assemble(list, 0x400, true, &rec);
  // Prologue 55 89 E5 81 EC 18 00 00 00 (24 is above the short-immediate range).
  const std::string prologue = "55 89 E5 81 EC 18 00 00 00";
  EXPECT_EQ(hex(std::vector<uint8_t>(b.begin(), b.begin() + 9)), prologue);
  // The call to _save_frame_instr comes out as two inline stores: six bytes saving ESP and ten
  // storing the frame size 0x18. Their address fields stay 0 and are recorded as imports.
  const int header = 9 + 16;
  EXPECT_EQ(asm386::g_asm.resume_header_size, header);
  EXPECT_EQ(hex(std::vector<uint8_t>(b.begin() + 9, b.begin() + header)),
            "89 25 00 00 00 00 C7 05 00 00 00 00 18 00 00 00");
  // The resume copy repeats the header.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + header, b.begin() + 2 * header),
            std::vector<uint8_t>(b.begin(), b.begin() + header));
  // Then leave, ret, the slot, another header copy, mov eax,[slot], call.
  int tail = 2 * header + 2;
  EXPECT_EQ(hex(std::vector<uint8_t>(b.begin() + 2 * header, b.begin() + tail)), "C9 C3");
  // The slot is at 0x400 + 52 = 0x434, and past its four bytes and the 25-byte header copy the
  // load starts at offset 81.
  int slot = 0x400 + tail;
  int load = tail + 4 + header;
  EXPECT_EQ(b[load], 0x8B);
  EXPECT_EQ(b[load + 1], 0x05);
  int32_t slot_word;
  memcpy(&slot_word, &b[load + 2], 4);
  EXPECT_EQ(slot_word, slot);
  EXPECT_EQ(b[load + 6], 0xE8);
  // The offsets follow from the encodings: after the nine prologue bytes, the address field of the
  // first store is at 9 + 2 = 11 and that of the second at 9 + 6 + 2 = 17. Comparing vectors also
  // fixes the order of recording.
  std::vector<std::pair<int, uint32_t>> imports = {
      {24, 0x400 + 11},         {25, 0x400 + 17},         // save sequence
      {24, 0x400 + header + 11}, {25, 0x400 + header + 17},  // resume copy
      {24, 0x400 + tail + 4 + 11}, {25, 0x400 + tail + 4 + 17},  // tail copy
      {18, 0x400 + load + 7}};
  EXPECT_EQ(rec.imports, imports);
  EXPECT_EQ(rec.relocs, std::vector<uint32_t>{static_cast<uint32_t>(0x400 + load + 2)});
}

// Covers the byte immediate of 83 EC, the 32-bit little-endian one of 81 EC (00 01 00 00 is 256),
// and a prologue followed by push ebx, which reserves nothing and gives 0.
TEST(X86Procedure, FrameSizeFromThePrologue) {
  struct Case { std::vector<uint8_t> prologue; int size; };
  const Case cases[] = {{{0x55, 0x89, 0xE5, 0x83, 0xEC, 0x18, 0, 0, 0}, 24},
                        {{0x55, 0x89, 0xE5, 0x81, 0xEC, 0x00, 0x01, 0x00, 0x00}, 256},
                        {{0x55, 0x89, 0xE5, 0x53, 0, 0, 0, 0, 0}, 0}};
  for (const Case& c : cases) {
    asm386::g_asm = asm386::AsmState();
    asm386::g_asm.buffer = c.prologue;
    EXPECT_EQ(asm386::asm_frame_size(), c.size);
  }
  // A nop after the frame setup is not an accepted form, so it fails instead of counting as no
  // frame.
  asm386::g_asm.buffer = {0x55, 0x89, 0xE5, 0x90, 0, 0, 0, 0, 0};
  EXPECT_EQ(failure_of([] { asm386::asm_frame_size(); }), "Failed to extract framesize.");
}

TEST(X86Procedure, RecordedFrameSizeGoesIntoTheSavedFrame) {
  // A process without locals: its prologue is push ebp; mov ebp, esp only,
  // so the bytes after it are the save sequence or the first body
  // instruction, not a frame reservation.
  world();
  world().procedure("_0x00005678P");
  auto* type = create_c_procedure_type(world().env, nullptr, false, false, 0, emptyIdString);
  world().file_set->get_external_symbol_table()->append_symbol_table_object(type);
  auto* save = create_procedure_symbol(world().env, type, "_save_frame_instr", false, nullptr);
  world().file_set->get_external_symbol_table()->add_symbol(save);
  struct Case { const char* name; bool body_reserves_stack; int recorded; uint32_t saved; };
  // The second case is the subtle one: the sub esp, 8 belongs to the body, and with 0 recorded the
  // saved size must be 0, not 8.
  const Case cases[] = {{"no frame", false, 0, 0}, {"body starts with sub esp", true, 0, 0}, {"frame of 24", false, 24, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstrList* list = new_instr_list();
    append(list, new_instr_alm(kPush, reg(kEbp)));
    append(list, new_instr_alm(reg(kEbp), kMov, reg(kEsp)));
    if (c.recorded) append(list, new_instr_alm(reg(kEsp), kSub, reg(kEsp), imm(c.recorded)));
    if (c.body_reserves_stack) append(list, new_instr_alm(reg(kEsp), kSub, reg(kEsp), imm(8)));
    Instr* saving = new_instr_cti(kCall, save);
    set_note(saving, asm386::key_end_of_header(), new Note());
    append(list, saving);
    append(list, new_instr_alm(kLeave));
    append(list, new_instr_alm(kRet));
    asm386::g_asm = asm386::AsmState();
    // The recorded size has to be set after the reset and before assembly; assemble() would clear
    // it, so the steps are written out here.
    asm386::g_asm.frame_size = c.recorded;
    asm386::asm_procedure_code(list, true, asm386::ProcedureListeners());
    int header = asm386::g_asm.resume_header_size;
    uint32_t saved;
    // The save sequence closes the header and ends in the 32-bit frame size, so that is the
    // header's last four bytes.
    memcpy(&saved, &asm386::g_asm.buffer[header - 4], 4);
    EXPECT_EQ(saved, c.saved);
  }
  // A recorded frame that the prologue does not reserve is an error.
  asm386::g_asm = asm386::AsmState();
  asm386::g_asm.buffer = {0x55, 0x89, 0xE5, 0x83, 0xEC, 0x08, 0, 0, 0};
  asm386::g_asm.frame_size = 16;
  EXPECT_EQ(failure_of([] { asm386::asm_frame_size(); }), "Failed to extract framesize.");
}

uint32_t g_records[2][8];
uint32_t* design_object(uint32_t id) {
  if (id == 0x1234) return g_records[0];
  if (id == 0xABCDEF01) return g_records[1];
  return nullptr;
}

// The hex id in a symbol's name, in upper or lower case, picks the record, and the letter after it
// or the _sinfo_ prefix picks the word. P and U receive the address itself, the others the address
// plus 1.
TEST(X86Procedure, AddressesGoBackIntoDesignObjects) {
  world();
  asm386::FrontEndHooks hooks;
  hooks.design_object = design_object;
  asm386::set_front_end_hooks(hooks);
  struct Case { const char* name; int record, word; uint32_t value; };
  const Case cases[] = {{"_0x00001234P", 0, 2, 0x500}, {"_0x00001234U", 0, 6, 0x500},
                        {"_0x00001234V_count", 0, 3, 0x501}, {"_0xabcdef01S", 1, 4, 0x501},
                        {"_sinfo_0xABCDEF01S_", 1, 5, 0x501}};
  for (const Case& c : cases) {
    memset(g_records, 0, sizeof g_records);
    VariableSymbol* v = world().variable(c.name);
    asm386::sym_address_back(v, 0x500);
    EXPECT_EQ(g_records[c.record][c.word], c.value) << c.name;
  }
  memset(g_records, 0, sizeof g_records);
  // A name without an id must leave both records untouched.
  asm386::sym_address_back(world().variable("suif_tmp"), 0x500);
  for (auto& record : g_records)
    for (uint32_t w : record) EXPECT_EQ(w, 0u);
  // The hooks are global, so the defaults go back in for later tests.
  asm386::set_front_end_hooks(asm386::FrontEndHooks());
}

TEST(X86Procedure, LineRecordsWithDebugOption) {
  world();
  ScratchDir scratch;
  std::string code = asm386::make_scratch_file(scratch.path(), "code");
  std::string lines = asm386::make_scratch_file(scratch.path(), "debug");
  asm386::set_debug_lines(true);
  asm386::asm_begin(code.c_str(), lines.c_str(), nullptr);
  InstrList* list = new_instr_list();
  Instr* a = new_instr_alm(kNop);
  asm386::set_sloc(a, 10, 3, 1);
  Instr* b = new_instr_alm(kNop);
  asm386::set_sloc(b, 310, 0x104, 1);
  append(list, a);
  append(list, b);
  asm386::ProcedureListeners listeners;
  listeners.line = [](Instr* instr, int offset) { asm386::debug_line(instr, offset); };
  asm386::asm_procedure_code(list, false, listeners);
  asm386::asm_end();
  asm386::set_debug_lines(false);
  std::ifstream in(lines, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Offset 257 (delta FE 01 01), line 10, file 1, kind 3; then offset +1,
  // line +300 (FE 2C 01), file +0, kind's low byte 04.
  EXPECT_EQ(hex(bytes), "FE 01 01 0A 01 03 01 FE 2C 01 00 04");
}

}  // namespace
