#pragma once
// The machine-independent instruction set: opcode numbers, names and the
// group tests.
namespace suifvm {
enum Opcode {
  null_op = 0, label_op = 1,
  NOP = 2, CVT, LDA, LDC, ADD, SUB, NEG, MUL, DIV, REM, MOD, ABS, MIN, MAX, NOT, AND, IOR, XOR,
  ASR, LSL, LSR, ROT, MOV, LOD, STR, MEMCPY, SEQ, SNE, SL, SLE,
  BTRUE, BFALSE, BEQ, BNE, BGE, BGT, BLE, BLT, JMP, JMPI, MBR, CAL, RET, ANY, MRK,
  opcode_count
};
static_assert(opcode_count == 47, "the instruction set has 47 opcodes");
} // namespace suifvm

class SuifEnv;

// Once per process: fills the name tables and registers the context
// creator under "suifvm".
void init_suifvm(SuifEnv* env);
// The opcode's name ("" for the null instruction and the label); no range
// check, as the table always had.
const char* suifvm_opcode_name(int opcode);
// The C operator text of an opcode (for a printer of the instruction set
// as C).
const char* suifvm_c_operator(int opcode);

bool suifvm_is_cbr_opcode(int opcode);
bool suifvm_is_ubr_opcode(int opcode);
bool suifvm_is_binary_opcode(int opcode);
bool suifvm_is_unary_opcode(int opcode);
bool suifvm_is_commutative_opcode(int opcode);
bool suifvm_reads_memory_opcode(int opcode);
bool suifvm_writes_memory_opcode(int opcode);
// The opposite conditional branch; -1 for any other opcode.
int suifvm_opposite_branch(int opcode);
