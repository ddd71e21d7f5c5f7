// The curve of the reactive characteristics: interpolation over the four
// points, the segment formula and its boundary behaviour.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "characteristics/qor_line_cos_phi_over_p.h"
#include "characteristics/qor_line_power_reactive.h"
#include "characteristics/qor_line_qrel_over_u.h"

namespace {

struct CurveCase {
  int x;
  int expected;
  bool outsideMiddle;
};

// Q(U) default points (92000, 100000), (96000, 86600), (104000, -86600),
// (108000, -100000); voltage and Q in 0.001 %.
// Segment 1: d = 4000, dy = -13400, n = -13400 dx + 100000 x 4000.
// Middle:    d = 8000, dy = -173200, n = -173200 dx + 86600 x 8000.
// Segment 3: d = 4000, dy = -13400, n = -13400 dx - 86600 x 4000.
constexpr CurveCase kQrelOverUCurve[] = {
    {INT_MIN, 100000, true},  {50000, 100000, true},  // below 92 %: y1
    {92000, 100000, true},                            // at point 1
    {92001, 99996, true},                             // 399986600 / 4000 = 99996.65
    {94000, 93300, true},                             // 373200000 / 4000
    {96000, 86600, true},                             // point 2 belongs to segment 1
    {97000, 64950, false},                            // 519600000 / 8000
    {99999, 21, false},                               // 173200 / 8000 = 21.65
    {100000, 0, false},                               // the middle
    {100001, -21, false},                             // -173200 / 8000, truncated toward zero
    {103999, -86578, false},  // (-173200 x 7999 + 692800000) / 8000 = -86578.35
    {104000, -86600, true},   // point 3 belongs to segment 3
    {106000, -93300, true},   // -373200000 / 4000
    {107999, -99996, true},   // -399986600 / 4000 = -99996.65
    {108000, -100000, true},  // at point 4
    {150000, -100000, true},  // above 108 %: y4
    {INT_MAX, -100000, true},
};

TEST(ReactiveCurve, QrelOverUDefaultCurve) {
  QorLineQrelOverU line;
  for (const CurveCase& c : kQrelOverUCurve) {
    line.outsideMiddle = !c.outsideMiddle;
    EXPECT_EQ(line.interpolate(c.x), c.expected) << "x = " << c.x;
    EXPECT_EQ(line.outsideMiddle, c.outsideMiddle) << "x = " << c.x;
  }
}

// cos phi(P) stored points (5000, 850), (10000, 1000), (10000, -1000),
// (15000, -850): x2 = x3, so no input is in the middle segment.
// Segment 1: d = 5000, dy = 150, n = 150 dx + 850 x 5000.
// Segment 3: d = 5000, dy = 150, n = 150 dx - 1000 x 5000.
constexpr CurveCase kCosPhiOverPCurve[] = {
    {0, 850, true},      {5000, 850, true},    {7500, 925, true},  // 4625000 / 5000
    {9999, 999, true},                                             // 4999850 / 5000
    {10000, 1000, true}, {10001, -999, true},                      // -4999850 / 5000
    {12500, -925, true},                                           // -4625000 / 5000
    {15000, -850, true}, {100000, -850, true},
};

TEST(ReactiveCurve, CosPhiOverPStoredCurve) {
  QorLineCosPhiOverP line;
  for (const CurveCase& c : kCosPhiOverPCurve) {
    line.outsideMiddle = !c.outsideMiddle;
    EXPECT_EQ(line.interpolate(c.x), c.expected) << "x = " << c.x;
    EXPECT_EQ(line.outsideMiddle, c.outsideMiddle) << "x = " << c.x;
  }
}

struct SegmentCase {
  const char* what;
  int x, xa, xb, ya, yb;
  int expected;
};

constexpr SegmentCase kSegments[] = {
    // n = 2 x 1 + (-1) x 3 = -1, divided as a whole: 0, not -1.
    {"whole numerator", 1, 0, 3, -1, 1, 0},
    {"falling", 2, 0, 4, 10, 2, 6},  // (-8 x 2 + 40) / 4
    // 200000 x 200000 = 4e10 needs the 64-bit product.
    {"64-bit product", 200000, 0, 200000, 0, 200000, 200000},
    {"beyond xb extrapolates", 300, 0, 100, 0, 10, 30},
    // xb = xa has no line: the first point's output.
    {"xb equals xa", 5, 7, 7, 123, 456, 123},
    {"xb equals xa at INT_MIN", 0, INT_MIN, INT_MIN, -9, 9, -9},
    // d = INT_MAX - INT_MIN wraps to -1, dx = 0 - INT_MIN wraps to INT_MIN,
    // dy = 1: n = -2^31, n / -1 = 2^31, whose low 32 bits are INT_MIN.
    {"wrapped differences", 0, INT_MIN, INT_MAX, 0, 1, INT_MIN},
    // d = INT_MIN, dy = 0 - INT_MIN wraps to INT_MIN, dx = INT_MIN:
    // dy dx + ya d = 2^62 + 2^62 = 2^63, taken modulo 2^64 as INT64_MIN;
    // INT64_MIN / -2^31 = 2^32, low 32 bits 0.
    {"64-bit sum wraps", INT_MIN, 0, INT_MIN, INT_MIN, 0, 0},
};

TEST(ReactiveCurve, SegmentFormula) {
  for (const SegmentCase& c : kSegments) {
    EXPECT_EQ(QorLinePowerReactive::interpolateSegment(c.x, c.xa, c.xb, c.ya, c.yb), c.expected)
        << c.what;
  }
}

// With x1 >= x4 the segments are never used: at or below x1 gives y1,
// everything else y4, whatever x2 and x3 are.
TEST(ReactiveCurve, ReversedEndPointsNeverUseASegment) {
  QorLineQrelOverU line;
  line.x1.value = 100;
  line.y1.value = 11;
  line.x2.value = 50;
  line.x3.value = 50;
  line.x4.value = 0;
  line.y4.value = 44;
  EXPECT_EQ(line.interpolate(100), 11);
  EXPECT_EQ(line.interpolate(-5), 11);
  EXPECT_EQ(line.interpolate(101), 44);
  EXPECT_TRUE(line.outsideMiddle);
}

// x3 = x2 + 1: no integer lies strictly between, so nothing is in the middle.
TEST(ReactiveCurve, AdjacentMiddlePointsLeaveNoMiddle) {
  QorLineQrelOverU line;
  line.x3.value = line.x2.value + 1;  // 96001
  for (int x = 95990; x <= 96010; ++x) {
    line.interpolate(x);
    EXPECT_TRUE(line.outsideMiddle) << "x = " << x;
  }
}

// Points spread over the full 32-bit range: the differences wrap, yet no
// input divides by zero or overflows (the sanitizer build checks).
TEST(ReactiveCurve, ExtremePointsStayDefined) {
  QorLineQrelOverU line;
  line.x1.value = INT_MIN;
  line.y1.value = INT_MAX;
  line.x2.value = -1;
  line.y2.value = INT_MIN;
  line.x3.value = 0;
  line.y3.value = INT_MAX;
  line.x4.value = INT_MAX;
  line.y4.value = INT_MIN;
  // Segment 1 at x = -2: d = -1 - INT_MIN = INT_MAX, dy wraps to 1,
  // dx = INT_MAX - 1: n = INT_MAX - 1 + INT_MAX x INT_MAX, / INT_MAX =
  // INT_MAX + 0 (remainder INT_MAX - 1): INT_MAX.
  EXPECT_EQ(line.interpolate(-2), INT_MAX);
  // Segment 3 at x = 1: d = INT_MAX, dy wraps to 1, dx = 1:
  // n = 1 + INT_MAX x INT_MAX, / INT_MAX = INT_MAX.
  EXPECT_EQ(line.interpolate(1), INT_MAX);
  EXPECT_EQ(line.interpolate(INT_MIN + 1), INT_MAX);  // dx = 1, same numerator shape
}

}  // namespace
