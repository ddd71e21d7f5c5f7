// Builds binary parameter images byte by byte (little-endian) for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace file_image {

struct Record {
  uint32_t id;
  uint8_t kind;
  int8_t exponent;
  int32_t value;
};

inline void putU16(std::vector<char>& bytes, size_t at, uint32_t v) {
  bytes[at] = static_cast<char>(v & 0xffu);
  bytes[at + 1] = static_cast<char>((v >> 8) & 0xffu);
}

inline void putU32(std::vector<char>& bytes, size_t at, uint32_t v) {
  putU16(bytes, at, v & 0xffffu);
  putU16(bytes, at + 2, v >> 16);
}

inline void putU64(std::vector<char>& bytes, size_t at, uint64_t v) {
  putU32(bytes, at, static_cast<uint32_t>(v));
  putU32(bytes, at + 4, static_cast<uint32_t>(v >> 32));
}

inline void appendRecord(std::vector<char>& bytes, const Record& r) {
  const size_t at = bytes.size();
  bytes.resize(at + 10);
  putU32(bytes, at, r.id);
  bytes[at + 4] = static_cast<char>(r.kind);
  bytes[at + 5] = static_cast<char>(r.exponent);
  putU32(bytes, at + 6, static_cast<uint32_t>(r.value));
}

// Records back to back, no header: an unchained image.
inline std::vector<char> recordArea(std::initializer_list<Record> records) {
  std::vector<char> bytes;
  for (const Record& r : records) appendRecord(bytes, r);
  return bytes;
}

// One block: 40-byte header (next block 0, record area length = the records'
// bytes) followed by the records.
inline std::vector<char> block(std::initializer_list<Record> records) {
  std::vector<char> bytes(40, 0);
  for (const Record& r : records) appendRecord(bytes, r);
  putU32(bytes, 16, static_cast<uint32_t>(bytes.size() - 40));
  return bytes;
}

inline void setRecordAreaLength(std::vector<char>& blockBytes, uint32_t length) {
  putU32(blockBytes, 16, length);
}

// Links `from` to `to` by the address of to's bytes.
inline void link(std::vector<char>& from, std::vector<char>& to) {
  putU64(from, 0, reinterpret_cast<uintptr_t>(to.data()));
}

inline int32_t size(const std::vector<char>& bytes) {
  return static_cast<int32_t>(bytes.size());
}

}  // namespace file_image
