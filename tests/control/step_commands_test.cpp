// The three commands through the step function, and what other values do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "control/model_objects.h"
#include "control/power_limits.h"
#include "control/step_function.h"
#include "model_driver.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A byte copy of the module state a command may change.
struct Snapshot {
  StepValues step;
  ControlState control;
  PowerLimitRegisters limits;
  uint32_t reactiveMode;
  int32_t ratedActivePower;
  unsigned char frtEnable;

  static Snapshot take() {
    Snapshot s;
    std::memcpy(static_cast<void*>(&s.step), &stepValues, sizeof(StepValues));
    std::memcpy(static_cast<void*>(&s.control), static_cast<const void*>(&controlState),
                sizeof(ControlState));
    std::memcpy(static_cast<void*>(&s.limits), &powerLimitRegisters, sizeof(PowerLimitRegisters));
    s.reactiveMode = qorParameter.reactiveMode.value;
    s.ratedActivePower = qorParameter.ratedActivePower.value;
    s.frtEnable = frt.enable.value;
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return std::memcmp(&step, &o.step, sizeof(StepValues)) == 0 &&
           std::memcmp(static_cast<const void*>(&control), static_cast<const void*>(&o.control),
                       sizeof(ControlState)) == 0 &&
           std::memcmp(&limits, &o.limits, sizeof(PowerLimitRegisters)) == 0 &&
           reactiveMode == o.reactiveMode && ratedActivePower == o.ratedActivePower &&
           frtEnable == o.frtEnable;
  }
};

class StepCommands : public ::testing::Test {
 protected:
  ModelDriver model;
  void bringUp() {
    model.reset();
    model.configure();
    model.run(200);
  }
};

TEST_F(StepCommands, OtherCommandValuesChangeNothing) {
  bringUp();
  const double values[] = {0.5,
                           3.0,
                           -1.0,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           1.0000001};
  for (double command : values) {
    const Snapshot before = Snapshot::take();
    double outputs[5];
    std::memcpy(outputs, model.out, sizeof outputs);
    model.step(command);
    EXPECT_TRUE(Snapshot::take() == before) << command;
    EXPECT_EQ(std::memcmp(outputs, model.out, sizeof outputs), 0) << command;
  }
}

TEST_F(StepCommands, NegativeZeroResets) {
  bringUp();
  ASSERT_NE(model.out[0], 0.0);
  model.out[4] = 1.0;  // as if fault ride-through had been active
  model.step(-0.0);
  EXPECT_EQ(model.out[0], 0.0);
  EXPECT_EQ(model.out[1], 0.0);
  EXPECT_EQ(model.out[2], 0.0);
  EXPECT_EQ(model.out[3], 0.0);
  EXPECT_EQ(model.out[4], 1.0);  // output 4 keeps its value
  EXPECT_EQ(stepValues.stepCounter, 0);
  EXPECT_EQ(stepValues.activeSetpoint, 0);
  EXPECT_EQ(qorParameter.defaultStartupRampRate, 10000);
}

TEST_F(StepCommands, ConfigureWritesNoOutput) {
  model.reset();
  model.out[0] = 11;
  model.out[1] = 12;
  model.out[2] = 13;
  model.out[3] = 14;
  model.out[4] = 15;
  model.configure();
  const double expected[5] = {11, 12, 13, 14, 15};
  EXPECT_EQ(std::memcmp(expected, model.out, sizeof expected), 0);
  EXPECT_EQ(frt.enable.value, 1);
  EXPECT_EQ(powerLimitRegisters.externalPowerLimit, 0x7fff);
}

