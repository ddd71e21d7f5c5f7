// The model's fixed-point toolbox. Where each kind of function lives:
//
//   fixed_point.h  Q15 arithmetic (mulQ15, divQ15 and their 64-bit forms,
//                  divQ15Scaled), moving average and mean, integer power,
//                  reduceDecimals, integer square roots, Q15 sine and cosine of
//                  a binary angle and the four arctangent approximations (the
//                  angle functions are defined in fixed_point_angle.cpp).
//   saturation.h   clamping to a range: saturateToInt32, saturateToInt16, saturatingMul64,
//                  limitUnsigned, limitSigned.
//   wrapping.h     explicit 32-bit wrapping arithmetic (wrappingAdd32, ...),
//                  unsigned magnitudes and the defined truncating divisions
//                  truncatingDiv32 / truncatingDiv64.
//   wide_math.h    64-bit results whose intermediate exceeds 64 bits
//                  (mulDivTruncating64, mulAddDivTruncating64, the 128-bit
//                  product behind saturatingMul64), in a native and a portable
//                  two-word form (two_word.h, used by wide_math.h only);
//                  KELVARA_PORTABLE_WIDE_MATH selects the portable one.
//   ramp_filter.h  RampFilter, the linear-ramp / first-order-lag filter.
//
// Every function states the format of its arguments and result and what it
// does on overflow (wraps, saturates, or the input range it needs).
//
// Formats: Q15 is n / 32768 (32768 = 1.0, held in int32_t); a binary angle is
// n * pi / 2^31 (2^30 = pi/2, arithmetic on angles wraps modulo 2^32).
// Divisions truncate toward zero; right shifts of signed values are
// arithmetic (round toward minus infinity). Values formed "in 32 bits" wrap
// modulo 2^32 explicitly (wrapping.h).
//
// The functions called on every simulation step are inline here; the angle
// functions, which the step never calls, live in fixed_point_angle.cpp.
#pragma once

#include <cmath>
#include <cstdint>

#include "fixedpoint/wrapping.h"

// ---------------------------------------------------------------------------
// Arithmetic

// Pushes sample into history (newest first, length entries) and returns the
// truncated mean of the newest length samples. The oldest entry drops out
// unread. The sum is 64-bit, so it cannot overflow; the mean of int32 values
// always fits in int32. A length below 1 returns the sample and leaves the
// history untouched.
inline int32_t movingAverage(int32_t history[], int32_t sample, int32_t length) {
  if (length < 1) {
    return sample;
  }
  int64_t sum = sample;
  for (int32_t i = length - 1; i >= 1; --i) {
    history[i] = history[i - 1];
    sum += history[i];
  }
  history[0] = sample;
  return static_cast<int32_t>(sum / length);
}

// *accumulator / count (truncating), 0 for count <= 0; clears *accumulator.
inline int32_t takeMean(int32_t* accumulator, int32_t count) {
  int32_t mean = 0;
  if (count > 0) {
    mean = *accumulator / count;
  }
  *accumulator = 0;
  return mean;
}

// base^exponent. Positive exponents multiply in 32 bits, wrapping modulo 2^32
// (square-and-multiply gives the same residue as repeated multiplication).
// Negative exponents divide 1 by base |exponent| times, truncating: 0 for
// |base| > 1, 1 for base 1, (-1)^|exponent| for base -1. A zero base with a
// negative exponent gives 0.
inline int32_t powInt(int32_t base, int32_t exponent) {
  if (exponent >= 0) {
    uint32_t result = 1U;
    uint32_t factor = static_cast<uint32_t>(base);
    for (uint32_t e = static_cast<uint32_t>(exponent); e != 0U; e >>= 1U) {
      if ((e & 1U) != 0U) {
        result *= factor;
      }
      factor *= factor;
    }
    return static_cast<int32_t>(result);
  }
  if (base == 1) {
    return 1;
  }
  if (base == -1) {
    return (unsignedMagnitude32(exponent) & 1U) != 0U ? -1 : 1;
  }
  return 0;
}

