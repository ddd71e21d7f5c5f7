// The host side of the host runtime: the host's one array layer and allocator,
// and the runtime of one block, which answers that block's MATLAB calls from
// its session and fails its allocations when the host scripts it.
//
// Every array is made here, whoever asked for it (the host itself, or a module
// through the runtime table of platform/host_runtime.h), and records the
// runtime it was made for; the live counts below therefore cover the modules'
// arrays and memory too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host_runtime.h"
#include "platform/matlab_session.h"

struct mxArray;

namespace kp {

class BlockRuntime {
 public:
  // `session` answers the MATLAB calls; without one every call raises an error.
  explicit BlockRuntime(MatlabSession* session = nullptr);
  // A runtime still bound for the module's forwarding functions
  // (bindHostRuntime) is unbound as it goes: a block linked into the same
  // program then answers as without a host rather than call into a dead one.
  ~BlockRuntime();
  BlockRuntime(const BlockRuntime&) = delete;
  BlockRuntime& operator=(const BlockRuntime&) = delete;

  const HostRuntime* table() const { return &table_; }
  MatlabSession* session() const { return session_; }

  // While set, every allocation of this runtime answers null.
  bool failAllocation = false;

 private:
  HostRuntime table_;
  MatlabSession* session_;
};

// A runtime without a session, whose allocations never fail: for gateway
// calls that concern no block (the S-function name query).
const HostRuntime* defaultRuntime();

// Arrays made by the host for a runtime; null when memory runs out.
mxArray* createScalar(double value, const HostRuntime* runtime = defaultRuntime());
mxArray* createHandle(void* pointer, const HostRuntime* runtime = defaultRuntime());
mxArray* createText(const char* text, const HostRuntime* runtime = defaultRuntime());
// An error object as a failed MATLAB call answers it.
mxArray* createErrorObject(const char* message, const HostRuntime* runtime = defaultRuntime());
// Frees an array of the host; null and the interface's own error object
// (mx_array.h) are ignored.
void destroyArray(mxArray* array);

// Arrays not yet destroyed, and memory not yet freed, in the whole process.
int64_t liveArrayCount();
int64_t liveAllocationCount();

}  // namespace kp
