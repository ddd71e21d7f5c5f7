// The seven-state limiter of the active-power characteristic, driven through
// the P(f) characteristic in the state the reset command leaves it in:
// operating mode 2, reduction band (0, 50200) mHz, increase band (49900,
// 52000) mHz, activation and release delays 0, hold time 4000 samples,
// return rate 160, entry lag time constant 0, no lag.
//
// Every expected value below follows from the arithmetic of the limiter:
//   power conversion p = (W x 10000 / ratedPower) x 10,
//   Q15 = ((limit / 10) x 32768) / 10000,
//   linear ramp step s = rate x 2^30 / (100000 x 1000) Q30 units per call,
//   Q30(v) = v x 2^30 / 100000 and scaledOutput = 100000 x Q30 / 2^30
//   (both truncating), a ramp over D Q30 units stops moving on call
//   ceil(D / s) - 1.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "active_fresh_object.h"
#include "characteristics/qor_line_power_active_over_frequency.h"

namespace {

using enum LimiterState;

using Fresh = FreshObject<QorLinePowerActiveOverFrequency>;

// P(f) as the reset command leaves it, with the given rated power in W.
QorLinePowerActiveOverFrequency& afterResetCommand(Fresh& fresh, int32_t ratedPowerW) {
  auto& f = *fresh;
  f.reset();
  f.update();
  f.ratedPower.value = ratedPowerW;
  f.rampBackSelect.value = 0;
  return f;
}

struct Limits {
  int32_t upper;
  int32_t lower;
};

// One sample as the control core runs it: the step, then the timers.
Limits sample(QorLinePowerActive& c, int32_t power, int32_t input) {
  Limits l{};
  c.step(power, input, &l.upper, &l.lower);
  c.tickTimers();
  return l;
}

struct Segment {
  int64_t fromSample;
  int32_t input;  // mHz from this sample on
};

struct Checkpoint {
  int64_t sample;
  LimiterState state;
  int32_t upperQ15;
  int32_t lowerQ15;
};

void runScenario(QorLinePowerActive& c, int32_t power, const std::vector<Segment>& segments,
                 const std::vector<Checkpoint>& checkpoints) {
  size_t segment = 0;
  size_t next = 0;
  for (int64_t k = 1; next < checkpoints.size(); ++k) {
    while (segment + 1 < segments.size() && segments[segment + 1].fromSample <= k) ++segment;
    const Limits l = sample(c, power, segments[segment].input);
    if (checkpoints[next].sample != k) continue;
    const Checkpoint& cp = checkpoints[next++];
    EXPECT_EQ(c.state, cp.state) << "sample " << k;
    EXPECT_EQ(l.upper, cp.upperQ15) << "sample " << k;
    EXPECT_EQ(l.lower, cp.lowerQ15) << "sample " << k;
  }
}

// 8000 W of 10000 W (activation power 80000) at 50.000 Hz, then 50.700 Hz,
// 51.200 Hz and back to 50.100 Hz.
//  1 Idle: limits +-100 %.
//  2 beyond 50200: activation at 80000, Q15 (8000 x 32768) / 10000 = 26214.
//  3 activation countdown 0: Active, still the stored activation power.
//  4 first Active sample: the entry lag (time constant 0) takes the stored
//    limits from the ramps standing on the activation power, whose output
//    Q30(80000) = 858993459 reads back as 79999 (26211); the target
//    80000 - 80000 x 500 x 40000 / 10^8 = 64000 is queued.
//  5 64000 -> Q15 20971 (40 % of the activation power per Hz).
//  6 51200: 80000 - 80000 x 1000 x 40000 / 10^8 = 48000 -> 15728; held while beyond.
// 11 50100 in the band: ReleaseDelay (release delay 0).
// 12 Return: ramps from Q30(48000) = 515396075 toward Q30(80000) = 858993459,
//    s = 160 x 2^30 / 10^8 = 1717; D = 343597384 stops on call 200114
//    (call 1 in sample 12). Sample 12 + j copies the output after call j:
//    after 100000 calls 687096075 -> 63990 -> 20968; after 200113 calls
//    858990096 -> 79999 -> 26211.
// 200126 upper ramp settled: Hold for 4000 samples at 79999.
// 204126 RampUp: limits := 80000, upper toward 100000 (D = 214748365, stops on
//    call 125071), lower toward -100000 (D = 1932735283, stops on call 1125646).
//    204127 copies call 1: upper 858995176 -> 80000, lower 858991742 -> 79999 (26211).
//    r0 + 125070: upper 1073738649 -> 99999 (32764); r0 + 125071: 100000 (32768),
//    lower 644246552 -> 60000 (19660).
// 1329772 (r0 + 1125646) neither ramp moving: Idle with the last copies
//    100000 / -99999 (-32764); 1329773 Idle releases to +-100 %.
TEST(ActiveCharacteristicScenario, OverFrequencyReductionRunsThroughEveryState) {
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 10000);
  runScenario(f, 8000, {{1, 50000}, {2, 50700}, {6, 51200}, {11, 50100}},
              {
                  {1, Idle, 32768, -32768},         {2, ActivationDelay, 26214, 26214},
                  {3, Active, 26214, 26214},        {4, Active, 26211, 26211},
                  {5, Active, 20971, 20971},        {6, Active, 15728, 15728},
                  {10, Active, 15728, 15728},       {11, ReleaseDelay, 15728, 15728},
                  {12, Return, 15728, 15728},       {13, Return, 15728, 15728},
                  {100012, Return, 20968, 20968},   {200125, Return, 26211, 26211},
                  {200126, Hold, 26211, 26211},     {204125, Hold, 26211, 26211},
                  {204126, RampUp, 26214, 26214},   {204127, RampUp, 26214, 26211},
                  {329196, RampUp, 32764, 19660},   {329197, RampUp, 32768, 19660},
                  {1329771, RampUp, 32768, -32764}, {1329772, Idle, 32768, -32764},
                  {1329773, Idle, 32768, -32768},
              });
  EXPECT_EQ(f.activeDirection, &f.reduction);
  EXPECT_EQ(f.activationPower, 80000);
  EXPECT_EQ(f.extremePower, 80000);
}

