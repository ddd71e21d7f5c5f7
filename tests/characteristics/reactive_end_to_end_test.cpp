// The reactive characteristics driven through the step function with the
// reference inverter: 9000 W, current range 50000 mA, current limit 30000,
// cos phi unity 1000, cos phi min 0.800, no minimum cos phi of the current,
// nominal 230.0 V and 50 Hz.
//
// Derived values of that inverter (parameter set): 3000 W and VA per phase,
// Qmax 1800 var per phase (60000 in 0.001 %), current per power 18536.
//
// The power set-point is 50 % (gradient 200000: the set-point ramp stands at
// 50 % after 250 steps, the start-up ramp passes 50 % after about 5000), so
// after a few thousand steps the upper power limit is Q15 16384. The phase
// voltages and the frequency stay nominal (P(f) and P(U) idle), and the fault
// ride-through selectors are 0 (it never becomes active); only the
// positive-sequence voltage and the active power drive the characteristics.
#include <gtest/gtest.h>

#include "control/model_driver.h"

namespace {

class ReactiveEndToEnd : public testing::Test, protected ModelDriver {
 protected:
  ReactiveEndToEnd() {
    in.settings[7] = 200000;      // powerSetpointGradient
    in.settings[8] = 5000;        // reactiveTimeConstant
    in.powerSetpoint[0] = 50000;  // 0.001 % of rated active power
  }

  // Reset with the reference inverter, then configure the reactive mode.
  void start(double reactiveMode) {
    reset();
    in.settings[1] = reactiveMode;
    configure();
  }

  void setPositiveSequence(double voltage) {
    in.positiveSequenceVoltage[0] = voltage;
    in.positiveSequenceVoltage[1] = voltage;
  }
};

// Mode 5 at 106 % positive-sequence voltage (2438 in 0.1 V):
// U = 2438 x 100000 / 2300 = 106000 once the averages are full.
// Q(U) at 106000 on segment 3: (-13400 x 2000 - 86600 x 4000) / 4000 = -93300,
// limited to -Qmax rel = -60000. The lag (time constant 5000) settles on the
// Q30 target trunc(-60000 x 2^30 / 100000) = -644245094, whose scaled output
// is trunc(100000 x -644245094 / 2^30) = -59999.
// Reactive current: q = ((-59999 / 100) x 3000) / 1000 = -1797 var;
// -1797 x 18536 / 2438 = -13662 (within +/-1800 var and within the current
// limit below).
// Current limit at 2438: s1 = 3000 x 10100 / 2438 = 12428,
// s2 = 12428 x 32768 / 25000 = 16289, (16289 x 23170) >> 14 = 23035 < 30000.
// Active current: i1 = 30000000 / 2438 = 12305, i2 = 12305 x 32768 / 25000 =
// 16128, rated (16128 x 23170) >> 14 = 22807; 50 %: (16384 x 22807) >> 15 =
// 11403, inside the circle (sqrt(23035^2 - 13662^2) = 18546).
TEST_F(ReactiveEndToEnd, QrelOverUAt106PercentSettlesOnTheLimitedCurve) {
  start(5.0);
  setPositiveSequence(2438);
  in.activePower[0] = 4500;
  for (int i = 0; i < 70000; ++i) {
    step(1.0);
    ASSERT_EQ(out[4], 0.0) << "step " << i;
    ASSERT_LE(out[1], 0.0) << "step " << i;
    ASSERT_GE(out[1], -13662.0) << "step " << i;
  }
  EXPECT_EQ(out[1], -13662.0);
  EXPECT_EQ(out[0], 11403.0);
  step(1.0);
  EXPECT_EQ(out[1], -13662.0);
}

// Mode 4 with the power at 66.7 % and the positive-sequence voltage at 110 %:
// P = (6000 x 1000 / 9000) x 100 = 66600 >= 50 % and U = 2530 x 100000 / 2300
// = 110000 = lock-in, so cos phi(P) locks in once the averages are full and
// gives y4 = -850 (x >= 15 %). Mapped onto the scale: -850 + 2000 = 1150
// (within [800, 1200]). The lag settles on trunc(1150 x 2^30 / 2000) =
// 617401548, scaled output trunc(2000 x 617401548 / 2^30) = 1149, which is
// cos phi -851 (1149 - 2000): under-excited.
// Active current at 2530: i1 = 30000000 / 2530 = 11857, i2 = 11857 x 32768 /
// 25000 = 15541, rated (15541 x 23170) >> 14 = 21977; 50 %: (16384 x 21977)
// >> 15 = 10988 (the mean of ten equal requests).
// tan(arccos 0.851) in Q14: floor(16384 x sqrt(10^6 - 851^2) / 851) = 10110;
// q = (10110 x 10988) >> 14 = 6780 <= Qmax current 1800 x 18536 / 2530 =
// 13187, negated for the negative cos phi. |(10988, -6780)| = 12911 lies
// inside the current limit (15697 x 23170) >> 14 = 22198, so nothing scales.
TEST_F(ReactiveEndToEnd, CosPhiOverPLockedInGivesUnderExcitedCurrent) {
  start(4.0);
  setPositiveSequence(2530);
  in.activePower[0] = 6000;
  for (int i = 0; i < 70000; ++i) {
    step(1.0);
    ASSERT_EQ(out[4], 0.0) << "step " << i;
    // Unity or under-excited on every step, never beyond the Qmax current.
    ASSERT_LE(out[1], 0.0) << "step " << i;
    ASSERT_GE(out[1], -13187.0) << "step " << i;
  }
  EXPECT_EQ(out[0], 10988.0);
  EXPECT_EQ(out[1], -6780.0);

  // Power down to 44.4 %: P = (4000 x 1000 / 9000) x 100 = 44400 < 50 %, the
  // minimum-power lock makes cos phi(P) inactive: unity (1000 on the scale).
  // The lag settles exactly on 2^29, cos phi 1000, table entry 1000 = 0: no
  // reactive current. The active request stays the 50 % limit.
  in.activePower[0] = 4000;
  for (int i = 0; i < 60000; ++i) {
    step(1.0);
    ASSERT_LE(out[1], 0.0) << "step " << i;
    ASSERT_GE(out[1], -6780.0) << "step " << i;
  }
  EXPECT_EQ(out[0], 10988.0);
  EXPECT_EQ(out[1], 0.0);
}

// Mode 7 at nominal voltage: U = 100000 lies above x1 = 95 %, on segment 3 of
// tan phi(U) from (10000, 0) to (105000, -200): trunc(-200 x 90000 / 95000) =
// -189, taken at once (lock off, no delay). The lag on scale 2000 settles on
// trunc(-189 x 2^30 / 2000) = -101468602, scaled output
// trunc(2000 x -101468602 / 2^30) = -188.
// Active current at 2300: i1 = 30000000 / 2300 = 13043, i2 = 13043 x 32768 /
// 25000 = 17095, rated (17095 x 23170) >> 14 = 24175; 50 %: (16384 x 24175)
// >> 15 = 12087. Reactive: 12087 x -188 / 1000 = -2272, within the Qmax
// current 1800 x 18536 / 2300 = 14506; |(12087, -2272)| = 12298 lies inside
// the current limit (17266 x 23170) >> 14 = 24417.
TEST_F(ReactiveEndToEnd, TanPhiOverUAtNominalVoltage) {
  start(7.0);
  setPositiveSequence(2300);
  in.activePower[0] = 4500;
  for (int i = 0; i < 70000; ++i) {
    step(1.0);
  }
  EXPECT_EQ(out[0], 12087.0);
  EXPECT_EQ(out[1], -2272.0);
}

}  // namespace
