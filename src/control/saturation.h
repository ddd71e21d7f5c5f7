// Saturation of 64-bit intermediates to the 32 bits a value is stored in.
// Products that a 32-bit machine would let wrap for large ratings or low
// voltages are formed in 64 bits and clamped: equal to the 32-bit result
// wherever that one does not wrap.
#pragma once

#include <cstdint>
#include <limits>

inline int32_t saturateToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
