// Reader of binary parameter images in memory: the typed reads through which
// configurable values load themselves.
#pragma once

#include <cstdint>

class FileBinaryParameter {
 public:
  // Each read looks up `id`, rescales the record to `exponent` and stores it
  // through `out`, returning 0; any other status leaves *out untouched.
  virtual int32_t readS32(uint32_t id, int8_t exponent, int32_t* out);
  virtual int32_t readU32(uint32_t id, int8_t exponent, uint32_t* out);
  virtual int32_t readU8(uint32_t id, int8_t exponent, uint8_t* out);

 protected:
  ~FileBinaryParameter() = default;
};
