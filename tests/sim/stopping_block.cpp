// mdlOutputs of the stopping test module (stopping_block.h); the real block's
// mdlOutputs is built into this module as blockOutputs.
#include "sim/stopping_block.h"

#include "platform/simstruct_access.h"
#include "sfunction/block_callbacks.h"

void blockOutputs(SimStruct* s, int taskId);

namespace {
constexpr int kPositiveSequencePort = 4;
constexpr int kUndeclaredOutputPort = 5;  // one past the block's five outputs
}  // namespace

void mdlOutputs(SimStruct* s, int taskId) {
  const auto* positiveSequence =
      static_cast<const double*>(kp::inputSignal(s, kPositiveSequencePort));
  const double trigger = positiveSequence != nullptr ? positiveSequence[2] : 0.0;
  if (trigger == kStopWithErrorStatus) {
    kp::setErrorStatus(s, kStopErrorStatus);
    return;
  }
  if (trigger == kStopWithHostError) {
    kp::outputSignal(s, kUndeclaredOutputPort);
    return;
  }
  blockOutputs(s, taskId);
}
