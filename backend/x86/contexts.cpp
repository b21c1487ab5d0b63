/*
 * Describes the x86 target to the rest of the compiler: register tables and sets, the choice of a
 * register, tests on instructions, and opcodes by operand type. init_x86 has to run first, since
 * it fills the tables and the shared register operands that the accessors return, and registers
 * the function that creates contexts. The register sets and choice rows are built on first use and
 * then kept. choose_reg_x86 recognises two of those sets by address, so a caller must pass on the
 * pointer it was given, not a copy of the set.
 */
#include "x86/contexts.h"

#include "bvd/catalog.h"
#include "machine/instr.h"
#include "machine/opnd.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "suifvm/contexts.h"
#include "suifvm/opcodes.h"
#include "x86/code_fin.h"
#include "x86/code_gen_x86.h"
#include "x86/opcodes.h"
#include "x86/printer.h"
#include "x86/registers.h"

static const char* assert_source = "x86/contexts";

namespace x86 {
namespace {

std::vector<const char*> g_reg_names;
std::vector<int> g_reg_widths;
std::vector<NatSetDense> g_reg_parts;
// Default-constructed until init_x86 assigns them; the opnd_reg accessors return them as they are.
Opnd g_const0, g_esp, g_ebp, g_eflags;

void add_register(int number) {
  // The position in each table is the register number, so registers must be added from 0 upward
  // without gaps. The claim stops a skipped or repeated number before it shifts the entries after
  // it.
  claim(static_cast<int>(g_reg_names.size()) == number && static_cast<int>(g_reg_widths.size()) == number &&
        static_cast<int>(g_reg_parts.size()) == number);
  const RegisterInfo& info = kRegisters[number];
  g_reg_names.push_back(info.name);
  g_reg_widths.push_back(info.width);
  NatSetDense parts;
  // Negative entries name no part.
  for (int p : info.parts)
    if (p >= 0) parts.set_bit(p);
  g_reg_parts.push_back(parts);
}

// A register belongs to a class when one of its parts does.
NatSetDense class_set(const std::vector<int>& members32, bool full_only) {
  NatSetDense set;
  for (int r = 0; r < kRegisterCount; ++r) {
    for (int m : members32) {
      // With full_only just the listed 32-bit registers are members. Otherwise the narrower
      // registers that overlap them join as well, and the width limit keeps out anything wider
      // than 32 bits.
      bool member = full_only ? r == m : registers_overlap(r, m) && kRegisters[r].width <= 32;
      if (member) set.set_bit(r);
    }
  }
  return set;
}

const std::vector<int> kCallerSaved = {kEax, kEcx, kEdx};
const std::vector<int> kCalleeSaved = {kEbx, kEsi, kEdi};

// Builds each set on first request and hands out the same address from then on, which the pointer
// comparison in choose_reg_x86 depends on. The index is 0 for caller-saved, 1 for callee-saved and
// 2 for both together.
const NatSetDense* cached_set(int which, bool full_only) {
  static NatSetDense sets[3][2];
  static bool made[3][2] = {};
  if (!made[which][full_only]) {
    made[which][full_only] = true;
    if (which == 0) {
      sets[0][full_only] = class_set(kCallerSaved, full_only);
    } else if (which == 1) {
      sets[1][full_only] = class_set(kCalleeSaved, full_only);
    } else {
      sets[2][full_only] = class_set(kCallerSaved, full_only);
      sets[2][full_only] |= class_set(kCalleeSaved, full_only);
    }
  }
  return &sets[which][full_only];
}

// Fifteen rows: for caller-saved, callee-saved and any, the registers of
// 32 bits (wide use, byte use), 16 bits (wide, byte) and 8 bits.
struct ChoiceRow {
  std::vector<int> regs;
  // Index in regs where the next rotating search begins; it persists from one call to the next.
  size_t start = 0;
};

// Each class takes five consecutive rows, and choose_reg_x86 computes its row number from that
// layout, so adding or moving a row here needs the matching change there.
std::vector<ChoiceRow>& choice_rows() {
  static std::vector<ChoiceRow> rows;
  if (!rows.empty()) return rows;
  auto members = [](const std::vector<std::vector<int>>& classes, int width, bool byte_use) {
    std::vector<int> out;
    for (const auto& cls : classes) {
      for (int r = 0; r < kRegisterCount; ++r) {
        if (kRegisters[r].width != width) continue;
        bool in = false;
        for (int m : cls) in = in || (registers_overlap(r, m));
        if (!in) continue;
        // In 32-bit code esi and edi have no byte-sized form, so they and their 16-bit halves are
        // left out for values that may be used as a byte.
        if (byte_use && (widen_register(r) == kEsi || widen_register(r) == kEdi)) continue;
        out.push_back(r);
      }
    }
    return out;
  };
  // In the combined rows the caller-saved registers come first, so a search without rotation tries
  // them before the callee-saved ones.
  const std::vector<std::vector<std::vector<int>>> classes = {
      {kCallerSaved}, {kCalleeSaved}, {kCallerSaved, kCalleeSaved}};
  for (const auto& cls : classes) {
    rows.push_back({members(cls, 32, false)});
    rows.push_back({members(cls, 32, true)});
    rows.push_back({members(cls, 16, false)});
    rows.push_back({members(cls, 16, true)});
    rows.push_back({members(cls, 8, false)});
  }
  return rows;
}

// The conflict set holds register parts, not whole registers, so a candidate is refused as soon as
// one of its parts is taken. A null set means no conflicts.
bool conflicts_with(int reg, const NatSetDense* conflicts) {
  if (!conflicts) return false;
  for (int p : kRegisters[reg].parts)
    if (p >= 0 && conflicts->get_bit(p)) return true;
  return false;
}

int width_of(Opnd opnd) {
  Type* t = get_type(opnd);
  // An operand without a type counts as 32 bits wide.
  return t ? get_c_bit_size(t) : 32;
}

Opnd first_src(Instr* instr) { return srcs_size(instr) > 0 ? get_src(instr, 0) : Opnd(); }
Opnd first_dst(Instr* instr) { return dsts_size(instr) > 0 ? get_dst(instr, 0) : Opnd(); }

}  // namespace

// Picks a row, then returns its first register that passes the filter and has no conflict, or -1
// when none does. Bit 1 of flags (value 2) says the value is never used as a byte, which selects
// the rows that may hold esi and edi. For the callee-saved set, width 16 and flags 1, the row is 5
// + 2 + 1 = 8: 16-bit registers fit for byte use.
int choose_reg_x86(const NatSetDense* class_set_given, int flags, const NatSetDense* conflicts, int width, bool rotate) {
  std::vector<ChoiceRow>& rows = choice_rows();
  claim(class_set_given != nullptr);
  int base;
  const NatSetDense* filter = nullptr;
  if (class_set_given == cached_set(0, false))
    base = 0;
  else if (class_set_given == cached_set(1, false))
    base = 5;
  else {
    // Any other pool, the full_only sets included, searches the combined rows and is narrowed by
    // membership.
    base = 10;
    filter = class_set_given;
  }
  bool never_byte = (flags & 2) != 0;
  if (width == 8)
    base += 4;
  else if (width == 16)
    base += 2 + (never_byte ? 0 : 1);
  else
    base += never_byte ? 0 : 1;
  ChoiceRow& row = rows[base];
  size_t n = row.regs.size();
  size_t start = rotate ? row.start : 0;
  for (size_t k = 0; k < n; ++k) {
    // Wraps around, so every entry is tried once: with 3 registers and start 2 the order is 2, 0,
    // 1.
    size_t at = (start + k) % n;
    int candidate = row.regs[at];
    if (filter && !filter->get_bit(candidate)) continue;
    if (conflicts_with(candidate, conflicts)) continue;
    // Moves on only after a success; a failed search leaves the starting point alone.
    if (rotate) row.start = (at + 1) % n;
    return candidate;
  }
  return -1;
}

// The base destructor releases the printers and the code finaliser.
MachineContextX86::~MachineContextX86() = default;

CodeFin* MachineContextX86::target_code_fin() {
  // Created on the first call; later calls return the same object.
  if (!code_fin_) code_fin_ = new CodeFinX86();
  return code_fin_;
}

Type* MachineContextX86::type_addr() { return type_p32(); }
const std::vector<const char*>* MachineContextX86::reg_name_table() { return &g_reg_names; }
const std::vector<int>* MachineContextX86::reg_width_table() { return &g_reg_widths; }
const std::vector<NatSetDense>* MachineContextX86::reg_part_table() { return &g_reg_parts; }
const NatSetDense* MachineContextX86::reg_caller_saves(bool full_only) { return cached_set(0, full_only); }
const NatSetDense* MachineContextX86::reg_callee_saves(bool full_only) { return cached_set(1, full_only); }
const NatSetDense* MachineContextX86::reg_allocables(bool full_only) { return cached_set(2, full_only); }
int MachineContextX86::reg_maximal(int reg) { return widen_register(reg); }
// Bit 0 of flags contributes 4 and bit 1 contributes 2, so flags 1, 2 and 3 give 4, 2 and 6.
int MachineContextX86::reg_kind_from_flags(int flags) { return (flags & 1) * 4 + ((flags & 2) ? 2 : 0); }
int MachineContextX86::reg_choice(const NatSetDense* pool, int class_mask, const NatSetDense* conflicts, int width,
                                  bool rotate) {
  return choose_reg_x86(pool, class_mask, conflicts, width, rotate);
}

// Narrows one mask per catalogued operand according to the widths at which this instruction uses
// it. Because masks are only ever ANDed, the order of instructions does not matter: a 32-bit use
// gives 3, and a byte use before or after it gives 1. The lost bit is the one choose_reg_x86 tests
// in its flags, so a single byte use is enough to exclude esi and edi.
void MachineContextX86::reg_classify(Instr* instr, void* catalog_in, void* class_map_in) {
  auto* catalog = static_cast<OpndCatalog*>(catalog_in);
  auto* masks = static_cast<std::vector<int>*>(class_map_in);
  // ANDs the operand's slot with the width class: 1 at 8 bits, else 3.
  auto mark = [&](Opnd opnd, int width) {
    int slot;
    if (is_null(opnd) || !catalog->find(opnd, &slot)) return;
    // New slots start with all bits set, meaning no restriction yet.
    if (static_cast<int>(masks->size()) <= slot) masks->resize(slot + 1, ~0);
    (*masks)[slot] &= width == 8 ? 1 : 3;
  };
  int opcode = get_instr_opcode(instr);
  Opnd d = first_dst(instr), s0 = first_src(instr);
  // For a store only the value is marked, at its own width; the address operand is not.
  if (opcode == kMov && is_addr(d)) {
    mark(s0, width_of(s0));
  } else if (opcode == kMov) {
    mark(d, width_of(d));
    mark(s0, width_of(d));
  } else if (opcode == kMovsx || opcode == kMovzx) {
    // An extension has two widths, so each side is marked by its own: a byte source is restricted
    // while a 32-bit result is not.
    mark(s0, width_of(s0));
    mark(d, width_of(d));
  } else if (opcode == kSete || opcode == kSetl || opcode == kSetle || opcode == kSetne) {
    mark(d, width_of(d));
  } else if (opcode == kCmp || opcode == kTest) {
    // What matters in a compare is its two inputs, so the destination is left unmarked.
    Opnd s1 = srcs_size(instr) > 1 ? get_src(instr, 1) : Opnd();
    mark(s0, width_of(s0));
    if (!is_null(s1)) mark(s1, width_of(s1));
  } else if (!is_null(d)) {
    mark(d, width_of(d));
    // The first source is marked at the width of the destination, not at its own.
    mark(s0, width_of(d));
  } else if (!is_null(s0)) {
    mark(s0, width_of(s0));
  }
}

Printer* MachineContextX86::target_printer() {
  if (!printer_) printer_ = new PrinterX86();
  return printer_;
}

Printer* MachineContextX86::target_c_printer() {
  claim(false, "Printing to C is not implemented for x86");
  return nullptr;
}

bool MachineContextX86::is_ldc(Instr* instr) {
  Opnd s = first_src(instr);
  // An immediate written to memory is a store, so it does not count as loading a constant.
  return get_instr_opcode(instr) == kMov && (is_immed_integer(s) || is_immed_string(s)) && !writes_memory(instr);
}

bool MachineContextX86::is_move(Instr* instr) {
  Opnd s = first_src(instr), d = first_dst(instr);
  // Both sides must be registers or other non-memory operands of equal width; a constant load is
  // not a move.
  return get_instr_opcode(instr) == kMov && !reads_memory(instr) && !writes_memory(instr) && !is_null(s) &&
         !is_immed(s) && !is_null(d) && width_of(s) == width_of(d);
}

bool MachineContextX86::is_line(Instr* instr) { return get_instr_opcode(instr) == kLocDirective; }

bool MachineContextX86::is_ubr(Instr* instr) {
  // Returns and multiway branches can also be a kJmp, told apart by their notes, and these are not
  // plain unconditional branches.
  return get_instr_opcode(instr) == kJmp && !has_note(instr, k_instr_ret) && !has_note(instr, k_instr_mbr_tgts);
}

bool MachineContextX86::is_cbr(Instr* instr) { return is_conditional_jump(get_instr_opcode(instr)); }
bool MachineContextX86::is_call(Instr* instr) { return get_instr_opcode(instr) == kCall; }
bool MachineContextX86::is_return(Instr* instr) { return get_instr_opcode(instr) == kRet; }

bool MachineContextX86::is_binary_exp(Instr*) {
  claim(false, "is_binary_exp_x86 not implemented");
  return false;
}
bool MachineContextX86::is_unary_exp(Instr*) {
  claim(false, "is_unary_exp_x86 not implemented");
  return false;
}
bool MachineContextX86::is_commutative(Instr*) {
  claim(false, "is_commutative_x86 not implemented");
  return false;
}

bool MachineContextX86::is_two_opnd(Instr* instr) {
  switch (get_instr_opcode(instr)) {
    case kAdc: case kAdd: case kAnd: case kDiv: case kIdiv: case kImul: case kNeg: case kNot: case kOr:
    case kSal: case kSar: case kShl: case kShr: case kSub: case kXor:
      return true;
    default:
      return false;
  }
}

bool MachineContextX86::reads_memory(Instr* instr) {
  // lea has an address operand but only computes it, without touching memory.
  if (get_instr_opcode(instr) == kLea) return false;
  for (int i = 0; i < srcs_size(instr); ++i)
    if (is_addr(get_src(instr, i))) return true;
  return false;
}

bool MachineContextX86::writes_memory(Instr* instr) {
  for (int i = 0; i < dsts_size(instr); ++i)
    if (is_addr(get_dst(instr, i))) return true;
  return false;
}

int MachineContextX86::opcode_line() { return kLocDirective; }
int MachineContextX86::opcode_ubr() { return kJmp; }

// Integers load with mov and floating values with fld. A 64-bit integer fails the claim, since no
// single load here covers it.
int MachineContextX86::opcode_load(Type* type) {
  int bits = get_c_bit_size(type);
  bool floating = is_floating_point(type);
  switch (bits) {
    case 8: case 16: claim(!floating); return kMov;
    case 32: return floating ? kFld : kMov;
    case 64: claim(floating, "opcode_load_x86() -- can only load 64-bit FP numbers"); return kFld;
    default: claim(false, "opcode_load_x86() -- unexpected load size"); return 0;
  }
}

int MachineContextX86::opcode_store(Type* type) {
  int bits = get_c_bit_size(type);
  bool floating = is_floating_point(type);
  switch (bits) {
    case 8: case 16: claim(!floating); return kMov;
    case 32: return floating ? kFstp : kMov;
    case 64: claim(floating, "opcode_store_x86() -- can only store 64-bit FP numbers"); return kFstp;
    default: claim(false, "opcode_store_x86() -- unexpected store size"); return 0;
  }
}

int MachineContextX86::opcode_move(Type* type) {
  int bits = get_c_bit_size(type);
  bool floating = is_floating_point(type);
  switch (bits) {
    case 8: case 16: claim(!floating); return kMov;
    case 32: return floating ? kFstp : kMov;
    case 64: claim(floating, "opcode_move_x86() -- can only move 64-bit FP numbers"); return kFld;
    default: claim(false, "opcode_move_x86() -- unexpected size for move"); return 0;
  }
}

int MachineContextX86::opcode_cbr_inverse(int opcode) {
  int inverse = inverse_jump(opcode);
  // A negative result means the opcode has no inverse, so only conditional jumps may be passed in.
  claim(inverse >= 0);
  return inverse;
}

const char* MachineContextX86::opcode_name(int opcode) { return kOpcodeNames[opcode]; }

CodeGen* SuifVmContextX86::target_code_gen() {
  if (!code_gen_) code_gen_ = new CodeGenX86();
  return code_gen_;
}

Context* create_x86_context() { return new SuifVmContextX86(); }

Opnd opnd_reg_const0() { return g_const0; }
Opnd opnd_reg_esp() { return g_esp; }
Opnd opnd_reg_ebp() { return g_ebp; }
Opnd opnd_reg_eflags() { return g_eflags; }

void init_x86(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  // Set before the work begins, so later calls return at once and only the environment of the
  // first call is used.
  done = true;
  init_machine(env);
  init_suifvm(env);
  IdString library("x86");
  for (int r = 0; r < kRegisterCount; ++r) add_register(r);
  g_const0 = make_reg_opnd(kNoReg, type_u32());
  g_esp = make_reg_opnd(kEsp, type_p32());
  g_ebp = make_reg_opnd(kEbp, type_p32());
  g_eflags = make_reg_opnd(kEflags, type_u32());
  // Comes last, so the tables and operands are in place before a context can be created through
  // the library name.
  register_context_creator(library, create_x86_context);
}

}  // namespace x86
