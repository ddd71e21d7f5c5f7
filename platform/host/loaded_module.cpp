/*
 * Loads a module's shared library, resolves its gateway and API-version entry points, checks them
 * against the host's interface version and expected S-function name, and drives one block's
 * callbacks through the gateway. LoadedModule objects come only from open, unload their library
 * when destroyed, and are counted in liveModules while they exist. ModuleCallbacks makes the
 * method-code scalars, the block handle and the task-zero scalar once, for the bound block's
 * runtime, and reuses them while servesBound holds. Other calls make fresh arrays for the block's
 * current runtime and destroy them once the gateway returns. Every callback first passes
 * admitCallback; the task-zero outputs path skips checkAfterCallback.
 */
#include "platform/host/loaded_module.h"

#include <cstdio>

#include "platform/host/callback_order.h"
#include "platform/host/host_runtime.h"
#include "platform/host/shared_library.h"
#include "platform/mx.h"

namespace kp {

namespace {
int64_t liveModules = 0;
}  // namespace

LoadedModule::LoadedModule(void* handle, MexGatewayFn gateway, ApiVersionFn apiVersion)
    : handle_(handle), gateway_(gateway), apiVersion_(apiVersion) {
  // The constructor is private and reached only from open, so the count covers only modules whose
  // library loaded and whose entry points both exist.
  ++liveModules;
}

std::unique_ptr<LoadedModule> LoadedModule::open(const std::string& path, std::string& error) {
  std::string reason;
  void* handle = loadSharedLibrary(path, reason);
  if (handle == nullptr) {
    error = "cannot load module " + path + ": " + reason;
    return nullptr;
  }
  // Both symbols are looked up before either is tested, so when both are missing the message names
  // the gateway.
  void* gateway = sharedLibrarySymbol(handle, kGatewaySymbol);
  void* apiVersion = sharedLibrarySymbol(handle, kApiVersionSymbol);
  if (gateway == nullptr || apiVersion == nullptr) {
    error = "module " + path + " lacks the entry point " +
            (gateway == nullptr ? kGatewaySymbol : kApiVersionSymbol);
    // Unloaded here because no LoadedModule owns the handle yet.
    unloadSharedLibrary(handle);
    return nullptr;
  }
  return std::unique_ptr<LoadedModule>(new LoadedModule(
      handle, reinterpret_cast<MexGatewayFn>(gateway), reinterpret_cast<ApiVersionFn>(apiVersion)));
}

LoadedModule::~LoadedModule() {
  unloadSharedLibrary(handle_);
  --liveModules;
}

int64_t liveModuleCount() {
  return liveModules;
}

std::string LoadedModule::sfunctionName() const {
  // Made for the default runtime, since the query concerns no block; a null or non-text answer
  // yields an empty name, and both arrays are destroyed before returning.
  mxArray* method = createScalar(static_cast<double>(GatewayMethod::QueryName));
  const mxArray* prhs[1] = {method};
  mxArray* plhs[1] = {nullptr};
  gateway_(1, plhs, 1, prhs);
  const char* text = textOf(plhs[0]);
  std::string name = text != nullptr ? text : "";
  destroyArray(plhs[0]);
  destroyArray(method);
  return name;
}

void LoadedModule::apiVersion(uint32_t& releaseCode, uint32_t& interfaceVersion) const {
  // Zeroed first, so an entry point that sets neither value reports 0/0.
  releaseCode = 0;
  interfaceVersion = 0;
  apiVersion_(&releaseCode, &interfaceVersion);
}

std::string expectedSFunctionName(const std::string& path) {
  // For example, "dir\\block.mexw64" gives "block", and "a/b/block.so.1" gives "block", because
  // everything from the first dot of the base name is dropped.
  const std::size_t slash = path.find_last_of("/\\");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = base.find('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

bool checkModule(const LoadedModule& module, const std::string& expectedName, std::string& error) {
  uint32_t releaseCode = 0;
  uint32_t interfaceVersion = 0;
  module.apiVersion(releaseCode, interfaceVersion);
  // The version is checked before the name, so a module built against another interface never has
  // its gateway called.
  if (releaseCode != kReleaseCode || interfaceVersion != kInterfaceVersion) {
    char text[128];
    std::snprintf(text, sizeof text, "module interface 0x%x/0x%08x, expected 0x%x/0x%08x",
                  releaseCode, interfaceVersion, kReleaseCode, kInterfaceVersion);
    error = text;
    return false;
  }
  const std::string name = module.sfunctionName();
  if (name != expectedName) {
    error =
        "module answers the S-function name \"" + name + "\", expected \"" + expectedName + "\"";
    return false;
  }
  return true;
}

namespace {
const HostRuntime* runtimeOfBlock(const SimStruct* s) {
  // A structure whose runtime field is null is served by the default runtime.
  return s->runtime != nullptr ? s->runtime : defaultRuntime();
}
}  // namespace

// The arrays made at binding serve a call only for the bound block while its
// structure still carries the runtime they were made for; otherwise the
// gateway would bind a runtime the block no longer has. The structure's own
// field is compared, so the step's path needs no look-up of the default.
inline bool ModuleCallbacks::servesBound(const SimStruct* s) const {
  return s == bound_ && s->runtime == boundCarried_;
}

ModuleCallbacks::ModuleCallbacks(const LoadedModule& module, SimStruct* s)
    : gateway_(module.gateway()),
      bound_(s),
      runtime_(runtimeOfBlock(s)),
      handle_(createHandle(s, runtime_)),
      taskZero_(createScalar(0, runtime_)),
      boundCarried_(s->runtime) {
  // The array index equals the method code, so methods_[code] holds the scalar for that code.
  for (int m = 0; m < kGatewayMethodCount; ++m) methods_[m] = createScalar(m, runtime_);
}

ModuleCallbacks::~ModuleCallbacks() {
  // destroyArray ignores null, so arrays whose creation failed need no special handling.
  for (mxArray* method : methods_) destroyArray(method);
  destroyArray(handle_);
  destroyArray(taskZero_);
}

// The arrays of a call are made for the block's runtime; those of the bound
// block are made once, for the runtime its structure carried then. The host
// delivers only callbacks in order.
void ModuleCallbacks::call(SimStruct* s, GatewayMethod method) {
  // Callbacks that admitCallback rejects never reach the gateway.
  if (!admitCallback(s, method)) return;
  const HostRuntime* runtime = runtimeOfBlock(s);
  const bool bound = servesBound(s);
  mxArray* methodArray =
      bound ? methods_[static_cast<int>(method)] : createScalar(static_cast<int>(method), runtime);
  mxArray* handle = bound ? handle_ : createHandle(s, runtime);
  const mxArray* prhs[2] = {methodArray, handle};
  // No outputs are requested: nlhs is 0 and plhs is null.
  gateway_(0, nullptr, 2, prhs);
  if (!bound) {
    destroyArray(methodArray);
    destroyArray(handle);
  }
  checkAfterCallback(s, method);
}

void ModuleCallbacks::callWith(SimStruct* s, GatewayMethod method, int first, int second) {
  if (!admitCallback(s, method)) return;
  const HostRuntime* runtime = runtimeOfBlock(s);
  // The two integer arguments vary from call to call, so this path always makes and destroys its
  // own arrays.
  mxArray* methodArray = createScalar(static_cast<int>(method), runtime);
  mxArray* handle = createHandle(s, runtime);
  mxArray* a = createScalar(first, runtime);
  mxArray* b = createScalar(second, runtime);
  const mxArray* prhs[4] = {methodArray, handle, a, b};
  gateway_(0, nullptr, 4, prhs);
  for (mxArray* array : {methodArray, handle, a, b}) destroyArray(array);
  checkAfterCallback(s, method);
}

void ModuleCallbacks::initializeSizes(SimStruct* s) {
  call(s, GatewayMethod::InitializeSizes);
}
void ModuleCallbacks::initializeSampleTimes(SimStruct* s) {
  call(s, GatewayMethod::InitializeSampleTimes);
}
void ModuleCallbacks::setInputPortDataType(SimStruct* s, int port, int dataTypeId) {
  callWith(s, GatewayMethod::SetInputPortDataType, port, dataTypeId);
}
void ModuleCallbacks::setOutputPortDataType(SimStruct* s, int port, int dataTypeId) {
  callWith(s, GatewayMethod::SetOutputPortDataType, port, dataTypeId);
}
void ModuleCallbacks::setDefaultPortDataTypes(SimStruct* s) {
  call(s, GatewayMethod::SetDefaultPortDataTypes);
}
void ModuleCallbacks::setWorkWidths(SimStruct* s) {
  call(s, GatewayMethod::SetWorkWidths);
}
void ModuleCallbacks::start(SimStruct* s) {
  call(s, GatewayMethod::Start);
}
void ModuleCallbacks::outputs(SimStruct* s, int taskId) {
  // Fast path only for task 0 of the bound block: it makes no arrays and skips checkAfterCallback;
  // any other task or block goes through callWith with 0 as the second argument.
  if (taskId == 0 && servesBound(s)) {
    if (!admitCallback(s, GatewayMethod::Outputs)) return;
    const mxArray* prhs[3] = {methods_[static_cast<int>(GatewayMethod::Outputs)], handle_,
                              taskZero_};
    gateway_(0, nullptr, 3, prhs);
    return;
  }
  callWith(s, GatewayMethod::Outputs, taskId, 0);
}
void ModuleCallbacks::terminate(SimStruct* s) {
  call(s, GatewayMethod::Terminate);
}

}  // namespace kp
