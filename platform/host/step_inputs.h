// The block's inputs of one simulation step, as the host feeds them.
#pragma once

#include <cstdint>

namespace kp {

struct StepInputs {
  double settings[9] = {};                 // QOR_UserSettings, element i at index i
  double specification[10] = {};           // InverterSpecification, element i at index i
  double powerSetpoint[1] = {};            // 0.001 % of rated active power
  double phaseVoltages[3] = {};            // 0.1 V
  double gridFrequency[1] = {};            // mHz
  double positiveSequenceVoltage[3] = {};  // 0.1 V
  double negativeSequenceVoltage[3] = {};  // 0.1 V
  double activePower[1] = {};              // W
};

// The five outputs of one step: three set-points in Q15 of half the current
// range, one more, and the fault ride-through flag.
struct StepOutputs {
  double values[5] = {};
};

}  // namespace kp
