// A block whose callbacks are linked into the test, hosted by the stand-in host.
#pragma once

#include "platform/host/block_callbacks_interface.h"
#include "platform/host/block_host.h"
#include "platform/host/callback_order.h"
#include "platform/host_runtime.h"
#include "sfunction/block_callbacks.h"

// The callbacks as a host drives them: in order only, with the host's checks
// after each, like the gateway calls of a loaded module.
class DirectCallbacks : public kp::BlockCallbacks {
 public:
  void initializeSizes(SimStruct* s) override {
    if (admit(s, kp::GatewayMethod::InitializeSizes)) mdlInitializeSizes(s);
  }
  void initializeSampleTimes(SimStruct* s) override {
    if (admit(s, kp::GatewayMethod::InitializeSampleTimes)) mdlInitializeSampleTimes(s);
  }
  void setInputPortDataType(SimStruct* s, int port, int id) override {
    if (admit(s, kp::GatewayMethod::SetInputPortDataType)) mdlSetInputPortDataType(s, port, id);
  }
  void setOutputPortDataType(SimStruct* s, int port, int id) override {
    if (admit(s, kp::GatewayMethod::SetOutputPortDataType)) mdlSetOutputPortDataType(s, port, id);
  }
  void setDefaultPortDataTypes(SimStruct* s) override {
    if (admit(s, kp::GatewayMethod::SetDefaultPortDataTypes)) mdlSetDefaultPortDataTypes(s);
  }
  void setWorkWidths(SimStruct* s) override {
    if (!admit(s, kp::GatewayMethod::SetWorkWidths)) return;
    mdlSetWorkWidths(s);
    kp::checkAfterCallback(s, kp::GatewayMethod::SetWorkWidths);
  }
  void start(SimStruct* s) override {
    if (admit(s, kp::GatewayMethod::Start)) mdlStart(s);
  }
  void outputs(SimStruct* s, int taskId) override {
    if (admit(s, kp::GatewayMethod::Outputs)) mdlOutputs(s, taskId);
  }
  void terminate(SimStruct* s) override {
    if (admit(s, kp::GatewayMethod::Terminate)) mdlTerminate(s);
  }

 private:
  // Binds the block's runtime, as the gateway does at every entry.
  static bool admit(SimStruct* s, kp::GatewayMethod method) {
    if (!kp::admitCallback(s, method)) return false;
    kp::bindHostRuntime(s->runtime);
    return true;
  }
};

// Applies the host's script and binds its runtime, as the gateway does.
inline SimStruct* prepare(kp::BlockHost& host) {
  host.apply();
  kp::bindHostRuntime(host.runtime());
  return host.block();
}
