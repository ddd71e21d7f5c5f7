// Helpers of the tests and benchmarks that run the model on scenarios: the
// scenario expanded into one input record per step, and the model's outputs
// from direct calls. A program that includes it links the model and the
// scenario reader.
#pragma once

#include <string>
#include <vector>

#include "control/inverter_model.h"
#include "platform/host/step_inputs.h"
#include "platform/sim/scenario.h"

inline std::vector<kp::StepInputs> expandScenario(const kp::Scenario& scenario) {
  std::vector<kp::StepInputs> steps;
  for (const kp::ScenarioRow& row : scenario.rows) {
    for (uint32_t i = 0; i < row.steps; ++i) steps.push_back(row.inputs);
  }
  return steps;
}

// One step straight into the model; `out` is the host's output signals,
// kept from the step before.
inline void directStep(const kp::StepInputs& in, kp::StepOutputs& out) {
  double* o = out.values;
  inverterModelStep(in.settings, in.powerSetpoint, in.phaseVoltages, in.gridFrequency,
                    in.positiveSequenceVoltage, in.negativeSequenceVoltage, in.activePower,
                    in.specification, &o[0], &o[1], &o[2], &o[3], &o[4]);
}

inline std::vector<kp::StepOutputs> directRun(const std::vector<kp::StepInputs>& steps) {
  std::vector<kp::StepOutputs> outputs;
  kp::StepOutputs out;
  for (const kp::StepInputs& in : steps) {
    directStep(in, out);
    outputs.push_back(out);
  }
  return outputs;
}
