// Two's-complement helpers for values the model forms "in 32 bits", and the
// truncating divisions with a defined result where the signed division has
// none.
//
// Signed overflow is undefined in C++, so every 32-bit sum, product or left
// shift that may wrap is done in uint32_t and converted back (the conversion
// is modular since C++20). Within the ranges where no wrap happens the results
// equal the plain signed operations.
#pragma once

#include <cstdint>

// a + b modulo 2^32.
constexpr int32_t wrappingAdd32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// a - b modulo 2^32.
constexpr int32_t wrappingSub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// a * b modulo 2^32.
constexpr int32_t wrappingMul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// a << shift modulo 2^32; shifts of 32 or more give 0 (every bit shifted out).
constexpr int32_t wrappingShl32(int32_t a, uint32_t shift) {
  return shift >= 32U ? 0 : static_cast<int32_t>(static_cast<uint32_t>(a) << shift);
}

// |v| as an unsigned 32-bit magnitude: exact for every int32, 2^31 for INT32_MIN.
constexpr uint32_t unsignedMagnitude32(int32_t v) {
  return v < 0 ? 0U - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// |v| as an unsigned 64-bit magnitude: exact for every int64, 2^63 for INT64_MIN.
constexpr uint64_t unsignedMagnitude64(int64_t v) {
  return v < 0 ? 0U - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// n / d truncating toward zero. The two cases outside the signed division's
// domain get a defined result: a zero divisor gives 0, INT32_MIN / -1 wraps
// to INT32_MIN.
constexpr int32_t truncatingDiv32(int32_t n, int32_t d) {
  if (d == 0) {
    return 0;
  }
  if (d == -1) {
    return wrappingSub32(0, n);
  }
  return n / d;
}

// 64-bit n / d truncating toward zero; zero divisor gives 0, INT64_MIN / -1
// wraps to INT64_MIN.
constexpr int64_t truncatingDiv64(int64_t n, int64_t d) {
  if (d == 0) {
    return 0;
  }
  if (d == -1) {
    return static_cast<int64_t>(0U - static_cast<uint64_t>(n));
  }
  return n / d;
}
