// The stand-in MATLAB external interface: arrays and the trapped function call.
#pragma once

#include <cstdint>

struct mxArray;

// A text array; null text makes an empty one. Null when memory runs out.
mxArray* mxCreateString(const char* text);
// The first value as a double: a number array's value, a text's first character
// code, 0.0 for an empty text, a handle or a null array.
double mxGetScalar(const mxArray* array);
// Frees an array; null is ignored.
void mxDestroyArray(mxArray* array);
// Calls a MATLAB function of the bound session. Answers null on success and an
// error object when the function raised an error (or does not exist). An output
// slot the function does not assign keeps its value.
mxArray* mexCallMATLABWithTrapWithObject(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                                         const char* functionName);

namespace kp {

mxArray* createScalar(double value);
mxArray* createHandle(void* pointer);
// The pointer of a handle array; null for anything else.
void* handleOf(const mxArray* array);
// The text of a text array; null for anything else.
const char* textOf(const mxArray* array);
// An error object as a failed MATLAB call answers it; null when memory runs out.
mxArray* createErrorObject(const char* message);
bool isErrorObject(const mxArray* array);
// Arrays of this copy of the platform that are not yet destroyed.
int64_t liveArrayCount();

}  // namespace kp
