// The back end end to end: thirteen procedures built with the IR builder
// go through the code generator's pass pipeline (lowering, s2m, gen,
// il2cfg, lsra, cfg2il, fin, asm); the code is loaded with its relocations
// and fixups and each procedure is called and compared with its C++ twin.
#include "x86_pipeline_world.h"

using namespace pipeline_world;

namespace {

// Built on first use and never deleted, so the tests share one compilation and its code stays
// mapped until the program exits.
Compiled& compiled() {
  static Compiled* c = new Compiled();
  return *c;
}
template <typename F>
F fn(ProcedureSymbol* symbol) {
  // F has to be the procedure's C signature, as the cast takes it on trust.
  return compiled().image->entry<F>(symbol);
}

TEST(PipelineExec, CompilesWithoutErrorsAndNoVirtualRegisterSurvives) {
  Compiled& c = compiled();
  EXPECT_EQ(error_count, 0);
  EXPECT_TRUE(loader::recorded().errors.empty()) << loader::recorded().errors.front();
  // The probe adds an entry only for a body that is an instruction list, so the count also shows
  // that no procedure was passed over.
  EXPECT_EQ(c.probe->survivors.size(), 13u);
  for (const auto& [proc, count] : c.probe->survivors) EXPECT_EQ(count, 0) << proc;
}

TEST(PipelineExec, GcdAndFibonacciLoops) {
  auto gcd = fn<int (*)(int, int)>(compiled().procs.gcd);
  for (auto p : {std::make_pair(84, 120), std::make_pair(17, 5), std::make_pair(9, 9), std::make_pair(1071, 462)})
    EXPECT_EQ(gcd(p.first, p.second), gcd_ref(p.first, p.second)) << p.first << ", " << p.second;
  auto fib = fn<int (*)(int)>(compiled().procs.fib);
  // 46 is the largest index whose Fibonacci number, 1836311903, fits in an int.
  for (int n : {0, 1, 2, 10, 30, 46}) EXPECT_EQ(fib(n), fib_ref(n)) << n;
  auto lcm = fn<int (*)(int, int)>(compiled().procs.lcm);
  for (auto p : {std::make_pair(4, 6), std::make_pair(21, 6), std::make_pair(7, 7)})
    EXPECT_EQ(lcm(p.first, p.second), lcm_ref(p.first, p.second)) << p.first << ", " << p.second;
}

TEST(PipelineExec, SieveOverAGlobalArray) {
  auto sieve = fn<int (*)(int)>(compiled().procs.sieve);
  int* marks = compiled().image->data<int>(g_sieve_array);
  for (int n : {2, 3, 10, 50, 100}) {
    std::vector<int> expected;
    EXPECT_EQ(sieve(n), sieve_ref(n, &expected)) << n;
    // All 100 words are compared, so a mark stored at or past n would show too.
    EXPECT_EQ(std::vector<int>(marks, marks + kSieveSize), expected) << n;
  }
}

TEST(PipelineExec, FloatPolynomialAndComparesInBranches) {
  auto poly = fn<float (*)(float, float)>(compiled().procs.poly);
  for (float x : {0.0f, 1.0f, -2.5f, 0.125f, 1000.0f}) EXPECT_FLOAT_EQ(poly(x, 0.5f), poly_ref(x, 0.5f)) << x;
  auto fclass = fn<int (*)(float, float)>(compiled().procs.fclass);
  // The thresholds 10 and -1.5 are among the values, so both inclusive compares meet equality;
  // (10, -1.5) gives 3 + 10 + 100 = 113.
  const float values[] = {-3.0f, -1.5f, -1.0f, 0.0f, 2.25f, 10.0f, 12.0f};
  for (float x : values)
    for (float y : values) EXPECT_EQ(fclass(x, y), fclass_ref(x, y)) << x << ", " << y;
}

TEST(PipelineExec, ModRemAndTimeTemplatesThroughCalls) {
  auto modrem = fn<int (*)(int, int)>(compiled().procs.modrem);
  // The signs take all four combinations: (-7, 3) has mod 2 and rem -1 and gives 1999, (7, -3) has
  // mod -2 and rem 1 and gives -1999.
  for (auto p : {std::make_pair(7, 3), std::make_pair(-7, 3), std::make_pair(7, -3), std::make_pair(-7, -3),
                 std::make_pair(6, 3), std::make_pair(0, 5)})
    EXPECT_EQ(modrem(p.first, p.second), modrem_ref(p.first, p.second)) << p.first << ", " << p.second;
  auto time_ops = fn<void (*)(int64_t*, int, int, int)>(compiled().procs.time);
  struct Case {
    int lo, hi, n;
  };
  // {-1, 0, 2} is t = 4294967295, where t + t carries into the high word; {-10, -1, 4} is t = -10
  // and gives -80 + 10 = -70.
  for (Case c : {Case{5, 0, 3}, Case{-1, 0, 2}, Case{123456789, 7, 1000}, Case{-10, -1, 4}, Case{9, 1, 0}}) {
    int64_t out = 0x5a5a5a5a5a5a5a5a;
    time_ops(&out, c.lo, c.hi, c.n);
    EXPECT_EQ(out, time_ref(c.lo, c.hi, c.n)) << c.lo << ", " << c.hi << ", " << c.n;
  }
}

TEST(PipelineExec, RecordCopiesOf12And200Bytes) {
  for (auto [symbol, size] : {std::make_pair(compiled().procs.copy12, 12), std::make_pair(compiled().procs.copy200, 200)}) {
    auto copy = fn<void (*)(uint8_t*, const uint8_t*)>(symbol);
    // Four guard bytes stand on each side of the destination. As 7 is odd, the 200 source bytes
    // are all different, so a misplaced word cannot pass.
    std::vector<uint8_t> src(size), dst(size + 8, 0xee);
    for (int i = 0; i < size; ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
    copy(dst.data() + 4, src.data());
    EXPECT_EQ(std::vector<uint8_t>(dst.begin() + 4, dst.begin() + 4 + size), src) << size;
    for (int i : {0, 1, 2, 3, size + 4, size + 5, size + 6, size + 7}) EXPECT_EQ(dst[i], 0xee) << size << " byte " << i;
  }
}

TEST(PipelineExec, IntegersLiveAcrossABranchAndAcrossCalls) {
  auto pressure = fn<int (*)(int, int)>(compiled().procs.pressure);
  auto across = fn<int (*)(int, int)>(compiled().procs.across);
  // The equal pair takes the else branch of pressure, as its compare is a strict less-than.
  for (auto p : {std::make_pair(2, 7), std::make_pair(7, 2), std::make_pair(-3, -3), std::make_pair(11, 40),
                 std::make_pair(-20, 9)}) {
    EXPECT_EQ(pressure(p.first, p.second), pressure_ref(p.first, p.second)) << p.first << ", " << p.second;
    EXPECT_EQ(across(p.first, p.second), across_ref(p.first, p.second)) << p.first << ", " << p.second;
  }
}

TEST(PipelineExec, FloatsLiveAcrossCalls) {
  auto fcalls = fn<float (*)(float, int)>(compiled().procs.fcalls);
  // (-2.5, -4) gives -3.75 * -0.5 + 1 + 1 = 3.875: mod(-4, 5) is 1 and rem(-4, 3) is -1.
  for (auto p : {std::make_pair(1.0f, 7), std::make_pair(-2.5f, -4), std::make_pair(0.0f, 0), std::make_pair(3.75f, 13)})
    EXPECT_FLOAT_EQ(fcalls(p.first, p.second), fcalls_ref(p.first, p.second)) << p.first << ", " << p.second;
}

} // namespace
