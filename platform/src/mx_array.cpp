/*
 * Builds and reads arrays on the C heap: each array is one malloc'ed record, and any text is
 * copied into a second block the record owns. newArray zeroes every field and counts the array,
 * then each creator sets the field of its kind. mxDestroyArray frees both blocks and uncounts the
 * array, so liveArrayCount gives the arrays created but not yet destroyed. Readers check the kind,
 * and give 0 or null for a null array or one of another kind.
 */
#include <cstdlib>
#include <cstring>

#include "platform/mx.h"

enum class ArrayKind : int32_t { Number, Text, Handle, ErrorObject };

struct mxArray {
  ArrayKind kind;
  double number;
  void* handle;
  char* text;  // malloc'ed, zero-terminated; Text and ErrorObject only
};

namespace {

int64_t liveArrays = 0;

mxArray* newArray(ArrayKind kind) {
  auto* array = static_cast<mxArray*>(std::malloc(sizeof(mxArray)));
  if (array == nullptr) return nullptr;
  array->kind = kind;
  array->number = 0.0;
  array->handle = nullptr;
  array->text = nullptr;
  ++liveArrays;
  return array;
}

mxArray* newTextArray(ArrayKind kind, const char* text) {
  // A null text becomes an empty one, so Text and ErrorObject arrays always hold a terminated
  // string.
  const char* source = text != nullptr ? text : "";
  const std::size_t length = std::strlen(source);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, source, length + 1);
  // The record is made after the copy; if it fails, the copy is freed and nothing is counted.
  mxArray* array = newArray(kind);
  if (array == nullptr) {
    std::free(copy);
    return nullptr;
  }
  array->text = copy;
  return array;
}

}  // namespace

mxArray* mxCreateString(const char* text) {
  return newTextArray(ArrayKind::Text, text);
}

double mxGetScalar(const mxArray* array) {
  if (array == nullptr) return 0.0;
  switch (array->kind) {
    case ArrayKind::Number:
      return array->number;
    case ArrayKind::Text:
      // A Text reads as the unsigned code of its first character: "A" gives 65, an empty text
      // gives 0.
      return static_cast<double>(static_cast<unsigned char>(array->text[0]));
    default:
      return 0.0;
  }
}

void mxDestroyArray(mxArray* array) {
  if (array == nullptr) return;
  // free(nullptr) does nothing, so Number and Handle arrays need no case of their own.
  std::free(array->text);
  std::free(array);
  --liveArrays;
}

namespace kp {

mxArray* createScalar(double value) {
  mxArray* array = newArray(ArrayKind::Number);
  if (array != nullptr) array->number = value;
  return array;
}

mxArray* createHandle(void* pointer) {
  mxArray* array = newArray(ArrayKind::Handle);
  if (array != nullptr) array->handle = pointer;
  return array;
}

mxArray* createErrorObject(const char* message) {
  return newTextArray(ArrayKind::ErrorObject, message);
}

void* handleOf(const mxArray* array) {
  return array != nullptr && array->kind == ArrayKind::Handle ? array->handle : nullptr;
}

const char* textOf(const mxArray* array) {
  return array != nullptr && array->kind == ArrayKind::Text ? array->text : nullptr;
}

bool isErrorObject(const mxArray* array) {
  return array != nullptr && array->kind == ArrayKind::ErrorObject;
}

int64_t liveArrayCount() {
  return liveArrays;
}

}  // namespace kp
