// Square roots, Q15 sine and cosine of a binary angle (2^31 = pi, with pi taken
// as 3.141592) and the four arctangent approximations.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>

#include "fixedpoint/fixed_point.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kQuarter = 1 << 30;  // pi/2

TEST(SquareRoot, TruncatesTheDoubleRoot) {
  struct Case32 {
    uint32_t x;
    int32_t root;
  };
  const Case32 cases32[] = {
      {0U, 0},
      {15U, 3},
      {16U, 4},
      {4294836225U, 65535},  // 65535^2
      {4294836224U, 65534},  // one below 65535^2
      {4294967295U, 65535},  // 65535.99998
  };
  for (const Case32& c : cases32) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(sqrtU32(c.x), c.root);
  }

  struct Case64 {
    uint64_t x;
    int64_t root;
  };
  const Case64 cases64[] = {
      {0U, 0},
      {uint64_t{1} << 62, int64_t{1} << 31},
      // 2^64 - 1 rounds to the double 2^64, whose root is 2^32.
      {std::numeric_limits<uint64_t>::max(), 4294967296},
      // 2^53 + 1 rounds (to even) to 2^53: root 2^26 * sqrt 2 = 94906265.62.
      {(uint64_t{1} << 53) + 1U, 94906265},
  };
  for (const Case64& c : cases64) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(sqrtU64(c.x), c.root);
  }
}

