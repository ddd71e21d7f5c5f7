// Saturation: every function here clamps its result to a range instead of
// letting it wrap. Products that 32-bit arithmetic would let wrap for large
// ratings or low voltages are formed in 64 bits and clamped back to the width
// the value is stored in; wherever the 32-bit result does not wrap, the
// clamped one equals it.
#pragma once

#include <cstdint>
#include <limits>

#include "fixedpoint/wide_math.h"

// v clamped to the int32 range [INT32_MIN, INT32_MAX]; the format is the
// caller's and stays as it is.
inline int32_t saturateToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// v clamped to the int16 range [-32768, 32767]; equal to v inside it, where
// the low 16 bits already hold v. The format is the caller's (Q15 on the step
// path).
inline int16_t saturateToInt16(int32_t v) {
  if (static_cast<int16_t>(v) != v) {  // one test for both sides
    v = v < 0 ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int16_t>::max();
  }
  return static_cast<int16_t>(v);
}

// a * b in 64 bits (no shift: the result's format is the sum of the operands'
// fractional bits), saturated to the int64 range instead of overflowing. The
// exact product is formed in 128 bits by wide_math.h, in the native or the
// portable form that the build selects there.
inline int64_t saturatingMul64(int64_t a, int64_t b) {
#if defined(KELVARA_NATIVE_WIDE_MATH)
  return nativeSaturatingMul64(a, b);
#else
  return portableSaturatingMul64(a, b);
#endif
}

// v clamped to [0, 2^bits], the upper bound inclusive (bits 15: 0 to 32768,
// i.e. Q15 0 to 1.0). Domain bits <= 30; a larger bits leaves the upper side
// open (INT32_MAX).
inline int32_t limitUnsigned(int32_t v, uint32_t bits) {
  const int32_t m = bits <= 30U ? (int32_t{1} << bits) : std::numeric_limits<int32_t>::max();
  if (v > m) {
    return m;
  }
  if (v < 0) {
    return 0;
  }
  return v;
}

// v clamped to [-(2^bits - 1), 2^bits - 1], symmetric about 0 (bits 16:
// -65535 to 65535, never -65536). Domain bits <= 30; a larger bits clamps to
// [-INT32_MAX, INT32_MAX].
inline int32_t limitSigned(int32_t v, uint32_t bits) {
  const int32_t m = bits <= 30U ? (int32_t{1} << bits) - 1 : std::numeric_limits<int32_t>::max();
  if (v > m) {
    return m;
  }
  if (v < -m) {
    return -m;
  }
  return v;
}
