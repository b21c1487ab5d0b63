// Encoder bytes for hand-picked cases, and a generated cross product of
// instructions checked against the disassembler.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "scratch_dir.h"
#include <functional>
#include <sstream>

#include "x86_encoder_world.h"

using namespace enc_test;
using namespace x86;

namespace {

// make is a function so that the instruction is built only when the loop reaches its case, after
// the variable's address has been set; what labels a mismatch.
struct ByteCase {
  const char* what;
  std::function<Instr*()> make;
  const char* bytes;
};

Instr* alm2(int op, Opnd d, Opnd a, Opnd b) { return new_instr_alm(d, op, a, b); }

TEST(X86Encoder, GoldenBytes) {
  world();
  VariableSymbol* var = world().variable("enc_var");
  // The address has to be set before encoding, since it becomes part of the instruction: 0x1234
  // shows up as 34 12 00 00 in the fld case.
  asm386::set_asm_addr(var, 0x1234);
  // Several cases pin down a choice between encodings. Adding 5 takes a one-byte immediate (83),
  // while 16 and -1 take four bytes (81); [ebp-4] takes a four-byte displacement, [ebp+8] a single
  // byte. [ebp] still carries a zero displacement, because its encoding without one means an
  // absolute address, and esp as base needs the extra byte 24. A byte register is pushed as push 0
  // followed by a store to [esp].
  const ByteCase cases[] = {
      {"add eax,5", [] { return alm2(kAdd, reg(kEax), reg(kEax), imm(5)); }, "83 C0 05"},
      {"cmp 5,eax takes the accumulator form", [] { return new_instr_alm(kCmp, imm(5), reg(kEax)); },
       "3D 05 00 00 00"},
      {"add ecx,5", [] { return alm2(kAdd, reg(kEcx), reg(kEcx), imm(5)); }, "83 C1 05"},
      {"add ecx,16", [] { return alm2(kAdd, reg(kEcx), reg(kEcx), imm(16)); }, "81 C1 10 00 00 00"},
      {"add ecx,-1", [] { return alm2(kAdd, reg(kEcx), reg(kEcx), imm(-1)); }, "81 C1 FF FF FF FF"},
      {"mov byte [ebp-4],al", [] { return new_instr_alm(mem(kEbp, -4, 8), kMov, reg(kAl)); },
       "88 85 FC FF FF FF"},
      {"mov eax,[ebp]", [] { return new_instr_alm(reg(kEax), kMov, mem(kEbp, 0)); }, "8B 45 00"},
      {"mov eax,[esp+8]", [] { return new_instr_alm(reg(kEax), kMov, mem(kEsp, 8)); }, "8B 44 24 08"},
      {"push ebp", [] { return new_instr_alm(kPush, reg(kEbp)); }, "55"},
      {"push 10", [] { return new_instr_alm(kPush, imm(10)); }, "6A 0A"},
      {"push 1000", [] { return new_instr_alm(kPush, imm(1000)); }, "68 E8 03 00 00"},
      {"push al", [] { return new_instr_alm(kPush, reg(kAl)); }, "6A 00 88 04 24"},
      {"fld st(2)", [] { return new_instr_alm(reg(kSt0), kFld, reg(kSt0 + 2)); }, "D9 C2"},
      {"fld dword [var]", [var] { return new_instr_alm(reg(kSt0), kFld, make_var_opnd(var)); },
       "D9 05 34 12 00 00"},
      {"fsubrp st(1) := st(1) - st", [] { return new_instr_alm(reg(kSt0 + 1), 274, reg(kSt0 + 1), reg(kSt0)); },
       "DE E9"},
      {"fstsw eax from fpsr", [] { return new_instr_alm(reg(kEax), kFstsw, reg(kFpsr)); }, "9B DF E0"},
      {"fxch st(3)", [] { return new_instr_alm(reg(kSt0 + 3), kFxch, reg(kSt0 + 3), reg(kSt0)); }, "D9 CB"},
      // Encodings the selection needs beyond the base tables.
      {"sahf", [] { return new_instr_alm(kSahf, reg(kEax)); }, "9E"},
      {"cld", [] { return new_instr_alm(kCld); }, "FC"},
      {"div ecx uses the divisor, not edx",
       [] {
         // edx is appended as a third source because the division reads it; the divisor stays the
         // second source, and F1 encodes ecx.
         Instr* i = new_instr_alm(reg(kEax), kDiv, reg(kEax), reg(kEcx));
         append_src(i, reg(kEdx));
         return i;
       },
       "F7 F1"},
      {"movz eax,cx", [] { return new_instr_alm(reg(kEax), kMovzx, reg(kCx)); }, "0F B7 C1"},
      {"movs eax,word [ebp+8]", [] { return new_instr_alm(reg(kEax), kMovsx, mem(kEbp, 8, 16)); },
       "0F BF 45 08"},
      {"mov word [ebx],1000", [] { return new_instr_alm(mem(kEbx, 0, 16), kMov, imm(1000, 16)); },
       "66 C7 03 E8 03"},
      {"fld qword [ebp+8]", [] { return new_instr_alm(reg(kSt0), kFld, mem(kEbp, 8, 64, float_type(64))); },
       "DD 45 08"},
      {"fstp qword [esp]", [] { return new_instr_alm(mem(kEsp, 0, 64, float_type(64)), kFstp, reg(kSt0)); },
       "DD 1C 24"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(encode(c.make())), c.bytes) << c.what;
}

TEST(X86Encoder, RepeatedStringMoveTakesPrefix) {
  world();
  struct Case { int opcode; const char* bytes; };
  const Case cases[] = {{kMovsb, "F3 A4"}, {kMovsw, "F3 66 A5"}, {kMovsl, "F3 A5"}};
  for (const auto& c : cases) {
    Instr* i = new_instr_alm(reg(kEdi), c.opcode, mem(kEsi, 0), reg(kEcx));
    // The note with the value 1 asks for the repeat prefix; F3 is expected ahead of the 66
    // operand-size prefix in the word form.
    set_note(i, k_instr_opcode_exts, new ListNote<long>({1}));
    EXPECT_EQ(hex(encode(i)), c.bytes);
  }
}

TEST(X86Encoder, FixupsAreRecordedInPassThreeOnly) {
  world();
  VariableSymbol* var = world().variable("fix_var");
  asm386::set_asm_addr(var, 0x2000);
  Recorder rec;
  Instr* load = new_instr_alm(reg(kEax), kMov, make_var_opnd(var));
  EXPECT_EQ(hex(encode(load, 0x400, &rec)), "8B 05 00 20 00 00");
  ASSERT_EQ(rec.relocs.size(), 1u);
  // The opcode 8B is at 0x400 and the ModRM byte 05 at 0x401, so the address field to relocate
  // begins at 0x402.
  EXPECT_EQ(rec.relocs[0], 0x402u);
  // encode left the recorder installed in g_asm, so a fixup made in pass 2 would still land in it.
  // The state is set by hand below because encode forces pass 3.
  rec.relocs.clear();
  asm386::g_asm.location_counter = 0x400;
  asm386::g_asm.pass = 2;
  asm386::g_asm.position = 0;
  asm386::asm_instr(load);
  EXPECT_TRUE(rec.relocs.empty());
}

// A call through a file-level variable reads the routine's address from
// the variable: an absolute memory operand with its relocation.
TEST(X86Encoder, CallThroughAFileLevelVariable) {
  world();
  VariableSymbol* var = world().variable("entry_var");
  asm386::set_asm_addr(var, 0x2400);
  Recorder rec;
  Instr* call = new_instr_cti(kCall, nullptr, make_addr_sym_opnd(var));
  // FF 15 is the indirect call through an absolute address, not the relative E8 form; two bytes
  // precede the field, hence the relocation at 0x402.
  EXPECT_EQ(hex(encode(call, 0x400, &rec)), "FF 15 00 24 00 00");
  ASSERT_EQ(rec.relocs.size(), 1u);
  EXPECT_EQ(rec.relocs[0], 0x402u);
}

TEST(X86Encoder, UnknownInstructionFails) {
  world();
  EXPECT_EQ(failure_of([] { encode(new_instr_alm(reg(kEax), kShld, reg(kEax), reg(kEcx))); }),
            "asm_comp1_instr : unknown instruction 115(+97)");
  EXPECT_EQ(failure_of([] { encode(new_instr_alm(reg(kEax), 180, reg(kEax))); }),
            "asm_comp1_instr : unknown instruction 180");
  // An x86 index can be scaled by 1, 2, 4 or 8, so 3 has no encoding and must be refused.
  EXPECT_EQ(failure_of([] { encode(new_instr_alm(reg(kEax), kMov, index_mem(kEcx, 3, 0))); }),
            "asm_mod_r_m32 : unexpected scale 3");
}

// ---------------------------------------------------------------------------
// Cross product against the disassembler (processor-manual syntax).
// ---------------------------------------------------------------------------

std::string normalise(std::string line) {
  // Collapse runs of blanks; drop the prefix wait of fstcw's listing.
  std::string out;
  // A run of blanks is held back until the next visible character, so trailing blanks vanish; the
  // check for an empty out drops leading ones.
  bool blank = false;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

TEST(X86Encoder, CrossProductDisassemblesToTheIntendedInstruction) {
  world();
  std::vector<Generated> cases = cross_product();
  std::vector<uint8_t> image;
  std::vector<std::pair<size_t, size_t>> ranges;
  for (const Generated& g : cases) {
    // Each case is encoded at the offset it will occupy, and the bytes are packed without gaps. A
    // wrong length can therefore put the disassembler out of step for the cases behind it too.
    std::vector<uint8_t> bytes = encode(g.instr, static_cast<int>(image.size()));
    ranges.push_back({image.size(), bytes.size()});
    image.insert(image.end(), bytes.begin(), bytes.end());
  }
  ScratchDir scratch;
  std::string bin = scratch.path() + "/enc.bin";
  // The stream is a temporary destroyed at the end of this statement, so the file is flushed and
  // closed before objdump reads it.
  std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
  std::string listing = scratch.path() + "/enc.txt";
  std::string command = "objdump -D -b binary -m i386 -M intel --no-show-raw-insn " + bin + " > " + listing;
  ASSERT_EQ(system(command.c_str()), 0);
  // Lines "   offset:\ttext".
  std::map<size_t, std::string> texts;
  std::ifstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(":\t");
    if (colon == std::string::npos) continue;
    char* end = nullptr;
    size_t offset = strtoul(line.c_str(), &end, 16);
    // Without a number strtoul leaves end at the start of the line; such a line must not be filed
    // under offset 0.
    if (end == line.c_str()) continue;
    texts[offset] = normalise(line.substr(colon + 2));
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    // Looking up the start offset exposes boundary errors: if no listed instruction begins there,
    // the placeholder is compared and the case fails.
    std::string got = texts.count(ranges[i].first) ? texts[ranges[i].first] : "<no instruction here>";
    // fwait-prefixed forms list as two lines; the second names the instruction.
    if (got == "fwait" && texts.count(ranges[i].first + 1)) got = texts[ranges[i].first + 1];
    EXPECT_EQ(got, cases[i].text) << "case " << i << " bytes " << hex(std::vector<uint8_t>(
        image.begin() + ranges[i].first, image.begin() + ranges[i].first + ranges[i].second));
  }
  std::ifstream whole(listing);
  std::string all((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  // The loop looks only at where each case starts, so undecodable bytes further on are caught
  // here.
  EXPECT_EQ(all.find("(bad)"), std::string::npos);
}

}  // namespace
