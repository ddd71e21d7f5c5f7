/*
 * Makes, frees and counts every host array, and counts the memory handed out through each block
 * runtime's table. newArray and newTextArray allocate with malloc and raise liveArrays;
 * destroyArray frees the text and the array and lowers it. Each BlockRuntime fills its HostRuntime
 * table with the table functions below and sets the table's context to itself, so those functions
 * get back to the runtime through runtimeOfTable to reach its session and failAllocation flag. The
 * MATLAB call records the call count, the live array count and the argument in the session before
 * answering as the session's answer says.
 */
#include "platform/host/host_runtime.h"

#include <cstdlib>
#include <cstring>

#include "platform/mx.h"
#include "platform/mx_array.h"

namespace kp {

namespace {

// Process-wide plain counters: each successful make or allocate raises one, and each destroy or
// release lowers it, so a leak shows as a count that does not return to its starting value.
int64_t liveArrays = 0;
int64_t liveAllocations = 0;

// Every field is set before the count rises, so any array made here can later be freed by
// destroyArray; a failed malloc leaves the count unchanged.
mxArray* newArray(ArrayKind kind, const HostRuntime* runtime) {
  auto* array = static_cast<mxArray*>(std::malloc(sizeof(mxArray)));
  if (array == nullptr) return nullptr;
  array->runtime = runtime;
  array->kind = kind;
  array->number = 0.0;
  array->handle = nullptr;
  array->text = nullptr;
  array->interfaceOwned = false;
  ++liveArrays;
  return array;
}

// The text is copied before the array is made, so a failure of either malloc leaves no array
// counted and no copy leaked; null text is stored as an empty string.
mxArray* newTextArray(ArrayKind kind, const char* text, const HostRuntime* runtime) {
  const char* source = text != nullptr ? text : "";
  const std::size_t length = std::strlen(source);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, source, length + 1);
  mxArray* array = newArray(kind, runtime);
  if (array == nullptr) {
    std::free(copy);
    return nullptr;
  }
  array->text = copy;
  return array;
}

// Holds only for tables built by BlockRuntime, whose context is the BlockRuntime itself (see its
// constructor).
const BlockRuntime& runtimeOfTable(const HostRuntime* self) {
  return *static_cast<const BlockRuntime*>(self->context);
}

// ---- the runtime table's functions

mxArray* tableCreateString(const HostRuntime* self, const char* text) {
  return createText(text, self);
}

// Any array of the host, whatever runtime it was made for; the interface's own
// error object (a MATLAB call without a runtime) is left alone by destroyArray.
void tableDestroyArray(const HostRuntime* /*self*/, mxArray* array) {
  destroyArray(array);
}

// The one MATLAB function a session knows: "rtwenvironmentmode", answering
// as the session's script says.
mxArray* tableCallMatlab(const HostRuntime* self, int nlhs, mxArray* plhs[], int nrhs,
                         mxArray* prhs[], const char* functionName) {
  // Without a session, or for any other function name, the answer is an error object made for this
  // runtime.
  MatlabSession* session = runtimeOfTable(self).session();
  if (session == nullptr || functionName == nullptr ||
      std::strcmp(functionName, "rtwenvironmentmode") != 0) {
    return createErrorObject("Undefined function", self);
  }
  // Counted and snapshotted before the argument is checked, so a call with a missing argument
  // still counts as a call.
  ++session->calls;
  session->liveArraysAtCall = liveArrays;
  const char* argument = nrhs >= 1 && prhs != nullptr ? textOf(prhs[0]) : nullptr;
  if (argument == nullptr) return createErrorObject("Expected the model name as text", self);
  // At most the buffer size less one characters are kept; for example, a 64-byte buffer keeps 63
  // characters and always ends in a terminator.
  std::strncpy(session->lastArgument, argument, sizeof(session->lastArgument) - 1);
  session->lastArgument[sizeof(session->lastArgument) - 1] = '\0';

  // The output is assigned before the switch, so ErrorWithOutput answers both a value in plhs[0]
  // and an error object.
  const bool assignsOutput = session->answer == EnvironmentAnswer::Value ||
                             session->answer == EnvironmentAnswer::ErrorWithOutput;
  if (assignsOutput && nlhs >= 1 && plhs != nullptr) {
    plhs[0] = createScalar(session->value, self);
    if (plhs[0] == nullptr) return createErrorObject("Out of memory", self);
  }
  switch (session->answer) {
    case EnvironmentAnswer::Error:
    case EnvironmentAnswer::ErrorWithOutput:
      return createErrorObject("rtwenvironmentmode failed", self);
    case EnvironmentAnswer::Value:
    case EnvironmentAnswer::NoResult:
      break;
  }
  // Null is the success answer.
  return nullptr;
}

void* tableAllocate(const HostRuntime* self, std::size_t bytes) {
  // Checked before malloc, so a scripted failure neither allocates nor counts.
  if (runtimeOfTable(self).failAllocation) return nullptr;
  void* memory = std::malloc(bytes);
  if (memory != nullptr) ++liveAllocations;
  return memory;
}

void tableRelease(const HostRuntime* /*self*/, void* memory) {
  // Null is skipped before the decrement, just as a failed allocate was never counted.
  if (memory == nullptr) return;
  std::free(memory);
  --liveAllocations;
}

}  // namespace

// The table's context is this runtime, which runtimeOfTable casts back.
BlockRuntime::BlockRuntime(MatlabSession* session)
    : table_{this,          tableCreateString, tableDestroyArray, tableCallMatlab,
             tableAllocate, tableRelease},
      session_(session) {}

BlockRuntime::~BlockRuntime() {
  // Unbinds only when this table is the bound one; another runtime that is bound stays bound.
  if (boundHostRuntime() == &table_) bindHostRuntime(nullptr);
}

const HostRuntime* defaultRuntime() {
  // A function-local static built on first use with no session, so every MATLAB call made through
  // it answers "Undefined function".
  static const BlockRuntime runtime;
  return runtime.table();
}

mxArray* createScalar(double value, const HostRuntime* runtime) {
  mxArray* array = newArray(ArrayKind::Number, runtime);
  if (array != nullptr) array->number = value;
  return array;
}

mxArray* createHandle(void* pointer, const HostRuntime* runtime) {
  mxArray* array = newArray(ArrayKind::Handle, runtime);
  if (array != nullptr) array->handle = pointer;
  return array;
}

mxArray* createText(const char* text, const HostRuntime* runtime) {
  return newTextArray(ArrayKind::Text, text, runtime);
}

mxArray* createErrorObject(const char* message, const HostRuntime* runtime) {
  return newTextArray(ArrayKind::ErrorObject, message, runtime);
}

void destroyArray(mxArray* array) {
  // Returns before the decrement, so interface-owned arrays never change liveArrays.
  if (array == nullptr || array->interfaceOwned) return;
  std::free(array->text);
  std::free(array);
  --liveArrays;
}

int64_t liveArrayCount() {
  return liveArrays;
}

int64_t liveAllocationCount() {
  return liveAllocations;
}

}  // namespace kp
