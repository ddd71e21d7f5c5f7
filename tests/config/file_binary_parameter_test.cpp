// The parameter-file reader: record layout, typed reads, rescaling, the search
// through a chain of blocks and the instance retry, and malformed images.
// Images are heap blocks of exactly their size, so that the sanitizer build
// catches any read outside them.
#include "config/file_binary_parameter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "file_image.h"

namespace {

using file_image::block;
using file_image::link;
using file_image::Record;
using file_image::recordArea;
using file_image::size;

constexpr int32_t kOk = 0, kNotOpen = 1, kBeyond = 5, kNotFound = 8;

// Remembers every id that reaches the virtual readS32.
class SpyFile : public FileBinaryParameter {
 public:
  using FileBinaryParameter::FileBinaryParameter;
  int32_t readS32(uint32_t id, int8_t exponent, int32_t* out) override {
    ids.push_back(id);
    return FileBinaryParameter::readS32(id, exponent, out);
  }
  std::vector<uint32_t> ids;
};

TEST(ParameterRecord, DecodesPackedLittleEndianFields) {
  const struct {
    unsigned char bytes[10];
    uint32_t id;
    uint8_t kind;
    int8_t exponent;
    int32_t value;
  } cases[] = {
      // id 0x87021305, kind 1, exponent 0xfd = -3, value 0x00003039 = 12345
      {{0x05, 0x13, 0x02, 0x87, 0x01, 0xfd, 0x39, 0x30, 0x00, 0x00}, 0x87021305u, 1, -3, 12345},
      // value 0xffffcfc7 = -12345 in two's complement, exponent 0x7f = 127
      {{0x01, 0x00, 0x00, 0x00, 0x02, 0x7f, 0xc7, 0xcf, 0xff, 0xff}, 1u, 2, 127, -12345},
      // every byte at its top: id 0xffffffff, kind 255, exponent -1, value -1
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, 0xffffffffu, 255, -1, -1},
      // value 0x80000000 = INT32_MIN, exponent 0x80 = -128
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80}, 0u, 0, -128, INT32_MIN},
  };
  for (const auto& c : cases) {
    const ParameterRecord r = ParameterRecord::decode(reinterpret_cast<const char*>(c.bytes));
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.exponent, c.exponent);
    EXPECT_EQ(r.value, c.value);
  }
}

TEST(FileBinaryParameter, HeaderGettersReadTheFirstBlock) {
  std::vector<char> image = block({{0x10, 1, 0, 1}});
  file_image::putU32(image, 20, 0xa1b2c3d4u);
  file_image::putU16(image, 24, 0xbeefu);
  file_image::putU16(image, 26, 0x1234u);
  FileBinaryParameter f(image.data(), size(image), true);
  EXPECT_EQ(f.getHeaderU32(), 0xa1b2c3d4u);
  EXPECT_EQ(f.getHeaderU16First(), 0xbeefu);
  EXPECT_EQ(f.getHeaderU16Second(), 0x1234u);
  EXPECT_EQ(f.headerSize, 40);
  EXPECT_EQ(f.getSize(), 50);

  FileBinaryParameter unchained(image.data(), size(image), false);
  EXPECT_EQ(unchained.getHeaderU32(), 0u);
  EXPECT_EQ(unchained.getHeaderU16First(), 0u);
  EXPECT_EQ(unchained.headerSize, 0);
}

TEST(FileBinaryParameter, RescaleByPowersOfTen) {
  const struct {
    int32_t value;
    int8_t from, to;
    int32_t expected;
  } cases[] = {
      {12345, -3, -1, 123},              // 12.345 in tenths, truncated
      {-12345, -3, -1, -123},            // truncated toward zero, not down
      {5, 0, -3, 5000},                  //
      {7, -1, -1, 7},                    //
      {INT32_MIN, 0, 1, -214748364},     // -214748364.8 truncated
      {1, -128, 127, 0},                 //
      {214748364, 0, -1, 2147483640},    // the largest product that fits
      {-214748364, 0, -1, -2147483640},  //
      {214748365, 0, -1, INT32_MAX},     // 2147483650 does not fit: saturated
      {-214748365, 0, -1, INT32_MIN},    //
      {300, 0, -9, INT32_MAX},           // 3e11 saturates and stays there
      {1, 127, -128, INT32_MAX},         //
      {-1, 127, -128, INT32_MIN},        //
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileBinaryParameter::rescaleDecimal(c.value, c.from, c.to), c.expected)
        << c.value << " e" << int{c.from} << " -> e" << int{c.to};
  }
}

