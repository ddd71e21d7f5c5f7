// A fault ride-through region: its registry entries, the choice of detection
// and calculation by the two selectors, and calculating only while detecting.
#include "frt/region.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "config/registry.h"
#include "control/model_objects.h"

namespace {

using qor::frt::Region;
using qor::frt::calculation::CalcMode;
using qor::frt::detection::DetectionMode;

// Region, its two selectors, three detections with four values each, and the
// three values of each of the three gain modes: 3 + 15 + 9 = 27.
TEST(RegionConstruction, Enters27ObjectsInDeclarationOrder) {
  const uint32_t first = ObjectRegistry::objectCount;
  Region region{2};
  ASSERT_EQ(ObjectRegistry::objectCount, first + 27);
  ObjectConfigurable* const* entry = &ObjectRegistry::objects[first];
  EXPECT_EQ(entry[0], &region);
  EXPECT_EQ(entry[1], &region.detectionSelect);
  EXPECT_EQ(entry[2], &region.calculationSelect);
  EXPECT_EQ(entry[3], &region.staticA);
  EXPECT_EQ(entry[4], &region.staticA.threshold);
  EXPECT_EQ(entry[7], &region.staticA.thresholdFallback);
  EXPECT_EQ(entry[8], &region.staticB);
  EXPECT_EQ(entry[13], &region.uacPosNorm);
  EXPECT_EQ(entry[17], &region.uacPosNorm.thresholdFallback);
  EXPECT_EQ(entry[18], &region.activeNominalBased.gain);
  EXPECT_EQ(entry[21], &region.activeBaundaryBased.gain);
  EXPECT_EQ(entry[24], &region.activeDynSupUnbalancedInjection.gain);
  EXPECT_EQ(entry[26], &region.activeDynSupUnbalancedInjection.nominalVoltage);

  EXPECT_EQ(region.detectionSelect.id, 0x87021916u);
  EXPECT_EQ(region.detectionSelect.mode, ParameterMode::Optional);
  EXPECT_EQ(region.calculationSelect.id, 0x88021916u);
  EXPECT_EQ(region.calculationSelect.mode, ParameterMode::Optional);
  EXPECT_EQ(region.staticB.regionIndex, 2);
  EXPECT_EQ(region.uacPosNorm.threshold.id, 0x8C02191Eu);
  EXPECT_EQ(region.activeDynSupUnbalancedInjection.gainNegSeq.id, 0x8502191Cu);
  EXPECT_EQ(region.detection, nullptr);
  EXPECT_EQ(region.calculation, nullptr);
}

TEST(RegionUpdate, DetectionSelectorChoosesTheDetection) {
  Region region{1};
  struct Case {
    int32_t select;
    DetectionMode* chosen;
  };
  const Case cases[] = {{0, &region.staticA},
                        {1, &region.staticB},
                        {2, &region.uacPosNorm},
                        {7, &region.staticA},
                        {-1, &region.staticA}};
  for (const Case& c : cases) {
    region.detectionSelect.value = c.select;
    EXPECT_EQ(region.update(), 0);
    EXPECT_EQ(region.detection, c.chosen) << "select " << c.select;
    EXPECT_EQ(region.calculation->detection, c.chosen) << "select " << c.select;
  }
  // The chosen detection is not updated by the region.
  EXPECT_EQ(region.staticA.direction, 0);
}

TEST(RegionUpdate, CalculationSelectorChoosesTheCalculation) {
  Region region{3};
  region.detectionSelect.value = 2;
  struct Case {
    int32_t select;
    CalcMode* chosen;
  };
  const Case cases[] = {{0, &region.passiv},
                        {1, &region.passiv},
                        {2, &region.zeroCurrent},
                        {3, &region.activeNominalBased},
                        {4, &region.activeBaundaryBased},
                        {5, &region.activeDynSupUnbalancedInjection},
                        {9, &region.passiv},
                        {-3, &region.passiv}};
  for (const Case& c : cases) {
    region.calculationSelect.value = c.select;
    region.update();
    EXPECT_EQ(region.calculation, c.chosen) << "select " << c.select;
    EXPECT_EQ(c.chosen->detection, &region.uacPosNorm) << "select " << c.select;
  }
}

// Passiv (selector 0) of a region whose static under-voltage detection holds a
// fault writes the recorded set-points; without a fault nothing is written.
TEST(RegionCalculate, CalculatesOnlyWhileItsDetectionHoldsAFault) {
  qorParameter.compensationK3 = 1;
  Region region{2};
  region.staticA.threshold.value = 90000;
  region.update();
  region.detection->update();

  int32_t active = 11, reactive = 22, negA = 33, negB = 44;
  region.calculate(1150, 0, 0, &active, &reactive, &negA, &negB);
  EXPECT_EQ(active, 11);
  EXPECT_EQ(reactive, 22);
  EXPECT_EQ(negA, 33);
  EXPECT_EQ(negB, 44);

  ASSERT_TRUE(region.detection->detect(1000, 1000, 1000, 0, 1234, -567));
  region.calculate(1150, 0, 0, &active, &reactive, &negA, &negB);
  EXPECT_EQ(active, 1234);
  EXPECT_EQ(reactive, -567);
  EXPECT_EQ(negA, 0);
  EXPECT_EQ(negB, 0);
}

// Before its first update a region has nothing chosen: it calculates nothing,
// even when one of its detections holds a fault.
TEST(RegionCalculate, NeverUpdatedRegionCalculatesNothing) {
  Region region{2};
  region.staticA.threshold.value = 90000;
  region.staticA.update();
  ASSERT_TRUE(region.staticA.detect(1000, 1000, 1000, 0, 1, 2));
  int32_t active = 11, reactive = 22, negA = 33, negB = 44;
  region.calculate(1150, 0, 0, &active, &reactive, &negA, &negB);
  EXPECT_EQ(active, 11);
  EXPECT_EQ(reactive, 22);
  EXPECT_EQ(negA, 33);
  EXPECT_EQ(negB, 44);
}

}  // namespace
