#pragma once
// C++ twins of the procedures that the x86 execution tests compile: each
// generated procedure must compute what its twin computes.

namespace reference {

inline int gcd_ref(int a, int b) {
  while (a != b)
    if (a > b)
      a -= b;
    else
      b -= a;
  return a;
}

// Wraps as the machine's addition does.
inline int fib_ref(int n) {
  unsigned a = 0, b = 1;
  for (; n > 0; --n) {
    unsigned t = a + b;
    a = b;
    b = t;
  }
  return static_cast<int>(a);
}

// Ten values derived from the arguments, all live across a conditional
// branch and used on both paths.
inline int pressure_ref(int x, int y) {
  int v[10];
  for (int i = 0; i < 10; ++i) v[i] = x * (i + 1) + y;
  int t = 0;
  if (x < y)
    for (int i = 0; i < 10; ++i) t = t * 3 + v[i];
  else
    for (int i = 9; i >= 0; --i) t = t * 5 - v[i];
  return t;
}

} // namespace reference
