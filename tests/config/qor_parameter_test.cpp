// The device and grid parameter set: defaults, registration, derivations.
#include <gtest/gtest.h>

#include <cstdint>

#include "config/registry.h"
#include "control/model_objects.h"
#include "control/power_limits.h"

namespace {

// A usable parameter set without going through the step function.
void setRatings(int32_t ratedPower, int32_t currentRange, uint32_t cosPhiMin) {
  // Maximum apparent, rated apparent and rated active power all get the same value. This matches
  // the equal-powers case, in which update() keeps the rated values and reports no correction.
  QorParameter& p = qorParameter;
  p.maxApparentPower.value = ratedPower;
  p.ratedApparentPower.value = ratedPower;
  p.ratedActivePower.value = ratedPower;
  p.currentRange.value = currentRange;
  p.cosPhiMin.value = cosPhiMin;
}

// currentRange is constructed as 0, which update() rejects as a divisor (see
// ZeroDivisorDerivesNothing). That is why the tests below set it to 50000 before calling update().
TEST(QorParameter, ConstructionDefaults) {
  const QorParameter& p = qorParameter;
  EXPECT_EQ(p.phaseCount.value, 3);
  EXPECT_EQ(p.ratedActivePower.value, 700);
  EXPECT_EQ(p.ratedApparentPower.value, 700);
  EXPECT_EQ(p.maxApparentPower.value, 700);
  EXPECT_EQ(p.nominalVoltage.value, 2300u);
  EXPECT_EQ(p.nominalFrequency.value, 50000u);
  EXPECT_EQ(p.currentRange.value, 0);
  EXPECT_EQ(p.spareEnable.value, 1u);
  EXPECT_EQ(p.ratedActivePower.loaded, 0);
  // After a correction the fallback test expects the id 0x80001407 instead, so this id shows that
  // the rated active power has not been replaced.
  EXPECT_EQ(p.ratedActivePower.id, 0x81001405u);
  EXPECT_EQ(p.cosPhiMinCurrent.exponent, -3);
  EXPECT_EQ(p.keepActivePower.mode, ParameterMode::Optional);
  EXPECT_EQ(p.spareRuntimeValue.mode, ParameterMode::Internal);
  EXPECT_EQ(p.defaultStartupRampRate, 0);
  EXPECT_EQ(p.compensationK3, 0);
  EXPECT_EQ(p.ratedPeakCurrentQ15, 0);
}

TEST(QorParameter, RegistersItselfThenItsValuesInOrder) {
  const QorParameter& p = qorParameter;
  // at starts at objectCount as a not-found marker, and the loop keeps the last slot holding
  // qorParameter. The assertion below fails if the object never registered, before any slot after
  // it is read.
  uint32_t at = ObjectRegistry::objectCount;
  for (uint32_t i = 0; i < ObjectRegistry::objectCount; ++i) {
    if (ObjectRegistry::objects[i] == &p) at = i;
  }
  ASSERT_LT(at, ObjectRegistry::objectCount);
  // The object's 37 values must occupy the slots directly after the object itself, in exactly this
  // order, because registration follows construction order.
  const ObjectConfigurable* values[] = {&p.phaseCount,
                                        &p.spareRatingFlag,
                                        &p.fallbackApparentPower,
                                        &p.maxApparentPower,
                                        &p.ratedActivePower,
                                        &p.ratedApparentPower,
                                        &p.minConsumptionPower,
                                        &p.cosPhiMinCurrent,
                                        &p.cosPhiMin,
                                        &p.cosPhiUnity,
                                        &p.nominalVoltage,
                                        &p.nominalFrequency,
                                        &p.currentRange,
                                        &p.spareRuntimeFlag,
                                        &p.auxiliaryValue,
                                        &p.reactiveMode,
                                        &p.fixedCosPhi,
                                        &p.fixedReactivePower,
                                        &p.fixedReactivePowerRel,
                                        &p.cosPhiTimeConstant,
                                        &p.reactivePowerTimeConstant,
                                        &p.reactivePowerRelTimeConstant,
                                        &p.keepActivePower,
                                        &p.reactiveBias,
                                        &p.activeOffset,
                                        &p.couplingCoefficientD,
                                        &p.couplingCoefficientQ,
                                        &p.fixedCosPhiUnderexcited,
                                        &p.spareEnable,
                                        &p.ratedActivePowerCopy,
                                        &p.spareRuntimeValue,
                                        &p.startupRampRate,
                                        &p.risingGradient,
                                        &p.fallingGradient,
                                        &p.risingGradientEnabled,
                                        &p.fallingGradientEnabled,
                                        &p.startupRampRateSelect};
  // This guards the literal 37 in the loop. A value added to the list without changing the count
  // fails here instead of leaving entries unchecked.
  ASSERT_EQ(std::size(values), 37u);
  for (uint32_t k = 0; k < 37; ++k) {
    // The message counts from 1, so the reported number is the value's distance from the object's
    // own slot.
    EXPECT_EQ(ObjectRegistry::objects[at + 1 + k], values[k]) << "value " << k + 1;
  }
}

TEST(QorParameter, DefaultsDeriveTheirReactiveLimits) {
  // 700 VA: 233 per phase; cos phi min 300: a = 90, b = 233 * 90 / 1000 = 20,
  // sqrt(233 * 213 = 49629) = 222, 222 * 100000 / 233 = 95278; 30 * 32768 / 700 = 1404.
  qorParameter.currentRange.value = 50000;
  // Only currentRange differs from the constructed defaults; with its default of 0 this update
  // would return Invalid.
  EXPECT_EQ(qorParameter.update(), static_cast<int>(UpdateStatus::Ok));
  EXPECT_EQ(qorParameter.apparentPowerPerPhase, 233);
  EXPECT_EQ(qorParameter.maxReactivePowerPerPhase.upper, 222);
  EXPECT_EQ(qorParameter.maxReactivePowerPerPhase.lower, -222);
  EXPECT_EQ(qorParameter.maxReactivePowerRel.upper, 95278);
  EXPECT_EQ(qorParameter.maxReactivePowerRel.lower, -95278);
  // The limit is stored negated: the 1404 of the trace comes out as -1404.
  EXPECT_EQ(qorParameter.minConsumptionLimit, -1404);
  EXPECT_EQ(qorParameter.compensationK1, 0);
  EXPECT_EQ(qorParameter.compensationK2, 0);
  // At construction compensationK3 was 0, so update() is what sets it to 1.
  EXPECT_EQ(qorParameter.compensationK3, 1);
  // Power command at full scale; windows filled from the nominal values.
  EXPECT_EQ(powerLimitRegisters.powerCommand, 32768);
  // update() also writes controlState: the frequency average starts at nominalFrequency 50000 and
  // the pre-fault voltage at nominalVoltage 2300.
  EXPECT_EQ(controlState.avgFreqRaw, 50000);
  EXPECT_EQ(controlState.preFaultUPos, 2300);
}

TEST(QorParameter, CosPhiMinBoundsOfTheReactiveLimit) {
  struct Case {
    uint32_t cosPhiMin;
    int32_t maxQ;
    int32_t maxQRel;
  };
  // 9000 W, 3000 per phase: cos phi 1 leaves no reactive power, 0 all of S;
  // above 1 (1200) no reactive power either.
  const Case cases[] = {{1000, 0, 0}, {0, 3000, 100000}, {800, 1800, 60000}, {1200, 0, 0}};
  for (const Case& c : cases) {
    // setRatings rewrites the powers and cos phi min on each pass, so no case inherits the
    // previous one's ratings. The status from update() is not checked here.
    setRatings(9000, 50000, c.cosPhiMin);
    qorParameter.update();
    EXPECT_EQ(qorParameter.maxReactivePowerPerPhase.upper, c.maxQ) << c.cosPhiMin;
    EXPECT_EQ(qorParameter.maxReactivePowerRel.upper, c.maxQRel) << c.cosPhiMin;
  }
}

TEST(QorParameter, MegawattRatingsStayExact) {
  // 3 MW: 1000000 VA per phase, cos phi min 800: b = 640000,
  // sqrt(10^6 * 360000) = 600000 (the radicand needs 64 bits).
  // Rated current at 2300: 10^10 / 2300 = 4347826 mA; peak 10^6 * 14140 / 2300
  // = 6147826 mA; current range 20000000: 6147826 * 32768 / 10^7 = 20145.
  setRatings(3000000, 20000000, 800);
  EXPECT_EQ(qorParameter.update(), static_cast<int>(UpdateStatus::Ok));
  EXPECT_EQ(qorParameter.maxReactivePowerPerPhase.upper, 600000);
  EXPECT_EQ(qorParameter.maxReactivePowerRel.upper, 60000);
  // 10^6 * 10000 = 10^10 and 6147826 * 32768 (about 2 * 10^11) both exceed 32 bits before their
  // division, so these exact results show the products are formed in 64 bits.
  EXPECT_EQ(qorParameter.ratedCurrentPerPhase, 4347826);
  EXPECT_EQ(qorParameter.ratedPeakCurrentQ15, 20145);
}

TEST(QorParameter, FallbackReplacesBothRatedPowersAsWholeValues) {
  qorParameter.currentRange.value = 50000;
  qorParameter.ratedActivePower.value = 800;  // above the maximum of 700
  qorParameter.ratedActivePower.loaded = 1;
  EXPECT_EQ(qorParameter.update(), static_cast<int>(UpdateStatus::Corrected));
  // Every field is compared, not only the value. The fallback replaces the active power, the
  // apparent power and the copy as whole values, so each takes the new id and default and its
  // loaded flag returns to 0.
  for (const DataType<int>* v : {&qorParameter.ratedActivePower, &qorParameter.ratedApparentPower,
                                 &qorParameter.ratedActivePowerCopy}) {
    EXPECT_EQ(v->value, 700);
    EXPECT_EQ(v->id, 0x80001407u);
    EXPECT_EQ(v->defaultValue, 700);
    EXPECT_EQ(v->loaded, 0);
  }
  // 700 / 3 = 233: the per-phase value comes from the corrected 700, not from the 800 that was
  // loaded, so the correction runs before this derivation.
  EXPECT_EQ(qorParameter.activePowerPerPhase, 233);
}

TEST(QorParameter, EqualPowersNeedNoFallback) {
  qorParameter.currentRange.value = 50000;
  EXPECT_EQ(qorParameter.update(), static_cast<int>(UpdateStatus::Ok));
  // 700 against a maximum of 700 is not above it, so the rated value keeps its constructed id.
  EXPECT_EQ(qorParameter.ratedActivePower.id, 0x81001405u);
}

TEST(QorParameter, RepeatedUpdatesRederiveInPlace) {
  QorParameter& p = qorParameter;
  p.currentRange.value = 50000;
  p.fixedReactivePower.value = 3000;
  p.fixedCosPhi.value = 950;
  p.fixedCosPhiUnderexcited.value = 1;
  p.spareEnable.value = 5;
  // The first update divides fixedReactivePower by the phase count in place (3000 to 1000). With
  // fixedCosPhiUnderexcited set it turns 950 into -950, and it replaces the spareEnable of 5 by 0.
  p.update();
  EXPECT_EQ(p.fixedReactivePower.value, 1000);
  EXPECT_EQ(p.fixedCosPhi.value, -950);
  EXPECT_EQ(p.spareEnable.value, 0u);
  // The second update works on the stored results, not on the settings: 1000 / 3 = 333, and the
  // sign of fixedCosPhi turns back to 950.
  p.update();
  EXPECT_EQ(p.fixedReactivePower.value, 333);
  EXPECT_EQ(p.fixedCosPhi.value, 950);
  p.fixedCosPhi.value = 0;
  // A fixedCosPhi of 0 comes out as -1, not as 0.
  p.update();
  EXPECT_EQ(p.fixedCosPhi.value, -1);
  // The backup holds the settings of the last update.
  EXPECT_EQ(p.reactiveSettingsBackup[1], -1);
  // Slot 5 holds 111 = 333 / 3, so the third update divided the reactive power once more.
  EXPECT_EQ(p.reactiveSettingsBackup[5], 111);
}

TEST(QorParameter, GradientsOutsideTheirRangeBecomeTheMaximum) {
  struct Case {
    int32_t in;
    int32_t out;
  };
  // Only 1 to 200000 is kept. Zero, negative values and 200001 all become 200000, the top of the
  // range, even where 1 is the nearer bound.
  const Case cases[] = {{0, 200000}, {200001, 200000}, {-5, 200000}, {1, 1}, {200000, 200000}};
  for (const Case& c : cases) {
    qorParameter.currentRange.value = 50000;
    qorParameter.risingGradient.value = c.in;
    qorParameter.fallingGradient.value = c.in;
    qorParameter.update();
    EXPECT_EQ(qorParameter.risingGradient.value, c.out) << c.in;
    EXPECT_EQ(qorParameter.fallingGradient.value, c.out) << c.in;
  }
}

TEST(QorParameter, ResetTouchesOnlyModeSpareFlagAndStartupRate) {
  qorParameter.reactiveMode.value = 1;
  qorParameter.fixedCosPhi.value = 950;
  qorParameter.spareEnable.value = 0;
  // Construction left defaultStartupRampRate at 0, so reset() is what sets it to 10000. The fixed
  // cos phi setting is left alone.
  qorParameter.reset();
  EXPECT_EQ(qorParameter.reactiveMode.value, 0u);
  EXPECT_EQ(qorParameter.fixedCosPhi.value, 950);
  EXPECT_EQ(qorParameter.spareEnable.value, 1u);
  EXPECT_EQ(qorParameter.defaultStartupRampRate, 10000);
}

TEST(QorParameter, ZeroDivisorDerivesNothing) {
  struct Case {
    const char* name;
    int32_t phaseCount;
    int32_t ratedPower;
    uint32_t nominalVoltage;
    int32_t currentRange;
  };
  // The per-phase case divides 2 W among 3 phases, which gives 0 in integer division, so a nonzero
  // rating can still be unusable.
  const Case cases[] = {
      {"phaseCount 0", 0, 9000, 2300, 50000}, {"rated power 0", 3, 0, 2300, 50000},
      {"per phase 0", 3, 2, 2300, 50000},     {"nominal voltage 0", 3, 9000, 0, 50000},
      {"current range 1", 3, 9000, 2300, 1},  {"current range 0", 3, 9000, 2300, 0},
  };
  for (const Case& c : cases) {
    QorParameter& p = qorParameter;
    setRatings(c.ratedPower, c.currentRange, 800);
    p.phaseCount.value = c.phaseCount;
    p.nominalVoltage.value = c.nominalVoltage;
    // These are sentinels: an Invalid update must leave apparentPowerPerPhase at -5 and must not
    // divide fixedReactivePower. Every check therefore comes before any derivation writes.
    p.apparentPowerPerPhase = -5;
    p.fixedReactivePower.value = 3000;
    EXPECT_EQ(p.update(), static_cast<int>(UpdateStatus::Invalid)) << c.name;
    EXPECT_EQ(p.apparentPowerPerPhase, -5) << c.name;
    EXPECT_EQ(p.fixedReactivePower.value, 3000) << c.name;
  }
}

// The three derivations called on their own, past update()'s checks: a zero
// divisor gives 0 for what it would divide (the sanitizer build traps on an
// integer division by zero). The first row is the reference inverter: a = 640,
// b = 1920, r = sqrt(3000 * 1080) = 1800, 1800 * 100000 / 3000 = 60000;
// 463409500 / 25000 = 18536; 3000 * 10000 / 2300 = 13043; 3000 * 14140 / 2300
// = 18443, 18443 * 32768 / 25000 = 24173.
TEST(QorParameter, DerivationsCalledDirectlyGiveZeroForAZeroDivisor) {
  struct Case {
    const char* name;
    int32_t perPhase;  // VA
    uint32_t nominalVoltage;
    int32_t currentRange;
    int32_t maxQ, maxQRel, currentPerPower, ratedCurrent, peakQ15;
  };
  // The 25000 in the reference trace is half the current range of 50000, so a range of 1 halves to
  // the same zero divisor as 0. A per-phase power of 0 zeroes the reactive limits and rated
  // current but leaves currentPerPower, which does not use it.
  const Case cases[] = {
      {"reference", 3000, 2300, 50000, 1800, 60000, 18536, 13043, 24173},
      {"per-phase power 0", 0, 2300, 50000, 0, 0, 18536, 0, 0},
      {"nominal voltage 0", 3000, 0, 50000, 1800, 60000, 18536, 0, 0},
      {"current range 1", 3000, 2300, 1, 1800, 60000, 0, 13043, 0},
      {"current range 0", 3000, 2300, 0, 1800, 60000, 0, 13043, 0},
  };
  for (const Case& c : cases) {
    QorParameter& p = qorParameter;
    p.apparentPowerPerPhase = c.perPhase;
    p.cosPhiMin.value = 800;
    p.nominalVoltage.value = c.nominalVoltage;
    p.currentRange.value = c.currentRange;
    // Each output starts at -7, so an expected 0 proves the derivation wrote the value instead of
    // leaving what an earlier case stored.
    p.maxReactivePowerPerPhase = {-7, -7};
    p.maxReactivePowerRel = {-7, -7};
    p.currentPerPower = p.ratedCurrentPerPhase = p.ratedPeakCurrentQ15 = -7;
    // All three derivations are called directly, without update()'s checks, so each must handle
    // its own zero divisor. Nominal voltage 0 zeroes only the rated current and its peak, and
    // keeps the reactive limits.
    p.computeReactiveLimits();
    p.computeCurrentPerPower();
    p.computeRatedCurrent();
    EXPECT_EQ(p.maxReactivePowerPerPhase.upper, c.maxQ) << c.name;
    EXPECT_EQ(p.maxReactivePowerPerPhase.lower, -c.maxQ) << c.name;
    EXPECT_EQ(p.maxReactivePowerRel.upper, c.maxQRel) << c.name;
    EXPECT_EQ(p.maxReactivePowerRel.lower, -c.maxQRel) << c.name;
    EXPECT_EQ(p.currentPerPower, c.currentPerPower) << c.name;
    EXPECT_EQ(p.ratedCurrentPerPhase, c.ratedCurrent) << c.name;
    EXPECT_EQ(p.ratedPeakCurrentQ15, c.peakQ15) << c.name;
  }
}

}  // namespace
