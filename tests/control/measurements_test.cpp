// Measurement averaging: the 11-call cycle, the moving windows and the slow averages.
#include "control/measurements.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "control/control_interface.h"
#include "control/model_objects.h"
#include "model_driver.h"

namespace {

class Measurements : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelDriver model;
    model.reset();
  }
  // Runs filterMeasurements until the next push and returns the calls taken.
  static int untilPush(int32_t power) {
    const int32_t before = controlState.blockCount;
    int calls = 0;
    while (controlState.blockCount == before) {
      filterMeasurements(2300, 2300, 50000, power, false);
      ++calls;
    }
    return calls;
  }
};

TEST_F(Measurements, ResetFillsTheWindowsWithNominalValues) {
  const ControlState& s = controlState;
  EXPECT_EQ(s.preFaultUPos, 2300);
  EXPECT_EQ(s.avgUMaxRaw, 2300);
  EXPECT_EQ(s.avgUPosRaw, 2300);
  EXPECT_EQ(s.avgFreqRaw, 50000);
  EXPECT_EQ(s.avgPowerRaw, 0);
  EXPECT_EQ(s.avgUPosRaw1000, 2300);
  for (int32_t v : s.histUPosRaw60) EXPECT_EQ(v, 2300);
  for (int32_t v : s.histFreqRaw) EXPECT_EQ(v, 50000);
}

TEST_F(Measurements, ConstantPowerFillsTheWindowOnEveryEleventhCall) {
  // 500 W: 50 after the first push, 100 after the second, 500 from the tenth.
  untilPush(500);
  EXPECT_EQ(controlState.avgPowerRaw, 50);
  EXPECT_EQ(untilPush(500), 11);
  EXPECT_EQ(controlState.avgPowerRaw, 100);
  for (int i = 3; i <= 10; ++i) untilPush(500);
  EXPECT_EQ(controlState.avgPowerRaw, 500);
}

TEST_F(Measurements, OnlyTheEleventhSampleEntersTheAverage) {
  untilPush(0);  // align the cycle
  for (int i = 0; i < 10; ++i) filterMeasurements(2300, 2300, 50000, 99999, false);
  EXPECT_EQ(controlState.avgPowerRaw, 0);
  filterMeasurements(2300, 2300, 50000, 1000, false);
  EXPECT_EQ(controlState.histPowerRaw[0], 1000);
  EXPECT_EQ(controlState.histPowerRaw[1], 0);
  EXPECT_EQ(controlState.avgPowerRaw, 100);
  EXPECT_EQ(decimationCount(), 0);
}

TEST_F(Measurements, SlowAverages) {
  // Three pushes of 2400: the block mean 2400 enters the 60-entry window.
  for (int i = 0; i < 3; ++i) {
    const int32_t before = controlState.blockCount;
    while (controlState.blockCount == before) filterMeasurements(2300, 2400, 50000, 0, false);
  }
  updateSlowAverages();
  EXPECT_EQ(controlState.avgUPosRaw1000, 2400);
  EXPECT_EQ(controlState.preFaultUPos, (2400 + 59 * 2300) / 60);
  // No push since: the block average is used again.
  updateSlowAverages();
  EXPECT_EQ(controlState.preFaultUPos, (2 * 2400 + 58 * 2300) / 60);
  EXPECT_EQ(preFaultUPos(), controlState.preFaultUPos);
}

TEST(FillInts, WritesExactlyNEntries) {
  int32_t values[4] = {1, 2, 3, 4};
  fillInts(values, 9, 0);
  EXPECT_EQ(values[0], 1);
  fillInts(values, 9, 3);
  EXPECT_EQ(values[2], 9);
  EXPECT_EQ(values[3], 4);
}

TEST_F(Measurements, HugeSamplesStayDefined) {
  for (int i = 0; i < 2000; ++i)
    filterMeasurements(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, false);
  updateSlowAverages();
  EXPECT_EQ(controlState.avgUMaxRaw, INT32_MAX);
}

}  // namespace
