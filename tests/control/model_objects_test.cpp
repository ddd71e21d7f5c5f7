// The global model objects enter the registry in their fixed construction order.
#include "control/model_objects.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "config/registry.h"

namespace {

TEST(ModelObjects, RegistryHoldsEveryObjectInConstructionOrder) {
  ASSERT_EQ(ObjectRegistry::objectCount, 262u);
  EXPECT_EQ(ObjectRegistry::objectOverflow, 0);
  struct Entry {
    const char* name;
    const ObjectConfigurable* object;
    uint32_t index;
  };
  // frt 83 entries, cos phi (P) 18, the other reactive ones 14 each, the
  // frequency and voltage characteristics 37 each, the parameter set 38, the
  // irradiation ramp 7.
  const Entry entries[] = {
      {"frt", &frt, 0},
      {"lineCosPhiOverP", &lineCosPhiOverP, 83},
      {"lineTanPhiOverU", &lineTanPhiOverU, 101},
      {"lineQrelOverU", &lineQrelOverU, 115},
      {"lineQrelOverP", &lineQrelOverP, 129},
      {"lineOverFrequency", &lineOverFrequency, 143},
      {"lineOverVoltage", &lineOverVoltage, 180},
      {"qorParameter", &qorParameter, 217},
      {"qorParameter.phaseCount", &qorParameter.phaseCount, 218},
      {"qorParameter.startupRampRateSelect", &qorParameter.startupRampRateSelect, 254},
      {"irradiationRamp", &controlState.irradiationRamp, 255},
  };
  for (const Entry& e : entries) {
    EXPECT_EQ(ObjectRegistry::objects[e.index], e.object) << e.name;
  }
}

}  // namespace
