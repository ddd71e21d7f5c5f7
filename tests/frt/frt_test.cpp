// The fault ride-through supervisor: registry entries, the fault code from the
// highest detecting region with a non-zero selector, the calculation order,
// the threshold check and the enable value.
#include "frt/frt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config/registry.h"
#include "control/model_objects.h"

namespace {

using qor::frt::Frt;

TEST(FrtConstruction, Enters83ObjectsFrtFirst) {
  const uint32_t first = ObjectRegistry::objectCount;
  Frt supervisor;
  ASSERT_EQ(ObjectRegistry::objectCount, first + 83);
  EXPECT_EQ(ObjectRegistry::objects[first], &supervisor);
  EXPECT_EQ(ObjectRegistry::objects[first + 1], &supervisor.enable);
  EXPECT_EQ(ObjectRegistry::objects[first + 2], &supervisor.regions[0]);
  EXPECT_EQ(ObjectRegistry::objects[first + 29], &supervisor.regions[1]);
  EXPECT_EQ(ObjectRegistry::objects[first + 56], &supervisor.regions[2]);
  EXPECT_EQ(ObjectRegistry::objects[first + 82],
            &supervisor.regions[2].activeDynSupUnbalancedInjection.nominalVoltage);

  EXPECT_EQ(supervisor.enable.id, 0x8300191Du);
  EXPECT_EQ(supervisor.enable.value, 0);
  EXPECT_EQ(supervisor.enable.mode, ParameterMode::Mandatory);
  EXPECT_EQ(supervisor.regions[0].detectionSelect.id, 0x87011916u);
  EXPECT_EQ(supervisor.regions[2].calculationSelect.id, 0x88031916u);
  EXPECT_EQ(supervisor.activeCode, 0);
  EXPECT_FALSE(supervisor.active);
}

// Each region watches with its first static detection: threshold 90000 makes
// it detect the dip to 1000 (43478 % x 1000 < 90000), threshold 0 never does.
class Supervisor : public ::testing::Test {
 protected:
  void SetUp() override {
    qorParameter.ratedPeakCurrentQ15 = 24173;
    qorParameter.compensationK1 = 0;
    qorParameter.compensationK2 = 0;
    qorParameter.compensationK3 = 1;
    controlState.reactiveOffset = 0;
  }
  void setUp(const bool detects[3], const int32_t selectors[3]) {
    supervisor.enable.value = 1;
    for (int i = 0; i < 3; ++i) {
      qor::frt::Region& region = supervisor.regions[i];
      region.detectionSelect.value = 0;
      region.calculationSelect.value = selectors[i];
      region.staticA.threshold.value = detects[i] ? 90000 : 0;
      region.staticA.thresholdFallback.value = detects[i] ? 90000 : 0;  // region 1
      region.update();
      region.detection->update();
    }
  }
  void dip() { supervisor.detect(1000, 1000, 1000, 0, 1234, -567); }

