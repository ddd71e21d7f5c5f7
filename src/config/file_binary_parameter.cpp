#include "config/file_binary_parameter.h"

#include <cstdint>

namespace {

constexpr int32_t kOpen = 1;
constexpr uint32_t kInstanceByte = 0x00ff0000u;  // bits 16 to 23 of a parameter id

uint32_t loadU8(const char* p) {
  return static_cast<uint8_t>(*p);
}

uint32_t loadU16(const char* p) {
  return loadU8(p) | (loadU8(p + 1) << 8);
}

uint32_t loadU32(const char* p) {
  return loadU16(p) | (loadU16(p + 2) << 16);
}

uint64_t loadU64(const char* p) {
  return static_cast<uint64_t>(loadU32(p)) | (static_cast<uint64_t>(loadU32(p + 4)) << 32);
}

}  // namespace

ParameterBlockHeader ParameterBlockHeader::decode(const char* bytes) {
  ParameterBlockHeader h{};
  h.nextBlock = loadU64(bytes);
  h.recordAreaLength = loadU32(bytes + 16);
  h.headerU32 = loadU32(bytes + 20);
  h.headerU16First = static_cast<uint16_t>(loadU16(bytes + 24));
  h.headerU16Second = static_cast<uint16_t>(loadU16(bytes + 26));
  return h;
}

ParameterRecord ParameterRecord::decode(const char* bytes) {
  ParameterRecord r{};
  r.id = loadU32(bytes);
  r.kind = static_cast<uint8_t>(loadU8(bytes + 4));
  r.exponent = static_cast<int8_t>(loadU8(bytes + 5));  // two's complement byte
  r.value = static_cast<int32_t>(loadU32(bytes + 6));   // two's complement word
  return r;
}

FileBinaryParameter::FileBinaryParameter(char* firstBlock, int32_t size, bool chained)
    : FileBinary(firstBlock, size),
      home(firstBlock),
      header(nullptr),
      headerSize(0),
      homeExtent(size) {
  if (firstBlock != nullptr && chained) {
    header = firstBlock;
    headerSize = ParameterBlockHeader::kSize;
  }
  File::open();
  // Size -1: the first block's header declared its size, and that much memory
  // is taken as the first block's, so links into it are bounded as well.
  if (homeExtent < 0 && capacity >= 0) homeExtent = capacity;
}

bool FileBinaryParameter::headerInside() const {
  // A negative capacity (size -1, before opening) leaves the size to the header.
  return header != nullptr && (capacity < 0 || capacity >= ParameterBlockHeader::kSize);
}

int32_t FileBinaryParameter::getLength() {
  if (headerSize == 0) return FileBinary::getLength();
  header = data;
  if (!headerInside()) return 0;
  const uint64_t blockSize = static_cast<uint64_t>(ParameterBlockHeader::kSize) +
                             ParameterBlockHeader::decode(header).recordAreaLength;
  if (blockSize > static_cast<uint64_t>(INT32_MAX)) return 0;  // cannot be held: no content
  return static_cast<int32_t>(blockSize);
}

// Positions on the first record of the block held at the moment and checks
// that the block's declared records lie inside its buffer.
int32_t FileBinaryParameter::startBlock() {
  const int32_t status = seek(headerSize);
  if (status != toStatus(FileStatus::Ok) || headerSize == 0) return status;
  if (!headerInside()) return toStatus(FileStatus::BeyondCapacity);
  const uint64_t blockSize = static_cast<uint64_t>(ParameterBlockHeader::kSize) +
                             ParameterBlockHeader::decode(header).recordAreaLength;
  if (blockSize > static_cast<uint64_t>(capacity)) return toStatus(FileStatus::BeyondCapacity);
  return toStatus(FileStatus::Ok);
}

// A link into the first block's known extent must keep the block it points
// at (header and record area) inside that extent; a link elsewhere is the
// caller's memory and taken as it is. Addresses are compared as integers, so
// no pointer is formed outside the extent.
bool FileBinaryParameter::linkFitsHomeExtent(uint64_t next) const {
  if (homeExtent < 0) return true;  // no buffer: no extent known
  const uint64_t start = reinterpret_cast<uintptr_t>(home);
  if (next < start || next - start >= static_cast<uint64_t>(homeExtent)) return true;
  const uint64_t room = static_cast<uint64_t>(homeExtent) - (next - start);
  if (room < static_cast<uint64_t>(ParameterBlockHeader::kSize)) return false;
  const char* block = home + (next - start);
  const uint64_t blockSize = static_cast<uint64_t>(ParameterBlockHeader::kSize) +
                             ParameterBlockHeader::decode(block).recordAreaLength;
  return blockSize <= room;
}

int32_t FileBinaryParameter::enterNextBlock(uint32_t* blocksEntered) {
  if (headerSize == 0) return toStatus(FileStatus::NotFound);  // one record area only
  const uint64_t next = ParameterBlockHeader::decode(header).nextBlock;
  if (next == 0) return toStatus(FileStatus::NotFound);
  char* block = reinterpret_cast<char*>(static_cast<uintptr_t>(next));
  // A block that links to itself, or a chain longer than any image holds,
  // would keep the search walking forever.
  if (block == data || *blocksEntered >= kMaxChainBlocks) {
    return toStatus(FileStatus::BeyondCapacity);
  }
  if (!linkFitsHomeExtent(next)) return toStatus(FileStatus::BeyondCapacity);
  ++*blocksEntered;
  const int32_t status = attach(block, -1);
  if (status != toStatus(FileStatus::Ok)) return status;
  return startBlock();
}

