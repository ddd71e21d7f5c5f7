// Fault ride-through end to end through the step function with the reference
// inverter: 9000 W, current range 50000, nominal 230.0 V, which gives the
// rated peak current P = 24173 (Q15 of half the current range) and the floor
// of the active current P >> 7 = 188.
//
// Common ground of every derivation below: the reset command fills the
// averaging windows with the nominal voltage, so preFaultUPos = 2300 (the
// slow average first changes on run step 1000), and installs the compensation
// coefficients 0, 0, 1, so compensateReactiveCurrent returns its q unchanged
// and every normal step leaves reactiveOffset R = 0. Right after the reset the
// previous set-points are 0. The configure command puts every region on the
// sequence detection with thresholds 110 %, 90 % and 0 % (70 % with the
// preset), and gives every region's unbalanced injection the k-factor of the
// settings and the nominal voltage 2300.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "control/model_objects.h"
#include "frt/step_driver.h"

namespace {

constexpr double kPeak = 24173.0;
constexpr double kFloor = 188.0;  // 24173 >> 7

class FrtSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fault ride-through as loaded (off, no code, fresh counters), also when
    // the tests share one process.
    frt.enable.value = 0;
    frt.reset();
    for (qor::frt::Region& region : frt.regions) region.uacPosNorm.reset();
  }
  void expectOutputs(double active, double reactive, double negA, double negB, double flag) {
    EXPECT_EQ(driver.out[0], active);
    EXPECT_EQ(driver.out[1], reactive);
    EXPECT_EQ(driver.out[2], negA);
    EXPECT_EQ(driver.out[3], negB);
    EXPECT_EQ(driver.out[4], flag);
  }

  FrtStepDriver driver;
};

// Symmetric dip to 50 %, selector 5, k-factor 2, from the first run step on.
// Region 2: p = 1150 x 100000 / 2300 = 50000 < 90000 enters; region 1
// (50000 > 110000) and region 3 (50000 < 0) do not; code 5.
// Injection: d = (2300 - 1150) x 1000 / 2300 = 500; (500 x 24173) / 1000 = 12086,
// x 2000 / 1000 = 24172 = q; no negative sequence; total 24172 <= P.
// Active: Apre = 0, so w = 0 x 95 / 50 = 0 < room, raised to the floor 188.
TEST_F(FrtSteps, SymmetricDipInjectsByKFactorHoldsReleasesAndBlocks) {
  driver.start(5.0, 2000.0);
  driver.symmetric(1150);
  for (int step = 1; step <= 10; ++step) {
    driver.run();
    SCOPED_TRACE(step);
    expectOutputs(kFloor, 24172, 0, 0, 1.0);
  }

  // Voltage back on step 11; the fault is held through step 50 (entered on
  // step 1, 49 more). u = 2300 = Uref: d = 0, q = Qpre - R = 0, active at the floor.
  driver.symmetric(2300);
  for (int step = 11; step <= 50; ++step) {
    driver.run();
    SCOPED_TRACE(step);
    expectOutputs(kFloor, 0, 0, 0, 1.0);
  }

  // Step 51 is the first not beyond with the minimum duration over: released.
  driver.run();
  EXPECT_EQ(driver.out[4], 0.0);
  EXPECT_EQ(driver.out[2], 0.0);
  EXPECT_EQ(driver.out[3], 0.0);

  // A new dip on steps 52 to 270 (k+1 to k+219) only counts the release block down.
  driver.symmetric(1150);
  for (int step = 52; step <= 270; ++step) {
    driver.run();
    ASSERT_EQ(driver.out[4], 0.0) << "step " << step;
  }
  // Mode 0 without compensation: the normal reactive set-point is 0.
  ASSERT_EQ(driver.out[1], 0.0);
  // Apre >= 116 makes w = Apre x 95 / 50 >= 220 exceed the room 219.
  ASSERT_GE(driver.out[0], 116.0);

  // Step 271 (k+220) enters again, from the normal set-points of step 270:
  // q = 24172 + Qpre 0; active = the room sqrt(24173^2 - 24172^2) = 219.
  driver.run();
  expectOutputs(219, 24172, 0, 0, 1.0);
}