// 3000 W of 10000 W (activation power 30000) at 50.000 Hz, then 49.300 Hz,
// 49.000 Hz and back to 49.950 Hz (inside the increase band 49900..52000).
//  2 below 49800: activation at 30000 -> 9830.
//  4 entry: Q30(30000) = 322122547 reads back as 29999 (9827).
//  5 reference mode 2: 30000 - 100000 x (-500) x 40000 / 10^8 = 50000 -> 16384.
//  6 49000: 30000 + 100000 x 800 x 40000 / 10^8 = 62000 -> 20316.
// 12 Return from Q30(62000) = 665719930 down to Q30(30000) = 322122547:
//    D = 343597383 stops on call 200114; the copy after call 200113 is
//    322125909 -> 30000 (9830).
// 204126 RampUp: upper 30000 -> 100000 (stops on call 437751), lower
//    30000 -> -100000 (stops on call 812967); 204127: lower 322120830 -> 29999 (9827).
// 1017093 (r0 + 812967) Idle with the last copies 100000 / -99999.
TEST(ActiveCharacteristicScenario, UnderFrequencyIncreaseRunsThroughEveryState) {
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 10000);
  runScenario(f, 3000, {{1, 50000}, {2, 49300}, {6, 49000}, {11, 49950}},
              {
                  {1, Idle, 32768, -32768},
                  {2, ActivationDelay, 9830, 9830},
                  {3, Active, 9830, 9830},
                  {4, Active, 9827, 9827},
                  {5, Active, 16384, 16384},
                  {6, Active, 20316, 20316},
                  {10, Active, 20316, 20316},
                  {11, ReleaseDelay, 20316, 20316},
                  {12, Return, 20316, 20316},
                  {200125, Return, 9830, 9830},
                  {200126, Hold, 9830, 9830},
                  {204125, Hold, 9830, 9830},
                  {204126, RampUp, 9830, 9830},
                  {204127, RampUp, 9830, 9827},
                  {1017092, RampUp, 32768, -32764},
                  {1017093, Idle, 32768, -32764},
                  {1017094, Idle, 32768, -32768},
              });
  EXPECT_EQ(f.activeDirection, &f.increasing);
  // Only a power above 100 % would replace the increase's extreme power.
  EXPECT_EQ(f.extremePower, 100000);
}

// Activates, lets the entry lag pass and returns the stored limits after the
// first applied target (sample 5 of the scenarios above).
Limits storedTarget(QorLinePowerActiveOverFrequency& f, int32_t power, int32_t input) {
  for (int k = 0; k < 4; ++k) sample(f, power, input);
  return {f.upperLimit, f.lowerLimit};
}

