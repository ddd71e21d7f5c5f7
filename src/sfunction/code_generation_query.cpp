/*
 * Asks MATLAB for the root model's environment mode and records it in simTargetFlag; every failure
 * path goes through failQuery, which sets -1 and the error status.
 */
#include "sfunction/code_generation_query.h"

#include "platform/mx.h"
#include "sfunction/block_callbacks.h"
#include "sfunction/dwork_rule.h"
#include "sfunction/host_layer.h"

namespace {
constexpr const char* kQueryFailed =
    " Unable to determine a valid code generation environment mode";

bool failQuery(SimStruct* s) {
  simTargetFlag = -1;
  host::setErrorStatus(s, kQueryFailed);
  return false;
}
}  // namespace

bool querySimulationTarget(SimStruct* s) {
  mxArray* input = mxCreateString(host::rootModelName(s));
  mxArray* output[1] = {nullptr};
  mxArray* error = mexCallMATLABWithTrapWithObject(1, output, 1, &input, "rtwenvironmentmode");
  mxDestroyArray(input);
  if (error != nullptr) {
    // On a trapped error, the output array is destroyed too before failing.
    mxDestroyArray(output[0]);
    mxDestroyArray(error);
    return failQuery(s);
  }
  // A call without error but without output still fails the query.
  if (output[0] == nullptr) return failQuery(s);

  // Any non-zero answer, NaN included, means a simulation target.
  simTargetFlag = mxGetScalar(output[0]) != 0.0 ? 1 : 0;
  mxDestroyArray(output[0]);
  // The model-reference simulation target counts as a simulation target, whatever MATLAB answered.
  if (host::codeGenerationMode(s) == kCodeGenerationModelReferenceSim) simTargetFlag = 1;
  return true;
}