// (a * 32768) / b in 32 bits. For |a| >= 65536 the dividend is pre-scaled:
// shift s starts at 15 and drops by one per doubling of the bound 65536 that
// |a| reaches, so a << s stays inside 32 bits; the quotient is shifted back by
// 15 - s (losing 15 - s low bits). That final shift wraps modulo 2^32.
// Domain |a| < 2^30, b != 0; beyond it s stops at 0 and b = 0 gives 0.
inline int32_t divQ15Scaled(int32_t a, int32_t b) {
  int32_t shift = 15;
  int64_t bound = 0x10000;
  while ((a >= bound || a <= -bound) && shift > 0) {
    --shift;
    bound *= 2;
  }
  const int32_t quotient = truncatingDiv32(wrappingShl32(a, static_cast<uint32_t>(shift)), b);
  return wrappingShl32(quotient, static_cast<uint32_t>(15 - shift));
}

// Divides *value by 10 (truncating) until it is at most limit; returns the
// number of divisions. A value already at most limit is left as it is.
// Domain limit >= 0; for a negative limit the divisions stop at 0.
inline uint32_t reduceDecimals(int32_t* value, int32_t limit) {
  int32_t v = *value;
  if (v <= limit) {
    return 0U;
  }
  uint32_t divisions = 0U;
  while (v > limit && v != 0) {
    v /= 10;
    ++divisions;
  }
  *value = v;
  return divisions;
}

// Q15 product (a * b) >> 15: 32-bit product (wrapping), arithmetic shift, so
// negative results round toward minus infinity: mulQ15(-1, 1) is -1.
inline int32_t mulQ15(int32_t a, int32_t b) {
  return wrappingMul32(a, b) >> 15;
}

// Q15 product (a * b) / 32768 in 64 bits, truncating toward zero:
// mulQ15Wide(-1, 1) is 0.
inline int64_t mulQ15Wide(int32_t a, int32_t b) {
  return (static_cast<int64_t>(a) * static_cast<int64_t>(b)) / 32768;
}

// Q15 quotient (a << 15) / b, shift and truncating division in 32 bits.
// Domain |a| < 65536, b != 0; beyond it the shift wraps and b = 0 gives 0.
inline int32_t divQ15(int32_t a, int32_t b) {
  return truncatingDiv32(wrappingShl32(a, 15U), b);
}

// Q15 quotient (a * 32768) / b in 64 bits, truncating. b = 0 gives 0.
inline int64_t divQ15Wide(int32_t a, int32_t b) {
  return truncatingDiv64(static_cast<int64_t>(a) * 32768, static_cast<int64_t>(b));
}

// ---------------------------------------------------------------------------
// Square roots (double precision, truncated toward zero)

// Truncated square root of x, 0 to 65535.
inline int32_t sqrtU32(uint32_t x) {
  return static_cast<int32_t>(std::sqrt(static_cast<double>(x)));
}

// Truncated square root of x taken as the nearest double (2^64 - 1 becomes
// 2^64, so its root is 4294967296).
inline int64_t sqrtU64(uint64_t x) {
  return static_cast<int64_t>(std::sqrt(static_cast<double>(x)));
}

// ---------------------------------------------------------------------------
// Sine and cosine of a binary angle (fixed_point_angle.cpp)
//
// t = angle * 2^-31 * 3.141592 (pi to six decimals), result truncated toward
// zero from sin(t) or cos(t) * 32768. The results are int32 Q15 values and
// must stay 32-bit: about fourteen angles near +/-2^30 give a sine of
// exactly +/-32768, and angles within +/-7 of 0 give a cosine of 32768.

int32_t sinAngle(int32_t angle);
// The same computation and result as sinAngle.
int32_t sinQ15(int32_t angle);
int32_t cosQ15(int32_t angle);
// *sinOut := sinQ15(angle), *cosOut := cosQ15(angle).
void sinCosQ15(int32_t angle, int32_t* sinOut, int32_t* cosOut);

// ---------------------------------------------------------------------------
// Arctangents (fixed_point_angle.cpp): binary angle of the vector (x, y),
// -2^31 to 2^31 - 1; 0 for the zero vector.

// Rational kernel atan z ~ z / (1 + 0.28125 z^2) on the low 16 bits of y and x.
int32_t atan2Rational(int32_t y, int32_t x);
// Cubic kernel on a Q31 ratio; valid for every int32 pair.
int32_t atan2Cubic(int32_t y, int32_t x);
// 5th-order kernel on a Q15 ratio; |x|, |y| <= 65535.
int32_t atan2Poly5(int32_t y, int32_t x);
// 7th-order kernel on a Q15 ratio; |x|, |y| <= 65535.
int32_t atan2Poly7(int32_t y, int32_t x);
