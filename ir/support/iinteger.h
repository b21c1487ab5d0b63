#pragma once
// Arbitrary-precision integer held by value in IR nodes. Besides the finite
// integers it has four special values: undetermined (a value nobody knows),
// positive and negative infinity, and the unsigned infinity that dividing a
// non-zero value by zero gives.
//
// Rules for the special values:
// - every operation with an undetermined operand gives undetermined, and an
//   undetermined value equals nothing, not even itself;
// - ordering: negative infinity < every finite value < positive infinity;
//   the unsigned infinity orders like positive infinity but equals only
//   itself;
// - adding or subtracting a finite value leaves an infinity as it is; the
//   sign of an infinity follows negation and multiplication by a non-zero
//   finite value; every other combination with an infinity (infinity minus
//   infinity, infinity times zero, division, remainder, bit operations,
//   shifts) gives undetermined;
// - shifts by more than max_shift bits, and reductions of a negative value
//   to an unsigned width above max_shift, give undetermined instead of
//   building a huge value (a zero stays zero, right shifts past the end give
//   0 or -1 as the exact result would).
#include <cstdint>
#include <string>
#include <vector>

#include "support/limb_vector.h"

class IInteger {
public:
  enum class Kind : uint8_t { finite, undetermined, plus_infinity, minus_infinity, unsigned_infinity };

  // Largest shift amount that is carried out exactly.
  static constexpr long max_shift = 1 << 16;

  IInteger(); // undetermined
  IInteger(int v);
  IInteger(unsigned v);
  IInteger(long v);
  IInteger(unsigned long v);
  IInteger(long long v);
  IInteger(unsigned long long v);

  static IInteger undetermined();
  static IInteger plus_infinity();
  static IInteger minus_infinity();
  static IInteger unsigned_infinity();
  // Decimal text with an optional leading '-'; anything else is undetermined.
  static IInteger from_decimal(const std::string& text);

  Kind kind() const { return kind_; }
  bool is_finite() const { return kind_ == Kind::finite; }
  bool is_undetermined() const { return kind_ == Kind::undetermined; }
  bool is_plus_infinity() const { return kind_ == Kind::plus_infinity; }
  bool is_minus_infinity() const { return kind_ == Kind::minus_infinity; }
  bool is_unsigned_infinity() const { return kind_ == Kind::unsigned_infinity; }
  bool is_negative() const; // finite and below zero, or negative infinity
  bool is_zero() const;

  // Conversions to host integers when the value fits.
  bool is_c_int() const;
  int c_int() const;
  bool is_c_unsigned() const;
  unsigned c_unsigned() const;
  bool is_c_long_long() const;
  long long c_long_long() const;

  // Decimal text; the special values read "undetermined", "+infinity",
  // "-infinity" and "unsigned_infinity".
  std::string to_string() const;

  IInteger operator-() const;
  IInteger abs() const;
  IInteger operator~() const; // two's-complement not: -a - 1

  friend IInteger operator+(const IInteger& a, const IInteger& b);
  friend IInteger operator-(const IInteger& a, const IInteger& b);
  friend IInteger operator*(const IInteger& a, const IInteger& b);
  // Quotient truncated toward zero. b = 0 gives the unsigned infinity when
  // a is not zero and undetermined when it is.
  friend IInteger operator/(const IInteger& a, const IInteger& b);
  // Remainder of the truncating division, with the sign of a; b = 0 gives
  // undetermined.
  friend IInteger operator%(const IInteger& a, const IInteger& b);
  // Bit operations on the two's-complement patterns of unbounded width.
  friend IInteger operator&(const IInteger& a, const IInteger& b);
  friend IInteger operator|(const IInteger& a, const IInteger& b);
  friend IInteger operator^(const IInteger& a, const IInteger& b);
  // Shifts; a negative amount shifts the other way. Right shifts propagate
  // the sign (they round toward negative infinity).
  IInteger shift_left(const IInteger& amount) const;
  IInteger shift_right(const IInteger& amount) const;

  friend bool operator==(const IInteger& a, const IInteger& b);
  friend bool operator!=(const IInteger& a, const IInteger& b) { return !(a == b); }
  // Ordering; false whenever an operand is undetermined.
  friend bool operator<(const IInteger& a, const IInteger& b);
  friend bool operator>(const IInteger& a, const IInteger& b) { return b < a; }
  friend bool operator<=(const IInteger& a, const IInteger& b);
  friend bool operator>=(const IInteger& a, const IInteger& b) { return b <= a; }

  IInteger& operator+=(const IInteger& b) { return *this = *this + b; }
  IInteger& operator-=(const IInteger& b) { return *this = *this - b; }
  IInteger& operator*=(const IInteger& b) { return *this = *this * b; }

private:
  Kind kind_ = Kind::undetermined;
  bool negative_ = false;
  LimbVector magnitude_; // little-endian limbs, no leading zeros

  static IInteger make(bool negative, LimbVector magnitude);
  void normalise();
  int compare_finite(const IInteger& other) const;
  LimbVector twos_complement(size_t limbs) const;
  static IInteger from_twos_complement(LimbVector limbs);
  size_t bit_length() const;
  friend IInteger reduce_to_width(const IInteger& v, long bits, bool is_signed);
};

// Reduces v modulo 2^bits into the signed range -2^(bits-1) .. 2^(bits-1)-1
// or the unsigned range 0 .. 2^bits-1. Values already in range and the
// special values come back unchanged.
IInteger reduce_to_width(const IInteger& v, long bits, bool is_signed);
// The same with a bit size that may itself be special: an infinite bit size
// leaves v unchanged, except that an unsigned request with a negative v
// gives its negation; an undetermined bit size gives undetermined.
IInteger reduce_to_width(const IInteger& v, const IInteger& bits, bool is_signed);