struct FormulaCase {
  bool reduction;
  uint32_t referenceMode;
  int32_t power;  // W of 100000 W, so the activation power equals it
  int32_t input;
  int32_t gradient;
  unsigned char bidirectional;
  int32_t expectedUpper, expectedLower;
};

TEST(ActiveCharacteristicTest, TargetFormulasAndDirectionLimits) {
  const FormulaCase cases[] = {
      // Gradient 40000, start 50200, input 50700, offset 0, Pm 80000:
      // mode 0 Pm - Pm x 500 x 40000 / 10^8 = 64000; mode 1 100000 - 20000;
      // mode 2 80000 - 100000 x 500 x 40000 / 10^8 = 60000.
      {true, 0, 80000, 50700, 40000, 1, 64000, 64000},
      {true, 1, 80000, 50700, 40000, 1, 80000, 80000},
      {true, 2, 80000, 50700, 40000, 1, 60000, 60000},
      // An unknown reference mode keeps the pair +-100 %.
      {true, 7, 80000, 50700, 40000, 1, 100000, -100000},
      // Increase, start 49800, input 49300, Pm 30000: mode 2 gives 50000,
      // mode 0 30000 + 30000 x 500 x 40000 / 10^8 = 36000.
      {false, 2, 30000, 49300, 40000, 1, 50000, 50000},
      {false, 0, 30000, 49300, 40000, 1, 36000, 36000},
      // Unidirectional feeding in (Pm 50000, mode 0): target
      // 50000 - 50000 x 3500 x 40000 / 10^8 = -20000 stops at 0 / 0;
      // at 51200 the target 30000 gives 30000 / 0.
      {true, 0, 50000, 53700, 40000, 0, 0, 0},
      {true, 0, 50000, 51200, 40000, 0, 30000, 0},
      // Unidirectional consuming (Pm -40000, increase in mode 2, R = -100000,
      // span 100000): 48550 gives -40000 + 1250 x 40 = 10000 -> 0 / 0;
      // 49300 gives -20000; with gradient -40000 the target -60000 is held at Pm.
      {false, 2, -40000, 48550, 40000, 0, 0, 0},
      {false, 2, -40000, 49300, 40000, 0, -20000, -20000},
      {false, 2, -40000, 49300, -40000, 0, -40000, -40000},
  };
  for (const FormulaCase& c : cases) {
    Fresh fresh;
    auto& f = afterResetCommand(fresh, 100000);
    DeratingType& d = c.reduction ? static_cast<DeratingType&>(f.reduction) : f.increasing;
    d.referenceMode.value = c.referenceMode;
    d.gradient.value = c.gradient;
    f.bidirectional.value = c.bidirectional;
    const Limits l = storedTarget(f, c.power, c.input);
    EXPECT_EQ(l.upper, c.expectedUpper) << c.referenceMode << " " << c.power << " " << c.input;
    EXPECT_EQ(l.lower, c.expectedLower) << c.referenceMode << " " << c.power << " " << c.input;
  }
}

TEST(ActiveCharacteristicTest, OffsetCountsTimesTheBidirectionalValue) {
  // Increase, mode 0, Pm 30000, offset 10000: span abs(30000 - 10000 x B).
  // B = 1: 30000 + 20000 x 500 x 40000 / 10^8 = 34000.
  // B = 2 (still bidirectional in the formulas): span 10000 -> 32000.
  const struct {
    unsigned char bidirectional;
    int32_t expected;
  } cases[] = {{1, 34000}, {2, 32000}};
  for (const auto& c : cases) {
    Fresh fresh;
    auto& f = afterResetCommand(fresh, 100000);
    f.increasing.referenceMode.value = 0;
    f.increasing.powerOffset.value = 10000;
    f.bidirectional.value = c.bidirectional;
    // Unidirectional in Idle for B = 2: the increase needs a power below -50 W,
    // so activate bidirectionally and switch afterwards.
    const unsigned char configured = f.bidirectional.value;
    f.bidirectional.value = 1;
    sample(f, 30000, 49300);
    f.bidirectional.value = configured;
    for (int k = 0; k < 3; ++k) sample(f, 30000, 49300);
    EXPECT_EQ(f.upperLimit, c.expected) << int(c.bidirectional);
  }
}

