/*
 * Describes each x86 register as a set of numbered parts, so that aliasing comes down to comparing
 * small integers. registers_overlap reads those parts from the table, while widen_register keeps
 * its own switch, so a new narrow register needs an entry in both.
 */
#include "x86/registers.h"

namespace x86 {

// Rows follow the order of the Register enum, whose values index the table: kAx = 5 finds ax.
const RegisterInfo kRegisters[kRegisterCount] = {
    {"--", 32, {-1, -1}, 0},
    {"esp", 32, {0, -1}, 4},
    {"ebp", 32, {1, -1}, 5},
    {"al", 8, {2, -1}, 0},
    {"ah", 8, {3, -1}, 4},
    {"ax", 16, {2, 3}, 0},
    {"eax", 32, {2, 3}, 0},
    {"cl", 8, {4, -1}, 1},
    {"ch", 8, {5, -1}, 5},
    {"cx", 16, {4, 5}, 1},
    {"ecx", 32, {4, 5}, 1},
    {"dl", 8, {6, -1}, 2},
    {"dh", 8, {7, -1}, 6},
    {"dx", 16, {6, 7}, 2},
    {"edx", 32, {6, 7}, 2},
    {"bl", 8, {8, -1}, 3},
    {"bh", 8, {9, -1}, 7},
    {"bx", 16, {8, 9}, 3},
    {"ebx", 32, {8, 9}, 3},
    {"si", 16, {10, -1}, 6},
    {"esi", 32, {10, -1}, 6},
    {"di", 16, {11, -1}, 7},
    {"edi", 32, {11, -1}, 7},
    {"es", 16, {12, -1}, 0},
    {"cs", 16, {13, -1}, 1},
    {"ss", 16, {14, -1}, 2},
    {"ds", 16, {15, -1}, 3},
    {"fs", 16, {16, -1}, 4},
    {"gs", 16, {17, -1}, 5},
    {"eflags", 32, {18, -1}, 0},
    {"eip", 32, {19, -1}, 0},
    {"fpcr", 16, {20, -1}, 0},
    {"fpsr", 16, {21, -1}, 0},
    {"fptw", 16, {22, -1}, 0},
    {"st", 80, {23, -1}, 0},
    {"st(1)", 80, {24, -1}, 1},
    {"st(2)", 80, {25, -1}, 2},
    {"st(3)", 80, {26, -1}, 3},
    {"st(4)", 80, {27, -1}, 4},
    {"st(5)", 80, {28, -1}, 5},
    {"st(6)", 80, {29, -1}, 6},
    {"st(7)", 80, {30, -1}, 7},
};

int widen_register(int reg) {
  switch (reg) {
    case kAl: case kAh: case kAx: return kEax;
    case kCl: case kCh: case kCx: return kEcx;
    case kDl: case kDh: case kDx: return kEdx;
    case kBl: case kBh: case kBx: return kEbx;
    case kSi: return kEsi;
    case kDi: return kEdi;
    default: return reg;
  }
}

// al is {2}, ah {3} and ax {2, 3}, so al and ah are disjoint but both overlap ax. Unused -1 slots
// never match, so kNoReg overlaps nothing, itself included.
bool registers_overlap(int a, int b) {
  for (int pa : kRegisters[a].parts)
    for (int pb : kRegisters[b].parts)
      if (pa >= 0 && pa == pb) return true;
  return false;
}

}  // namespace x86
