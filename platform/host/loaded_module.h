// A module loaded by path, reached only through its exported gateway.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gateway.h"
#include "platform/host/block_callbacks_interface.h"
#include "platform/host_runtime.h"

namespace kp {

class LoadedModule {
 public:
  // Null with a message when the file cannot be loaded or lacks an entry point.
  static std::unique_ptr<LoadedModule> open(const std::string& path, std::string& error);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // The S-function name the module answers through its gateway.
  std::string sfunctionName() const;
  void apiVersion(uint32_t& releaseCode, uint32_t& interfaceVersion) const;
  MexGatewayFn gateway() const { return gateway_; }

 private:
  LoadedModule(void* handle, MexGatewayFn gateway, ApiVersionFn apiVersion);
  void* handle_;
  MexGatewayFn gateway_;
  ApiVersionFn apiVersion_;
};

// Modules opened and not yet closed in the whole process.
int64_t liveModuleCount();

// The name a host expects of a module file: its base name without extension.
std::string expectedSFunctionName(const std::string& path);

// Checks interface version and S-function name; false with a message.
bool checkModule(const LoadedModule& module, const std::string& expectedName, std::string& error);

// Drives one block of a loaded module through its gateway, as the host does:
// each call's arrays are made for the block's host runtime (the per-block
// structure's), only callbacks in order are delivered (callback_order.h), and
// the host checks what mdlSetWorkWidths declared.
class ModuleCallbacks : public BlockCallbacks {
 public:
  ModuleCallbacks(const LoadedModule& module, SimStruct* s);
  ~ModuleCallbacks() override;
  ModuleCallbacks(const ModuleCallbacks&) = delete;
  ModuleCallbacks& operator=(const ModuleCallbacks&) = delete;

  void initializeSizes(SimStruct* s) override;
  void initializeSampleTimes(SimStruct* s) override;
  void setInputPortDataType(SimStruct* s, int port, int dataTypeId) override;
  void setOutputPortDataType(SimStruct* s, int port, int dataTypeId) override;
  void setDefaultPortDataTypes(SimStruct* s) override;
  void setWorkWidths(SimStruct* s) override;
  void start(SimStruct* s) override;
  void outputs(SimStruct* s, int taskId) override;
  void terminate(SimStruct* s) override;

 private:
  void call(SimStruct* s, GatewayMethod method);
  void callWith(SimStruct* s, GatewayMethod method, int first, int second);
  bool servesBound(const SimStruct* s) const;

  MexGatewayFn gateway_;
  SimStruct* bound_;
  const HostRuntime* runtime_;  // of the bound block
  mxArray* handle_;
  mxArray* methods_[kGatewayMethodCount];  // one scalar per method code
  mxArray* taskZero_;
  const HostRuntime* boundCarried_;  // the bound structure's runtime field then (null: default)
};

}  // namespace kp
