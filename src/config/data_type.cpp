/*
 * Loads one configurable value: the overload chosen by the value's type picks the matching typed
 * read, which rescales the record to the value's exponent.
 */
#include "config/data_type.h"

#include "config/file_binary_parameter.h"

namespace {

int32_t readTyped(FileBinaryParameter& file, uint32_t id, int8_t exponent, unsigned char* out) {
  return file.readU8(id, exponent, out);
}
int32_t readTyped(FileBinaryParameter& file, uint32_t id, int8_t exponent, int* out) {
  return file.readS32(id, exponent, out);
}
int32_t readTyped(FileBinaryParameter& file, uint32_t id, int8_t exponent, unsigned int* out) {
  return file.readU32(id, exponent, out);
}

}  // namespace

template <class T>
int DataType<T>::load(FileBinaryParameter& file) {
  // Internal values are never read; this counts as success and leaves value and loaded unchanged.
  if (mode == ParameterMode::Internal) return 0;
  const int32_t status = readTyped(file, id, exponent, &value);
  // A failed read leaves the flag as it was: once loaded stays loaded.
  if (status == 0) loaded = 1;
  return status;
}

// Matches the extern declarations in the header.
template class DataType<unsigned char>;
template class DataType<int>;
template class DataType<unsigned int>;
