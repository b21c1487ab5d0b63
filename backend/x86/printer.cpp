/*
 * Turns machine instructions into lines of assembler text. instr_text picks a formatter by opcode
 * range, the formatter settles operand roles, mnemonic and size suffix, and operand writes each
 * operand at the width it is handed. That width matters because a general register is spelled from
 * its hardware number and the width together. The printer carries state between calls: names_ and
 * taken_ fix a symbol's name at its first use, so one printer has to serve a whole listing if
 * labels and jumps are to agree.
 */
#include "x86/printer.h"

#include <cstdio>

#include "kernel_abi.h"
#include "machine/instr.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "x86/opcodes.h"
#include "x86/operand_width.h"
#include "x86/registers.h"

static const char* const assert_source = "x86/printer";

namespace x86 {

namespace {

// General registers by hardware number and width, as the encoded
// instruction reads them.
const char* const kWordRegs[8] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
const char* const kHalfRegs[8] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
// Hardware numbers 4 to 7 mean ah, ch, dh and bh here but esp, ebp, esi and edi at 32 bits, so a
// number has no name until the width is known.
const char* const kByteRegs[8] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};

bool is_general(int reg) { return (reg >= kEsp && reg <= kEdi); }

// Width 0 keeps the name from the register table. Otherwise a general register is respelled at the
// requested width: hardware number 1 gives %cl at 8, %cx at 16 and %ecx at any other positive
// width. Registers outside the general range ignore the width.
std::string reg_text(int reg, int width) {
  if (is_x87_register(reg)) return reg == kSt0 ? "%st" : "%st(" + std::to_string(reg - kSt0) + ")";
  if (!is_general(reg) || width <= 0) return std::string("%") + kRegisters[reg].name;
  int hw = kRegisters[reg].hw_number;
  if (width == 8) return std::string("%") + kByteRegs[hw];
  if (width == 16) return std::string("%") + kHalfRegs[hw];
  return std::string("%") + kWordRegs[hw];
}

// For integer sizes only: 64 and 80 also give l, so fpu_instr works out its own suffixes.
char size_suffix(int width) { return width == 8 ? 'b' : width == 16 ? 'w' : 'l'; }

// kRcl to kSar is 102 to 107; sbb at 108 stands between them and shl and shr. shld and shrd do not
// count as shifts here.
bool is_shift(int opcode) { return (opcode >= kRcl && opcode <= kSar) || opcode == kShl || opcode == kShr; }

// An operand that is not there becomes the null operand, so the formatters can test roles without
// counting first.
Opnd src_or_null(Instr* instr, int n) { return n < srcs_size(instr) ? get_src(instr, n) : Opnd(); }
Opnd dst_or_null(Instr* instr, int n) { return n < dsts_size(instr) ? get_dst(instr, n) : Opnd(); }

long immed_value(Opnd opnd) { return static_cast<long>(get_immed_c_int(opnd)); }

// The AT&T names of the string instructions, which take their operand size
// from the mnemonic.
const char* string_mnemonic(int opcode) {
  // The forms without a size count as 32-bit; 86 and 89 are cmps and cmpsd, 111 to 113 are scas,
  // scasb and scasd. kMovsx has the same table text as kMovs but gets null here, so it goes on as
  // a widening move.
  switch (opcode) {
    case kLods: case kLodsd: return "lodsl";
    case kLodsb: return "lodsb";
    case kLodsw: return "lodsw";
    case kMovs: case kMovsd: case kMovsl: return "movsl";
    case kMovsb: return "movsb";
    case kMovsw: return "movsw";
    case kStos: case kStosd: return "stosl";
    case kStosb: return "stosb";
    case kStosw: return "stosw";
    case 86: case 89: return "cmpsl";
    case kCmpsb: return "cmpsb";
    case kCmpsw: return "cmpsw";
    case 111: case 113: return "scasl";
    case 112: return "scasb";
    case kScasw: return "scasw";
    default: return nullptr;
  }
}

// The repeat and lock prefixes of the "instr_opcode_exts" note.
std::string prefixes(Instr* instr) {
  std::string text;
  // Numbers outside the prefix table are skipped. The value 1 on a movsl gives rep movsl.
  if (auto* exts = dynamic_cast<ListNote<long>*>(get_note(instr, k_instr_opcode_exts)))
    for (long prefix : exts->values())
      if (prefix >= 0 && prefix < kPrefixCount) text += std::string(kPrefixNames[prefix]) + " ";
  return text;
}

// Opcodes whose register-and-memory form is a "/digit" encoding: the
// register operand is implicit and only the memory operand is printed.
bool single_operand(int opcode) {
  return opcode == kDiv || opcode == kIdiv || opcode == kNeg || opcode == kNot || opcode == kMul ||
         opcode == kInc || opcode == kDec;
}

// Opcodes with an encoding from a register into a register or memory.
bool has_rm_reg_form(int opcode) {
  // The answer tells integer_instr where to take the operand size from, shifts aside: the register
  // s when the form exists, f otherwise.
  switch (opcode) {
    case kMov: case kXchg: case kAdc: case kAdd: case kAnd: case kCmp: case kOr: case kSbb: case kSub: case kXor:
    case 79: case 80: case 81: case 82:  // bt, btc, btr, bts
    case 90: case 119:                   // cmpxchg, xadd
    case kNeg: case kNot: case kTest:
      return true;
    default:
      return (opcode >= kSetFirst && opcode <= kSetLast) || is_shift(opcode);
  }
}

bool is_x87_integer(int opcode) { return opcode >= 233 && opcode <= 235; }  // fild, fist, fistp

std::string with_operands(const std::string& mnemonic, const std::string& a, const std::string& b = "",
                          const std::string& c = "") {
  // An empty operand is left out together with its separator. The tab comes only with a, so b and
  // c need a non-empty a.
  std::string text = "\t" + mnemonic;
  if (!a.empty()) text += "\t" + a;
  if (!b.empty()) text += ", " + b;
  if (!c.empty()) text += ", " + c;
  return text;
}

}  // namespace

