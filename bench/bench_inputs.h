// The benchmarks' inputs: the bundled example's 10 kW inverter
// (harness/example_inverter.h) in normal operation and during a voltage dip,
// and the start-up that precedes both. Every input is listed as a whole array
// of its port's width or bus's element count (block_ports.h): one of another
// length does not compile.
#pragma once

#include <vector>

#include "harness/example_inverter.h"
#include "platform/host/step_inputs.h"

namespace bench {

// The example's grid: voltages in 0.1 V, frequency in mHz.
constexpr double kNominalVoltage = example_inverter::kNominalVoltage;
constexpr double kDipVoltage = kNominalVoltage * 80 / 100;  // 80 % of nominal: 1840

// The example's settings with the given command (0 reset, 2 configure, 1 run):
// reactive mode 0 (cos phi = 1), fixed cos phi 1000, fixed relative and
// absolute reactive power 0, fault ride-through preset (10), k-factor 2.0
// (2000), power ramp 200 % per 1000 steps (200000), reactive time constant
// 100 steps; full power set-point (0.001 % of rated power) on the nominal grid,
// measured active power 5000 W.
inline kp::StepInputs nominalInputs(double command) {
  const double settings[] = {command, 0, 1000, 0, 0, 10, 2000, 200000, 100};
  const double powerSetpoint[] = {100000};
  const double phaseVoltages[] = {kNominalVoltage, kNominalVoltage, kNominalVoltage};
  const double gridFrequency[] = {example_inverter::kNominalFrequency};
  // Magnitude, the fault calculation's voltage, unused.
  const double positiveSequenceVoltage[] = {kNominalVoltage, kNominalVoltage, 0};
  const double negativeSequenceVoltage[] = {0, 0, 0};
  const double activePower[] = {5000};
  kp::StepInputs in;
  kp::copyInput(in.settings, settings);
  kp::copyInput(in.specification, example_inverter::kSpecification);
  kp::copyInput(in.powerSetpoint, powerSetpoint);
  kp::copyInput(in.phaseVoltages, phaseVoltages);
  kp::copyInput(in.gridFrequency, gridFrequency);
  kp::copyInput(in.positiveSequenceVoltage, positiveSequenceVoltage);
  kp::copyInput(in.negativeSequenceVoltage, negativeSequenceVoltage);
  kp::copyInput(in.activePower, activePower);
  return in;
}

// All three phases at 80 %: a voltage dip that fault ride-through answers
// with reactive current injection.
inline kp::StepInputs dipInputs() {
  const double phaseVoltages[] = {kDipVoltage, kDipVoltage, kDipVoltage};
  const double positiveSequenceVoltage[] = {kDipVoltage, kDipVoltage, 0};
  kp::StepInputs in = nominalInputs(1.0);
  kp::copyInput(in.phaseVoltages, phaseVoltages);
  kp::copyInput(in.positiveSequenceVoltage, positiveSequenceVoltage);
  return in;
}

// Reset, configure, then 2000 run steps of start-up.
inline std::vector<kp::StepInputs> startUp() {
  std::vector<kp::StepInputs> steps{nominalInputs(0.0), nominalInputs(2.0)};
  for (int i = 0; i < 2000; ++i) steps.push_back(nominalInputs(1.0));
  return steps;
}

}  // namespace bench
