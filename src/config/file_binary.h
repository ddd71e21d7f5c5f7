// A file buffer over raw bytes.
#pragma once

#include <cstdint>

#include "config/file.h"

// A buffer of raw bytes: all of its capacity is content.
class FileBinary : public File {
 public:
  FileBinary(char* buffer, int32_t size);

  // The capacity, or 0 when it is negative.
  int32_t getLength() override;
};
