// Feeds arbitrary bytes to the parameter-file reader as a chain of blocks
// inside one buffer, as an unchained record area and as a set of both, and
// asks for ids found in the image.
//
// Chains: wherever the walk from the first block meets a non-zero link field,
// the field is rewritten to the real address of an offset inside the buffer
// chosen by its own bytes, so that chained reads, links to the last bytes of
// the buffer, overlapping blocks and loops are all explored, but no link
// leaves the buffer. The buffer is a heap block of exactly the image's size:
// any read past it is caught.
//
// What the reader owes (the data model trusts only the extent it was given):
// with the whole buffer as the first block's size, every block reached lies
// inside that extent and must be read within it (status 5 where a block's
// header or records would overrun). With size -1 the first block's header
// gives the extent; a block that starts outside it is trusted memory, so the
// image is used that way only when every such block lies wholly inside the
// buffer.
//
// Input layout (FuzzReader: bytes past the end read as 0; an input of fewer
// than 2 bytes is skipped):
//   u16   image size (% (kMaxImage + 1))
//   the image's bytes; a link field of a block reached by the walk (its
//   first 8 bytes, little-endian): 0 none, else offset (value - 1) % size
// An input of at least 8 bytes also drives the decimal rescaling with the
// first six bytes after the size read again: i8 exponent from, i8 exponent
// to, i32 value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "config/file_binary_parameter.h"
#include "config/file_binary_parameter_ary.h"
#include "fuzz_reader.h"

namespace {

constexpr size_t kMaxImage = 4096;
constexpr size_t kMaxQueries = 12;
constexpr size_t kMaxHops = 300;  // beyond the reader's own chain limit (256 blocks)
constexpr size_t kLinkSize = 8;
constexpr size_t kHeaderSize = ParameterBlockHeader::kSize;
constexpr size_t kRecordSize = ParameterRecord::kSize;
// A query with instance byte 2 (bits 16 to 23), which the reader retries with
// instance 0 when the image does not hold it. The rest is arbitrary, and no
// id of the model's: the image is the input's own bytes.
constexpr uint32_t kOtherInstanceQuery = 0xa5025a5au;

uint32_t loadU32(const char* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, sizeof v);  // the fuzzer runs little-endian only
  return v;
}

