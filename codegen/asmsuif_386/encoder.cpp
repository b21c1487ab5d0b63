/*
 * Turns one machine instruction at a time into x86 bytes at the current position of the shared
 * g_asm buffer. asm_instr picks one of four encoders by opcode range; the table-driven ones choose
 * a form from the operand kinds, and all four send r/m operands through asm_mod_r_m32.
 * asm_procedure_code runs the encoders in three passes over the same buffer, and several of them
 * depend on that. Jumps choose their size in pass 2 and read it back from the buffer in pass 3,
 * while the frame size and the resume header are read from prologue bytes already written. Code
 * whose bytes or size depend on the pass must call mark_varies, or its pass-1 result is reused.
 */
#include "asmsuif_386/encoder.h"
#include "asmsuif_386/procedure.h"

#include <cstring>

#include "kernel_abi.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "x86/opcodes.h"
#include "x86/operand_width.h"
#include "x86/registers.h"

static const char* assert_source = "codegen/asmsuif_386";

namespace asm386 {
namespace {

using namespace x86;

// One encoding: optional first byte, opcode byte and ModR/M mode.
constexpr int kModeNone = 0;   // no ModR/M byte
constexpr int kModeReg = 1;    // "/r"
constexpr int kModePlusR = 2;  // "+r": register number added to the opcode byte
// The 0x10 offset keeps digits apart from the three plain modes, so digit(0) is not mistaken for
// kModeNone. Callers test for mode > kModePlusR and recover the digit with mode & 15: digit(7) is
// 0x17 and gives back 7.
inline int digit(int d) { return 0x10 + d; }  // "/d"

// A default-constructed entry has present == false, which marks a form the instruction does not
// have. A first of 0 means there is no leading byte. Opcode bytes are those of the 32-bit form
// where the instruction has several widths.
struct Encoding {
  bool present = false;
  int first = 0;
  int opcode = 0;
  int mode = kModeNone;
};

// The names give the role of the first operand and then the second: kFormRegRm puts the
// destination in the ModR/M reg field, kFormRmReg puts it in r/m. kFormRmImm8 differs from
// kFormRmImm in that its immediate is a single byte whatever the operand width.
enum Form { kFormNone, kFormOne, kFormAccImm, kFormRegRm, kFormRmReg, kFormRmImm, kFormRmImm8, kFormCount };

struct CompEntry {
  Encoding forms[kFormCount];
};

Encoding enc(int first, int opcode, int mode) { return Encoding{true, first, opcode, mode}; }

// The two-operand class, indexed by opcode.
const CompEntry* comp_table() {
  // Filled on the first call and shared afterwards. Slots that are not set keep present == false,
  // and asm_comp1_instr reports those with a claim instead of emitting bytes.
  static CompEntry table[kOpcodeCount];
  static bool built = false;
  if (built) return table;
  built = true;
  auto set = [](int op, Form form, Encoding e) { table[op].forms[form] = e; };
  // Gives one encoding to every operand form, for instructions whose operands are implicit:
  // whatever operands the instruction carries, the lookup finds the same bytes.
  auto every = [&](int op, Encoding e, bool with_acc) {
    for (int f = 0; f < kFormCount; ++f)
      if (with_acc || f != kFormAccImm) set(op, Form(f), e);
  };
  set(18, kFormRegRm, enc(0, 0xC5, kModeReg));   // lds
  set(19, kFormRegRm, enc(0, 0x8D, kModeReg));   // lea
  set(20, kFormRegRm, enc(0, 0xC4, kModeReg));   // les
  set(21, kFormRegRm, enc(0x0F, 0xB4, kModeReg));
  set(22, kFormRegRm, enc(0x0F, 0xB5, kModeReg));
  set(23, kFormRegRm, enc(0x0F, 0xB2, kModeReg));
  set(kMov, kFormRegRm, enc(0, 0x8B, kModeReg));
  set(kMov, kFormRmReg, enc(0, 0x89, kModeReg));
  set(kMov, kFormRmImm, enc(0, 0xC7, digit(0)));
  set(kMovsx, kFormRegRm, enc(0x0F, 0xBE, kModeReg));
  set(kMovzx, kFormRegRm, enc(0x0F, 0xB6, kModeReg));
  // Second opcode bytes after 0F, in opcode order from kSetFirst. Repeated values are synonyms for
  // one condition. The low nibble is the condition code, so entry i agrees with kJccShort[i]: 0x94
  // here and 0x74 there.
  static const int setcc[30] = {0x97, 0x93, 0x92, 0x96, 0x92, 0x94, 0x9F, 0x9D, 0x9C, 0x9E,
                                0x96, 0x92, 0x93, 0x97, 0x93, 0x95, 0x9E, 0x9C, 0x9D, 0x9F,
                                0x91, 0x9B, 0x99, 0x95, 0x90, 0x9A, 0x9A, 0x9B, 0x98, 0x94};
  for (int i = 0; i < 30; ++i) {
    set(kSetFirst + i, kFormRmReg, enc(0x0F, setcc[i], digit(0)));
    set(kSetFirst + i, kFormOne, enc(0x0F, setcc[i], digit(0)));
  }
  set(kXchg, kFormRegRm, enc(0, 0x87, kModeReg));
  set(kXchg, kFormRmReg, enc(0, 0x87, kModeReg));
  set(71, kFormNone, enc(0, 0xD7, kModeNone));
  set(71, kFormOne, enc(0, 0xD7, kModeNone));
  set(72, kFormNone, enc(0, 0xD7, kModeNone));
  set(72, kFormOne, enc(0, 0xD7, kModeNone));
  // The columns follow one pattern: with group digit d, rm_reg is 8*d+1, reg_rm is 8*d+3 and acc
  // is 8*d+5. For cmp, d is 7, giving 0x39, 0x3B and 0x3D. The digit itself goes into the reg
  // field of the immediate opcodes 0x81 and 0x83.
  struct Alu { int op, acc, reg_rm, rm_reg, digit; };
  const Alu alus[] = {{kAdc, 0x15, 0x13, 0x11, 2}, {kAdd, 0x05, 0x03, 0x01, 0}, {kAnd, 0x25, 0x23, 0x21, 4},
                      {kCmp, 0x3D, 0x3B, 0x39, 7}, {kOr, 0x0D, 0x0B, 0x09, 1},  {kSbb, 0x1D, 0x1B, 0x19, 3},
                      {kSub, 0x2D, 0x2B, 0x29, 5}, {kXor, 0x35, 0x33, 0x31, 6}};
  for (const Alu& a : alus) {
    // or, sbb and sub have no accumulator form in the table; it is never
    // chosen for them (the accumulator form needs an immediate first operand).
    if (a.op != kOr && a.op != kSbb && a.op != kSub) set(a.op, kFormAccImm, enc(0, a.acc, kModeNone));
    set(a.op, kFormRegRm, enc(0, a.reg_rm, kModeReg));
    set(a.op, kFormRmReg, enc(0, a.rm_reg, kModeReg));
    set(a.op, kFormRmImm, enc(0, 0x81, digit(a.digit)));
    set(a.op, kFormRmImm8, enc(0, 0x83, digit(a.digit)));
  }
  set(76, kFormRegRm, enc(0x0F, 0xBC, kModeReg));
  set(77, kFormRegRm, enc(0x0F, 0xBD, kModeReg));
  set(78, kFormOne, enc(0x0F, 0xC8, kModePlusR));
  // A bit index in a register has its own opcode for each operation, while an immediate index
  // shares 0F BA and tells the operations apart by digit.
  const int bt_rm_reg[4] = {0xA3, 0xBB, 0xB3, 0xAB}, bt_digit[4] = {4, 7, 6, 5};
  for (int i = 0; i < 4; ++i) {
    set(79 + i, kFormRmReg, enc(0x0F, bt_rm_reg[i], kModeReg));
    set(79 + i, kFormRmImm8, enc(0x0F, 0xBA, digit(bt_digit[i])));
  }
  every(kCbtw, enc(0, 0x98, kModeNone), true);
  every(kCltd, enc(0, 0x99, kModeNone), true);
  set(90, kFormRegRm, enc(0x0F, 0xB1, kModeReg));
  set(90, kFormRmReg, enc(0x0F, 0xB1, kModeReg));
  set(91, kFormNone, enc(0, 0x99, kModeNone));
  set(92, kFormNone, enc(0, 0x98, kModeNone));
  set(kDec, kFormOne, enc(0, 0xFF, digit(1)));
  set(kDiv, kFormOne, enc(0, 0xF7, digit(6)));
  set(kDiv, kFormRegRm, enc(0, 0xF7, digit(6)));
  set(kIdiv, kFormOne, enc(0, 0xF7, digit(7)));
  set(kIdiv, kFormRegRm, enc(0, 0xF7, digit(7)));
  set(kImul, kFormOne, enc(0, 0xF7, digit(5)));
  set(kImul, kFormRegRm, enc(0x0F, 0xAF, kModeReg));
  set(kImul, kFormRmImm, enc(0, 0x69, kModeReg));
  set(kImul, kFormRmImm8, enc(0, 0x6B, kModeReg));
  set(kInc, kFormOne, enc(0, 0xFF, digit(0)));
  set(kMul, kFormOne, enc(0, 0xF7, digit(4)));
  // These take one operand but may arrive with a destination and a source. The two-operand forms
  // therefore use the same digit encoding, and only the operand that lands in r/m is encoded.
  for (int op : {kNeg, kNot}) {
    int d = op == kNeg ? 3 : 2;
    set(op, kFormOne, enc(0, 0xF7, digit(d)));
    set(op, kFormRegRm, enc(0, 0xF7, digit(d)));
    set(op, kFormRmReg, enc(0, 0xF7, digit(d)));
  }
  // D3 shifts by cl and C1 by an immediate byte. The count register is not encoded, so it must
  // already be cl. kSal and kShl are the same operation and share digit 4.
  const int shift_ops[8] = {kRcl, kRcr, kRol, kRor, kSal, kShl, kSar, kShr};
  const int shift_digits[8] = {2, 3, 0, 1, 4, 4, 7, 5};
  for (int i = 0; i < 8; ++i) {
    set(shift_ops[i], kFormOne, enc(0, 0xD3, digit(shift_digits[i])));
    set(shift_ops[i], kFormRegRm, enc(0, 0xD3, digit(shift_digits[i])));
    set(shift_ops[i], kFormRmReg, enc(0, 0xD3, digit(shift_digits[i])));
    set(shift_ops[i], kFormRmImm8, enc(0, 0xC1, digit(shift_digits[i])));
  }
  set(kTest, kFormRmReg, enc(0, 0x85, kModeReg));
  set(kTest, kFormRmImm, enc(0, 0xF7, digit(0)));
  set(119, kFormRegRm, enc(0x0F, 0xC1, kModeReg));
  set(119, kFormRmReg, enc(0x0F, 0xC1, kModeReg));
  every(121, enc(0, 0x37, kModeNone), false);
  every(124, enc(0, 0x3F, kModeNone), false);
  // Here the leading byte is the real opcode and 0x0A is its fixed operand, the number base ten.
  every(122, enc(0xD5, 0x0A, kModeNone), false);
  every(123, enc(0xD4, 0x0A, kModeNone), false);
  set(125, kFormNone, enc(0, 0x27, kModeNone));
  set(126, kFormNone, enc(0, 0x2F, kModeNone));
  return table;
}

// String instructions: encoded without operands whatever operands the
// instruction carries (they are implicit), 16-bit ones with the 66 prefix.
struct StringOp { int opcode; int byte; bool word16; };
const StringOp kStringOps[] = {
    {kLods, 0xAD, false}, {kLodsb, 0xAC, false}, {kLodsd, 0xAD, false}, {kLodsw, 0xAD, true},
    {kMovs, 0xA5, false}, {kMovsb, 0xA4, false}, {kMovsd, 0xA5, false}, {kMovsl, 0xA5, false},
    {kMovsw, 0xA5, true}, {kStos, 0xAB, false}, {kStosb, 0xAA, false}, {kStosd, 0xAB, false},
    {kStosw, 0xAB, true}, {86, 0xA7, false},    {kCmpsb, 0xA6, false}, {kCmpsw, 0xA7, true},
    {89, 0xA7, false},    {111, 0xAF, false},   {112, 0xAE, false},    {113, 0xAF, false},
    {kScasw, 0xAF, true},
};

// Returns null for anything that is not a string instruction, which sends asm_comp1_instr on to
// the operand-driven path.
const StringOp* string_op(int opcode) {
  for (const StringOp& s : kStringOps)
    if (s.opcode == opcode) return &s;
  return nullptr;
}

int hw(int reg) { return kRegisters[reg].hw_number; }

// The range test relies on the opcodes from kRcl to kSar being numbered together; kShl and kShr
// are tested by name in addition.
bool is_shift(int opcode) {
  return (opcode >= kRcl && opcode <= kSar) || opcode == kShl || opcode == kShr;
}

long immed_value(Opnd opnd) { return static_cast<long>(get_immed_c_int(opnd)); }

// Keeps the low bits that fit the width, so -1 becomes FF at 8 bits and FF FF at 16. A width other
// than 8 or 16 writes four bytes.
void emit_immediate(long value, int width) {
  if (width == 8)
    emit_byte(static_cast<int>(value & 0xFF));
  else if (width == 16)
    emit_word16(static_cast<int>(value & 0xFFFF));
  else
    emit_word32(static_cast<uint32_t>(value));
}

// The repeat marker of a string instruction: an "instr_opcode_exts" note
// listing prefix numbers.
void emit_prefixes(Instr* instr) {
  auto* exts = dynamic_cast<ListNote<long>*>(get_note(instr, k_instr_opcode_exts));
  // A missing note, or one of another type, makes the cast yield null and means there are no
  // prefixes.
  if (!exts) return;
  for (long prefix : exts->values()) {
    switch (prefix) {
      case kPrefixLock: emit_byte(0xF0); break;
      // The spellings rep, repe and repz share one byte, F3; which meaning applies depends on the
      // string instruction that follows.
      case kPrefixRep: case kPrefixRepe: case kPrefixRepz: emit_byte(0xF3); break;
      case kPrefixRepne: case kPrefixRepnz: emit_byte(0xF2); break;
      default: claim(false, "unknown opcode extension %ld", prefix);
    }
  }
}

Opnd src_or_null(Instr* instr, int n) { return n < srcs_size(instr) ? get_src(instr, n) : Opnd(); }
Opnd dst_or_null(Instr* instr, int n) { return n < dsts_size(instr) ? get_dst(instr, n) : Opnd(); }

// Address symbol operand of a memory reference: the import binding or the
// symbol's own address, with its fixup.
void emit_symbol_address(Symbol* symbol, long displacement) {
  // An import has no address here, so only the displacement is written and the import fixup marks
  // the word to be completed.
  int kind = get_import_sym(symbol);
  if (kind >= 0) {
    record_fixup_import(kind, here());
    emit_word32(static_cast<uint32_t>(displacement));
    return;
  }
  // The fixup has to be recorded before the word is emitted, because here() must still be the
  // position of that word.
  record_fixup_reloc(here());
  // In pass 1 a symbol may not have an address yet, and 0 stands in for it. The word takes four
  // bytes either way, so the pass-1 size stays valid.
  long address = g_asm.pass == 1 && !has_asm_addr(symbol) ? 0 : get_asm_addr(symbol);
  emit_word32(static_cast<uint32_t>(address + displacement));
}

// Gives the two-bit SIB scale, the base-two logarithm of the factor: 4 becomes 2. Only 2, 4 and 8
// are accepted; an operand without scaling has to use one of the unscaled address kinds.
int scale_bits(Opnd scale) {
  int value = is_immed_integer(scale) ? get_immed_c_int(scale) : 0;
  switch (value) {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: claim(false, "asm_mod_r_m32 : unexpected scale %d", value);
  }
  return 0;
}

int base_register(Opnd base) { return is_null(base) ? kNoReg : get_reg(base); }

}  // namespace

// The result doubles as the ModR/M mod value: 0 when nothing was written, 1 for a one-byte and 2
// for a four-byte displacement. Call it at the point where the displacement belongs, after any SIB
// byte.
int asm_disp(Opnd disp) {
  if (is_null(disp)) return 0;
  if (is_immed_integer(disp)) {
    long v = immed_value(disp);
    if (v == 0) return 0;
    // Only 1 to 15 use the byte form. A displacement of 8 becomes 08 with mod 1, while -4 becomes
    // FC FF FF FF with mod 2.
    if (v >= 1 && v <= 15) {
      emit_byte(static_cast<int>(v));
      return 1;
    }
    emit_word32(static_cast<uint32_t>(v));
    return 2;
  }
  if (is_addr_sym(disp)) {
    emit_symbol_address(get_sym(disp), 0);
    return 2;
  }
  claim(false, "asm_disp : unexpected displacement");
  return 0;
}

// The ModR/M byte comes first but its mod is known only once the displacement has been written, so
// a zero holds its place and is patched at the end. For [ebp+8] with reg_field 0, the displacement
// byte 08 gives mod 1, rm is 5, and the patched byte is 0x45.
void asm_mod_r_m32(Opnd opnd, int reg_field) {
  int at = g_asm.position;
  emit_byte(0);
  int mod = 0, rm = 0;
  if (is_hard_reg(opnd)) {
    mod = 3;
    rm = hw(get_reg(opnd));
  } else if (is_var(opnd)) {
    // With mod 0, rm 5 does not mean ebp but a bare 32-bit address, which is why four bytes must
    // follow.
    rm = 5;
    emit_symbol_address(get_var(opnd), 0);
  } else if (is_addr_sym(opnd)) {
    rm = 5;
    emit_symbol_address(get_sym(opnd), 0);
  } else if (is_addr_exp(opnd)) {
    switch (get_kind(opnd)) {
      case opnd_base_disp: {
        BaseDispOpnd view(opnd);
        int base = base_register(view.get_base());
        // Without a base register the displacement is the whole address, so it is written as four
        // bytes even when it is zero or absent; asm_disp would shorten it.
        if (base == kNoReg) {
          rm = 5;
          Opnd disp = view.get_disp();
          if (is_addr_sym(disp))
            emit_symbol_address(get_sym(disp), 0);
          else
            emit_word32(is_null(disp) ? 0 : static_cast<uint32_t>(immed_value(disp)));
          break;
        }
        rm = hw(base);
        // The hardware number of esp in rm announces a SIB byte, so esp as a base needs one: 0x24
        // says no index, base esp.
        if (base == kEsp) emit_byte(0x24);
        mod = asm_disp(view.get_disp());
        // ebp with mod 0 would be read as a bare 32-bit address. An explicit zero byte with mod 1
        // expresses [ebp] instead.
        if (base == kEbp && mod == 0) {
          emit_byte(0);
          mod = 1;
        }
        break;
      }
      case opnd_index_scale_disp: {
        IndexScaleDispOpnd view(opnd);
        rm = 4;
        // rm 4 announces this SIB byte, and base 5 with mod 0 means no base but a four-byte
        // displacement, so those four bytes are written even for zero. Index ecx with scale 4
        // gives 2<<6 | 1<<3 | 5 = 0x8D.
        emit_byte(scale_bits(view.get_scale()) << 6 | hw(get_reg(view.get_index())) << 3 | 5);
        Opnd disp = view.get_disp();
        if (is_addr_sym(disp))
          emit_symbol_address(get_sym(disp), 0);
        else
          emit_word32(is_null(disp) ? 0 : static_cast<uint32_t>(immed_value(disp)));
        break;
      }
      case opnd_base_index_disp:
      case opnd_base_index_scale_disp: {
        bool scaled = get_kind(opnd) == opnd_base_index_scale_disp;
        // The operand's sources are base, index, an optional scale and then the displacement, so
        // the displacement moves from position 2 to 3 when a scale is present. The index must not
        // be esp, whose number in the index field means no index.
        Opnd base = get_src(opnd, 0), index = get_src(opnd, 1);
        Opnd disp = get_src(opnd, scaled ? 3 : 2);
        int bits = scaled ? scale_bits(get_src(opnd, 2)) : 0;
        int base_reg = get_reg(base);
        rm = 4;
        emit_byte(bits << 6 | hw(get_reg(index)) << 3 | hw(base_reg));
        mod = asm_disp(disp);
        // The ebp exception applies to the SIB base as well: with mod 0 it would mean that there
        // is no base register.
        if (base_reg == kEbp && mod == 0) {
          emit_byte(0);
          mod = 1;
        }
        break;
      }
      case opnd_sym_disp: {
        // A symbol plus a constant offset that frame finalisation did not
        // turn into a frame reference: the symbol's address plus the offset.
        SymDispOpnd view(opnd);
        rm = 5;
        Opnd disp = view.get_disp();
        emit_symbol_address(get_sym(view.get_sym_addr()), is_null(disp) ? 0 : immed_value(disp));
        break;
      }
      default:
        claim(false, "asm_mod_r_m32 : unexpected address expression");
    }
  } else {
    claim(false, "asm_mod_r_m32 : unexpected operand");
  }
  patch_byte(at, mod << 6 | (reg_field & 7) << 3 | rm);
}

// Sorts the operands into two roles, picks a table form from their kinds, then emits in the order
// x86 requires: 66 prefix, first byte, opcode, ModR/M with its displacement, immediate. Adding 5
// to eax picks kFormRmImm8 and gives 83 C0 05. String instructions leave early and never reach the
// table.
void asm_comp1_instr(int opcode, Instr* instr) {
  if (const StringOp* s = string_op(opcode)) {
    emit_prefixes(instr);
    if (s->word16) emit_byte(0x66);
    emit_byte(s->byte);
    return;
  }
  // Operand roles: F and S. The divides take them from their sources
  // (eax, divisor), like cmp and test.
  bool from_sources = opcode == kCmp || opcode == kTest || opcode == kIdiv || opcode == kDiv;
  Opnd f = from_sources ? src_or_null(instr, 0) : dst_or_null(instr, 0);
  // Outside the source-only opcodes the last source is taken, since in a two-address instruction
  // an earlier source repeats the destination.
  Opnd s = from_sources ? src_or_null(instr, 1) : (srcs_size(instr) > 0 ? get_src(instr, srcs_size(instr) - 1) : Opnd());
  if (is_null(f) && !is_null(s) && from_sources) std::swap(f, s);

  // Opcode adjustment.
  if ((opcode == kMovsx || opcode == kMovzx) && !is_null(f) && operand_width(f) == 8) opcode = kMov;
  // A plain mov has one width for both sides, so a narrower source register needs zero extension.
  // Moving cl to eax becomes 0F B6 C1.
  if (opcode == kMov && !is_null(f) && !is_null(s) && is_hard_reg(f) && is_hard_reg(s) && operand_width(s) < operand_width(f))
    opcode = kMovzx;

  // The lookup has to follow the opcode adjustments above, because mov and movzx have different
  // forms available.
  const CompEntry& entry = comp_table()[opcode];
  Form form;
  Opnd rm, reg, imm;
  int width = 32;
  bool has_imm = false;
  // With at most one operand it does not matter which role it took. With none, the width stays 32,
  // so neither the prefix nor the byte opcode is used.
  if (is_null(f) || is_null(s)) {
    rm = is_null(f) ? s : f;
    form = is_null(rm) ? kFormNone : kFormOne;
    if (!is_null(rm)) width = operand_width(rm);
  } else if (is_reg(s) && is_immed_integer(f)) {
    imm = f;
    has_imm = true;
    int r = get_reg(s);
    width = operand_width(s);
    // The accumulator form has no ModR/M byte, so rm stays null. Comparing eax with 100 gives 3D
    // 64 00 00 00.
    if ((r == kAl || r == kAx || r == kEax) && entry.forms[kFormAccImm].present) {
      form = kFormAccImm;
    } else {
      rm = s;
      long v = immed_value(f);
      // The processor sign-extends a one-byte immediate. Only 0 to 15 at 32 bits take the short
      // form; other values are written at the full operand width.
      form = v >= 0 && v <= 15 && width == 32 && entry.forms[kFormRmImm8].present ? kFormRmImm8 : kFormRmImm;
    }
  } else if (is_reg(s) && !is_immed(f)) {
    // When both forms exist, as for a mov between two registers, the one with the destination in
    // r/m is used. Instructions that have only the load form, such as movzx, go the other way.
    if (entry.forms[kFormRmReg].present) {
      form = kFormRmReg;
      rm = f;
      reg = s;
    } else {
      form = kFormRegRm;
      reg = f;
      rm = s;
    }
    // The register operand of a shift is the byte-sized count. Taking the width from it would
    // select the byte opcode for a 32-bit value, so the shifted operand decides.
    if (is_shift(opcode))
      width = operand_width(rm);
    else if (opcode == kMovsx || opcode == kMovzx)
      width = 32;
    else
      width = operand_width(reg);
  } else if (is_immed_integer(s)) {
    rm = f;
    imm = s;
    has_imm = true;
    width = operand_width(f);
    long v = immed_value(s);
    // A shift count is one byte at every operand width, so the 0 to 15 limit does not apply here.
    if (is_shift(opcode))
      form = kFormRmImm8;
    else
      form = v >= 0 && v <= 15 && width == 32 && entry.forms[kFormRmImm8].present ? kFormRmImm8 : kFormRmImm;
    if (opcode == kImul) reg = src_or_null(instr, 0);
  } else {
    form = kFormRegRm;
    reg = f;
    rm = s;
    width = operand_width(f);
  }

  // The chosen form may be one the instruction lacks; the present flag catches that before any
  // byte is emitted.
  Encoding e = entry.forms[form];
  if (!e.present) claim(false, "asm_comp1_instr : unknown instruction %d(+%d)", opcode, opcode - 18);

  // A register move from a wider register reads the low part of the source.
  if (opcode == kMov && is_hard_reg(f) && is_hard_reg(s) && operand_width(s) > operand_width(f)) width = operand_width(f);

  int op_byte = e.opcode;
  // The setcc instructions operate on a byte with the opcode as listed, so the width must not
  // change it.
  bool is_setcc = opcode >= kSetFirst && opcode <= kSetLast;
  if (opcode == kMovsx || opcode == kMovzx) {
    // A 16-bit source takes the word forms 0F BF and 0F B7.
    if (!is_null(rm) && operand_width(rm) == 16) op_byte += 1;
  } else if (!is_setcc) {
    // The tables hold 32-bit opcodes. A 16-bit operand reuses them behind a 66 prefix, and the
    // byte form lies one below: storing a register is 89 at 32 bits and 88 at 8. The prefix must
    // come before a leading 0F.
    if (width == 16) emit_byte(0x66);
    if (width == 8) op_byte -= 1;
  }
  if (e.first) emit_byte(e.first);
  emit_byte(op_byte);
  if (e.mode == kModeReg) {
    // Single-operand use of a /r encoding has no register operand, and its reg field is then 0.
    asm_mod_r_m32(rm, is_null(reg) ? 0 : hw(get_reg(reg)));
  } else if (e.mode == kModePlusR) {
    // The opcode byte is already in the buffer and is rewritten with the register number added: 0F
    // C8 for ecx becomes 0F C9.
    patch_byte(g_asm.position - 1, op_byte + hw(get_reg(rm)));
  } else if (e.mode != kModeNone) {
    asm_mod_r_m32(rm, e.mode & 15);
  }
  if (has_imm) {
    long v = immed_value(imm);
    emit_immediate(v, form == kFormRmImm8 ? 8 : width);
  }
}

namespace {

// Short and near opcode bytes of the conditional jumps 127..156 and the
// short opcode of the loop-type jumps 157..162.
const int kJccShort[30] = {0x77, 0x73, 0x72, 0x76, 0x72, 0x74, 0x7F, 0x7D, 0x7C, 0x7E,
                           0x76, 0x72, 0x73, 0x77, 0x73, 0x75, 0x7E, 0x7C, 0x7D, 0x7F,
                           0x71, 0x7B, 0x79, 0x75, 0x70, 0x7A, 0x7A, 0x7B, 0x78, 0x74};
const int kLoopShort[6] = {0xE3, 0xE2, 0xE1, 0xE0, 0xE0, 0xE1};

bool fits_short(long distance) { return distance >= -128 && distance <= 127; }

// Emits a two-byte short jump, a five-byte near jmp or a six-byte near conditional jump. The form
// is fixed in pass 2 and must stay the same in pass 3, because label addresses were laid out from
// it. Distances count from the end of the jump, hence the 2, 5 and 6 that are subtracted.
void emit_jump(int opcode, Symbol* target) {
  bool loop = is_loop_jump(opcode);
  bool conditional = opcode != kJmp;
  int short_byte = opcode == kJmp ? 0xEB : loop ? kLoopShort[opcode - kJecxz] : kJccShort[opcode - kJa];
  // Both bits are needed: the size may shrink in pass 2, and the final distance is known only in
  // pass 3. Without them asm_procedure_code would keep the pass-1 bytes.
  mark_varies(kVariesSize | kVariesBytes);
  int start = here();
  // In pass 1 a forward label has no address yet; the distance is not used.
  long t = g_asm.pass == 1 && !has_asm_addr(target) ? start : get_asm_addr(target);
  bool use_short;
  switch (g_asm.pass) {
    case 1:
      // Pass 1 sizes every jump at its largest so that estimates are upper
      // bounds for everything after it.
      use_short = loop;
      break;
    case 2:
      // A forward label still has its pass-1 address, so it is measured from this jump's own
      // pass-1 address; that distance is an upper bound. With the jump at 100, a label at 229
      // gives 127 and goes short, and one at 230 gives 128 and goes near. A backward label already
      // has its final address and is measured from start.
      if (t > start)
        use_short = loop || t - g_asm.pass1_estimate - 2 < 128;
      else
        use_short = loop || t - start - 2 >= -128;
      break;
    default: {
      // Pass 2 left its bytes at this same position, so the first one tells which form it chose.
      // This needs the buffer to survive between passes and every earlier instruction to keep its
      // pass-2 size.
      int first = g_asm.buffer[g_asm.position];
      use_short = conditional ? first != 0x0F : first == 0xEB;
      if (loop) use_short = true;
      break;
    }
  }
  if (use_short) {
    long distance = t - start - 2;
    // Checked in pass 3 only, since earlier distances may rest on estimated addresses. Loop-type
    // jumps have no near form, so one with a distant target ends up here.
    if (g_asm.pass == 3) claim(fits_short(distance), "short jump out of reach (%ld)", distance);
    emit_byte(short_byte);
    emit_byte(static_cast<int>(distance & 0xFF));
  } else if (conditional) {
    emit_byte(0x0F);
    // The near opcode is 0F followed by the short opcode plus 0x10: 74 becomes 0F 84.
    emit_byte(short_byte + 0x10);
    emit_word32(static_cast<uint32_t>(t - start - 6));
  } else {
    emit_byte(0xE9);
    emit_word32(static_cast<uint32_t>(t - start - 5));
  }
}

// Writes two moves to absolute addresses: 89 25 stores esp in the saved stack pointer, C7 05
// stores the frame size as an immediate. The zero words are the two addresses, to be completed
// through the import fixups recorded just before each of them.
void emit_save_frame() {
  emit_byte(0x89);
  emit_byte(0x25);
  record_fixup_import(kernel_abi::kImportSavedStackPointer, here());
  emit_word32(0);
  emit_byte(0xC7);
  emit_byte(0x05);
  record_fixup_import(kernel_abi::kImportFrameSize, here());
  emit_word32(0);
  emit_word32(static_cast<uint32_t>(asm_frame_size()));
}

}  // namespace

// Repeats the first bytes of the procedure, up to the end of its header, at the current position.
// Pass 1 uses the estimated length, later passes the one measured in pass 2.
void emit_resume_header() {
  int size = g_asm.pass == 1 ? g_asm.resume_header_estimate : g_asm.resume_header_size;
  mark_varies(kVariesSize | kVariesBytes);
  if (size <= 0) return;
  // The bytes are copied out first because emit_bytes writes into the same buffer they come from.
  std::vector<uint8_t> header(g_asm.buffer.begin(), g_asm.buffer.begin() + size);
  emit_bytes(header.data(), size);
  // Fixups belong to positions, so the copy needs its own. They are located by counting back from
  // the end, which requires the frame-saving sequence to be the last thing in the header. A
  // shorter header cannot contain that sequence and gets none.
  if (size >= static_cast<int>(kernel_abi::kSaveFrameSize)) {
    record_fixup_import(kernel_abi::kImportSavedStackPointer, here() - kernel_abi::kSaveFrameSpFromEnd);
    record_fixup_import(kernel_abi::kImportFrameSize, here() - kernel_abi::kSaveFrameSizeFromEnd);
  }
}

// Prefers the recorded size and uses the prologue to confirm it, or to supply it when the recorded
// size is negative. The prologue must already be in the buffer when this is called.
int asm_frame_size() {
  // Read from the prologue's bytes as this pass wrote them.
  mark_varies(kVariesBytes);
  const std::vector<uint8_t>& b = g_asm.buffer;
  int from_prologue = -1;
  // After three bytes that set up ebp, 83 EC is a sub from esp with a byte immediate and 81 EC one
  // with a four-byte immediate, lowest byte first: 81 EC 00 01 00 00 reserves 256 bytes. If
  // neither matches, from_prologue stays -1.
  if (b.size() >= 9 && b[3] == 0x83 && b[4] == 0xEC) from_prologue = b[5];
  if (b.size() >= 9 && b[3] == 0x81 && b[4] == 0xEC) from_prologue = b[5] | b[6] << 8 | b[7] << 16 | b[8] << 24;
  if (g_asm.frame_size >= 0) {
    // The size frame finalisation recorded; a prologue that reserves a
    // frame must reserve that much. Without a frame the byte after
    // "mov ebp, esp" may be any instruction, even a "sub esp".
    claim(g_asm.frame_size == 0 || from_prologue == g_asm.frame_size, "Failed to extract framesize.");
    return g_asm.frame_size;
  }
  if (from_prologue >= 0) return from_prologue;
  // Without a sub, a frame of zero is accepted only when the header is just the three setup bytes
  // or the next instruction pushes a register (50 to 57).
  claim(g_asm.resume_header_size == 3 || (b.size() > 3 && b[3] >= 0x50 && b[3] <= 0x57),
        "Failed to extract framesize.");
  return 0;
}

void asm_instr_call(int opcode, Instr* instr) {
  Symbol* target = is_cti(instr) ? get_target(instr) : nullptr;
  if (opcode == kCall) {
    // A call without a target symbol goes through a register or memory operand, encoded as FF /2.
    if (!target) {
      emit_byte(0xFF);
      asm_mod_r_m32(src_or_null(instr, 0), 2);
      return;
    }
    const char* name = target->get_name().c_str();
    // Three callee names are not real calls. They stand for sequences that are written inline in
    // place of the call.
    if (strcmp(name, "_save_frame_instr") == 0) {
      emit_save_frame();
    } else if (strcmp(name, "_select_int") == 0) {
      emit_bytes(kernel_abi::kSelectIntSequence, sizeof kernel_abi::kSelectIntSequence);
    } else if (strcmp(name, "_resume_instr") == 0) {
      emit_resume_header();
    } else {
      emit_byte(0xE8);
      // The call distance is written as zero and filled in later, through an import fixup for
      // kernel entries and a relocation for other targets.
      int kind = get_import_sym(target);
      if (kind >= 0)
        record_fixup_import(kind, here());
      else
        record_reloc(here(), target, false);
      emit_word32(0);
    }
    return;
  }
  if (!target) {
    // Only an unconditional jump can go through an operand (FF /4); conditional and loop-type
    // jumps need a label.
    claim(opcode == kJmp, "asm_instr_call : jump without a target %d", opcode);
    emit_byte(0xFF);
    asm_mod_r_m32(src_or_null(instr, 0), 4);
    return;
  }
  emit_jump(opcode, target);
}

void asm_stack_instr(int opcode, Instr* instr) {
  // No-operand instructions by their one-byte encodings.
  struct Simple { int opcode, byte; };
  static const Simple simple[] = {
      {kClc, 0xF8}, {kCld, 0xFC}, {167, 0xFA}, {169, 0xF5}, {170, 0x9D}, {171, 0x9D}, {172, 0x9C},
      {173, 0x9C},  {kSahf, 0x9E}, {175, 0xF9}, {kStd, 0xFD}, {177, 0xFB}, {kLeave, 0xC9}, {193, 0x61},
      {194, 0x61},  {196, 0x60},  {197, 0x60}, {kRet, 0xC3}, {199, 0xF4}, {kNop, 0x90}, {221, 0x9B},
  };
  // Instructions without operands are settled here first, so the code below handles only push and
  // pop.
  for (const Simple& s : simple) {
    if (s.opcode == opcode) {
      emit_byte(s.byte);
      return;
    }
  }
  if (opcode == kPop) {
    Opnd d = dst_or_null(instr, 0);
    if (is_hard_reg(d)) {
      emit_byte(0x58 + hw(get_reg(d)));
    } else {
      emit_byte(0x8F);
      asm_mod_r_m32(d, 0);
    }
    return;
  }
  if (opcode == kPush) {
    Opnd s = src_or_null(instr, 0);
    if (is_hard_reg(s)) {
      int r = get_reg(s);
      // There is no push for a byte register. A zero doubleword is pushed and the register is
      // stored into its low byte, which leaves the value zero-extended on the stack; cl gives 6A
      // 00 88 0C 24.
      if (kRegisters[r].width == 8) {
        emit_byte(0x6A);
        emit_byte(0x00);
        emit_byte(0x88);
        emit_byte(0x04 | hw(r) << 3);
        emit_byte(0x24);
      } else {
        emit_byte(0x50 + hw(r));
      }
    } else if (is_addr_sym(s)) {
      // The symbol's address as the immediate (a call's argument).
      emit_byte(0x68);
      emit_symbol_address(get_sym(s), 0);
    } else if (is_immed_integer(s)) {
      long v = immed_value(s);
      // The byte form is limited to 0 to 15 as elsewhere in the encoder; -1 takes 68 and four
      // bytes.
      if (v >= 0 && v <= 15) {
        emit_byte(0x6A);
        emit_byte(static_cast<int>(v));
      } else {
        emit_byte(0x68);
        emit_word32(static_cast<uint32_t>(v));
      }
    } else {
      emit_byte(0xFF);
      asm_mod_r_m32(s, 6);
    }
    return;
  }
  claim(false, "asm_comp1_instr : unknown instruction %d", opcode);
}

namespace {

// One instruction can have up to three encodings: implicit when the top of stack is the first
// source or no operand is named, memory for a 32-bit memory operand, and sti for another stack
// register.
struct FpuEntry {
  Encoding implicit, memory, sti;
};

const FpuEntry* fpu_table() {
  static FpuEntry table[kOpcodeCount];
  static bool built = false;
  if (built) return table;
  built = true;
  auto imp = [](int op, int first, int byte, int mode) { table[op].implicit = enc(first, byte, mode); };
  // The digit shares a byte with mod and rm, so memory forms are written by asm_mod_r_m32.
  // Stack-register forms instead add the register index to the second byte.
  auto mem = [](int op, int first, int byte, int d) { table[op].memory = enc(first, byte, digit(d)); };
  auto sti = [](int op, int first, int byte) { table[op].sti = enc(first, byte, kModePlusR); };
  imp(223, 0xD9, 0xE8, 0);  // fld1
  imp(229, 0xD9, 0xEE, 0);  // fldz
  sti(230, 0xD9, 0xC8);     // fxch
  mem(233, 0, 0xDB, 0);     // fild
  mem(234, 0, 0xDB, 2);     // fist
  mem(235, 0, 0xDB, 3);     // fistp
  mem(236, 0, 0xD9, 0);     // fld
  sti(236, 0xD9, 0xC0);
  imp(237, 0xDD, 0xD0, 0);  // fst
  mem(237, 0, 0xD9, 2);
  sti(237, 0xDD, 0xD0);
  imp(238, 0xDD, 0xD8, 0);  // fstp
  mem(238, 0, 0xD9, 3);
  sti(238, 0xDD, 0xD8);
  imp(240, 0xD9, 0xE1, 0);  // fabs
  imp(241, 0xD8, 0xC0, kModePlusR);  // fadd
  sti(241, 0xDC, 0xC0);
  imp(242, 0xDE, 0xC1, 0);  // faddp
  sti(242, 0xDE, 0xC0);
  imp(243, 0xD9, 0xE0, 0);  // fchs
  imp(244, 0xD8, 0xD1, 0);  // fcom
  sti(244, 0xD8, 0xD0);
  imp(245, 0xD8, 0xD9, 0);  // fcomp
  sti(245, 0xD8, 0xD8);
  imp(246, 0xDE, 0xD9, 0);  // fcompp
  // Set directly rather than through sti(), because the two bytes are fixed and no register index
  // may be added.
  table[246].sti = enc(0xDE, 0xD9, 0);
  imp(247, 0xD9, 0xFF, 0);  // fcos
  // fsub/fsubr/fdiv/fdivr with st as destination: st := st op st(i).
  imp(248, 0xD8, 0xF0, kModePlusR);  // fdiv
  sti(248, 0xDC, 0xF0);
  imp(249, 0xDE, 0xF0, kModePlusR);  // fdivp
  sti(249, 0xDE, 0xF0);
  imp(250, 0xD8, 0xF8, kModePlusR);  // fdivr
  sti(250, 0xDC, 0xF8);
  imp(251, 0xDE, 0xF8, kModePlusR);  // fdivrp
  sti(251, 0xDE, 0xF8);
  imp(259, 0xD8, 0xC8, kModePlusR);  // fmul
  sti(259, 0xDC, 0xC8);
  imp(260, 0xDE, 0xC9, 0);  // fmulp
  sti(260, 0xDE, 0xC8);
  imp(262, 0xD9, 0xF3, 0);
  imp(263, 0xD9, 0xF8, 0);
  imp(264, 0xD9, 0xF5, 0);
  imp(265, 0xD9, 0xF2, 0);
  imp(266, 0xD9, 0xFC, 0);
  imp(267, 0xD9, 0xFD, 0);
  imp(268, 0xD9, 0xFE, 0);
  imp(269, 0xD9, 0xFB, 0);
  imp(270, 0xD9, 0xFA, 0);
  imp(271, 0xD8, 0xE0, kModePlusR);  // fsub
  sti(271, 0xDC, 0xE0);
  imp(272, 0xDE, 0xE1, 0);  // fsubp
  sti(272, 0xDE, 0xE0);
  imp(273, 0xD8, 0xE8, kModePlusR);  // fsubr
  sti(273, 0xDC, 0xE8);
  imp(274, 0xDE, 0xE9, 0);  // fsubrp
  sti(274, 0xDE, 0xE8);
  imp(275, 0xD9, 0xE4, 0);
  imp(276, 0xDD, 0xE1, 0);
  imp(277, 0xDD, 0xE9, 0);
  imp(278, 0xDA, 0xE9, 0);
  imp(279, 0xD9, 0xF4, 0);
  imp(280, 0xD9, 0xF1, 0);
  imp(281, 0xD9, 0xF9, 0);
  imp(283, 0xD9, 0xF6, 0);
  sti(284, 0xDD, 0xC0);     // ffree
  imp(285, 0xD9, 0xF7, 0);
  mem(287, 0, 0xD9, 5);     // fldcw
  imp(291, 0xD9, 0xD0, 0);
  // The leading 9B in these three entries is a wait instruction, stored in the first field so that
  // it precedes the opcode.
  mem(297, 0x9B, 0xDD, 6);  // fsave
  mem(298, 0x9B, 0xD9, 7);  // fstcw
  mem(300, 0x9B, 0xDD, 7);  // fstsw to memory; into ax below
  imp(301, 0, 0x9B, 0);     // fwait
  imp(302, 0xD9, 0xE5, 0);  // fxam
  return table;
}

// Memory forms for 16- and 64-bit operands, which the 32-bit table lacks.
Encoding wide_memory_form(int opcode, int width) {
  // Width is part of the x87 opcode, not a prefix: loading a 64-bit value is DD /0 where the
  // 32-bit load is D9 /0.
  if (width == 64) {
    switch (opcode) {
      case kFild: return enc(0, 0xDF, digit(5));
      case 235: return enc(0, 0xDF, digit(7));  // fistp
      case kFld: return enc(0, 0xDD, digit(0));
      case 237: return enc(0, 0xDD, digit(2));  // fst
      case kFstp: return enc(0, 0xDD, digit(3));
      default: break;
    }
  } else if (width == 16) {
    switch (opcode) {
      case kFild: return enc(0, 0xDF, digit(0));
      case 234: return enc(0, 0xDF, digit(2));  // fist
      case 235: return enc(0, 0xDF, digit(3));  // fistp
      default: break;
    }
  }
  // An absent result tells the caller to keep the 32-bit table entry.
  return Encoding{};
}

}  // namespace

void asm_fpu_instr(int opcode, Instr* instr) {
  Opnd s0 = src_or_null(instr, 0), s1 = src_or_null(instr, 1), d = dst_or_null(instr, 0);
  const FpuEntry& entry = fpu_table()[opcode];
  Encoding e;
  Opnd operand;
  // Register operands other than the x87 stack (eflags as the destination
  // of a compare, fpsr as the source of fstsw) take no memory form.
  auto is_memory = [](Opnd o) { return is_var(o) || is_addr(o); };
  // A memory source is preferred over a memory destination. For kFstcw the source is passed over,
  // so that the operand encoded is the destination it stores to.
  if (opcode != kFstcw && is_memory(s0)) {
    e = entry.memory;
    operand = s0;
  } else if (is_memory(d)) {
    e = entry.memory;
    operand = d;
  } else if (is_reg(s0) && get_reg(s0) != kSt0 && opcode != kFstsw) {
    e = entry.sti;
    operand = s0;
  } else {
    e = entry.implicit;
    // With st(0) as the first source, the second one supplies the register index. If neither is a
    // register, the index defaults to 0 below.
    operand = is_reg(s1) ? s1 : s0;
  }
  if (opcode == kFstsw && is_reg(d)) {
    // fstsw into a register: only ax is encodable (9B DF E0).
    emit_byte(0x9B);
    emit_byte(0xDF);
    emit_byte(0xE0);
    return;
  }
  // Modes above kModePlusR are the digit modes, which here means memory operands; only those
  // depend on operand width.
  if (e.mode > kModePlusR && !is_null(operand)) {
    Encoding wide = wide_memory_form(opcode, operand_width(operand));
    if (wide.present) e = wide;
  }
  if (!e.present) claim(false, "asm_fpu_instr : unknown instruction %d(+%d)", opcode, opcode - 223);
  if (e.first) emit_byte(e.first);
  emit_byte(e.opcode);
  if (e.mode == kModePlusR) {
    int i = is_reg(operand) ? get_reg(operand) - kSt0 : 0;
    patch_byte(g_asm.position - 1, e.opcode + i);
  } else if (e.mode != kModeNone) {
    asm_mod_r_m32(operand, e.mode & 15);
  }
}

// The dispatch relies on the numbering of the opcode classes. Opcodes below 18 produce no bytes,
// so such instructions have size zero in every pass.
void asm_instr(Instr* instr) {
  int opcode = get_instr_opcode(instr);
  if (opcode < 18) return;
  if (opcode <= 126)
    asm_comp1_instr(opcode, instr);
  else if (opcode <= kJmp)
    asm_instr_call(opcode, instr);
  else if (opcode <= 222)
    asm_stack_instr(opcode, instr);
  else
    asm_fpu_instr(opcode, instr);
}

}  // namespace asm386
