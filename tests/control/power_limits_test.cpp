// Active-power limit coordination: the binding limits and their sources, the
// set-point ramp, the start-up ramp and the power command.
#include "control/power_limits.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "control/control_interface.h"
#include "control/model_objects.h"
#include "model_driver.h"

namespace {

// Each test starts from a freshly reset model and then writes the global register set and
// parameters directly, so cases within one test see the values the earlier ones left behind.
class PowerLimits : public ::testing::Test {
 protected:
  // The reference inverter (9000 W) after a reset: minimum consumption -109.
  void SetUp() override {
    // Only the reset matters: one step with command 0 sets up the global state the tests read, and
    // the driver itself is dropped.
    ModelDriver model;
    model.reset();
  }
  // The six registers compete in getUpperPowerLimit; the cases below show source 1 for the
  // start-up limit, 2 for the set-point, 4 for the external limit and 7 for irradiation.
  static void setUpper(int32_t startup, int32_t setpoint, int32_t frequency, int32_t voltage,
                       int32_t external, int32_t irradiation) {
    PowerLimitRegisters& r = powerLimitRegisters;
    r.startupUpperLimit = startup;
    r.setpointLimit = setpoint;
    r.frequencyUpperLimit = frequency;
    r.voltageUpperLimit = voltage;
    r.externalPowerLimit = external;
    r.irradiationUpperLimit = irradiation;
  }
};

// Every upper limit ties at 0 after the reset, and the tie goes to the start-up limit, source 1.
TEST_F(PowerLimits, AfterResetEverythingIsZeroAndStartupWinsTheTie) {
  const PowerLimitRegisters zero{};
  const PowerLimitRegisters& r = powerLimitRegisters;
  EXPECT_EQ(r.startupUpperLimit, zero.startupUpperLimit);
  EXPECT_EQ(r.externalPowerLimit, 0);
  EXPECT_EQ(r.setpointLimit, 0);
  int32_t source = -1;
  EXPECT_EQ(getUpperPowerLimit(&source), 0);
  EXPECT_EQ(source, 1);
}

TEST_F(PowerLimits, UpperSelection) {
  struct Case {
    const char* name;
    int32_t startup, setpoint, frequency, voltage, external, irradiation;
    int32_t limit;
    int32_t source;
  };
  // The smallest limit wins and ties keep the earlier register. A negative result is raised to the
  // minimum consumption -109 with source 9, as with -100, while -300 lies below it and keeps
  // source 1.
  const Case cases[] = {
      {"external binds at full scale", 32768, 32768, 32768, 32767, 32767, 32768, 32767, 4},
      {"all above full scale", 32768, 40000, 32768, 32768, 32768, 32768, 0x8147, 8},
      {"set-point smallest", 32768, 1000, 32768, 32768, 32767, 32768, 1000, 2},
      {"irradiation strictly smaller", 500, 600, 700, 800, 900, 499, 499, 7},
      {"tie keeps the earlier", 500, 500, 500, 500, 500, 500, 500, 1},
      {"negative above the minimum consumption", -100, 0, 0, 0, 0, 0, -109, 9},
      {"negative below it keeps its source", -300, 0, 0, 0, 0, 0, -300, 1},
      {"zero stays", 0, 5, 5, 5, 5, 5, 0, 1},
  };
  for (const Case& c : cases) {
    setUpper(c.startup, c.setpoint, c.frequency, c.voltage, c.external, c.irradiation);
    int32_t source = -1;
    EXPECT_EQ(getUpperPowerLimit(&source), c.limit) << c.name;
    EXPECT_EQ(source, c.source) << c.name;
  }
}

// The lower selection takes the largest lower limit but never goes above -109: with the
// consumption limit at 0 it gives -109 (source 9), and with -5000 against -6000 it gives -5000
// (source 5).
TEST_F(PowerLimits, LowerSelectionNeverExceedsTheMinimumConsumption) {
  PowerLimitRegisters& r = powerLimitRegisters;
  r.startupLowerLimit = -32768;
  r.frequencyLowerLimit = -20000;
  r.voltageLowerLimit = -32768;
  r.consumptionLimit = 0;
  r.externalPowerLimit = 32767;
  r.irradiationLowerLimit = -32768;
  int32_t source = -1;
  EXPECT_EQ(getLowerPowerLimit(&source), -109);
  EXPECT_EQ(source, 9);
  r.consumptionLimit = -5000;
  r.frequencyLowerLimit = -6000;
  EXPECT_EQ(getLowerPowerLimit(&source), -5000);
  EXPECT_EQ(source, 5);
}

// Zero, negative and above-200000 gradients all become 200000. With falling enabled, only
// direction 1 is capped by the falling gradient 500; directions 0 and 2 pass unchanged.
TEST_F(PowerLimits, GradientRules) {
  EXPECT_EQ(sanitizeGradient(0), 200000);
  EXPECT_EQ(sanitizeGradient(300000), 200000);
  EXPECT_EQ(sanitizeGradient(-5), 200000);
  EXPECT_EQ(sanitizeGradient(1), 1);
  EXPECT_EQ(sanitizeGradient(200000), 200000);
  qorParameter.fallingGradientEnabled.value = 1;
  qorParameter.fallingGradient.value = 500;
  EXPECT_EQ(limitGradientByDirection(1, 1000), 500);
  EXPECT_EQ(limitGradientByDirection(1, 100), 100);
  EXPECT_EQ(limitGradientByDirection(0, 1000), 1000);  // rising not enabled
  EXPECT_EQ(limitGradientByDirection(2, 1000), 1000);
}

TEST_F(PowerLimits, SetPowerSetpointRestartsOnlyOnANewTarget) {
  RampFilter& ramp = controlState.powerSetpointRamp;
  // The cast turns -1 into 0xFFFFFFFF, which is out of range like 300000, so the rate becomes
  // 200000.
  for (int32_t gradient : {0, 300000, -1}) {
    setPowerSetpoint(100000, static_cast<uint32_t>(gradient));
    EXPECT_EQ(ramp.rate, 200000) << gradient;
  }
  // The same target again (100000 after the reset): no restart, no new direction.
  ramp.preset(50000, 100000);  // exactly 2^29 in Q30
  setPowerSetpoint(100000, 5000);
  EXPECT_EQ(ramp.scaledOutput(), 50000);
  EXPECT_EQ(controlState.powerSetpointFalling, 0);
  EXPECT_EQ(ramp.rate, 5000);

  // A new target restarts from the measured power: 2250 W of 9000 W:
  // ((2250 * 10000) / 9000) * 10 = 25000 (exactly 2^28 in Q30).
  controlState.avgPowerRaw = 2250;
  // The target drops from 100000 to 20000, a new target, so the ramp restarts from the measured
  // power and sets the falling flag.
  setPowerSetpoint(20000, 5000);
  EXPECT_EQ(ramp.scaledOutput(), 25000);
  EXPECT_EQ(controlState.powerSetpointFalling, 1);
  EXPECT_EQ(controlState.lastPowerSetpoint, 20000);
  // Negative power restarts from 0.
  controlState.avgPowerRaw = -4500;
  // A negative measured power starts the ramp from 0, and the flag clears.
  setPowerSetpoint(30000, 5000);
  EXPECT_EQ(ramp.scaledOutput(), 0);
  EXPECT_EQ(controlState.powerSetpointFalling, 0);
  // A megawatt power in a small inverter saturates instead of wrapping.
  controlState.avgPowerRaw = INT32_MAX;
  // INT32_MAX W against 9000 W would overflow the 10000-based scaling, so the start is saturated
  // and outputQ30 must stay positive.
  setPowerSetpoint(40000, 5000);
  EXPECT_GT(ramp.outputQ30, 0);
}

TEST_F(PowerLimits, PowerCommandAndConsumptionLimit) {
  // Watts go to Q15 of the rated 9000 W: -4500 W is -16384, and 18000 W saturates at 32768.
  setPowerCommand(18000);
  EXPECT_EQ(powerLimitRegisters.powerCommand, 32768);
  setPowerCommand(-4500);
  EXPECT_EQ(powerLimitRegisters.powerCommand, -16384);
  // A positive consumption limit is refused (0) and leaves the limit at 0. -18000 W is accepted
  // (1), held as -9000 W and stored as -32768.
  EXPECT_EQ(setConsumptionLimit(100), 0);
  EXPECT_EQ(getConsumptionLimit(), 0);
  EXPECT_EQ(setConsumptionLimit(-18000), 1);
  EXPECT_EQ(getConsumptionLimit(), -9000);
  EXPECT_EQ(powerLimitRegisters.consumptionLimit, -32768);
}

TEST_F(PowerLimits, StartupRamp) {
  // Once configured, a single update puts the start-up limits at +/-32764.
  configureStartupRamp(true);
  updatePowerLimits(false);
  EXPECT_EQ(powerLimitRegisters.startupUpperLimit, 32764);
  EXPECT_EQ(powerLimitRegisters.startupLowerLimit, -32764);
  // Frozen limits: characteristic limits at +/-0x7fff.
  updatePowerLimits(true);
  EXPECT_EQ(powerLimitRegisters.frequencyUpperLimit, 0x7fff);
  EXPECT_EQ(powerLimitRegisters.voltageLowerLimit, -0x7fff);
}

// There is no fixture here, so configure runs on state that has never been reset.
TEST(PowerLimitsBeforeReset, ConfigureBeforeTheFirstResetKeepsTheStartupRampStill) {
  // The default start-up rate is 0 until the first reset.
  ModelDriver model;
  model.configure();
  EXPECT_EQ(controlState.startupRamp.rate, 0);
  EXPECT_EQ(controlState.startupRamp.linear, 1u);
}

}  // namespace