uint64_t loadU64(const char* p) {
  uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether a block at `at` (header and records) lies wholly in the buffer.
bool wholeBlockInside(const char* bytes, size_t size, size_t at) {
  if (at + kHeaderSize > size) return false;
  return at + kHeaderSize + loadU32(bytes + at + 16) <= size;
}

// Rewrites the link fields along the walk from the first block into real
// addresses inside the buffer (see the file comment). A link whose target's
// own link field would overlap a field already written, or that leads outside
// the trusted extent [0, extentEnd) to a block not wholly in the buffer, ends
// the chain instead.
void linkChain(char* bytes, size_t size, size_t extentEnd) {
  std::vector<bool> visited(size, false);
  std::vector<size_t> written;
  size_t at = 0;
  for (size_t hop = 0; hop < kMaxHops; ++hop) {
    if (at + kLinkSize > size || visited[at]) return;
    visited[at] = true;
    const uint64_t raw = loadU64(bytes + at);
    if (raw == 0) return;
    const size_t target = static_cast<size_t>((raw - 1) % size);
    bool usable = target >= extentEnd ? wholeBlockInside(bytes, size, target) : true;
    for (size_t w : written) {
      if (w != target && w < target + kLinkSize && target < w + kLinkSize) usable = false;
    }
    if (at != target && at < target + kLinkSize && target < at + kLinkSize) usable = false;
    const uint64_t link = usable ? reinterpret_cast<uintptr_t>(bytes + target) : 0;
    std::memcpy(bytes + at, &link, sizeof link);
    if (!usable) return;
    written.push_back(at);
    at = target;
  }
}

// Walks the final image the way the reader does: every link must be 0 or lie
// in the buffer, and every block outside the trusted extent must lie wholly
// in it. Collects the ids of the first records of the blocks walked.
bool chainSound(const char* bytes, size_t size, size_t extentEnd, std::vector<uint32_t>* ids) {
  std::vector<bool> visited(size, false);
  size_t at = 0;
  for (size_t hop = 0; hop < kMaxHops; ++hop) {
    if (at >= size || visited[at]) return true;
    visited[at] = true;
    if (at >= extentEnd && !wholeBlockInside(bytes, size, at)) return false;
    for (size_t r = 0; r < 3; ++r) {
      const size_t record = at + kHeaderSize + kRecordSize * r;
      if (record + kRecordSize <= size && ids->size() < kMaxQueries) {
        ids->push_back(loadU32(bytes + record));
      }
    }
    if (at + kLinkSize > size) return true;  // the reader must not read this header
    const uint64_t link = loadU64(bytes + at);
    if (link == 0) return true;
    const auto base = reinterpret_cast<uintptr_t>(bytes);
    if (link < base || link >= base + size) return false;
    at = static_cast<size_t>(link - base);
  }
  return true;
}

// A read may answer Ok, NotOpen, BeyondCapacity or NotFound, nothing else;
// afterwards the reader holds its first block again, inside its buffer.
void check(const FileBinaryParameter& f, int32_t status, const char* home) {
  const bool known = status == 0 || status == 1 || status == 5 || status == 8;
  if (!known || f.data != home || f.position < 0 || f.position > f.capacity) __builtin_trap();
}

// One typed read per query, the type turning with the query's number.
void ask(FileBinaryParameter& f, const char* home, size_t n, uint32_t id, int8_t exponent) {
  switch (n % 9) {
    case 0: {
      int32_t v = 0;
      check(f, f.readS32(id, exponent, &v), home);
      break;
    }
    case 1: {
      uint32_t v = 0;
      check(f, f.readU32(id ^ 0x00010000u, exponent, &v), home);  // other instance: retry
      break;
    }
    case 2: {
      uint8_t v = 0;
      check(f, f.readU8(id, static_cast<int8_t>(-exponent), &v), home);
      break;
    }
    case 3: {
      int8_t v = 0;
      check(f, f.readS8(id, 0, &v), home);
      break;
    }
    case 4: {
      uint16_t v = 0;
      check(f, f.readU16(id, exponent, &v), home);
      break;
    }
    case 5: {
      int16_t v = 0;
      check(f, f.readS16(id, exponent, &v), home);
      break;
    }
    case 6: {
      int64_t v = 0;
      check(f, f.readS64(id, exponent, &v), home);
      break;
    }
    case 7: {
      bool v = false;
      check(f, f.readBool(id, exponent, &v), home);
      break;
    }
    default: {
      float v = 0.0f;
      check(f, f.readFloat(id, &v), home);
      break;
    }
  }
}

void askAll(FileBinaryParameter& f, const char* home, const std::vector<uint32_t>& ids) {
  size_t n = 0;
  for (uint32_t id : ids) {
    ask(f, home, n, id, static_cast<int8_t>(id >> 24));
    ++n;
  }
  ask(f, home, 0, kOtherInstanceQuery, -3);  // mostly not in the image: retry, then not found
  (void)f.getHeaderU32();
  (void)f.getHeaderU16First();
  (void)f.getHeaderU16Second();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  FuzzReader in(data, size);
  const size_t imageSize = in.u16() % (kMaxImage + 1);
  std::vector<char> raw(imageSize);
  for (char& b : raw) b = static_cast<char>(in.byte());
  const auto length = static_cast<int32_t>(imageSize);

  // Chained, the whole buffer as the first block's extent; and the same in a
  // set with the unchained reading of the raw bytes added.
  {
    std::vector<char> image(raw);
    char* bytes = image.empty() ? nullptr : image.data();
    std::vector<uint32_t> ids;
    if (bytes != nullptr) linkChain(bytes, imageSize, imageSize);
    if (bytes == nullptr || chainSound(bytes, imageSize, imageSize, &ids)) {
      FileBinaryParameter chained(bytes, length, true);
      askAll(chained, bytes, ids);

      std::vector<char> area(raw);
      char* areaBytes = area.empty() ? nullptr : area.data();
      FileBinaryParameter unchained(areaBytes, length, false);
      FileBinaryParameterAry set(bytes, length);
      set.addFile(&unchained);
      askAll(set, bytes, ids);
    }
  }

  // Chained, the first block's header giving its extent, when that extent
  // lies in the buffer.
  if (imageSize >= kHeaderSize && wholeBlockInside(raw.data(), imageSize, 0)) {
    std::vector<char> image(raw);
    char* bytes = image.data();
    const size_t extent = kHeaderSize + loadU32(bytes + 16);
    linkChain(bytes, imageSize, extent);
    std::vector<uint32_t> ids;
    // The links may have rewritten the first block's own length.
    if (wholeBlockInside(bytes, imageSize, 0) && kHeaderSize + loadU32(bytes + 16) == extent &&
        chainSound(bytes, imageSize, extent, &ids)) {
      FileBinaryParameter sized(bytes, -1, true);
      askAll(sized, bytes, ids);
    }
  }

  // Unchained: the whole buffer is one record area.
  {
    std::vector<char> area(raw);
    char* bytes = area.empty() ? nullptr : area.data();
    std::vector<uint32_t> ids;
    for (size_t at = 0; at + kRecordSize <= imageSize && ids.size() < kMaxQueries;
         at += kRecordSize) {
      ids.push_back(loadU32(bytes + at));
    }
    FileBinaryParameter unchained(bytes, length, false);
    askAll(unchained, bytes, ids);
  }

  // Rescaling over the whole exponent range, from the image's first bytes.
  if (size >= 8) {
    FuzzReader again(data + 2, size - 2);
    const auto from = static_cast<int8_t>(again.byte());
    const auto to = static_cast<int8_t>(again.byte());
    const int32_t value = again.i32();
    (void)FileBinaryParameter::rescaleDecimal(value, from, to);
    (void)FileBinaryParameter::decimalToFloat(value, to);
  }
  return 0;
}
