#include "config/file_binary_parameter_ary.h"

FileBinaryParameterAry::FileBinaryParameterAry(char* firstBlock, int32_t size)
    : FileBinaryParameter(firstBlock, size, true), fileCount(0), files{} {
  if (firstBlock != nullptr) addFile(this);
}

void FileBinaryParameterAry::addFile(FileBinaryParameter* file) {
  if (file == nullptr || fileCount >= kMaxFiles) return;
  files[fileCount] = file;
  ++fileCount;
}

// readFrom(file) calls the file's own (base-class) read. Inside it the typed
// reads and the instance retry go through the virtual readS32/readFloat, which
// for the set's own entry search the whole set once more; the outcome is per
// file, last added first: the exact id, then the id with instance byte 0.
template <class Read>
int32_t FileBinaryParameterAry::searchFiles(Read readFrom) {
  // An empty set found nothing: reporting success would mark values loaded.
  int32_t firstStatus = toStatus(FileStatus::NotFound);
  for (int32_t i = fileCount - 1; i >= 0; --i) {
    const int32_t status = readFrom(*files[i]);
    if (status == toStatus(FileStatus::Ok)) return status;
    firstStatus = status;  // the last one asked is the first added
  }
  return firstStatus;
}

int32_t FileBinaryParameterAry::readU16(uint32_t id, int8_t exponent, uint16_t* out) {
  return searchFiles(
      [&](FileBinaryParameter& f) { return f.FileBinaryParameter::readU16(id, exponent, out); });
}

int32_t FileBinaryParameterAry::readS16(uint32_t id, int8_t exponent, int16_t* out) {
  return searchFiles(
      [&](FileBinaryParameter& f) { return f.FileBinaryParameter::readS16(id, exponent, out); });
}

int32_t FileBinaryParameterAry::readS32(uint32_t id, int8_t exponent, int32_t* out) {
  return searchFiles(
      [&](FileBinaryParameter& f) { return f.FileBinaryParameter::readS32(id, exponent, out); });
}

int32_t FileBinaryParameterAry::readU32(uint32_t id, int8_t exponent, uint32_t* out) {
  return searchFiles(
      [&](FileBinaryParameter& f) { return f.FileBinaryParameter::readU32(id, exponent, out); });
}

int32_t FileBinaryParameterAry::readU8(uint32_t id, int8_t exponent, uint8_t* out) {
  return searchFiles(
      [&](FileBinaryParameter& f) { return f.FileBinaryParameter::readU8(id, exponent, out); });
}

int32_t FileBinaryParameterAry::readS8(uint32_t id, int8_t exponent, int8_t* out) {
  return searchFiles(
      [&](FileBinaryParameter& f) { return f.FileBinaryParameter::readS8(id, exponent, out); });
}

int32_t FileBinaryParameterAry::readS64(uint32_t id, int8_t exponent, int64_t* out) {
  return searchFiles(
      [&](FileBinaryParameter& f) { return f.FileBinaryParameter::readS64(id, exponent, out); });
}

int32_t FileBinaryParameterAry::readBool(uint32_t id, int8_t exponent, bool* out) {
  return searchFiles(
      [&](FileBinaryParameter& f) { return f.FileBinaryParameter::readBool(id, exponent, out); });
}

int32_t FileBinaryParameterAry::readFloat(uint32_t id, float* out) {
  return searchFiles(
      [&](FileBinaryParameter& f) { return f.FileBinaryParameter::readFloat(id, out); });
}
