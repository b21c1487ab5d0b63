/*
 * Builds typed operands, encodes single instructions with them, and generates a large set of
 * instructions paired with the disassembly expected for each. The operand helpers derive a type
 * from a width in bits, and that type is what tells the encoder the operand size. encode loads the
 * shared state asm386::g_asm, runs asm_instr in pass 3 and copies out the bytes written; fixups go
 * to the sink it was given. cross_product combines opcodes with registers, immediates and the
 * address shapes, leaving it to the caller to encode the results and compare the texts.
 */
#pragma once
// Helpers for the encoder tests: typed hard-register and memory operands in
// the back-end test world, and encoding of single instructions.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../backend/be_world.h"
#include "asmsuif_386/asm_state.h"
#include "asmsuif_386/encoder.h"
#include "x86/opcodes.h"
#include "x86/registers.h"

namespace enc_test {

// Widths other than 8, 16 and 64 fall to the 32-bit type, so a mistyped width is not reported.
inline Type* int_type(int bits) {
  switch (bits) {
    case 8: return generic_types[slot_i8];
    case 16: return generic_types[slot_i16];
    case 64: return generic_types[slot_i64];
    default: return generic_types[slot_i32];
  }
}
inline Type* float_type(int bits) { return generic_types[bits == 64 ? slot_f64 : slot_f32]; }

// r indexes kRegisters unchecked and must be valid for it; memory_shapes passes kNoReg as well.
// The 80-bit registers get the 64-bit float type, since int_type would turn 80 into a 32-bit
// integer.
inline Opnd reg(int r) {
  int width = x86::kRegisters[r].width;
  return make_reg_opnd(r, width == 80 ? float_type(64) : int_type(width));
}
inline Opnd imm(long v, int bits = 32) { return make_immed_int_opnd(v, int_type(bits)); }
// [base + disp] addressing `bits` of memory.
inline Opnd mem(int base, long disp, int bits = 32, Type* deref = nullptr) {
  // When deref is given it replaces the integer type and bits is ignored; the qword cases of fld
  // and fstp pass float_type(64) this way.
  return make_base_disp_opnd(reg(base), imm(disp), deref ? deref : int_type(bits));
}
inline Opnd index_mem(int index, int scale, long disp, int bits = 32) {
  return make_index_scale_disp_opnd(reg(index), imm(scale), imm(disp), int_type(bits));
}

// Records what pass 3 hands on.
struct Recorder : asm386::FixupSink {
  // Offsets of the address fields, not of the instructions: 0x402 for a load at 0x400 with two
  // bytes before its address.
  std::vector<uint32_t> relocs;
  std::vector<std::pair<int, uint32_t>> imports;
  std::vector<std::pair<uint32_t, Symbol*>> symbol_relocs;
  void fixup_reloc(uint32_t offset) override { relocs.push_back(offset); }
  void fixup_import(int kind, uint32_t offset) override { imports.push_back({kind, offset}); }
  void add_reloc(uint32_t offset, Symbol* symbol, bool) override { symbol_relocs.push_back({offset, symbol}); }
};

// Encodes one instruction in pass 3 at image offset `at`; returns its bytes.
inline std::vector<uint8_t> encode(Instr* instr, int at = 0x1000, asm386::FixupSink* sink = nullptr) {
  // g_asm is shared by all calls, so the position must go back to 0 and the sink be replaced each
  // time; otherwise fixups could reach an earlier caller's sink. The new sink stays installed
  // after the return.
  auto& st = asm386::g_asm;
  st.location_counter = at;
  st.pass = 3;
  st.position = 0;
  st.sink = sink;
  // One x86 instruction has at most 15 bytes, so 16 are enough; push of a byte register, which
  // becomes two instructions, takes 5.
  st.buffer.assign(16, 0);
  asm386::asm_instr(instr);
  return std::vector<uint8_t>(st.buffer.begin(), st.buffer.begin() + st.position);
}

inline std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
    out += b;
  }
  return out;
}

using namespace x86;

// A cross product of instructions over the encoder's forms, each with its
// text in the processor manual's syntax (objdump -M intel).
struct Shape {
  // make and text must be called with the same width, or the expected text names another operand
  // size than the instruction has.
  std::function<Opnd(int bits)> make;
  std::function<std::string(int bits)> text;
};

inline const char* ptr(int bits) { return bits == 8 ? "BYTE PTR " : bits == 16 ? "WORD PTR " : "DWORD PTR "; }

inline std::vector<Shape> memory_shapes() {
  auto m = [](int base, long disp, std::string body) {
    return Shape{[=](int bits) { return mem(base, disp, bits); },
                 [=](int bits) { return std::string(ptr(bits)) + body; }};
  };
  // These include the special cases of address encoding: ebp without a displacement still needs a
  // zero one, listed as [ebp+0x0]; esp as base needs an additional byte; no base at all gives an
  // absolute address, listed with ds:.
  std::vector<Shape> shapes = {
      m(kEbp, 8, "[ebp+0x8]"),     m(kEbp, 0, "[ebp+0x0]"),  m(kEsp, 8, "[esp+0x8]"),
      m(kEsp, 0, "[esp]"),         m(kEax, 16, "[eax+0x10]"), m(kEbx, -4, "[ebx-0x4]"),
      m(kEcx, 0, "[ecx]"),         m(kEdi, 15, "[edi+0xf]"),  m(kNoReg, 0x2000, "ds:0x2000"),
  };
  shapes.push_back({[](int bits) { return index_mem(kEdx, 4, 0x10, bits); },
                    [](int bits) { return std::string(ptr(bits)) + "[edx*4+0x10]"; }});
  return shapes;
}

