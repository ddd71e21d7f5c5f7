// Feeds arbitrary bytes to the parameter-file reader as a single block (its
// chain link cleared, so the search never leaves the bytes given) and as an
// unchained record area, and asks for the ids found in the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "config/file_binary_parameter.h"
#include "config/file_binary_parameter_ary.h"

namespace {

constexpr size_t kMaxImage = 4096;
constexpr size_t kMaxQueries = 24;

uint32_t loadU32(const char* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, sizeof v);  // the fuzzer runs little-endian only
  return v;
}

// A read may answer Ok, NotOpen, BeyondCapacity or NotFound, nothing else;
// afterwards the reader holds its first block again, inside its buffer.
void check(const FileBinaryParameter& f, int32_t status, const char* home) {
  const bool known = status == 0 || status == 1 || status == 5 || status == 8;
  if (!known || f.data != home || f.position < 0 || f.position > f.capacity) __builtin_trap();
}

void ask(FileBinaryParameter& f, const char* home, uint32_t id, int8_t exponent) {
  int32_t s32 = 0;
  check(f, f.readS32(id, exponent, &s32), home);
  uint32_t u32 = 0;
  check(f, f.readU32(id ^ 0x00010000u, exponent, &u32), home);  // other instance: retry
  uint8_t u8 = 0;
  check(f, f.readU8(id, static_cast<int8_t>(-exponent), &u8), home);
  int8_t s8 = 0;
  check(f, f.readS8(id, 0, &s8), home);
  uint16_t u16 = 0;
  check(f, f.readU16(id, exponent, &u16), home);
  int16_t s16 = 0;
  check(f, f.readS16(id, exponent, &s16), home);
  int64_t s64 = 0;
  check(f, f.readS64(id, exponent, &s64), home);
  bool flag = false;
  check(f, f.readBool(id, exponent, &flag), home);
  float real = 0.0f;
  check(f, f.readFloat(id, &real), home);
}

// Ids as they lie in the image at every record position from `first` on.
void askImage(FileBinaryParameter& f, const char* bytes, size_t size, size_t first) {
  size_t queries = 0;
  for (size_t at = first; at + ParameterRecord::kSize <= size && queries < kMaxQueries;
       at += ParameterRecord::kSize, ++queries) {
    ask(f, bytes, loadU32(bytes + at), static_cast<int8_t>(bytes[at + 5] + bytes[at + 9]));
  }
  ask(f, bytes, 0x87021305u, -3);
  (void)f.getHeaderU32();
  (void)f.getHeaderU16First();
  (void)f.getHeaderU16Second();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxImage) return 0;
  // A heap block of exactly the image's size: any read past it is caught.
  std::vector<char> image(data, data + size);
  char* bytes = image.empty() ? nullptr : image.data();
  const int32_t length = static_cast<int32_t>(size);

  if (size >= 8) std::memset(bytes, 0, 8);  // next block: none
  {
    FileBinaryParameter chained(bytes, length, true);
    askImage(chained, bytes, size, ParameterBlockHeader::kSize);
  }
  if (size >= 40) {
    // The header may size the block itself when it claims no more than is there.
    const uint64_t claimed = 40u + static_cast<uint64_t>(loadU32(bytes + 16));
    if (claimed <= size) {
      FileBinaryParameter sized(bytes, -1, true);
      askImage(sized, bytes, size, ParameterBlockHeader::kSize);
    }
  }
  {
    FileBinaryParameter unchained(bytes, length, false);
    askImage(unchained, bytes, size, 0);

    FileBinaryParameterAry set(bytes, length);
    set.addFile(&unchained);
    askImage(set, bytes, size, 0);
  }

  // Rescaling over the whole exponent range, from bytes of the image.
  if (size >= 6) {
    const int32_t value = static_cast<int32_t>(loadU32(bytes + 2));
    (void)FileBinaryParameter::rescaleDecimal(value, static_cast<int8_t>(bytes[0]),
                                              static_cast<int8_t>(bytes[1]));
    (void)FileBinaryParameter::decimalToFloat(value, static_cast<int8_t>(bytes[1]));
  }
  return 0;
}
