// The AT&T printer of the listing against the encoder: every instruction
// of the encoder's cross product is printed and encoded; GNU as assembles
// the printed lines, and objdump must read the same instructions from its
// object file as from our bytes.
#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "x86_binutils.h"
#include "x86/printer.h"
#include "x86_encoder_world.h"

using namespace enc_test;

namespace {

// Returns the same instruction it annotates, so a call can wrap a constructor inside an
// initializer or push_back; the prefix travels as a note on the instruction, not as an operand.
Instr* with_rep(Instr* instr) {
  set_note(instr, k_instr_opcode_exts, new ListNote<long>({kPrefixRep}));
  return instr;
}

TEST(X86Printer, PrintsTheFormTheEncoderChooses) {
  world();
  x86::PrinterX86 printer;
  struct Case {
    Instr* instr;
    const char* text;
  };
  // Instructions with a result are built destination first, while the text lists sources first and
  // the destination last. A compare has no destination, so its two sources come out swapped: ecx,
  // edx prints as %edx, %ecx. One instruction may print as several lines, as the push of AL does,
  // since x86 cannot push a byte register.
  const Case cases[] = {
      {new_instr_alm(reg(kEax), kMov, mem(kEbp, 8)), "\tmovl\t8(%ebp), %eax"},
      {new_instr_alm(mem(kEbp, -4, 8), kMov, reg(kAl)), "\tmovb\t%al, -4(%ebp)"},
      {new_instr_alm(reg(kAl), kMov, reg(kEcx)), "\tmovb\t%cl, %al"},
      {new_instr_alm(reg(kEax), kMov, reg(kCl)), "\tmovzbl\t%cl, %eax"},
      {new_instr_alm(reg(kEdx), kMovsx, mem(kEbp, 8, 16)), "\tmovswl\t8(%ebp), %edx"},
      {new_instr_alm(kCmp, imm(5), reg(kEax)), "\tcmpl\t$5, %eax"},
      {new_instr_alm(kCmp, reg(kEcx), reg(kEdx)), "\tcmpl\t%edx, %ecx"},
      {new_instr_alm(reg(kEcx), kImul, reg(kEcx), imm(100)), "\timull\t$100, %ecx, %ecx"},
      {new_instr_alm(reg(kBl), kShl, reg(kBl), reg(kCl)), "\tshlb\t%cl, %bl"},
      {new_instr_alm(reg(kAl), kSete, reg(kEflags)), "\tsete\t%al"},
      {new_instr_alm(kPush, reg(kAl)), "\tpushl\t$0\n\tmovb\t%al, (%esp)"},
      {new_instr_alm(kCall, reg(kEax)), "\tcall\t*%eax"},
      {new_instr_alm(kJmp, index_mem(kEax, 4, 0x3000)), "\tjmp\t*12288(,%eax,4)"},
      {with_rep(new_instr_alm(reg(kEdi), kMovsl, mem(kEsi, 0), reg(kEcx))), "\trep movsl"},
      {new_instr_alm(reg(kSt0 + 1), 274, reg(kSt0 + 1), reg(kSt0)), "\tfsubrp\t%st, %st(1)"},
      {new_instr_alm(reg(kSt0), kFild, mem(kEbp, 8, 64)), "\tfildll\t8(%ebp)"},
      {new_instr_alm(reg(kEax), kFstsw, reg(kFpsr)), "\tfstsw\t%ax"},
      {new_instr_alm(kCltd), "\tcltd"},
  };
  for (const Case& c : cases) EXPECT_EQ(printer.instr_text(c.instr), c.text);
}

// Both sides pass through objdump, so the comparison is between instruction texts and not bytes:
// the assembler may pick another encoding of the same instruction without failing the test.
TEST(X86Printer, AssemblesToTheInstructionsOfTheEncodedBytes) {
  std::string as = binutils::find_program("as"), objdump = binutils::find_program("objdump");
  if (as.empty() || objdump.empty()) GTEST_SKIP() << "GNU as and objdump (binutils) are not installed";
  world();
  std::vector<Instr*> instrs;
  for (const Generated& g : cross_product()) instrs.push_back(g.instr);
  for (int op : {kMovsb, kMovsw, kMovsl, kStosb, kLodsb})
    instrs.push_back(with_rep(new_instr_alm(reg(kEdi), op, mem(kEsi, 0), reg(kEcx))));
  instrs.push_back(new_instr_alm(kPush, reg(kDl)));
  instrs.push_back(new_instr_alm(kPush, imm(1000)));
  for (int bits : {16, 32, 64}) {
    instrs.push_back(new_instr_alm(reg(kSt0), kFild, mem(kEbp, 8, bits)));
    instrs.push_back(new_instr_alm(mem(kEbp, 8, bits), 235, reg(kSt0)));
  }
  instrs.push_back(new_instr_alm(reg(kSt0), kFld, mem(kEbp, 8, 64, float_type(64))));
  instrs.push_back(new_instr_alm(mem(kEsp, 0, 64, float_type(64)), kFstp, reg(kSt0)));
  instrs.push_back(new_instr_alm(reg(kSt0), kFstp, reg(kSt0)));
  for (int op : {241, 248, 250, 259, 271, 273, 249, 251})  // the implicit st(i) forms
    instrs.push_back(new_instr_alm(reg(kSt0), op, reg(kSt0), reg(kSt0 + 2)));
  for (int op : {242, 260, 272, 274, 244, 245})  // the forms without operands
    instrs.push_back(new_instr_alm(reg(kSt0 + 1), op, reg(kSt0), reg(kSt0)));
  for (int op : {241, 248, 250, 259, 271, 273})  // st(i) op= st
    instrs.push_back(new_instr_alm(reg(kSt0 + 3), op, reg(kSt0 + 3), reg(kSt0)));
  instrs.push_back(new_instr_alm(reg(kEax), kCltd, reg(kEax)));
  instrs.push_back(new_instr_alm(reg(kEdx), kCltd, reg(kEax)));

  x86::PrinterX86 printer;
  std::string source, bytes;
  for (Instr* instr : instrs) {
    // instr_text ends without a newline, so one is added to keep the instructions on separate
    // lines.
    source += printer.instr_text(instr) + "\n";
    // The bytes so far give the instruction its offset in ours.bin, so an encoding that depends on
    // its position matches the place where objdump finds it.
    std::vector<uint8_t> encoded = encode(instr, static_cast<int>(bytes.size()));
    bytes.append(encoded.begin(), encoded.end());
  }
  ScratchDir work;
  work.write("listing.s", source);
  work.write("ours.bin", bytes);
  // Without --32, an assembler built for a 64-bit host would read the listing as 64-bit code.
  RunResult assembled = run_tool(as, {"--32", "listing.s", "-o", "listing.o"}, work.path());
  ASSERT_EQ(assembled.exit_code, 0) << assembled.err;
  RunResult theirs = run_tool(objdump, {"-d", "--no-show-raw-insn", "listing.o"}, work.path());
  // Raw bytes carry no headers, so the format and the machine are given by hand, and -D is needed
  // because no section is marked as code.
  RunResult ours = run_tool(objdump, {"-D", "-b", "binary", "-m", "i386", "--no-show-raw-insn", "ours.bin"}, work.path());
  ASSERT_EQ(theirs.exit_code, 0) << theirs.err;
  ASSERT_EQ(ours.exit_code, 0) << ours.err;
  std::vector<std::string> expected = binutils::parse_objdump(theirs.out).texts;
  std::vector<std::string> actual = binutils::parse_objdump(ours.out).texts;
  // A different count must stop the test here, because the loop indexes actual with the size of
  // expected. The index reported below counts disassembled instructions, which can run ahead of
  // instrs: the push of DL takes two.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "instruction " << i;
}

} // namespace
