#include "characteristics/derating_type.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "config/registry.h"

namespace {

constexpr int kOk = static_cast<int>(UpdateStatus::Ok);
constexpr int kInvalid = static_cast<int>(UpdateStatus::Invalid);

TEST(DeratingTypeTest, CompareIsMirroredBetweenTheDirections) {
  PowerReduction reduction;
  PowerIncreasing increasing;
  struct Case {
    int32_t a, b, reductionResult, increasingResult;
  } const cases[] = {
      {1, 2, -1, 1}, {2, 1, 1, -1}, {7, 7, 0, 0}, {INT32_MIN, INT32_MAX, -1, 1}, {-5, -5, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(reduction.compare(c.a, c.b), c.reductionResult) << c.a << " vs " << c.b;
    EXPECT_EQ(increasing.compare(c.a, c.b), c.increasingResult) << c.a << " vs " << c.b;
  }
}

TEST(DeratingTypeTest, BeyondStartIsStrictInTheDirectionsSense) {
  PowerReduction reduction;
  reduction.startThreshold.value = 50200;
  PowerIncreasing increasing;
  increasing.startThreshold.value = 49800;
  EXPECT_FALSE(reduction.isBeyondStart(50200));
  EXPECT_TRUE(reduction.isBeyondStart(50201));
  EXPECT_FALSE(reduction.isBeyondStart(49000));
  EXPECT_FALSE(increasing.isBeyondStart(49800));
  EXPECT_TRUE(increasing.isBeyondStart(49799));
  EXPECT_FALSE(increasing.isBeyondStart(51000));
}

TEST(DeratingTypeTest, ReleaseBandExcludesBothEdges) {
  PowerIncreasing direction;
  direction.releaseLower.value = 0;
  direction.releaseUpper.value = 50200;
  struct Case {
    int32_t x;
    bool inBand;
  } const cases[] = {{0, false}, {1, true}, {50199, true}, {50200, false}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(direction.isInReleaseBand(c.x), c.inBand) << c.x;

  // A band whose lower bound is not below the upper bound minus 1 holds nothing.
  direction.releaseLower.value = 10;
  direction.releaseUpper.value = 11;
  for (int32_t x = 8; x < 14; ++x) EXPECT_FALSE(direction.isInReleaseBand(x)) << x;
}

struct GradientCase {
  uint32_t mode;
  int32_t start, endPoint, gradient;
  int status;
  int32_t expectedGradient;
};

TEST(DeratingTypeTest, UpdateDerivesTheGradientByMode) {
  const GradientCase cases[] = {
      // Mode 0: the absolute value of the configured gradient.
      {0, 50200, 0, -40000, kOk, 40000},
      {0, 50200, 0, 40000, kOk, 40000},
      // abs(INT_MIN) does not exist in 32 bits: it saturates.
      {0, 50200, 0, INT32_MIN, kOk, INT32_MAX},
      // Mode 1: abs(10^8 / (end - start)); 10^8 / 1500 = 66666.
      {1, 50200, 51700, 0, kOk, 66666},
      // End point below the start (an increase): positive as well.
      {1, 49800, 48300, 0, kOk, 66666},
      // A difference above 10^8 truncates to 0.
      {1, 0, 100000001, 7, kOk, 0},
      // End point on the start: Invalid, gradient unchanged (still negative).
      {1, 50200, 50200, -5, kInvalid, -5},
      // A difference beyond 32 bits is taken whole: 10^8 / (2^31 - 1 + 2^31) = 0.
      {1, INT32_MIN, INT32_MAX, 9, kOk, 0},
      // Unknown mode: Invalid, nothing changes.
      {2, 50200, 0, -40000, kInvalid, -40000},
  };
  for (const GradientCase& c : cases) {
    PowerIncreasing direction;
    direction.gradientMode.value = c.mode;
    direction.startThreshold.value = c.start;
    direction.endPoint.value = c.endPoint;
    direction.gradient.value = c.gradient;
    direction.gradient.defaultValue = 123;
    EXPECT_EQ(direction.update(), c.status) << c.mode << " " << c.endPoint;
    EXPECT_EQ(direction.getGradient(), c.expectedGradient) << c.mode << " " << c.endPoint;
    EXPECT_EQ(direction.gradient.defaultValue, 123);  // only the value is written
  }
}

struct OffsetCase {
  int32_t powerOffset, base1, base2, base3, ratedPower;
  int32_t expectedOffset;
};

TEST(DeratingTypeTest, ReductionScalesItsOffsetByTheSmallestBasePower) {
  const OffsetCase cases[] = {
      // m = 2500 of 5000 W: p = 50000; (5000 x 50000 / 100000) x 10 = 25000.
      {50000, 3000, 2500, 4000, 5000, 25000},
      // All base powers 0 (the constructor values): offset 0.
      {50000, 0, 0, 0, 700, 0},
      // Smallest base power at or above the rated power: p capped at 100000,
      // the offset truncated to a multiple of 10.
      {12345, 800, 900, 701, 700, 12340},
      // Negative smallest base power: the opposite sign; m = -350 of 700 gives
      // p = -50000, (1234 x -50000 / 100000) x 10 = -6170.
      {12345, -350, 900, 900, 700, -6170},
      // ... or 0 where the truncations swallow it: m = -1 gives p = -140,
      // (5 x -140 / 100000) x 10 = 0.
      {50, -1, 0, 0, 700, 0},
      // Base powers above 214748 W: m x 10000 exceeds 32 bits, the result
      // does not wrap. m = 300000 of 600000 W gives p = 50000.
      {40000, 300000, 400000, 500000, 600000, 20000},
  };
  for (const OffsetCase& c : cases) {
    PowerReduction reduction;
    reduction.powerOffset.value = c.powerOffset;
    reduction.offsetBasePower1.value = c.base1;
    reduction.offsetBasePower2.value = c.base2;
    reduction.offsetBasePower3.value = c.base3;
    reduction.ratedPower.value = c.ratedPower;
    EXPECT_EQ(reduction.update(), kOk);
    EXPECT_EQ(reduction.getOffset(), c.expectedOffset) << c.powerOffset << " " << c.base1;
  }
}

TEST(DeratingTypeTest, ReductionOffsetIsZeroUntilUpdatedWhileTheIncreaseUsesItsOwn) {
  PowerReduction reduction;
  PowerIncreasing increasing;
  reduction.powerOffset.value = 30000;
  increasing.powerOffset.value = 30000;
  EXPECT_EQ(reduction.getOffset(), 0);
  EXPECT_EQ(increasing.getOffset(), 30000);
}

TEST(DeratingTypeTest, ReductionUpdateKeepsTheGradientStatusAndStillScales) {
  PowerReduction reduction;
  reduction.gradientMode.value = 5;  // Invalid
  reduction.powerOffset.value = 50000;
  reduction.offsetBasePower1.value = 700;
  reduction.offsetBasePower2.value = 700;
  reduction.offsetBasePower3.value = 700;
  EXPECT_EQ(reduction.update(), kInvalid);
  EXPECT_EQ(reduction.getOffset(), 50000);
}

TEST(DeratingTypeTest, ReductionWithoutRatedPowerIsInvalidAndHasNoOffset) {
  PowerReduction reduction;
  reduction.powerOffset.value = 50000;
  reduction.offsetBasePower1.value = 300;
  reduction.ratedPower.value = 0;
  reduction.scaledOffset = 777;
  EXPECT_EQ(reduction.update(), kInvalid);
  EXPECT_EQ(reduction.getOffset(), 0);
  // The gradient is still derived.
  EXPECT_EQ(reduction.gradient.value, 0);
}

TEST(DeratingTypeTest, DirectionsRegisterThemselvesThenTheirValuesInOrder) {
  const uint32_t before = ObjectRegistry::objectCount;
  PowerReduction reduction;
  ASSERT_EQ(ObjectRegistry::objectCount, before + 13);
  ObjectConfigurable* const* entries = ObjectRegistry::objects + before;
  ObjectConfigurable* const expected[] = {&reduction,
                                          &reduction.gradientMode,
                                          &reduction.referenceMode,
                                          &reduction.startThreshold,
                                          &reduction.releaseUpper,
                                          &reduction.releaseLower,
                                          &reduction.gradient,
                                          &reduction.endPoint,
                                          &reduction.powerOffset,
                                          &reduction.ratedPower,
                                          &reduction.offsetBasePower1,
                                          &reduction.offsetBasePower2,
                                          &reduction.offsetBasePower3};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(entries[i], expected[i]) << i;

  PowerIncreasing increasing;
  EXPECT_EQ(ObjectRegistry::objectCount, before + 13 + 9);
  EXPECT_EQ(ObjectRegistry::objects[before + 13], &increasing);
  EXPECT_EQ(ObjectRegistry::objects[before + 21], &increasing.powerOffset);
}

TEST(DeratingTypeTest, ReductionValuesCarryTheirIdsAndDefaults) {
  PowerReduction reduction;
  struct Row {
    const DataType<int>& value;
    int defaultValue;
    uint32_t id;
  } const rows[] = {{reduction.ratedPower, 700, 0x81001405u},
                    {reduction.offsetBasePower1, 0, 0x81021305u},
                    {reduction.offsetBasePower2, 0, 0x02021305u},
                    {reduction.offsetBasePower3, 0, 0x87021305u}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.value.value, r.defaultValue);
    EXPECT_EQ(r.value.defaultValue, r.defaultValue);
    EXPECT_EQ(r.value.id, r.id);
    EXPECT_EQ(r.value.exponent, 0);
    EXPECT_EQ(r.value.mode, ParameterMode::Mandatory);
    EXPECT_EQ(r.value.loaded, 0);
  }
  // The eight direction values start internal and zero.
  EXPECT_EQ(reduction.startThreshold.mode, ParameterMode::Internal);
  EXPECT_EQ(reduction.startThreshold.id, 0u);
  EXPECT_EQ(reduction.gradient.value, 0);
  EXPECT_EQ(reduction.scaledOffset, 0);
}

}  // namespace
