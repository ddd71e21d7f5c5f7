// 32-bit integer helpers with defined results where a plain int32_t operation
// would overflow: wrapping forms (modulo 2^32, as a 32-bit machine computes)
// and saturating forms (64-bit result clamped to the int32_t range).
#pragma once

#include <cstdint>
#include <limits>

inline int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t wrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

inline int32_t wrapNeg(int32_t a) {
  return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// Truncating division; the one quotient that does not fit (INT32_MIN / -1)
// wraps to INT32_MIN. b must not be 0.
inline int32_t wrapDiv(int32_t a, int32_t b) {
  if (b == -1) return wrapNeg(a);
  return a / b;
}

inline int32_t saturateToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// |a| as an unsigned number (exact for INT32_MIN too).
inline uint32_t absUnsigned(int32_t a) {
  return a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
}

// |a| saturated: INT32_MIN gives INT32_MAX.
inline int32_t absSaturated(int32_t a) {
  return saturateToInt32(static_cast<int64_t>(absUnsigned(a)));
}
