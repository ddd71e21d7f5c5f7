// Voltage fault detection on the phase extremes, the shared state machine of
// every detection, and the detection that only follows its inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "config/registry.h"
#include "frt/detection.h"

namespace {

using qor::frt::detection::DetectionMode;
using qor::frt::detection::Dynamic;
using qor::frt::detection::FaultCapture;
using qor::frt::detection::Static;

constexpr int32_t kNominal = 2300;  // 0.1 V

// Whether the detection's record holds these pre-fault values.
::testing::AssertionResult records(const DetectionMode& detection, int32_t voltageReference,
                                   int32_t activeBefore, int32_t reactiveBefore) {
  const FaultCapture& c = detection.capture;
  if (c.voltageReference == voltageReference && c.activeBefore == activeBefore &&
      c.reactiveBefore == reactiveBefore) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the record holds " << c.voltageReference << ", "
                                       << c.activeBefore << ", " << c.reactiveBefore;
}

// A detection of region 2 (no threshold fallback) with the given threshold.
class StaticDetection : public ::testing::Test {
 protected:
  void configure(int32_t thresholdValue) {
    detection.threshold.value = thresholdValue;
    detection.update();
  }
  // One call with every phase voltage and the positive sequence at v.
  bool step(int32_t v) { return detection.detect(v, v, v, 0, 111, 222); }

