// The set of up to four parameter images, searched newest first.
#include "config/file_binary_parameter_ary.h"

#include <gtest/gtest.h>

#include <vector>

#include "file_image.h"

namespace {

using file_image::block;
using file_image::size;

constexpr int32_t kOk = 0, kNotOpen = 1, kNotFound = 8;

// The set's own image S, then A, B and C added in this order.
class FourImages : public ::testing::Test {
 protected:
  std::vector<char> s = block({
      {0x100, 1, 0, 1},
      {0x101, 1, 0, 1},
      {0x102, 1, 0, 1},
      {0x104, 1, 0, 8},
  });
  std::vector<char> a = block({
      {0x100, 1, 0, 2},
      {0x101, 1, 0, 2},
      {0x00020103, 1, 0, 5},
      {0x00020104, 1, 0, 7},
  });
  std::vector<char> b = block({{0x100, 1, 0, 3}});
  std::vector<char> c = block({{0x100, 1, 0, 4}, {0x103, 1, -1, 65}});
  FileBinaryParameter fileA{a.data(), size(a), true};
  FileBinaryParameter fileB{b.data(), size(b), true};
  FileBinaryParameter fileC{c.data(), size(c), true};
  FileBinaryParameterAry set{s.data(), size(s)};

  void SetUp() override {
    set.addFile(&fileA);
    set.addFile(&fileB);
    set.addFile(&fileC);
  }
};

// Per file, newest first: the exact id, then the id with instance byte 0.
TEST_F(FourImages, NewestFileWins) {
  ASSERT_EQ(set.fileCount, 4);
  EXPECT_EQ(set.files[0], &set);
  const struct {
    uint32_t id;
    int32_t status, value;
  } cases[] = {
      {0x100, kOk, 4},         // in all four: C
      {0x101, kOk, 2},         // in S and A: A
      {0x102, kOk, 1},         // only in S
      {0x00020103, kOk, 6},    // exact in A, instance 0 in C (6.5): C comes first
      {0x00020104, kOk, 7},    // exact in A, instance 0 in S: A comes first
      {0x105, kNotFound, -1},  // nowhere: the status of S
  };
  for (const auto& k : cases) {
    int32_t value = -1;
    EXPECT_EQ(set.readS32(k.id, 0, &value), k.status) << std::hex << k.id;
    EXPECT_EQ(value, k.value) << std::hex << k.id;

    int64_t wide = -1;  // the other typed reads search the set alike
    EXPECT_EQ(set.readS64(k.id, 0, &wide), k.status) << std::hex << k.id;
    EXPECT_EQ(wide, k.value) << std::hex << k.id;
  }
  float real = 0.0f;
  EXPECT_EQ(set.readFloat(0x00020103, &real), kOk);
  EXPECT_EQ(real, 65.0f * 0.1f);
  uint8_t u8 = 0;
  EXPECT_EQ(set.readU8(0x100, 0, &u8), kOk);
  EXPECT_EQ(u8, 4);
}

TEST_F(FourImages, AddFileIgnoresAFifthAndNull) {
  std::vector<char> e = block({{0x100, 1, 0, 5}});
  FileBinaryParameter fileE{e.data(), size(e), true};
  set.addFile(&fileE);
  set.addFile(nullptr);
  EXPECT_EQ(set.fileCount, 4);
  int32_t value = 0;
  EXPECT_EQ(set.readS32(0x100, 0, &value), kOk);
  EXPECT_EQ(value, 4);  // C is still the newest
}

// A set built without memory does not hold itself; with no file it has found
// nothing, so a value loaded through it is not marked loaded.
TEST(FileBinaryParameterAry, SetWithoutFilesReportsNotFound) {
  FileBinaryParameterAry set{nullptr, 0};
  EXPECT_EQ(set.fileCount, 0);
  int32_t value = -1;
  float real = -1.0f;
  bool flag = true;
  EXPECT_EQ(set.readS32(0x100, 0, &value), kNotFound);
  EXPECT_EQ(set.readFloat(0x100, &real), kNotFound);
  EXPECT_EQ(set.readBool(0x100, 0, &flag), kNotFound);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(real, -1.0f);
  EXPECT_TRUE(flag);

  // When every file fails, the status is that of the first file added.
  FileBinaryParameter closed{nullptr, 0, true};
  std::vector<char> image = block({{0x100, 1, 0, 3}});
  FileBinaryParameter open{image.data(), size(image), true};
  set.addFile(&closed);
  set.addFile(&open);
  EXPECT_EQ(set.readS32(0x101, 0, &value), kNotOpen);
  EXPECT_EQ(set.readS32(0x100, 0, &value), kOk);
  EXPECT_EQ(value, 3);
}

}  // namespace
