#include "characteristics/qor_irradiation_ramp.h"

#include <cstdint>
#include <limits>

#include "control/control_interface.h"
#include "fixedpoint/saturation.h"

namespace {

constexpr int32_t kFullScaleQ15 = 0x8000;

// a x 32768 / b, truncating, saturated to 32 bits; equals (a << 15) / b for
// |a| < 65536. Beyond +-2^47 the quotient saturates whatever b is, so a is
// held there to keep the product inside 64 bits. b must not be 0.
int32_t wideQ15Ratio(int64_t a, int32_t b) {
  constexpr int64_t kBound = int64_t{1} << 47;
  if (a > kBound) a = kBound;
  if (a < -kBound) a = -kBound;
  return saturateToInt32(a * 32768 / b);
}

}  // namespace

QorIrradiationRamp::QorIrradiationRamp() = default;

int32_t QorIrradiationRamp::rampIncrementQ15(int32_t gradient, uint32_t period) {
  if (period == 0) return 0;
  // Elapsed units per 10^8: 0 for a period above 10^8, which has no increment.
  const uint32_t perPeriod = 100000000u / period;
  if (perPeriod == 0) return 0;
  // Gradient in Q15 (64 bits) over the signed 64-bit divisor; low 32 bits kept.
  const int64_t increment =
      static_cast<int64_t>(gradient) * 32768 / static_cast<int64_t>(perPeriod);
  return static_cast<int32_t>(increment);
}

int QorIrradiationRamp::update() {
  // A negative gradient compares as a large unsigned value: the shortest period.
  const uint32_t gradient = static_cast<uint32_t>(risingGradient.value);
  if (gradient <= 2000u) {
    risingPeriod = 500;
  } else if (gradient <= 10000u) {
    risingPeriod = 100;
  } else {
    risingPeriod = 20;
  }
  risingIncrementQ15 = rampIncrementQ15(risingGradient.value, static_cast<uint32_t>(risingPeriod));
  upperCurrentLimit = currentRange.value >> 1;
  // Negated in 64 bits: the most negative range cannot overflow.
  lowerCurrentLimit = static_cast<int32_t>((-static_cast<int64_t>(currentRange.value)) >> 1);
  initialised = false;
  risingElapsed = 0;
  return static_cast<int>(UpdateStatus::Ok);
}

void QorIrradiationRamp::reset() {
  risingCurrentStep = 0;
  upperPowerLimit = 0;
  lowerPowerLimit = 0;
  risingElapsed = 0;
  initialised = false;
}

int32_t QorIrradiationRamp::process(int32_t current, int32_t voltage) {
  if (!initialised) {
    update();  // through the virtual table, as any update
    // mA per period: rated current x Q15 increment, 64-bit product, arithmetic shift.
    risingCurrentStep =
        saturateToInt32((static_cast<int64_t>(ratedCurrentPerPhase()) * risingIncrementQ15) >> 15);
    initialised = true;
  }

  if (risingEnabled.value != 0) {
    risingElapsed = static_cast<int32_t>(static_cast<uint32_t>(risingElapsed) + 10u);
    if (static_cast<uint32_t>(risingElapsed) >= static_cast<uint32_t>(risingPeriod)) {
      // Rise by one step while the current presses against the limit (or the
      // irradiation limit was binding); otherwise restart one step above it.
      const int32_t candidate =
          saturateToInt32(static_cast<int64_t>(upperCurrentLimit) + risingCurrentStep);
      if (candidate < current || irradiationLimitCutTheCurrent()) {
        upperCurrentLimit = candidate;
      } else {
        upperCurrentLimit = saturateToInt32(static_cast<int64_t>(current) + risingCurrentStep);
      }
      // 0.1 V x mA / 10000 = W, in 64 bits.
      const int64_t power = static_cast<int64_t>(voltage) * upperCurrentLimit / 10000;
      const int32_t perPhase = activePowerPerPhase();
      if (power > perPhase) {
        upperPowerLimit = kFullScaleQ15;
      } else if (perPhase == 0) {
        // No per-phase power to relate to (and no power above it): no feed-in.
        upperPowerLimit = 0;
      } else {
        upperPowerLimit = wideQ15Ratio(power, perPhase);
      }
      risingElapsed = 0;
    }
  } else {
    upperCurrentLimit = currentRange.value >> 1;
    upperPowerLimit = kFullScaleQ15;
    risingElapsed = 0;
  }

  lowerCurrentLimit = -(currentRange.value >> 1);
  lowerPowerLimit = -kFullScaleQ15;
  return lowerCurrentLimit;
}

void QorIrradiationRamp::getPowerLimits(int32_t* lower, int32_t* upper) const {
  *upper = upperPowerLimit;
  *lower = lowerPowerLimit;
}

int32_t QorIrradiationRamp::getCurrentLimits(int32_t* lower, int32_t* upper) const {
  const int32_t half = currentRange.value >> 1;
  if (half == 0) {
    // No current range to relate to: both limits 0.
    *upper = 0;
    *lower = 0;
    return 0;
  }
  *upper = wideQ15Ratio(upperCurrentLimit, half);
  *lower = wideQ15Ratio(lowerCurrentLimit, half);
  return *lower;
}
