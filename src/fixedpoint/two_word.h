// Signed 128-bit integers as two 64-bit words, in plain standard C++: the
// portable form of the wide intermediates, for compilers without a 128-bit
// integer type or overflow-checking builtins. An implementation detail of
// wide_math.h, the only header that includes it.
//
// A TwoWord holds a value in two's complement over 128 bits: high carries
// the sign, value = high * 2^64 + low with high read as signed. Every
// operation works in uint64_t, where wrapping is defined.
#pragma once

#include <cstdint>

#include "fixedpoint/wrapping.h"

struct TwoWord {
  uint64_t high;
  uint64_t low;
};

// v sign-extended to 128 bits.
constexpr TwoWord signExtendTo128(int64_t v) {
  return {v < 0 ? ~uint64_t{0} : uint64_t{0}, static_cast<uint64_t>(v)};
}

constexpr bool isNegative128(TwoWord v) {
  return (v.high >> 63) != 0U;
}

// -v modulo 2^128. Read unsigned, the negation of a negative value is its
// exact magnitude, -2^127 included.
constexpr TwoWord negate128(TwoWord v) {
  return {~v.high + (v.low == 0U ? 1U : 0U), 0U - v.low};
}

// True when v lies in the int64 range: the high word is the sign extension
// of the low word.
constexpr bool fitsInt64(TwoWord v) {
  return v.high == signExtendTo128(static_cast<int64_t>(v.low)).high;
}

// True when v lies in the int32 range.
constexpr bool fitsInt32(int64_t v) {
  return static_cast<uint64_t>(v) + 0x80000000U <= 0xFFFFFFFFU;
}

// The exact product of two unsigned 64-bit values, from the four products of
// their 32-bit halves (each below 2^64).
constexpr TwoWord multiplyUnsigned128(uint64_t a, uint64_t b) {
  constexpr uint64_t kHalf = 0xFFFFFFFFU;
  const uint64_t aLow = a & kHalf;
  const uint64_t aHigh = a >> 32;
  const uint64_t bLow = b & kHalf;
  const uint64_t bHigh = b >> 32;
  const uint64_t lowLow = aLow * bLow;
  const uint64_t lowHigh = aLow * bHigh;
  const uint64_t highLow = aHigh * bLow;
  const uint64_t highHigh = aHigh * bHigh;
  // Bits 32 to 95: three terms below 2^32 each, so the sum cannot wrap; its
  // upper half carries into the high word.
  const uint64_t middle = (lowLow >> 32) + (lowHigh & kHalf) + (highLow & kHalf);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & kHalf)};
}

// a * b, exact (|a * b| <= 2^126). Factors that both fit in 32 bits give a
// product within 2^62, formed directly in 64 bits.
constexpr TwoWord multiplySigned128(int64_t a, int64_t b) {
  if (fitsInt32(a) && fitsInt32(b)) {
    return signExtendTo128(a * b);
  }
  const TwoWord magnitude = multiplyUnsigned128(unsignedMagnitude64(a), unsignedMagnitude64(b));
  return (a < 0) != (b < 0) ? negate128(magnitude) : magnitude;
}

// v + c modulo 2^128 (exact for every v that is a product of two int64).
constexpr TwoWord add128(TwoWord v, int64_t c) {
  const TwoWord addend = signExtendTo128(c);
  const uint64_t low = v.low + addend.low;
  const uint64_t carry = low < v.low ? 1U : 0U;
  return {v.high + addend.high + carry, low};
}

// n / d truncated toward zero, d != 0: the low 64 bits of the exact
// quotient (the quotient itself wherever it fits in int64).
//
// Unsigned long division of the magnitudes: the high word first, whose
// quotient lies above bit 63 and drops out, then the low word bit by bit,
// shifting and subtracting. The remainder stays below the divisor (at most
// 2^63), so the shifted remainder still fits in 64 bits.
constexpr int64_t divideTruncating128(TwoWord n, int64_t d) {
  const bool negative = isNegative128(n) != (d < 0);
  const TwoWord dividend = isNegative128(n) ? negate128(n) : n;
  const uint64_t divisor = unsignedMagnitude64(d);
  uint64_t remainder = dividend.high % divisor;
  uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    remainder = (remainder << 1) | ((dividend.low >> bit) & 1U);
    quotient <<= 1;
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1U;
    }
  }
  return static_cast<int64_t>(negative ? 0U - quotient : quotient);
}
