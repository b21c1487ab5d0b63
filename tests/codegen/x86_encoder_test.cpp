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

struct ByteCase {
  const char* what;
  std::function<Instr*()> make;
  const char* bytes;
};

Instr* alm2(int op, Opnd d, Opnd a, Opnd b) { return new_instr_alm(d, op, a, b); }

TEST(X86Encoder, GoldenBytes) {
  world();
  VariableSymbol* var = world().variable("enc_var");
  asm386::set_asm_addr(var, 0x1234);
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
  EXPECT_EQ(rec.relocs[0], 0x402u);
  rec.relocs.clear();
  asm386::g_asm.location_counter = 0x400;
  asm386::g_asm.pass = 2;
  asm386::g_asm.position = 0;
  asm386::asm_instr(load);
  EXPECT_TRUE(rec.relocs.empty());
}

TEST(X86Encoder, UnknownInstructionFails) {
  world();
  EXPECT_EQ(failure_of([] { encode(new_instr_alm(reg(kEax), kShld, reg(kEax), reg(kEcx))); }),
            "asm_comp1_instr : unknown instruction 115(+97)");
  EXPECT_EQ(failure_of([] { encode(new_instr_alm(reg(kEax), 180, reg(kEax))); }),
            "asm_comp1_instr : unknown instruction 180");
  EXPECT_EQ(failure_of([] { encode(new_instr_alm(reg(kEax), kMov, index_mem(kEcx, 3, 0))); }),
            "asm_mod_r_m32 : unexpected scale 3");
}

// ---------------------------------------------------------------------------
// Cross product against the disassembler (processor-manual syntax).
// ---------------------------------------------------------------------------

struct Shape {
  std::function<Opnd(int bits)> make;
  std::function<std::string(int bits)> text;
};

const char* ptr(int bits) { return bits == 8 ? "BYTE PTR " : bits == 16 ? "WORD PTR " : "DWORD PTR "; }

std::vector<Shape> memory_shapes() {
  auto m = [](int base, long disp, std::string body) {
    return Shape{[=](int bits) { return mem(base, disp, bits); },
                 [=](int bits) { return std::string(ptr(bits)) + body; }};
  };
  std::vector<Shape> shapes = {
      m(kEbp, 8, "[ebp+0x8]"),     m(kEbp, 0, "[ebp+0x0]"),  m(kEsp, 8, "[esp+0x8]"),
      m(kEsp, 0, "[esp]"),         m(kEax, 16, "[eax+0x10]"), m(kEbx, -4, "[ebx-0x4]"),
      m(kEcx, 0, "[ecx]"),         m(kEdi, 15, "[edi+0xf]"),  m(kNoReg, 0x2000, "ds:0x2000"),
  };
  shapes.push_back({[](int bits) { return index_mem(kEdx, 4, 0x10, bits); },
                    [](int bits) { return std::string(ptr(bits)) + "[edx*4+0x10]"; }});
  return shapes;
}

int reg_of(int index, int bits) {
  static const int r8[] = {kAl, kCl, kDl, kBl, kAh, kCh, kDh, kBh};
  static const int r16[] = {kAx, kCx, kDx, kBx, kSi, kDi, kCx, kDx};
  static const int r32[] = {kEax, kEcx, kEdx, kEbx, kEsi, kEdi, kEbp, kEsp};
  return bits == 8 ? r8[index] : bits == 16 ? r16[index] : r32[index];
}

struct Generated {
  Instr* instr;
  std::string text;
};

std::string to_hex(long v) {
  char b[32];
  snprintf(b, sizeof b, "0x%lx", v & 0xFFFFFFFFL);
  return b;
}

