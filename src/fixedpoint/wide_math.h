// 64-bit helpers whose intermediate may exceed 64 bits. The fast path is the
// plain 64-bit expression; only when it would overflow is the value formed in
// 128 bits, so the result is the exact truncated quotient either way.
#pragma once

#include <cstdint>

__extension__ typedef __int128 WideInt128;

// (a * b) / d, truncating toward zero; d > 0 and the quotient fits in 64 bits.
inline int64_t mulDivTruncating64(int64_t a, int64_t b, int64_t d) {
  int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) {
    return product / d;
  }
  return static_cast<int64_t>(static_cast<WideInt128>(a) * b / d);
}

// (a * b + c) / d, truncating toward zero; d > 0 and the quotient fits in 64 bits.
inline int64_t mulAddDivTruncating64(int64_t a, int64_t b, int64_t c, int64_t d) {
  int64_t product = 0;
  int64_t sum = 0;
  if (!__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c, &sum)) {
    return sum / d;
  }
  return static_cast<int64_t>((static_cast<WideInt128>(a) * b + c) / d);
}
