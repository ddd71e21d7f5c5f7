// Output of the simulation host: CSV, one row per simulation step, step counted
// from 1, every value printed exactly.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/host/step_inputs.h"

namespace kp {

constexpr const char* kOutputHeader =
    "step,activeCurrentSetpoint,reactiveCurrentSetpoint,negSeqCurrentSetpointA,"
    "negSeqCurrentSetpointB,frtActive";

void writeOutputHeader(std::FILE* file);
void writeOutputRow(std::FILE* file, uint64_t step, const StepOutputs& outputs);

}  // namespace kp
