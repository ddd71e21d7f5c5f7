// The stand-in MATLAB session of one block: a script of what the MATLAB
// function "rtwenvironmentmode" answers, and a record of how it was called.
// The host runtime of the block answers the module's MATLAB calls from it.
#pragma once

#include <cstdint>

enum class EnvironmentAnswer : int32_t {
  Value = 0,            // one output array holding `value` (0, 1, NaN, ...)
  Error = 1,            // the function raises an error: an error object comes back
  NoResult = 2,         // the function returns without assigning its output
  ErrorWithOutput = 3,  // the function assigns its output (`value`), then raises an error
};

struct MatlabSession {
  EnvironmentAnswer answer = EnvironmentAnswer::Value;
  double value = 0.0;
  int32_t calls = 0;              // calls of "rtwenvironmentmode"
  char lastArgument[256] = {};    // its text argument of the last call, truncated
  int64_t liveArraysAtCall = -1;  // the host's live arrays during the last call
};
