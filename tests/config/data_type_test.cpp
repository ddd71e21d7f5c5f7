// Configurable values: defaults, loading, the missing-parameter report and
// whole-value assignment.
#include "config/data_type.h"

#include <gtest/gtest.h>

#include "config/registry.h"
#include "fake_parameter_file.h"

namespace {

// The registry appends each new object at the slot numbered by the count before it, so `v` must
// sit at `objects[before]` and the count must grow by exactly one.
TEST(DataType, ConstructionSetsValueAndDefaultAndRegisters) {
  const uint32_t before = ObjectRegistry::objectCount;
  DataType<int> v{2300, 0x0102030a, -1, ParameterMode::Optional};
  EXPECT_EQ(v.value, 2300);
  EXPECT_EQ(v.defaultValue, 2300);
  EXPECT_EQ(v.id, 0x0102030au);
  EXPECT_EQ(v.exponent, -1);
  EXPECT_EQ(v.loaded, 0);
  EXPECT_EQ(v.mode, ParameterMode::Optional);
  ASSERT_EQ(ObjectRegistry::objectCount, before + 1);
  EXPECT_EQ(ObjectRegistry::objects[before], &v);

  DataType<unsigned char> flag;  // owners write the real fields later
  // `flag` is a local with no zeroed storage, so these zeros come from the default constructor
  // itself.
  EXPECT_EQ(flag.value, 0);
  EXPECT_EQ(flag.id, 0u);
  EXPECT_EQ(flag.mode, ParameterMode::Internal);
  // The value member is exactly as wide as the type argument: 1 byte for unsigned char, 4 for
  // unsigned int.
  static_assert(sizeof(flag.value) == 1 && sizeof(DataType<unsigned int>{}.value) == 4);
}

// getMissingId over mode x loaded: only a mandatory value that is not loaded reports.
TEST(DataType, MissingIdReportsOnlyUnloadedMandatoryValues) {
  struct Case {
    ParameterMode mode;
    int32_t loaded;
    uint32_t expected;
  };
  // Only the first case, Mandatory and not loaded, reports its id 0x55; every other mode and flag
  // pair gives 0.
  const Case cases[] = {
      {ParameterMode::Mandatory, 0, 0x55}, {ParameterMode::Mandatory, 1, 0},
      {ParameterMode::Optional, 0, 0},     {ParameterMode::Optional, 1, 0},
      {ParameterMode::Internal, 0, 0},
  };
  for (const Case& c : cases) {
    DataType<unsigned int> v{7, 0x55, 0, c.mode};
    // The flag is set directly, with no file, so only getMissingId's own decision is tested.
    v.loaded = c.loaded;
    EXPECT_EQ(v.getMissingId(), c.expected)
        << "mode " << static_cast<int>(c.mode) << " loaded " << c.loaded;
  }
}

TEST(DataType, LoadUsesTheTypedReadOfItsValueType) {
  FakeParameterFile file;
  // 200 fits only an unsigned byte, -5 needs a signed read, and 70000 needs more than 16 bits, so
  // each value shows its own typed read.
  file.entries = {{0x10, 200}, {0x20, -5}, {0x30, 70000}};
  DataType<unsigned char> u8{1, 0x10, 0, ParameterMode::Mandatory};
  DataType<int> s32{0, 0x20, -3, ParameterMode::Mandatory};
  DataType<unsigned int> u32{0, 0x30, -1, ParameterMode::Optional};

  EXPECT_EQ(u8.load(file), 0);
  EXPECT_EQ(s32.load(file), 0);
  EXPECT_EQ(u32.load(file), 0);

  // Each load makes one read, in load order, so `calls[i]` belongs to the i-th load.
  ASSERT_EQ(file.calls.size(), 3u);
  EXPECT_EQ(file.calls[0].read, FakeParameterFile::Read::U8);
  EXPECT_EQ(file.calls[1].read, FakeParameterFile::Read::S32);
  EXPECT_EQ(file.calls[1].exponent, -3);  // the value's own exponent is handed over
  EXPECT_EQ(file.calls[2].read, FakeParameterFile::Read::U32);
  EXPECT_EQ(file.calls[2].id, 0x30u);
  EXPECT_EQ(u8.value, 200);
  EXPECT_EQ(s32.value, -5);
  EXPECT_EQ(u32.value, 70000u);
  EXPECT_EQ(u8.loaded, 1);
  EXPECT_EQ(s32.loaded, 1);
  EXPECT_EQ(u32.loaded, 1);
}

TEST(DataType, InternalValueReadsNothing) {
  FakeParameterFile file;
  file.entries = {{0, 99}};
  // The table holds id 0, yet an Internal value asks the file nothing and keeps its constructed
  // value.
  DataType<int> v{12, 0, 0, ParameterMode::Internal};
  EXPECT_EQ(v.load(file), 0);
  EXPECT_TRUE(file.calls.empty());
  EXPECT_EQ(v.value, 12);
  EXPECT_EQ(v.loaded, 0);
}

// Loaded once stays loaded through a later failed read; reset clears it.
TEST(DataType, FailedLoadKeepsLoadedFlagAndResetRestoresDefault) {
  FakeParameterFile file;
  file.entries = {{0x77, 41}};
  DataType<int> v{3, 0x77, 0, ParameterMode::Mandatory};
  EXPECT_EQ(v.getMissingId(), 0x77u);
  ASSERT_EQ(v.load(file), 0);
  EXPECT_EQ(v.getMissingId(), 0u);

  file.entries.clear();
  // A status other than the default 8 shows that load hands back the file's status as it is.
  file.missingStatus = 6;
  EXPECT_EQ(v.load(file), 6);  // the file's status comes back unchanged
  EXPECT_EQ(v.value, 41);      // untouched by the failed read
  EXPECT_EQ(v.loaded, 1);

  v.reset();
  EXPECT_EQ(v.value, 3);
  EXPECT_EQ(v.loaded, 0);
  EXPECT_EQ(v.id, 0x77u);
  EXPECT_EQ(v.mode, ParameterMode::Mandatory);
}

TEST(DataType, WholeValueAssignmentCopiesAllFieldsAndKeepsRegistryEntry) {
  DataType<int> target{0, 0, 0, ParameterMode::Internal};
  DataType<int> source{110000, 0x00010b05, -3, ParameterMode::Mandatory};
  source.value = 95000;
  source.loaded = 1;
  const uint32_t count = ObjectRegistry::objectCount;
  // `target` registers before `source`, so with nothing else made between them it holds the slot
  // two below the count.
  const uint32_t targetIndex = count - 2;
  ASSERT_EQ(ObjectRegistry::objects[targetIndex], &target);

  // Assignment copies every field, default and mode included, but leaves each object in its own
  // registry slot.
  target = source;
  EXPECT_EQ(target.value, 95000);
  EXPECT_EQ(target.defaultValue, 110000);
  EXPECT_EQ(target.id, 0x00010b05u);
  EXPECT_EQ(target.exponent, -3);
  EXPECT_EQ(target.loaded, 1);
  EXPECT_EQ(target.mode, ParameterMode::Mandatory);
  EXPECT_EQ(ObjectRegistry::objectCount, count);
  EXPECT_EQ(ObjectRegistry::objects[targetIndex], &target);

  target.reset();
  // `reset` goes back to `defaultValue`, which the assignment took from `source`.
  EXPECT_EQ(target.value, 110000);  // the source's default
  EXPECT_EQ(target.loaded, 0);
}

}  // namespace