TEST(ActiveCharacteristicTest, PowerConversionToPercentOfRatedPower) {
  const struct {
    int32_t ratedPower, power, expected;
  } cases[] = {
      {700, 350, 50000},
      {700, 1, 140},
      {700, -1, -140},
      {700, 700, 100000},
      // Above 214748 W the product power x 10000 leaves 32 bits; the
      // conversion stays exact: 400000 of 500000 W is 80 %.
      {500000, 400000, 80000},
      // Far beyond 32 bits the stored activation power saturates.
      {1, INT32_MAX, INT32_MAX},
      // Without a rated power there is no relative power.
      {0, 5000, 0},
  };
  for (const auto& c : cases) {
    Fresh fresh;
    auto& f = afterResetCommand(fresh, c.ratedPower);
    sample(f, c.power, 50700);  // bidirectional: engages whatever the sign
    EXPECT_EQ(f.state, ActivationDelay);
    EXPECT_EQ(f.activationPower, c.expected) << c.ratedPower << " " << c.power;
  }
}

TEST(ActiveCharacteristicTest, Q15ConversionOfTheStoredLimits) {
  // Operating mode 0 leaves Idle alone, so the stored limits pass straight
  // through the clamp and the Q15 conversion.
  const struct {
    int32_t limit, q15;
  } cases[] = {{100000, 32768},   {50000, 16384},  {99999, 32764},     {15, 3}, {9, 0}, {-9, 0},
               {-100000, -32768}, {150000, 32768}, {INT32_MIN, -32768}};
  for (const auto& c : cases) {
    Fresh fresh;
    auto& f = afterResetCommand(fresh, 700);
    f.operatingMode.value = 0;
    f.upperLimit = c.limit;
    f.lowerLimit = c.limit;
    const Limits l = sample(f, 700, 60000);
    EXPECT_EQ(f.state, Idle);
    EXPECT_EQ(l.upper, c.q15) << c.limit;
    EXPECT_EQ(l.lower, c.q15) << c.limit;
  }
}

TEST(ActiveCharacteristicTest, UnidirectionalEngagementNeedsThePowerOnTheRightSide) {
  const struct {
    int32_t input, power;
    LimiterState state;
  } cases[] = {{50201, 1, ActivationDelay},
               {50201, 0, Idle},
               {49799, -51, ActivationDelay},
               {49799, -50, Idle}};
  for (const auto& c : cases) {
    Fresh fresh;
    auto& f = afterResetCommand(fresh, 700);
    f.bidirectional.value = 0;
    sample(f, c.power, c.input);
    EXPECT_EQ(f.state, c.state) << c.input << " " << c.power;
  }
  // Beyond the reduction's start without feed-in: the increase is not tested
  // and the limits are not released.
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 700);
  f.bidirectional.value = 2;  // counts as unidirectional here
  f.upperLimit = 5000;
  f.lowerLimit = -5000;
  const Limits l = sample(f, 0, 50300);
  EXPECT_EQ(f.state, Idle);
  EXPECT_EQ(l.upper, (500 * 32768) / 10000);
  EXPECT_EQ(l.lower, -(500 * 32768) / 10000);
}

TEST(ActiveCharacteristicTest, OperatingModeZeroNeverEngages) {
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 700);
  f.operatingMode.value = 0;
  for (int32_t input : {51000, 49000, 50000}) {
    const Limits l = sample(f, 500, input);
    EXPECT_EQ(f.state, Idle);
    EXPECT_EQ(l.upper, 32768);
    EXPECT_EQ(l.lower, -32768);
  }
}

TEST(ActiveCharacteristicTest, ActivationDelayRevertsButStillEntersActiveOnAnExpiredCountdown) {
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 700);
  sample(f, 500, 50700);
  ASSERT_EQ(f.state, ActivationDelay);
  // Back in the band with the countdown already 0: revert to Idle, then Active.
  sample(f, 500, 50100);
  EXPECT_EQ(f.state, Active);
  EXPECT_EQ(f.previousState, Idle);
}

TEST(ActiveCharacteristicTest, ActivationDelayCountsSamples) {
  // A delay of n >= 1 makes the transition in sample k + n.
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 700);
  f.activationDelay.value = 3;
  sample(f, 500, 50700);  // k: armed
  sample(f, 500, 50700);  // k + 1 sees 2
  sample(f, 500, 50700);  // k + 2 sees 1
  EXPECT_EQ(f.state, ActivationDelay);
  sample(f, 500, 50700);  // k + 3 sees 0
  EXPECT_EQ(f.state, Active);
}