std::string PrinterX86::symbol_name(Symbol* symbol) {
  // The first request settles the name, so a label line and the jumps to it get the same text
  // whichever is printed first.
  auto found = names_.find(symbol);
  if (found != names_.end()) return found->second;
  std::string name = symbol->get_name().c_str();
  // A label without a name becomes a local label of the assembler.
  if (name.empty()) name = ".L" + std::to_string(names_.size());
  if (taken_.count(name)) {
    // Three symbols named foo become foo, foo.1 and foo.2; a numbered name that is already taken
    // is passed over.
    int n = 1;
    while (taken_.count(name + "." + std::to_string(n))) ++n;
    name += "." + std::to_string(n);
  }
  taken_.insert(name);
  names_[symbol] = name;
  return name;
}

// An operand at the width the encoded instruction gives it (0: its own).
std::string PrinterX86::operand(Opnd opnd, int width) {
  if (is_null(opnd)) return "";
  if (is_hard_reg(opnd)) return reg_text(get_reg(opnd), width);
  if (is_virtual_reg(opnd)) return "%vr" + std::to_string(get_reg(opnd));
  if (is_immed_integer(opnd)) return "$" + std::to_string(immed_value(opnd));
  if (is_immed_string(opnd)) return std::string("$\"") + get_immed_string(opnd).c_str() + "\"";
  if (is_var(opnd)) return symbol_name(get_var(opnd));
  if (is_addr_sym(opnd)) return symbol_name(get_sym(opnd));
  auto disp_text = [&](Opnd disp) -> std::string {
    if (is_null(disp)) return "";
    if (is_addr_sym(disp)) return symbol_name(get_sym(disp));
    long v = immed_value(disp);
    // A zero displacement is dropped, which gives (%eax) and not 0(%eax).
    return v == 0 ? "" : std::to_string(v);
  };
  // Register 0 stands for no register.
  auto no_reg = [](Opnd r) { return is_null(r) || (is_hard_reg(r) && get_reg(r) == kNoReg); };
  // Address registers are printed at 32 bits whatever the size of the data they point to.
  auto reg_of = [&](Opnd r) { return no_reg(r) ? std::string() : reg_text(get_reg(r), 32); };
  auto scale_of = [](Opnd s) { return std::to_string(get_immed_c_int(s)); };
  switch (get_kind(opnd)) {
    case opnd_sym_disp: {
      SymDispOpnd view(opnd);
      long d = is_null(view.get_disp()) ? 0 : immed_value(view.get_disp());
      std::string text = symbol_name(get_sym(view.get_sym_addr()));
      // A negative number brings its own sign: 8 gives sym+8 and -4 gives sym-4.
      return d == 0 ? text : text + (d > 0 ? "+" : "") + std::to_string(d);
    }
    case opnd_base_disp: {
      BaseDispOpnd view(opnd);
      std::string disp = disp_text(view.get_disp());
      // Without a base the displacement is an absolute address. Zero has to be written out then,
      // because with_operands would drop an empty text.
      if (no_reg(view.get_base())) return disp.empty() ? "0" : disp;
      return disp + "(" + reg_of(view.get_base()) + ")";
    }
    case opnd_index_scale_disp: {
      IndexScaleDispOpnd view(opnd);
      std::string disp = disp_text(view.get_disp());
      // The empty place before the first comma says that there is no base: index ecx with scale 4
      // gives 0(,%ecx,4).
      return (disp.empty() ? "0" : disp) + "(," + reg_of(view.get_index()) + "," + scale_of(view.get_scale()) + ")";
    }
    case opnd_base_index_disp: {
      BaseIndexDispOpnd view(opnd);
      return disp_text(view.get_disp()) + "(" + reg_of(view.get_base()) + "," + reg_of(view.get_index()) + ")";
    }
    case opnd_base_index_scale_disp: {
      BaseIndexScaleDispOpnd view(opnd);
      return disp_text(view.get_disp()) + "(" + reg_of(view.get_base()) + "," + reg_of(view.get_index()) + "," +
             scale_of(view.get_scale()) + ")";
    }
    default:
      claim(false, "unexpected address expression");
  }
  return "";
}

