// Fault ride-through as a block user predicts it by hand, the range of the
// five outputs, and what the usual unit slips in a model give: every number
// the guide states for these, run through the model from its load state.
// Currents in Q15 of half the current range, voltages in 0.1 V.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "sim/block_use.h"

namespace {

using namespace block_use;

// The five outputs of one step in port order: active, reactive, the two
// negative-sequence currents, frtActive.
using Five = std::array<double, 5>;

Five outputsOf(const Outputs& outputs, std::size_t step) {
  Five five{};
  for (int p = kActive; p <= kFrtActive; ++p) five[p] = at(outputs, step, p);
  return five;
}

std::string text(const Five& five) {
  std::string s = "(";
  for (int p = kActive; p <= kFrtActive; ++p) {
    s += std::to_string(static_cast<long long>(five[p])) + (p == kFrtActive ? ")" : ", ");
  }
  return s;
}

// Every step from first to last (counted from 1) gives `expected`.
::testing::AssertionResult givesOnSteps(const Outputs& outputs, std::size_t first, std::size_t last,
                                        const Five& expected) {
  if (last > outputs.size()) {
    return ::testing::AssertionFailure() << "only " << outputs.size() << " steps";
  }
  for (std::size_t s = first; s <= last; ++s) {
    const Five got = outputsOf(outputs, s);
    if (got != expected) {
      return ::testing::AssertionFailure()
             << "step " << s << " gives " << text(got) << ", expected " << text(expected);
    }
  }
  return ::testing::AssertionSuccess();
}

// The example's first and second dip (80 %, then 50 %).
constexpr std::size_t kFirstDip = 1503;
constexpr std::size_t kFirstDipEnd = 1652;
constexpr std::size_t kSecondDip = 2053;
constexpr std::size_t kSecondDipEnd = 2152;
constexpr double kNominal = 2300;  // 0.1 V

void setPositiveSequence(kp::StepInputs& in, double u) {
  in.positiveSequenceVoltage[0] = u;  // what the detection compares
  in.positiveSequenceVoltage[1] = u;  // the voltage of the fault-current calculation
}

Steps exampleWithCalculation(double mode) {
  Steps steps = example();
  for (kp::StepInputs& in : steps) in.settings[settings_index::kFrtCalculationMode] = mode;
  return steps;
}

// ---- What each frtCalculationMode gives in the example's two dips ----------

struct CalculationCase {
  const char* name;
  double mode;  // frtCalculationMode of the configure
  Five firstDip;
  Five secondDip;
};

class FrtCalculationMode : public ::testing::TestWithParam<CalculationCase> {};

TEST_P(FrtCalculationMode, GivesTheDipsOutputs) {
  const CalculationCase& c = GetParam();
  const Outputs outputs = loadedRun(exampleWithCalculation(c.mode));
  EXPECT_TRUE(givesOnSteps(outputs, kFirstDip, kFirstDipEnd, c.firstDip));
  EXPECT_TRUE(givesOnSteps(outputs, kSecondDip, kSecondDipEnd, c.secondDip));
  // Around the dips normal operation, on the start-up ramp, which kept moving
  // during each fault.
  EXPECT_TRUE(givesOnSteps(outputs, 1502, 1502, {4915, 0, 0, 0, 0}));
  EXPECT_TRUE(givesOnSteps(outputs, 1653, 1653, {5409, 0, 0, 0, 0}));
  EXPECT_TRUE(givesOnSteps(outputs, 2052, 2052, {6717, 0, 0, 0, 0}));
  EXPECT_TRUE(givesOnSteps(outputs, 2153, 2153, {7048, 0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    GuideFrt, FrtCalculationMode,
    ::testing::Values(
        // Regions 1 and 2 calculation 5, region 3 (below 70 %) calculation 2:
        // the first dip 2.0 x 20 % x 33570 reactive and 4915 x 95 / 80 active;
        // in the second regions 2 and 3 detect and region 3's zero current stays.
        CalculationCase{"Preset", 10, {5836, 13428, 0, 0, 1}, {0, 0, 0, 0, 1}},
        // 1 and every value that names no calculation: the pre-fault set-points.
        CalculationCase{"One", 1, {4915, 0, 0, 0, 1}, {6717, 0, 0, 0, 1}},
        CalculationCase{"Six", 6, {4915, 0, 0, 0, 1}, {6717, 0, 0, 0, 1}},
        CalculationCase{"Nine", 9, {4915, 0, 0, 0, 1}, {6717, 0, 0, 0, 1}},
        CalculationCase{"Eleven", 11, {4915, 0, 0, 0, 1}, {6717, 0, 0, 0, 1}},
        CalculationCase{"MinusOne", -1, {4915, 0, 0, 0, 1}, {6717, 0, 0, 0, 1}},
        // Only exactly 10 is the preset: 10.5 is 10, which names no calculation.
        CalculationCase{"TenAndAHalf", 10.5, {4915, 0, 0, 0, 1}, {6717, 0, 0, 0, 1}},
        // Zero current.
        CalculationCase{"Two", 2, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}},
        // Its k-factor is 0 (no input sets it): the pre-fault reactive current, 0.
        CalculationCase{"Three", 3, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}},
        // Writes nothing: the set-points of the step before the fault stay.
        CalculationCase{"Four", 4, {4915, 0, 0, 0, 1}, {6717, 0, 0, 0, 1}},
        // The unbalanced injection in every region; in the second dip the
        // pre-fault voltage is 229.8 V (the first dip is in the slow average):
        // 2.0 x 49.9 % x 33570 = 33502, active in the room left, 2135.
        CalculationCase{"Five", 5, {5836, 13428, 0, 0, 1}, {2135, 33502, 0, 0, 1}},
        CalculationCase{"FivePointSeven", 5.7, {5836, 13428, 0, 0, 1}, {2135, 33502, 0, 0, 1}}),
    [](const ::testing::TestParamInfo<CalculationCase>& info) {
      return std::string(info.param.name);
    });

// Calculation 0: the regions detect, but nothing makes fault ride-through
// active; the dips give the outputs of the same run without dips.
TEST(GuideFrt, CalculationZeroLeavesTheDipsToNormalOperation) {
  const Outputs outputs = loadedRun(exampleWithCalculation(0));
  Steps flat = exampleWithCalculation(0);
  for (kp::StepInputs& in : flat) {
    setPositiveSequence(in, kNominal);
    for (double& u : in.phaseVoltages) u = kNominal;
  }
  const Outputs without = loadedRun(flat);
  ASSERT_EQ(outputs.size(), without.size());
  for (std::size_t s = 1; s <= outputs.size(); ++s) {
    ASSERT_EQ(outputsOf(outputs, s), outputsOf(without, s)) << "step " << s;
  }
  EXPECT_TRUE(givesOnSteps(outputs, kFirstDip, kFirstDip, {4918, 0, 0, 0, 0}));
}

// ---- Runs whose outputs the guide states ------------------------------------

struct Check {
  std::size_t first;
  std::size_t last;
  Five outputs;
};

struct RunCase {
  const char* name;
  Steps (*steps)();
  std::vector<Check> checks;
};

// gtest prints a failing case by its name.
void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.name;
}
void PrintTo(const CalculationCase& c, std::ostream* os) {
  *os << c.name;
}

class FrtRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(FrtRun, GivesTheStatedOutputs) {
  const RunCase& c = GetParam();
  const Outputs outputs = loadedRun(c.steps());
  for (const Check& check : c.checks) {
    EXPECT_TRUE(givesOnSteps(outputs, check.first, check.last, check.outputs));
  }
}

std::string runCaseName(const ::testing::TestParamInfo<RunCase>& info) {
  return info.param.name;
}

// The example with the first dip's steps at positive-sequence voltage u and
// negative-sequence voltage (magnitude) n instead.
Steps firstDipAt(double u, double n) {
  Steps steps = example();
  for (std::size_t s = kFirstDip; s <= kFirstDipEnd; ++s) {
    setPositiveSequence(steps[s - 1], u);
    steps[s - 1].negativeSequenceVoltage[0] = n;
  }
  return steps;
}

// The example with the first dip only in the detection's element [0] of the
// positive-sequence voltage; element [1], the calculation's voltage, stays
// nominal.
Steps firstDipDetectedOnly() {
  Steps steps = example();
  for (std::size_t s = kFirstDip; s <= kFirstDipEnd; ++s) {
    steps[s - 1].positiveSequenceVoltage[1] = kNominal;
  }
  return steps;
}

// Calculation 5 in every region without the first dip.
Steps secondDipOnly() {
  Steps steps = exampleWithCalculation(5);
  for (std::size_t s = kFirstDip; s <= kFirstDipEnd; ++s) {
    setPositiveSequence(steps[s - 1], kNominal);
    for (double& u : steps[s - 1].phaseVoltages) u = kNominal;
  }
  return steps;
}

INSTANTIATE_TEST_SUITE_P(
    GuideFrt, FrtRun,
    ::testing::Values(
        // Thresholds, in 0.001 % of 230.0 V, on the first dip's steps (preset).
        // Region 1 above 110 %: 253.1 V, a rise of 10.0 %, reactive
        // 2.0 x -10.0 % x 33570, active 4915 x 95 / 110.
        RunCase{"Region1Above110Percent",
                [] { return firstDipAt(2531, 0); },
                {{kFirstDip, kFirstDipEnd, {4244, -6714, 0, 0, 1}}}},
        // Region 2 below 90 %: 206.9 V, a drop of 10.0 %: 4915 x 95 / 90.
        RunCase{"Region2Below90Percent",
                [] { return firstDipAt(2069, 0); },
                {{kFirstDip, kFirstDipEnd, {5188, 6714, 0, 0, 1}}}},
        // At 70.0 % only region 2 detects: a drop of 30 %, 4915 x 95 / 70.
        RunCase{"Region2At70Percent",
                [] { return firstDipAt(1610, 0); },
                {{kFirstDip, kFirstDipEnd, {6670, 20142, 0, 0, 1}}}},
        // Below 70 % region 3 detects too, and its zero current is written last.
        RunCase{"Region3Below70Percent",
                [] { return firstDipAt(1609, 0); },
                {{kFirstDip, kFirstDipEnd, {0, 0, 0, 0, 1}}}},
        // Nominal positive sequence with 23.1 V negative sequence: 100 - 10.043
        // is below 90 % (region 2), 100 + 10.043 above 110 % (region 1); no
        // drop, so no reactive current and 4915 x 95 / 100.
        RunCase{"NegativeSequenceAlone",
                [] { return firstDipAt(kNominal, 231); },
                {{kFirstDip, kFirstDipEnd, {4669, 0, 0, 0, 1}}}},
        // The calculation measures the drop on element [1]: none here, so no
        // reactive current and 4915 x 95 / 100.
        RunCase{"CalculationVoltageIsElementOne",
                firstDipDetectedOnly,
                {{kFirstDip, kFirstDipEnd, {4669, 0, 0, 0, 1}}}},
        // The dip only in element [1]: no fault, the start-up ramp goes on.
        RunCase{"CalculationVoltageAloneIsNoFault",
                [] {
                  Steps steps = example();
                  for (std::size_t s = kFirstDip; s <= kFirstDipEnd; ++s) {
                    steps[s - 1].positiveSequenceVoltage[0] = kNominal;
                  }
                  return steps;
                },
                {{kFirstDip, kFirstDip, {4918, 0, 0, 0, 0}},
                 {kFirstDipEnd, kFirstDipEnd, {5406, 0, 0, 0, 0}}}},
        // The pre-fault voltage 230.0 V: 2.0 x 50 % x 33570 fills the rated
        // peak current, no room is left, and the active current is 33570 >> 7.
        RunCase{"SecondDipWithoutTheFirst",
                secondDipOnly,
                {{kSecondDip, kSecondDipEnd, {262, 33570, 0, 0, 1}}}},
        // The bundled unbalanced dip (rated peak current 24173): inside the
        // peak current, 2416 x 95 / 87 active; with k-factor 5.0 scaled down
        // by 236/256 and the active current at 24173 >> 7.
        RunCase{"UnbalancedDip",
                [] { return bundled("frt_unbalanced.csv"); },
                {{1103, 1202, {2638, 6284, 3362, 2522, 1}},
                 {1504, 1603, {188, 14482, 7748, 5812, 1}}}}),
    runCaseName);

// Exactly at a threshold (110 %, 90 %, and 100 % +- 10 % of negative
// sequence) no region detects: the comparison is strict.
TEST(GuideFrt, AtAThresholdNoRegionDetects) {
  const double atThreshold[][2] = {{2530, 0}, {2070, 0}, {kNominal, 230}};
  for (const auto& [u, n] : atThreshold) {
    const Outputs outputs = loadedRun(firstDipAt(u, n));
    for (std::size_t s = kFirstDip; s <= kFirstDipEnd; ++s) {
      ASSERT_EQ(at(outputs, s, kFrtActive), 0) << u << " / " << n << " step " << s;
    }
  }
}

// ---- Minimum fault time and release block -----------------------------------

struct HoldCase {
  std::size_t dipSteps;        // run steps at 80 %
  std::size_t faultSteps;      // run steps with frtActive 1
  std::size_t nextAfterLeave;  // a one-step dip this many run steps after leaving
  bool nextDetected;
};

void PrintTo(const HoldCase& c, std::ostream* os) {
  *os << c.dipSteps << "-step dip, the next " << c.nextAfterLeave << " steps after leaving";
}

class FrtHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(FrtHold, HoldsFiftyRunStepsThenBlocks219) {
  const HoldCase& c = GetParam();
  Driven block(example().front());
  block.step(kReset);
  block.step(kConfigure);
  block.step(kRun, 1500);
  setPositiveSequence(block.in, 1840);
  block.step(kRun, c.dipSteps);
  setPositiveSequence(block.in, kNominal);
  while (block.outputs.back().values[kFrtActive] == 1 && block.outputs.size() < 2000) {
    block.step(kRun);
  }
  const std::size_t leave = block.outputs.size();  // the first run step without the fault
  EXPECT_EQ(leave - kFirstDip, c.faultSteps);
  block.step(kRun, c.nextAfterLeave - 1);
  setPositiveSequence(block.in, 1840);
  block.step(kRun);
  EXPECT_EQ(block.outputs.back().values[kFrtActive], c.nextDetected ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(GuideFrt, FrtHold,
                         ::testing::Values(HoldCase{1, 50, 219, false}, HoldCase{1, 50, 220, true},
                                           HoldCase{80, 80, 219, false},
                                           HoldCase{80, 80, 220, true}));

// ---- The outputs' range --------------------------------------------------------

// The example at full power (11000 run steps), then 150 steps at 80 % and
// 400 at nominal voltage; k-factor 0, so the dip injects no reactive current
// and the active current fills the room.
Steps fullPowerDip(double currentLimit) {
  Steps steps = example();
  steps.resize(2);
  for (kp::StepInputs& in : steps) {
    in.settings[settings_index::kFrtGain] = 0;
    in.specification[spec_index::kCurrentLimit] = currentLimit;
  }
  kp::StepInputs run = example()[2];
  run.specification[spec_index::kCurrentLimit] = currentLimit;
  steps.resize(2 + 11000, run);
  setPositiveSequence(run, 1840);
  for (double& u : run.phaseVoltages) u = 1840;
  steps.resize(2 + 11150, run);
  setPositiveSequence(run, kNominal);
  for (double& u : run.phaseVoltages) u = kNominal;
  steps.resize(2 + 11550, run);
  return steps;
}

INSTANTIATE_TEST_SUITE_P(GuideOutputRange, FrtRun,
                         ::testing::Values(
                             // Outside fault ride-through inside currentLimit; in the dip
                             // 29999 x 95 / 80 = 35623, cut to the room of the rated peak current.
                             RunCase{"FullPowerDip",
                                     [] { return fullPowerDip(30000); },
                                     {{11002, 11002, {29999, 0, 0, 0, 0}},
                                      {11003, 11152, {33570, 0, 0, 0, 1}},
                                      {11153, 11552, {29999, 0, 0, 0, 0}}}},
                             // currentRange 41000: the rated peak current 20490 mA is 32752, and
                             // calculation 5's second dip stays below 32767.
                             RunCase{"CurrentRangeAboveTwiceThePeakCurrent",
                                     [] {
                                       Steps steps = exampleWithCalculation(5);
                                       for (kp::StepInputs& in : steps)
                                         in.specification[spec_index::kCurrentRange] = 41000;
                                       return steps;
                                     },
                                     {{kFirstDip, kFirstDipEnd, {5834, 13100, 0, 0, 1}},
                                      {kSecondDip, kSecondDipEnd, {2078, 32686, 0, 0, 1}}}},
                             // currentLimit 20000: the dip's 19999 x 95 / 80 is not held to it.
                             RunCase{"FullPowerDipCurrentLimit20000",
                                     [] { return fullPowerDip(20000); },
                                     {{11002, 11002, {19999, 0, 0, 0, 0}},
                                      {11003, 11152, {23748, 0, 0, 0, 1}},
                                      {11153, 11552, {19999, 0, 0, 0, 0}}}}),
                         runCaseName);

// Outside fault ride-through the current vector stays inside currentLimit
// and the negative-sequence outputs are 0.
TEST(GuideOutputRange, NormalOperationStaysInsideTheCurrentLimit) {
  const Outputs outputs = loadedRun(fullPowerDip(20000));
  for (std::size_t s = 1; s <= outputs.size(); ++s) {
    if (at(outputs, s, kFrtActive) == 1) continue;
    ASSERT_LE(std::hypot(at(outputs, s, kActive), at(outputs, s, kReactive)), 20000)
        << "step " << s;
    ASSERT_EQ(at(outputs, s, kNegSeqA), 0) << "step " << s;
    ASSERT_EQ(at(outputs, s, kNegSeqB), 0) << "step " << s;
  }
}

// ---- Unit slips ------------------------------------------------------------------

Steps exampleWithSpecification(int element, double value) {
  Steps steps = example();
  for (kp::StepInputs& in : steps) in.specification[element] = value;
  return steps;
}

INSTANTIATE_TEST_SUITE_P(
    GuideUnitSlips, FrtRun,
    ::testing::Values(
        // nominalVoltage 230 (V for 0.1 V): normal operation unchanged, the
        // first dip's drop measured from a pre-fault voltage of 26.4 V.
        RunCase{"NominalVoltageInVolts",
                [] { return exampleWithSpecification(spec_index::kNominalVoltage, 230); },
                {{1502, 1502, {4915, 0, 0, 0, 0}},
                 {kFirstDip, kFirstDipEnd, {2622, -65535, 0, 0, 1}},
                 {kSecondDip, kSecondDipEnd, {0, 0, 0, 0, 1}},
                 {2552, 2552, {8355, 0, 0, 0, 0}}}},
        // currentRange 40 (A for 0.001 A), and 2: the rated peak current in
        // Q15 of 0.02 A or 0.001 A; the active current is its 1/128.
        RunCase{"CurrentRangeInAmperes",
                [] { return exampleWithSpecification(spec_index::kCurrentRange, 40); },
                {{1502, 1502, {4915, 0, 0, 0, 0}},
                 {kFirstDip, kFirstDipEnd, {262272, 65535, 0, 0, 1}}}},
        RunCase{"CurrentRangeTwo",
                [] { return exampleWithSpecification(spec_index::kCurrentRange, 2); },
                {{kFirstDip, kFirstDipEnd, {5245440, 65535, 0, 0, 1}}}},
        // ratedPower 10 (kW for W): 3 VA per phase, rated peak current 29.
        RunCase{"RatedPowerInKilowatts",
                [] { return exampleWithSpecification(spec_index::kRatedPower, 10); },
                {{1502, 1502, {4, 0, 0, 0, 0}},
                 {kFirstDip, kFirstDipEnd, {4, 10, 0, 0, 1}},
                 {2552, 2552, {7, 0, 0, 0, 0}}}},
        // Below 3 W the reset leaves the block not ready: all zeros.
        RunCase{"RatedPowerBelowThree",
                [] { return exampleWithSpecification(spec_index::kRatedPower, 2); },
                {{1, 2552, {0, 0, 0, 0, 0}}}},
        // activePower in kW: nothing changes in the example ...
        RunCase{"ActivePowerInKilowattsExample",
                [] {
                  Steps steps = example();
                  for (kp::StepInputs& in : steps) in.activePower[0] /= 1000;
                  return steps;
                },
                {{1502, 1502, {4915, 0, 0, 0, 0}},
                 {kFirstDip, kFirstDipEnd, {5836, 13428, 0, 0, 1}},
                 {2552, 2552, {8355, 0, 0, 0, 0}}}},
        // ... but P(f) takes the activation power from it: over 50.2 Hz the
        // limit falls from 0 % and stays there.
        RunCase{"ActivePowerInKilowattsOverFrequency",
                [] {
                  Steps steps = bundled("frequency_over.csv");
                  for (kp::StepInputs& in : steps) in.activePower[0] /= 1000;
                  return steps;
                },
                {{1123, 1123, {2416, 0, 0, 0, 0}}, {1124, 2602, {0, 0, 0, 0, 0}}}},
        // gridFrequency in Hz: always far below 49.8 Hz, so the increase
        // direction of P(f) engages and the set-point no longer limits; an
        // over-frequency event is not seen.
        RunCase{"GridFrequencyInHertzOverFrequency",
                [] {
                  Steps steps = bundled("frequency_over.csv");
                  for (kp::StepInputs& in : steps) in.gridFrequency[0] /= 1000;
                  return steps;
                },
                {{1000, 1000, {2412, 0, 0, 0, 0}},
                 {1102, 1102, {2658, 0, 0, 0, 0}},
                 {1200, 1200, {2895, 0, 0, 0, 0}},
                 {2602, 2602, {6284, 0, 0, 0, 0}}}},
        RunCase{"GridFrequencyInHertzExample",
                [] {
                  Steps steps = example();
                  for (kp::StepInputs& in : steps) in.gridFrequency[0] /= 1000;
                  return steps;
                },
                {{1502, 1502, {4915, 0, 0, 0, 0}},
                 {kFirstDip, kFirstDipEnd, {5836, 13428, 0, 0, 1}},
                 {2552, 2552, {8355, 0, 0, 0, 0}}}},
        // Phase voltages in V: no output depends on them.
        RunCase{"PhaseVoltagesInVolts",
                [] {
                  Steps steps = example();
                  for (kp::StepInputs& in : steps) {
                    for (double& u : in.phaseVoltages) u /= 10;
                  }
                  return steps;
                },
                {{1502, 1502, {4915, 0, 0, 0, 0}},
                 {kFirstDip, kFirstDipEnd, {5836, 13428, 0, 0, 1}},
                 {kSecondDip, kSecondDipEnd, {0, 0, 0, 0, 1}}}},
        // Positive-sequence voltage in V: 10 % of 230.0 V, region 3 of the
        // preset on every run step.
        RunCase{"PositiveSequenceInVolts",
                [] {
                  Steps steps = example();
                  for (kp::StepInputs& in : steps) {
                    for (double& u : in.positiveSequenceVoltage) u /= 10;
                  }
                  return steps;
                },
                {{3, 2552, {0, 0, 0, 0, 1}}}},
        // Negative-sequence voltage in V: a tenth of the negative-sequence
        // currents; the k-factor 5.0 dip then needs no scale-down.
        RunCase{
            "NegativeSequenceInVolts",
            [] {
              Steps steps = bundled("frt_unbalanced.csv");
              for (kp::StepInputs& in : steps) {
                for (double& u : in.negativeSequenceVoltage) u /= 10;
              }
              return steps;
            },
            {{1103, 1202, {2638, 6284, 336, 252, 1}}, {1504, 1603, {2638, 15710, 840, 630, 1}}}}),
    runCaseName);

}  // namespace
