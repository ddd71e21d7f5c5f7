// Reading arrays in place: the same in a module and in the host.
#include "platform/mx.h"
#include "platform/mx_array.h"

// A Number gives its value and a Text the unsigned code of its first character ("a" gives 97, an
// empty text 0); any other kind, or null, gives 0.
double mxGetScalar(const mxArray* array) {
  if (array == nullptr) return 0.0;
  switch (array->kind) {
    case kp::ArrayKind::Number:
      return array->number;
    case kp::ArrayKind::Text:
      return static_cast<double>(static_cast<unsigned char>(array->text[0]));
    default:
      return 0.0;
  }
}

namespace kp {

bool isNumber(const mxArray* array) {
  return array != nullptr && array->kind == ArrayKind::Number;
}

// Gives null for an array that is not a Handle, so callers cannot tell that apart from a Handle
// that holds null.
void* handleOf(const mxArray* array) {
  return array != nullptr && array->kind == ArrayKind::Handle ? array->handle : nullptr;
}

const char* textOf(const mxArray* array) {
  return array != nullptr && array->kind == ArrayKind::Text ? array->text : nullptr;
}

bool isErrorObject(const mxArray* array) {
  return array != nullptr && array->kind == ArrayKind::ErrorObject;
}

// A null array gives null; otherwise the runtime recorded in the array, which may itself be null.
const HostRuntime* runtimeOf(const mxArray* array) {
  return array != nullptr ? array->runtime : nullptr;
}

}  // namespace kp
