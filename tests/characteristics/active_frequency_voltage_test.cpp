// Configuration, update and reset of the P(f) and P(U) characteristics.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "active_fresh_object.h"
#include "characteristics/qor_line_power_active_over_frequency.h"
#include "characteristics/qor_line_power_active_over_voltage.h"
#include "config/registry.h"

namespace {

// Short aliases for the three parameter modes, so that each row of the expected tables below fits
// on one line.
constexpr ParameterMode M = ParameterMode::Mandatory;
constexpr ParameterMode O = ParameterMode::Optional;
constexpr ParameterMode I = ParameterMode::Internal;

// One registry entry: a configurable value with its fields, or (isValue
// false) a configurable object.
struct Entry {
  // Address that must sit in the registry slot. For an object entry, the remaining fields are
  // zeros that are never compared.
  const ObjectConfigurable* object;
  bool isValue;
  int64_t value, defaultValue;
  uint32_t id;
  int8_t exponent;
  ParameterMode mode;
  int32_t loaded;
};

// Copies what construction left in one configurable value. Value and default are widened to
// int64_t, so one Entry type can hold values of every DataType<T>.
template <class T>
Entry valueEntry(const DataType<T>& v) {
  return {&v, true, v.value, v.defaultValue, v.id, v.exponent, v.mode, v.loaded};
}

// Marks the characteristic itself or one of its two direction objects. Only the registry address
// of such an entry is checked.
Entry objectEntry(const ObjectConfigurable& o) {
  return {&o, false, 0, 0, 0, 0, I, 0};
}

// Every entry of a characteristic in the order it must hold in the registry.
std::vector<Entry> entriesOf(const QorLinePowerActive& c) {
  // Short names for the two direction objects, whose fields make up most of the list.
  const auto& r = c.reduction;
  const auto& i = c.increasing;
  // Layout: the characteristic at 0, its 13 own values at 1 to 13, reduction at 14 with 12 values,
  // increasing at 27 with 8 values, and voltageType at 36. That is 1 + 13 + 1 + 12 + 1 + 8 + 1 =
  // 37 entries, matching the offsets the end-to-end test reads.
  return {objectEntry(c),
          valueEntry(c.ratedPower),
          valueEntry(c.operatingMode),
          valueEntry(c.rampBackSelect),
          valueEntry(c.activationDelay),
          valueEntry(c.releaseDelay),
          valueEntry(c.holdTime),
          valueEntry(c.rateChoiceThreshold),
          valueEntry(c.returnRate),
          valueEntry(c.proportionalReturnFactor),
          valueEntry(c.rampBackRate),
          valueEntry(c.lagTimeConstant),
          valueEntry(c.entryLagTimeConstant),
          valueEntry(c.bidirectional),
          objectEntry(r),
          valueEntry(r.gradientMode),
          valueEntry(r.referenceMode),
          valueEntry(r.startThreshold),
          valueEntry(r.releaseUpper),
          valueEntry(r.releaseLower),
          valueEntry(r.gradient),
          valueEntry(r.endPoint),
          valueEntry(r.powerOffset),
          valueEntry(r.ratedPower),
          valueEntry(r.offsetBasePower1),
          valueEntry(r.offsetBasePower2),
          valueEntry(r.offsetBasePower3),
          objectEntry(i),
          valueEntry(i.gradientMode),
          valueEntry(i.referenceMode),
          valueEntry(i.startThreshold),
          valueEntry(i.releaseUpper),
          valueEntry(i.releaseLower),
          valueEntry(i.gradient),
          valueEntry(i.endPoint),
          valueEntry(i.powerOffset),
          valueEntry(c.voltageType)};
}

// The state a freshly constructed value must show. The current value is compared against
// defaultValue as well.
struct Expected {
  int64_t defaultValue;
  uint32_t id;
  int8_t exponent;
  ParameterMode mode;
};

// Rows in registration order; the three object entries are marked by X.
constexpr Expected X{0, 0, 0, I};

// Row k belongs to entry k of entriesOf. The X rows at 0, 14 and 27 are skipped by
// expectConstructedAs. lagTimeConstant is the one Mandatory value here with id 0.
const Expected kFrequencyTable[37] = {
    X,
    {700, 0x81001405u, 0, M},      // ratedPower
    {2, 0x82001916u, 0, M},        // operatingMode
    {0, 0x8700191du, 0, M},        // rampBackSelect
    {100, 0x8000190du, -3, M},     // activationDelay
    {0, 0x8100190du, -3, M},       // releaseDelay
    {4000, 0x8300190du, -3, O},    // holdTime
    {100000, 0x83001921u, -3, M},  // rateChoiceThreshold
    {160, 0x81001923u, -3, M},     // returnRate
    {333, 0x82001923u, -3, M},     // proportionalReturnFactor
    {167, 0x83001923u, -3, M},     // rampBackRate
    {1000, 0u, -3, M},             // lagTimeConstant
    {100, 0x8c00190du, -3, M},     // entryLagTimeConstant
    {1, 0x8000201du, 0, O},        // bidirectional
    X,
    {0, 0x80002016u, 0, O},       // reduction gradientMode
    {0, 0x83001916u, 0, O},       // referenceMode
    {50200, 0x8000190bu, -3, M},  // startThreshold
    {50050, 0x8200190bu, -3, M},  // releaseUpper
    {45000, 0x8100190bu, -3, M},  // releaseLower
    {40000, 0x80001922u, -3, M},  // gradient
    {0, 0x8000200bu, -3, O},      // endPoint
    {0, 0x85002018u, -3, O},      // powerOffset
    {700, 0x81001405u, 0, M},     // PowerReduction ratedPower
    {0, 0x81021305u, 0, M},       // offsetBasePower1
    {0, 0x02021305u, 0, M},       // offsetBasePower2
    {0, 0x87021305u, 0, M},       // offsetBasePower3
    X,
    {0, 0x80002016u, 0, O},       // increase gradientMode
    {2, 0x84001916u, 0, O},       // referenceMode
    {49800, 0x8200200bu, -3, O},  // startThreshold
    {52000, 0x8300200bu, -3, O},  // releaseUpper
    {49900, 0x8400200bu, -3, O},  // releaseLower
    {40000, 0x80002022u, -3, O},  // gradient
    {0, 0x8100200bu, -3, O},      // endPoint
    {0, 0x86002018u, -3, O},      // powerOffset
    {0, 0x11001e16u, 0, M},       // voltageType
};

// Same layout as the P(f) table. Most timing and rate values are Internal with id 0, because
// update writes them itself. The voltage thresholds use millivolts with exponent -3.
const Expected kVoltageTable[37] = {
    X,
    {700, 0x81001405u, 0, M},    // ratedPower
    {0, 0x8100191du, 0, M},      // operatingMode (the enable)
    {0, 0u, 0, I},               // rampBackSelect
    {0, 0u, 0, I},               // activationDelay
    {0, 0u, 0, I},               // releaseDelay
    {0, 0u, -3, I},              // holdTime
    {0, 0u, 0, I},               // rateChoiceThreshold
    {0, 0u, 0, I},               // returnRate
    {0, 0u, 0, I},               // proportionalReturnFactor
    {0, 0u, 0, I},               // rampBackRate
    {1000, 0x8400190du, -3, M},  // lagTimeConstant
    {0, 0u, 0, I},               // entryLagTimeConstant
    {1, 0x8000211du, 0, O},      // bidirectional
    X,
    {0, 0u, 0, I},                 // reduction gradientMode
    {1, 0x83002116u, 0, O},        // referenceMode
    {250000, 0x80001901u, -3, M},  // startThreshold
    {250000, 0x80001901u, -3, M},  // releaseUpper (same id as the start)
    {0, 0u, -3, I},                // releaseLower
    {10, 0x80001924u, -3, M},      // gradient
    {0, 0u, -3, I},                // endPoint
    {0, 0u, -3, I},                // powerOffset
    {700, 0x81001405u, 0, M},      // PowerReduction ratedPower
    {0, 0x81021305u, 0, M},        // offsetBasePower1
    {0, 0x02021305u, 0, M},        // offsetBasePower2
    {0, 0x87021305u, 0, M},        // offsetBasePower3
    X,
    {0, 0u, 0, I},             // increase gradientMode
    {1, 0x84002116u, 0, O},    // referenceMode
    {0, 0x82002101u, -3, O},   // startThreshold
    {999999, 0u, -3, I},       // releaseUpper
    {0, 0x82002101u, -3, O},   // releaseLower (same id as the start)
    {10, 0x80002124u, -3, O},  // gradient
    {0, 0u, -3, I},            // endPoint
    {0, 0u, -3, I},            // powerOffset
    {0, 0x11001e16u, 0, M},    // voltageType
};

// Checks that the 37 registry slots from firstIndex hold the characteristic's entries in entriesOf
// order. It also checks that every value still equals its default, has its table id, exponent and
// mode, and is not loaded.
void expectConstructedAs(const QorLinePowerActive& c, uint32_t firstIndex,
                         const Expected (&table)[37]) {
  const std::vector<Entry> entries = entriesOf(c);
  // Stops before indexing the 37-row table if entriesOf ever lists a different number of entries.
  ASSERT_EQ(entries.size(), 37u);
  for (uint32_t k = 0; k < 37; ++k) {
    const Entry& e = entries[k];
    EXPECT_EQ(ObjectRegistry::objects[firstIndex + k], e.object) << "entry " << k;
    // Object entries carry no value fields to compare.
    if (!e.isValue) continue;
    const Expected& x = table[k];
    EXPECT_EQ(e.value, x.defaultValue) << "entry " << k;
    EXPECT_EQ(e.defaultValue, x.defaultValue) << "entry " << k;
    EXPECT_EQ(e.id, x.id) << "entry " << k;
    EXPECT_EQ(e.exponent, x.exponent) << "entry " << k;
    EXPECT_EQ(e.mode, x.mode) << "entry " << k;
    EXPECT_EQ(e.loaded, 0) << "entry " << k;
  }
}

TEST(ActiveFrequencyVoltageTest, FrequencyCharacteristicIsConstructedWithItsTable) {
  // The registry count is taken before construction, so the new entries can be located as the next
  // 37 slots.
  const uint32_t before = ObjectRegistry::objectCount;
  FreshObject<QorLinePowerActiveOverFrequency> fresh;
  auto& f = *fresh;
  // Construction appends exactly 37 entries, so the characteristic's own entry lands at the old
  // count.
  EXPECT_EQ(ObjectRegistry::objectCount, before + 37);
  expectConstructedAs(f, before, kFrequencyTable);
  EXPECT_EQ(f.state, LimiterState::Idle);
  // A new P(f) starts with full-scale limits of +-100000 and no direction chosen; activeDirection
  // stays null until a step engages one.
  EXPECT_EQ(f.upperLimit, 100000);
  EXPECT_EQ(f.lowerLimit, -100000);
  EXPECT_EQ(f.activeDirection, nullptr);
}

TEST(ActiveFrequencyVoltageTest, VoltageCharacteristicIsConstructedWithItsTable) {
  const uint32_t before = ObjectRegistry::objectCount;
  FreshObject<QorLinePowerActiveOverVoltage> fresh;
  auto& u = *fresh;
  EXPECT_EQ(ObjectRegistry::objectCount, before + 37);
  expectConstructedAs(u, before, kVoltageTable);
}

// Although Mandatory, a value with id 0 reports 0 as its missing id. activationDelay, unloaded but
// with an id, reports that id.
TEST(ActiveFrequencyVoltageTest, MandatoryLagTimeConstantWithoutIdIsNeverReportedMissing) {
  FreshObject<QorLinePowerActiveOverFrequency> fresh;
  auto& f = *fresh;
  EXPECT_EQ(f.lagTimeConstant.getMissingId(), 0u);
  EXPECT_EQ(f.activationDelay.getMissingId(), 0x8000190du);
}

// Mode 1 keeps the default band edges 45000 and 50050. In mode 2, update overwrites the
// reduction's upper edge with the start threshold.
TEST(ActiveFrequencyVoltageTest, FrequencyUpdateRewritesTheReductionBandOnlyInModeTwo) {
  FreshObject<QorLinePowerActiveOverFrequency> fresh;
  auto& f = *fresh;
  f.operatingMode.value = 1;
  EXPECT_EQ(f.update(), 0);
  EXPECT_EQ(f.reduction.releaseLower.value, 45000);
  EXPECT_EQ(f.reduction.releaseUpper.value, 50050);

  f.operatingMode.value = 2;
  // Marked as loaded so the test can see that the flag travels with the whole copy into
  // releaseUpper.
  f.reduction.startThreshold.loaded = 1;
  EXPECT_EQ(f.update(), 0);
  // The upper edge is a whole copy of the start threshold ...
  EXPECT_EQ(f.reduction.releaseUpper.value, 50200);
  EXPECT_EQ(f.reduction.releaseUpper.defaultValue, 50200);
  EXPECT_EQ(f.reduction.releaseUpper.id, 0x8000190bu);
  EXPECT_EQ(f.reduction.releaseUpper.mode, ParameterMode::Mandatory);
  EXPECT_EQ(f.reduction.releaseUpper.loaded, 1);
  // ... the lower edge only takes the value 0.
  EXPECT_EQ(f.reduction.releaseLower.value, 0);
  EXPECT_EQ(f.reduction.releaseLower.defaultValue, 45000);
  EXPECT_EQ(f.reduction.releaseLower.id, 0x8100190bu);
  // The increase is left alone.
  EXPECT_EQ(f.increasing.releaseLower.value, 49900);
  EXPECT_EQ(f.increasing.releaseUpper.value, 52000);
}

// The enable value is mapped to an operating mode: 1 gives 2, while 0 and 2 both give 0. In every
// case update writes the same fixed run values.
TEST(ActiveFrequencyVoltageTest, VoltageUpdateMapsTheEnableAndWritesTheRunValues) {
  const struct {
    uint32_t enable, mode;
    int32_t releaseLower, releaseUpper;
  } cases[] = {{1, 2, 0, 250000}, {0, 0, 0, 250000}, {2, 0, 0, 250000}};
  for (const auto& c : cases) {
    FreshObject<QorLinePowerActiveOverVoltage> fresh;
    auto& u = *fresh;
    u.operatingMode.value = c.enable;
    // Set beforehand, so the test shows that update clears it.
    u.stateEntered = 1;
    EXPECT_EQ(u.update(), 0);
    EXPECT_EQ(u.operatingMode.value, c.mode) << c.enable;
    EXPECT_EQ(u.reduction.releaseLower.value, c.releaseLower);
    EXPECT_EQ(u.reduction.releaseUpper.value, c.releaseUpper);
    EXPECT_EQ(u.returnRate.value, 900000);
    EXPECT_EQ(u.proportionalReturnFactor.value, 900000);
    EXPECT_EQ(u.rampBackRate.value, 900000);
    EXPECT_EQ(u.entryLagTimeConstant.value, 60);
    EXPECT_EQ(u.rateChoiceThreshold.value, 100000);
    EXPECT_EQ(u.rampBackSelect.value, 0u);
    EXPECT_EQ(u.activationDelay.value, 0);
    EXPECT_EQ(u.releaseDelay.value, 0);
    EXPECT_EQ(u.useLag, 1);
    EXPECT_EQ(u.stateEntered, 0);
    // Values only: the defaults stay.
    EXPECT_EQ(u.returnRate.defaultValue, 0);
    EXPECT_EQ(u.entryLagTimeConstant.mode, ParameterMode::Internal);
  }
  // A second update turns mode 2 into 0.
  FreshObject<QorLinePowerActiveOverVoltage> fresh;
  auto& u = *fresh;
  u.operatingMode.value = 1;
  u.update();
  u.update();
  EXPECT_EQ(u.operatingMode.value, 0u);
}

// A voltage basis, the two start thresholds written in, and the thresholds update must leave.
struct ScalingCase {
  int32_t voltageType;
  int32_t reductionStart, increaseStart;
  int32_t expectedReductionStart, expectedIncreaseStart;
};

// Only bases 2 and 3 scale, multiplying by 443 and dividing by 256 with rounding toward minus
// infinity. Both the start threshold and the edge that duplicates it are scaled in each direction.
TEST(ActiveFrequencyVoltageTest, LineToLineBasisScalesTheFourThresholds) {
  const ScalingCase cases[] = {
      // floor(250000 x 443 / 256) = 432617; 0 stays 0; floor(-443 / 256) = -2.
      {2, 250000, 0, 432617, 0},
      {3, 250000, -1, 432617, -2},
      {0, 250000, -1, 250000, -1},
      {1, 250000, -1, 250000, -1},
      {4, 250000, -1, 250000, -1},
      // Beyond +-4847592 mV the product leaves 32 bits; it no longer wraps:
      // floor(5000000 x 443 / 256) = 8652343, and the extremes saturate.
      {2, 5000000, -5000000, 8652343, -8652344},
      {2, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},
  };
  for (const ScalingCase& c : cases) {
    FreshObject<QorLinePowerActiveOverVoltage> fresh;
    auto& u = *fresh;
    u.voltageType.value = c.voltageType;
    u.reduction.startThreshold.value = c.reductionStart;
    u.reduction.releaseUpper.value = c.reductionStart;
    u.increasing.startThreshold.value = c.increaseStart;
    u.increasing.releaseLower.value = c.increaseStart;
    // Set apart from the thresholds, to show that this edge is not part of the scaling.
    u.increasing.releaseUpper.value = 999999;
    u.update();
    EXPECT_EQ(u.reduction.startThreshold.value, c.expectedReductionStart) << c.voltageType;
    EXPECT_EQ(u.reduction.releaseUpper.value, c.expectedReductionStart) << c.voltageType;
    EXPECT_EQ(u.increasing.startThreshold.value, c.expectedIncreaseStart) << c.voltageType;
    EXPECT_EQ(u.increasing.releaseLower.value, c.expectedIncreaseStart) << c.voltageType;
    EXPECT_EQ(u.increasing.releaseUpper.value, 999999);  // not a scaled threshold
    // Scaling touches values only; the default remains 250000.
    EXPECT_EQ(u.reduction.startThreshold.defaultValue, 250000);
  }
  // Each update scales the current values again: 432617 -> 748630.
  FreshObject<QorLinePowerActiveOverVoltage> fresh;
  auto& u = *fresh;
  u.voltageType.value = 2;
  u.update();
  u.update();
  EXPECT_EQ(u.reduction.startThreshold.value, 748630);
}

// Drives a characteristic into Active with its lower ramp moved off zero.
void engage(QorLinePowerActive& c) {
  c.operatingMode.value = 2;
  c.bidirectional.value = 1;
  c.ratedPower.value = 700;
  c.activationDelay.value = 0;
  // Receive the step's limit outputs, which engage discards.
  int32_t u = 0;
  int32_t l = 0;
  for (int k = 0; k < 3; ++k) {
    c.step(350, c.reduction.startThreshold.value + 1, &u, &l);
    c.tickTimers();
  }
}

// reset clears the state history, lag flag, extreme power and the activation and release
// countdowns, and restores the +-100000 limits. It zeroes the values of the two delays and the
// entry lag but keeps their defaults. The hold countdown and the chosen direction are kept.
TEST(ActiveFrequencyVoltageTest, FrequencyResetReturnsToIdleWithTheUpperRampAtFullScale) {
  FreshObject<QorLinePowerActiveOverFrequency> fresh;
  auto& f = *fresh;
  engage(f);
  ASSERT_TRUE(f.isEngaged());
  f.useLag = 1;
  f.extremePower = 123;
  f.holdCountdown = 9;
  f.activationCountdown = 4;
  f.releaseCountdown = 5;
  // Captured before reset, so the test can show that reset leaves the lower ramp where engage
  // moved it.
  const int32_t lowerOutput = f.lowerRamp.scaledOutput();
  f.reset();
  EXPECT_EQ(f.state, LimiterState::Idle);
  EXPECT_EQ(f.previousState, LimiterState::Idle);
  EXPECT_EQ(f.lastStateSeen, LimiterState::Idle);
  EXPECT_EQ(f.useLag, 0);
  EXPECT_EQ(f.extremePower, 0);
  EXPECT_EQ(f.activationCountdown, 0);
  EXPECT_EQ(f.releaseCountdown, 0);
  EXPECT_EQ(f.holdCountdown, 9);  // left alone
  EXPECT_EQ(f.upperLimit, 100000);
  EXPECT_EQ(f.lowerLimit, -100000);
  EXPECT_EQ(f.activationDelay.value, 0);
  EXPECT_EQ(f.releaseDelay.value, 0);
  EXPECT_EQ(f.entryLagTimeConstant.value, 0);
  EXPECT_EQ(f.activationDelay.defaultValue, 100);
  EXPECT_EQ(f.activeDirection, &f.reduction);  // left alone
  // The upper ramp is put straight at full scale in linear mode, with rate 167, which is the
  // rampBackRate default.
  EXPECT_EQ(f.upperRamp.scaledOutput(), 100000);
  EXPECT_EQ(f.upperRamp.linear, 1u);
  EXPECT_EQ(f.upperRamp.rate, 167);
  EXPECT_EQ(f.lowerRamp.scaledOutput(), lowerOutput);
  // The next step settles the upper ramp without movement.
  f.upperRamp.step();
  EXPECT_EQ(f.upperRamp.moving, 0);
  EXPECT_EQ(f.upperRamp.scaledOutput(), 100000);
}

// P(U) reset keeps the lag flag and the entry lag written by update, but still zeroes the
// activation delay. Its upper ramp restarts at full scale in lag mode (linear 0) rather than
// linear.
TEST(ActiveFrequencyVoltageTest, VoltageResetKeepsLagSettingsAndUsesALag) {
  FreshObject<QorLinePowerActiveOverVoltage> fresh;
  auto& u = *fresh;
  engage(u);
  ASSERT_TRUE(u.isEngaged());
  u.useLag = 1;
  u.entryLagTimeConstant.value = 60;
  u.activationDelay.value = 7;
  u.reset();
  EXPECT_EQ(u.state, LimiterState::Idle);
  EXPECT_EQ(u.useLag, 1);
  EXPECT_EQ(u.entryLagTimeConstant.value, 60);
  EXPECT_EQ(u.activationDelay.value, 0);
  EXPECT_EQ(u.upperLimit, 100000);
  EXPECT_EQ(u.lowerLimit, -100000);
  EXPECT_EQ(u.upperRamp.scaledOutput(), 100000);
  EXPECT_EQ(u.upperRamp.linear, 0u);
  EXPECT_EQ(u.upperRamp.rate, 167);
}

TEST(ActiveFrequencyVoltageTest, VoltageCharacteristicStaysIdleWhileDisabled) {
  // As after the reset command: enable 0 gives operating mode 0.
  FreshObject<QorLinePowerActiveOverVoltage> fresh;
  auto& u = *fresh;
  // reset followed by update, with the default enable of 0, leaves operating mode 0.
  u.reset();
  u.update();
  u.ratedPower.value = 9000;
  // 300000 and 250001 lie above the 250000 reduction start, and 100 lies above the increase start
  // of 0. Each must still leave the state Idle.
  for (int32_t mV : {300000, 250001, 100}) {
    int32_t upper = 0;
    int32_t lower = 0;
    u.step(9000, mV, &upper, &lower);
    u.tickTimers();
    EXPECT_EQ(u.state, LimiterState::Idle);
    // Full-scale limits in Q15: 100000 of 100000 gives 32768 and -32768.
    EXPECT_EQ(upper, 32768);
    EXPECT_EQ(lower, -32768);
  }
}

TEST(ActiveFrequencyVoltageTest, EnabledVoltageCharacteristicLimitsAbove250Volts) {
  // Enable 1 with the other defaults: operating mode 2, no delays, entry lag
  // 60. At 260000 mV the reduction (reference mode 1, gradient 10) targets
  // 100000 - 100000 x 10000 x 10 / 10^8 = 99900, 0.01 % of rated power less
  // per V; the first Active sample sets it as the lag target of both ramps:
  // Q30(99900) = 99900 x 2^30 / 100000 = 1072668082.
  FreshObject<QorLinePowerActiveOverVoltage> fresh;
  auto& u = *fresh;
  u.reset();
  // Enable 1, which update maps to operating mode 2.
  u.operatingMode.value = 1;
  u.update();
  // Rated power is 9000 and the step power 4500. The expected targets below follow from the 260000
  // mV input, with no power term in their derivation.
  u.ratedPower.value = 9000;
  for (int k = 0; k < 3; ++k) {
    int32_t upper = 0;
    int32_t lower = 0;
    u.step(4500, 260000, &upper, &lower);
    u.tickTimers();
  }
  EXPECT_EQ(u.state, LimiterState::Active);
  EXPECT_EQ(u.upperRamp.linear, 0u);
  // The lag rate is the entry lag of 60 that update wrote.
  EXPECT_EQ(u.upperRamp.rate, 60);
  EXPECT_EQ(u.upperRamp.targetQ30, 1072668082);
  EXPECT_EQ(u.lowerRamp.targetQ30, 1072668082);
}

// After reset and update, the reduction start of 50200 and the increase start of 49800 are strict
// bounds. A sample exactly on a bound stays Idle, and one mHz beyond it enters ActivationDelay on
// the very first step.
TEST(ActiveFrequencyVoltageTest, FrequencyThresholdsAfterTheResetCommand) {
  const struct {
    int32_t mHz;
    LimiterState state;
  } cases[] = {{50200, LimiterState::Idle},
               {50201, LimiterState::ActivationDelay},
               {49800, LimiterState::Idle},
               {49799, LimiterState::ActivationDelay}};
  for (const auto& c : cases) {
    FreshObject<QorLinePowerActiveOverFrequency> fresh;
    auto& f = *fresh;
    f.reset();
    // Default operating mode 2, so this update also rewrites the reduction's upper edge to 50200.
    f.update();
    int32_t upper = 0;
    int32_t lower = 0;
    f.step(350, c.mHz, &upper, &lower);
    EXPECT_EQ(f.state, c.state) << c.mHz;
  }
}

}  // namespace
