// Drives the file buffer's reads, seeks and text operations with arbitrary
// operation scripts and checks that the buffer's bookkeeping stays inside it.
//
// Script: byte 0 the capacity (0 to 63), byte 1 bit 0 = clear the buffer
// first; the buffer then starts with the next `capacity` bytes; the rest are
// operations, each a code byte and its operands.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/file_binary.h"
#include "fuzz_reader.h"

namespace {

// Up to 15 characters, ended early by a zero byte.
std::string readText(FuzzReader& in) {
  const size_t n = in.byte() % 16u;
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    const char c = static_cast<char>(in.byte());
    if (c == '\0') break;
    s.push_back(c);
  }
  return s;
}

void check(const File& f) {
  if (f.position < 0 || f.position > f.capacity || f.length < 0 || f.length > f.capacity) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReader script(data, size);
  const size_t capacity = script.byte() % 64u;
  const bool clearFirst = (script.byte() & 1u) != 0;
  // Heap blocks of exactly their capacity: any access past them is caught.
  std::vector<char> buffer(capacity), other(capacity / 2 + 1);
  for (char& c : buffer) c = static_cast<char>(script.byte());
  FileBinary file(buffer.empty() ? nullptr : buffer.data(), static_cast<int32_t>(capacity));
  file.open();
  if (clearFirst) file.clear();

  char sink[64];
  while (!script.empty()) {
    switch (script.byte() % 11u) {
      case 0:
        file.appendText(readText(script).c_str());
        break;
      case 1:
        file.insertText(readText(script).c_str());
        break;
      case 2:
        file.eraseText(script.byte() % 8u);
        break;
      case 3:
        file.eraseText(script.u32());
        break;
      case 4:
        file.seek(static_cast<int8_t>(script.byte()));
        break;
      case 5:
        file.seek(static_cast<int32_t>(script.u32()));
        break;
      case 6:
        file.read(sink, script.byte() % sizeof sink);
        break;
      case 7:
        file.rewind();
        break;
      case 8:
        file.clear();
        break;
      case 9:
        if (file.state == 1) {
          file.close();
        } else {
          file.open();
        }
        break;
      case 10: {
        const uint8_t which = script.byte() % 3u;
        if (which == 0)
          file.attach(buffer.empty() ? nullptr : buffer.data(), static_cast<int32_t>(capacity));
        if (which == 1) file.attach(other.data(), static_cast<int32_t>(other.size()));
        if (which == 2) file.attach(other.data(), -1);
        break;
      }
    }
    check(file);
  }
  return 0;
}
