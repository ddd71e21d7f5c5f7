// Voltage fault detection on the normalised positive- and negative-sequence
// voltages, with the long-term positive-sequence average as its reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "control/model_objects.h"
#include "frt/detection.h"

namespace {

using qor::frt::detection::UacPosNorm;

// p = uPos x 100000 / 2300 and n = uNeg x 100000 / 2300, each truncated on its
// own; the measure is p + n for over-voltage, p - n for under-voltage.
struct SequenceCase {
  int32_t threshold;
  int32_t uPos;
  int32_t uNeg;
  bool enters;
};

class SequenceMeasure : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceMeasure, ComparesNormalisedSequencesAgainstTheThreshold) {
  const SequenceCase& c = GetParam();
  UacPosNorm detection{2};
  detection.threshold.value = c.threshold;
  detection.update();
  // The phase extremes are not looked at.
  EXPECT_EQ(detection.detect(0, 1000000, c.uPos, c.uNeg, 0, 0), c.enters);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceMeasure,
    ::testing::Values(
        // p = 50000, n = 43: measure 49957 < 49958.
        SequenceCase{49958, 1150, 1, true},
        // 49957 is not below 49957; one division of (1150 - 1) would give 49956.
        SequenceCase{49957, 1150, 1, false},
        // p = 110000, n = 43: 110043 > 110000.
        SequenceCase{110000, 2530, 1, true}, SequenceCase{110000, 2530, 0, false},
        // An unbalanced dip: p = 95652, n = 8695, 86957 < 90000.
        SequenceCase{90000, 2200, 200, true},
        // 3000 V does not fit 32 bits times 100000: 1304347 > 110000.
        SequenceCase{110000, 30000, 0, true}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) {
      return "case" + std::to_string(info.index);
    });

// The recorded reference is the long-term average, not the present uPos.
TEST(UacPosNormCapture, RecordsThePreFaultAverage) {
  controlState.preFaultUPos = 2345;
  UacPosNorm detection{2};
  detection.threshold.value = 90000;
  detection.update();
  ASSERT_TRUE(detection.detect(1000, 1200, 1150, 0, 4321, -1234));
  EXPECT_EQ(detection.capture.voltageReference, 2345);
  EXPECT_EQ(detection.capture.activeBefore, 4321);
  EXPECT_EQ(detection.capture.reactiveBefore, -1234);
}

TEST(UacPosNormSafety, ZeroNominalVoltageNeverDetects) {
  UacPosNorm detection{2};
  detection.threshold.value = 90000;
  detection.nominalVoltage.value = 0;
  detection.update();
  EXPECT_FALSE(detection.detect(0, 0, 0, 5000, 0, 0));
}

TEST(UacPosNormReset, ClearsDetectionAndBothCounters) {
  UacPosNorm detection{2};
  detection.threshold.value = 90000;
  detection.update();
  detection.detect(0, 0, 1000, 0, 0, 0);
  detection.releaseBlock = 3;
  detection.reset();
  EXPECT_FALSE(detection.detected);
  EXPECT_EQ(detection.minActive, 0);
  EXPECT_EQ(detection.releaseBlock, 0);
}

}  // namespace
