// The layout of a MATLAB array of the stand-in host. The host makes and frees
// arrays (platform/host/host_runtime.h); a module only reads them, through the
// readers of mx.h, so both are compiled from this one header and agree on the
// layout, as they do on the per-block structure's.
#pragma once

#include <cstdint>

namespace kp {
struct HostRuntime;

enum class ArrayKind : int32_t { Number, Text, Handle, ErrorObject };
}  // namespace kp

struct mxArray {
  const kp::HostRuntime* runtime;  // the host runtime the array was made for
  kp::ArrayKind kind;
  double number;  // Number
  void* handle;   // Handle
  char* text;     // zero-terminated; Text and ErrorObject only
  // True only for the interface's own static error object (a MATLAB call
  // without a runtime), which no host made and none may free. Every array the
  // host makes is the host's to free, whatever its runtime, null included.
  bool interfaceOwned;
};