std::vector<Generated> cross_product() {
  std::vector<Generated> out;
  auto rname = [](int r) { return std::string(kRegisters[r].name); };
  struct Alu { int op; const char* name; };
  const Alu alus[] = {{kAdd, "add"}, {kOr, "or"},   {kAdc, "adc"}, {kSbb, "sbb"}, {kAnd, "and"},
                      {kSub, "sub"}, {kXor, "xor"}, {kCmp, "cmp"}, {kMov, "mov"}};
  auto make2 = [](int op, Opnd f, Opnd s) -> Instr* {
    if (op == kCmp) return new_instr_alm(op, f, s);
    if (op == kMov) return new_instr_alm(f, op, s);
    return new_instr_alm(f, op, f, s);
  };
  for (int bits : {8, 16, 32}) {
    for (const Alu& a : alus) {
      for (int i = 0; i < 4; ++i) {
        int r1 = reg_of(i, bits), r2 = reg_of((i + 1) % 4, bits);
        out.push_back({make2(a.op, reg(r1), reg(r2)), std::string(a.name) + " " + rname(r1) + "," + rname(r2)});
        out.push_back({make2(a.op, reg(r1), imm(1000 % (1 << (bits - 1)), bits)),
                       std::string(a.name) + " " + rname(r1) + "," + to_hex(1000 % (1 << (bits - 1)))});
        out.push_back({make2(a.op, reg(r1), imm(7, bits)), std::string(a.name) + " " + rname(r1) + ",0x7"});
      }
      for (const Shape& m : memory_shapes()) {
        int r = reg_of(2, bits);
        out.push_back({make2(a.op, reg(r), m.make(bits)), std::string(a.name) + " " + rname(r) + "," + m.text(bits)});
        out.push_back({make2(a.op, m.make(bits), reg(r)), std::string(a.name) + " " + m.text(bits) + "," + rname(r)});
        out.push_back({make2(a.op, m.make(bits), imm(100, bits)), std::string(a.name) + " " + m.text(bits) + ",0x64"});
      }
    }
  }
  struct Unary { int op; const char* name; };
  const Unary unaries[] = {{kNeg, "neg"}, {kNot, "not"}, {kMul, "mul"}, {kInc, "inc"}, {kDec, "dec"}};
  for (const Unary& u : unaries) {
    for (int i = 0; i < 8; ++i) {
      int r = reg_of(i, 32);
      out.push_back({new_instr_alm(u.op, reg(r)), std::string(u.name) + " " + rname(r)});
    }
    for (const Shape& m : memory_shapes())
      out.push_back({new_instr_alm(u.op, m.make(32)), std::string(u.name) + " " + m.text(32)});
  }
  for (int op : {kNeg, kNot}) {
    const char* name = op == kNeg ? "neg" : "not";
    out.push_back({new_instr_alm(reg(kEbx), op, reg(kEbx)), std::string(name) + " ebx"});
    out.push_back({new_instr_alm(mem(kEbp, 8), op, mem(kEbp, 8)), std::string(name) + " DWORD PTR [ebp+0x8]"});
  }
  for (int op : {kDiv, kIdiv}) {
    const char* name = op == kDiv ? "div" : "idiv";
    for (int r : {kEcx, kEbx, kEsi}) {
      Instr* i = new_instr_alm(reg(kEax), op, reg(kEax), reg(r));
      append_src(i, reg(kEdx));
      out.push_back({i, std::string(name) + " " + rname(r)});
    }
    for (const Shape& m : memory_shapes()) {
      Instr* i = new_instr_alm(reg(kEax), op, reg(kEax), m.make(32));
      append_src(i, reg(kEdx));
      out.push_back({i, std::string(name) + " " + m.text(32)});
    }
  }
  struct Shift { int op; const char* name; };
  const Shift shifts[] = {{kShl, "shl"}, {kShr, "shr"}, {kSar, "sar"}, {kRol, "rol"}, {kRor, "ror"}};
  for (const Shift& s : shifts) {
    for (int bits : {8, 16, 32}) {
      int r = reg_of(3, bits);
      out.push_back({new_instr_alm(reg(r), s.op, reg(r), reg(kCl)), std::string(s.name) + " " + rname(r) + ",cl"});
      out.push_back({new_instr_alm(reg(r), s.op, reg(r), imm(3)), std::string(s.name) + " " + rname(r) + ",0x3"});
      out.push_back({new_instr_alm(mem(kEbp, 8, bits), s.op, mem(kEbp, 8, bits), imm(20)),
                     std::string(s.name) + " " + ptr(bits) + "[ebp+0x8],0x14"});
    }
  }
  for (int src_bits : {8, 16}) {
    for (int op : {kMovzx, kMovsx}) {
      const char* name = op == kMovzx ? "movzx" : "movsx";
      int r = reg_of(1, src_bits);
      out.push_back({new_instr_alm(reg(kEax), op, reg(r)), std::string(name) + " eax," + rname(r)});
      out.push_back({new_instr_alm(reg(kEdx), op, mem(kEbp, 8, src_bits)),
                     std::string(name) + " edx," + ptr(src_bits) + "[ebp+0x8]"});
    }
  }
  out.push_back({new_instr_alm(reg(kEax), kMov, reg(kCl)), "movzx eax,cl"});
  out.push_back({new_instr_alm(reg(kCx), kMov, reg(kEdx)), "mov cx,dx"});
  for (int i = 0; i < 4; ++i) {
    int r = reg_of(i, 32);
    out.push_back({new_instr_alm(kTest, reg(r), reg(kEbx)), "test " + rname(r) + ",ebx"});
    out.push_back({new_instr_alm(reg(r), kLea, mem(kEbp, -12)), "lea " + rname(r) + ",[ebp-0xc]"});
  }
  out.push_back({new_instr_alm(kTest, reg(kEax), imm(0x4500)), "test eax,0x4500"});
  out.push_back({new_instr_alm(reg(kEcx), kImul, reg(kEcx), reg(kEsi)), "imul ecx,esi"});
  out.push_back({new_instr_alm(reg(kEcx), kImul, reg(kEcx), imm(100)), "imul ecx,ecx,0x64"});
  out.push_back({new_instr_alm(reg(kEcx), kImul, reg(kEcx), imm(3)), "imul ecx,ecx,0x3"});
  struct SetCase { int op; const char* name; };
  const SetCase sets[] = {{kSete, "sete"}, {kSetl, "setl"}, {kSetle, "setle"}, {kSetne, "setne"}, {36, "seta"}};
  for (const SetCase& s : sets)
    out.push_back({new_instr_alm(reg(kAl), s.op, reg(kEflags)), std::string(s.name) + " al"});
  for (int i = 0; i < 8; ++i) {
    int r = reg_of(i, 32);
    out.push_back({new_instr_alm(kPush, reg(r)), "push " + rname(r)});
    out.push_back({new_instr_alm(reg(r), kPop), "pop " + rname(r)});
  }
  out.push_back({new_instr_alm(kPush, mem(kEbp, 8)), "push DWORD PTR [ebp+0x8]"});
  out.push_back({new_instr_alm(mem(kEbx, 0), kPop), "pop DWORD PTR [ebx]"});
  out.push_back({new_instr_alm(kLeave), "leave"});
  out.push_back({new_instr_alm(kRet), "ret"});
  out.push_back({new_instr_alm(kSahf), "sahf"});
  out.push_back({new_instr_alm(kCld), "cld"});
  out.push_back({new_instr_alm(kCltd), "cdq"});
  out.push_back({new_instr_alm(kNop), "nop"});
  out.push_back({new_instr_alm(kCall, reg(kEax)), "call eax"});
  out.push_back({new_instr_alm(kCall, mem(kEbp, 8)), "call DWORD PTR [ebp+0x8]"});
  out.push_back({new_instr_alm(kJmp, index_mem(kEax, 4, 0x3000)), "jmp DWORD PTR [eax*4+0x3000]"});
  // x87, in the processor manual's names.
  for (int i = 1; i < 8; ++i) {
    std::string st = "st(" + std::to_string(i) + ")";
    out.push_back({new_instr_alm(reg(kSt0), kFld, reg(kSt0 + i)), "fld " + st});
    out.push_back({new_instr_alm(reg(kSt0 + i), kFxch, reg(kSt0 + i), reg(kSt0)), "fxch " + st});
    out.push_back({new_instr_alm(reg(kSt0 + i), kFstp, reg(kSt0 + i)), "fstp " + st});
    out.push_back({new_instr_alm(reg(kSt0 + i), 242, reg(kSt0 + i), reg(kSt0)), "faddp " + st + ",st"});
    out.push_back({new_instr_alm(reg(kSt0 + i), 260, reg(kSt0 + i), reg(kSt0)), "fmulp " + st + ",st"});
    // st(i) := st(i) - st and st(i) := st(i) / st.
    out.push_back({new_instr_alm(reg(kSt0 + i), 274, reg(kSt0 + i), reg(kSt0)), "fsubp " + st + ",st"});
    out.push_back({new_instr_alm(reg(kSt0 + i), 251, reg(kSt0 + i), reg(kSt0)), "fdivp " + st + ",st"});
    out.push_back({new_instr_alm(reg(kSt0 + i), 284, reg(kSt0 + i)), "ffree " + st});
  }
  for (const Shape& m : memory_shapes()) {
    std::string body = m.text(32).substr(10);
    out.push_back({new_instr_alm(reg(kSt0), kFld, m.make(32)), "fld DWORD PTR " + body});
    out.push_back({new_instr_alm(m.make(32), kFstp, reg(kSt0)), "fstp DWORD PTR " + body});
    out.push_back({new_instr_alm(reg(kSt0), kFild, m.make(32)), "fild DWORD PTR " + body});
    out.push_back({new_instr_alm(m.make(32), 235, reg(kSt0)), "fistp DWORD PTR " + body});
    out.push_back({new_instr_alm(m.make(16), kFstcw), "fstcw WORD PTR " + body});
    out.push_back({new_instr_alm(287, m.make(16)), "fldcw WORD PTR " + body});
  }
  out.push_back({new_instr_alm(reg(kSt0), 246, reg(kSt0), reg(kSt0 + 1)), "fcompp"});
  out.push_back({new_instr_alm(reg(kSt0), 243, reg(kSt0)), "fchs"});
  out.push_back({new_instr_alm(reg(kSt0), 240, reg(kSt0)), "fabs"});
  out.push_back({new_instr_alm(reg(kSt0), 229), "fldz"});
  out.push_back({new_instr_alm(reg(kSt0), 223), "fld1"});
  return out;
}

std::string normalise(std::string line) {
  // Collapse runs of blanks; drop the prefix wait of fstcw's listing.
  std::string out;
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
    std::vector<uint8_t> bytes = encode(g.instr, static_cast<int>(image.size()));
    ranges.push_back({image.size(), bytes.size()});
    image.insert(image.end(), bytes.begin(), bytes.end());
  }
  ScratchDir scratch;
  std::string bin = scratch.path() + "/enc.bin";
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
    if (end == line.c_str()) continue;
    texts[offset] = normalise(line.substr(colon + 2));
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string got = texts.count(ranges[i].first) ? texts[ranges[i].first] : "<no instruction here>";
    // fwait-prefixed forms list as two lines; the second names the instruction.
    if (got == "fwait" && texts.count(ranges[i].first + 1)) got = texts[ranges[i].first + 1];
    EXPECT_EQ(got, cases[i].text) << "case " << i << " bytes " << hex(std::vector<uint8_t>(
        image.begin() + ranges[i].first, image.begin() + ranges[i].first + ranges[i].second));
  }
  std::ifstream whole(listing);
  std::string all((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all.find("(bad)"), std::string::npos);
}

}  // namespace