// Walks the records from the first record of the block held at the moment
// along the chain; always ends attached to the first block again.
int32_t FileBinaryParameter::search(uint32_t id, ParameterRecord* found) {
  if (state != kOpen) return toStatus(FileStatus::NotOpen);
  int32_t status = startBlock();
  uint32_t blocksEntered = 1;
  while (status == toStatus(FileStatus::Ok)) {
    char bytes[ParameterRecord::kSize];
    status = read(bytes, ParameterRecord::kSize);
    if (status == toStatus(FileStatus::Ok)) {
      const ParameterRecord record = ParameterRecord::decode(bytes);
      if (record.id == id && record.kind == ParameterRecord::kMatchedKind) {
        *found = record;
        break;
      }
    } else if (status == toStatus(FileStatus::EndOfData)) {
      status = enterNextBlock(&blocksEntered);
    }
  }
  return status | attach(home, -1);
}

int32_t FileBinaryParameter::readS32(uint32_t id, int8_t exponent, int32_t* out) {
  ParameterRecord record{};
  const int32_t status = search(id, &record);
  if (status == toStatus(FileStatus::Ok)) {
    *out = rescaleDecimal(record.value, record.exponent, exponent);
    return status;
  }
  // One record with instance byte 0 serves every instance of the value.
  if (status == toStatus(FileStatus::NotFound) && (id & kInstanceByte) != 0) {
    return readS32(id & ~kInstanceByte, exponent, out);
  }
  return status;
}

int32_t FileBinaryParameter::readFloat(uint32_t id, float* out) {
  ParameterRecord record{};
  const int32_t status = search(id, &record);
  if (status == toStatus(FileStatus::Ok)) {
    *out = decimalToFloat(record.value, record.exponent);
    return status;
  }
  if (status == toStatus(FileStatus::NotFound) && (id & kInstanceByte) != 0) {
    return readFloat(id & ~kInstanceByte, out);
  }
  return status;
}

int32_t FileBinaryParameter::readU16(uint32_t id, int8_t exponent, uint16_t* out) {
  int32_t value = 0;
  const int32_t status = readS32(id, exponent, &value);
  if (status == toStatus(FileStatus::Ok)) *out = static_cast<uint16_t>(value);
  return status;
}

int32_t FileBinaryParameter::readS16(uint32_t id, int8_t exponent, int16_t* out) {
  int32_t value = 0;
  const int32_t status = readS32(id, exponent, &value);
  if (status == toStatus(FileStatus::Ok)) *out = static_cast<int16_t>(value);  // low 16 bits
  return status;
}

int32_t FileBinaryParameter::readU32(uint32_t id, int8_t exponent, uint32_t* out) {
  int32_t value = 0;
  const int32_t status = readS32(id, exponent, &value);
  if (status == toStatus(FileStatus::Ok)) *out = static_cast<uint32_t>(value);
  return status;
}

int32_t FileBinaryParameter::readU8(uint32_t id, int8_t exponent, uint8_t* out) {
  int32_t value = 0;
  const int32_t status = readS32(id, exponent, &value);
  if (status == toStatus(FileStatus::Ok)) *out = static_cast<uint8_t>(value);
  return status;
}

int32_t FileBinaryParameter::readS8(uint32_t id, int8_t exponent, int8_t* out) {
  int32_t value = 0;
  const int32_t status = readS32(id, exponent, &value);
  if (status == toStatus(FileStatus::Ok)) *out = static_cast<int8_t>(value);  // low 8 bits
  return status;
}

int32_t FileBinaryParameter::readS64(uint32_t id, int8_t exponent, int64_t* out) {
  int32_t value = 0;
  const int32_t status = readS32(id, exponent, &value);
  if (status == toStatus(FileStatus::Ok)) *out = value;
  return status;
}

int32_t FileBinaryParameter::readBool(uint32_t id, int8_t exponent, bool* out) {
  int32_t value = 0;
  const int32_t status = readS32(id, exponent, &value);
  if (status == toStatus(FileStatus::Ok)) *out = (value != 0);
  return status;
}

uint32_t FileBinaryParameter::getHeaderU32() {
  return headerInside() ? ParameterBlockHeader::decode(header).headerU32 : 0u;
}

uint32_t FileBinaryParameter::getHeaderU16First() {
  return headerInside() ? ParameterBlockHeader::decode(header).headerU16First : 0u;
}

uint32_t FileBinaryParameter::getHeaderU16Second() {
  return headerInside() ? ParameterBlockHeader::decode(header).headerU16Second : 0u;
}

int32_t FileBinaryParameter::rescaleDecimal(int32_t value, int8_t fromExponent, int8_t toExponent) {
  int32_t e = fromExponent;
  while (e < toExponent) {
    value /= 10;  // truncates toward zero
    ++e;
  }
  while (e > toExponent) {
    if (value > INT32_MAX / 10) {
      value = INT32_MAX;
    } else if (value < INT32_MIN / 10) {
      value = INT32_MIN;
    } else {
      value *= 10;
    }
    --e;
  }
  return value;
}

float FileBinaryParameter::decimalToFloat(int32_t value, int8_t exponent) {
  float result = static_cast<float>(value);
  for (int32_t e = exponent; e < 0; ++e) result = result * 0.1f;
  for (int32_t e = exponent; e > 0; --e) result = result * 10.0f;
  return result;
}
