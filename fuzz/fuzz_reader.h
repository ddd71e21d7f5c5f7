// Reads a fuzz input front to back, the one reader of every fuzz target:
// little-endian integers and raw doubles. Bytes past the end read as 0, so
// every input, however short, decodes to something; a target's ordinary
// choices are those that zero bytes select.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzReader {
 public:
  FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t u16() {
    const uint16_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
  }
  uint32_t u32() {
    const uint32_t low = u16();
    return low | (static_cast<uint32_t>(u16()) << 16);
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  // The next 8 bytes as the bytes of a double (any NaN, infinity or
  // subnormal included).
  double rawDouble() {
    uint8_t raw[8];
    for (uint8_t& b : raw) b = byte();
    double d;
    std::memcpy(&d, raw, sizeof d);
    return d;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};