std::string PrinterX86::opnd_text(Opnd opnd) { return operand(opnd, 0); }

void PrinterX86::print_opnd(Opnd opnd) { std::fputs(opnd_text(opnd).c_str(), file_); }

void PrinterX86::print_instr(Instr* instr) {
  std::string text = instr_text(instr);
  // Instructions without code give an empty text and so leave no blank line in the listing.
  if (!text.empty()) std::fprintf(file_, "%s\n", text.c_str());
}

std::string PrinterX86::instr_text(Instr* instr) {
  // Tested before the opcode ranges, since kLabel is 1 and the test against kLds would drop it
  // with the directives.
  if (is_label(instr)) return symbol_name(get_label_sym(instr)) + ":";
  int opcode = get_instr_opcode(instr);
  if (opcode < kLds) return "";  // markers and directives make no code
  // These tests check upper bounds only and depend on their order: the ranges end at 126, 164 and
  // 222, and what remains is x87.
  if (opcode <= kDas) return integer_instr(opcode, instr);
  if (opcode <= kJmp) return jump_or_call(opcode, instr);
  if (opcode <= kBinvd) return stack_instr(opcode, instr);
  return fpu_instr(opcode, instr);
}

// Moves, arithmetic, logic, shifts, compares and string instructions. The
// operand roles follow the encoder: F is the first destination (the first
// source for cmp, test and the divides), S the last source.
std::string PrinterX86::integer_instr(int opcode, Instr* instr) {
  if (const char* name = string_mnemonic(opcode)) return "\t" + prefixes(instr) + name;
  bool from_sources = opcode == kCmp || opcode == kTest || opcode == kIdiv || opcode == kDiv;
  Opnd f = from_sources ? src_or_null(instr, 0) : dst_or_null(instr, 0);
  // The last source is the one to print, as the first may just repeat the destination: eax = eax +
  // 4 has eax as f and 4 as s, and prints addl $4, %eax.
  Opnd s = from_sources ? src_or_null(instr, 1) : (srcs_size(instr) > 0 ? get_src(instr, srcs_size(instr) - 1) : Opnd());
  if (is_null(f) && !is_null(s) && from_sources) std::swap(f, s);
  // An 8-bit destination leaves nothing to widen, so a plain move does. This and the next rewrite
  // must come before the mnemonic is read from the table.
  if ((opcode == kMovsx || opcode == kMovzx) && !is_null(f) && operand_width(f) == 8) opcode = kMov;
  // A mov from a narrower hard register becomes a zero extension: al into eax prints movzbl %al,
  // %eax. A movl would carry along whatever the upper bits of the source hold.
  if (opcode == kMov && is_hard_reg(f) && is_hard_reg(s) && operand_width(s) < operand_width(f)) opcode = kMovzx;
  std::string name = kOpcodeNames[opcode];
  bool is_setcc = opcode >= kSetFirst && opcode <= kSetLast;
  // Conversions and decimal adjustments have implicit operands only.
  if (opcode == kCbtw || opcode == kCltd || opcode == 91 || opcode == 92 || opcode >= kAaa) return "\t" + name;

  // With one operand left, that operand sets the size. A shift without a visible count takes it
  // from cl, so sal of eax gives sall %cl, %eax; a setcc writes a byte and has no suffix.
  if (is_null(f) || is_null(s)) {
    Opnd rm = is_null(f) ? s : f;
    if (is_null(rm)) return "\t" + name;
    int width = operand_width(rm);
    if (is_setcc) return with_operands(name, operand(rm, 8));
    if (is_shift(opcode)) return with_operands(name + size_suffix(width), "%cl", operand(rm, width));
    return with_operands(name + size_suffix(width), operand(rm, width));
  }
  if (opcode == kMovsx || opcode == kMovzx) {
    // A narrow source widened into a 32-bit register.
    int from = operand_width(s);
    // The stem movs with a byte source gets b and then l, giving movsbl. A destination register is
    // printed at 32 bits even when f is narrower.
    return with_operands(name + size_suffix(from) + 'l', operand(s, from), operand(f, 32));
  }
  if (is_immed_integer(f) && is_reg(s)) {
    int width = operand_width(s);
    return with_operands(name + size_suffix(width), operand(f, 0), operand(s, width));
  }
  if (is_immed_integer(s)) {
    // The immediate is printed without a size, so f sets the suffix: sal of eax by 3 gives sall
    // $3, %eax.
    int width = operand_width(f);
    if (is_shift(opcode)) return with_operands(name + size_suffix(width), operand(s, 0), operand(f, width));
    if (opcode == kImul)
      return with_operands(name + size_suffix(width), operand(s, 0), operand(f, width), operand(src_or_null(instr, 0), width));
    return with_operands(name + size_suffix(width), operand(s, 0), operand(f, width));
  }
  if (is_reg(s) && !is_immed(f)) {
    // With a register-to-memory form, f is the memory operand and the size
    // is the register's; otherwise f is the register.
    bool rm_reg_form = has_rm_reg_form(opcode);
    // For a shift s is only the count, so its width says nothing about the data and f decides.
    int width = is_shift(opcode) || !rm_reg_form ? operand_width(f) : operand_width(s);
    // A narrowing move copies the low part: eax into cl gets width 8 and prints movb %al, %cl.
    if (opcode == kMov && is_hard_reg(f) && operand_width(s) > operand_width(f)) width = operand_width(f);
    if (is_setcc) return with_operands(name, operand(f, 8));
    // The count is printed as %cl whatever register s names, since x86 takes a variable shift
    // count from cl alone.
    if (is_shift(opcode)) return with_operands(name + size_suffix(width), "%cl", operand(f, width));
    if (opcode == kNeg || opcode == kNot) return with_operands(name + size_suffix(width), operand(f, width));
    if (single_operand(opcode)) return with_operands(name + size_suffix(width), operand(s, width));
    return with_operands(name + size_suffix(width), operand(s, width), operand(f, width));
  }
  // A register loaded from memory or another register.
  int width = operand_width(f);
  if (single_operand(opcode)) return with_operands(name + size_suffix(width), operand(s, width));
  return with_operands(name + size_suffix(width), operand(s, width), operand(f, width));
}

