// The block's nine callbacks as the host drives them: straight calls into a
// linked block, or calls through the gateway of a loaded module.
#pragma once

struct SimStruct;

namespace kp {

class BlockHost;

class BlockCallbacks {
 public:
  BlockCallbacks() = default;
  // A copy drives no host until it is told to (BlockHost::drivenBy).
  BlockCallbacks(const BlockCallbacks&) {}
  BlockCallbacks& operator=(const BlockCallbacks&) { return *this; }
  // The host these callbacks drive forgets them (block_host.cpp).
  virtual ~BlockCallbacks();
  virtual void initializeSizes(SimStruct* s) = 0;
  virtual void initializeSampleTimes(SimStruct* s) = 0;
  virtual void setInputPortDataType(SimStruct* s, int port, int dataTypeId) = 0;
  virtual void setOutputPortDataType(SimStruct* s, int port, int dataTypeId) = 0;
  virtual void setDefaultPortDataTypes(SimStruct* s) = 0;
  virtual void setWorkWidths(SimStruct* s) = 0;
  virtual void start(SimStruct* s) = 0;
  virtual void outputs(SimStruct* s, int taskId) = 0;
  virtual void terminate(SimStruct* s) = 0;

 private:
  friend class BlockHost;
  BlockHost* drivenHost_ = nullptr;  // the host whose driver these callbacks are
};

}  // namespace kp
