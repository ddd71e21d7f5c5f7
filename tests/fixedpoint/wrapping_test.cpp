// Explicit 32-bit wrapping and the defined divisions the toolbox builds on.
#include "fixedpoint/wrapping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "fixedpoint/wide_math.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// kMin64 probes the one 64-bit quotient, -2^63 / -1, that has no representable result.
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

TEST(Wrapping, ThirtyTwoBitOperationsWrapModulo2To32) {
  EXPECT_EQ(wrappingAdd32(kMax, 1), kMin);
  EXPECT_EQ(wrappingSub32(kMin, 1), kMax);
  // The product 2^31 is one past kMax, so it wraps to kMin.
  EXPECT_EQ(wrappingMul32(65536, 32768), kMin);  // 2^31
  EXPECT_EQ(wrappingMul32(-3, 5), -15);
  EXPECT_EQ(wrappingShl32(-1, 15), -32768);
  EXPECT_EQ(wrappingShl32(65536, 15), kMin);  // 2^31
  // A shift by the full 32-bit width is expected to give 0.
  EXPECT_EQ(wrappingShl32(1, 32), 0);
  // The magnitude is unsigned so that |kMin| = 2^31 is representable.
  EXPECT_EQ(unsignedMagnitude32(kMin), 2147483648U);
  EXPECT_EQ(unsignedMagnitude32(-5), 5U);
}

TEST(Wrapping, DivisionsTruncateAndStayDefined) {
  struct Case {
    int32_t n;
    int32_t d;
    int32_t q;
  };
  const Case cases[] = {
      {7, 2, 3}, {-7, 2, -3}, {7, -2, -3}, {5, 0, 0}, {kMin, -1, kMin}, {kMin, 1, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " / " << c.d);
    EXPECT_EQ(truncatingDiv32(c.n, c.d), c.q);
    // In 64 bits kMin / -1 is 2^31, which fits, so only that case differs from the 32-bit form.
    EXPECT_EQ(truncatingDiv64(c.n, c.d), c.d == -1 && c.n == kMin ? int64_t{1} << 31 : c.q);
  }
  // At 64 bits -2^63 / -1 overflows too and wraps to itself, like the 32-bit case.
  EXPECT_EQ(truncatingDiv64(kMin64, -1), kMin64);
}

TEST(WideMath, ExactBeyondSixtyFourBitProducts) {
  // 2^40 * 2^40 / 2^30 = 2^50, with the product 2^80 outside 64 bits.
  EXPECT_EQ(mulDivTruncating64(int64_t{1} << 40, int64_t{1} << 40, int64_t{1} << 30),
            int64_t{1} << 50);
  // -(2^62 + 1) * 4 / 8 = -(2^61 + 0.5): truncated toward zero.
  EXPECT_EQ(mulDivTruncating64(-((int64_t{1} << 62) + 1), 4, 8), -(int64_t{1} << 61));
  // (2^40 * 2^40 + 2^62) / 2^40 = 2^40 + 2^22.
  EXPECT_EQ(
      mulAddDivTruncating64(int64_t{1} << 40, int64_t{1} << 40, int64_t{1} << 62, int64_t{1} << 40),
      (int64_t{1} << 40) + (int64_t{1} << 22));
  // In range: (-7 * 3 + 1) / 4 = -5.
  EXPECT_EQ(mulAddDivTruncating64(-7, 3, 1, 4), -5);
}

}  // namespace
