// The wide intermediates in both forms: the portable two-word form and, where
// the compiler has them, the native 128-bit form, each against known values
// and against each other.
#include "fixedpoint/wide_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

#include "fixedpoint/saturation.h"

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kTwoTo31 = int64_t{1} << 31;
constexpr int64_t kTwoTo32 = int64_t{1} << 32;
constexpr int64_t kTwoTo61 = int64_t{1} << 61;
constexpr int64_t kTwoTo62 = int64_t{1} << 62;

struct MulDivCase {
  int64_t a;
  int64_t b;
  int64_t d;
  int64_t quotient;
};

// Products inside and outside 64 bits, both signs of every operand, the
// int64 extremes and quotients at the 64-bit limits.
constexpr MulDivCase kMulDivCases[] = {
    {-7, 3, 2, -10},  // -21 / 2 = -10.5, truncated toward zero
    {0, kMin, -1, 0},
    {kMin, 0, 7, 0},
    {kMin, 1, 1, kMin},
    {kMin, 1, -2, kTwoTo62},
    // 2^40 * 2^40 = 2^80, outside 64 bits.
    {int64_t{1} << 40, int64_t{1} << 40, int64_t{1} << 30, int64_t{1} << 50},
    // -(2^62 + 1) * 4 / 8 = -(2^61 + 0.5).
    {-(kTwoTo62 + 1), 4, 8, -kTwoTo61},
    // Around the portable form's 32-bit shortcut: -2^31 * -2^31 = 2^62 is
    // formed directly, 2^31 * 2^31 from the halves, -2^31 * 2^32 = -2^63 fits
    // exactly, 2^32 * 2^31 = 2^63 does not.
    {-kTwoTo31, -kTwoTo31, 1, kTwoTo62},
    {kTwoTo31, kTwoTo31, 1, kTwoTo62},
    {-kTwoTo31, kTwoTo32, 1, kMin},
    {kTwoTo32, kTwoTo31, 2, kTwoTo62},
    // Quotients at the limits, from products up to 2^126.
    {kMax, kMax, kMax, kMax},
    {kMin, kMin, kMin, kMin},
    {kMin, kMax, kMax, kMin},
    {kMax, kMin, kMin, kMax},
    {kMax, 2, 2, kMax},
    {kMin, -1, -1, kMin},  // the product 2^63 leaves 64 bits, the quotient does not
    // (2^63 - 1)^2 / -2^63 = -(2^63 - 2 + 2^-63).
    {kMax, kMax, kMin, kMin + 2},
    // 4 * (2^63 - 1) / 5 = (2^65 - 4) / 5, remainder 1.
    {kMax, 4, 5, 7378697629483820645},
    // 3 * 2^63 / 4 and -3 * (2^63 - 1) / 4 (remainder 3, truncated toward zero).
    {kMin, 3, -4, 6917529027641081856},
    {kMin + 1, 3, 4, -6917529027641081855},
    // 2^124 / (2^63 - 1) = 2^61 + 0.25.
    {kTwoTo62, kTwoTo62, kMax, kTwoTo61},
    // 3037000500^2 = 3037000499 * 3037000501 + 1 lies just above 2^63.
    {3037000500, 3037000500, 3037000499, 3037000501},
};

struct MulAddDivCase {
  int64_t a;
  int64_t b;
  int64_t c;
  int64_t d;
  int64_t quotient;
};

constexpr MulAddDivCase kMulAddDivCases[] = {
    {-7, 3, 1, 4, -5},  // -20 / 4
    {3, 5, -16, 1, -1},
    {3, 5, -16, -2, 0},  // -1 / -2
    // (2^40 * 2^40 + 2^62) / 2^40 = 2^40 + 2^22.
    {int64_t{1} << 40, int64_t{1} << 40, kTwoTo62, int64_t{1} << 40,
     (int64_t{1} << 40) + (int64_t{1} << 22)},
    // (2^64 - 1) / 2^32: the sum crosses the word boundary downward.
    {kTwoTo32, kTwoTo32, -1, kTwoTo32, kTwoTo32 - 1},
    // The product fits, the sum does not: (2^63 - 1) + 1 and -2^63 - 1.
    {kMax, 1, 1, 2, kTwoTo62},
    {kMin, 1, -1, 2, -kTwoTo62},  // -(2^62 + 0.5)
    {kMin, 1, kMin, 2, kMin},     // -2^64 / 2
    // (3 * (2^63 - 1) + 2) / 3, (-3 * 2^63 - 2) / 3 and (-3 * 2^63 + 2) / 3:
    // quotients at the limits with remainder 2, truncated toward zero.
    {kMax, 3, 2, 3, kMax},
    {kMin, 3, -2, 3, kMin},
    {kMin, 3, 2, 3, kMin + 1},
    // ((2^63 - 1)^2 - 2^63) / (2^63 - 1) = 2^63 - 2 - 1 / (2^63 - 1).
    {kMax, kMax, kMin, kMax, kMax - 2},
    // (2^126 + 2^63 - 1) / -2^63 = -2^63 - (1 - 2^-63).
    {kMin, kMin, kMax, kMin, kMin},
    // (2^63 + 2^63 - 1) / -3 = -(2^64 - 1) / 3.
    {kMin, -1, kMax, -3, -6148914691236517205},
    // A lag step at the largest time constant, 2^24: output 2^61, target
    // 2^61 - 12345; the output moves by less than 1 and truncates to 2^61 - 1.
    {int64_t{1} << 24, kTwoTo61, kTwoTo61 - 12345, (int64_t{1} << 24) + 1, kTwoTo61 - 1},
};

