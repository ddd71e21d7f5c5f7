// End-to-end numbers of one reference inverter: 9000 W, current range 50000,
// current limit 30000, cos phi unity 1000, cos phi min 800, cos phi min current
// 0, nominal 230.0 V and 50 Hz; measurements at nominal, 0 W.
//
// Derived values shared by every case below (all truncating):
//   per-phase power S = 9000 / 3 = 3000, half the current range 25000.
//   Rated active current at 2300 (0.1 V): 3000 * 10000 / 2300 = 13043 mA RMS,
//     13043 * 32768 / 25000 = 17095, (17095 * 23170) >> 14 = 24175.
//   Current limit: 3000 * 10100 / 2300 = 13173, 13173 * 32768 / 25000 = 17266,
//     (17266 * 23170) >> 14 = 24417 = min(30000, 24417).
//   currentPerPower = 463409500 / 25000 = 18536; maxQ at 2300:
//     1800 * 18536 / 2300 = 14506.
//   Start-up ramp: rate 10000 (default after reset) at scale 100000, step size
//     (10000 << 30) / (100000 * 1000) = 107374 Q30 per run step; the target
//     2^30 is reached on step 10000 (10000 * 107374 = 1073740000 lies within one
//     step of it).
//   External power limit 32767 after configure; the frequency, voltage and
//   irradiation limits stay at 32768 at nominal measurements.
//   Active request: d = (upper * 24175) >> 15, below the rated 24175.
#include <gtest/gtest.h>

#include "control/model_objects.h"
#include "control/step_function.h"
#include "model_driver.h"

namespace {

class ReferenceInverter : public ::testing::Test {
 protected:
  ModelDriver model;