TEST(ActiveCharacteristicTest, OutsideModeTwoAReductionLimitOnlyFalls) {
  // Mode 1 without lag, Pm 80000: 50700 gives 64000; 50575 would give
  // 80000 - 80000 x 375 x 40000 / 10^8 = 68000 (not applied); 50825 gives
  // 60000 (applied). In mode 2 the 68000 applies.
  const struct {
    uint32_t mode;
    int32_t afterRise, afterFall;
  } cases[] = {{1, 64000, 60000}, {2, 68000, 60000}};
  for (const auto& c : cases) {
    Fresh fresh;
    auto& f = afterResetCommand(fresh, 100000);
    f.operatingMode.value = c.mode;
    EXPECT_EQ(storedTarget(f, 80000, 50700).upper, 64000);
    sample(f, 80000, 50575);
    EXPECT_EQ(f.upperLimit, c.afterRise) << c.mode;
    sample(f, 80000, 50825);
    EXPECT_EQ(f.upperLimit, c.afterFall) << c.mode;
  }
}

TEST(ActiveCharacteristicTest, EntryLagGovernsOnlyTheFirstActivationAfterReset) {
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 10000);
  f.entryLagTimeConstant.value = 100;
  sample(f, 8000, 50700);  // ActivationDelay
  sample(f, 8000, 50700);  // Active
  // Entry: lag toward 64000 with time constant 100; the caller gets the ramp
  // output of this sample: (100 x 858993459 + 687194767) / 101 = 857292481
  // -> 79841 -> Q15 (7984 x 32768) / 10000 = 26161.
  const Limits entry = sample(f, 8000, 50700);
  EXPECT_EQ(f.stateEntered, 1);
  EXPECT_EQ(entry.upper, 26161);
  EXPECT_EQ(entry.lower, 26161);
  // Leave through the band into Return, then beyond again: the new activation
  // (Pm 80000) applies its target directly on its second Active sample.
  sample(f, 8000, 50100);  // ReleaseDelay
  sample(f, 8000, 50100);  // Return
  sample(f, 8000, 50700);  // out of the band: ActivationDelay
  EXPECT_EQ(f.state, ActivationDelay);
  sample(f, 8000, 50700);  // Active
  sample(f, 8000, 50700);  // no entry this time: 64000 applies
  EXPECT_EQ(f.stateEntered, 0);
  EXPECT_EQ(f.upperLimit, 64000);
  const Limits direct = sample(f, 8000, 50700);
  EXPECT_EQ(direct.upper, 20971);
}

TEST(ActiveCharacteristicTest, ReleaseDelayFallsBackToActiveWithoutRearming) {
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 10000);
  f.releaseDelay.value = 5;
  storedTarget(f, 8000, 50700);
  sample(f, 8000, 50100);  // armed with 5, ticked to 4
  EXPECT_EQ(f.state, ReleaseDelay);
  sample(f, 8000, 50700);  // out of the band: Active, countdown ticks on to 3
  EXPECT_EQ(f.state, Active);
  EXPECT_EQ(f.releaseCountdown, 3);
  sample(f, 8000, 50100);  // Active in the band arms it again
  EXPECT_EQ(f.state, ReleaseDelay);
  EXPECT_EQ(f.releaseCountdown, 4);
}

TEST(ActiveCharacteristicTest, LeavingTheBandDuringReturnRestartsFromTheCurrentPower) {
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 10000);
  storedTarget(f, 8000, 50700);
  sample(f, 8000, 50100);  // ReleaseDelay
  sample(f, 8000, 50100);  // Return
  ASSERT_EQ(f.state, Return);
  // 50200 is neither in the band (0, 50200) nor beyond the start: restart.
  sample(f, 6000, 50200);
  EXPECT_EQ(f.state, ActivationDelay);
  EXPECT_EQ(f.activationPower, 60000);
  EXPECT_EQ(f.upperLimit, 60000);
}

// Operating mode 1 with the proportional return (rate choice threshold 0),
// 8000 W of 10000 W: Active at sample 5, ReleaseDelay at 6, Return from 7
// with call 1 of the return ramp in sample 7; Hold in sample 7 + c.
struct ProportionalCase {
  int32_t input;
  int32_t limit;       // stored limit before the return
  int64_t holdSample;  // 7 + the call on which the upper ramp stops
};