struct SaturatingMulCase {
  int64_t a;
  int64_t b;
  int64_t product;
};

constexpr SaturatingMulCase kSaturatingMulCases[] = {
    {kMax, 1, kMax},
    {kMin, 1, kMin},
    {kMax, -1, kMin + 1},
    {kMin, -1, kMax},  // 2^63
    {kMin, 0, 0},
    {0, kMin, 0},
    {kTwoTo31, kTwoTo31, kTwoTo62},
    {-kTwoTo31, -kTwoTo31, kTwoTo62},
    {-kTwoTo32, kTwoTo31, kMin},  // exactly -2^63
    {kTwoTo32, kTwoTo31, kMax},   // 2^63
    {kTwoTo32, -kTwoTo31 - 1, kMin},
    {-kTwoTo32, -kTwoTo31, kMax},
    // 3037000499^2 = 9223372030926249001 fits, 3037000500^2 does not.
    {3037000499, 3037000499, 9223372030926249001},
    {3037000500, 3037000500, kMax},
    {-3037000500, 3037000500, kMin},
    {kMax, kMax, kMax},
    {kMin, kMin, kMax},
    {kMin, kMax, kMin},
};

TEST(WideMath, MulDivMatchesKnownQuotientsInEveryForm) {
  for (const MulDivCase& c : kMulDivCases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.d);
    EXPECT_EQ(portableMulDivTruncating64(c.a, c.b, c.d), c.quotient);
#if defined(KELVARA_NATIVE_WIDE_MATH_AVAILABLE)
    EXPECT_EQ(nativeMulDivTruncating64(c.a, c.b, c.d), c.quotient);
#endif
    EXPECT_EQ(mulDivTruncating64(c.a, c.b, c.d), c.quotient);
  }
}

TEST(WideMath, MulAddDivMatchesKnownQuotientsInEveryForm) {
  for (const MulAddDivCase& c : kMulAddDivCases) {
    SCOPED_TRACE(testing::Message() << "(" << c.a << " * " << c.b << " + " << c.c << ") / " << c.d);
    EXPECT_EQ(portableMulAddDivTruncating64(c.a, c.b, c.c, c.d), c.quotient);
#if defined(KELVARA_NATIVE_WIDE_MATH_AVAILABLE)
    EXPECT_EQ(nativeMulAddDivTruncating64(c.a, c.b, c.c, c.d), c.quotient);
#endif
    EXPECT_EQ(mulAddDivTruncating64(c.a, c.b, c.c, c.d), c.quotient);
  }
}

TEST(WideMath, SaturatingMulMatchesKnownProductsInEveryForm) {
  for (const SaturatingMulCase& c : kSaturatingMulCases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b);
    EXPECT_EQ(portableSaturatingMul64(c.a, c.b), c.product);
#if defined(KELVARA_NATIVE_WIDE_MATH_AVAILABLE)
    EXPECT_EQ(nativeSaturatingMul64(c.a, c.b), c.product);
#endif
    EXPECT_EQ(saturatingMul64(c.a, c.b), c.product);
  }
}

#if defined(KELVARA_NATIVE_WIDE_MATH_AVAILABLE)
// A value with a magnitude of exactly `width` bits (0 gives 0) and a random
// sign; width 64 gives any 64-bit pattern, the extremes included.
int64_t drawOfWidth(std::mt19937_64& random, int width) {
  if (width == 0) return 0;
  if (width == 64) return static_cast<int64_t>(random());
  const uint64_t magnitude = (random() >> (64 - width)) | (uint64_t{1} << (width - 1));
  const int64_t value = static_cast<int64_t>(magnitude);
  return (random() & 1U) != 0U ? -value : value;
}

bool quotientFits(WideInt128 v) {
  return v >= kMin && v <= kMax;
}

// Operands of every width, so that both the 64-bit path and the two-word
// path are taken; divisors wide enough that most quotients fit in 64 bits
// (those that do not lie outside the functions' domain and are skipped).
TEST(WideMath, PortableFormEqualsNativeFormOnRandomOperands) {
  std::mt19937_64 random(0x4b656c76);
  std::uniform_int_distribution<int> width(0, 64);
  for (int i = 0; i < 200000; ++i) {
    const int widthA = width(random);
    const int widthB = width(random);
    const int64_t a = drawOfWidth(random, widthA);
    const int64_t b = drawOfWidth(random, widthB);
    const int64_t c = drawOfWidth(random, width(random));
    const int lowestDivisorWidth = std::clamp(widthA + widthB - 62, 1, 64);
    const int64_t d =
        drawOfWidth(random, std::uniform_int_distribution<int>(lowestDivisorWidth, 64)(random));
    ASSERT_EQ(portableSaturatingMul64(a, b), nativeSaturatingMul64(a, b)) << a << " * " << b;
    if (d == 0) continue;
    if (quotientFits(static_cast<WideInt128>(a) * b / d)) {
      ASSERT_EQ(portableMulDivTruncating64(a, b, d), nativeMulDivTruncating64(a, b, d))
          << a << " * " << b << " / " << d;
    }
    if (quotientFits((static_cast<WideInt128>(a) * b + c) / d)) {
      ASSERT_EQ(portableMulAddDivTruncating64(a, b, c, d), nativeMulAddDivTruncating64(a, b, c, d))
          << "(" << a << " * " << b << " + " << c << ") / " << d;
    }
  }
}
#endif

}  // namespace
