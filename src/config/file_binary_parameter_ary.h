// A set of up to four parameter images searched from the most recently added
// to the first, so that a later image overrides an earlier one.
#pragma once

#include <cstdint>

#include "config/file_binary_parameter.h"

class FileBinaryParameterAry : public FileBinaryParameter {
 public:
  static constexpr int32_t kMaxFiles = 4;

  int32_t fileCount;                      // entries in use, 0 to 4
  FileBinaryParameter* files[kMaxFiles];  // in the order added; not owned

  // A chained image; with memory the set holds itself as its first file.
  FileBinaryParameterAry(char* firstBlock, int32_t size);

  // Appends the file unless it is null or four are held already.
  void addFile(FileBinaryParameter* file);

  // Each asks the files from the last added to the first and returns at the
  // first success; else the status of the first file, or NotFound with no file.
  int32_t readU16(uint32_t id, int8_t exponent, uint16_t* out) override;
  int32_t readS16(uint32_t id, int8_t exponent, int16_t* out) override;
  int32_t readS32(uint32_t id, int8_t exponent, int32_t* out) override;
  int32_t readU32(uint32_t id, int8_t exponent, uint32_t* out) override;
  int32_t readU8(uint32_t id, int8_t exponent, uint8_t* out) override;
  int32_t readS8(uint32_t id, int8_t exponent, int8_t* out) override;
  int32_t readS64(uint32_t id, int8_t exponent, int64_t* out) override;
  int32_t readBool(uint32_t id, int8_t exponent, bool* out) override;
  int32_t readFloat(uint32_t id, float* out) override;

 private:
  template <class Read>
  int32_t searchFiles(Read readFrom);
};
