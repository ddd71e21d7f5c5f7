// Integer helpers of the fault ride-through arithmetic. Every 32-bit step that
// can leave the signed range is formed in uint32_t and converted back, so it
// wraps modulo 2^32 instead of being undefined; the results equal plain 32-bit
// arithmetic wherever that does not overflow.
#pragma once

#include <cstdint>
#include <limits>

namespace qor::frt {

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

// Truncating division; INT32_MIN / -1 wraps to INT32_MIN. b must not be 0.
inline int32_t wrapDiv(int32_t a, int32_t b) {
  if (b == -1) return wrapNeg(a);
  return a / b;
}

// a << s in 32 bits, wrapping (s from 0 to 31).
inline int32_t wrapShl(int32_t a, int s) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << s);
}

inline int32_t saturateToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// a * b in 64 bits, saturated to the int64 range instead of overflowing.
inline int64_t saturatingMul64(int64_t a, int64_t b) {
  int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  const bool negative = (a < 0) != (b < 0);
  return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

}  // namespace qor::frt