// index runs from 0 to 7 and is not checked. The first four entries are the a, c, d and b
// registers in each width; the 16-bit row leaves out bp and sp and repeats cx and dx in places 6
// and 7.
inline int reg_of(int index, int bits) {
  static const int r8[] = {kAl, kCl, kDl, kBl, kAh, kCh, kDh, kBh};
  static const int r16[] = {kAx, kCx, kDx, kBx, kSi, kDi, kCx, kDx};
  static const int r32[] = {kEax, kEcx, kEdx, kEbx, kEsi, kEdi, kEbp, kEsp};
  return bits == 8 ? r8[index] : bits == 16 ? r16[index] : r32[index];
}

struct Generated {
  Instr* instr;
  std::string text;
};

inline std::string to_hex(long v) {
  char b[32];
  // The mask cuts the value to 32 bits, so -4 gives 0xfffffffc even where long has 64 bits.
  snprintf(b, sizeof b, "0x%lx", v & 0xFFFFFFFFL);
  return b;
}

inline std::vector<Generated> cross_product() {
  std::vector<Generated> out;
  auto rname = [](int r) { return std::string(kRegisters[r].name); };
  struct Alu { int op; const char* name; };
  const Alu alus[] = {{kAdd, "add"}, {kOr, "or"},   {kAdc, "adc"}, {kSbb, "sbb"}, {kAnd, "and"},
                      {kSub, "sub"}, {kXor, "xor"}, {kCmp, "cmp"}, {kMov, "mov"}};
  // The operand layout depends on the opcode: cmp has two sources and no destination, mov has one
  // source, and the others name f both as destination and as first source, as the two-operand x86
  // forms require.
  auto make2 = [](int op, Opnd f, Opnd s) -> Instr* {
    if (op == kCmp) return new_instr_alm(op, f, s);
    if (op == kMov) return new_instr_alm(f, op, s);
    return new_instr_alm(f, op, f, s);
  };
  for (int bits : {8, 16, 32}) {
    for (const Alu& a : alus) {
      for (int i = 0; i < 4; ++i) {
        // The second register is the next of the first four, wrapping at the end: eax,ecx up to
        // ebx,eax, so the two always differ.
        int r1 = reg_of(i, bits), r2 = reg_of((i + 1) % 4, bits);
        out.push_back({make2(a.op, reg(r1), reg(r2)), std::string(a.name) + " " + rname(r1) + "," + rname(r2)});
        // The remainder keeps the immediate clear of the sign bit, so it prints as a plain
        // positive number: 1000 % 128 = 104 gives 0x68 for 8 bits, while 16 bits keep 0x3e8.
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
  // The loop above gave neg and not no destination; with a destination equal to the source the
  // same text is expected.
  for (int op : {kNeg, kNot}) {
    const char* name = op == kNeg ? "neg" : "not";
    out.push_back({new_instr_alm(reg(kEbx), op, reg(kEbx)), std::string(name) + " ebx"});
    out.push_back({new_instr_alm(mem(kEbp, 8), op, mem(kEbp, 8)), std::string(name) + " DWORD PTR [ebp+0x8]"});
  }
  for (int op : {kDiv, kIdiv}) {
    const char* name = op == kDiv ? "div" : "idiv";
    for (int r : {kEcx, kEbx, kEsi}) {
      Instr* i = new_instr_alm(reg(kEax), op, reg(kEax), reg(r));
      // edx, the upper half of the dividend, is an extra source the encoder must pass over: the
      // text names the divisor alone.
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
      // Entry 3 is bl, bx or ebx, which leaves cl free for the count.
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
  // A mov between widths is expected to change form: a byte source is zero-extended into eax, and
  // a 32-bit source is cut to its low word, dx.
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
    // text(32) begins with the ten characters of "DWORD PTR "; cutting them leaves the bare
    // address, so the control-word forms can put WORD PTR before it.
    std::string body = m.text(32).substr(10);
    out.push_back({new_instr_alm(reg(kSt0), kFld, m.make(32)), "fld DWORD PTR " + body});
    out.push_back({new_instr_alm(m.make(32), kFstp, reg(kSt0)), "fstp DWORD PTR " + body});
    out.push_back({new_instr_alm(reg(kSt0), kFild, m.make(32)), "fild DWORD PTR " + body});
    out.push_back({new_instr_alm(m.make(32), 235, reg(kSt0)), "fistp DWORD PTR " + body});
    // An fwait in front of this form can be listed as a line of its own; the comparing test then
    // takes the line one byte further on.
    out.push_back({new_instr_alm(m.make(16), kFstcw), "fstcw WORD PTR " + body});
    out.push_back({new_instr_alm(287, m.make(16)), "fldcw WORD PTR " + body});
  }
  // Both operands are implied by the encoding, so the text is the bare mnemonic although the
  // instruction carries them.
  out.push_back({new_instr_alm(reg(kSt0), 246, reg(kSt0), reg(kSt0 + 1)), "fcompp"});
  out.push_back({new_instr_alm(reg(kSt0), 243, reg(kSt0)), "fchs"});
  out.push_back({new_instr_alm(reg(kSt0), 240, reg(kSt0)), "fabs"});
  out.push_back({new_instr_alm(reg(kSt0), 229), "fldz"});
  out.push_back({new_instr_alm(reg(kSt0), 223), "fld1"});
  return out;
}

}  // namespace enc_test
