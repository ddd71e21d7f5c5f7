// The module's side of the host runtime: the bound runtime, and the MATLAB
// interface and allocation functions that forward to it.
#include "platform/host_runtime.h"
#include "platform/mx.h"
#include "platform/mx_array.h"

namespace {
const kp::HostRuntime* boundRuntime = nullptr;

// The answer of a MATLAB call while no runtime is bound, as a host without
// MATLAB gives it: an error object. No array layer is bound to make one, so
// the interface keeps this one, marked as its own: a host never frees it.
// Read-only: nothing writes an error object, and the host leaves one marked
// as the interface's alone. The array layout and the MATLAB signature have no
// const, hence the casts; nothing may write through them.
const char noSessionMessage[] = "No MATLAB session: no host runtime is bound";
const mxArray noSessionError{.runtime = nullptr,
                             .kind = kp::ArrayKind::ErrorObject,
                             .number = 0.0,
                             .handle = nullptr,
                             .text = const_cast<char*>(noSessionMessage),
                             .interfaceOwned = true};
}  // namespace

namespace kp {

void bindHostRuntime(const HostRuntime* runtime) {
  boundRuntime = runtime;
}
const HostRuntime* boundHostRuntime() {
  return boundRuntime;
}

void* hostAllocate(std::size_t bytes) {
  return boundRuntime != nullptr ? boundRuntime->allocate(boundRuntime, bytes) : nullptr;
}
void hostFree(void* memory) {
  if (boundRuntime != nullptr) boundRuntime->release(boundRuntime, memory);
}

}  // namespace kp

mxArray* mxCreateString(const char* text) {
  return boundRuntime != nullptr ? boundRuntime->createString(boundRuntime, text) : nullptr;
}

void mxDestroyArray(mxArray* array) {
  if (boundRuntime != nullptr) boundRuntime->destroyArray(boundRuntime, array);
}

mxArray* mexCallMATLABWithTrapWithObject(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                                         const char* functionName) {
  if (boundRuntime == nullptr) return const_cast<mxArray*>(&noSessionError);
  return boundRuntime->callMatlab(boundRuntime, nlhs, plhs, nrhs, prhs, functionName);
}