// Preset 10.0 (selectors 5, 5, 2; region 3 at 70 %), k-factor 2.
// Dip to 80 %: p = 1840 x 100000 / 2300 = 80000, below 90000 but not below
// 70000: region 2 only, code 5. d = 460 x 1000 / 2300 = 200;
// (200 x 24173) / 1000 = 4834, x 2000 / 1000 = 9668; active 0 -> floor 188.
// Deepened to 50 % on the next step: region 3 enters too (50000 < 70000),
// code 2; region 2 calculates first, region 3's zero current overwrites it:
// active 0, reactive compensate(0) = 0, no negative sequence.
TEST_F(FrtSteps, PresetDipTo80ThenTo50Percent) {
  driver.start(10.0, 2000.0);
  driver.symmetric(1840);
  driver.run();
  expectOutputs(kFloor, 9668, 0, 0, 1.0);
  EXPECT_EQ(frt.activeCode, 5);

  driver.symmetric(1150);
  driver.run();
  expectOutputs(0, 0, 0, 0, 1.0);
  EXPECT_EQ(frt.activeCode, 2);
}

// Preset straight into a dip to 50 %: both regions 2 and 3 enter on the same
// step; region 3's zero current is what remains.
TEST_F(FrtSteps, PresetDipTo50PercentEndsAtZeroCurrent) {
  driver.start(10.0, 2000.0);
  driver.symmetric(1150);
  driver.run();
  expectOutputs(0, 0, 0, 0, 1.0);
  EXPECT_EQ(frt.activeCode, 2);
}

// Unbalanced dip: phases 150.0, 230.0, 230.0 V; positive sequence 200.0 V
// ([0] and [1]); negative sequence 20.0 V magnitude, components 12.0 ([1])
// and 16.0 V ([2]). Region 2: p = 2000 x 100000 / 2300 = 86956,
// n = 200 x 100000 / 2300 = 8695, p - n = 78261 < 90000; region 1:
// p + n = 95651 <= 110000; code 5. d = 300 x 1000 / 2300 = 130;
// (130 x 24173) / 1000 = 3142. Negative sequence, crossed: A from [2]:
// (160 x 24173) / 2300 = 1681; B from [1]: (120 x 24173) / 2300 = 1261.
struct UnbalancedCase {
  double gain;
  double reactive;
  double negA;
  double negB;
};

class UnbalancedDip : public FrtSteps, public ::testing::WithParamInterface<UnbalancedCase> {};

TEST_P(UnbalancedDip, InjectsNegativeSequenceWithinThePeakCurrent) {
  const UnbalancedCase& c = GetParam();
  driver.start(5.0, c.gain);
  driver.in.phaseVoltages[0] = 1500;
  driver.in.phaseVoltages[1] = 2300;
  driver.in.phaseVoltages[2] = 2300;
  driver.in.positiveSequenceVoltage[0] = 2000;
  driver.in.positiveSequenceVoltage[1] = 2000;
  driver.in.positiveSequenceVoltage[2] = 0;
  driver.in.negativeSequenceVoltage[0] = 200;
  driver.in.negativeSequenceVoltage[1] = 120;
  driver.in.negativeSequenceVoltage[2] = 160;
  driver.run();
  expectOutputs(kFloor, c.reactive, c.negA, c.negB, 1.0);
  const double magnitude = std::abs(driver.out[1]) + std::hypot(driver.out[2], driver.out[3]);
  EXPECT_LE(magnitude, kPeak);
}

INSTANTIATE_TEST_SUITE_P(
    KFactors, UnbalancedDip,
    ::testing::Values(
        // k 2: q = 3142 x 2 = 6284, A = 3362, B = 2522; b = sqrt(17663528) = 4202,
        // total 10486 <= P: not scaled; Apre 0 -> active at the floor.
        UnbalancedCase{2000, 6284, 3362, 2522},
        // k 5: q = 15710, A = 8405, B = 6305; b = sqrt(110397050) = 10507,
        // total 26217 > P: f = (24173 << 8) / 26217 = 236; q = 236 x 15710 >> 8 = 14482,
        // A = 236 x 8405 >> 8 = 7748, B = 236 x 6305 >> 8 = 5812; active floor 188.
        UnbalancedCase{5000, 14482, 7748, 5812}));

