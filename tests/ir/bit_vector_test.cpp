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

} // namespace
