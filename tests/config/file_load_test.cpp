// Loading configurable values from parameter images through the registry
// walks, and reporting the mandatory values no image supplied. Each test runs
// in a process of its own with an empty registry.
#include <gtest/gtest.h>

#include <vector>

#include "config/data_type.h"
#include "config/file_binary_parameter.h"
#include "config/file_binary_parameter_ary.h"
#include "config/registry.h"
#include "file_image.h"

namespace {

using file_image::block;
using file_image::link;
using file_image::size;

constexpr int32_t kBeyond = 5, kNotFound = 8;

// A small configurable object with a configurable sub-object, like a fault
// ride-through region inside its supervisor. Ids carry instance byte 1 where a
// value exists once per region.
class Region : public ObjectConfigurable {
 public:
  DataType<int> threshold{900, 0x00010b05, -3, ParameterMode::Mandatory};  // 0.001 p.u.
  DataType<unsigned char> enabled{0, 0x0001021d, 0, ParameterMode::Mandatory};
  DataType<unsigned int> delay{100, 0x0001030d, 0, ParameterMode::Optional};  // ms
  DataType<int> internal{5, 0, 0, ParameterMode::Internal};
};

class Settings : public ObjectConfigurable {
 public:
  DataType<int> nominalVoltage{2300, 0x00000101, -1, ParameterMode::Mandatory};  // 0.1 V
  DataType<unsigned int> ratedPower{7, 0x00000202, 0, ParameterMode::Mandatory};
  Region region;
};

void expectEmptyRegistry() {
  ASSERT_EQ(ObjectRegistry::objectCount, 0u) << "this test needs a process without model globals";
}

TEST(FileLoad, LoadAllFromAChainedImageAndReportTheMissing) {
  expectEmptyRegistry();
  Settings settings;
  ASSERT_EQ(ObjectRegistry::objectCount, 8u);

  // All four mandatory values are missing before loading, in registration order.
  EXPECT_EQ(collectMissing(), 4u);
  EXPECT_EQ(missingIds[0], 0x00000101u);
  EXPECT_EQ(missingIds[1], 0x00000202u);
  EXPECT_EQ(missingIds[2], 0x00010b05u);
  EXPECT_EQ(missingIds[3], 0x0001021du);

  std::vector<char> first = block({{0x00000101, 1, 0, 231}});  // 231 V
  std::vector<char> second = block({
      {0x00000b05, 1, -1, 85},  // 8.5 for every region
      {0x0001021d, 1, 0, 1},    // region 1 only
      {0x0000030d, 1, 0, 250},  // 250 ms for every region
      {0x00000000, 1, 0, 77},   // id 0: nobody reads it
  });
  link(first, second);
  FileBinaryParameter image(first.data(), -1, true);

  // ratedPower is in no block: its NotFound is the only failure.
  EXPECT_EQ(loadAll(image), kNotFound);
  EXPECT_EQ(settings.nominalVoltage.value, 2310);  // 231 V in 0.1 V
  EXPECT_EQ(settings.ratedPower.value, 7u);
  EXPECT_EQ(settings.region.threshold.value, 8500);  // 8.5 in thousandths
  EXPECT_EQ(settings.region.enabled.value, 1);
  EXPECT_EQ(settings.region.delay.value, 250u);
  EXPECT_EQ(settings.region.internal.value, 5);
  EXPECT_EQ(settings.region.internal.loaded, 0);
  EXPECT_EQ(settings.nominalVoltage.loaded, 1);
  EXPECT_EQ(settings.ratedPower.loaded, 0);
  EXPECT_EQ(settings.region.delay.loaded, 1);

  EXPECT_EQ(collectMissing(), 1u);
  EXPECT_EQ(missingIds[0], 0x00000202u);
  EXPECT_EQ(image.data, first.data());  // back on the first block
}

// A later image in a set overrides an earlier one and supplies what it lacked.
TEST(FileLoad, LoadAllThroughASetOfImages) {
  expectEmptyRegistry();
  Settings settings;
  std::vector<char> base = block({
      {0x00000101, 1, -1, 2300},
      {0x00000b05, 1, -3, 900},
      {0x0000021d, 1, 0, 1},
  });
  std::vector<char> update = block({
      {0x00000101, 1, -1, 2400}, {0x00000202, 1, 3, 5},  // 5000 in units
  });
  FileBinaryParameter updateFile(update.data(), size(update), true);
  FileBinaryParameterAry set(base.data(), size(base));
  set.addFile(&updateFile);

  // delay (optional) is in neither image.
  EXPECT_EQ(loadAll(set), kNotFound);
  EXPECT_EQ(settings.nominalVoltage.value, 2400);
  EXPECT_EQ(settings.ratedPower.value, 5000u);
  EXPECT_EQ(settings.region.threshold.value, 900);
  EXPECT_EQ(settings.region.enabled.value, 1);
  EXPECT_EQ(collectMissing(), 0u);

  // An empty set loads nothing and marks nothing loaded.
  resetAll();
  FileBinaryParameterAry empty(nullptr, 0);
  EXPECT_EQ(loadAll(empty), kNotFound);
  EXPECT_EQ(collectMissing(), 4u);
}

TEST(FileLoad, MalformedImageLoadsNothing) {
  expectEmptyRegistry();
  Settings settings;
  std::vector<char> image = block({{0x00000101, 1, 0, 231}});
  file_image::setRecordAreaLength(image, 1000);  // claims more than the 50 bytes given
  FileBinaryParameter file(image.data(), size(image), true);
  EXPECT_EQ(loadAll(file), kBeyond);
  EXPECT_EQ(settings.nominalVoltage.value, 2300);
  EXPECT_EQ(collectMissing(), 4u);
}

}  // namespace