// Swell to 113 %: region 1 (its fallback 110000 in force) p + n =
// 2600 x 100000 / 2300 = 113043 > 110000 enters; code 5. d = -300 x 1000 / 2300
// = -130; (-130 x 24173) / 1000 = -3142, x 2 = -6284: absorbing reactive
// current. w = 0 / 113 = 0 -> floor 188. At exactly 110 % (2530: 110000) nothing.
TEST_F(FrtSteps, SwellAbove110PercentAbsorbsReactiveCurrent) {
  driver.start(5.0, 2000.0);
  driver.symmetric(2530);
  driver.run();
  EXPECT_EQ(driver.out[4], 0.0);

  driver.symmetric(2600);
  driver.run();
  expectOutputs(kFloor, -6284, 0, 0, 1.0);
  EXPECT_EQ(frt.activeCode, 5);
}

// Selectors 0 to 4 after 300 normal steps, with a dip to 50 % (region 2
// detects, region 3 never). Apre and Qpre are the set-points of the step
// before the dip; R = 0 and no compensation.
//   0: never active, the normal path runs, negative sequence 0.
//   1 Passiv: Apre, compensate(Qpre - 0) = Qpre.
//   2 ZeroCurrent: 0, compensate(0) = 0.
//   3 ActiveNominalBased (gain 0 by default): ((50 x P) / 100) x 0 / 1000 +
//     Qpre = Qpre, clamped to +-P; active 0.
//   4 ActiveBaundaryBased: writes nothing, the previous values stay.
struct SelectorCase {
  double selector;
  bool active;
  bool keepsActive;  // output 0 is Apre (else 0)
};

class Selector : public FrtSteps, public ::testing::WithParamInterface<SelectorCase> {};

TEST_P(Selector, ChoosesTheCalculation) {
  const SelectorCase& c = GetParam();
  driver.start(c.selector, 2000.0);
  driver.run(300);
  ASSERT_EQ(driver.out[4], 0.0);
  const double activeBefore = driver.out[0];
  const double reactiveBefore = driver.out[1];
  ASSERT_GT(activeBefore, 0.0);  // the start-up ramp has let some active current through

  driver.symmetric(1150);
  driver.run();
  EXPECT_EQ(driver.out[4], c.active ? 1.0 : 0.0);
  EXPECT_EQ(driver.out[2], 0.0);
  EXPECT_EQ(driver.out[3], 0.0);
  if (!c.active) return;
  EXPECT_EQ(driver.out[0], c.keepsActive ? activeBefore : 0.0);
  const bool zeroReactive = c.selector == 2.0;
  EXPECT_EQ(driver.out[1], zeroReactive ? 0.0 : reactiveBefore);
}

INSTANTIATE_TEST_SUITE_P(Selectors, Selector,
                         ::testing::Values(SelectorCase{0, false, false},
                                           SelectorCase{1, true, true},
                                           SelectorCase{2, true, false},
                                           SelectorCase{3, true, false},
                                           SelectorCase{4, true, true}));

// Before any configure command fault ride-through is off: a deep dip changes
// nothing on the flag.
TEST_F(FrtSteps, NothingBeforeTheFirstConfigure) {
  driver.step(0.0);
  driver.symmetric(1150);
  driver.run(5);
  EXPECT_EQ(driver.out[4], 0.0);
  EXPECT_EQ(driver.out[2], 0.0);
  EXPECT_EQ(driver.out[3], 0.0);
}

// A configure command whose nominal voltage truncates below 0.1 V keeps the
// unbalanced injection's nominal voltage (it would become the divisor of the
// voltage drop), so the symmetric dip still gives the k-factor injection.
TEST_F(FrtSteps, ConfigureKeepsAUsableNominalVoltage) {
  driver.start(5.0, 2000.0);
  driver.in.specification[7] = 0.5;
  driver.step(2.0);
  EXPECT_EQ(frt.regions[1].activeDynSupUnbalancedInjection.nominalVoltage.value, 2300);
  driver.symmetric(1150);
  driver.run();
  expectOutputs(kFloor, 24172, 0, 0, 1.0);
}

}  // namespace