TEST_F(StepCommands, ConfigureChoosesTheModeValue) {
  // The mode applied is the truncated one; only 1.0, 2.0 and 3.0 exactly choose
  // the element that gives its value, any other mode hands on the value kept
  // from the last such configure since the reset (0 after it).
  struct Case {
    std::optional<double> earlierMode;  // configured first, after the reset
    double mode;
    int32_t expectedValue;  // handed on with the mode
    uint32_t expectedMode;  // requested for the run steps
  };
  const Case cases[] = {
      {std::nullopt, 1.0, 950, 1},  // the value of element 2, truncated
      {std::nullopt, 5.0, 0, 5},    // no value chosen for mode 5
      {std::nullopt, 1.5, 0, 1},    // no exact match: the kept value 0 with mode 1
      {3.0, 1.5, 1200, 1},          // the kept value of mode 3 becomes mode 1's cos phi
      {2.0, 3.7, 30000, 3},         // truncated, not rounded to 4
      {1.0, 7.9, 950, 7},           // truncated, not rounded to 8 (no mode)
      {3.0, kNaN, 1200, 0},         // NaN truncates to 0
      {3.0, -0.5, 1200, 0},         // toward zero, not rounded to -1 (no mode)
      {1.0, 8.0, 950, 1},           // no mode: mode 1 and its value stay
  };
  for (const Case& c : cases) {
    model.reset();
    model.in.settings[2] = 950.7;    // fixed cos phi
    model.in.settings[3] = 30000.9;  // fixed relative reactive power
    model.in.settings[4] = 1200.5;   // fixed reactive power
    if (c.earlierMode) {
      model.in.settings[1] = *c.earlierMode;
      model.configure();
    }
    model.in.settings[1] = c.mode;
    model.configure();
    EXPECT_EQ(stepValues.reactiveModeValue, c.expectedValue) << c.mode;
    EXPECT_EQ(qorParameter.reactiveMode.value, c.expectedMode) << c.mode;
    // The value that modes 1, 2 and 3 run with.
    const int32_t modeValues[] = {qorParameter.fixedCosPhi.value,
                                  qorParameter.fixedReactivePowerRel.value,
                                  qorParameter.fixedReactivePower.value};
    if (c.expectedMode >= 1 && c.expectedMode <= 3) {
      EXPECT_EQ(modeValues[c.expectedMode - 1], c.expectedValue) << c.mode;
    }
  }
}

TEST_F(StepCommands, InexactModeAfterAResetRunsAtCosPhiMin) {
  // Mode 1.5 right after a reset hands on the kept value 0: mode 1 with cos
  // phi 0, which the cos phi band (of the scale 0 to 2000) raises to the
  // specification's cos phi min.
  model.reset();
  model.in.settings[1] = 1.5;
  model.in.settings[2] = 950;  // not chosen: the mode is not exactly 1.0
  model.configure();
  for (int i = 0; i < 100000 && controlState.activeReactiveMode != 1; ++i) model.run();
  ASSERT_EQ(controlState.activeReactiveMode, 1);
  const auto cosPhiMin = static_cast<int64_t>(reference_inverter::kCosPhiMin);
  EXPECT_EQ(controlState.reactiveSetpointFilter.targetQ30, (cosPhiMin << 30) / 2000);
}

TEST_F(StepCommands, NegativeModeKeepsReactiveSettingsButConfiguresTheRest) {
  model.reset();
  model.in.settings[1] = 3.0;
  model.in.settings[4] = 1200;
  model.configure();
  model.in.settings[1] = -1.0;  // utrunc gives 0xFFFFFFFF: not a mode
  model.in.settings[4] = 500;
  model.in.settings[5] = 3.0;
  model.in.powerSetpoint[0] = 40000;
  model.configure();
  EXPECT_EQ(qorParameter.reactiveMode.value, 3u);
  EXPECT_EQ(qorParameter.fixedReactivePower.value, 1200);
  EXPECT_EQ(frt.regions[2].calculationSelect.value, 3);
  EXPECT_EQ(controlState.lastPowerSetpoint, 40000);
}

TEST_F(StepCommands, FaultRideThroughRegions) {
  struct Case {
    double frtMode;
    int32_t selectors[3];
    int32_t thresholds[3];
  };
  const Case cases[] = {
      {10.0, {5, 5, 2}, {110000, 90000, 70000}},  // the preset
      {3.0, {3, 3, 3}, {110000, 90000, 0}},
      {10.5, {10, 10, 10}, {110000, 90000, 0}},  // the preset needs exactly 10.0
      {5.7, {5, 5, 5}, {110000, 90000, 0}},      // truncated, not rounded to 6
      {kNaN, {0, 0, 0}, {110000, 90000, 0}},     // NaN truncates to 0
      {0.0, {0, 0, 0}, {110000, 90000, 0}},
  };
  for (const Case& c : cases) {
    model.reset();
    model.in.settings[5] = c.frtMode;
    model.in.settings[6] = 2000.9;  // k-factor 2.0
    model.in.specification[7] = 2301.5;
    model.configure();
    for (int r = 0; r < 3; ++r) {
      const qor::frt::Region& region = frt.regions[r];
      EXPECT_EQ(region.detectionSelect.value, 2) << c.frtMode;
      EXPECT_EQ(region.calculationSelect.value, c.selectors[r]) << c.frtMode << " region " << r;
      EXPECT_EQ(region.uacPosNorm.threshold.value, c.thresholds[r]) << c.frtMode;
      EXPECT_EQ(region.uacPosNorm.voltageType.value, 0);
      EXPECT_EQ(region.activeDynSupUnbalancedInjection.gain.value, 2000);
      EXPECT_EQ(region.activeDynSupUnbalancedInjection.gainNegSeq.value, 2000);
      EXPECT_EQ(region.activeDynSupUnbalancedInjection.nominalVoltage.value, 2301);
      EXPECT_NE(region.detection, nullptr);
    }
    EXPECT_EQ(frt.regions[0].uacPosNorm.thresholdFallback.value, 110000);
  }
}

