// Drives one block the way the host runs a simulation: set-up callbacks,
// start, one outputs call per step, terminate. The output signals keep their
// values between steps. Once the block has set an error status (or a host
// error was recorded) the host stops: later steps call no callback, and only
// mdlTerminate is still delivered, once.
#pragma once

#include <string>

#include "platform/host/block_callbacks_interface.h"
#include "platform/host/block_host.h"
#include "platform/host/step_inputs.h"

namespace kp {

// True when the block declared the interface the host feeds: 8 inputs (0 and 7
// the registered bus types of width 1; 1 to 6 doubles of widths 1, 3, 1, 3, 3,
// 1), 5 double outputs of width 1 and one sample time.
bool checkBlockInterface(BlockHost& host, std::string& error);

class Simulation {
 public:
  Simulation(BlockCallbacks& block, BlockHost& host) : block_(block), host_(host) {}

  // Runs the set-up callbacks and start; false with a message when the block
  // reports an error, a host error is recorded, or the block declares another
  // interface.
  bool setUp(std::string& error);
  // Feeds one step's inputs and, while the simulation runs, calls mdlOutputs.
  StepOutputs step(const StepInputs& inputs);
  // Started, and no error status or host error since.
  bool running();
  // Why the block is not running: the host error or error status that stopped
  // it, else that it was not started.
  std::string stopReason();
  // mdlTerminate, unless nothing was called yet or it has already run.
  void terminate();

 private:
  bool blockFailed(const char* callback, std::string& error);

  BlockCallbacks& block_;
  BlockHost& host_;
};

}  // namespace kp
