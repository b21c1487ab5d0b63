// Opcode names, C operator texts and group tests of the instruction set.
#include "suifvm/opcodes.h"

using namespace suifvm;

namespace {
// Both tables hold null pointers until fill_suifvm_opcode_tables runs, so a lookup before
// init_suifvm returns null rather than an empty string.
const char* opcode_names[opcode_count];
const char* c_operators[opcode_count];

// Indexed by opcode, so the order must match the enum: ADD is 6 and "add" is the seventh entry. A
// missing entry would still compile, shifting later names and leaving a null at the end.
const char* const names_in_order[opcode_count] = {
    "", "", "nop", "cvt", "lda", "ldc", "add", "sub", "neg", "mul", "div", "rem", "mod", "abs", "min", "max",
    "not", "and", "ior", "xor", "asr", "lsl", "lsr", "rot", "mov", "lod", "str", "memcpy", "seq", "sne", "sl",
    "sle", "btrue", "bfalse", "beq", "bne", "bge", "bgt", "ble", "blt", "jmp", "jmpi", "mbr", "cal", "ret",
    "any", "mrk"};

// Same order as the names. The texts are not unique: SUB and NEG share "-", and ASR and LSR share
// ">>", so an opcode cannot be recovered from its text.
const char* const c_operators_in_order[opcode_count] = {
    "", "", "", "", "&", "", "+", "-", "-", "*", "/", "%", "%", "abs", "min", "max", "~", "&", "|", "^",
    ">>", "<<", ">>", "rot", "=", "*", "*", "memcpy", "==", "!=", "<", "<=", "!= 0", "== 0", "==", "!=",
    ">=", ">", "<=", "<", "goto", "goto *", "switch", "()", "return", "", ""};
} // namespace

void fill_suifvm_opcode_tables() {
  for (int op = 0; op < opcode_count; ++op) {
    opcode_names[op] = names_in_order[op];
    c_operators[op] = c_operators_in_order[op];
  }
}

const char* suifvm_opcode_name(int opcode) { return opcode_names[opcode]; }
const char* suifvm_c_operator(int opcode) { return c_operators[opcode]; }

// Relies on the enum keeping the conditional branches together, from BTRUE (32) to BLT (39).
bool suifvm_is_cbr_opcode(int opcode) { return opcode >= BTRUE && opcode <= BLT; }
bool suifvm_is_ubr_opcode(int opcode) { return opcode == JMP || opcode == JMPI; }

// Takes the range from ADD to SLE and strikes out the exceptions. An opcode added inside that
// range counts as binary unless it is listed here.
bool suifvm_is_binary_opcode(int opcode) {
  if (opcode < ADD || opcode > SLE) return false;
  switch (opcode) {
  case NEG: case ABS: case NOT: case MOV: case LOD: case STR: case MEMCPY: return false;
  default: return true;
  }
}

bool suifvm_is_unary_opcode(int opcode) { return opcode == NEG || opcode == ABS || opcode == NOT; }

bool suifvm_is_commutative_opcode(int opcode) {
  switch (opcode) {
  case ADD: case MUL: case MIN: case MAX: case AND: case IOR: case XOR: case SEQ: case SNE: return true;
  default: return false;
  }
}

// MEMCPY is in both groups, as it loads from one place and stores to another.
bool suifvm_reads_memory_opcode(int opcode) { return opcode == LOD || opcode == MEMCPY; }
bool suifvm_writes_memory_opcode(int opcode) { return opcode == STR || opcode == MEMCPY; }

// Gives the negated condition, not the one with swapped operands: BGT becomes BLE, not BLT.
// Applying it twice returns the original opcode.
int suifvm_opposite_branch(int opcode) {
  switch (opcode) {
  case BTRUE: return BFALSE;
  case BFALSE: return BTRUE;
  case BEQ: return BNE;
  case BNE: return BEQ;
  case BGE: return BLT;
  case BLT: return BGE;
  case BGT: return BLE;
  case BLE: return BGT;
  default: return -1;
  }
}