TEST_F(StepCommands, ThousandthRunStepRunsTheSlowAverages) {
  model.reset();
  model.configure();
  // 240.0 V positive sequence: every push adds 2400; the slow window holds
  // 2300 (nominal) until the 1000th run step, which pushes the block mean
  // 2400: (2400 + 59 * 2300) / 60 = 138100 / 60 = 2301.
  model.in.positiveSequenceVoltage[0] = 2400;
  model.run(999);
  EXPECT_EQ(stepValues.stepCounter, 999);
  EXPECT_EQ(controlState.preFaultUPos, 2300);
  model.run(1);
  EXPECT_EQ(stepValues.stepCounter, 0);
  EXPECT_EQ(controlState.avgUPosRaw1000, 2400);
  EXPECT_EQ(controlState.preFaultUPos, 2301);
  EXPECT_EQ(controlState.blockCount, 0);
}

TEST_F(StepCommands, RunBeforeConfigureGivesNoCurrent) {
  model.reset();
  model.run(50);
  // Start-up ramp at 0 with rate 0 and external limit 0: upper limit 0.
  EXPECT_EQ(model.out[0], 0.0);
  EXPECT_EQ(model.out[1], 0.0);
  EXPECT_EQ(model.out[4], 0.0);
}

TEST_F(StepCommands, ResetDuringFaultRideThroughLeavesItAndOutput4Alone) {
  model.in.settings[5] = 10.0;  // preset regions
  model.in.settings[6] = 2000;
  model.reset();
  model.configure();
  model.run(10000);
  // A dip to 50 %: regions 2 and 3 detect, fault ride-through becomes active.
  for (double& u : model.in.phaseVoltages) u = 1150;
  model.in.positiveSequenceVoltage[0] = 1150;
  model.in.positiveSequenceVoltage[1] = 1150;
  model.run(3);
  ASSERT_TRUE(frt.active);
  ASSERT_EQ(model.out[4], 1.0);
  model.reset();
  EXPECT_EQ(model.out[0], 0.0);
  EXPECT_EQ(model.out[1], 0.0);
  EXPECT_EQ(model.out[4], 1.0);
  EXPECT_TRUE(frt.active);
  EXPECT_EQ(frt.enable.value, 1);
}

TEST(MaxMinOfThree, TakesExtremesAsDoubles) {
  // 230.9, 231.2, 229.5 V: the extremes are truncated after the choice.
  EXPECT_EQ(max3(2309.0, 2312.0, 2295.0), 2312.0);
  EXPECT_EQ(min3(2309.0, 2312.0, 2295.0), 2295.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Every comparison with a NaN is false: c comes back.
  EXPECT_EQ(max3(nan, 5.0, 3.0), 3.0);
  EXPECT_EQ(min3(1.0, nan, 3.0), 3.0);
  EXPECT_TRUE(std::isnan(max3(1.0, 2.0, nan)));
  // Of equal values the earlier argument is returned.
  EXPECT_TRUE(std::signbit(max3(-0.0, 0.0, -1.0)));
  EXPECT_TRUE(std::signbit(min3(-0.0, 0.0, 1.0)));
}

TEST_F(StepCommands, PhaseVoltageExtremesEnterTheAverage) {
  model.reset();
  model.in.phaseVoltages[0] = 2309.4;
  model.in.phaseVoltages[1] = 2312.9;
  model.in.phaseVoltages[2] = 2295.5;
  model.run(11);  // at least one push in any 11 calls
  EXPECT_EQ(controlState.histUMaxRaw[0], 2312);
}

}  // namespace
