/*
 * Holds the mnemonics by opcode number and pairs conditional jumps with their opposites. The parts
 * agree only by position: the values of the Opcode enum, the literals in inverse_jump and the
 * numeric cases in the printer are all indexes into kOpcodeNames. Inserting or removing an entry
 * shifts the later opcodes and means changing all of these together.
 */
#include "x86/opcodes.h"

namespace x86 {

// Some entries are stems that the printer completes: movs at 34 and movz at 35 get a source and a
// destination size, as in movsbl. The text movs also stands at 29, so a search by name finds the
// string move first. The array bound rejects an extra entry at compile time, but a missing one
// only leaves a null pointer at the end.
const char* const kOpcodeNames[kOpcodeCount] = {
    "", "", ".align", ".ascii", ".byte", ".comm", ".data", ".double", ".endr",
    ".file", ".float", ".globl", ".lcomm", "# .loc", ".long", ".rept",
    ".text", ".word", "lds", "lea", "les", "lfs", "lgs", "lss", "lods",
    "lodsb", "lodsd", "lodsw", "mov", "movs", "movsb", "movsd", "movsl",
    "movsw", "movs", "movz", "seta", "setae", "setb", "setbe", "setc", "sete",
    "setg", "setge", "setl", "setle", "setna", "setnae", "setnb", "setnbe",
    "setnc", "setne", "setng", "setnge", "setnl", "setnle", "setno", "setnp",
    "setns", "setnz", "seto", "setp", "setpe", "setpo", "sets", "setz",
    "stos", "stosb", "stosd", "stosw", "xchg", "xlat", "xlatb", "adc", "add",
    "and", "bsf", "bsr", "bswap", "bt", "btc", "btr", "bts", "cbtw", "cltd",
    "cmp", "cmps", "cmpsb", "cmpsw", "cmpsd", "cmpxchg", "cwtd", "cwtl",
    "dec", "div", "idiv", "imul", "inc", "mul", "neg", "not", "or", "rcl",
    "rcr", "rol", "ror", "sal", "sar", "sbb", "shl", "shr", "scas", "scasb",
    "scasd", "scasw", "shld", "shrd", "sub", "test", "xadd", "xor", "aaa",
    "aad", "aam", "aas", "daa", "das", "ja", "jae", "jb", "jbe", "jc", "je",
    "jg", "jge", "jl", "jle", "jna", "jnae", "jnb", "jnbe", "jnc", "jne",
    "jng", "jnge", "jnl", "jnle", "jno", "jnp", "jns", "jnz", "jo", "jp",
    "jpe", "jpo", "js", "jz", "jecxz", "loop", "loope", "loopne", "loopnz",
    "loopz", "call", "jmp", "clc", "cld", "cli", "clts", "cmc", "popf",
    "popfd", "pushf", "pushfd", "sahf", "stc", "std", "sti", "arpl", "bound",
    "lar", "lgdt", "lidt", "lldt", "lsl", "sgdt", "sidt", "sldt", "verr",
    "verw", "enter", "leave", "pop", "popa", "popad", "push", "pusha",
    "pushad", "ret", "hlt", "in", "ins", "insb", "insd", "insw", "int",
    "into", "invd", "invlpg", "iret", "iretd", "lmsw", "ltr", "nop", "out",
    "outs", "outsb", "outsd", "outsw", "smsw", "str", "wait", "binvd", "fld1",
    "fldl2t", "fldl2e", "fldpi", "fldlg2", "fldln2", "fldz", "fxch", "fbld",
    "fbstp", "fild", "fist", "fistp", "fld", "fst", "fstp", "f2xm1", "fabs",
    "fadd", "faddp", "fchs", "fcom", "fcomp", "fcompp", "fcos", "fdiv",
    "fdivp", "fdivr", "fdivrp", "fiadd", "ficom", "ficomp", "fidiv", "fidivr",
    "fisub", "fisubr", "fmul", "fmulp", "fimul", "fpatan", "fprem", "fprem1",
    "fptan", "frndint", "fscale", "fsin", "fsincos", "fsqrt", "fsub", "fsubp",
    "fsubr", "fsubrp", "ftst", "fucom", "fucomp", "fucompp", "fxtract",
    "fyl2x", "fyl2xp1", "fclex", "fdecstp", "ffree", "fincstp", "finit",
    "fldcw", "fldenv", "fnclex", "fninit", "fnop", "fnsave", "fnstcw",
    "fnstenv", "fnstsw", "frstor", "fsave", "fstcw", "fstenv", "fstsw",
    "fwait", "fxam",
};

// In the order of the Prefix enum, because the printer indexes it with the numbers from the note.
const char* const kPrefixNames[kPrefixCount] = {"lock", "rep", "repe", "repne", "repnz", "repz"};

int inverse_jump(int opcode) {
  // ja..jle (127..136) pair with jna..jnle (137..146); the rest by name.
  if (opcode >= 127 && opcode <= 136) return opcode + 10;
  // The way back: jne is 142 and gives 132, je, so inverting twice returns the first opcode.
  if (opcode >= 137 && opcode <= 146) return opcode - 10;
  switch (opcode) {
    case 147: return 151;  // jno / jo
    case 151: return 147;
    case 148: return 152;  // jnp / jp
    case 152: return 148;
    case 149: return 155;  // jns / js
    case 155: return 149;
    case 150: return 156;  // jnz / jz
    case 156: return 150;
    case 153: return 154;  // jpe / jpo
    case 154: return 153;
    case 159: return 160;  // loope / loopne
    case 160: return 159;
    case 161: return 162;  // loopnz / loopz
    case 162: return 161;
    // jecxz (157) and loop (158) end here, as do the opcodes that are not conditional jumps, so a
    // caller has to test for -1 before using the result.
    default: return -1;
  }
}

}  // namespace x86
