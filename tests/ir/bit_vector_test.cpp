// The adaptive bit vector of flow-graph nodes.
#include <gtest/gtest.h>

#include "support/bit_vector.h"

namespace {

TEST(BitVector, SetClearTestAndGrow) {
  BitVector v;
  EXPECT_TRUE(v.is_empty());
  v.set_bit(3);
  v.set_bit(100);
  EXPECT_TRUE(v.get_bit(3));
  EXPECT_TRUE(v.get_bit(100));
  EXPECT_FALSE(v.get_bit(4));
  EXPECT_FALSE(v.get_bit(100000));
  v.clear_bit(3);
  EXPECT_FALSE(v.get_bit(3));
  EXPECT_EQ(v.bits_below(1000), std::vector<size_t>{100});
  v.clear();
  EXPECT_TRUE(v.is_empty());
}

TEST(BitVector, ComplementIntersectionUnionAndCopies) {
  BitVector a;
  a.set_bit(1);
  a.set_bit(40);
  BitVector b = a; // copies are independent
  b.set_bit(2);
  EXPECT_FALSE(a.get_bit(2));
  BitVector c = b;
  c &= a;
  EXPECT_EQ(c, a);
  BitVector d = a;
  d.complement();
  EXPECT_FALSE(d.get_bit(1));
  EXPECT_TRUE(d.get_bit(0));
  EXPECT_TRUE(d.get_bit(5000));
  EXPECT_FALSE(d.is_empty());
  d &= a;
  EXPECT_TRUE(d.is_empty());
  BitVector e = a;
  e.complement();
  e |= a;
  EXPECT_TRUE(e.get_bit(1));
  EXPECT_TRUE(e.get_bit(77));
  EXPECT_NE(e, a);
}

TEST(BitVector, FarApartBitsAndComplementsListInOrder) {
  BitVector a;
  a.set_bit(1000000);
  a.set_bit(33);
  a.set_bit(35);
  EXPECT_EQ(a.bits_below(2000000), (std::vector<size_t>{33, 35, 1000000}));
  EXPECT_EQ(a.bits_below(35), std::vector<size_t>{33});
  BitVector b = a;
  b.complement();
  std::vector<size_t> first = b.bits_below(40);
  EXPECT_EQ(first.size(), 38u);
  EXPECT_EQ(first[32], 32u);
  EXPECT_EQ(first[33], 34u);
  EXPECT_FALSE(b.get_bit(1000000));
  EXPECT_TRUE(b.get_bit(999999));
  b.set_bit(33); // back to the tail: the word is no longer kept
  b.set_bit(35);
  b.set_bit(1000000);
  BitVector every;
  every.complement();
  EXPECT_EQ(b, every);
  a.clear_bit(1000000);
  BitVector c;
  c.set_bit(35);
  c.set_bit(33);
  EXPECT_EQ(a, c);
  c |= every;
  EXPECT_EQ(c, every);
}

// The visitor hands over the same bits as the list, in ascending order and
// below the limit, for stored words, a set tail and gaps between them.
TEST(BitVector, VisitingMatchesTheListOfBits) {
  struct Case {
    std::vector<size_t> set;
    bool complemented;
    size_t limit;
    std::vector<size_t> expected;
  };
  const Case cases[] = {
      {{}, false, 100, {}},
      {{0, 31, 32, 95}, false, 1000, {0, 31, 32, 95}},
      {{0, 31, 32, 95}, false, 32, {0, 31}},
      {{5, 70}, false, 70, {5}},
      {{1, 2}, true, 5, {0, 3, 4}},
      {{33}, true, 36, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                        18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 35}},
      {{}, true, 3, {0, 1, 2}},
      {{100}, false, 0, {}},
  };
  for (const Case& c : cases) {
    BitVector v;
    for (size_t bit : c.set) v.set_bit(bit);
    if (c.complemented) v.complement();
    std::vector<size_t> visited;
    v.for_each_bit_below(c.limit, [&visited](size_t bit) { visited.push_back(bit); });
    EXPECT_EQ(visited, c.expected) << "limit " << c.limit;
    EXPECT_EQ(v.bits_below(c.limit), c.expected) << "limit " << c.limit;
  }
}

// Union, intersection, difference and the overlap test against a plain
// model: sets of bits in scattered and shared words, with and without a
// complement on either side, the results reused as the next left operand
// (so storage that an earlier result left behind is written over), and
// every operation of a vector with itself.
TEST(BitVector, CombinationsMatchAModel) {
  constexpr size_t kLimit = 400; // every bit the sets below touch is under 320
  struct Model {
    std::vector<bool> bits = std::vector<bool>(kLimit, false);
    bool tail = false; // the bits from kLimit on
  };
  auto expect_same = [&](const BitVector& v, const Model& m, const char* what, int round) {
    for (size_t bit = 0; bit < kLimit; ++bit) ASSERT_EQ(v.get_bit(bit), m.bits[bit]) << what << " round " << round << " bit " << bit;
    EXPECT_EQ(v.get_bit(100000), m.tail) << what << " round " << round;
    BitVector rebuilt; // equality compares stored words: a result keeps no word equal to its fill
    if (m.tail) rebuilt.complement();
    for (size_t bit = 0; bit < kLimit; ++bit) rebuilt.set_bit(bit, m.bits[bit]);
    EXPECT_EQ(v, rebuilt) << what << " round " << round;
  };
  unsigned seed = 12345;
  auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
  auto random_pair = [&](BitVector& v, Model& m) {
    v.clear();
    m = Model();
    if (next() % 3 == 0) {
      v.complement();
      m.tail = true;
      m.bits.assign(kLimit, true);
    }
    int count = static_cast<int>(next() % 24);
    for (int k = 0; k < count; ++k) {
      // Bits cluster in a few words so that the operands share some words.
      size_t bit = (next() % 10) * 32 + next() % 32;
      bool value = next() % 4 != 0;
      v.set_bit(bit, value);
      m.bits[bit] = value;
    }
  };
  BitVector a, b;
  Model ma, mb;
  random_pair(a, ma);
  for (int round = 0; round < 400; ++round) {
    if (round % 5 == 0) random_pair(a, ma);
    random_pair(b, mb);
    const bool self = round % 7 == 0;
    const BitVector& right = self ? a : b;
    const Model& mr = self ? ma : mb;
    bool overlap = ma.tail && mr.tail;
    for (size_t bit = 0; bit < kLimit; ++bit) overlap = overlap || (ma.bits[bit] && mr.bits[bit]);
    EXPECT_EQ(a.intersects(right), overlap) << "round " << round;
    Model mc = ma;
    switch (round % 3) {
      case 0:
        a |= right;
        for (size_t bit = 0; bit < kLimit; ++bit) mc.bits[bit] = ma.bits[bit] || mr.bits[bit];
        mc.tail = ma.tail || mr.tail;
        break;
      case 1:
        a &= right;
        for (size_t bit = 0; bit < kLimit; ++bit) mc.bits[bit] = ma.bits[bit] && mr.bits[bit];
        mc.tail = ma.tail && mr.tail;
        break;
      default:
        a.subtract(right);
        for (size_t bit = 0; bit < kLimit; ++bit) mc.bits[bit] = ma.bits[bit] && !mr.bits[bit];
        mc.tail = ma.tail && !mr.tail;
        break;
    }
    ma = mc;
    expect_same(a, ma, round % 3 == 0 ? "union" : round % 3 == 1 ? "intersection" : "difference", round);
  }
}

} // namespace
