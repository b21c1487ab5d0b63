/*
 * Sign-and-magnitude arithmetic on integers of unbounded size, with special values beside the
 * finite ones. The helpers at the top work on bare magnitudes, lists of 32-bit limbs with the
 * lowest first; the operators settle the special kinds and the sign, then call them and pass the
 * result through make, which restores the normal form. Bit operations and width reduction go
 * through a two's-complement copy and back. Comparison, range tests and bit lengths depend on
 * magnitudes without leading zero limbs and on a zero that is not negative.
 */
#include "support/iinteger.h"

#include <algorithm>
#include <climits>

namespace {

using Limbs = LimbVector;

// Zero ends up as the empty list, which the other helpers test for with empty().
void trim(Limbs& m) {
  while (!m.empty() && m.back() == 0) m.pop_back();
}

int compare_mag(const Limbs& a, const Limbs& b) {
  // More limbs means a larger value only because both sides are trimmed.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

Limbs add_mag(const Limbs& a, const Limbs& b) {
  // The extra limb takes the final carry; trim removes it when it stays zero.
  Limbs r(std::max(a.size(), b.size()) + 1, 0);
  uint64_t carry = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    uint64_t s = carry;
    if (i < a.size()) s += a[i];
    if (i < b.size()) s += b[i];
    r[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  trim(r);
  return r;
}

// a - b for a >= b.
Limbs sub_mag(const Limbs& a, const Limbs& b) {
  Limbs r(a.size(), 0);
  int64_t borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Signed 64-bit arithmetic lets a limb go below zero before 2^32 is added back. For 2^32 - 1,
    // limbs {0, 1} minus {1}, the first step gives -1, stored as 0xffffffff with a borrow, and the
    // second gives 0, which trim drops.
    int64_t d = static_cast<int64_t>(a[i]) - borrow - (i < b.size() ? static_cast<int64_t>(b[i]) : 0);
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += static_cast<int64_t>(1) << 32;
    r[i] = static_cast<uint32_t>(d);
  }
  trim(r);
  return r;
}

Limbs mul_mag(const Limbs& a, const Limbs& b) {
  if (a.empty() || b.empty()) return {};
  Limbs r(a.size() + b.size(), 0);
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.size(); ++j) {
      // Cannot overflow: (2^32-1)^2 plus two further terms of at most 2^32-1 is exactly 2^64-1.
      uint64_t t = static_cast<uint64_t>(a[i]) * b[j] + r[i + j] + carry;
      r[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    // Earlier rows end one limb lower, so this limb is still zero and plain assignment loses
    // nothing.
    r[i + b.size()] = static_cast<uint32_t>(carry);
  }
  trim(r);
  return r;
}

// Expects a trimmed magnitude: {0, 5} has 32 + 3 = 35 bits, and zero has 0.
size_t bit_length_mag(const Limbs& m) {
  if (m.empty()) return 0;
  size_t bits = (m.size() - 1) * 32;
  uint32_t top = m.back();
  while (top) {
    ++bits;
    top >>= 1;
  }
  return bits;
}

Limbs shl_mag(const Limbs& m, size_t n) {
  if (m.empty()) return {};
  size_t words = n / 32, bits = n % 32;
  Limbs r(m.size() + words + 1, 0);
  for (size_t i = 0; i < m.size(); ++i) {
    // Widening keeps the bits that leave the limb; they go into the next one. 0x80000001 shifted
    // by 1 becomes 0x100000002, so limb 2 and a carry-over of 1.
    uint64_t v = static_cast<uint64_t>(m[i]) << bits;
    r[i + words] |= static_cast<uint32_t>(v);
    r[i + words + 1] |= static_cast<uint32_t>(v >> 32);
  }
  trim(r);
  return r;
}

Limbs shr_mag(const Limbs& m, size_t n) {
  size_t words = n / 32, bits = n % 32;
  if (words >= m.size()) return {};
  Limbs r(m.size() - words, 0);
  for (size_t i = 0; i < r.size(); ++i) {
    uint64_t v = m[i + words];
    // Joining two neighbouring limbs brings the incoming high bits along and avoids a shift by 32
    // when bits is 0.
    if (i + words + 1 < m.size()) v |= static_cast<uint64_t>(m[i + words + 1]) << 32;
    r[i] = static_cast<uint32_t>(v >> bits);
  }
  trim(r);
  return r;
}

// Schoolbook binary long division of magnitudes; b is not zero.
void divmod_mag(const Limbs& a, const Limbs& b, Limbs& q, Limbs& r) {
  // q and r are overwritten before a and b have been read, so they must be different objects from
  // the inputs.
  q.assign(a.size(), 0);
  r.clear();
  // Takes the bits of a from the top. r is below b before each step, hence below 2b after doubling
  // and adding a bit, so one subtraction is enough. For 7 / 2, r runs 1, then 3 reduced to 1, then
  // 3 reduced to 1, giving q = 3 and r = 1.
  for (size_t bit = bit_length_mag(a); bit-- > 0;) {
    r = shl_mag(r, 1);
    if ((a[bit / 32] >> (bit % 32)) & 1) {
      // A zero remainder has no limbs, so there must be one before its low bit can be set.
      if (r.empty()) r.push_back(0);
      r[0] |= 1;
    }
    if (compare_mag(r, b) >= 0) {
      r = sub_mag(r, b);
      q[bit / 32] |= 1u << (bit % 32);
    }
  }
  trim(q);
}

Limbs from_u64(unsigned long long v) {
  Limbs m;
  while (v) {
    m.push_back(static_cast<uint32_t>(v));
    v >>= 32;
  }
  return m;
}

} // namespace

IInteger IInteger::make(bool negative, LimbVector magnitude) {
  IInteger r;
  r.kind_ = Kind::finite;
  r.negative_ = negative;
  r.magnitude_ = std::move(magnitude);
  r.normalise();
  return r;
}

void IInteger::normalise() {
  trim(magnitude_);
  // Without this a result such as -1 / 2 would be a negative zero, which compare_finite would
  // place below zero.
  if (magnitude_.empty()) negative_ = false;
}

IInteger::IInteger() = default;
IInteger::IInteger(int v) : IInteger(static_cast<long long>(v)) {}
IInteger::IInteger(unsigned v) : IInteger(static_cast<unsigned long long>(v)) {}
IInteger::IInteger(long v) : IInteger(static_cast<long long>(v)) {}
IInteger::IInteger(unsigned long v) : IInteger(static_cast<unsigned long long>(v)) {}
IInteger::IInteger(long long v) : kind_(Kind::finite), negative_(v < 0) {
  // Negates in unsigned arithmetic because the most negative long long has no positive
  // counterpart; its magnitude 2^63 comes out right.
  unsigned long long m = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  magnitude_ = from_u64(m);
}
IInteger::IInteger(unsigned long long v) : kind_(Kind::finite), magnitude_(from_u64(v)) {}

IInteger IInteger::undetermined() { return IInteger(); }
IInteger IInteger::plus_infinity() {
  // A default-constructed value is undetermined with an empty magnitude, so changing the kind is
  // all that is needed.
  IInteger r;
  r.kind_ = Kind::plus_infinity;
  return r;
}
IInteger IInteger::minus_infinity() {
  IInteger r;
  r.kind_ = Kind::minus_infinity;
  return r;
}
IInteger IInteger::unsigned_infinity() {
  IInteger r;
  r.kind_ = Kind::unsigned_infinity;
  return r;
}

IInteger IInteger::from_decimal(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  // A leading '+' is accepted as well as '-'. A sign with no digits, or empty text, is
  // undetermined.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return undetermined();
  Limbs m;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return undetermined();
    // Appends a digit as m * 10 + d. m starts as the empty list, so leading zeros leave it empty
    // and "-0" becomes plain zero in make.
    m = add_mag(mul_mag(m, Limbs{10}), from_u64(static_cast<unsigned>(text[i] - '0')));
  }
  return make(negative, m);
}