TEST(FileBinaryParameter, DecimalToFloatStepsInSinglePrecision) {
  const struct {
    int32_t value;
    int8_t exponent;
    float expected;
  } cases[] = {
      {25, -1, 25.0f * 0.1f},
      {1, -3, 1.0f * 0.1f * 0.1f * 0.1f},  // three products, not 0.001f
      {7, 2, 700.0f},
      {-3, 0, -3.0f},
      {16777217, 0, 16777216.0f},  // 2^24 + 1 rounds in single precision
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileBinaryParameter::decimalToFloat(c.value, c.exponent), c.expected)
        << c.value << " e" << int{c.exponent};
  }
}

// Every typed read goes through readS32 and keeps what its type holds.
TEST(FileBinaryParameter, TypedReadsStoreTheirType) {
  std::vector<char> image = block({
      {0x01, 1, 0, -3},
      {0x02, 1, 0, 300},
      {0x03, 1, 0, -5},
      {0x04, 1, 0, 70000},
      {0x05, 1, 0, -1},
      {0x06, 1, 0, 200},
      {0x07, 1, -3, 12345},
      {0x09, 1, 0, 5},
  });
  enum class Read { U8, S8, U16, S16, S32, U32, S64, Bool };
  const struct {
    Read read;
    uint32_t id;
    int8_t exponent;
    int64_t expected;
  } cases[] = {
      {Read::Bool, 0x01, 0, 1},          // -3 is non-zero
      {Read::U8, 0x02, 0, 44},           // 300 mod 256
      {Read::S64, 0x03, 0, -5},          // sign-extended
      {Read::S16, 0x04, 0, 4464},        // 70000 - 65536
      {Read::U16, 0x05, 0, 65535},       // low 16 bits of -1
      {Read::S8, 0x06, 0, -56},          // 200 - 256
      {Read::U32, 0x05, 0, 4294967295},  // all 32 bits of -1
      {Read::S32, 0x07, -1, 123},        // 12.345 in tenths
      {Read::S64, 0x07, 0, 12},          // 12.345 in units
      {Read::S32, 0x09, -3, 5000},       // 5 in thousandths
      {Read::U8, 0x09, -3, 136},         // 5000 - 19 * 256
      {Read::Bool, 0x07, 2, 0},          // 12.345 in hundreds is 0
  };
  FileBinaryParameter f(image.data(), size(image), true);
  for (const auto& c : cases) {
    int64_t got = -999;
    int32_t status = -1;
    switch (c.read) {
      case Read::U8: {
        uint8_t v = 0;
        status = f.readU8(c.id, c.exponent, &v);
        got = v;
        break;
      }
      case Read::S8: {
        int8_t v = 0;
        status = f.readS8(c.id, c.exponent, &v);
        got = v;
        break;
      }
      case Read::U16: {
        uint16_t v = 0;
        status = f.readU16(c.id, c.exponent, &v);
        got = v;
        break;
      }
      case Read::S16: {
        int16_t v = 0;
        status = f.readS16(c.id, c.exponent, &v);
        got = v;
        break;
      }
      case Read::S32: {
        int32_t v = 0;
        status = f.readS32(c.id, c.exponent, &v);
        got = v;
        break;
      }
      case Read::U32: {
        uint32_t v = 0;
        status = f.readU32(c.id, c.exponent, &v);
        got = v;
        break;
      }
      case Read::S64: {
        int64_t v = 0;
        status = f.readS64(c.id, c.exponent, &v);
        got = v;
        break;
      }
      case Read::Bool: {
        bool v = true;
        status = f.readBool(c.id, c.exponent, &v);
        got = v ? 1 : 0;
        break;
      }
    }
    EXPECT_EQ(status, kOk) << "id " << c.id;
    EXPECT_EQ(got, c.expected) << "id " << c.id;
  }

  float value = 0.0f;
  EXPECT_EQ(f.readFloat(0x07, &value), kOk);
  EXPECT_EQ(value, 12345.0f * 0.1f * 0.1f * 0.1f);
}

