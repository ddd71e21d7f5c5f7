// The benchmarks' inputs: the bundled example's 10 kW inverter
// (harness/example_inverter.h) in normal operation and during a voltage dip,
// and the start-up that precedes both. Every input is listed as a whole array
// of its port's width or bus's element count (block_ports.h): one of another
// length does not compile.
#pragma once

#include <vector>

#include "harness/example_inverter.h"
#include "harness/reference_inverter.h"
#include "platform/host/step_inputs.h"
#include "src/control/bus_elements.h"

namespace bench {

// The example's grid: voltages in 0.1 V, frequency in mHz.
constexpr double kNominalVoltage = example_inverter::kNominalVoltage;
constexpr double kDipVoltage = kNominalVoltage * 80 / 100;  // 80 % of nominal: 1840

// The reference inverter's settings of nominal operation with the given
// command (0 reset, 2 configure, 1 run), its full power set-point
// (harness/reference_inverter.h), the example's specification and nominal
// grid, and a measured active power of 5000 W.
inline kp::StepInputs nominalInputs(double command) {
  const double phaseVoltages[] = {kNominalVoltage, kNominalVoltage, kNominalVoltage};
  const double gridFrequency[] = {example_inverter::kNominalFrequency};
  // Magnitude, the fault calculation's voltage, unused.
  const double positiveSequenceVoltage[] = {kNominalVoltage, kNominalVoltage, 0};
  const double negativeSequenceVoltage[] = {0, 0, 0};
  const double activePower[] = {5000};
  kp::StepInputs in;
  kp::copyInput(in.settings, reference_inverter::kRunSettings);
  in.settings[settings_index::kCommand] = command;
  kp::copyInput(in.specification, example_inverter::kSpecification);
  kp::copyInput(in.powerSetpoint, reference_inverter::kPowerSetpoint);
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

// Run steps of the dip before the measured ones, while it settles.
constexpr int kDipSettleSteps = 20;

// Reset, configure, then 2000 run steps of start-up.
inline std::vector<kp::StepInputs> startUp() {
  std::vector<kp::StepInputs> steps{nominalInputs(0.0), nominalInputs(2.0)};
  for (int i = 0; i < 2000; ++i) steps.push_back(nominalInputs(1.0));
  return steps;
}

}  // namespace bench
