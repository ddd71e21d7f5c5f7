// The stand-in MATLAB external interface as a module uses it. Creating,
// destroying and calling go to the host runtime bound by the gateway (see
// host_runtime.h); reading an array is done in place.
#pragma once

#include <cstdint>

struct mxArray;

namespace kp {
struct HostRuntime;
}

// A text array; null text makes an empty one. Null when memory runs out or no
// runtime is bound.
mxArray* mxCreateString(const char* text);
// The first value as a double: a number array's value, a text's first character
// code, 0.0 for an empty text, a handle or a null array.
double mxGetScalar(const mxArray* array);
// Frees an array; null is ignored, as is everything while no runtime is bound
// and the error object of a call without a runtime.
void mxDestroyArray(mxArray* array);
// Calls a MATLAB function of the bound runtime's session. Answers null on
// success and an error object when the function raised an error (or does not
// exist); a function may raise an error after assigning an output slot. An
// output slot the function does not assign keeps its value. Without a bound
// runtime there is no MATLAB to call: the call fails with an error object of
// the interface's own (freeing it is allowed and does nothing), and no slot is
// assigned.
mxArray* mexCallMATLABWithTrapWithObject(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                                         const char* functionName);

namespace kp {

// Readers; each answers for a null array as for an array of another kind.
bool isNumber(const mxArray* array);
// The pointer of a handle array; null for anything else.
void* handleOf(const mxArray* array);
// The text of a text array; null for anything else.
const char* textOf(const mxArray* array);
bool isErrorObject(const mxArray* array);
// The host runtime the array was made for; null for a null array.
const HostRuntime* runtimeOf(const mxArray* array);

}  // namespace kp
