/*
 * Checks the interface the block declared against block_ports.h and runs the host's callback
 * sequence: sizes, sample times, port data types, work widths, signal allocation and start, then
 * one mdlOutputs per step while running, and finally terminate. After each set-up stage,
 * blockFailed looks first for a recorded host error and then for the block's error status, and
 * setUp stops at the first failure. step skips the callback once running() is false but still
 * loads the inputs and returns the outputs.
 */
#include "platform/host/simulation.h"

#include "src/sfunction/block_ports.h"

namespace kp {

bool checkBlockInterface(BlockHost& host, std::string& error) {
  const SimStruct* s = host.block();
  // The port counts are checked before any port is indexed, so the lookups below stay within the
  // declared ports.
  if (s->numInputPorts != kInputPortCount || s->numOutputPorts != kOutputPortCount) {
    error = "the block declares " + std::to_string(s->numInputPorts) + " inputs and " +
            std::to_string(s->numOutputPorts) + " outputs, expected " +
            std::to_string(kInputPortCount) + " and " + std::to_string(kOutputPortCount);
    return false;
  }
  const char* buses[2] = {kSettingsBus, kSpecificationBus};
  const int32_t busPorts[2] = {kSettingsPort, kSpecificationPort};
  for (int32_t i = 0; i < 2; ++i) {
    const InputPort& port = s->inputs[busPorts[i]];
    if (port.dataType != host.registeredBusType(buses[i]) || port.width != kBusInputWidth) {
      error = "input port " + std::to_string(busPorts[i]) + " is not the bus " + buses[i];
      return false;
    }
  }
  for (int32_t i = 0; i < kDoubleInputPortCount; ++i) {
    // The double inputs are consecutive ports starting at kFirstDoubleInputPort.
    const int32_t p = kFirstDoubleInputPort + i;
    const InputPort& port = s->inputs[p];
    if (port.dataType != kTypeDouble || port.width != kDoubleInputWidths[i]) {
      error = "input port " + std::to_string(p) + " is not " +
              std::to_string(kDoubleInputWidths[i]) + " doubles";
      return false;
    }
  }
  for (int32_t p = 0; p < kOutputPortCount; ++p) {
    const OutputPort& port = s->outputs[p];
    if (port.dataType != kTypeDouble || port.width != kOutputWidth) {
      error = "output port " + std::to_string(p) + " is not one double";
      return false;
    }
  }
  // A block whose declarations stopped early (the host refused a count, or a
  // registration failed) declared no sample time: the host stops there.
  if (s->numSampleTimes != 1) {
    error = "the block declares " + std::to_string(s->numSampleTimes) + " sample times, expected 1";
    return false;
  }
  return true;
}

bool Simulation::blockFailed(const char* callback, std::string& error) {
  if (!host_.hostErrors.empty()) {
    // Only the first recorded host error is reported.
    error = std::string(callback) + ": host error: " + host_.hostErrors.front();
    return true;
  }
  const char* status = host_.block()->errorStatus;
  if (status == nullptr) return false;
  error = std::string(callback) + ": " + status;
  return true;
}

bool Simulation::setUp(std::string& error) {
  SimStruct* s = host_.block();
  block_.initializeSizes(s);
  if (blockFailed("mdlInitializeSizes", error)) return false;
  // Checked before sample times, so a block with the wrong interface gets no further callback.
  if (!checkBlockInterface(host_, error)) return false;
  block_.initializeSampleTimes(s);
  if (blockFailed("mdlInitializeSampleTimes", error)) return false;

  // Port data types: every port is confirmed with its declared type; ports the
  // block left dynamic get the block's defaults.
  bool dynamicLeft = false;
  for (int32_t p = 0; p < s->numInputPorts; ++p) {
    // A port whose type the block already fixed is confirmed with that same type; dynamic ports
    // share one setDefaultPortDataTypes call rather than one call each.
    if (s->inputs[p].dataType == kTypeDynamic)
      dynamicLeft = true;
    else
      block_.setInputPortDataType(s, p, s->inputs[p].dataType);
  }
  for (int32_t p = 0; p < s->numOutputPorts; ++p) {
    if (s->outputs[p].dataType == kTypeDynamic)
      dynamicLeft = true;
    else
      block_.setOutputPortDataType(s, p, s->outputs[p].dataType);
  }
  if (dynamicLeft) block_.setDefaultPortDataTypes(s);
  // A single failure check covers all the port data type callbacks.
  if (blockFailed("port data types", error)) return false;

  block_.setWorkWidths(s);
  if (blockFailed("mdlSetWorkWidths", error)) return false;
  // Signals are allocated only after mdlSetWorkWidths has succeeded.
  if (!host_.allocateSignals(error)) return false;
  block_.start(s);
  return !blockFailed("mdlStart", error);
}

StepOutputs Simulation::step(const StepInputs& inputs) {
  host_.loadInputs(inputs);
  if (running()) block_.outputs(host_.block(), 0);
  return host_.outputs();
}

bool Simulation::running() {
  const SimStruct* s = host_.block();
  return s->phase == SimulationPhase::Started && s->errorStatus == nullptr &&
         host_.hostErrors.empty();
}

std::string Simulation::stopReason() {
  std::string error;
  // The label is always mdlOutputs, whichever callback actually recorded the error.
  if (blockFailed("mdlOutputs", error)) return error;
  return "the block is not started";
}

void Simulation::terminate() {
  const SimulationPhase phase = host_.block()->phase;
  // Fresh means no callback has run and Terminated means terminate already ran; every other phase,
  // including a failed one, gets mdlTerminate.
  if (phase == SimulationPhase::Fresh || phase == SimulationPhase::Terminated) return;
  block_.terminate(host_.block());
}

}  // namespace kp
