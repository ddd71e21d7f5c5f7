// The host's runtime as a module reaches it: a table of the host's functions
// for MATLAB arrays, the MATLAB call and memory.
//
// A module carries no array layer or allocator of its own. Every array the
// host makes records the runtime it was made for (see mx_array.h); the gateway
// binds the runtime of its first argument at every entry, and the module's
// mxCreateString, mxDestroyArray, mexCallMATLABWithTrapWithObject, hostAllocate
// and hostFree forward to the bound runtime. So whatever a module makes or
// frees is made and freed by the host's one array layer and allocator: the
// host's live counts include it, and the host scripts its answers and
// failures. The table is plain data passed by pointer, so the module imports
// nothing but the system libraries.
#pragma once

#include <cstddef>

struct mxArray;

namespace kp {

struct HostRuntime {
  void* context;  // the host's, for its own use
  // A text array; null when memory runs out.
  mxArray* (*createString)(const HostRuntime* self, const char* text);
  // Frees an array of the host; null, and the interface's own error object, are ignored.
  void (*destroyArray)(const HostRuntime* self, mxArray* array);
  // Calls a MATLAB function: null on success, an error object when it raised an error.
  mxArray* (*callMatlab)(const HostRuntime* self, int nlhs, mxArray* plhs[], int nrhs,
                         mxArray* prhs[], const char* functionName);
  // Memory of the host; null when the host has none to give.
  void* (*allocate)(const HostRuntime* self, std::size_t bytes);
  // Frees memory of allocate; null is ignored.
  void (*release)(const HostRuntime* self, void* memory);
};

// ---- module side (platform/src/module_runtime.cpp)

// The runtime the module's forwarding functions use until the next binding.
void bindHostRuntime(const HostRuntime* runtime);
const HostRuntime* boundHostRuntime();

// The platform's allocation functions: memory of the bound runtime. Without a
// bound runtime hostAllocate answers null and hostFree does nothing.
void* hostAllocate(std::size_t bytes);
void hostFree(void* memory);

}  // namespace kp
