#pragma once
// The x86 register file as the back end numbers it: names, widths, the
// independent parts each register occupies (two registers overlap exactly
// when they share a part) and the number the hardware encodes.

namespace x86 {

constexpr int kRegisterCount = 42;

enum Register : int {
  kNoReg = 0, kEsp = 1, kEbp = 2,
  kAl = 3, kAh = 4, kAx = 5, kEax = 6,
  kCl = 7, kCh = 8, kCx = 9, kEcx = 10,
  kDl = 11, kDh = 12, kDx = 13, kEdx = 14,
  kBl = 15, kBh = 16, kBx = 17, kEbx = 18,
  kSi = 19, kEsi = 20, kDi = 21, kEdi = 22,
  kEs = 23, kCs = 24, kSs = 25, kDs = 26, kFs = 27, kGs = 28,
  kEflags = 29, kEip = 30, kFpcr = 31, kFpsr = 32, kFptw = 33,
  kSt0 = 34, kSt7 = 41,
};

struct RegisterInfo {
  const char* name;
  int width;       // bits
  int parts[2];    // part numbers, -1 when unused
  int hw_number;   // the number in ModR/M, SIB and +r encodings
};

extern const RegisterInfo kRegisters[kRegisterCount];

inline bool is_x87_register(int reg) { return reg >= kSt0 && reg <= kSt7; }

// The 32-bit register that holds `reg` (al, ah, ax -> eax, si -> esi, ...);
// every other register is its own representative.
int widen_register(int reg);

// Whether two registers share a part of the register file.
bool registers_overlap(int a, int b);

}  // namespace x86
