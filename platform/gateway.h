// How the stand-in host talks to a loaded module: through its two exported
// entry points, the MEX gateway and the interface-version query.
//
// Gateway calls: prhs[0] a number array with the method code, prhs[1] a handle
// array with the block's SimStruct (all methods but QueryName), prhs[2] and
// prhs[3] number arrays with the method's integer arguments. QueryName answers
// the module's S-function name as a text array in plhs[0]. The host makes
// prhs[0] for the host runtime of the call (the block's, see host_runtime.h),
// and the gateway binds that runtime before anything else.
#pragma once

#include <cstdint>

struct mxArray;

namespace kp {

enum class GatewayMethod : int32_t {
  QueryName = 0,
  InitializeSizes = 1,
  InitializeSampleTimes = 2,
  SetInputPortDataType = 3,   // port, data type
  SetOutputPortDataType = 4,  // port, data type
  SetDefaultPortDataTypes = 5,
  SetWorkWidths = 6,
  Start = 7,
  Outputs = 8,    // task identifier
  Terminate = 9,  // the last method: the counts below end with it
};

// The method codes run from 0 to kGatewayMethodCount - 1; those of the block's
// callbacks from kFirstCallbackMethod on.
constexpr int32_t kGatewayMethodCount = static_cast<int32_t>(GatewayMethod::Terminate) + 1;
constexpr int32_t kFirstCallbackMethod = static_cast<int32_t>(GatewayMethod::InitializeSizes);
constexpr int32_t kCallbackMethodCount = kGatewayMethodCount - kFirstCallbackMethod;

using MexGatewayFn = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
using ApiVersionFn = void (*)(uint32_t* releaseCode, uint32_t* interfaceVersion);

constexpr const char* kGatewaySymbol = "mexFunction";
constexpr const char* kApiVersionSymbol = "mexfilerequiredapiversion";
constexpr uint32_t kReleaseCode = 0x2018a;
constexpr uint32_t kInterfaceVersion = 0x07000000;

}  // namespace kp
