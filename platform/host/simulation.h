// Drives one block the way the host runs a simulation: set-up callbacks,
// start, one outputs call per step, terminate. The output signals keep their
// values between steps.
#pragma once

#include <string>

#include "platform/host/block_callbacks_interface.h"
#include "platform/host/block_host.h"
#include "platform/host/step_inputs.h"

namespace kp {

// True when the block declared the interface the host feeds: 8 inputs (0 and 7
// the registered bus types of width 1; 1 to 6 doubles of widths 1, 3, 1, 3, 3,
// 1) and 5 double outputs of width 1.
bool checkBlockInterface(BlockHost& host, std::string& error);

class Simulation {
 public:
  Simulation(BlockCallbacks& block, BlockHost& host) : block_(block), host_(host) {}

  // Runs the set-up callbacks and start; false with a message when the block
  // reports an error or declares another interface.
  bool setUp(std::string& error);
  StepOutputs step(const StepInputs& inputs);
  void terminate();

 private:
  bool blockFailed(const char* callback, std::string& error);

  BlockCallbacks& block_;
  BlockHost& host_;
};

}  // namespace kp
