// 64-bit results whose intermediate may exceed 64 bits. The fast path is the
// plain 64-bit expression; only when it would overflow is the value formed in
// 128 bits, so the result is exact (the truncated quotient, or the saturated
// product behind saturatingMul64 in saturation.h) either way.
//
// Two forms give identical results. The native form uses the compiler's
// 128-bit integer and overflow builtins (g++, clang). The portable form is
// plain two-word arithmetic (two_word.h, included only here) for compilers
// that have neither; it is used automatically there, and everywhere when the
// build defines KELVARA_PORTABLE_WIDE_MATH (CMake option of the same name), so
// that the Linux builds test it too. Every translation unit of a build sees
// the same choice: KELVARA_NATIVE_WIDE_MATH is defined here when the native
// form is the one in use.
#pragma once

#include <cstdint>
#include <limits>

#include "fixedpoint/two_word.h"

#if defined(__has_builtin)
#if __has_builtin(__builtin_mul_overflow) && __has_builtin(__builtin_add_overflow)
#define KELVARA_HAS_OVERFLOW_BUILTINS 1
#endif
#elif defined(__GNUC__) && __GNUC__ >= 5
#define KELVARA_HAS_OVERFLOW_BUILTINS 1
#endif

// The compiler offers the native form (the tests compare the two forms
// wherever it does).
#if defined(__SIZEOF_INT128__) && defined(KELVARA_HAS_OVERFLOW_BUILTINS)
#define KELVARA_NATIVE_WIDE_MATH_AVAILABLE 1
#endif

// The model uses the native form.
#if defined(KELVARA_NATIVE_WIDE_MATH_AVAILABLE) && !defined(KELVARA_PORTABLE_WIDE_MATH)
#define KELVARA_NATIVE_WIDE_MATH 1
#endif

#if defined(KELVARA_NATIVE_WIDE_MATH_AVAILABLE)
__extension__ typedef __int128 WideInt128;

inline int64_t nativeMulDivTruncating64(int64_t a, int64_t b, int64_t d) {
  int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) {
    return product / d;
  }
  return static_cast<int64_t>(static_cast<WideInt128>(a) * b / d);
}

inline int64_t nativeMulAddDivTruncating64(int64_t a, int64_t b, int64_t c, int64_t d) {
  int64_t product = 0;
  int64_t sum = 0;
  if (!__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c, &sum)) {
    return sum / d;
  }
  return static_cast<int64_t>((static_cast<WideInt128>(a) * b + c) / d);
}

// a * b clamped to the int64 range: the native form of saturatingMul64.
inline int64_t nativeSaturatingMul64(int64_t a, int64_t b) {
  int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  const bool negative = (a < 0) != (b < 0);
  return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}
#endif

inline int64_t portableMulDivTruncating64(int64_t a, int64_t b, int64_t d) {
  const TwoWord product = multiplySigned128(a, b);
  if (fitsInt64(product)) {
    return static_cast<int64_t>(product.low) / d;
  }
  return divideTruncating128(product, d);
}

inline int64_t portableMulAddDivTruncating64(int64_t a, int64_t b, int64_t c, int64_t d) {
  const TwoWord sum = add128(multiplySigned128(a, b), c);
  if (fitsInt64(sum)) {
    return static_cast<int64_t>(sum.low) / d;
  }
  return divideTruncating128(sum, d);
}

// a * b clamped to the int64 range: the portable form of saturatingMul64.
inline int64_t portableSaturatingMul64(int64_t a, int64_t b) {
  const TwoWord product = multiplySigned128(a, b);
  if (fitsInt64(product)) return static_cast<int64_t>(product.low);
  return isNegative128(product) ? std::numeric_limits<int64_t>::min()
                                : std::numeric_limits<int64_t>::max();
}

// (a * b) / d, truncating toward zero; d != 0 and the quotient fits in 64 bits.
inline int64_t mulDivTruncating64(int64_t a, int64_t b, int64_t d) {
#if defined(KELVARA_NATIVE_WIDE_MATH)
  return nativeMulDivTruncating64(a, b, d);
#else
  return portableMulDivTruncating64(a, b, d);
#endif
}

// (a * b + c) / d, truncating toward zero; d != 0 and the quotient fits in 64 bits.
inline int64_t mulAddDivTruncating64(int64_t a, int64_t b, int64_t c, int64_t d) {
#if defined(KELVARA_NATIVE_WIDE_MATH)
  return nativeMulAddDivTruncating64(a, b, c, d);
#else
  return portableMulAddDivTruncating64(a, b, c, d);
#endif
}
