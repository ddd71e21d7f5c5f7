// A test module that stops a run on request: the real block, whose mdlOutputs
// first reads a trigger in positiveSequenceVoltage[2], an input element the
// model does not read. The trigger values:
#pragma once

// The block sets an error status, as a block that meets a fault does.
constexpr double kStopWithErrorStatus = -1.0;
constexpr const char* kStopErrorStatus = "the trigger input asked for a stop";
// The block asks the host for an output port it did not declare, which the
// strict host records as a host error.
constexpr double kStopWithHostError = -2.0;
// Any other value runs the real mdlOutputs.
