// A parameter file that answers from a small table and records what was asked.
#pragma once

#include <cstdint>
#include <vector>

#include "config/file_binary_parameter.h"

class FakeParameterFile : public FileBinaryParameter {
 public:
  struct Entry {
    uint32_t id;
    int32_t value;
  };
  enum class Read { U8, S32, U32 };
  struct Call {
    Read read;
    uint32_t id;
    int8_t exponent;
  };

  // No image behind it: every read is answered from the table.
  FakeParameterFile() : FileBinaryParameter(nullptr, 0, false) {}

  std::vector<Entry> entries;
  std::vector<Call> calls;
  int32_t missingStatus = 8;  // status answered for an id the table lacks

  int32_t readS32(uint32_t id, int8_t exponent, int32_t* out) override {
    return answer(Read::S32, id, exponent, out);
  }
  int32_t readU32(uint32_t id, int8_t exponent, uint32_t* out) override {
    return answer(Read::U32, id, exponent, out);
  }
  int32_t readU8(uint32_t id, int8_t exponent, uint8_t* out) override {
    return answer(Read::U8, id, exponent, out);
  }

 private:
  template <class T>
  int32_t answer(Read read, uint32_t id, int8_t exponent, T* out) {
    calls.push_back({read, id, exponent});
    for (const Entry& e : entries) {
      if (e.id == id) {
        *out = static_cast<T>(e.value);
        return 0;
      }
    }
    return missingStatus;
  }
};