  void SetUp() override {
    model.reset();
    model.configure();  // mode 0, set-point 100 % (unchanged, no restart)
  }
  void runToFullPower() { model.run(10000); }
  void configureReactive(double mode, int valueIndex, double value) {
    model.in.settings[1] = mode;
    if (valueIndex > 0) model.in.settings[valueIndex] = value;
    model.configure();
  }
};

TEST_F(ReferenceInverter, ParameterSetDerivesTheRatings) {
  EXPECT_EQ(qorParameter.activePowerPerPhase, 3000);
  EXPECT_EQ(qorParameter.apparentPowerPerPhase, 3000);
  // a = 800^2 / 1000 = 640, b = 3000 * 640 / 1000 = 1920, sqrt(3000 * 1080) = 1800.
  EXPECT_EQ(qorParameter.maxReactivePowerPerPhase.upper, 1800);
  EXPECT_EQ(qorParameter.maxReactivePowerPerPhase.lower, -1800);
  EXPECT_EQ(qorParameter.maxReactivePowerRel.upper, 60000);
  EXPECT_EQ(qorParameter.currentPerPower, 18536);
  EXPECT_EQ(qorParameter.ratedCurrentPerPhase, 13043);
  // 3000 * 14140 / 2300 = 18443 mA peak; 18443 * 32768 / 25000 = 24173.
  EXPECT_EQ(qorParameter.ratedPeakCurrentQ15, 24173);
  // 30 W * 32768 / 9000 = 109.
  EXPECT_EQ(qorParameter.minConsumptionLimit, -109);
}

TEST_F(ReferenceInverter, ModeZeroStartUpRamp) {
  struct Point {
    int step;       // run steps since configure
    double active;  // expected output 0
  };
  // startup limit = floor(n * 107374 / 32768):
  //   n = 1: 3 -> (3 * 24175) >> 15 = 2
  //   n = 100: 327 -> 241
  //   n = 9999: 1073632626 / 32768 = 32764 -> (32764 * 24175) >> 15 = 24172
  //   n = 10000: 32768, the external limit 32767 binds -> 24174
  const Point points[] = {{1, 2}, {100, 241}, {9999, 24172}, {10000, 24174}, {10100, 24174}};
  int done = 0;
  for (const Point& p : points) {
    model.run(p.step - done);
    done = p.step;
    EXPECT_EQ(model.out[0], p.active) << "step " << p.step;
    EXPECT_EQ(model.out[1], 0.0);  // cos phi 1: table entry 1000 is 0
    EXPECT_EQ(model.out[2], 0.0);
    EXPECT_EQ(model.out[3], 0.0);
    EXPECT_EQ(model.out[4], 0.0);
  }
}

TEST_F(ReferenceInverter, PowerSetpointRamp) {
  runToFullPower();
  // New target 50 % at 10000 per 1000 steps: falling, restart from the
  // measured 0 W; step size 107374 Q30, target 2^29 reached on step 5000.
  model.in.powerSetpoint[0] = 50000;
  model.in.settings[7] = 10000;
  model.configure();
  struct Point {
    int step;
    double active;
  };
  //   n = 100: 327 -> 241
  //   n = 4999: 536762626 / 32768 = 16380 -> (16380 * 24175) >> 15 = 12084
  //   n = 5000: 16384 -> (16384 * 24175) >> 15 = 12087
  const Point points[] = {{100, 241}, {4999, 12084}, {5000, 12087}, {6000, 12087}};
  int done = 0;
  for (const Point& p : points) {
    model.run(p.step - done);
    done = p.step;
    EXPECT_EQ(model.out[0], p.active) << "step " << p.step;
    EXPECT_EQ(model.out[1], 0.0);
  }
}

// The upper power limit is the active-current request, a 16-bit value. Set-
// points below -100 % give limits below -32768 (Q15), which saturate there
// instead of wrapping to a positive request. Each set-point is configured at
// the steepest gradient, 200000 per 1000 steps, from the measured 0 W: the
// ramp reaches -200 % on step 1000.
TEST_F(ReferenceInverter, ActiveCurrentIsMonotonicOverThePowerSetpoint) {
  runToFullPower();
  // Expected active current for a set-point p in 0.001 %:
  //   p > 0: upper = min(trunc(p * 32768 / 100000), 32767) (the ramp's Q30
  //     fraction read as Q15, the external limit 32767 at 100 %), and the
  //     request is cut to (upper * 24175) >> 15;
  //   p = 0: upper 0 cuts the request to 0;
  //   p < 0: the request (upper, at most -109 by the minimum consumption)
  //     lies below the lower bound, the minimum consumption -109 (30 W of
  //     9000 W): (24175 * -109) >> 15 = floor(-80.4) = -81.
  const auto expectedActive = [](int32_t p) -> double {
    if (p == 0) return 0;
    if (p < 0) return -81;
    int32_t upper = static_cast<int32_t>(int64_t{p} * 32768 / 100000);
    if (upper > 32767) upper = 32767;
    return static_cast<double>((upper * 24175) >> 15);
  };
  double previous = -1e9;
  for (int32_t p = -200000; p <= 100000; p += 10000) {
    model.in.powerSetpoint[0] = p;
    model.in.settings[7] = 200000;
    model.configure();
    model.run(1100);
    EXPECT_EQ(model.out[0], expectedActive(p)) << "set-point " << p;
    EXPECT_GE(model.out[0], previous) << "set-point " << p;
    previous = model.out[0];
  }
  EXPECT_EQ(previous, 24174);
}

struct ReactiveCase {
  const char* name;
  double mode;
  int valueIndex;  // settings element holding the mode's value
  double value;
  double active;
  double reactive;
};

class ReferenceReactive : public ReferenceInverter,
                          public ::testing::WithParamInterface<ReactiveCase> {};

// Full power: request 24174 (upper 32767), every history entry 24174. The
// set-point passes through the lag's Q30 fraction and back, both truncating:
//   cos phi 900 on scale 2000: 900 * 2^30 / 2000 = 483183820, back
//   2000 * 483183820 / 2^30 = 899.99 -> 899.
// Fixed cos phi 900 (899 after the filter): table[899] =
//   floor(16384 * sqrt(10^6 - 899^2) / 899) = 7981, r = (7981 * 24174) >> 14 =
//   11775 <= maxQ 14506; proportional limiting: m = isqrt(24174^2 + 11775^2) =
//   26889, f = (24417 << 15) / 26889 = 29755, d = (24174 * 29755) >> 15 = 21951,
//   q = (29755 * 11775) >> 15 = 10692.
// cos phi -900: 1100 on the scale, 1099 after the filter, back to -901:
//   table[901] = 7888, r = 11638, m = 26829, f = 29822, d = 22000,
//   q = (29822 * -11638) >> 15 = -10592 (the shift rounds toward minus infinity).
// Fixed relative Q 30 %: 30000 * 2^30 / 100000 = 322122547, back 29999;
//   (29999 / 100) * 3000 / 1000 = 897 var, 897 * 18536 / 2300 = 7229;
//   reactive first: q = 7229, d = min(24174, isqrt(24417^2 - 7229^2) = 23322).
// Fixed Q 1500 var on scale 3000 (exactly 2^29, back 1500):
//   1500 * 18536 / 2300 = 12088; d = isqrt(24417^2 - 12088^2) = 21214.
const ReactiveCase kReactiveCases[] = {
    {"FixedCosPhi", 1.0, 2, 900, 21951, 10692},
    {"FixedCosPhiNegative", 1.0, 2, -900, 22000, -10592},
    {"FixedRelativeQ", 2.0, 3, 30000, 23322, 7229},
    {"FixedQ", 3.0, 4, 1500, 21214, 12088},
};

TEST_P(ReferenceReactive, SettlesToTheDerivedCurrents) {
  const ReactiveCase& c = GetParam();
  runToFullPower();
  configureReactive(c.mode, c.valueIndex, c.value);
  // Time constant 100 steps: the change settles at unity, then the lag
  // reaches its target exactly well within 5000 steps.
  model.run(5000);
  EXPECT_EQ(controlState.activeReactiveMode, static_cast<int>(c.mode));
  EXPECT_EQ(model.out[0], c.active);
  EXPECT_EQ(model.out[1], c.reactive);
  EXPECT_EQ(model.out[2], 0.0);
  EXPECT_EQ(model.out[3], 0.0);
  EXPECT_EQ(model.out[4], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReferenceReactive, ::testing::ValuesIn(kReactiveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReferenceInverter, ModeChainOneTwoThree) {
  // The same settled values when the modes follow one another.
  runToFullPower();
  configureReactive(1.0, 2, 900);
  model.run(5000);
  EXPECT_EQ(model.out[1], 10692);
  configureReactive(2.0, 3, 30000);
  model.run(5000);
  EXPECT_EQ(model.out[0], 23322);
  EXPECT_EQ(model.out[1], 7229);
  configureReactive(3.0, 4, 1500);
  model.run(5000);
  EXPECT_EQ(model.out[0], 21214);
  EXPECT_EQ(model.out[1], 12088);
}

}  // namespace