// Which record a search finds, in one block.
TEST(FileBinaryParameter, SearchFindsTheFirstMatchingRecordOfKindOne) {
  std::vector<char> image = block({
      {0x10, 2, 0, 111},         // kind 2: passed over
      {0x10, 1, 0, 222},         //
      {0x11, 1, 0, 1},           // first of two with the same id wins
      {0x11, 1, 0, 2},           //
      {0x87001305, 1, -3, 400},  // instance byte 0: serves every instance
      {0x87011305, 1, -3, 900},  // instance 1 has a record of its own
  });
  const struct {
    uint32_t id;
    int32_t status, value;
    std::vector<uint32_t> idsAsked;
  } cases[] = {
      {0x10, kOk, 222, {0x10}},
      {0x11, kOk, 1, {0x11}},
      {0x87021305, kOk, 400, {0x87021305, 0x87001305}},  // retry with instance byte 0
      {0x87011305, kOk, 900, {0x87011305}},              // its own record, no retry
      {0x87001305, kOk, 400, {0x87001305}},
      {0x99, kNotFound, -7, {0x99}},                    // instance byte 0: no retry
      {0x00030099, kNotFound, -7, {0x00030099, 0x99}},  // retried, still missing
  };
  for (const auto& c : cases) {
    SpyFile f(image.data(), size(image), true);
    int32_t value = -7;
    // -3 -> -1: 400 -> 4, 900 -> 9; exponent 0 records scale by 100.
    const int8_t wanted = (c.id & 0xffffu) == 0x1305u ? -1 : 0;
    const int32_t expected = (c.id & 0xffffu) == 0x1305u ? c.value / 100 : c.value;
    EXPECT_EQ(f.readS32(c.id, wanted, &value), c.status) << std::hex << c.id;
    EXPECT_EQ(value, expected) << std::hex << c.id;
    EXPECT_EQ(f.ids, c.idsAsked) << std::hex << c.id;
  }
}

TEST(FileBinaryParameter, IncompleteRecordAtTheEndOfTheAreaIsIgnored) {
  // Three records written, the area declares 25 bytes: two records and 5 bytes.
  std::vector<char> image = block({{0x31, 1, 0, 1}, {0x32, 1, 0, 2}, {0x33, 1, 0, 3}});
  file_image::setRecordAreaLength(image, 25);
  image.resize(40 + 25);
  FileBinaryParameter f(image.data(), -1, true);
  int32_t value = 0;
  EXPECT_EQ(f.readS32(0x32, 0, &value), kOk);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(f.readS32(0x33, 0, &value), kNotFound);
  EXPECT_EQ(value, 2);
}

TEST(FileBinaryParameter, UnchainedImageIsOneRecordArea) {
  std::vector<char> image = recordArea({{0x41, 1, 0, 10}, {0x00020042, 1, -1, 25}});
  FileBinaryParameter f(image.data(), size(image), false);
  EXPECT_EQ(f.getSize(), 20);
  int32_t value = 0;
  EXPECT_EQ(f.readS32(0x00020042, 0, &value), kOk);
  EXPECT_EQ(value, 2);  // 2.5 truncated
  float real = 0.0f;
  EXPECT_EQ(f.readFloat(0x00050041, &real), kOk);  // through the instance retry
  EXPECT_EQ(real, 10.0f);
  EXPECT_EQ(f.readS32(0x43, 0, &value), kNotFound);
  EXPECT_EQ(f.readFloat(0x43, &real), kNotFound);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(real, 10.0f);
}

