// The built-in templates run natively from an executable mapping and give
// the results their callers rely on.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "x86/templates.h"

namespace {

// All templates copied once into one executable mapping.
class Templates {
 public:
  // Works in two passes that must round sizes alike: the first adds up the space needed, the
  // second copies each template to its offset. If the roundings differed, the copies could run
  // past the mapping.
  Templates() {
    size_t total = 0;
    // Rounds up to a multiple of 16, so 33 bytes take 48 and 32 stay 32; each template therefore
    // starts on a 16-byte boundary.
    for (const auto& t : x86::kBuiltinTemplates) total += (t.size + 15) & ~size_t(15);
    size_ = total;
    memory_ = static_cast<unsigned char*>(
        mmap(nullptr, total, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    size_t at = 0;
    for (const auto& t : x86::kBuiltinTemplates) {
      memcpy(memory_ + at, t.bytes, t.size);
      entries_.push_back({t.entry, memory_ + at});
      at += (t.size + 15) & ~size_t(15);
    }
  }
  ~Templates() { munmap(memory_, size_); }

  // Searches by name and casts the address to F unchecked, so the caller must name the signature
  // the template really has. An unknown name records a test failure and gives null.
  template <typename F>
  F get(const std::string& name) const {
    for (const auto& e : entries_)
      if (e.first == name) return reinterpret_cast<F>(e.second);
    ADD_FAILURE() << "no template " << name;
    return nullptr;
  }

 private:
  unsigned char* memory_ = nullptr;
  size_t size_ = 0;
  // The addresses point into memory_ and are valid only as long as the mapping is.
  std::vector<std::pair<std::string, unsigned char*>> entries_;
};

// The mapping is made on first use, shared by the tests and released at process exit, so fetched
// function pointers stay valid throughout a test.
const Templates& templates() {
  static Templates t;
  return t;
}

using IntOp = int (*)(int, int);
using MemcpyFn = void* (*)(void*, const void*, int);
using MemcmpFn = int (*)(const void*, const void*, int);
using TimeOp = void (*)(int64_t*, const int64_t*, const int64_t*);
using TimeIntOp = void (*)(int64_t*, const int64_t*, int);
using TimeRealOp = void (*)(int64_t*, const int64_t*, float);
using TimeDivT = int (*)(const int64_t*, const int64_t*);

// Compares by position, so a reordered table fails even if all the names are still there.
TEST(X86Templates, OrderAndNames) {
  const char* order[] = {"_memcpy", "_memcmp", "_mod",    "_rem",    "_tadd",  "_tsub",
                         "_tmul_i", "_tmul_r", "_tdiv_i", "_tdiv_r", "_tdiv_t"};
  for (int i = 0; i < x86::kBuiltinTemplateCount; ++i) EXPECT_STREQ(x86::kBuiltinTemplates[i].entry, order[i]);
}

TEST(X86Templates, ModAndRemSigns) {
  struct Case { int a, b, mod, rem; };
  // mod takes the sign of the divisor and rem that of the dividend: -7 is -4 * 2 + 1, giving mod
  // 1, and also -3 * 2 - 1, giving rem -1. They agree when the signs match or the division is
  // exact.
  const Case cases[] = {{-7, 2, 1, -1}, {7, -2, -1, 1}, {-4, 2, 0, 0}, {7, 2, 1, 1},
                        {-7, -2, -1, -1}, {0, 5, 0, 0}, {5, 7, 5, 5}, {-5, 7, 2, -5}};
  auto mod = templates().get<IntOp>("_mod");
  auto rem = templates().get<IntOp>("_rem");
  for (const auto& c : cases) {
    EXPECT_EQ(mod(c.a, c.b), c.mod) << c.a << " mod " << c.b;
    EXPECT_EQ(rem(c.a, c.b), c.rem) << c.a << " rem " << c.b;
  }
}

TEST(X86Templates, MemcpyLengthsAndAlignments) {
  auto copy = templates().get<MemcpyFn>("_memcpy");
  for (int dst_align = 0; dst_align < 4; ++dst_align) {
    for (int src_align = 0; src_align < 4; ++src_align) {
      // The largest case ends at byte 3 + 133 = 136 of 160, which leaves untouched bytes behind it
      // to show an overrun.
      for (int count : {0, 1, 3, 7, 8, 9, 15, 16, 31, 64, 133}) {
        alignas(16) unsigned char src[160], dst[160];
        for (int i = 0; i < 160; ++i) {
          // The values do not repeat within 160 bytes, so a copy from a shifted position shows up.
          src[i] = static_cast<unsigned char>(i * 7 + 1);
          dst[i] = 0xEE;
        }
        void* result = copy(dst + dst_align, src + src_align, count);
        EXPECT_EQ(result, dst + dst_align);
        for (int i = 0; i < 160; ++i) {
          bool inside = i >= dst_align && i < dst_align + count;
          // Undoes both offsets: with dst+1 and src+3, dst[1] must equal src[3].
          unsigned char want = inside ? src[i - dst_align + src_align] : 0xEE;
          ASSERT_EQ(dst[i], want) << "count " << count << " dst+" << dst_align << " src+" << src_align
                                  << " byte " << i;
        }
      }
    }
  }
}

TEST(X86Templates, MemcmpOrdersBytesUnsigned) {
  struct Case { std::vector<unsigned char> a, b; int count, result; };
  // 0x80 against 0x7F tells the comparisons apart, since as signed bytes 0x80 would be the
  // smaller. A count of 0 compares equal, and {3, 9} equals {3, 1} when only one byte counts.
  // Results must be exactly -1, 0 or 1.
  const Case cases[] = {
      {{1, 2}, {9, 9}, 0, 0},       {{1, 0x80}, {1, 0x7F}, 2, 1}, {{1, 0x7F}, {1, 0x80}, 2, -1},
      {{5, 6, 7}, {5, 6, 7}, 3, 0}, {{0}, {0xFF}, 1, -1},         {{3, 9}, {3, 1}, 1, 0},
  };
  auto cmp = templates().get<MemcmpFn>("_memcmp");
  for (const auto& c : cases) EXPECT_EQ(cmp(c.a.data(), c.b.data(), c.count), c.result);
}

TEST(X86Templates, TimeAddAndSubCarry) {
  struct Case { int64_t a, b, sum, difference; };
  // The first row carries from the low 32 bits into the high ones, and the second borrows back
  // when 1 is subtracted from 0x100000000.
  const Case cases[] = {
      {0xFFFFFFFFLL, 1, 0x100000000LL, 0xFFFFFFFELL},
      {0x100000000LL, 1, 0x100000001LL, 0xFFFFFFFFLL},
      {5, 7, 12, -2},
      {-1, -1, -2, 0},
      {0x7FFFFFFF00000000LL, 0x00000000FFFFFFFFLL, 0x7FFFFFFFFFFFFFFFLL, 0x7FFFFFFE00000001LL},
  };
  auto add = templates().get<TimeOp>("_tadd");
  auto sub = templates().get<TimeOp>("_tsub");
  for (const auto& c : cases) {
    int64_t r = 0;
    add(&r, &c.a, &c.b);
    EXPECT_EQ(r, c.sum);
    sub(&r, &c.a, &c.b);
    EXPECT_EQ(r, c.difference);
  }
  // The result may be one of the operands.
  int64_t x = 0xFFFFFFFFLL, one = 1;
  add(&x, &x, &one);
  EXPECT_EQ(x, 0x100000000LL);
}

TEST(X86Templates, TimeMultiplyAndDivide) {
  auto mul_i = templates().get<TimeIntOp>("_tmul_i");
  auto mul_r = templates().get<TimeRealOp>("_tmul_r");
  auto div_i = templates().get<TimeIntOp>("_tdiv_i");
  auto div_r = templates().get<TimeRealOp>("_tdiv_r");
  auto div_t = templates().get<TimeDivT>("_tdiv_t");
  // Starts nonzero so that the product 0 below has to be stored, not just left there.
  int64_t r = 99;
  // 3000000000 does not fit a signed 32-bit integer, so the high half takes part.
  const int64_t big = 3000000000LL, ten = 10, three = 3;
  mul_i(&r, &big, 0);
  EXPECT_EQ(r, 0);
  mul_i(&r, &big, 3);
  EXPECT_EQ(r, 9000000000LL);
  mul_i(&r, &big, -2);
  EXPECT_EQ(r, -6000000000LL);
  mul_r(&r, &ten, 2.5f);
  EXPECT_EQ(r, 25);
  div_i(&r, &big, 3);
  EXPECT_EQ(r, 1000000000LL);
  div_i(&r, &ten, -5);
  EXPECT_EQ(r, -2);
  // Quotients are truncated toward zero, products and quotients are exact
  // to 64 bits under the kernel's 53-bit precision, and the unit keeps its
  // control word for everything else.
  const uint16_t kernel_control = 0x027F;
  uint16_t saved_control = 0, control = 0;
  asm volatile("fnstcw %0" : "=m"(saved_control));
  asm volatile("fldcw %0" : : "m"(kernel_control));
  // Needs 61 significant bits, so a product rounded to 53 would lose the low end; three times it
  // still fits in int64_t.
  const int64_t odd = (1LL << 60) + 1;
  mul_i(&r, &odd, 3);
  EXPECT_EQ(r, 3 * odd);
  const int64_t seven = 7, minus_seven = -7, high = INT64_MAX;
  // 7 / 2 is 3.5, which rounding to nearest would make 4, and -3.5 must give -3, not the floor -4.
  div_i(&r, &seven, 2);
  EXPECT_EQ(r, 3);
  div_i(&r, &minus_seven, 2);
  EXPECT_EQ(r, -3);
  div_i(&r, &seven, -2);
  EXPECT_EQ(r, -3);
  div_i(&r, &high, 2);
  EXPECT_EQ(r, INT64_MAX / 2);
  // Read after the calls above, so a template that changes the control word must have put it back.
  asm volatile("fnstcw %0" : "=m"(control));
  EXPECT_EQ(control, kernel_control);
  // Unlike quotients, products round to nearest: about 2.7 becomes 3.
  mul_r(&r, &ten, 0.27f);
  EXPECT_EQ(r, 3);
  // Later code in the process needs the saved control word back; the EXPECT checks above do not
  // return early, so this line is reached.
  asm volatile("fldcw %0" : : "m"(saved_control));
  div_r(&r, &ten, 0.5f);
  EXPECT_EQ(r, 20);
  EXPECT_EQ(div_t(&ten, &three), 3);
  EXPECT_EQ(div_t(&big, &ten), 300000000);
}

}  // namespace
