// The benchmarks' inputs: a 10 kW inverter in normal operation and during a
// voltage dip, and the start-up that precedes both.
#pragma once

#include <vector>

#include "platform/host/step_inputs.h"

namespace bench {

// A 10 kW inverter on a 230 V / 50 Hz grid: voltages in 0.1 V, frequency in
// mHz, power in W, the set-point in 0.001 % of rated power.
inline kp::StepInputs nominalInputs(double command) {
  kp::StepInputs in;
  const double settings[] = {command, 0, 1000, 0, 0, 10, 2000, 200000, 100};
  const double spec[] = {10000, 40000, 30000, 0, 1000, 800, 0, 2300, 50000, 0};
  kp::copyInput(in.settings, settings);  // of another length: does not compile
  kp::copyInput(in.specification, spec);
  in.powerSetpoint[0] = 100000;
  for (double& u : in.phaseVoltages) u = 2300;
  in.gridFrequency[0] = 50000;
  in.positiveSequenceVoltage[0] = in.positiveSequenceVoltage[1] = 2300;
  in.activePower[0] = 5000;
  return in;
}

// All three phases at 80 %: a voltage dip that fault ride-through answers
// with reactive current injection.
inline kp::StepInputs dipInputs() {
  kp::StepInputs in = nominalInputs(1.0);
  for (double& u : in.phaseVoltages) u = 1840;
  in.positiveSequenceVoltage[0] = in.positiveSequenceVoltage[1] = 1840;
  return in;
}

// Reset, configure, then 2000 run steps of start-up.
inline std::vector<kp::StepInputs> startUp() {
  std::vector<kp::StepInputs> steps{nominalInputs(0.0), nominalInputs(2.0)};
  for (int i = 0; i < 2000; ++i) steps.push_back(nominalInputs(1.0));
  return steps;
}

}  // namespace bench