TEST(FileBinaryParameter, WithoutMemoryEveryReadIsNotOpen) {
  FileBinaryParameter f(nullptr, 100, true);
  EXPECT_EQ(f.state, 0);
  EXPECT_EQ(f.headerSize, 0);
  int32_t s32 = 5;
  uint8_t u8 = 6;
  bool flag = true;
  float real = 1.5f;
  EXPECT_EQ(f.readS32(0x01, 0, &s32), kNotOpen);
  EXPECT_EQ(f.readU8(0x00010001, 0, &u8), kNotOpen);  // no retry after NotOpen
  EXPECT_EQ(f.readBool(0x01, 0, &flag), kNotOpen);
  EXPECT_EQ(f.readFloat(0x01, &real), kNotOpen);
  EXPECT_EQ(s32, 5);
  EXPECT_EQ(u8, 6);
  EXPECT_TRUE(flag);
  EXPECT_EQ(real, 1.5f);
  EXPECT_EQ(f.getHeaderU32(), 0u);
}

TEST(FileBinaryParameter, TwoChainedBlocksAreSearchedInChainOrder) {
  std::vector<char> first = block({{0x20, 1, 0, 1}});
  std::vector<char> second = block({{0x21, 1, -1, 25}, {0x20, 1, 0, 99}});
  link(first, second);
  FileBinaryParameter f(first.data(), -1, true);
  EXPECT_EQ(f.getSize(), 50);  // 40 + 10 from the first header

  for (int pass = 0; pass < 2; ++pass) {  // every search walks the chain anew
    int32_t value = 0;
    EXPECT_EQ(f.readS32(0x21, -1, &value), kOk) << pass;
    EXPECT_EQ(value, 25);
    // Back on the first block, reopened from its header at position 0.
    EXPECT_EQ(f.data, first.data());
    EXPECT_EQ(f.header, first.data());
    EXPECT_EQ(f.getPosition(), 0);
    EXPECT_EQ(f.getSize(), 50);
  }

  int32_t value = 0;
  EXPECT_EQ(f.readS32(0x20, 0, &value), kOk);
  EXPECT_EQ(value, 1);             // the first block comes first
  EXPECT_EQ(f.getPosition(), 50);  // ended in the first block: stays where it stopped
  EXPECT_EQ(f.readS32(0x22, 0, &value), kNotFound);
  EXPECT_EQ(f.data, first.data());
}

// A later block without records has capacity 40: the seek to its first record
// fails and ends the search; no later block is searched and no retry follows.
TEST(FileBinaryParameter, EmptyLaterBlockEndsTheSearch) {
  std::vector<char> first = block({{0x20, 1, 0, 1}});
  std::vector<char> empty = block({});
  std::vector<char> third = block({{0x22, 1, 0, 3}});
  link(first, empty);
  link(empty, third);
  SpyFile f(first.data(), size(first), true);
  int32_t value = -1;
  EXPECT_EQ(f.readS32(0x22, 0, &value), kBeyond);
  EXPECT_EQ(f.readS32(0x00040022, 0, &value), kBeyond);
  EXPECT_EQ(f.ids, (std::vector<uint32_t>{0x22, 0x00040022}));
  EXPECT_EQ(value, -1);
  EXPECT_EQ(f.readS32(0x20, 0, &value), kOk);
  EXPECT_EQ(value, 1);
}

