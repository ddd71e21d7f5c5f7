// The one MATLAB function the stand-in session knows: "rtwenvironmentmode",
// answering as the session's script says.
#include <cstring>

#include "platform/matlab_session.h"
#include "platform/mx.h"

namespace {
// Session that every call answers from; while it is null, each call gets an "Undefined function"
// error object.
MatlabSession* boundSession = nullptr;
}

namespace kp {

void bindMatlabSession(MatlabSession* session) {
  boundSession = session;
}
MatlabSession* boundMatlabSession() {
  return boundSession;
}

}  // namespace kp

// Null means success; a failure comes back as an error object, and a value comes back through
// plhs[0].
mxArray* mexCallMATLABWithTrapWithObject(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                                         const char* functionName) {
  MatlabSession* session = boundSession;
  if (session == nullptr || functionName == nullptr ||
      std::strcmp(functionName, "rtwenvironmentmode") != 0) {
    return kp::createErrorObject("Undefined function");
  }
  // Counted before the argument check, so a call without text still counts.
  ++session->calls;
  const char* argument = nrhs >= 1 && prhs != nullptr ? kp::textOf(prhs[0]) : nullptr;
  if (argument == nullptr) return kp::createErrorObject("Expected the model name as text");
  // strncpy leaves no terminator when the name fills the buffer, so the last byte is set by hand;
  // longer names are cut.
  std::strncpy(session->lastArgument, argument, sizeof(session->lastArgument) - 1);
  session->lastArgument[sizeof(session->lastArgument) - 1] = '\0';

  switch (session->answer) {
    case EnvironmentAnswer::Error:
      return kp::createErrorObject("rtwenvironmentmode failed");
    case EnvironmentAnswer::NoResult:
      // NoResult reports success and writes nothing to plhs.
      return nullptr;
    case EnvironmentAnswer::Value:
      break;
  }
  // With nlhs 0, a Value answer succeeds yet returns nothing.
  if (nlhs >= 1 && plhs != nullptr) {
    plhs[0] = kp::createScalar(session->value);
    if (plhs[0] == nullptr) return kp::createErrorObject("Out of memory");
  }
  return nullptr;
}
