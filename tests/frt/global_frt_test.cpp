// The module's fault ride-through object is the first model object: it holds
// registry entries 0 to 82, itself first, then its enable value, then the
// three regions with 27 entries each.
#include <gtest/gtest.h>

#include "config/registry.h"
#include "control/model_objects.h"

namespace {

TEST(GlobalFrt, HoldsTheFirst83RegistryEntries) {
  ASSERT_GE(ObjectRegistry::objectCount, 83u);
  EXPECT_EQ(ObjectRegistry::objects[0], &frt);
  EXPECT_EQ(ObjectRegistry::objects[1], &frt.enable);
  EXPECT_EQ(ObjectRegistry::objects[2], &frt.regions[0]);
  EXPECT_EQ(ObjectRegistry::objects[3], &frt.regions[0].detectionSelect);
  EXPECT_EQ(ObjectRegistry::objects[29], &frt.regions[1]);
  EXPECT_EQ(ObjectRegistry::objects[56], &frt.regions[2]);
  EXPECT_EQ(ObjectRegistry::objects[82],
            &frt.regions[2].activeDynSupUnbalancedInjection.nominalVoltage);
}

// As loaded: off, inactive, nothing chosen.
TEST(GlobalFrt, StartsDisabledWithNothingChosen) {
  EXPECT_EQ(frt.enable.value, 0);
  EXPECT_FALSE(frt.active);
  EXPECT_EQ(frt.activeCode, 0);
  for (const qor::frt::Region& region : frt.regions) {
    EXPECT_EQ(region.detection, nullptr);
    EXPECT_EQ(region.calculation, nullptr);
  }
}

}  // namespace