// Images that break the format end the search with BeyondCapacity; nothing is
// read outside the blocks and nothing loops.
TEST(FileBinaryParameter, MalformedFirstBlocksAreRefused) {
  std::vector<char> small(30, 0);  // smaller than its own header
  file_image::appendRecord(small, {0x50, 1, 0, 5});
  small.resize(30);

  // A first block without records whose header bytes 10 to 19 look like a
  // record of id 0x50: reading from the start would take the header for records.
  std::vector<char> headerOnly = block({});
  file_image::putU32(headerOnly, 10, 0x50);
  headerOnly[14] = 1;

  std::vector<char> tooLong = block({{0x50, 1, 0, 5}, {0x51, 1, 0, 6}});
  file_image::setRecordAreaLength(tooLong, 100);  // 40 + 100 > 60

  std::vector<char> overflowing = block({{0x50, 1, 0, 5}});
  file_image::setRecordAreaLength(overflowing, 0xffffffffu);  // 40 + length leaves 32 bits

  const struct {
    const char* name;
    std::vector<char>* image;
    int32_t size;
  } cases[] = {
      {"smaller than header", &small, 30},
      {"header only", &headerOnly, 40},
      {"header only, size from header", &headerOnly, -1},
      {"area beyond block", &tooLong, 60},
      {"area overflows", &overflowing, 50},
      {"area overflows, size from header", &overflowing, -1},
  };
  for (const auto& c : cases) {
    FileBinaryParameter f(c.image->data(), c.size, true);
    int32_t value = -1;
    EXPECT_EQ(f.readS32(0x50, 0, &value), kBeyond) << c.name;
    EXPECT_EQ(f.readS32(0x00010050, 0, &value), kBeyond) << c.name;
    EXPECT_EQ(value, -1) << c.name;
  }
  FileBinaryParameter f(small.data(), 30, true);
  EXPECT_EQ(f.getHeaderU32(), 0u);  // no header inside the buffer
}

// Two blocks in one buffer of known size: the first block links to the second
// by its address inside the buffer. The buffer is followed by bytes the reader
// was not given (`beyond`), laid out so that a reader which let the second
// block's header decide its size would find the wanted record there.
class ChainInOneBuffer : public ::testing::Test {
 protected:
  static constexpr uint32_t kWanted = 0x00030090;  // instance byte 3: a retry would ask 0x90

  std::vector<char> memory;
  int32_t extent = 0;  // bytes handed to the reader

  // secondAt: offset of the second block; second: its bytes as far as they
  // lie inside the extent, then `beyond` behind the extent.
  void build(size_t secondAt, const std::vector<char>& second, const std::vector<char>& beyond) {
    memory = block({{0x80, 1, 0, 8}});
    memory.resize(secondAt, 0);
    memory.insert(memory.end(), second.begin(), second.end());
    extent = size(memory);
    memory.insert(memory.end(), beyond.begin(), beyond.end());
    file_image::putU64(memory, 0, reinterpret_cast<uintptr_t>(memory.data() + secondAt));
  }

  // Searches kWanted and returns the status; the spy records the ids asked.
  int32_t search(int32_t* value, std::vector<uint32_t>* idsAsked) {
    SpyFile f(memory.data(), extent, true);
    const int32_t status = f.readS32(kWanted, 0, value);
    *idsAsked = f.ids;
    EXPECT_EQ(f.data, memory.data());  // back on the first block
    return status;
  }
};

// The second block ends exactly at the end of the extent: it is searched.
TEST_F(ChainInOneBuffer, BlockInsideTheExtentIsSearched) {
  build(60, block({{0x81, 1, 0, 1}, {kWanted, 1, 0, 9}}), {});
  ASSERT_EQ(extent, 60 + 40 + 20);
  int32_t value = -1;
  std::vector<uint32_t> ids;
  EXPECT_EQ(search(&value, &ids), kOk);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(ids, (std::vector<uint32_t>{kWanted}));

  // A later block without records still ends the search at its first record.
  build(60, block({}), {});
  EXPECT_EQ(search(&value, &ids), kBeyond);
  EXPECT_EQ(value, 9);
}

