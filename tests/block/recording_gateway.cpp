// A module whose gateway only records, in the per-block structure it is
// handed (its user data), the host runtime of the call's first argument: the
// runtime a module's gateway binds for the call. It lets tests see which
// runtime each of the host's calls carries.
#include <cstdint>

#include "platform/gateway.h"
#include "platform/mx.h"
#include "platform/simstruct.h"

#if defined(_WIN32)
#define RECORDING_EXPORT extern "C" __declspec(dllexport)
#else
#define RECORDING_EXPORT extern "C" __attribute__((visibility("default")))
#endif

RECORDING_EXPORT void mexFunction(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs,
                                  const mxArray* prhs[]) {
  if (nrhs < 2 || prhs == nullptr) return;
  auto* s = static_cast<SimStruct*>(kp::handleOf(prhs[1]));
  if (s == nullptr) return;
  s->userData = const_cast<kp::HostRuntime*>(kp::runtimeOf(prhs[0]));
}

RECORDING_EXPORT void mexfilerequiredapiversion(uint32_t* releaseCode, uint32_t* interfaceVersion) {
  *releaseCode = kp::kReleaseCode;
  *interfaceVersion = kp::kInterfaceVersion;
}