std::string PrinterX86::jump_or_call(int opcode, Instr* instr) {
  Symbol* target = is_cti(instr) ? get_target(instr) : nullptr;
  std::string name = kOpcodeNames[opcode];
  // Without a target symbol the jump or call is indirect, through the first source; AT&T syntax
  // marks that with a star, as in call *%eax.
  if (!target) return with_operands(name, "*" + operand(src_or_null(instr, 0), 32));
  std::string target_name = symbol_name(target);
  // Compares the name used in the listing, so a second symbol of the same name, listed as
  // _select_int.1, gets an ordinary call.
  if (opcode == kCall && target_name == "_select_int") {
    // Expanded in place: the encoder writes the inline select sequence.
    std::string text = "\t.byte\t";
    for (size_t i = 0; i < sizeof kernel_abi::kSelectIntSequence; ++i) {
      char byte[8];
      // The separator takes two characters and the byte four, so with the terminator seven of the
      // eight are used.
      std::snprintf(byte, sizeof byte, "%s0x%02x", i ? ", " : "", kernel_abi::kSelectIntSequence[i]);
      text += byte;
    }
    return text;
  }
  return with_operands(name, target_name);
}

std::string PrinterX86::stack_instr(int opcode, Instr* instr) {
  if (opcode == kPush) {
    Opnd s = src_or_null(instr, 0);
    // x86 has no push of a byte register. The slot is cleared first and its low byte then
    // overwritten, so it holds the value zero-extended to 32 bits; in the other order the push
    // would cover the byte. The result is two lines in one text.
    if (is_hard_reg(s) && kRegisters[get_reg(s)].width == 8)
      return with_operands("pushl", "$0") + "\n" + with_operands("movb", operand(s, 8), "(%esp)");
    if (is_hard_reg(s)) return with_operands("pushl", operand(s, 32));
    // A pushed symbol is its address (a call's argument), not its contents.
    if (is_addr_sym(s)) return with_operands("pushl", "$" + symbol_name(get_sym(s)));
    return with_operands("pushl", operand(s, 32));
  }
  if (opcode == kPop) return with_operands("popl", operand(dst_or_null(instr, 0), 32));
  switch (opcode) {
    // GNU as spells the 32-bit forms with an l, so the table's popfd, pushfd, popad and pushad are
    // replaced, as are their short forms.
    case 170: case 171: return "\tpopfl";
    case 172: case 173: return "\tpushfl";
    case 193: case 194: return "\tpopal";
    case 196: case 197: return "\tpushal";
    default: return "\t" + std::string(kOpcodeNames[opcode]);
  }
}

