// The MEX gateway built into every module: checks that the host loaded the
// module under its own S-function name, then dispatches the host's call to the
// block's callback. Compiled once per module with KELVARA_SFUNCTION_NAME set.
#include <cmath>
#include <cstring>

#include "platform/gateway.h"
#include "platform/matlab_session.h"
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

// An integer argument of the host; false when it is missing or not an int.
bool integerArgument(int nrhs, const mxArray* prhs[], int position, int& out) {
  if (position >= nrhs || prhs[position] == nullptr) return false;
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
  int method = -1;
  if (prhs == nullptr || !integerArgument(nrhs, prhs, 0, method)) return;
  if (method == static_cast<int>(kp::GatewayMethod::QueryName)) {
    answerName(nlhs, plhs);
    return;
  }
  if (nrhs < 2) return;
  auto* s = static_cast<SimStruct*>(kp::handleOf(prhs[1]));
  if (s == nullptr) return;
  if (s->sfunctionName == nullptr || std::strcmp(s->sfunctionName, blockSFunctionName) != 0) {
    kp::setErrorStatus(s, kNameMismatch);
    return;
  }
  kp::bindMatlabSession(s->matlab);

  int first = 0;
  int second = 0;
  switch (static_cast<kp::GatewayMethod>(method)) {
    case kp::GatewayMethod::InitializeSizes:
      mdlInitializeSizes(s);
      break;
    case kp::GatewayMethod::InitializeSampleTimes:
      mdlInitializeSampleTimes(s);
      break;
    case kp::GatewayMethod::SetInputPortDataType:
      if (integerArgument(nrhs, prhs, 2, first) && integerArgument(nrhs, prhs, 3, second)) {
        mdlSetInputPortDataType(s, first, second);
      }
      break;
    case kp::GatewayMethod::SetOutputPortDataType:
      if (integerArgument(nrhs, prhs, 2, first) && integerArgument(nrhs, prhs, 3, second)) {
        mdlSetOutputPortDataType(s, first, second);
      }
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
    default:
      break;
  }
}

KELVARA_GATEWAY_EXPORT void mexfilerequiredapiversion(uint32_t* releaseCode,
                                                      uint32_t* interfaceVersion) {
  if (releaseCode != nullptr) *releaseCode = kp::kReleaseCode;
  if (interfaceVersion != nullptr) *interfaceVersion = kp::kInterfaceVersion;
}
