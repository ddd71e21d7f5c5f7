// The registry of the whole model as the static initialisers leave it, and the
// registry walks over the real model objects.
#include <gtest/gtest.h>

#include <cstdint>

#include "config/registry.h"
#include "control/control_state.h"
#include "control/model_objects.h"

namespace {

// True when every registry entry from `first` to `last` lies inside `owner`:
// an object's values and sub-objects enter right behind it.
template <class T>
bool entriesLieInside(const T& owner, uint32_t first, uint32_t last) {
  const auto* begin = reinterpret_cast<const unsigned char*>(&owner);
  const auto* end = begin + sizeof(T);
  for (uint32_t i = first; i <= last; ++i) {
    const auto* entry = reinterpret_cast<const unsigned char*>(ObjectRegistry::objects[i]);
    if (entry < begin || entry >= end) return false;
  }
  return true;
}

TEST(ModelRegistry, StaticInitialisationFillsTheRegistryInConstructionOrder) {
  EXPECT_EQ(ObjectRegistry::objectCount, 262u);
  EXPECT_EQ(ObjectRegistry::objectOverflow, 0);

  struct Range {
    const char* name;
    const void* object;
    uint32_t first, last;
  };
  const Range ranges[] = {
      {"frt", &frt, 0, 82},
      {"lineCosPhiOverP", &lineCosPhiOverP, 83, 100},
      {"lineTanPhiOverU", &lineTanPhiOverU, 101, 114},
      {"lineQrelOverU", &lineQrelOverU, 115, 128},
      {"lineQrelOverP", &lineQrelOverP, 129, 142},
      {"lineOverFrequency", &lineOverFrequency, 143, 179},
      {"lineOverVoltage", &lineOverVoltage, 180, 216},
      {"qorParameter", &qorParameter, 217, 254},
      {"irradiationRamp", &controlState.irradiationRamp, 255, 261},
  };
  for (const Range& r : ranges) {
    EXPECT_EQ(static_cast<const void*>(ObjectRegistry::objects[r.first]), r.object) << r.name;
  }
  // The parameter set's first and last values close its range.
  EXPECT_EQ(ObjectRegistry::objects[218], &qorParameter.phaseCount);
  EXPECT_EQ(ObjectRegistry::objects[254], &qorParameter.startupRampRateSelect);
  EXPECT_TRUE(entriesLieInside(frt, 0, 82));
  EXPECT_TRUE(entriesLieInside(lineCosPhiOverP, 83, 100));
  EXPECT_TRUE(entriesLieInside(lineTanPhiOverU, 101, 114));
  EXPECT_TRUE(entriesLieInside(lineQrelOverU, 115, 128));
  EXPECT_TRUE(entriesLieInside(lineQrelOverP, 129, 142));
  EXPECT_TRUE(entriesLieInside(lineOverFrequency, 143, 179));
  EXPECT_TRUE(entriesLieInside(lineOverVoltage, 180, 216));
  EXPECT_TRUE(entriesLieInside(qorParameter, 217, 254));
  EXPECT_TRUE(entriesLieInside(controlState.irradiationRamp, 255, 261));
}

// A copy of a model object registers behind the globals and leaves again when
// it goes out of scope; the globals' 262 entries stay where they were.
TEST(ModelRegistry, ACopyLeavesAndTheGlobalsKeepTheirPlaces) {
  ObjectConfigurable* before[262];
  ASSERT_EQ(ObjectRegistry::objectCount, 262u);
  for (uint32_t i = 0; i < 262; ++i) before[i] = ObjectRegistry::objects[i];
  {
    QorIrradiationRamp copy = controlState.irradiationRamp;
    ASSERT_EQ(ObjectRegistry::objectCount, 269u);
    EXPECT_EQ(ObjectRegistry::objects[262], &copy);
    EXPECT_EQ(ObjectRegistry::objects[268], &copy.fallingGradient);
  }
  ASSERT_EQ(ObjectRegistry::objectCount, 262u);
  for (uint32_t i = 0; i < 262; ++i) EXPECT_EQ(ObjectRegistry::objects[i], before[i]) << i;
  // The walks reach the globals only.
  resetAll();
  EXPECT_GE(collectMissing(), 28u + 23u);
}

// Nothing is loaded in a fresh module, so every mandatory value reports. The
// first come from fault ride-through: its enable flag, then per region the
// nominal voltage and voltage type of its three detections and the nominal
// voltage of its three injection modes (all detection and calculation
// selectors, thresholds and gains are optional).
TEST(ModelRegistry, CollectMissingReportsMandatoryIdsInRegistrationOrder) {
  const uint32_t count = collectMissing();
  EXPECT_EQ(count, missingCount);
  // 28 from fault ride-through plus at least the 23 mandatory values of the parameter set.
  EXPECT_GE(count, 28u + 23u);

  constexpr uint32_t kEnable = 0x8300191D;
  constexpr uint32_t kNominalVoltage = 0x81001E01;
  constexpr uint32_t kVoltageType = 0x11001E16;
  const uint32_t region[9] = {kNominalVoltage, kVoltageType,    kNominalVoltage,
                              kVoltageType,    kNominalVoltage, kVoltageType,
                              kNominalVoltage, kNominalVoltage, kNominalVoltage};
  uint32_t expected[20];
  expected[0] = kEnable;
  for (int i = 0; i < 9; ++i) {
    expected[1 + i] = region[i];
    expected[10 + i] = region[i];
  }
  expected[19] = region[0];
  for (int i = 0; i < 20; ++i) EXPECT_EQ(missingIds[i], expected[i]) << "entry " << i;
}

// The walk re-derives every object from its constructor defaults; none of the
// derivations may divide by zero (the sanitizer build traps on it) or crash.
TEST(ModelRegistry, UpdateAllOnAFreshModuleIsSafe) {
  const int status = updateAll();
  EXPECT_GE(status, 0);
  EXPECT_LE(status, 2);
  resetAll();
  EXPECT_EQ(ObjectRegistry::objectCount, 262u);
}

}  // namespace
