// The stand-in MATLAB session: a script of what the MATLAB function
// "rtwenvironmentmode" answers, and a record of how it was called. Plain data,
// so that a host and a loaded module share it through the per-block structure.
#pragma once

#include <cstdint>

enum class EnvironmentAnswer : int32_t {
  Value = 0,     // one output array holding `value` (0, 1, NaN, ...)
  Error = 1,     // the function raises an error: an error object comes back
  NoResult = 2,  // the function returns without assigning its output
};

struct MatlabSession {
  EnvironmentAnswer answer = EnvironmentAnswer::Value;
  double value = 0.0;
  int32_t calls = 0;            // calls of "rtwenvironmentmode"
  char lastArgument[256] = {};  // its text argument of the last call, truncated
};

namespace kp {

// The session that the MATLAB external interface of this copy of the platform
// answers from; the gateway binds the block's session before each callback.
void bindMatlabSession(MatlabSession* session);
MatlabSession* boundMatlabSession();

}  // namespace kp
