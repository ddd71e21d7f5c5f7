// Reactive set-point: mode selection, the cos phi scale and the two-phase mode change.
#include "control/reactive_setpoint.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "control/model_objects.h"
#include "model_driver.h"

namespace {

class ReactiveSetpoint : public ::testing::Test {
 protected:
  // The reference inverter after a reset: applied and requested mode 0, the
  // filter standing at unity (1000 of 2000).
  void SetUp() override {
    ModelDriver model;
    model.reset();
  }
  RampFilter& filter() { return controlState.reactiveSetpointFilter; }
  static int64_t q30(int64_t value, int64_t scale) { return (value << 30) / scale; }
};

TEST_F(ReactiveSetpoint, SetModeStoresValueAndTimeConstantByMode) {
  QorParameter& p = qorParameter;
  setReactivePowerMode(9, 123, 456);  // not a mode: nothing changes
  EXPECT_EQ(p.reactiveMode.value, 0u);
  EXPECT_EQ(p.fixedCosPhi.value, 1000);
  setReactivePowerMode(0xFFFFFFFFu, 123, 456);
  EXPECT_EQ(p.reactiveMode.value, 0u);

  setReactivePowerMode(4, 123, 456);  // the characteristic supplies both
  EXPECT_EQ(p.reactiveMode.value, 4u);
  EXPECT_EQ(p.cosPhiTimeConstant.value, 5000);
  EXPECT_EQ(p.fixedCosPhi.value, 1000);

  setReactivePowerMode(1, 950, 200);
  EXPECT_EQ(p.fixedCosPhi.value, 950);
  EXPECT_EQ(p.cosPhiTimeConstant.value, 200);
  setReactivePowerMode(0, 950, 300);
  EXPECT_EQ(p.fixedCosPhi.value, 1000);
  EXPECT_EQ(p.cosPhiTimeConstant.value, 300);
  setReactivePowerMode(2, 40000, 400);
  EXPECT_EQ(p.fixedReactivePowerRel.value, 40000);
  EXPECT_EQ(p.reactivePowerRelTimeConstant.value, 400);
  setReactivePowerMode(3, 1500, 500);
  EXPECT_EQ(p.fixedReactivePower.value, 1500);
  EXPECT_EQ(p.reactivePowerTimeConstant.value, 500);
  EXPECT_EQ(p.reactiveMode.value, 3u);
}

TEST_F(ReactiveSetpoint, CosPhiScale) {
  qorParameter.cosPhiMin.value = 300;
  EXPECT_EQ(cosPhiToScale(200), 300);
  EXPECT_EQ(cosPhiToScale(-300), 1700);
  EXPECT_EQ(cosPhiToScale(-1200), 1000);
  EXPECT_EQ(cosPhiToScale(1000), 1000);
  EXPECT_EQ(cosPhiToScale(INT32_MIN), 1000);
  EXPECT_EQ(limitCosPhiScale(1800), 1700);
  EXPECT_EQ(limitCosPhiScale(100), 300);
  EXPECT_EQ(limitCosPhiScale(-5), 300);
}

TEST_F(ReactiveSetpoint, CosPhiFromTanPhi) {
  EXPECT_EQ(cosPhiFromTanPhi(0), 1000);
  EXPECT_EQ(cosPhiFromTanPhi(1000), 707);
  EXPECT_EQ(cosPhiFromTanPhi(-1000), -707);
}

TEST_F(ReactiveSetpoint, ReactivePowerLimits) {
  // 1800 var and 60000 (0.001 %) for the reference inverter.
  EXPECT_EQ(limitReactivePower(2000), 1800);
  EXPECT_EQ(limitReactivePower(-2000), -1800);
  EXPECT_EQ(limitReactivePower(1799), 1799);
  EXPECT_EQ(limitReactivePowerRel(70000), 60000);
  EXPECT_EQ(limitReactivePowerRel(-70000), -60000);
}

TEST_F(ReactiveSetpoint, ModeChangeSettlesAtTheOldNeutralFirst) {
  // Enter mode 1 (cos phi 950, time constant 200): even with the filter at
  // unity already, the change takes two steps.
  setReactivePowerMode(1, 950, 200);
  updateReactiveSetpoint(2300, 0);
  EXPECT_EQ(controlState.activeReactiveMode, 0);
  EXPECT_EQ(controlState.reactiveModeChanging, 1);
  updateReactiveSetpoint(2300, 0);
  EXPECT_EQ(controlState.activeReactiveMode, 1);
  EXPECT_EQ(controlState.reactiveModeChanging, 0);
  EXPECT_EQ(filter().targetQ30, q30(950, 2000));
  EXPECT_EQ(filter().rate, 200);
  for (int i = 0; i < 3000; ++i) updateReactiveSetpoint(2300, 0);
  EXPECT_EQ(filter().scaledOutput(), 949);  // 950 through the Q30 fraction

  // Change from 1 to 3: the first step heads for unity on scale 2000 with the
  // cos phi time constant and keeps mode 1.
  setReactivePowerMode(3, 1000, 300);
  updateReactiveSetpoint(2300, 0);
  EXPECT_EQ(controlState.activeReactiveMode, 1);
  EXPECT_EQ(filter().targetQ30, q30(1000, 2000));
  EXPECT_EQ(filter().scale, 2000);
  EXPECT_EQ(filter().rate, 200);
  int steps = 1;
  while (controlState.activeReactiveMode != 3 && steps < 100000) {
    updateReactiveSetpoint(2300, 0);
    ++steps;
  }
  // The step that found the filter settled preset 0 and applied mode 3 at
  // once: target 1000 var on the per-phase scale 3000 with time constant 300.
  EXPECT_EQ(controlState.activeReactiveMode, 3);
  EXPECT_EQ(filter().scale, 3000);
  EXPECT_EQ(filter().rate, 300);
  EXPECT_EQ(filter().targetQ30, q30(1000, 3000));
  EXPECT_LT(filter().outputQ30, q30(1000, 3000) / 100);  // started from 0
}

TEST_F(ReactiveSetpoint, RequestRestoredDuringSettlingStillCompletesIt) {
  setReactivePowerMode(3, 1500, 100);
  for (int i = 0; i < 3000; ++i) updateReactiveSetpoint(2300, 0);
  ASSERT_EQ(controlState.activeReactiveMode, 3);
  ASSERT_EQ(filter().scaledOutput(), 1500);
  setReactivePowerMode(2, 30000, 100);
  updateReactiveSetpoint(2300, 0);  // settling toward 0 begins
  setReactivePowerMode(3, 1500, 100);
  updateReactiveSetpoint(2300, 0);
  EXPECT_EQ(controlState.reactiveModeChanging, 1);
  int steps = 0;
  while (controlState.reactiveModeChanging == 1 && steps < 100000) {
    updateReactiveSetpoint(2300, 0);
    ++steps;
  }
  // Settled at 0, preset 0, mode 3 resumes from there.
  EXPECT_EQ(controlState.activeReactiveMode, 3);
  EXPECT_LT(filter().scaledOutput(), 1500 / 50);
}

TEST_F(ReactiveSetpoint, StepTicksAndUpdates) {
  // stepReactivePower feeds the averaged voltage and power: in mode 3 the
  // filter follows the fixed reactive power.
  setReactivePowerMode(3, 750, 0);
  stepReactivePower();
  stepReactivePower();
  EXPECT_EQ(controlState.activeReactiveMode, 3);
  // Time constant 0: at once; 750 of 3000 is exactly 2^28 in Q30.
  EXPECT_EQ(filter().scaledOutput(), 750);
}

TEST_F(ReactiveSetpoint, CosPhiOverPStaysOnTheCosPhiScale) {
  // Whatever signed cos phi the characteristic delivers, the target lies in
  // the band cosPhiMin..2 x unity - cosPhiMin (800..1200 here), so the cos
  // phi derived from the filter output stays within +/-1000.
  setReactivePowerMode(4, 0, 0);
  for (int32_t power : {0, 450, 900, 4500, 9000, -9000, 20000}) {
    for (int i = 0; i < 50; ++i) updateReactiveSetpoint(2300, power);
    ASSERT_EQ(controlState.activeReactiveMode, 4);
    const int64_t target = (filter().targetQ30 * 2000) >> 30;
    EXPECT_GE(target, 799) << power;
    EXPECT_LE(target, 1200) << power;
  }
}

}  // namespace