TEST(ActiveCharacteristicTest, ProportionalReturnAlwaysEnds) {
  const ProportionalCase cases[] = {
      // 50700: limit 64000, rate abs((16000 / 10 x 333) / 10000) = 53, s = 569,
      // D = Q30(80000) - Q30(64000) = 171798692 -> stops on call 301930.
      {50700, 64000, 7 + 301930},
      // 50206: limit 80000 - 192 = 79808, rate (19 x 333) / 10000 = 0; the
      // return would never arrive. With the least rate 1 (s = 10) it covers
      // D = 2061585 and stops on call 206158.
      {50206, 79808, 7 + 206158},
  };
  for (const ProportionalCase& c : cases) {
    Fresh fresh;
    auto& f = afterResetCommand(fresh, 10000);
    f.operatingMode.value = 1;
    f.rateChoiceThreshold.value = 0;
    for (int k = 1; k <= 5; ++k) sample(f, 8000, k == 1 ? 50000 : c.input);
    ASSERT_EQ(f.upperLimit, c.limit);
    sample(f, 8000, 50100);  // 6: ReleaseDelay
    int64_t k = 7;
    for (; k < c.holdSample; ++k) {
      sample(f, 8000, 50100);
      ASSERT_EQ(f.state, Return) << "sample " << k;
    }
    sample(f, 8000, 50100);
    EXPECT_EQ(f.state, Hold) << c.input;
  }
}

TEST(ActiveCharacteristicTest, TargetBeyondSixtyFourBitsSaturates) {
  // span 80000 x (2^31 - 1 - 50200) x (2^31 - 1) exceeds 64 bits: the target
  // saturates far below -100 % and the limit ends at -100 %, never wrapping.
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 10000);
  f.reduction.gradient.value = INT32_MAX;
  storedTarget(f, 8000, INT32_MAX);
  EXPECT_EQ(f.upperLimit, -100000);
  // A negative gradient of the same size saturates the other way: +100 %.
  Fresh other;
  auto& g = afterResetCommand(other, 10000);
  g.reduction.gradient.value = INT32_MIN;
  storedTarget(g, 8000, INT32_MAX);
  EXPECT_EQ(g.upperLimit, 100000);
}

TEST(ActiveCharacteristicTest, TimersCountDownToZeroAndKeepNegativeDelays) {
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 700);
  f.activationCountdown = 2;
  f.releaseCountdown = 0;
  f.holdCountdown = -3;
  for (int i = 0; i < 3; ++i) f.tickTimers();
  EXPECT_EQ(f.activationCountdown, 0);
  EXPECT_EQ(f.releaseCountdown, 0);
  EXPECT_EQ(f.holdCountdown, -3);
}

TEST(ActiveCharacteristicTest, EngagedStatesAndClamp) {
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 700);
  const struct {
    LimiterState state;
    bool engaged;
  } states[] = {{Idle, false},
                {ActivationDelay, false},
                {Active, true},
                {ReleaseDelay, true},
                {Return, true},
                {Hold, true},
                {RampUp, false},
                {static_cast<LimiterState>(-1), false},
                {static_cast<LimiterState>(7), false},
                {static_cast<LimiterState>(INT32_MIN), false}};
  for (const auto& s : states) {
    f.state = s.state;
    EXPECT_EQ(f.isEngaged(), s.engaged) << static_cast<int32_t>(s.state);
  }
  EXPECT_EQ(QorLinePowerActive::clampPercent(INT32_MIN), -100000);
  EXPECT_EQ(QorLinePowerActive::clampPercent(-99999), -99999);
  EXPECT_EQ(QorLinePowerActive::clampPercent(100001), 100000);
}

TEST(ActiveCharacteristicTest, ReleaseLimitsReturnsToIdle) {
  Fresh fresh;
  auto& f = afterResetCommand(fresh, 10000);
  storedTarget(f, 8000, 50700);
  f.releaseLimits();
  EXPECT_EQ(f.state, Idle);
  EXPECT_EQ(f.previousState, Active);
  EXPECT_EQ(f.upperLimit, 100000);
  EXPECT_EQ(f.lowerLimit, -100000);
}

}  // namespace