TEST(SineCosine, PinnedValues) {
  // t = angle * 2^-31 * 3.141592; result = trunc(32768 * sin t or cos t).
  // Near 0 the cosine is 1 - t^2 / 2: at angle 7 (t = 1.024e-8) the deficit
  // 5.2e-17 rounds to 1.0 in double (32768); at 8 (t = 1.170e-8) the deficit
  // 6.8e-17 rounds to 1 - 2^-53, giving 32767.99... truncated to 32767.
  struct Case {
    int32_t angle;
    int32_t sine;
    int32_t cosine;
  };
  const Case cases[] = {
      {0, 0, 32768},
      {7, 0, 32768},
      {-7, 0, 32768},
      {8, 0, 32767},
      {-8, 0, 32767},
      // t = 1.570796, short of pi/2 by 3.27e-7: sin = 1 - 5.3e-14, 32767.99...
      {kQuarter, 32767, 0},
      {-kQuarter, -32767, 0},
      // t = 0.785398 (pi/4 - 1.6e-7): sin 0.7071066 * 32768 = 23170.47, cos 23170.47
      {1 << 29, 23170, 23170},
      // t = -3.141592: sin -6.5e-7 * 32768 = -0.02 -> 0; cos -0.99999999999979 -> -32767
      {kMin, 0, -32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_EQ(sinAngle(c.angle), c.sine);
    EXPECT_EQ(sinQ15(c.angle), c.sine);
    EXPECT_EQ(cosQ15(c.angle), c.cosine);
    int32_t s = 1;
    int32_t co = 1;
    sinCosQ15(c.angle, &s, &co);
    EXPECT_EQ(s, c.sine);
    EXPECT_EQ(co, c.cosine);
  }
}

TEST(SineCosine, SineReachesFullScaleNearQuarterTurn) {
  // Each angle unit is 3.141592 / 2^31 = 1.4629e-9 rad; pi/2 - 1.570796 =
  // 3.2679e-7 rad lies 223.39 units above 2^30. Within about 7.2 units of
  // that point the sine's deficit falls below 2^-54 and it rounds to 1.0, so
  // the result is the full Q15 one, 32768, which only a 32-bit result holds.
  static_assert(std::is_same_v<decltype(sinAngle(0)), int32_t>);
  static_assert(std::is_same_v<decltype(sinQ15(0)), int32_t>);
  struct Case {
    int32_t angle;
    int32_t sine;
  };
  const Case cases[] = {
      {kQuarter + 223, 32768},
      {-(kQuarter + 223), -32768},
      {kQuarter + 217, 32768},
      {kQuarter + 230, 32768},
      // 13.4 units away the deficit is 1.9e-16, above 2^-53: 32767.
      {kQuarter + 210, 32767},
      {kQuarter + 237, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_EQ(sinAngle(c.angle), c.sine);
    EXPECT_EQ(sinQ15(c.angle), c.sine);
  }
}

TEST(SineCosine, SinQ15MatchesSinAngleAcrossTheCircle) {
  // Stride 2^32 / 4099 visits angles all round the circle, both signs.
  uint32_t angle = 0U;
  for (int i = 0; i < 4099; ++i) {
    const auto a = static_cast<int32_t>(angle);
    ASSERT_EQ(sinQ15(a), sinAngle(a)) << a;
    angle += 1047811U;
  }
}

// The four arctangents, each against the same inputs.
struct Atan2Case {
  int32_t y;
  int32_t x;
  int32_t rational;
  int32_t cubic;
  int32_t poly5;
  int32_t poly7;
};

TEST(Atan2, AxesAndDiagonal) {
  const Atan2Case cases[] = {
      // Zero vector: 0 from all four.
      {0, 0, 0, 0, 0, 0},
      // On the axes: +/- 2^30 and -2^31.
      {100, 0, kQuarter, kQuarter, kQuarter, kQuarter},
      {-100, 0, -kQuarter, -kQuarter, -kQuarter, -kQuarter},
      {0, -5, kMin, kMin, kMin, kMin},
      // (1, 0): the rational denominator (1 >> 1) truncates to 0 -> 0; the
      // cubic ratio 1 / 1 (Q31) is 0 after the 1 subtracted -> 2^30; the Q15
      // ratios give z = 1, P = 10377 (poly5) and 10421 (poly7) -> 2^30 - 2P.
      {1, 0, 0, kQuarter, kQuarter - 20754, kQuarter - 20842},
      // (100, 100), pi/4 = 536870912:
      //  rational: g = 10000 * 683565276, D = 1250 + 156 + 5000 = 6406,
      //            q = 1067070365 >> 1 = 533535182, 2^30 - q = 540206642
      //  cubic:    z = 2147483647, c2 = 2147483646, c3 = 2147483645,
      //            t = -129545298 + 663442972 = 533897674, 2^30 - t = 539844150
      //  poly5:    z = 3276799 / 100 = 32767, z3 = 32765, z5 = 32763,
      //            P = 268528303, 2^30 - 2P = 536685218
      //  poly7:    537077818
      {100, 100, 540206642, 539844150, 536685218, 537077818},
  };
  for (const Atan2Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "y " << c.y << " x " << c.x);
    EXPECT_EQ(atan2Rational(c.y, c.x), c.rational);
    EXPECT_EQ(atan2Cubic(c.y, c.x), c.cubic);
    EXPECT_EQ(atan2Poly5(c.y, c.x), c.poly5);
    EXPECT_EQ(atan2Poly7(c.y, c.x), c.poly7);
  }
}

TEST(Atan2, OtherQuadrantsAndShiftRounding) {
  // poly5 (100, -100): z = -3276799 / 100 = -32767; the arithmetic shifts
  // round the negative powers down: z2 = 32766, z3 = -1073643522 >> 15 =
  // -32766, z5 = -1073610756 >> 15 = -32765; P = -340023159 + 98134170 -
  // 26637945 = -268526934; 2^30 - 2P = 1610795692 (3pi/4 = 1610612736).
  EXPECT_EQ(atan2Poly5(100, -100), 1610795692);
  // poly5 (-100, -100): z = -3276799 / -100 = 32767, P = 268528303;
  // -2^30 - 2P = -1610798430.
  EXPECT_EQ(atan2Poly5(-100, -100), -1610798430);
  // poly5 (1, -100): z = 32768 / -100 = -327, z2 = 3, z3 = -1, z5 = -1;
  // P = -3393279 + 2995 - 813 = -3391097; 2P + 2^31 = 2140701454 (near pi).
  EXPECT_EQ(atan2Poly5(1, -100), 2140701454);
  // rational (-100, -100): 540206642 - 2^31 = -1607277006.
  EXPECT_EQ(atan2Rational(-100, -100), -1607277006);
  // rational reads only the low 16 bits: 65636 is 100 there.
  EXPECT_EQ(atan2Rational(65536 + 100, 100), 540206642);
}

TEST(Atan2, CubicTakesFullRangeInputs) {
  // (INT32_MIN, 1): |y| = 2^31 as an unsigned magnitude, so the steep branch:
  // n = 2^31 - 1, z = n / -2^31 = 0, t = 0, result 0xC0000000 = -2^30.
  // A wrapped 32-bit abs(INT32_MIN) would take the flat branch and give 0.
  EXPECT_EQ(atan2Cubic(kMin, 1), -kQuarter);
  // (1, INT32_MIN): flat branch, z = 2^31 / -2^31 = -1, t = (-663442973) >> 31
  // = -1; t - 2^31 wraps to 2^31 - 1 (just short of pi).
  EXPECT_EQ(atan2Cubic(1, kMin), std::numeric_limits<int32_t>::max());
  // (INT32_MIN, INT32_MIN): n = -2^62 + 1, z = 2147483647, t = 533897674
  // (as at (100, 100)); 0xC0000000 - t = -1607639498 (-3pi/4 = -1610612736).
  EXPECT_EQ(atan2Cubic(kMin, kMin), -1607639498);
}

TEST(Atan2, Q15KernelsStayDefinedOutsideTheirRange) {
  // (INT32_MIN, INT32_MIN): equal magnitudes, steep branch, n = (x << 15) + 1
  // wraps to 1, z = 1 / INT32_MIN = 0, P = 0: -2^30.
  EXPECT_EQ(atan2Poly5(kMin, kMin), -kQuarter);
  EXPECT_EQ(atan2Poly7(kMin, kMin), -kQuarter);
  // (-1, INT32_MIN): flat branch, y << 15 = -32768, z = 0, P = 0, plus 2^31.
  EXPECT_EQ(atan2Poly5(-1, kMin), kMin);
  EXPECT_EQ(atan2Poly7(-1, kMin), kMin);
}

}  // namespace
