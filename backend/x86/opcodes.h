#pragma once
// x86 opcode numbers, their mnemonics, the prefix names and the inverse of
// each conditional jump. The number of an opcode is its index in the
// mnemonic table; the instruction selection, the register allocator, the
// frame finalisation and the encoder all use these numbers.

namespace x86 {

constexpr int kOpcodeCount = 303;

// The opcodes the back end names in code; every other one is reached by
// number through the tables.
enum Opcode : int {
  kNull = 0, kLabel = 1,
  kLocDirective = 13,  // "# .loc": the source line mark
  kLds = 18, kLea = 19, kLods = 24, kLodsb = 25, kLodsd = 26, kLodsw = 27,
  kMov = 28, kMovs = 29, kMovsb = 30, kMovsd = 31, kMovsl = 32, kMovsw = 33,
  kMovsx = 34, kMovzx = 35, kSetFirst = 36, kSete = 41, kSetl = 44, kSetle = 45,
  kSetne = 51, kSeto = 60, kSetLast = 65,
  kStos = 66, kStosb = 67, kStosd = 68, kStosw = 69, kXchg = 70,
  kAdc = 73, kAdd = 74, kAnd = 75, kCbtw = 83, kCltd = 84, kCmp = 85,
  kCmpsb = 87, kCmpsw = 88, kDec = 93, kDiv = 94, kIdiv = 95, kImul = 96,
  kInc = 97, kMul = 98, kNeg = 99, kNot = 100, kOr = 101, kRcl = 102,
  kRcr = 103, kRol = 104, kRor = 105, kSal = 106, kSar = 107, kSbb = 108,
  kShl = 109, kShr = 110, kScasw = 114, kShld = 115, kShrd = 116, kSub = 117,
  kTest = 118, kXor = 120, kAaa = 121, kDas = 126,
  kJa = 127, kJb = 129, kJe = 132, kJne = 142, kJz = 156, kJecxz = 157, kLoop = 158, kLoopz = 162,
  kCall = 163, kJmp = 164,
  // Further opcodes of the instruction selection.
  kSetb = 38, kSetbe = 39, kJae = 128, kJbe = 130, kJg = 133, kJge = 134, kJl = 135, kJle = 136,
  kJns = 149, kFldz = 229, kFabs = 240, kFaddp = 242, kFchs = 243, kFcompp = 246, kFdivp = 249, kFdivrp = 251,
  kFmulp = 260, kFsubp = 272, kFsubrp = 274, kFfree = 284, kFldcw = 287,
  kClc = 165, kCld = 166, kSahf = 174, kStd = 176, kLeave = 191, kPop = 192,
  kPush = 195, kRet = 198, kNop = 213, kBinvd = 222,
  kFld1 = 223, kFxch = 230, kFild = 233, kFld = 236, kFstp = 238,
  kFstcw = 298, kFstsw = 300, kFxam = 302,
};

// Prefixes, as the "instr_opcode_exts" note numbers them.
constexpr int kPrefixCount = 6;
enum Prefix : int { kPrefixLock = 0, kPrefixRep, kPrefixRepe, kPrefixRepne, kPrefixRepnz, kPrefixRepz };

extern const char* const kOpcodeNames[kOpcodeCount];
extern const char* const kPrefixNames[kPrefixCount];

// The inverse conditional jump of `opcode`, or -1 when it has none.
int inverse_jump(int opcode);

inline bool is_conditional_jump(int opcode) { return opcode >= kJa && opcode <= kLoopz; }
inline bool is_loop_jump(int opcode) { return opcode >= kJecxz && opcode <= kLoopz; }

}  // namespace x86
