// Conversions of the block's double inputs to the model's integers.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Truncation toward zero to int32_t. NaN gives 0; values at or above 2^31
// (+inf included) give INT32_MAX; values at or below -2^31 (-inf included)
// give INT32_MIN.
inline int32_t truncToInt32(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

// The same integer taken modulo 2^32 (so -1.0 gives 0xFFFFFFFF).
inline uint32_t truncToUint32(double x) {
  return static_cast<uint32_t>(truncToInt32(x));
}