bool IInteger::is_negative() const { return (is_finite() && negative_) || is_minus_infinity(); }
bool IInteger::is_zero() const { return is_finite() && magnitude_.empty(); }

// The range tests read the limbs (no leading zeros, zero has none and is
// not negative) instead of making and comparing two bounds each time: the
// code generator asks for every size and offset it handles.
bool IInteger::is_c_int() const {
  if (!is_finite() || magnitude_.size() > 1) return false;
  return magnitude_.empty() || magnitude_[0] <= (negative_ ? 0x80000000u : 0x7fffffffu);
}
// Narrows without a check, so ask is_c_int first; a value outside the range loses its high bits.
int IInteger::c_int() const { return static_cast<int>(c_long_long()); }
bool IInteger::is_c_unsigned() const { return is_finite() && !negative_ && magnitude_.size() <= 1; }
// Returns the lowest limb and ignores the sign, so -1 gives 1 unless is_c_unsigned was asked
// first. The special values have no limbs and give 0.
unsigned IInteger::c_unsigned() const { return magnitude_.empty() ? 0u : magnitude_[0]; }
bool IInteger::is_c_long_long() const {
  if (!is_finite() || magnitude_.size() > 2) return false;
  unsigned long long m = 0;
  for (size_t i = magnitude_.size(); i-- > 0;) m = (m << 32) | magnitude_[i];
  // The negative side reaches one further, since -2^63 fits and 2^63 does not.
  return m <= (negative_ ? 0x8000000000000000ull : 0x7fffffffffffffffull);
}
long long IInteger::c_long_long() const {
  unsigned long long m = 0;
  // Reads at most the two lowest limbs; a larger value is cut off silently, which is why
  // is_c_long_long comes first.
  for (size_t i = std::min<size_t>(magnitude_.size(), 2); i-- > 0;) m = (m << 32) | magnitude_[i];
  return negative_ ? static_cast<long long>(0ull - m) : static_cast<long long>(m);
}

