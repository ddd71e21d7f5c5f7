// What a block user meets first, on the bundled scenarios run straight into
// the model: the order of the commands and what each replaces, run steps as
// the block's time, how long a reactive mode change settles, the 50 Hz /
// 230 V grid the block is built for, and the input that moves no output. The
// README states each with the numbers checked here.
#include "sim/block_use.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>

namespace {

using namespace block_use;

TEST(CommandOrder, WithoutAConfigureSinceTheModuleLoadedNothingIsSupplied) {
  Steps steps = example();
  steps.erase(steps.begin() + 1);  // the configure
  const Outputs outputs = loadedRun(steps);
  for (std::size_t s = 1; s <= outputs.size(); ++s) {
    for (int p = kActive; p <= kFrtActive; ++p) {
      ASSERT_EQ(at(outputs, s, p), 0.0) << "step " << s << " output " << p;
    }
  }
}

TEST(CommandOrder, AResetLeavesNoCurrentButTheFaultRideThroughOfTheLastConfigure) {
  Steps steps = example();
  insertAfter(steps, 1502, kReset);  // the first dip now on steps 1504-1653
  const Outputs outputs = loadedRun(steps);
  EXPECT_EQ(at(outputs, 1502, kActive), 4915);
  for (std::size_t s = 1503; s <= outputs.size(); ++s) {
    if (s >= 1504 && s <= 1653) {
      ASSERT_EQ(at(outputs, s, kActive), 262) << "step " << s;
      ASSERT_EQ(at(outputs, s, kReactive), 13428) << "step " << s;
      ASSERT_EQ(at(outputs, s, kFrtActive), 1) << "step " << s;
    } else if (!inExampleDip(s - 1)) {
      ASSERT_EQ(at(outputs, s, kActive), 0) << "step " << s;
      ASSERT_EQ(at(outputs, s, kReactive), 0) << "step " << s;
    }
  }
}

TEST(CommandOrder, ConfigureAgainOutsideAFaultChangesNothing) {
  const Outputs original = loadedRun(example());
  Steps steps = example();
  insertAfter(steps, 1002, kConfigure);
  const Outputs outputs = loadedRun(steps);
  ASSERT_EQ(outputs.size(), original.size() + 1);
  for (std::size_t s = 1; s <= original.size(); ++s) {
    const std::size_t shifted = s <= 1002 ? s : s + 1;
    for (int p = kActive; p <= kFrtActive; ++p) {
      ASSERT_EQ(at(outputs, shifted, p), at(original, s, p)) << "step " << s << " output " << p;
    }
  }
  // The configure step writes no output.
  EXPECT_EQ(at(outputs, 1003, kActive), at(original, 1002, kActive));
}

// A configure inserted during one of the example's dips. A region that holds
// a fault keeps it with the pre-fault values recorded when it began (the
// voltage average of then, the currents of the step before the dip); the
// configure's new settings apply from the next run step.
struct ConfigureDuringAFaultCase {
  const char* name;
  double frtCalculationMode;  // of every step
  std::size_t after;          // the configure comes right after this step
  void (*change)(kp::StepInputs&);
  std::size_t dipEnd;  // the dip's last step, one later than without the configure
  // Outputs from the step after the configure to the dip's end; NaN: as in
  // a run with the configure's settings from the start, one step later.
  double active;
  double reactive;
  double frtActive;
  bool restAsWithout;  // after the dip too, every output as without the configure
};

void PrintTo(const ConfigureDuringAFaultCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr double kAsFromTheStart = std::numeric_limits<double>::quiet_NaN();

class ConfigureDuringAFault : public ::testing::TestWithParam<ConfigureDuringAFaultCase> {};

TEST_P(ConfigureDuringAFault, KeepsTheFaultsPreFaultValues) {
  const ConfigureDuringAFaultCase& c = GetParam();
  Steps steps = example();
  for (kp::StepInputs& in : steps) {
    in.settings[settings_index::kFrtCalculationMode] = c.frtCalculationMode;
  }
  const Outputs original = loadedRun(steps);
  Steps changedThroughout = steps;
  for (kp::StepInputs& in : changedThroughout) c.change(in);
  const Outputs changed = loadedRun(changedThroughout);
  insertAfter(steps, c.after, kConfigure);
  c.change(steps[c.after]);
  const Outputs outputs = loadedRun(steps);
  ASSERT_EQ(outputs.size(), original.size() + 1);
  for (std::size_t s = 1; s <= c.after; ++s) {
    ASSERT_EQ(at(outputs, s, kReactive), at(original, s, kReactive)) << "step " << s;
  }
  const double expected[] = {c.active, c.reactive, kAsFromTheStart, kAsFromTheStart, c.frtActive};
  for (std::size_t s = c.after + 2; s <= outputs.size(); ++s) {
    const bool inDip = s <= c.dipEnd;
    if (!inDip && !c.restAsWithout) break;
    for (int p = kActive; p <= kFrtActive; ++p) {
      double want = at(original, s - 1, p);
      if (inDip) want = std::isnan(expected[p]) ? at(changed, s - 1, p) : expected[p];
      ASSERT_EQ(at(outputs, s, p), want) << "step " << s << " output " << p;
    }
  }
}

void sameSettings(kp::StepInputs&) {}
void kFactorOne(kp::StepInputs& in) {
  in.settings[settings_index::kFrtGain] = 1000;
}
void halfPower(kp::StepInputs& in) {
  in.powerSetpoint[0] = 50000;
}
void noCalculation(kp::StepInputs& in) {
  in.settings[settings_index::kFrtCalculationMode] = 0;
}

INSTANTIATE_TEST_SUITE_P(
    CommandOrder, ConfigureDuringAFault,
    ::testing::Values(
        // The first dip (80 %, region 2 under the preset): 2.0 x the 20 % drop of
        // the rated peak current 33570 is 13428, and 4915 x 95 / 80 is 5836.
        ConfigureDuringAFaultCase{"SameSettings", 10, 1552, sameSettings, 1653, kAsFromTheStart,
                                  kAsFromTheStart, kAsFromTheStart, true},
        // The new k-factor applies to the running fault: 1.0 x 20 % x 33570.
        ConfigureDuringAFaultCase{"KFactorOne", 10, 1552, kFactorOne, 1653, 5836, 6714, 1, true},
        // A new set-point restarts the set-point ramp, but the fault keeps the
        // active current of before the dip.
        ConfigureDuringAFaultCase{"NewSetpoint", 10, 1552, halfPower, 1653, 5836, 13428, 1, false},
        // No calculation: the region still detects, but nothing makes fault
        // ride-through active; normal operation from the next run step.
        ConfigureDuringAFaultCase{"CalculationOff", 10, 1552, noCalculation, 1653, kAsFromTheStart,
                                  0, 0, false},
        // Calculation 5 in every region, the second dip (50 %): the injection
        // scaled to the rated peak current, with the pre-fault active current.
        ConfigureDuringAFaultCase{"UnbalancedInjectionSecondDip", 5, 2100, sameSettings, 2153, 2135,
                                  33502, 1, true}),
    [](const ::testing::TestParamInfo<ConfigureDuringAFaultCase>& info) {
      return std::string(info.param.name);
    });

// A step that is no run (no command, NaN, a configure with the settings
// unchanged) after each of the first 500 run steps: the run steps give the
// same outputs as without, and each step between keeps the outputs.
TEST(RunSteps, OnlyRunStepsMoveTheBlock) {
  const Outputs original = loadedRun(example());
  const double between[] = {5.0, std::numeric_limits<double>::quiet_NaN(), kConfigure};
  for (const double command : between) {
    Steps steps = example();
    for (std::size_t i = 0; i < 500; ++i) insertAfter(steps, 3 + 2 * i, command);
    const Outputs outputs = loadedRun(steps);
    for (std::size_t i = 0; i < 500; ++i) {
      const std::size_t run = 3 + 2 * i;
      ASSERT_EQ(at(outputs, run, kActive), at(original, 3 + i, kActive))
          << command << " step " << run;
      ASSERT_EQ(at(outputs, run + 1, kActive), at(outputs, run, kActive)) << command;
    }
    EXPECT_EQ(at(outputs, 1002, kActive), 1638) << command;
    EXPECT_EQ(at(original, 502, kActive), 1638);
  }
}

// Mode 1 at cos phi 0.900 with time constant 50 for 1500 steps, then mode 0
// (from mode 1) or mode 0 after 1500 steps of mode 2 at 20 %; the reference
// inverter at a set-point of 100 % and 9000 W measured.
struct SettlingCase {
  double fromMode;
  double newTimeConstant;  // steps, of the configure to mode 0
  double reactiveOnStep1799;
  double reactiveOnStep3999;
};

class SettlingTimeConstant : public ::testing::TestWithParam<SettlingCase> {};

TEST_P(SettlingTimeConstant, IsTheOldModesModesZeroAndOneSharingOne) {
  using namespace settings_index;
  const SettlingCase& c = GetParam();
  Driven block(referenceInverter());
  block.in.powerSetpoint[0] = 100000;
  block.in.activePower[0] = 9000;
  block.step(kReset);
  block.in.settings[kReactivePowerMode] = c.fromMode;
  block.in.settings[kFixedCosPhi] = 900;
  block.in.settings[kFixedReactivePowerRel] = 20000;
  block.in.settings[kReactiveTimeConstant] = 50;
  block.step(kConfigure);
  block.step(kRun, 1500);
  block.in.settings[kReactivePowerMode] = 0;
  block.in.settings[kReactiveTimeConstant] = c.newTimeConstant;
  block.step(kConfigure);  // step 1503
  block.step(kRun, 2500);
  EXPECT_EQ(at(block.outputs, 1799, kReactive), c.reactiveOnStep1799);
  EXPECT_EQ(at(block.outputs, 3999, kReactive), c.reactiveOnStep3999);
}

INSTANTIATE_TEST_SUITE_P(
    ModeChanges, SettlingTimeConstant,
    ::testing::Values(
        // Out of mode 1 the settling takes the time constant the configure to mode 0 wrote.
        SettlingCase{1, 5000, 2035, 3533}, SettlingCase{1, 50, 0, 0},
        // Out of mode 2 it keeps mode 2's 50 steps, whatever the new one.
        SettlingCase{2, 5000, 0, 0}, SettlingCase{2, 50, 0, 0}),
    [](const ::testing::TestParamInfo<SettlingCase>& info) {
      return "FromMode" + std::to_string(static_cast<int>(info.param.fromMode)) +
             "NewTimeConstant" + std::to_string(static_cast<int>(info.param.newTimeConstant));
    });

// Out of Q(U) at its limit the settling runs on the characteristic's 5000
// steps until the filter stands exactly at 0: about a minute at 1 ms a step.
TEST(SettlingLength, OutOfQOfUAtItsLimitAboutAMinute) {
  using namespace settings_index;
  Driven block(referenceInverter());
  for (double& u : block.in.phaseVoltages) u = 2440;  // 244.0 V, 106 %
  for (double& u : block.in.positiveSequenceVoltage) u = 2440;
  block.step(kReset);
  block.in.settings[kReactivePowerMode] = 5;
  block.step(kConfigure);
  block.step(kRun, 20000);
  block.in.settings[kReactivePowerMode] = 2;
  block.in.settings[kFixedReactivePowerRel] = 20000;
  block.in.settings[kReactiveTimeConstant] = 50;
  block.step(kConfigure);  // step 20003
  block.step(kRun, 60000);
  EXPECT_EQ(at(block.outputs, 20002, kReactive), -13400);  // Q(U) at -60 %
  const std::size_t zero = block.firstFrom(20004, kReactive, [](double q) { return q == 0; });
  const std::size_t newMode = block.firstFrom(zero, kReactive, [](double q) { return q > 0; });
  EXPECT_EQ(zero, 51887u);
  EXPECT_EQ(newMode, 76634u);
  EXPECT_EQ(newMode - 20003, 56631u);
}

// The same change on the reactive characteristics' scenario as it stands:
// mode 6 from step 2, the positive sequence at 244.0 V from step 1103, mode 5
// from step 1403; its steps up to 2703 (the last at 244.0 V), that step held.
TEST(SettlingLength, OnTheScenarioAsItStands) {
  using namespace settings_index;
  Steps steps = bundled("reactive_q_characteristics.csv");
  steps.resize(2703);
  holdLastUntil(steps, 20002);
  kp::StepInputs change = steps.back();
  change.settings[kCommand] = kConfigure;
  change.settings[kReactivePowerMode] = 2;
  change.settings[kFixedReactivePowerRel] = 20000;
  change.settings[kReactiveTimeConstant] = 50;
  steps.push_back(change);  // step 20003
  kp::StepInputs run = change;
  run.settings[kCommand] = kRun;
  steps.resize(80000, run);
  const Outputs outputs = loadedRun(steps);
  const std::size_t zero = firstFrom(outputs, 20004, kReactive, [](double q) { return q == 0; });
  const std::size_t newMode = firstFrom(outputs, zero, kReactive, [](double q) { return q > 0; });
  EXPECT_EQ(at(outputs, 20002, kReactive), -13332);
  EXPECT_EQ(zero, 51857u);
  EXPECT_EQ(newMode, 76605u);
}

// The example with its frequency cells (both mHz) set; the last step held.
Outputs exampleAtFrequency(double grid, double nominal, std::size_t stepCount) {
  Steps steps = example();
  for (kp::StepInputs& in : steps) {
    in.gridFrequency[0] = grid;
    in.specification[spec_index::kNominalFrequency] = nominal;
  }
  holdLastUntil(steps, stepCount);
  return loadedRun(steps);
}

TEST(BuiltInGrid, SixtyHertzLiesAboveTheOverFrequencyReduction) {
  EXPECT_EQ(at(loadedRun(example()), 1502, kActive), 4915);
  const Outputs outputs = exampleAtFrequency(60000, 60000, 200000);
  for (std::size_t s = 3; s <= outputs.size(); ++s) {
    if (!inExampleDip(s)) {
      ASSERT_EQ(at(outputs, s, kActive), 0) << "step " << s;
    }
  }
}

TEST(BuiltInGrid, NominalFrequencyOnlyStartsTheAverage) {
  const Outputs outputs = exampleAtFrequency(50000, 60000, 100000);
  for (std::size_t s = 3; s <= 4176; ++s) {
    if (!inExampleDip(s)) {
      ASSERT_EQ(at(outputs, s, kActive), 0) << "step " << s;
    }
  }
  EXPECT_GT(at(outputs, 4177, kActive), 0);
  EXPECT_EQ(at(outputs, 100000, kActive), 5023);
}

// The example on a 127 V grid: nominal voltage and every voltage cell scaled
// by 1270 / 2300 (230.0 V to 127.0 V, the dips to 101.6 V and 63.5 V).
Outputs exampleAt127Volts(double frtCalculationMode) {
  Steps steps = example();
  for (kp::StepInputs& in : steps) {
    in.specification[spec_index::kNominalVoltage] = 1270;
    for (double& u : in.phaseVoltages) u = u * 1270 / 2300;
    for (double& u : in.positiveSequenceVoltage) u = u * 1270 / 2300;
    in.settings[settings_index::kFrtCalculationMode] = frtCalculationMode;
  }
  return loadedRun(steps);
}

TEST(BuiltInGrid, OneHundredTwentySevenVoltsIsAnUnderVoltageForTheDetection) {
  // The preset: region 3 (below 70 % of 230.0 V) switches the current off.
  const Outputs preset = exampleAt127Volts(10);
  for (std::size_t s = 3; s <= preset.size(); ++s) {
    ASSERT_EQ(at(preset, s, kFrtActive), 1) << "step " << s;
    for (int p = kActive; p <= kNegSeqB; ++p) {
      ASSERT_EQ(at(preset, s, p), 0) << "step " << s << " output " << p;
    }
  }
  // Calculation 0 for all regions: normal operation, no fault ride-through at all.
  const Outputs none = exampleAt127Volts(0);
  Steps at230 = example();
  for (kp::StepInputs& in : at230) in.settings[settings_index::kFrtCalculationMode] = 0;
  const Outputs reference = loadedRun(at230);
  for (std::size_t s = 1; s <= none.size(); ++s) {
    ASSERT_EQ(at(none, s, kFrtActive), 0) << "step " << s;
    ASSERT_EQ(at(none, s, kActive), at(reference, s, kActive)) << "step " << s;
  }
}

// At the block's settings no output depends on the phase voltages: every
// bundled scenario gives the same outputs with all of them at 7, 1e9 or NaN.
TEST(NeverActs, PhaseVoltagesMoveNoOutput) {
  const double values[] = {7, 1e9, std::numeric_limits<double>::quiet_NaN()};
  std::size_t scenarios = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KELVARA_SCENARIO_DIR)) {
    if (entry.path().extension() != ".csv") continue;
    const std::string name = entry.path().filename().string();
    ++scenarios;
    const Outputs original = loadedRun(bundled(name));
    for (const double value : values) {
      Steps steps = bundled(name);
      for (kp::StepInputs& in : steps) {
        for (double& u : in.phaseVoltages) u = value;
      }
      const Outputs outputs = loadedRun(steps);
      ASSERT_EQ(outputs.size(), original.size());
      for (std::size_t s = 1; s <= original.size(); ++s) {
        for (int p = kActive; p <= kFrtActive; ++p) {
          ASSERT_EQ(at(outputs, s, p), at(original, s, p))
              << name << " with " << value << ": step " << s << " output " << p;
        }
      }
    }
  }
  EXPECT_GT(scenarios, 0u) << "no scenario in " << KELVARA_SCENARIO_DIR;
}

}  // namespace