  Frt supervisor;
};

struct CodeCase {
  bool detects[3];
  int32_t selectors[3];
  int32_t code;
};

class FaultCode : public Supervisor, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(FaultCode, HighestDetectingRegionWithANonZeroSelectorDecides) {
  const CodeCase& c = GetParam();
  setUp(c.detects, c.selectors);
  dip();
  EXPECT_EQ(supervisor.activeCode, c.code);
  EXPECT_EQ(supervisor.active, c.code != 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultCode,
                         ::testing::Values(CodeCase{{true, true, true}, {5, 5, 2}, 2},
                                           CodeCase{{true, true, true}, {5, 5, 0}, 5},
                                           CodeCase{{true, false, false}, {0, 5, 5}, 0},
                                           CodeCase{{true, false, false}, {3, 5, 5}, 3},
                                           CodeCase{{true, true, false}, {4, 0, 2}, 4},
                                           CodeCase{{false, false, true}, {1, 1, -1}, -1},
                                           CodeCase{{false, false, false}, {5, 5, 5}, 0}),
                         [](const ::testing::TestParamInfo<CodeCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

// Region 2 (selector 5) calculates first, then region 3's passive mode
// (selector 0) overwrites with the recorded set-points.
TEST_F(Supervisor, LaterDetectingRegionOverwritesAnEarlierOne) {
  const bool detects[3] = {false, true, true};
  const int32_t selectors[3] = {5, 5, 0};
  setUp(detects, selectors);
  dip();
  ASSERT_EQ(supervisor.activeCode, 5);
  int32_t active = 0, reactive = 0, negA = 9, negB = 9;
  supervisor.calculate(1000, 0, 0, &active, &reactive, &negA, &negB);
  EXPECT_EQ(active, 1234);
  EXPECT_EQ(reactive, -567);
  EXPECT_EQ(negA, 0);
  EXPECT_EQ(negB, 0);
}

// With region 3 on the mode that writes nothing, region 2's unbalanced
// injection remains: d = 0 (gain 0 anyway), q = Qpre = -567;
// room = sqrt(24173^2 - 567^2) = 24166, w = 1234 x 95 / 100 = 1172.
TEST_F(Supervisor, RegionThatWritesNothingKeepsTheEarlierResult) {
  const bool detects[3] = {false, true, true};
  const int32_t selectors[3] = {5, 5, 4};
  setUp(detects, selectors);
  dip();
  ASSERT_EQ(supervisor.activeCode, 4);
  int32_t active = 0, reactive = 0, negA = 9, negB = 9;
  // u = 1000 equals the recorded reference uPos = 1000: no drop.
  supervisor.calculate(1000, 0, 0, &active, &reactive, &negA, &negB);
  EXPECT_EQ(reactive, -567);
  EXPECT_EQ(active, 1172);
  EXPECT_EQ(negA, 0);
  EXPECT_EQ(negB, 0);
}

// Enable other than 1 while active: no detection runs (the counters stay),
// the supervisor goes inactive, and calculate writes nothing.
TEST_F(Supervisor, EnableOtherThanOneStopsEverything) {
  const bool detects[3] = {false, true, false};
  const int32_t selectors[3] = {5, 5, 5};
  setUp(detects, selectors);
  dip();
  ASSERT_TRUE(supervisor.active);
  const int32_t held = supervisor.regions[1].staticA.minActive;
  supervisor.enable.value = 2;
  dip();
  EXPECT_FALSE(supervisor.active);
  EXPECT_EQ(supervisor.activeCode, 0);
  EXPECT_EQ(supervisor.regions[1].staticA.minActive, held);
  int32_t active = 11, reactive = 22, negA = 33, negB = 44;
  supervisor.calculate(1000, 0, 0, &active, &reactive, &negA, &negB);
  EXPECT_EQ(active, 11);
  EXPECT_EQ(reactive, 22);
  EXPECT_EQ(negA, 33);
  EXPECT_EQ(negB, 44);
}

TEST_F(Supervisor, ResetClearsTheCodeOnly) {
  const bool detects[3] = {false, true, false};
  const int32_t selectors[3] = {5, 5, 5};
  setUp(detects, selectors);
  dip();
  supervisor.reset();
  EXPECT_FALSE(supervisor.active);
  EXPECT_EQ(supervisor.activeCode, 0);
  EXPECT_EQ(supervisor.enable.value, 1);
  EXPECT_TRUE(supervisor.regions[1].detection->detected);
}

// Effective thresholds must not rise from region 1 to region 3; region 1's is
// its fallback while its threshold was never loaded.
TEST(FrtUpdate, ThresholdsMustNotRiseFromRegionOneToThree) {
  struct Case {
    int32_t t1, t2, t3;
    int status;
  };
  const Case cases[] = {{110000, 90000, 70000, 0},
                        {90000, 110000, 70000, 2},
                        {110000, 70000, 90000, 2},
                        {90000, 90000, 90000, 0}};
  for (const Case& c : cases) {
    Frt supervisor;
    const int32_t thresholds[3] = {c.t1, c.t2, c.t3};
    for (int i = 0; i < 3; ++i) {
      qor::frt::Region& region = supervisor.regions[i];
      region.detectionSelect.value = 2;
      region.uacPosNorm.threshold.value = i == 0 ? 1 : thresholds[i];
      region.uacPosNorm.thresholdFallback.value = thresholds[i];
      region.update();
    }
    EXPECT_EQ(supervisor.update(), c.status) << c.t1 << " " << c.t2 << " " << c.t3;
    EXPECT_EQ(supervisor.regions[0].uacPosNorm.threshold.value, 1);  // changes nothing
  }
}

// Regions that were never updated (enable set by other means, for example a
// parameter load) neither detect nor calculate, and the threshold check
// leaves them out.
TEST_F(Supervisor, RegionsWithoutChosenObjectsStayOut) {
  supervisor.enable.value = 1;
  supervisor.regions[1].calculationSelect.value = 5;
  dip();
  EXPECT_FALSE(supervisor.active);
  int32_t active = 11, reactive = 22, negA = 33, negB = 44;
  supervisor.calculate(1000, 0, 0, &active, &reactive, &negA, &negB);
  EXPECT_EQ(active, 11);
  EXPECT_EQ(negB, 44);
  EXPECT_EQ(supervisor.update(), 0);

  // Only region 2 chosen: it alone decides, and alone is checked.
  supervisor.regions[1].staticA.threshold.value = 90000;
  supervisor.regions[1].update();
  supervisor.regions[1].detection->update();
  dip();
  EXPECT_EQ(supervisor.activeCode, 5);
  EXPECT_EQ(supervisor.update(), 0);

  // Regions 1 and 3 left out: region 3 at 95000 above region 2's 90000 is invalid.
  supervisor.regions[2].staticA.threshold.value = 95000;
  supervisor.regions[2].update();
  EXPECT_EQ(supervisor.update(), 2);
}

}  // namespace
