// Arithmetic and saturation of the fixed-point toolbox. Expected values are
// derived by hand in the comments next to each case.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "fixedpoint/fixed_point.h"
#include "fixedpoint/saturation.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(MovingAverage, ShiftsHistoryNewestFirstAndTruncatesTheMean) {
  std::array<int32_t, 10> history{};
  // (100 + 0 * 9) / 10
  EXPECT_EQ(movingAverage(history.data(), 100, 10), 10);
  EXPECT_EQ(history, (std::array<int32_t, 10>{100, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // (100 + 100) / 10
  EXPECT_EQ(movingAverage(history.data(), 100, 10), 20);
  EXPECT_EQ(history, (std::array<int32_t, 10>{100, 100, 0, 0, 0, 0, 0, 0, 0, 0}));

  // -15 / 10 truncates toward zero to -1 (a shift would give -2).
  std::array<int32_t, 10> negative{};
  EXPECT_EQ(movingAverage(negative.data(), -15, 10), -1);
}

TEST(MovingAverage, OldestEntryDropsOutUnread) {
  std::array<int32_t, 10> history{1, 2, 3, 4, 5, 6, 7, 8, 9, 1000000};
  // New window 10, 1..9: (10 + 45) / 10 = 5; the 1000000 is never summed.
  EXPECT_EQ(movingAverage(history.data(), 10, 10), 5);
  EXPECT_EQ(history, (std::array<int32_t, 10>{10, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(MovingAverage, SumOfFullScaleSamplesDoesNotOverflow) {
  // Ten INT32_MAX samples sum to about 2^34.3: a 32-bit sum would wrap, the
  // mean is INT32_MAX itself. The same for INT32_MIN.
  std::array<int32_t, 10> high{};
  high.fill(kMax);
  EXPECT_EQ(movingAverage(high.data(), kMax, 10), kMax);
  std::array<int32_t, 10> low{};
  low.fill(kMin);
  EXPECT_EQ(movingAverage(low.data(), kMin, 10), kMin);
  // Sixty-entry window, the other caller's length: 60 * 2^30 over 60.
  std::array<int32_t, 60> slow{};
  slow.fill(1 << 30);
  EXPECT_EQ(movingAverage(slow.data(), 1 << 30, 60), 1 << 30);
}

TEST(MovingAverage, ShortLengths) {
  std::array<int32_t, 2> history{7, 9};
  // Length 1 returns the sample and stores it.
  EXPECT_EQ(movingAverage(history.data(), -123, 1), -123);
  EXPECT_EQ(history, (std::array<int32_t, 2>{-123, 9}));
  // Length 0 is outside the domain: the sample comes back, nothing is written.
  EXPECT_EQ(movingAverage(history.data(), 55, 0), 55);
  EXPECT_EQ(history, (std::array<int32_t, 2>{-123, 9}));
}

TEST(TakeMean, DividesTruncatingAndAlwaysClears) {
  struct Case {
    int32_t accumulator;
    int32_t count;
    int32_t mean;
  };
  const Case cases[] = {
      {100, 3, 33},  // 33.3 truncated
      {-7, 2, -3},   // -3.5 toward zero
      {500, 0, 0},   // count 0 gives 0
      {500, -4, 0},  // negative count gives 0
      {kMin, 1, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.accumulator << " / " << c.count);
    int32_t accumulator = c.accumulator;
    EXPECT_EQ(takeMean(&accumulator, c.count), c.mean);
    EXPECT_EQ(accumulator, 0);
  }
}

TEST(PowInt, PositiveZeroAndNegativeExponents) {
  struct Case {
    int32_t base;
    int32_t exponent;
    int32_t result;
  };
  const Case cases[] = {
      {2, 10, 1024},       {-2, 3, -8}, {7, 0, 1}, {0, 0, 1}, {2, -1, 0},  // 1 / 2 truncates to 0
      {-1, -3, -1},                                                        // (-1)^3
      {-1, -2, 1},                                                         // (-1)^2
      {1, -5, 1},                                                          //
      {-7, -1, 0},                                                         // 1 / -7 truncates to 0
      {-1, kMin, 1},        // |exponent| 2^31 is even
      {2, 31, kMin},        // 2^31 wraps to -2^31
      {2, 32, 0},           // 2^32 wraps to 0
      {3, 21, 1870418611},  // 3^21 = 10460353203 = 2 * 2^32 + 1870418611
      {0, -1, 0},           // outside the domain: defined as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << " ^ " << c.exponent);
    EXPECT_EQ(powInt(c.base, c.exponent), c.result);
  }
}

TEST(DivQ15Scaled, PrescalesDividendsBeyondSixteenBits) {
  struct Case {
    int32_t a;
    int32_t b;
    int32_t result;
  };
  const Case cases[] = {
      {1, 2, 16384},                         // (1 << 15) / 2
      {-1, 2, -16384},                       // (-32768) / 2
      {65535, 1, 2147450880},                // 65535 * 32768, no pre-scaling yet
      {70000, 2, 1146880000},                // s 14: ((70000 << 14) / 2) << 1
      {-70000, 2, -1146880000},              // s 14: (-1146880000 / 2) << 1
      {131072, 3, 1431655764},               // s 13: (2^30 / 3 = 357913941) << 2; exact 1431655765
      {65536, 1, kMin},                      // s 14: (2^30 / 1) << 1 = 2^31 wraps in 32 bits
      {(1 << 30) - 1, 1 << 15, 1073725440},  // s 1: (2147483646 / 32768 = 65535) << 14
      {kMin, -1, 0},  // outside the domain: s stops at 0, INT32_MIN / -1 wraps, << 15 gives 0
      {100, 0, 0},    // zero divisor outside the domain: 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    EXPECT_EQ(divQ15Scaled(c.a, c.b), c.result);
  }
}

TEST(ReduceDecimals, DividesByTenUntilWithinLimit) {
  struct Case {
    int32_t value;
    int32_t limit;
    int32_t reduced;
    uint32_t divisions;
  };
  const Case cases[] = {
      {12345, 100, 12, 3},  // 1234, 123, 12
      {50, 100, 50, 0},     // already within the limit
      {100, 100, 100, 0},   // the limit is inclusive
      {101, 100, 10, 1},    //
      {kMax, 0, 0, 10},     // 2147483647 needs ten divisions to reach 0
      {-5, -10, 0, 1},      // negative limit (outside the domain): stops at 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " limit " << c.limit);
    int32_t value = c.value;
    EXPECT_EQ(reduceDecimals(&value, c.limit), c.divisions);
    EXPECT_EQ(value, c.reduced);
  }
}

TEST(MulQ15, ShiftRoundsDownWhileWideTruncates) {
  struct Case {
    int32_t a;
    int32_t b;
    int32_t shifted;  // mulQ15: (a * b) >> 15 in 32 bits
    int64_t wide;     // mulQ15Wide: (a * b) / 32768 in 64 bits
  };
  const Case cases[] = {
      {-1, 1, -1, 0},                 // -1 >> 15 = -1; -1 / 32768 = 0
      {-3, 16384, -2, -1},            // -49152: floor -1.5 = -2, trunc -1
      {16384, 16384, 8192, 8192},     // 0.5 * 0.5
      {32768, 32768, 32768, 32768},   // 1.0 * 1.0
      {46341, 46341, -65536, 65536},  // 2147488281 wraps to -2147479015 in 32 bits
      {65536, 65536, 0, 131072},      // 2^32 wraps to 0
      {kMin, kMin, 0, int64_t{1} << 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b);
    EXPECT_EQ(mulQ15(c.a, c.b), c.shifted);
    EXPECT_EQ(mulQ15Wide(c.a, c.b), c.wide);
  }
}

TEST(DivQ15, ThirtyTwoAndSixtyFourBitQuotients) {
  struct Case {
    int32_t a;
    int32_t b;
    int32_t narrow;  // divQ15: (a << 15) / b in 32 bits
    int64_t wide;    // divQ15Wide: (a * 32768) / b in 64 bits
  };
  const Case cases[] = {
      {1, 2, 16384, 16384},
      {-1, 2, -16384, -16384},
      {1, 3, 10922, 10922},  // 32768 / 3 = 10922.67
      {-1, 3, -10922, -10922},
      {65535, 65535, 32768, 32768},
      {-65535, 1, -2147450880, -2147450880},
      // Outside divQ15's domain |a| < 65536 the shift wraps: 2^31 is INT32_MIN,
      // and INT32_MIN / -1 wraps back to INT32_MIN.
      {65536, 1, kMin, int64_t{1} << 31},
      {-65536, -1, kMin, int64_t{1} << 31},
      {kMax, 1, -32768, int64_t{kMax} * 32768},  // (2^31-1) << 15 wraps to -2^15
      {kMin, -1, 0, int64_t{1} << 46},           // -2^31 << 15 wraps to 0
      {7, 0, 0, 0},                              // zero divisor outside the domain: 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    EXPECT_EQ(divQ15(c.a, c.b), c.narrow);
    EXPECT_EQ(divQ15Wide(c.a, c.b), c.wide);
  }
}

TEST(Limit, UnsignedUpperBoundIsInclusive) {
  struct Case {
    int32_t v;
    uint32_t bits;
    int32_t result;
  };
  const Case cases[] = {
      {40000, 15, 32768},
      {32768, 15, 32768},
      {32767, 15, 32767},
      {-5, 15, 0},
      {kMin, 15, 0},
      {0, 0, 0},
      {2, 0, 1},
      {kMax, 30, 1 << 30},
      // Beyond 30 bits the upper side stays open and only negatives clamp.
      {kMax, 31, kMax},
      {-1, 31, 0},
      {5, 40, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " bits " << c.bits);
    EXPECT_EQ(limitUnsigned(c.v, c.bits), c.result);
  }
}

TEST(Limit, SignedRangeIsSymmetric) {
  struct Case {
    int32_t v;
    uint32_t bits;
    int32_t result;
  };
  const Case cases[] = {
      {-70000, 16, -65535},
      {70000, 16, 65535},
      {-65536, 16, -65535},
      {65535, 16, 65535},
      {123, 16, 123},
      {kMin, 16, -65535},
      {5, 0, 0},
      {kMax, 30, (1 << 30) - 1},
      // Beyond 30 bits the bound is INT32_MAX on both sides.
      {kMin, 31, -kMax},
      {kMax, 31, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " bits " << c.bits);
    EXPECT_EQ(limitSigned(c.v, c.bits), c.result);
  }
}

}  // namespace
