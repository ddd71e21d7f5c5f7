// The irradiation ramp's rise limiter. It reads the parameter set's rated
// current per phase (mA) and active power per phase (W) and the control
// core's upper-limit source, which the tests set directly.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "active_fresh_object.h"
#include "characteristics/qor_irradiation_ramp.h"
#include "config/registry.h"
#include "control/model_objects.h"

namespace {

struct IncrementCase {
  int32_t gradient;
  uint32_t period;
  int32_t expected;
};

TEST(IrradiationRampTest, RampIncrementQ15) {
  const IncrementCase cases[] = {
      // (gradient x 32768) / (10^8 / period), both divisions truncating.
      {2000, 500, 327},    // 65536000 / 200000
      {10000, 100, 327},   // 327680000 / 1000000
      {20000, 20, 131},    // 655360000 / 5000000
      {2001, 100, 65},     // 65568768 / 1000000
      {-2000, 500, -327},  // toward zero
      {1000, 0, 0},        // no period, no increment
      {1000, 100000000, 32768000},
      // A period above 10^8 leaves no divisor: 0 instead of a division by zero.
      {1000, 100000001, 0},
      {1000, UINT32_MAX, 0},
      // The 64-bit quotient keeps its low 32 bits: (2^31 - 1) x 2^15 is
      // 2^46 - 2^15, whose low 32 bits read as -32768.
      {INT32_MAX, 100000000, -32768},
  };
  for (const IncrementCase& c : cases) {
    EXPECT_EQ(QorIrradiationRamp::rampIncrementQ15(c.gradient, c.period), c.expected)
        << c.gradient << " / " << c.period;
  }
}

TEST(IrradiationRampTest, UpdateSelectsThePeriodByUnsignedComparison) {
  const struct {
    int32_t gradient;
    int32_t period, increment;
  } cases[] = {{0, 500, 0},
               {2000, 500, 327},
               {2001, 100, 65},
               {10000, 100, 327},
               {10001, 20, 65},
               {20000, 20, 131},
               // Negative gradients compare as large unsigned values.
               {-1, 20, 0},
               {-20000, 20, -131}};
  for (const auto& c : cases) {
    FreshObject<QorIrradiationRamp> fresh;
    auto& r = *fresh;
    r.risingGradient.value = c.gradient;
    r.currentRange.value = 50001;
    r.initialised = true;
    r.risingElapsed = 70;
    EXPECT_EQ(r.update(), 0);
    EXPECT_EQ(r.risingPeriod, c.period) << c.gradient;
    EXPECT_EQ(r.risingIncrementQ15, c.increment) << c.gradient;
    // Half the range up, the floor of minus half the range down.
    EXPECT_EQ(r.upperCurrentLimit, 25000);
    EXPECT_EQ(r.lowerCurrentLimit, -25001);
    EXPECT_FALSE(r.initialised);
    EXPECT_EQ(r.risingElapsed, 0);
  }
}

TEST(IrradiationRampTest, ConstructionRegistersSevenEntriesAndStartsUnlimited) {
  const uint32_t before = ObjectRegistry::objectCount;
  FreshObject<QorIrradiationRamp> fresh;
  auto& r = *fresh;
  ASSERT_EQ(ObjectRegistry::objectCount, before + 7);
  const ObjectConfigurable* expected[] = {&r,
                                          &r.currentRange,
                                          &r.spareRange,
                                          &r.risingEnabled,
                                          &r.fallingEnabled,
                                          &r.risingGradient,
                                          &r.fallingGradient};
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(ObjectRegistry::objects[before + i], expected[i]);
  EXPECT_EQ(r.currentRange.id, 0x90011802u);
  EXPECT_EQ(r.currentRange.exponent, -3);
  EXPECT_EQ(r.spareRange.id, 0x90011801u);
  EXPECT_EQ(r.spareRange.exponent, -1);
  EXPECT_EQ(r.risingEnabled.id, 0x82001F16u);
  EXPECT_EQ(r.risingEnabled.mode, ParameterMode::Optional);
  EXPECT_EQ(r.fallingEnabled.id, 0x83001F16u);
  EXPECT_EQ(r.risingGradient.id, 0x82001F23u);
  EXPECT_EQ(r.fallingGradient.id, 0x83001F23u);
  EXPECT_EQ(r.fallingGradient.mode, ParameterMode::Optional);

  int32_t lower = 0;
  int32_t upper = 0;
  r.getPowerLimits(&lower, &upper);
  EXPECT_EQ(upper, 0x8000);
  EXPECT_EQ(lower, -0x8000);
  EXPECT_EQ(r.risingCurrentStep, 0x8000);

  // reset clears the step, the power limits and the elapsed count only.
  r.risingPeriod = 100;
  r.upperCurrentLimit = 1234;
  r.risingElapsed = 30;
  r.initialised = true;
  r.reset();
  r.getPowerLimits(&lower, &upper);
  EXPECT_EQ(upper, 0);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(r.risingCurrentStep, 0);
  EXPECT_EQ(r.risingElapsed, 0);
  EXPECT_FALSE(r.initialised);
  EXPECT_EQ(r.risingPeriod, 100);
  EXPECT_EQ(r.upperCurrentLimit, 1234);
}

// Rated 9000 W at 230.0 V: 13043 mA and 3000 W per phase. Gradient 2000 gives
// period 500 (a step every 50 calls) and increment 327, so the current step
// is (13043 x 327) >> 15 = 130 mA. Voltage 2300 (0.1 V).
class RisingLimiter : public ::testing::Test {
 protected:
  void SetUp() override {
    qorParameter.ratedCurrentPerPhase = 13043;
    qorParameter.activePowerPerPhase = 3000;
    controlState.upperLimitSource = 0;
    ramp.currentRange.value = 50000;
    ramp.risingGradient.value = 2000;
    ramp.risingEnabled.value = 1;
  }