// x87 instructions: a memory operand gives the form with an operand-size
// suffix, a stack register other than st the st(i) form, else the form
// with implicit operands.
std::string PrinterX86::fpu_instr(int opcode, Instr* instr) {
  Opnd s0 = src_or_null(instr, 0), s1 = src_or_null(instr, 1), d = dst_or_null(instr, 0);
  std::string name = kOpcodeNames[opcode];
  auto is_memory = [](Opnd o) { return is_var(o) || is_addr(o); };
  // ax is the only register fstsw can write, so the destination's own name is not consulted.
  if (opcode == kFstsw && is_reg(d)) return with_operands(name, "%ax");
  // A load has its memory operand as first source, a store as destination. The source is tried
  // first, except for fstcw, whose result goes to memory.
  Opnd memory = opcode != kFstcw && is_memory(s0) ? s0 : is_memory(d) ? d : Opnd();
  if (!is_null(memory)) {
    int width = operand_width(memory);
    std::string suffix;
    if (opcode == kFldcw || opcode == kFstcw || opcode == kFstsw || opcode == 297) {
      suffix = "";
    } else if (is_x87_integer(opcode)) {
      suffix = width == 16 ? "s" : width == 64 ? "ll" : "l";
    } else {
      // The same letter means different sizes here and in the integer branch: l is 64 bits in fldl
      // but 32 in fildl, and s is 32 in flds but 16 in filds.
      suffix = width == 64 ? "l" : width == 80 ? "t" : "s";
    }
    return with_operands(name + suffix, operand(memory, 0));
  }
  // 241 to 274 runs from fadd to fsubrp. The five left out are fchs, fcom, fcomp, fcompp and fcos,
  // which must not get %st as a printed source.
  bool arithmetic = (opcode >= 241 && opcode <= 274) && opcode != 243 && opcode != 244 && opcode != 245 &&
                    opcode != 246 && opcode != 247;
  if (is_reg(s0) && get_reg(s0) != kSt0 && opcode != kFstsw) {
    if (opcode == kFcompp) return with_operands(name, "");
    // The form st(i) op= st: faddp with st(1) as first source prints faddp %st, %st(1).
    if (arithmetic) return with_operands(name, "%st", operand(s0, 0));
    return with_operands(name, operand(s0, 0));
  }
  // Apart from fstsw, s0 is st or no register by now, so st(i) has to come from s1: fadd of st and
  // st(2) prints fadd %st(2), %st.
  Opnd operand_reg = is_reg(s1) ? s1 : s0;
  std::string st_i = is_reg(operand_reg) ? operand(operand_reg, 0) : "%st";
  // Implicit forms that name a stack register: st op= st(i), and for the
  // popping divides st(i) op= st.
  bool into_st = opcode == 241 || opcode == 248 || opcode == 250 || opcode == 259 || opcode == 271 || opcode == 273;
  if (into_st) return with_operands(name, st_i, "%st");
  if (opcode == 249 || opcode == kFdivrp) return with_operands(name, "%st", st_i);
  // 237 is fst. The line fstp %st(0) stores the top onto itself and pops it, which is what
  // FpStack::pop asks for with the register st.
  if (opcode == 237 || opcode == kFstp) return with_operands(name, "%st(0)");
  return with_operands(name, "");
}

}  // namespace x86
