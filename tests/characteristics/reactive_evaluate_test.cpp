// Evaluation of the reactive characteristics: lock-in / lock-out
// hysteresis, the minimum-power lock and the adoption delay.
#include <gtest/gtest.h>

#include "characteristics/qor_line_cos_phi_over_p.h"
#include "characteristics/qor_line_qrel_over_u.h"
#include "characteristics/qor_line_tan_phi_over_u.h"

namespace {

struct LockStep {
  int power;    // 0.001 % of rated active power: x and power argument
  int voltage;  // 0.001 % of nominal voltage: lock value
  int expected;
  bool active;
};

// cos phi(P) defaults: lock in at 110 %, lock out at 90 %, minimum power
// 50 %, inactive output 1000. Every power of 50 % or more lies beyond x4
// (15 %), so the active output is y4 = -850.
constexpr LockStep kCosPhiLockSequence[] = {
    {60000, 100000, 1000, false},   // in the band: the constructor's false stays
    {60000, 110000, -850, true},    // lock value at lock-in
    {60000, 100000, -850, true},    // band keeps active
    {60000, 90001, -850, true},     // just above lock-out
    {49999, 100000, 1000, false},   // power below the minimum locks out
    {60000, 100000, 1000, false},   // power back, band keeps inactive
    {49999, 120000, 1000, false},   // above lock-in, but power below the minimum
    {50000, 110000, -850, true},    // power equal to the minimum does not lock
    {50000, 90000, 1000, false},    // lock value at lock-out
    {100000, 109999, 1000, false},  // just below lock-in
    {100000, 250000, -850, true},
};

TEST(ReactiveEvaluate, CosPhiOverPLockInLockOutAndMinimumPower) {
  QorLineCosPhiOverP line;
  int step = 0;
  for (const LockStep& s : kCosPhiLockSequence) {
    ++step;
    line.tickDelay();
    EXPECT_EQ(line.evaluate(s.power, s.voltage, s.power), s.expected) << "step " << step;
    EXPECT_EQ(line.active, s.active) << "step " << step;
  }
}

// While inactive the adopted value keeps following the curve, so the step
// that activates already gives the present curve value.
TEST(ReactiveEvaluate, InactiveCharacteristicKeepsFollowingTheCurve) {
  QorLineCosPhiOverP line;
  line.minPower.value = 0;
  EXPECT_EQ(line.evaluate(7500, 100000, 7500), 1000);  // curve 925, inactive
  EXPECT_EQ(line.adoptedOutput, 925);
  EXPECT_EQ(line.evaluate(12500, 110000, 12500), -925);  // activates on the curve
}

// lockIn <= lockOut: a lock value meeting both tests activates (lock-in is
// tested first). Without lockEnable neither lock matters.
TEST(ReactiveEvaluate, LockTestsOrderAndLockDisabled) {
  QorLineCosPhiOverP line;
  line.lockIn.value = 90000;
  line.lockOut.value = 110000;
  EXPECT_EQ(line.evaluate(60000, 100000, 60000), -850);
  EXPECT_TRUE(line.active);

  line.lockEnable = false;  // the minimum-power lock needs lockEnable
  EXPECT_EQ(line.evaluate(1000, 0, 0), 850);
  EXPECT_TRUE(line.active);
}

struct DelayStep {
  int voltage;  // 0.001 % of nominal voltage
  int expected;
  int countdownAfterTick;
};

// Q(U) with delay 3, lock off; tick then evaluate each step as the
// reactive set-point does. Curve values: 100000 -> 0 and 97000 -> 64950
// (middle), 106000 -> -93300 and 107999 -> -99996 (segment 3).
constexpr DelayStep kDelaySequence[] = {
    {100000, 0, 3},       // last interpolation (none) not outside: reload 3
    {106000, 0, 3},       // first outside evaluation: held
    {106000, 0, 2},       // held
    {106000, 0, 1},       // held
    {106000, -93300, 0},  // the third evaluation after the first outside one
    {107999, -99996, 0},  // countdown at 0: taken at once
    {97000, 64950, 0},    // inside the middle: taken at once
    {106000, 64950, 3},   // reloaded by the inside evaluation
    {106000, 64950, 2},  {106000, 64950, 1}, {106000, -93300, 0},
};

TEST(ReactiveEvaluate, AdoptionDelayCountedInSteps) {
  QorLineQrelOverU line;
  line.delay.value = 3;
  int step = 0;
  for (const DelayStep& s : kDelaySequence) {
    ++step;
    line.tickDelay();
    EXPECT_EQ(line.delayCountdown, s.countdownAfterTick) << "step " << step;
    EXPECT_EQ(line.evaluate(s.voltage, 0, 0), s.expected) << "step " << step;
  }
}

// A characteristic that is only ticked drains its countdown while its last
// interpolation lay outside; its next outside value is taken at once.
TEST(ReactiveEvaluate, TickedWithoutEvaluationDrainsTheCountdown) {
  QorLineQrelOverU line;
  line.delay.value = 3;
  line.tickDelay();
  EXPECT_EQ(line.evaluate(100000, 0, 0), 0);
  line.tickDelay();
  EXPECT_EQ(line.evaluate(106000, 0, 0), 0);  // held, countdown 3
  for (int i = 0; i < 3; ++i) {
    line.tickDelay();
  }
  EXPECT_EQ(line.delayCountdown, 0);
  line.tickDelay();
  EXPECT_EQ(line.evaluate(107999, 0, 0), -99996);
}

// A negative delay loads a countdown that never reaches 0: outside values
// are never taken over; inside values still are.
TEST(ReactiveEvaluate, NegativeDelayNeverAdoptsOutsideValues) {
  QorLineQrelOverU line;
  line.delay.value = -1;
  line.tickDelay();
  EXPECT_EQ(line.evaluate(100000, 0, 0), 0);
  for (int i = 0; i < 10; ++i) {
    line.tickDelay();
    EXPECT_EQ(line.evaluate(106000, 0, 0), 0) << "step " << i;
    EXPECT_EQ(line.delayCountdown, -1);
  }
  line.tickDelay();
  EXPECT_EQ(line.evaluate(97000, 0, 0), 64950);
}

// tan phi(U) defaults: 400 up to x1 = 95 %; above it segment 3 from
// (10000, 0) to (105000, -200), trunc(-200 (x - 10000) / 95000); -200 from
// 105 %. Lock off and no delay: every value is taken at once.
TEST(ReactiveEvaluate, TanPhiOverUAcrossItsJump) {
  struct {
    int voltage;
    int expected;
  } const cases[] = {
      {0, 400},       {95000, 400},   {95001, -178},  // -17000200 / 95000 = -178.9
      {100000, -189},                                 // -18000000 / 95000 = -189.5
      {104999, -199},                                 // -18999800 / 95000 = -199.99
      {105000, -200}, {150000, -200}, {94999, 400},   // and back across the jump
  };
  QorLineTanPhiOverU line;
  for (const auto& c : cases) {
    line.tickDelay();
    EXPECT_EQ(line.evaluate(c.voltage, c.voltage, 30000), c.expected) << "U = " << c.voltage;
    EXPECT_TRUE(line.outsideMiddle);
    EXPECT_TRUE(line.active);
  }
}

}  // namespace
