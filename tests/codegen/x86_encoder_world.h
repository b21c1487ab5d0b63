#pragma once
// Helpers for the encoder tests: typed hard-register and memory operands in
// the back-end test world, and encoding of single instructions.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../backend/be_world.h"
#include "asmsuif_386/asm_state.h"
#include "asmsuif_386/encoder.h"
#include "x86/opcodes.h"
#include "x86/registers.h"

namespace enc_test {

inline Type* int_type(int bits) {
  switch (bits) {
    case 8: return generic_types[slot_i8];
    case 16: return generic_types[slot_i16];
    case 64: return generic_types[slot_i64];
    default: return generic_types[slot_i32];
  }
}
inline Type* float_type(int bits) { return generic_types[bits == 64 ? slot_f64 : slot_f32]; }

inline Opnd reg(int r) {
  int width = x86::kRegisters[r].width;
  return make_reg_opnd(r, width == 80 ? float_type(64) : int_type(width));
}
inline Opnd imm(long v, int bits = 32) { return make_immed_int_opnd(v, int_type(bits)); }
// [base + disp] addressing `bits` of memory.
inline Opnd mem(int base, long disp, int bits = 32, Type* deref = nullptr) {
  return make_base_disp_opnd(reg(base), imm(disp), deref ? deref : int_type(bits));
}
inline Opnd index_mem(int index, int scale, long disp, int bits = 32) {
  return make_index_scale_disp_opnd(reg(index), imm(scale), imm(disp), int_type(bits));
}

// Records what pass 3 hands on.
struct Recorder : asm386::FixupSink {
  std::vector<uint32_t> relocs;
  std::vector<std::pair<int, uint32_t>> imports;
  std::vector<std::pair<uint32_t, Symbol*>> symbol_relocs;
  void fixup_reloc(uint32_t offset) override { relocs.push_back(offset); }
  void fixup_import(int kind, uint32_t offset) override { imports.push_back({kind, offset}); }
  void add_reloc(uint32_t offset, Symbol* symbol, bool) override { symbol_relocs.push_back({offset, symbol}); }
};

// Encodes one instruction in pass 3 at image offset `at`; returns its bytes.
inline std::vector<uint8_t> encode(Instr* instr, int at = 0x1000, asm386::FixupSink* sink = nullptr) {
  auto& st = asm386::g_asm;
  st.location_counter = at;
  st.pass = 3;
  st.position = 0;
  st.sink = sink;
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

}  // namespace enc_test
