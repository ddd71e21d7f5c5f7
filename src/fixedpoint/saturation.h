// Saturation of 64-bit intermediates to the width a value is stored in.
// Products that 32-bit arithmetic would let wrap for large ratings or low
// voltages are formed in 64 bits and clamped: equal to the 32-bit result
// wherever that one does not wrap.
#pragma once

#include <cstdint>
#include <limits>

#include "fixedpoint/wide_math.h"

inline int32_t saturateToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// a * b in 64 bits, saturated to the int64 range instead of overflowing. The
// exact product is formed in 128 bits by wide_math.h, in the native or the
// portable form that the build selects there.
inline int64_t saturatingMul64(int64_t a, int64_t b) {
#if defined(KELVARA_NATIVE_WIDE_MATH)
  return nativeSaturatingMul64(a, b);
#else
  return portableSaturatingMul64(a, b);
#endif
}
