// The reactive modes and the current limit as the guide to the block's
// functions states them: on the reference inverter, one row per stated
// operating point with the set-points it settles on and the first step from
// which they hold. Currents in Q15 of half the current range, voltages in
// 0.1 V, powers in W, set-points in 0.001 % of rated power.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "sim/block_use.h"

namespace {

using namespace block_use;

struct SteadyCase {
  const char* name;
  double mode;              // reactivePowerMode
  double value;             // fixedCosPhi, fixedReactivePowerRel or fixedReactivePower
  double timeConstant;      // reactiveTimeConstant, steps
  double setpoint;          // powerSetpoint
  double power;             // activePower
  double voltage;           // every phase and positive-sequence voltage
  double currentLimit;      // of the specification
  double cosPhiMinCurrent;  // of the specification, 0.001
  double lockInVoltage;     // the voltage of the first lockInRuns run steps (mode 4)
  std::size_t lockInRuns;
  std::size_t runs;  // run steps after the configure, the lock-in steps included
  double active;
  double reactive;
  std::size_t steadyFrom;  // first step (reset = step 1) of the last outputs
};

void PrintTo(const SteadyCase& c, std::ostream* os) {
  *os << c.name;
}

// Reset and configure at the row's settings (step 1 and 2), then its runs.
Outputs steadyRun(const SteadyCase& c) {
  using namespace settings_index;
  Driven block(referenceInverter());
  block.in.powerSetpoint[0] = c.setpoint;
  block.in.activePower[0] = c.power;
  block.in.specification[spec_index::kCurrentLimit] = c.currentLimit;
  block.in.specification[spec_index::kCosPhiMinCurrent] = c.cosPhiMinCurrent;
  const auto setVoltage = [&block](double u) {
    for (double& v : block.in.phaseVoltages) v = u;
    for (double& v : block.in.positiveSequenceVoltage) v = u;
  };
  setVoltage(c.lockInRuns > 0 ? c.lockInVoltage : c.voltage);
  block.step(kReset);
  block.in.settings[kReactivePowerMode] = c.mode;
  block.in.settings[kFixedCosPhi] = c.value;
  block.in.settings[kFixedReactivePowerRel] = c.value;
  block.in.settings[kFixedReactivePower] = c.value;
  block.in.settings[kReactiveTimeConstant] = c.timeConstant;
  block.step(kConfigure);
  block.step(kRun, c.lockInRuns);
  setVoltage(c.voltage);
  block.step(kRun, c.runs - c.lockInRuns);
  return block.outputs;
}

class SteadyState : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(SteadyState, SettlesOnTheStatedSetpoints) {
  const SteadyCase& c = GetParam();
  load_state::restore();  // the push count of the averages from the module's load
  const Outputs outputs = steadyRun(c);
  ASSERT_EQ(outputs.size(), c.runs + 2);
  const std::size_t last = outputs.size();
  EXPECT_EQ(at(outputs, last, kActive), c.active);
  EXPECT_EQ(at(outputs, last, kReactive), c.reactive);
  std::size_t from = last;
  while (from > 1 && at(outputs, from - 1, kActive) == at(outputs, last, kActive) &&
         at(outputs, from - 1, kReactive) == at(outputs, last, kReactive)) {
    --from;
  }
  EXPECT_EQ(from, c.steadyFrom);
}

std::string caseName(const ::testing::TestParamInfo<SteadyCase>& info) {
  return info.param.name;
}

constexpr double kNoLimit = 0;  // cosPhiMinCurrent 0: the current limit alone

// The reactive current of each mode on the reference inverter (current limit 30000).
INSTANTIATE_TEST_SUITE_P(
    GuideReactiveModes, SteadyState,
    ::testing::Values(SteadyCase{"Mode0", 0, 0, 20, 100000, 9000, 2300, 30000, kNoLimit, 0, 0,
                                 12000, 24174, 0, 10002},
                      SteadyCase{"Mode1CosPhi900At10Percent", 1, 900, 20, 10000, 9000, 2300, 30000,
                                 kNoLimit, 0, 0, 12000, 2416, 1176, 1009},
                      SteadyCase{"Mode1CosPhiMinus900At10Percent", 1, -900, 20, 10000, 9000, 2300,
                                 30000, kNoLimit, 0, 0, 12000, 2416, -1163, 1011},
                      SteadyCase{"Mode2At20PercentSetpoint100", 2, 20000, 20, 100000, 9000, 2300,
                                 30000, kNoLimit, 0, 0, 12000, 23938, 4811, 9905},
                      SteadyCase{"Mode2AtMinus50Percent", 2, -50000, 20, 10000, 9000, 2300, 30000,
                                 kNoLimit, 0, 0, 12000, 2416, -12088, 1002},
                      SteadyCase{"Mode3At1500Var", 3, 1500, 20, 10000, 4500, 2300, 30000, kNoLimit,
                                 0, 0, 12000, 2416, 12088, 1002},
                      SteadyCase{"Mode4LockedInAt253Volts", 4, 0, 20, 100000, 9000, 2300, 30000,
                                 kNoLimit, 2530, 110, 40000, 20779, -12822, 25190},
                      SteadyCase{"Mode4OneRunStepTooFewAt253Volts", 4, 0, 20, 100000, 9000, 2300,
                                 30000, kNoLimit, 2530, 109, 40000, 24174, 0, 10002},
                      SteadyCase{"Mode4BelowHalfPower", 4, 0, 20, 100000, 4000, 2300, 30000,
                                 kNoLimit, 2530, 300, 40000, 24174, 0, 10002},
                      SteadyCase{"Mode5At244Volts", 5, 0, 20, 10000, 4500, 2440, 30000, kNoLimit, 0,
                                 0, 40000, 2278, -13651, 32032},
                      SteadyCase{"Mode5At236Volts", 5, 0, 20, 10000, 4500, 2360, 30000, kNoLimit, 0,
                                 0, 40000, 2355, -13289, 34075},
                      SteadyCase{"Mode5At220Volts", 5, 0, 20, 10000, 4500, 2200, 30000, kNoLimit, 0,
                                 0, 40000, 2526, 15140, 32042},
                      SteadyCase{"Mode6At244Volts", 6, 0, 20, 100000, 9000, 2440, 30000, kNoLimit,
                                 0, 0, 12000, 22788, 0, 10002},
                      SteadyCase{"Mode7At230Volts", 7, 0, 20, 10000, 4500, 2300, 30000, kNoLimit, 0,
                                 0, 40000, 2416, -454, 26238},
                      SteadyCase{"Mode7At218Point5Volts", 7, 0, 20, 10000, 4500, 2185, 30000,
                                 kNoLimit, 0, 0, 40000, 2543, 1014, 30144}),
    caseName);

// How the current limit splits between active and reactive current.
INSTANTIATE_TEST_SUITE_P(
    GuideCurrentLimit, SteadyState,
    ::testing::Values(
        // Modes 2, 3, 5, 6: the reactive current first, the active current gets the rest.
        SteadyCase{"Mode3CurrentLimit20000", 3, 1500, 20, 100000, 9000, 2300, 20000, kNoLimit, 0, 0,
                   12000, 15933, 12088, 6593},
        SteadyCase{"Mode3CurrentLimit5000", 3, 1500, 20, 100000, 9000, 2300, 5000, kNoLimit, 0, 0,
                   12000, 0, 5000, 14},
        SteadyCase{"Mode3RatedApparentPlus1Percent", 3, 1500, 20, 100000, 9000, 2300, 30000,
                   kNoLimit, 0, 0, 12000, 21214, 12088, 8778},
        SteadyCase{"Mode3RatedApparentPlus1PercentAt244Volts", 3, 1500, 20, 100000, 9000, 2440,
                   30000, kNoLimit, 0, 0, 12000, 19998, 11395, 8778},
        SteadyCase{"Mode3CosPhiMinCurrent900", 3, 1500, 20, 100000, 9000, 2300, 30000, 900, 0, 0,
                   12000, 21427, 11707, 10002},
        // The largest reactive power of cosPhiMin 0.800: 1800 var per phase, 60 %.
        SteadyCase{"Mode2AboveTheLargestReactivePower", 2, 80000, 20, 10000, 9000, 2300, 30000,
                   kNoLimit, 0, 0, 12000, 2416, 14482, 1002},
        SteadyCase{"Mode3AboveTheLargestReactivePower", 3, 2500, 20, 10000, 9000, 2300, 30000,
                   kNoLimit, 0, 0, 12000, 2416, 14498, 1002},
        SteadyCase{"Mode1AtCosPhiMin", 1, 800, 20, 100000, 9000, 2300, 30000, kNoLimit, 0, 0, 12000,
                   19275, 14506, 10011},
        // Modes 0, 1, 4, 7: both currents scaled by one factor onto the circle.
        SteadyCase{"Mode0CurrentLimit20000", 0, 0, 20, 100000, 9000, 2300, 20000, kNoLimit, 0, 0,
                   12000, 19999, 0, 8275},
        SteadyCase{"Mode1CosPhi900", 1, 900, 20, 100000, 9000, 2300, 30000, kNoLimit, 0, 0, 12000,
                   21951, 10692, 10009},
        SteadyCase{"Mode1CosPhi900CurrentLimit20000", 1, 900, 20, 100000, 9000, 2300, 20000,
                   kNoLimit, 0, 0, 12000, 17980, 8757, 10007},
        SteadyCase{"Mode7At230VoltsSetpoint100", 7, 0, 20, 100000, 9000, 2300, 30000, kNoLimit, 0,
                   0, 40000, 23996, -4511, 26238}),
    caseName);

}  // namespace
