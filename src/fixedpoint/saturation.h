// Saturation of 64-bit intermediates to the width a value is stored in.
// Products that 32-bit arithmetic would let wrap for large ratings or low
// voltages are formed in 64 bits and clamped: equal to the 32-bit result
// wherever that one does not wrap.
#pragma once

#include <cstdint>
#include <limits>

#include "fixedpoint/two_word.h"
#include "fixedpoint/wide_math.h"

inline int32_t saturateToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

#if defined(KELVARA_NATIVE_WIDE_MATH_AVAILABLE)
inline int64_t nativeSaturatingMul64(int64_t a, int64_t b) {
  int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  const bool negative = (a < 0) != (b < 0);
  return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}
#endif

inline int64_t portableSaturatingMul64(int64_t a, int64_t b) {
  const TwoWord product = multiplySigned128(a, b);
  if (fitsInt64(product)) return static_cast<int64_t>(product.low);
  return isNegative128(product) ? std::numeric_limits<int64_t>::min()
                                : std::numeric_limits<int64_t>::max();
}

// a * b in 64 bits, saturated to the int64 range instead of overflowing. The
// native and the portable form as in wide_math.h.
inline int64_t saturatingMul64(int64_t a, int64_t b) {
#if defined(KELVARA_NATIVE_WIDE_MATH)
  return nativeSaturatingMul64(a, b);
#else
  return portableSaturatingMul64(a, b);
#endif
}
