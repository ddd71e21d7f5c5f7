// RampFilter: Q30 fractions of a scale (2^30 = full scale), linear ramp at a
// rate per 1000 calls or first-order lag with a time constant in calls.
#include "fixedpoint/ramp_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <tuple>

#include "common/pattern_storage.h"

namespace {

constexpr int64_t kQ30One = int64_t{1} << 30;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The model keeps its filters in static storage: every field starts at 0.
RampFilter staticFilter;

TEST(RampFilterState, StaticStorageStartsAtZeroAndStaysThere) {
  EXPECT_EQ(staticFilter.linear, 0U);
  EXPECT_EQ(staticFilter.moving, 0);
  EXPECT_EQ(staticFilter.scale, 0);
  EXPECT_EQ(staticFilter.rate, 0);
  EXPECT_EQ(staticFilter.targetQ30, 0);
  EXPECT_EQ(staticFilter.outputQ30, 0);
  // Lag with rate 0 toward target 0: the output stays 0 and the step settles.
  staticFilter.step();
  EXPECT_EQ(staticFilter.outputQ30, 0);
  EXPECT_EQ(staticFilter.moving, 0);
  EXPECT_EQ(staticFilter.scaledOutput(), 0);
}

// Outside static storage (a local, a member of an object built elsewhere) the
// filter starts in the same all-zero state.
TEST(RampFilterState, ConstructionOverAPatternStartsAtZero) {
  PatternStorage<RampFilter> storage;
  const RampFilter& filter = storage.construct();
  EXPECT_EQ(rampFields(filter), std::make_tuple(0U, uint8_t{0}, 0, 0, int64_t{0}, int64_t{0}));
}

TEST(RampFilterConfigure, StoresScaleTargetRateAndMode) {
  struct Case {
    int32_t linear;
    int32_t target;
    int32_t rate;
    int32_t scale;
    int32_t storedScale;
    int64_t storedTarget;
    int32_t storedRate;
  };
  const Case cases[] = {
      // Scale 0 is stored as 1, so the target is target * 2^30.
      {1, 5, 10, 0, 1, 5 * kQ30One, 10},
      {0, 100000, -500, 100000, 100000, kQ30One, 500},              // |rate|
      {1, 50000, 20000000, 100000, 100000, kQ30One / 2, 16777216},  // capped
      {1, 0, 16777216, 100000, 100000, 0, 16777216},
      {1, 0, 16777217, 100000, 100000, 0, 16777216},
      {1, 0, kMax, 100000, 100000, 0, 16777216},
      // -2^31 has no 32-bit absolute value; its magnitude 2^31 is capped.
      {1, 0, kMin, 100000, 100000, 0, 16777216},
      // -1 * 2^30 / 3 = -357913941.33, truncated toward zero.
      {0, -1, 7, 3, 3, -357913941, 7},
      {7, 1000, 0, 2000, 2000, kQ30One / 2, 0},  // any non-zero flag is linear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "target " << c.target << " rate " << c.rate << " scale " << c.scale);
    RampFilter filter{};
    filter.outputQ30 = 12345;
    filter.moving = 1;
    filter.configure(c.linear, c.target, c.rate, c.scale);
    EXPECT_EQ(filter.scale, c.storedScale);
    EXPECT_EQ(filter.targetQ30, c.storedTarget);
    EXPECT_EQ(filter.rate, c.storedRate);
    EXPECT_EQ(filter.linear, static_cast<uint32_t>(c.linear));
    // The output and the flag are not touched.
    EXPECT_EQ(filter.outputQ30, 12345);
    EXPECT_EQ(filter.moving, 1);
  }
}

TEST(RampFilterPreset, MovesOnlyTheOutput) {
  RampFilter filter{};
  filter.configure(1, 100000, 167, 100000);
  filter.moving = 1;
  filter.preset(3, 0);  // scale 0 stored as 1: output 3 * 2^30
  EXPECT_EQ(filter.scale, 1);
  EXPECT_EQ(filter.outputQ30, 3 * kQ30One);
  EXPECT_EQ(filter.targetQ30, kQ30One);
  EXPECT_EQ(filter.rate, 167);
  EXPECT_EQ(filter.linear, 1U);
  EXPECT_EQ(filter.moving, 1);
}

TEST(RampFilterReadout, TruncatesTowardZero) {
  struct Case {
    int64_t outputQ30;
    int32_t scale;
    int32_t scaled;
    int32_t q15;
  };
  const Case cases[] = {
      {-1, 100000, 0, 0},                // -1 / 2^15 truncates to 0
      {-32768, 100000, -3, -1},          // 100000 * -32768 / 2^30 = -3.05
      {kQ30One, 100000, 100000, 32768},  // full scale
      {-357913941, 3, 0, -10922},        // 3 * that = -1073741823, -0.99999 -> 0
      {kQ30One / 2, 2000, 1000, 16384},  //
      // Output (2^31 - 1) * 2^30 at scale 2^31 - 1: the value (2^31 - 1)^2 =
      // 2^62 - 2^32 + 1 leaves 32 bits; its low 32 bits are 1. The Q15 value
      // (2^31 - 1) * 2^15 = 2^46 - 2^15 has low 32 bits 0xFFFF8000.
      {int64_t{kMax} * kQ30One, kMax, 1, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outputQ30);
    RampFilter filter{};
    filter.scale = c.scale;
    filter.outputQ30 = c.outputQ30;
    EXPECT_EQ(filter.scaledOutput(), c.scaled);
    EXPECT_EQ(filter.outputQ15(), c.q15);
  }
}

TEST(RampFilterReadout, ScaleChangeKeepsTheFraction) {
  RampFilter filter{};
  filter.preset(1000, 2000);  // 2^29
  filter.configure(0, 0, 5000, 100000);
  EXPECT_EQ(filter.outputQ30, kQ30One / 2);
  EXPECT_EQ(filter.scaledOutput(), 50000);
}

// Steps until moving clears (at most limit calls); returns the call number
// (from 1) on which it cleared, 0 if it never did.
int64_t callsUntilSettled(RampFilter& filter, int64_t limit) {
  for (int64_t call = 1; call <= limit; ++call) {
    filter.step();
    if (filter.moving == 0) {
      return call;
    }
  }
  return 0;
}

TEST(RampFilterLinear, StartUpRampSettlesOnCall598852) {
  // Step size (167 * 2^30) / (100000 * 1000) = 1793.1 -> 1793 Q30 units.
  // Distance 2^30: after k calls the output is 1793 k; it settles once
  // 2^30 - 1793 k <= 1793, i.e. k >= 598851.1: call 598852.
  RampFilter filter{};
  filter.preset(0, 100000);
  filter.configure(1, 100000, 167, 100000);
  filter.step();
  EXPECT_EQ(filter.outputQ30, 1793);
  EXPECT_EQ(filter.moving, 1);
  EXPECT_EQ(callsUntilSettled(filter, 700000), 598852 - 1);
  EXPECT_EQ(filter.outputQ15(), 32768);
  EXPECT_EQ(filter.scaledOutput(), 100000);
  EXPECT_EQ(filter.outputQ30, filter.targetQ30);
}

TEST(RampFilterLinear, SettlingCases) {
  struct Case {
    const char* name;
    int32_t start;          // preset value, scale 100000
    int32_t target;         // scale 100000
    int32_t rate;           // per 1000 calls
    int64_t settlesOnCall;  // 0: still moving after 2000 calls
    int64_t endQ30;         // output after settling (or after 2000 calls)
  };
  const Case cases[] = {
      // Step 100000 * 2^30 / 10^8 = 1073741; 2^30 - k * 1073741 <= 1073741
      // from k = 1000 on (k >= 999.0007).
      {"down a full scale", 100000, 0, 100000, 1000, 0},
      {"up a full scale", 0, 100000, 100000, 1000, kQ30One},
      // Target 2^30 / 100000 = 10737, less than one step: ends on it at once.
      {"within one step", 0, 1, 100000, 1, 10737},
      // Rate 0: the step size is 0 and the output (500 * 2^30 / 10^5 =
      // 5368709) never moves.
      {"rate 0 away from target", 500, 1000, 0, 0, 5368709},
      // Rate 0 on the target (1000 * 2^30 / 10^5 = 10737418): the first step
      // settles.
      {"rate 0 on target", 1000, 1000, 0, 1, 10737418},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RampFilter filter{};
    filter.preset(c.start, 100000);
    filter.configure(1, c.target, c.rate, 100000);
    const int64_t settled = callsUntilSettled(filter, 2000);
    EXPECT_EQ(settled, c.settlesOnCall);
    EXPECT_EQ(filter.outputQ30, c.endQ30);
    if (c.settlesOnCall == 0) {
      EXPECT_EQ(filter.moving, 1);
    }
  }
}

TEST(RampFilterReadout, RoundTripTruncatesTwice) {
  // 1000 of 100000 is 10737418.24 -> 10737418 in Q30, which reads back as
  // 99999.99997 / 100 -> 999: both conversions truncate.
  RampFilter filter{};
  filter.preset(1000, 100000);
  EXPECT_EQ(filter.scaledOutput(), 999);
}

TEST(RampFilterLinear, ScalesBeyondTheThirtyTwoBitProductStayDefined) {
  struct Case {
    const char* name;
    int32_t scale;
    int32_t target;
    int32_t rate;
    int32_t endValue;
  };
  const Case cases[] = {
      // 3000000 * 1000 leaves 32 bits; formed in 64 bits the step is
      // 3000000 * 2^30 / 3 * 10^9 = 1073741, and full scale is reached on
      // call 1000 as at any scale (rate 1/1000 of full scale per call).
      {"scale above 2147483", 3000000, 3000000, 3000000, 3000000},
      // Negative scale: target 100000 is -2^30 in Q30. The step comes from the
      // scale's magnitude (1073741), so the output still closes on the target.
      {"negative scale", -100000, 100000, 100000, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RampFilter filter{};
    filter.preset(0, c.scale);
    filter.configure(1, c.target, c.rate, c.scale);
    EXPECT_EQ(callsUntilSettled(filter, 5000), 1000);
    EXPECT_EQ(filter.scaledOutput(), c.endValue);
  }
}

TEST(RampFilterLag, RateZeroJumpsToTarget) {
  RampFilter filter{};
  filter.preset(0, 100000);
  filter.configure(0, 73000, 0, 100000);
  filter.step();
  EXPECT_EQ(filter.outputQ30, 783831531);  // 73000 * 2^30 / 10^5, truncated
  EXPECT_EQ(filter.outputQ30, filter.targetQ30);
  EXPECT_EQ(filter.moving, 0);
}

TEST(RampFilterLag, BandClearsMovingLongBeforeTheOutputArrives) {
  // Rate 5000 from 0 toward 100000: the output enters the band (99.752 %)
  // on call 30008 and reaches the target exactly only on call 64277.
  RampFilter filter{};
  filter.preset(0, 100000);
  filter.configure(0, 100000, 5000, 100000);
  EXPECT_EQ(callsUntilSettled(filter, 70000), 30008);
  EXPECT_EQ(filter.scaledOutput(), 99752);
  EXPECT_NE(filter.outputQ30, filter.targetQ30);
  int64_t call = 30008;
  while (filter.outputQ30 != filter.targetQ30 && call < 70000) {
    filter.step();
    ++call;
    ASSERT_EQ(filter.moving, 0) << call;
  }
  EXPECT_EQ(call, 64277);
}

TEST(RampFilterLag, MovingUntilTheBandIsReached) {
  // Every call before 30008 leaves the output below the band's lower edge
  // 0.99752125 * 2^30 (scaledOutput already shows 99752 a few calls earlier,
  // since 99752 of 100000 lies below that edge).
  RampFilter filter{};
  filter.preset(0, 100000);
  filter.configure(0, 100000, 5000, 100000);
  for (int call = 1; call < 30008; ++call) {
    filter.step();
    ASSERT_EQ(filter.moving, 1) << call;
    ASSERT_LT(filter.outputQ30, int64_t{0x3fd7635c}) << call;
  }
}

TEST(RampFilterLag, NegativeTargetHasNoBand) {
  // Toward -100000 the band is empty (low > high): moving clears only when
  // the output comes within rate + 1 of the target, on call 64277.
  RampFilter filter{};
  filter.preset(0, 100000);
  filter.configure(0, -100000, 5000, 100000);
  EXPECT_EQ(callsUntilSettled(filter, 70000), 64277);
  EXPECT_EQ(filter.outputQ30, -kQ30One);
  EXPECT_EQ(filter.scaledOutput(), -100000);
}

TEST(RampFilterLag, TargetsBeyondEightTimesTheScaleStayExact) {
  // Scale 1, target 1000: targetQ30 * 0x4028b679 is about 1.2e21, beyond 64
  // bits. Band: 1000 * 1071080284 to 1000 * 1076409977 (Q30).
  struct Case {
    int32_t start;
    uint8_t moving;
  };
  const Case cases[] = {
      // (5000 * 999 + 1000) * 2^30 / 5001 = 999.0002 * 2^30, inside the band.
      {999, 0},
      // (5000 * 990 + 1000) * 2^30 / 5001 = 990.002 * 2^30, below 997.52 * 2^30.
      {990, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    RampFilter filter{};
    filter.preset(c.start, 1);
    filter.configure(0, 1000, 5000, 1);
    filter.step();
    EXPECT_EQ(filter.outputQ30, (int64_t{5000} * c.start + 1000) * kQ30One / 5001);
    EXPECT_EQ(filter.moving, c.moving);
  }
}

TEST(RampFilterLag, ProductBeyondSixtyFourBitsStaysExact) {
  // Output and target (2^31 - 1) * 2^30, rate 2^24: the product rate * output
  // is about 2^85. Exactly, (r * T + T) / (r + 1) = T: the output stays.
  RampFilter filter{};
  filter.preset(kMax, 1);
  filter.configure(0, kMax, kMin, 1);  // rate -2^31 is capped to 2^24
  ASSERT_EQ(filter.rate, 16777216);
  filter.step();
  EXPECT_EQ(filter.outputQ30, int64_t{kMax} * kQ30One);
  EXPECT_EQ(filter.moving, 0);
  EXPECT_EQ(filter.scaledOutput(), kMax);
}

TEST(RampFilterModes, SwitchingModeKeepsTheOutput) {
  RampFilter filter{};
  filter.preset(0, 100000);
  filter.configure(1, 100000, 100000, 100000);
  for (int i = 0; i < 10; ++i) {
    filter.step();
  }
  const int64_t before = filter.outputQ30;
  EXPECT_EQ(before, 10 * 1073741);  // ten linear steps of 1073741
  filter.configure(0, 100000, 10, 100000);
  EXPECT_EQ(filter.outputQ30, before);
  // One lag step: (10 * before + 2^30) / 11.
  filter.step();
  EXPECT_EQ(filter.outputQ30, (10 * before + kQ30One) / 11);
}

}  // namespace
