// A block whose callbacks are linked into the test, hosted by the stand-in host.
#pragma once

#include "platform/host/block_callbacks_interface.h"
#include "platform/host/block_host.h"
#include "platform/matlab_session.h"
#include "sfunction/block_callbacks.h"

class DirectCallbacks : public kp::BlockCallbacks {
 public:
  void initializeSizes(SimStruct* s) override { mdlInitializeSizes(s); }
  void initializeSampleTimes(SimStruct* s) override { mdlInitializeSampleTimes(s); }
  void setInputPortDataType(SimStruct* s, int port, int id) override {
    mdlSetInputPortDataType(s, port, id);
  }
  void setOutputPortDataType(SimStruct* s, int port, int id) override {
    mdlSetOutputPortDataType(s, port, id);
  }
  void setDefaultPortDataTypes(SimStruct* s) override { mdlSetDefaultPortDataTypes(s); }
  void setWorkWidths(SimStruct* s) override { mdlSetWorkWidths(s); }
  void start(SimStruct* s) override { mdlStart(s); }
  void outputs(SimStruct* s, int taskId) override { mdlOutputs(s, taskId); }
  void terminate(SimStruct* s) override { mdlTerminate(s); }
};

// Applies the host's script and binds its MATLAB session, as the gateway does.
inline SimStruct* prepare(kp::BlockHost& host) {
  host.apply();
  kp::bindMatlabSession(&host.matlab);
  return host.block();
}