  // Runs one period of calls; returns the lower current limit of the last.
  int32_t period(int32_t current) {
    int32_t lower = 0;
    for (int i = 0; i < 50; ++i) lower = ramp.process(current, 2300);
    return lower;
  }

  int32_t upperPowerLimit() const {
    int32_t lower = 0;
    int32_t upper = 0;
    ramp.getPowerLimits(&lower, &upper);
    EXPECT_EQ(lower, -0x8000);
    return upper;
  }

  FreshObject<QorIrradiationRamp> fresh;
  QorIrradiationRamp& ramp = *fresh;
};

TEST_F(RisingLimiter, StepsOncePerPeriodTrackingTheCurrentFromAbove) {
  for (int i = 0; i < 49; ++i) EXPECT_EQ(ramp.process(10000, 2300), -25000);
  EXPECT_EQ(ramp.risingCurrentStep, 130);
  EXPECT_EQ(ramp.upperCurrentLimit, 25000);  // from update: not stepped yet
  EXPECT_EQ(upperPowerLimit(), 0x8000);
  // Call 50: candidate 25000 + 130 is not below the current 10000, so the limit
  // restarts at 10000 + 130; 2300 x 10130 / 10000 = 2329 W -> (2329 << 15) / 3000 = 25438.
  EXPECT_EQ(ramp.process(10000, 2300), -25000);
  EXPECT_EQ(ramp.upperCurrentLimit, 10130);
  EXPECT_EQ(upperPowerLimit(), 25438);
  EXPECT_EQ(ramp.risingElapsed, 0);
  // The current presses on: 10130 + 130 = 10260 < 20000 rises by one step;
  // 2359 W -> 25766.
  period(20000);
  EXPECT_EQ(ramp.upperCurrentLimit, 10260);
  EXPECT_EQ(upperPowerLimit(), 25766);
  // The irradiation limit was binding: rise although the current is low;
  // 10390 -> 2389 W -> 26094.
  controlState.upperLimitSource = 7;
  period(0);
  EXPECT_EQ(ramp.upperCurrentLimit, 10390);
  EXPECT_EQ(upperPowerLimit(), 26094);
  // Not binding and the current low: restart one step above it.
  controlState.upperLimitSource = 3;
  period(0);
  EXPECT_EQ(ramp.upperCurrentLimit, 130);
  // A power above the per-phase power gives full scale, not more: from a
  // limit of 20000 the current 20000 restarts it at 20130;
  // 2300 x 20130 / 10000 = 4629 W > 3000.
  ramp.upperCurrentLimit = 20000;
  period(20000);
  EXPECT_EQ(ramp.upperCurrentLimit, 20130);
  EXPECT_EQ(upperPowerLimit(), 0x8000);
}

TEST_F(RisingLimiter, DisabledRisingHoldsHalfTheRange) {
  ramp.risingEnabled.value = 0;
  EXPECT_EQ(ramp.process(10000, 2300), -25000);
  EXPECT_EQ(ramp.upperCurrentLimit, 25000);
  EXPECT_EQ(upperPowerLimit(), 0x8000);
  EXPECT_EQ(ramp.risingElapsed, 0);
}

TEST_F(RisingLimiter, LargePerPhasePowersDoNotOverflow) {
  // Gradient 0: increment 0, and with the widest range the candidate never
  // lies below the current, so the limit is the current itself.
  ramp.risingGradient.value = 0;
  ramp.currentRange.value = INT32_MAX;
  const struct {
    int32_t perPhase, current;
    int32_t expected;
  } cases[] = {
      // 2300 x 652174 / 10000 = 150000 W of 300000: (150000 << 15) leaves 32
      // bits; the ratio is 16384.
      {300000, 652174, 16384},
      // 2300 x 2000000 leaves 32 bits as well: 460000 W of 1000000 -> 15073.
      {1000000, 2000000, 15073},
  };
  for (const auto& c : cases) {
    qorParameter.activePowerPerPhase = c.perPhase;
    ramp.initialised = false;
    period(c.current);
    EXPECT_EQ(ramp.upperCurrentLimit, c.current);
    EXPECT_EQ(upperPowerLimit(), c.expected) << c.perPhase;
  }
}

TEST_F(RisingLimiter, ZeroPerPhasePowerGivesNoFeedIn) {
  // Power 0 of a per-phase power 0: 0 instead of a division by zero.
  ramp.risingGradient.value = 0;
  qorParameter.activePowerPerPhase = 0;
  period(0);
  EXPECT_EQ(upperPowerLimit(), 0);
  // Any positive power still exceeds it: full scale.
  ramp.upperCurrentLimit = 1000;
  period(1000);
  EXPECT_EQ(upperPowerLimit(), 0x8000);
}

TEST(IrradiationRampTest, CurrentLimitsInQ15OfHalfTheRange) {
  FreshObject<QorIrradiationRamp> fresh;
  auto& r = *fresh;
  r.currentRange.value = 50000;
  r.upperCurrentLimit = 12500;
  r.lowerCurrentLimit = -25000;
  int32_t lower = 0;
  int32_t upper = 0;
  EXPECT_EQ(r.getCurrentLimits(&lower, &upper), -32768);
  EXPECT_EQ(upper, 16384);
  EXPECT_EQ(lower, -32768);
  // A current range below 2 has no half to relate to: both 0.
  for (int32_t range : {0, 1}) {
    r.currentRange.value = range;
    lower = upper = 99;
    EXPECT_EQ(r.getCurrentLimits(&lower, &upper), 0);
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(lower, 0);
  }
  // A limit of 65536 or more no longer fits (a << 15) in 32 bits: exact ratio.
  r.currentRange.value = 200000;
  r.upperCurrentLimit = 100000;
  r.getCurrentLimits(&lower, &upper);
  EXPECT_EQ(upper, 32768);
}

}  // namespace