  Static detection{2};
};

TEST(DetectionModeConstruction, RegistersItselfThenItsFourValuesWithTheirIds) {
  const uint32_t first = ObjectRegistry::objectCount;
  Static detection{3};
  ASSERT_EQ(ObjectRegistry::objectCount, first + 5);
  EXPECT_EQ(ObjectRegistry::objects[first], &detection);
  EXPECT_EQ(ObjectRegistry::objects[first + 1], &detection.threshold);
  EXPECT_EQ(ObjectRegistry::objects[first + 2], &detection.nominalVoltage);
  EXPECT_EQ(ObjectRegistry::objects[first + 3], &detection.voltageType);
  EXPECT_EQ(ObjectRegistry::objects[first + 4], &detection.thresholdFallback);

  // The region index goes into bits 16 to 23 of the threshold id only.
  EXPECT_EQ(detection.threshold.id, 0x8C03191Eu);
  EXPECT_EQ(detection.threshold.value, 200000);
  EXPECT_EQ(detection.threshold.exponent, -3);
  EXPECT_EQ(detection.threshold.mode, ParameterMode::Optional);
  EXPECT_EQ(detection.nominalVoltage.id, 0x81001E01u);
  EXPECT_EQ(detection.nominalVoltage.value, 2300);
  EXPECT_EQ(detection.nominalVoltage.exponent, -1);
  EXPECT_EQ(detection.nominalVoltage.mode, ParameterMode::Mandatory);
  EXPECT_EQ(detection.voltageType.id, 0x11001E16u);
  EXPECT_EQ(detection.voltageType.value, 0);
  EXPECT_EQ(detection.voltageType.mode, ParameterMode::Mandatory);
  EXPECT_EQ(detection.thresholdFallback.id, 0x8B00191Eu);
  EXPECT_EQ(detection.thresholdFallback.value, 200000);
  EXPECT_EQ(detection.thresholdFallback.mode, ParameterMode::Optional);

  EXPECT_EQ(detection.regionIndex, 3);
  EXPECT_EQ(detection.direction, 0);
  EXPECT_EQ(detection.effectiveNominal, 0);
  EXPECT_FALSE(detection.detected);
}

// Over-voltage objects compare uMax, under-voltage objects uMin;
// m = v x 100000 / 2300 (truncated) against the threshold, strictly.
struct ExtremeCase {
  int32_t threshold;
  int32_t uMin;
  int32_t uMax;
  bool enters;
};

void PrintTo(const ExtremeCase& c, std::ostream* os) {
  *os << "threshold " << c.threshold << " uMin " << c.uMin << " uMax " << c.uMax;
}

class StaticExtremes : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(StaticExtremes, ComparesTheExtremeOfItsDirection) {
  const ExtremeCase& c = GetParam();
  Static detection{2};
  detection.threshold.value = c.threshold;
  detection.update();
  EXPECT_EQ(detection.detect(c.uMin, c.uMax, 2300, 0, 0, 0), c.enters);
}

INSTANTIATE_TEST_SUITE_P(Cases, StaticExtremes,
                         ::testing::Values(
                             // 2530 x 100000 / 2300 = 110000: equal is not beyond.
                             ExtremeCase{110000, 2300, 2530, false},
                             // 2531 x 100000 / 2300 = 110043 > 110000.
                             ExtremeCase{110000, 2300, 2531, true},
                             // Over-voltage ignores a deep uMin.
                             ExtremeCase{110000, 0, 2300, false},
                             // 2070 x 100000 / 2300 = 90000: equal is not beyond.
                             ExtremeCase{90000, 2070, 2300, false},
                             // 2069 x 100000 / 2300 = 89956 < 90000.
                             ExtremeCase{90000, 2069, 2300, true},
                             // Under-voltage ignores a high uMax.
                             ExtremeCase{90000, 2300, 9999, false},
                             // Threshold 100000 is already over-voltage: 2301 -> 100043 > 100000.
                             ExtremeCase{100000, 0, 2301, true},
                             // Threshold 0 under-voltage: non-negative voltages are never below.
                             ExtremeCase{0, 0, 0, false},
                             // 3000 V: 30000 x 100000 does not fit 32 bits; in 64 bits m = 1304347.
                             ExtremeCase{110000, 2300, 30000, true},
                             // A negative voltage far below: -30000 x 100000 / 2300 = -1304347.
                             ExtremeCase{90000, -30000, 2300, true}));

TEST_F(StaticDetection, EnteringRecordsPositiveSequenceAndPreviousSetpoints) {
  configure(90000);
  EXPECT_TRUE(detection.detect(1000, 2300, 1150, 7, -321, 654));
  EXPECT_TRUE(records(detection, 1150, -321, 654));
  EXPECT_EQ(detection.minActive, 49);

  // While the fault is held the record stays that of the entering call.
  EXPECT_TRUE(detection.detect(900, 2300, 1000, 7, 1, 2));
  EXPECT_TRUE(records(detection, 1150, -321, 654));
}

// A dip beyond for one call: entered on call 1, held through call 50 (the
// entering call and 49 count-downs), left on call 51, the first call that is
// not beyond with minActive at 0.
TEST_F(StaticDetection, SingleBeyondCallIsHeldForFiftyCalls) {
  configure(90000);
  EXPECT_TRUE(step(1000));
  for (int call = 2; call <= 50; ++call) {
    EXPECT_TRUE(step(2300)) << "call " << call;
  }
  EXPECT_EQ(detection.minActive, 0);
  EXPECT_FALSE(step(2300));
  EXPECT_EQ(detection.releaseBlock, 219);
}

// A fault that stays beyond is held as long as it lasts, and left on the
// first call that is not beyond.
TEST_F(StaticDetection, LongFaultIsLeftOnTheFirstCallNotBeyond) {
  configure(90000);
  for (int call = 1; call <= 300; ++call) {
    ASSERT_TRUE(step(1000)) << "call " << call;
  }
  EXPECT_FALSE(step(2070));  // m = 90000, equal: not beyond
}

// Left on call k: beyond calls k+1 to k+219 only count releaseBlock down; the
// beyond call k+220 enters again.
TEST_F(StaticDetection, ReleaseBlockDelaysTheNextFault) {
  configure(90000);
  step(1000);
  for (int call = 2; call <= 50; ++call) step(2300);
  ASSERT_FALSE(step(2300));  // call k = 51 leaves
  for (int call = 1; call <= 219; ++call) {
    ASSERT_FALSE(step(1000)) << "call k+" << call;
  }
  EXPECT_EQ(detection.releaseBlock, 0);
  EXPECT_TRUE(step(1000));  // call k+220
  EXPECT_EQ(detection.minActive, 49);
}

// update during a fault clears the fault and the record but keeps the
// counters: the object continues Idle (or Blocked) with the new threshold.
TEST_F(StaticDetection, UpdateDuringAFaultClearsDetectionButKeepsCounters) {
  configure(90000);
  step(1000);
  step(1000);  // minActive 48
  detection.threshold.value = 80000;
  detection.update();
  EXPECT_FALSE(detection.detected);
  EXPECT_TRUE(records(detection, 0, 0, 0));
  EXPECT_EQ(detection.minActive, 48);
  // 1839 x 100000 / 2300 = 79956 < 80000, enters at once.
  EXPECT_TRUE(step(1839));
  EXPECT_EQ(detection.minActive, 49);
}

// The set-up of a running region: a fault in progress stays detected with
// its record and counters, and the new threshold decides from the next call.
TEST_F(StaticDetection, UpdateKeepingFaultKeepsAFaultInProgress) {
  configure(90000);
  ASSERT_TRUE(step(1000));  // enters: the record holds 1000, 111, 222
  step(1000);               // minActive 48
  detection.threshold.value = 40000;
  detection.updateKeepingFault();
  EXPECT_TRUE(detection.detected);
  EXPECT_TRUE(records(detection, 1000, 111, 222));
  EXPECT_EQ(detection.minActive, 48);
  EXPECT_EQ(detection.releaseBlock, 0);
  // 1000 x 100000 / 2300 = 43478 is no longer below 40000: the fault is held
  // out its 48 calls left, counting down, and left on the call after.
  for (int call = 1; call <= 48; ++call) ASSERT_TRUE(step(1000)) << "call " << call;
  EXPECT_EQ(detection.minActive, 0);
  EXPECT_FALSE(step(1000));
  EXPECT_EQ(detection.releaseBlock, 219);
  EXPECT_EQ(detection.capture.voltageReference, 1000);
}

// Outside a fault it is update(): a record left from an earlier fault is
// cleared, the counters stay, the new threshold applies.
TEST_F(StaticDetection, UpdateKeepingFaultOutsideAFaultIsUpdate) {
  configure(90000);
  step(1000);
  for (int call = 1; call <= 49; ++call) step(1000);
  ASSERT_FALSE(step(2300));  // left: release block 219
  detection.threshold.value = 110000;
  detection.updateKeepingFault();
  EXPECT_FALSE(detection.detected);
  EXPECT_TRUE(records(detection, 0, 0, 0));
  EXPECT_EQ(detection.releaseBlock, 219);
  EXPECT_EQ(detection.direction, 1);
}

TEST_F(StaticDetection, ResetClearsDetectionAndBothCounters) {
  configure(90000);
  step(1000);
  detection.reset();
  EXPECT_FALSE(detection.detected);
  EXPECT_EQ(detection.minActive, 0);
  EXPECT_EQ(detection.releaseBlock, 0);
  EXPECT_EQ(detection.capture.voltageReference, 1000);  // kept
  EXPECT_EQ(detection.direction, -1);                   // kept
  EXPECT_EQ(detection.effectiveNominal, kNominal);      // kept
}

// Line-to-line types compare with (nominal x 443) >> 8: 2300 x 443 = 1018900,
// >> 8 = 3980.
TEST(DetectionUpdate, VoltageTypeSelectsTheLineToLineFactor) {
  struct Case {
    int32_t voltageType;
    int32_t effective;
  };
  for (const Case& c :
       {Case{0, 2300}, Case{1, 2300}, Case{2, 3980}, Case{3, 3980}, Case{4, 2300}}) {
    Static detection{2};
    detection.voltageType.value = c.voltageType;
    EXPECT_EQ(detection.update(), 0);
    EXPECT_EQ(detection.effectiveNominal, c.effective) << "type " << c.voltageType;
  }
}

// Direction: at or above 100000 over-voltage, below under-voltage.
TEST(DetectionUpdate, DirectionFollowsTheThreshold) {
  struct Case {
    int32_t threshold;
    int32_t direction;
  };
  for (const Case& c : {Case{100000, 1}, Case{99999, -1}, Case{0, -1}, Case{-5, -1}}) {
    Static detection{2};
    detection.threshold.value = c.threshold;
    detection.update();
    EXPECT_EQ(detection.direction, c.direction) << c.threshold;
  }
}

// Region 1's threshold that was never loaded takes the fallback as a whole
// value (id 0x8B00191E, its default, mode and exponent); regions 2 and 3 and a
// loaded threshold keep their own.
TEST(DetectionUpdate, RegionOneTakesTheFallbackWhileItsThresholdIsNotLoaded) {
  Static regionOne{1};
  regionOne.threshold.value = 90000;
  regionOne.thresholdFallback.value = 110000;
  EXPECT_EQ(regionOne.effectiveThreshold(), 110000);
  regionOne.update();
  EXPECT_EQ(regionOne.threshold.value, 110000);
  EXPECT_EQ(regionOne.threshold.id, 0x8B00191Eu);
  EXPECT_EQ(regionOne.threshold.defaultValue, 200000);
  EXPECT_EQ(regionOne.threshold.exponent, -3);
  EXPECT_EQ(regionOne.threshold.loaded, 0);
  EXPECT_EQ(regionOne.direction, 1);  // follows the copied value

  // Id still not 0 and flag still 0: every later update copies again.
  regionOne.thresholdFallback.value = 80000;
  regionOne.update();
  EXPECT_EQ(regionOne.threshold.value, 80000);
  EXPECT_EQ(regionOne.direction, -1);

  Static loaded{1};
  loaded.threshold.value = 90000;
  loaded.threshold.loaded = 1;
  EXPECT_EQ(loaded.effectiveThreshold(), 90000);
  loaded.update();
  EXPECT_EQ(loaded.threshold.value, 90000);
  EXPECT_EQ(loaded.threshold.id, 0x8C01191Eu);

  Static internal{1};  // a threshold without id never falls back
  internal.threshold.id = 0;
  internal.threshold.value = 90000;
  internal.update();
  EXPECT_EQ(internal.threshold.value, 90000);

  Static regionTwo{2};
  regionTwo.threshold.value = 90000;
  regionTwo.thresholdFallback.value = 110000;
  EXPECT_EQ(regionTwo.effectiveThreshold(), 90000);
  regionTwo.update();
  EXPECT_EQ(regionTwo.threshold.value, 90000);
  EXPECT_EQ(regionTwo.threshold.id, 0x8C02191Eu);
}

// A normalising voltage of 0 must not be a divisor: nothing is beyond, so the
// object never enters, whatever the voltage.
TEST(DetectionSafety, ZeroNominalVoltageNeverDetects) {
  for (const int32_t thresholdValue : {110000, 90000}) {
    Static detection{2};
    detection.threshold.value = thresholdValue;
    detection.nominalVoltage.value = 0;
    detection.update();
    ASSERT_EQ(detection.effectiveNominal, 0);
    EXPECT_FALSE(detection.detect(-100000, 100000, 0, 0, 0, 0));
    EXPECT_FALSE(detection.detect(0, 0, 0, 0, 0, 0));
  }
}

// Before its first update an object has direction 0 and detects nothing.
TEST(DetectionSafety, NothingIsBeyondBeforeTheFirstUpdate) {
  Static detection{2};
  EXPECT_FALSE(detection.detect(0, 1000000, 0, 0, 0, 0));
}

TEST(DynamicDetection, RecordsEveryCallAndNeverDetects) {
  Dynamic detection{2};
  detection.update();
  detection.minActive = 5;
  detection.releaseBlock = 7;
  detection.detected = true;
  EXPECT_FALSE(detection.detect(0, 9999, 1234, 55, -10, 20));
  EXPECT_FALSE(detection.detected);
  EXPECT_TRUE(records(detection, 1234, -10, 20));
  EXPECT_FALSE(detection.detect(0, 0, 2300, 0, 3, 4));
  EXPECT_TRUE(records(detection, 2300, 3, 4));
  EXPECT_EQ(detection.minActive, 5);
  EXPECT_EQ(detection.releaseBlock, 7);

  // Its reset is the shared one: it clears the flag, not the counters.
  detection.detected = true;
  detection.reset();
  EXPECT_FALSE(detection.detected);
  EXPECT_EQ(detection.minActive, 5);
  EXPECT_EQ(detection.releaseBlock, 7);
}

}  // namespace