// Blocks whose header or records would reach past the extent end the search
// with BeyondCapacity, without the instance retry; nothing past the extent is
// read, even where the bytes there would form a valid block.
TEST_F(ChainInOneBuffer, BlockCrossingTheEndOfTheExtentIsRefused) {
  // A block of one record that holds kWanted: header 40 bytes, record 10.
  const std::vector<char> whole = block({{kWanted, 1, 0, 9}});
  const struct {
    const char* name;
    size_t inside;  // bytes of `whole` inside the extent; the rest lie beyond it
  } cases[] = {
      {"one header byte inside", 1},            // room 1 < 40
      {"header crosses the end", 20},           // its record area length (16..19) inside
      {"header ends at the end", 40},           // 40 + 10 > room 40
      {"record crosses the end", 45},           //
      {"last record byte beyond the end", 49},  //
  };
  for (const auto& c : cases) {
    const std::vector<char> inside(whole.begin(),
                                   whole.begin() + static_cast<std::ptrdiff_t>(c.inside));
    const std::vector<char> beyond(whole.begin() + static_cast<std::ptrdiff_t>(c.inside),
                                   whole.end());
    build(60, inside, beyond);
    int32_t value = -1;
    std::vector<uint32_t> ids;
    EXPECT_EQ(search(&value, &ids), kBeyond) << c.name;
    EXPECT_EQ(value, -1) << c.name;
    EXPECT_EQ(ids, (std::vector<uint32_t>{kWanted})) << c.name;
  }
}

// Size -1: the first block's header declares how much memory is its own, and a
// link into that memory is bounded by it just as by a size given at
// construction.
TEST_F(ChainInOneBuffer, HeaderDeclaredExtentBoundsTheLinkToo) {
  const std::vector<char> whole = block({{kWanted, 1, 0, 9}});
  for (const size_t inside : {size_t{1}, size_t{20}, size_t{40}}) {  // the record lies beyond
    const std::vector<char> in(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(inside));
    const std::vector<char> beyond(whole.begin() + static_cast<std::ptrdiff_t>(inside),
                                   whole.end());
    build(60, in, beyond);
    file_image::setRecordAreaLength(memory, static_cast<uint32_t>(extent - 40));
    SpyFile f(memory.data(), -1, true);
    int32_t value = -1;
    EXPECT_EQ(f.readS32(kWanted, 0, &value), kBeyond) << inside;
    EXPECT_EQ(value, -1) << inside;
  }
}

TEST(FileBinaryParameter, ChainsThatLoopAreCutOff) {
  std::vector<char> self = block({{0x60, 1, 0, 6}});
  link(self, self);
  std::vector<char> a = block({{0x61, 1, 0, 1}});
  std::vector<char> b = block({{0x62, 1, 0, 2}});
  link(a, b);
  link(b, a);
  const struct {
    const char* name;
    std::vector<char>* image;
    uint32_t id;
    int32_t status, value;
  } cases[] = {
      {"self link, present", &self, 0x60, kOk, 6},
      {"self link, missing", &self, 0x6f, kBeyond, -1},
      {"two-block loop, second", &a, 0x62, kOk, 2},
      {"two-block loop, missing", &a, 0x6f, kBeyond, -1},
  };
  for (const auto& c : cases) {
    FileBinaryParameter f(c.image->data(), -1, true);
    int32_t value = -1;
    EXPECT_EQ(f.readS32(c.id, 0, &value), c.status) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    EXPECT_EQ(f.data, c.image->data()) << c.name;
  }
}

TEST(FileBinaryParameter, ChainLengthIsBounded) {
  const uint32_t bound = FileBinaryParameter::kMaxChainBlocks;
  ASSERT_EQ(bound, 256u);
  for (const uint32_t blocks : {bound, bound + 1}) {
    std::vector<std::vector<char>> chain(blocks, block({{0x70, 1, 0, 0}}));
    file_image::putU32(chain.back(), 40, 0x71);  // only the last block holds 0x71
    for (uint32_t i = 0; i + 1 < blocks; ++i) link(chain[i], chain[i + 1]);
    FileBinaryParameter f(chain[0].data(), -1, true);
    int32_t value = -1;
    EXPECT_EQ(f.readS32(0x71, 0, &value), blocks == bound ? kOk : kBeyond) << blocks;
    EXPECT_EQ(value, blocks == bound ? 0 : -1) << blocks;
  }
}

}  // namespace
