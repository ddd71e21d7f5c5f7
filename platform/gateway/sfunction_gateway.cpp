// The MEX gateway built into every module: binds the host runtime of the call,
// checks that the host loaded the module under its own S-function name, then
// dispatches the host's call to the block's callback. Compiled once per module
// with KELVARA_SFUNCTION_NAME set.
//
// Malformed calls do nothing: no first argument, or one that is no number
// array holding an integer method code; an unknown method; a method other than
// the name query without a handle of a per-block structure in the second.
// A method's integer arguments must be number arrays holding an int; without
// them the port data-type methods do nothing and mdlOutputs gets task 0.
#include <cmath>
#include <cstring>

#include "platform/gateway.h"
#include "platform/host_runtime.h"
#include "platform/mx.h"
#include "platform/simstruct.h"
#include "platform/simstruct_access.h"
#include "sfunction/block_callbacks.h"

#ifndef KELVARA_SFUNCTION_NAME
#error "KELVARA_SFUNCTION_NAME must name the S-function of this module"
#endif

#if defined(_WIN32)
#define KELVARA_GATEWAY_EXPORT extern "C" __declspec(dllexport)
#else
#define KELVARA_GATEWAY_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The block library's name of the module it is built into.
extern const char blockSFunctionName[] = KELVARA_SFUNCTION_NAME;

namespace {

constexpr const char* kNameMismatch =
    "S-function name mismatch: this module is " KELVARA_SFUNCTION_NAME;

// An integer argument of the host; false when it is missing, not a number
// array, or not an int.
bool integerArgument(int nrhs, const mxArray* prhs[], int position, int& out) {
  if (position >= nrhs || !kp::isNumber(prhs[position])) return false;
  const double value = mxGetScalar(prhs[position]);
  if (!(value >= -2147483648.0 && value <= 2147483647.0) || value != std::trunc(value)) {
    return false;
  }
  out = static_cast<int>(value);
  return true;
}

void answerName(int nlhs, mxArray* plhs[]) {
  if (nlhs >= 1 && plhs != nullptr) plhs[0] = mxCreateString(blockSFunctionName);
}

}  // namespace

KELVARA_GATEWAY_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                        const mxArray* prhs[]) {
  if (nrhs < 1 || prhs == nullptr) return;
  const kp::HostRuntime* runtime = kp::runtimeOf(prhs[0]);
  if (runtime == nullptr) return;
  kp::bindHostRuntime(runtime);
  int method = -1;
  if (!integerArgument(nrhs, prhs, 0, method)) return;
  if (method == static_cast<int>(kp::GatewayMethod::QueryName)) {
    answerName(nlhs, plhs);
    return;
  }
  if (method < static_cast<int>(kp::GatewayMethod::InitializeSizes) ||
      method > static_cast<int>(kp::GatewayMethod::Terminate) || nrhs < 2) {
    return;
  }
  auto* s = static_cast<SimStruct*>(kp::handleOf(prhs[1]));
  if (s == nullptr) return;
  const auto callback = static_cast<kp::GatewayMethod>(method);
  int first = 0;
  int second = 0;
  const bool portDataType = callback == kp::GatewayMethod::SetInputPortDataType ||
                            callback == kp::GatewayMethod::SetOutputPortDataType;
  if (portDataType &&
      !(integerArgument(nrhs, prhs, 2, first) && integerArgument(nrhs, prhs, 3, second))) {
    return;
  }
  if (s->sfunctionName == nullptr || std::strcmp(s->sfunctionName, blockSFunctionName) != 0) {
    kp::setErrorStatus(s, kNameMismatch);
    return;
  }

  switch (callback) {
    case kp::GatewayMethod::InitializeSizes:
      mdlInitializeSizes(s);
      break;
    case kp::GatewayMethod::InitializeSampleTimes:
      mdlInitializeSampleTimes(s);
      break;
    case kp::GatewayMethod::SetInputPortDataType:
      mdlSetInputPortDataType(s, first, second);
      break;
    case kp::GatewayMethod::SetOutputPortDataType:
      mdlSetOutputPortDataType(s, first, second);
      break;
    case kp::GatewayMethod::SetDefaultPortDataTypes:
      mdlSetDefaultPortDataTypes(s);
      break;
    case kp::GatewayMethod::SetWorkWidths:
      mdlSetWorkWidths(s);
      break;
    case kp::GatewayMethod::Start:
      mdlStart(s);
      break;
    case kp::GatewayMethod::Outputs:
      if (!integerArgument(nrhs, prhs, 2, first)) first = 0;
      mdlOutputs(s, first);
      break;
    case kp::GatewayMethod::Terminate:
      mdlTerminate(s);
      break;
    case kp::GatewayMethod::QueryName:
      break;
  }
}

KELVARA_GATEWAY_EXPORT void mexfilerequiredapiversion(uint32_t* releaseCode,
                                                      uint32_t* interfaceVersion) {
  if (releaseCode != nullptr) *releaseCode = kp::kReleaseCode;
  if (interfaceVersion != nullptr) *interfaceVersion = kp::kInterfaceVersion;
}
