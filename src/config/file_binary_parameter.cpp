#include "config/file_binary_parameter.h"

namespace {
constexpr int32_t kNotFound = 8;
}

int32_t FileBinaryParameter::readS32(uint32_t, int8_t, int32_t*) { return kNotFound; }
int32_t FileBinaryParameter::readU32(uint32_t, int8_t, uint32_t*) { return kNotFound; }
int32_t FileBinaryParameter::readU8(uint32_t, int8_t, uint8_t*) { return kNotFound; }
