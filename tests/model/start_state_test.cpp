// Model objects that hold ramp filters start in the same state wherever they
// are built: the globals in zeroed static storage, a test's local or a copy
// anywhere else. Built here over storage filled with a byte pattern, so that
// a field left uninitialised shows the pattern.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

#include "common/pattern_storage.h"
#include "control/control_state.h"
#include "control/model_objects.h"

namespace {

const auto kRampAtStart = std::make_tuple(0U, uint8_t{0}, 0, 0, int64_t{0}, int64_t{0});

TEST(StartState, ActivePowerCharacteristicOverAPattern) {
  PatternStorage<QorLinePowerActiveOverFrequency> frequencyStorage;
  PatternStorage<QorLinePowerActiveOverVoltage> voltageStorage;
  const QorLinePowerActive* characteristics[] = {&frequencyStorage.construct(),
                                                 &voltageStorage.construct()};
  for (const QorLinePowerActive* c : characteristics) {
    EXPECT_EQ(rampFields(c->upperRamp), kRampAtStart);
    EXPECT_EQ(rampFields(c->lowerRamp), kRampAtStart);
    EXPECT_EQ(c->state, LimiterState::Idle);
    EXPECT_EQ(c->activeDirection, nullptr);
    EXPECT_EQ(c->upperLimit, 100000);
    EXPECT_EQ(c->lowerLimit, -100000);
  }
}

TEST(StartState, ControlStateOverAPattern) {
  PatternStorage<ControlState> storage;
  const ControlState& s = storage.construct();
  EXPECT_EQ(rampFields(s.reactiveSetpointFilter), kRampAtStart);
  EXPECT_EQ(rampFields(s.startupRamp), kRampAtStart);
  EXPECT_EQ(rampFields(s.powerSetpointRamp), kRampAtStart);
  EXPECT_EQ(s.reactiveModeChanging, 0);
  EXPECT_EQ(s.upperLimitSource, 0);
}

}  // namespace
