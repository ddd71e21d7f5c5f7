// The registry of the whole model as the static initialisers leave it, and the
// registry walks over the real model objects.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "config/registry.h"
#include "control/control_state.h"
#include "control/model_objects.h"

namespace {

// One object of the model and the registry entries it owns: the object
// itself, then its values and sub-objects, which lie inside it.
struct Owner {
  const char* name;
  const unsigned char* begin;
  size_t size;
  uint32_t entries;
  // The object's first and last values, checked where given.
  const ObjectConfigurable* firstValue;
  const ObjectConfigurable* lastValue;
};

template <class T>
Owner owner(const char* name, const T& object, uint32_t entries,
            const ObjectConfigurable* firstValue = nullptr,
            const ObjectConfigurable* lastValue = nullptr) {
  const auto* begin = reinterpret_cast<const unsigned char*>(&object);
  return {name, begin, sizeof(T), entries, firstValue, lastValue};
}

// True when every registry entry from `first` to `last` lies inside `o`.
bool entriesLieInside(const Owner& o, uint32_t first, uint32_t last) {
  for (uint32_t i = first; i <= last; ++i) {
    const auto* entry = reinterpret_cast<const unsigned char*>(ObjectRegistry::objects[i]);
    if (entry < o.begin || entry >= o.begin + o.size) return false;
  }
  return true;
}

TEST(ModelRegistry, StaticInitialisationFillsTheRegistryInConstructionOrder) {
  EXPECT_EQ(ObjectRegistry::objectCount, 262u);
  EXPECT_EQ(ObjectRegistry::objectOverflow, 0);

  // In construction order; each object's range follows the one before it.
  const Owner owners[] = {
      owner("frt", frt, 83),
      owner("lineCosPhiOverP", lineCosPhiOverP, 18),
      owner("lineTanPhiOverU", lineTanPhiOverU, 14),
      owner("lineQrelOverU", lineQrelOverU, 14),
      owner("lineQrelOverP", lineQrelOverP, 14),
      owner("lineOverFrequency", lineOverFrequency, 37),
      owner("lineOverVoltage", lineOverVoltage, 37),
      owner("qorParameter", qorParameter, 38, &qorParameter.phaseCount,
            &qorParameter.startupRampRateSelect),
      owner("irradiationRamp", controlState.irradiationRamp, 7),
  };
  uint32_t first = 0;
  for (const Owner& o : owners) {
    const uint32_t last = first + o.entries - 1;
    EXPECT_EQ(static_cast<const void*>(ObjectRegistry::objects[first]),
              static_cast<const void*>(o.begin))
        << o.name;
    if (o.firstValue != nullptr) {
      EXPECT_EQ(ObjectRegistry::objects[first + 1], o.firstValue) << o.name;
    }
    if (o.lastValue != nullptr) {
      EXPECT_EQ(ObjectRegistry::objects[last], o.lastValue) << o.name;
    }
    EXPECT_TRUE(entriesLieInside(o, first, last)) << o.name << " " << first << ".." << last;
    first = last + 1;
  }
  // The ranges cover the whole registry.
  EXPECT_EQ(first, 262u);
}

// A copy of a model object registers behind the globals and leaves again when
// it goes out of scope; the globals' 262 entries stay where they were.
TEST(ModelRegistry, ACopyLeavesAndTheGlobalsKeepTheirPlaces) {
  ObjectConfigurable* before[262];
  ASSERT_EQ(ObjectRegistry::objectCount, 262u);
  for (uint32_t i = 0; i < 262; ++i) before[i] = ObjectRegistry::objects[i];
  resetAll();
  const uint32_t globalsMissing = collectMissing();
  {
    QorIrradiationRamp copy = controlState.irradiationRamp;
    ASSERT_EQ(ObjectRegistry::objectCount, 269u);
    EXPECT_EQ(ObjectRegistry::objects[262], &copy);
    EXPECT_EQ(ObjectRegistry::objects[268], &copy.fallingGradient);
    // While it lives the walks reach it: its two mandatory ranges report too.
    EXPECT_EQ(collectMissing(), globalsMissing + 2u);
  }
  ASSERT_EQ(ObjectRegistry::objectCount, 262u);
  for (uint32_t i = 0; i < 262; ++i) EXPECT_EQ(ObjectRegistry::objects[i], before[i]) << i;
  // The walks reach the globals only.
  resetAll();
  EXPECT_EQ(collectMissing(), globalsMissing);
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