std::string IInteger::to_string() const {
  switch (kind_) {
  case Kind::undetermined: return "undetermined";
  case Kind::plus_infinity: return "+infinity";
  case Kind::minus_infinity: return "-infinity";
  case Kind::unsigned_infinity: return "unsigned_infinity";
  case Kind::finite: break;
  }
  if (magnitude_.empty()) return "0";
  std::string digits;
  Limbs m = magnitude_;
  // The largest power of ten that fits in a limb, so each long division yields nine digits at
  // once.
  const Limbs billion{1000000000u};
  while (!m.empty()) {
    Limbs q, r;
    divmod_mag(m, billion, q, r);
    uint32_t chunk = r.empty() ? 0 : r[0];
    for (int k = 0; k < 9; ++k) {
      digits.push_back(static_cast<char>('0' + chunk % 10));
      chunk /= 10;
      // Inner chunks need all nine digits, zeros included, while the topmost stops at its last
      // non-zero digit. 1000000005 gives chunk 5, pushed as 500000000, then chunk 1, and the
      // reversal restores the order.
      if (q.empty() && chunk == 0) break;
    }
    m = q;
  }
  if (negative_) digits.push_back('-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

IInteger IInteger::operator-() const {
  switch (kind_) {
  case Kind::finite: return make(!negative_, magnitude_);
  case Kind::plus_infinity: return minus_infinity();
  case Kind::minus_infinity: return plus_infinity();
  case Kind::unsigned_infinity:
  case Kind::undetermined: break;
  }
  return undetermined();
}

IInteger IInteger::abs() const {
  if (is_finite()) return make(false, magnitude_);
  if (is_plus_infinity() || is_minus_infinity()) return plus_infinity();
  return undetermined();
}

IInteger IInteger::operator~() const {
  if (!is_finite()) return undetermined();
  // Infinities were turned away above because -a - 1 would let them through. ~5 is -6 and ~-1 is
  // 0.
  return -*this - IInteger(1);
}

IInteger operator+(const IInteger& a, const IInteger& b) {
  using K = IInteger::Kind;
  if (a.is_undetermined() || b.is_undetermined()) return IInteger::undetermined();
  if (!a.is_finite() || !b.is_finite()) {
    if (a.is_finite()) return b;
    if (b.is_finite()) return a;
    // Two infinities add up only when both are positive or both negative. Opposite signs, or an
    // unsigned infinity on either side, have no definite sum.
    if (a.kind_ == b.kind_ && a.kind_ != K::unsigned_infinity) return a;
    return IInteger::undetermined();
  }
  if (a.negative_ == b.negative_) return IInteger::make(a.negative_, add_mag(a.magnitude_, b.magnitude_));
  // With opposite signs the smaller magnitude is taken from the larger, as sub_mag requires, and
  // the larger one gives the sign: -3 + 5 is 5 - 3 with the sign of 5.
  int c = compare_mag(a.magnitude_, b.magnitude_);
  if (c == 0) return IInteger(0);
  if (c > 0) return IInteger::make(a.negative_, sub_mag(a.magnitude_, b.magnitude_));
  return IInteger::make(b.negative_, sub_mag(b.magnitude_, a.magnitude_));
}

IInteger operator-(const IInteger& a, const IInteger& b) {
  // Handled before the general rule because negating the unsigned infinity gives undetermined,
  // which would lose the result for a finite a.
  if (b.is_unsigned_infinity()) return a.is_finite() ? b : IInteger::undetermined();
  return a + (-b);
}

IInteger operator*(const IInteger& a, const IInteger& b) {
  if (a.is_undetermined() || b.is_undetermined()) return IInteger::undetermined();
  if (!a.is_finite() || !b.is_finite()) {
    const IInteger& inf = a.is_finite() ? b : a;
    const IInteger& other = a.is_finite() ? a : b;
    // The other operand must be finite and non-zero, for its sign decides the sign of the infinity
    // returned below.
    if (!other.is_finite() || other.is_zero() || inf.is_unsigned_infinity()) return IInteger::undetermined();
    return other.negative_ ? -inf : inf;
  }
  return IInteger::make(a.negative_ != b.negative_, mul_mag(a.magnitude_, b.magnitude_));
}

IInteger operator/(const IInteger& a, const IInteger& b) {
  if (!a.is_finite() || !b.is_finite()) return IInteger::undetermined();
  if (b.is_zero()) return a.is_zero() ? IInteger::undetermined() : IInteger::unsigned_infinity();
  Limbs q, r;
  // Dividing magnitudes truncates toward zero: -7 / 2 gives 3 with a minus sign, so -3, and the
  // matching remainder in operator% is -1.
  divmod_mag(a.magnitude_, b.magnitude_, q, r);
  return IInteger::make(a.negative_ != b.negative_, q);
}

IInteger operator%(const IInteger& a, const IInteger& b) {
  if (!a.is_finite() || !b.is_finite() || b.is_zero()) return IInteger::undetermined();
  Limbs q, r;
  divmod_mag(a.magnitude_, b.magnitude_, q, r);
  return IInteger::make(a.negative_, r);
}

// Counts the magnitude and ignores the sign, so -1 has length 1.
size_t IInteger::bit_length() const { return bit_length_mag(magnitude_); }

// Gives the value modulo 2^(32 * limbs), dropping higher limbs. To get the value back, the caller
// must leave room for a sign bit above the magnitude, hence the extra limb callers ask for.
LimbVector IInteger::twos_complement(size_t limbs) const {
  Limbs r(limbs, 0);
  for (size_t i = 0; i < magnitude_.size() && i < limbs; ++i) r[i] = magnitude_[i];
  if (negative_) {
    uint64_t carry = 1;
    for (auto& w : r) {
      // Inverts and adds one, the carry running through zero limbs: -1 in two limbs goes from {1,
      // 0} to {0xffffffff, 0xffffffff}.
      uint64_t t = static_cast<uint64_t>(static_cast<uint32_t>(~w)) + carry;
      w = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  return r;
}

IInteger IInteger::from_twos_complement(LimbVector limbs) {
  // The top bit of the last limb is the sign, so the caller must have extended the sign that far.
  // {0xfffffffe, 0xffffffff} is negated to {2, 0} and read as -2.
  bool negative = !limbs.empty() && (limbs.back() & 0x80000000u);
  if (negative) {
    uint64_t carry = 1;
    for (auto& w : limbs) {
      uint64_t t = static_cast<uint64_t>(static_cast<uint32_t>(~w)) + carry;
      w = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  return make(negative, std::move(limbs));
}

// The limb added to the longer operand holds pure sign bits, so a magnitude with its top bit set
// is not mistaken for a negative value. -1 & 5 combines {0xffffffff, 0xffffffff} with {5, 0} and
// gives 5.
#define IINTEGER_BITWISE(OP)                                                                     \
  IInteger operator OP(const IInteger& a, const IInteger& b) {                                   \
    if (!a.is_finite() || !b.is_finite()) return IInteger::undetermined();                       \
    size_t limbs = std::max(a.magnitude_.size(), b.magnitude_.size()) + 1;                       \
    Limbs x = a.twos_complement(limbs), y = b.twos_complement(limbs);                            \
    for (size_t i = 0; i < limbs; ++i) x[i] = x[i] OP y[i];                                      \
    return IInteger::from_twos_complement(std::move(x));                                         \
  }
IINTEGER_BITWISE(&)
IINTEGER_BITWISE(|)
IINTEGER_BITWISE(^)
#undef IINTEGER_BITWISE

IInteger IInteger::shift_left(const IInteger& amount) const {
  if (!is_finite() || !amount.is_finite()) return undetermined();
  if (amount.is_negative()) return shift_right(-amount);
  // Tested before the bound so that zero stays zero for any finite amount.
  if (is_zero()) return *this;
  // Limits the memory a shift can claim and ensures that the conversion of the amount below is
  // exact.
  if (amount > IInteger(max_shift)) return undetermined();
  // A left shift multiplies by 2^n exactly, so shifting the magnitude is right for negative values
  // too.
  return make(negative_, shl_mag(magnitude_, static_cast<size_t>(amount.c_long_long())));
}

IInteger IInteger::shift_right(const IInteger& amount) const {
  if (!is_finite() || !amount.is_finite()) return undetermined();
  if (amount.is_negative()) return shift_left(-amount);
  // Past the last bit only the sign is left.
  if (amount >= IInteger(static_cast<unsigned long long>(bit_length()))) return negative_ ? IInteger(-1) : IInteger(0);
  // The amount is now below the bit length, so it fits.
  size_t n = static_cast<size_t>(amount.c_long_long());
  if (!negative_) return make(false, shr_mag(magnitude_, n));
  // floor(a / 2^n) for negative a is -((|a| - 1) >> n) - 1.
  Limbs m = sub_mag(magnitude_, Limbs{1});
  // For -5 shifted by 1: 5 - 1 = 4, shifted to 2, then -2 - 1 = -3, which is -2.5 rounded down.
  return -make(false, shr_mag(m, n)) - IInteger(1);
}

int IInteger::compare_finite(const IInteger& o) const {
  if (negative_ != o.negative_) return negative_ ? -1 : 1;
  int c = compare_mag(magnitude_, o.magnitude_);
  // Among negative values the larger magnitude is the smaller number, so the result is reversed.
  return negative_ ? -c : c;
}

bool operator==(const IInteger& a, const IInteger& b) {
  // This makes operator!= true for an undetermined value even against itself.
  if (a.is_undetermined() || b.is_undetermined()) return false;
  if (a.kind_ != b.kind_) return false;
  return !a.is_finite() || a.compare_finite(b) == 0;
}

namespace {
// Rank for ordering: -inf, finite, +inf (the unsigned infinity ranks as +inf).
int rank(const IInteger& v) {
  // Undetermined would fall through to the top rank, so callers must reject it first.
  if (v.is_minus_infinity()) return 0;
  if (v.is_finite()) return 1;
  return 2;
}
} // namespace

bool operator<(const IInteger& a, const IInteger& b) {
  if (a.is_undetermined() || b.is_undetermined()) return false;
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  return a.is_finite() && a.compare_finite(b) < 0;
}

bool operator<=(const IInteger& a, const IInteger& b) {
  if (a.is_undetermined() || b.is_undetermined()) return false;
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  // Infinities of equal rank satisfy <= in both directions, so positive and unsigned infinity are
  // each <= the other although == says they differ.
  return !a.is_finite() || a.compare_finite(b) <= 0;
}

IInteger reduce_to_width(const IInteger& v, long bits, bool is_signed) {
  // Width 0 leaves a finite value no bits, so the result is 0; a negative width returns the value
  // unchanged.
  if (!v.is_finite() || bits <= 0) return bits == 0 && v.is_finite() ? IInteger(0) : v;
  // A value far narrower than the width is in range (a non-negative one for
  // either signedness, a negative one when signed).
  if (static_cast<unsigned long>(bits) > v.bit_length() + 1 && (is_signed || !v.negative_)) return v;
  // Widths past the shift bound are not built bit by bit.
  if (bits > IInteger::max_shift) return IInteger::undetermined();
  // The exact range for this width, -128 to 127 for 8 signed bits. The bound checked above keeps
  // these shifts within max_shift.
  IInteger low = is_signed ? -IInteger(1).shift_left(IInteger(bits - 1)) : IInteger(0);
  IInteger high = IInteger(1).shift_left(IInteger(is_signed ? bits - 1 : bits)) - IInteger(1);
  if (low <= v && v <= high) return v;
  // Leaves at least one bit above the requested width, so clearing the upper bits always yields a
  // non-negative result.
  size_t limbs = static_cast<size_t>(bits) / 32 + 1;
  limbs = std::max(limbs, v.magnitude_.size() + 1);
  Limbs t = v.twos_complement(limbs);
  // Keep the low bits; for a signed result copy bit bits-1 upwards.
  size_t top = static_cast<size_t>(bits);
  // Bit bits-1 becomes the sign. At 8 bits, 200 is 0xc8 with bit 7 set, so the bits above are
  // filled with ones and the result is -56; unsigned, 300 is 0x12c and keeps 0x2c, which is 44.
  bool sign = is_signed && ((t[(top - 1) / 32] >> ((top - 1) % 32)) & 1);
  for (size_t bit = top; bit < limbs * 32; ++bit) {
    uint32_t mask = 1u << (bit % 32);
    if (sign) t[bit / 32] |= mask;
    else t[bit / 32] &= ~mask;
  }
  return IInteger::from_twos_complement(std::move(t));
}

IInteger reduce_to_width(const IInteger& v, const IInteger& bits, bool is_signed) {
  if (bits.is_undetermined()) return IInteger::undetermined();
  if (!bits.is_finite()) return !is_signed && v.is_negative() ? -v : v;
  // A finite width beyond int is refused here, even for a value that would already be in range.
  if (!bits.is_c_int()) return IInteger::undetermined();
  return reduce_to_width(v, static_cast<long>(bits.c_int()), is_signed);
}
