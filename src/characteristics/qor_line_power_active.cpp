#include "characteristics/qor_line_power_active.h"

#include <cstdint>
#include <limits>

#include "fixedpoint/saturation.h"

namespace {

constexpr int32_t kFullScale = 100000;  // 100 % in 0.001 % of rated power
constexpr int32_t kRampLinear = 1;
constexpr int32_t kRampLag = 0;
constexpr uint64_t kGradientScale = 100000000;  // 10^8, see DeratingType::gradient

uint64_t magnitude(int64_t v) {
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// 0.001 % of rated power into Q15 (32768 = 100 %), both divisions truncating:
// 100000 gives 32768, 99999 gives 32764. |percent| <= 100000 keeps it in 32 bits.
int32_t percentToQ15(int32_t percent) {
  return ((percent / 10) * 32768) / 10000;
}

}  // namespace

int32_t QorLinePowerActive::toPercentOfRated(int32_t power) const {
  // Without a rated power there is no relative power: 0.
  if (ratedPower.value == 0) return 0;
  // 64-bit product so that powers above 214748 W cannot wrap; stored in 32 bits.
  return saturateToInt32((static_cast<int64_t>(power) * 10000 / ratedPower.value) * 10);
}

int32_t QorLinePowerActive::clampPercent(int32_t x) {
  const int32_t atLeast = x < -kFullScale ? -kFullScale : x;
  return atLeast > kFullScale ? kFullScale : atLeast;
}

bool QorLinePowerActive::isEngaged() const {
  // Active, ReleaseDelay, Return and Hold follow each other in LimiterState.
  return state >= LimiterState::Active && state <= LimiterState::Hold;
}

void QorLinePowerActive::step(int32_t power, int32_t input, int32_t* upperQ15, int32_t* lowerQ15) {
  switch (state) {
    case LimiterState::Idle:
      stepIdle(power, input);
      break;
    case LimiterState::ActivationDelay:
      stepActivationDelay(input);
      break;
    case LimiterState::Active:
      stepActive(power, input);
      break;
    case LimiterState::ReleaseDelay:
      stepReleaseDelay(input);
      break;
    case LimiterState::Return:
      stepReturn(power, input);
      break;
    case LimiterState::Hold:
      stepHold(power, input);
      break;
    case LimiterState::RampUp:
      stepRampUp(power, input);
      break;
    default:
      break;
  }
  int32_t upper = 0;
  int32_t lower = 0;
  getLimits(&upper, &lower);
  *upperQ15 = percentToQ15(clampPercent(upper));
  *lowerQ15 = percentToQ15(clampPercent(lower));
  if (isEngaged()) *lowerQ15 = *upperQ15;
}

void QorLinePowerActive::tickTimers() {
  if (activationCountdown > 0) --activationCountdown;
  if (releaseCountdown > 0) --releaseCountdown;
  if (holdCountdown > 0) --holdCountdown;
}

void QorLinePowerActive::releaseLimits() {
  upperLimit = kFullScale;
  lowerLimit = -kFullScale;
  previousState = state;
  state = LimiterState::Idle;
}

void QorLinePowerActive::getLimits(int32_t* upper, int32_t* lower) {
  upperRamp.step();
  lowerRamp.step();
  if (state == LimiterState::Active && upperRamp.moving == 1 &&
      (useLag == 1 || stateEntered == 1)) {
    *upper = upperRamp.scaledOutput();
    *lower = lowerRamp.scaledOutput();
    return;
  }
  stateEntered = 0;
  *upper = upperLimit;
  *lower = lowerLimit;
}

void QorLinePowerActive::configureBothRamps(int32_t linear, int32_t target, int32_t rate) {
  upperRamp.configure(linear, target, rate, kFullScale);
  lowerRamp.configure(linear, target, rate, kFullScale);
}

void QorLinePowerActive::startActivation(int32_t power) {
  extremePower = kFullScale;
  activationPower = toPercentOfRated(power);
  upperLimit = activationPower;
  lowerLimit = activationPower;
  // Both ramps stand on the activation power.
  upperRamp.configure(kRampLinear, activationPower, kFullScale, kFullScale);
  upperRamp.preset(activationPower, kFullScale);
  lowerRamp.configure(kRampLinear, activationPower, kFullScale, kFullScale);
  lowerRamp.preset(activationPower, kFullScale);
  activationCountdown = activationDelay.value;
  previousState = state;
  state = LimiterState::ActivationDelay;
}

void QorLinePowerActive::stepIdle(int32_t power, int32_t input) {
  if (operatingMode.value == 0) return;
  if (reduction.isBeyondStart(input)) {
    // Beyond the reduction's start but not feeding in (unidirectional): stay,
    // without testing the increase and without releasing.
    if (bidirectional.value == 1 || power > 0) {
      activeDirection = &reduction;
      startActivation(power);
    }
    return;
  }
  if (increasing.isBeyondStart(input)) {
    if (bidirectional.value == 1 || power < -50) {
      activeDirection = &increasing;
      startActivation(power);
    }
    return;
  }
  releaseLimits();
}

void QorLinePowerActive::stepActivationDelay(int32_t input) {
  if (activeDirection->isInReleaseBand(input)) {
    // Back to the state the activation came from.
    const LimiterState from = previousState;
    previousState = state;
    state = from;
  }
  // Tested even right after the revert.
  if (activationCountdown <= 0) {
    previousState = state;
    state = LimiterState::Active;
  }
}

void QorLinePowerActive::stepActive(int32_t power, int32_t input) {
  if (state != lastStateSeen) {
    // First Active sample since construction or reset: the entry lag governs.
    lastStateSeen = state;
    stateEntered = 1;
  }
  if (activeDirection->isInReleaseBand(input)) {
    releaseCountdown = releaseDelay.value;
    previousState = LimiterState::Active;
    state = LimiterState::ReleaseDelay;
  }
  // Between the release band and the start threshold the limits stay.
  if (!activeDirection->isBeyondStart(input)) return;

  int32_t upper = kFullScale;
  int32_t lower = -kFullScale;
  switch (activeDirection->referenceMode.value) {
    case 0:
      limitRelativeToMomentary(input, &upper, &lower);
      break;
    case 1:
      limitRelativeToRated(input, &upper, &lower);
      break;
    case 2:
      limitMomentaryByRated(input, &upper, &lower);
      break;
    default:
      break;
  }
  upper = clampPercent(upper);
  lower = clampPercent(lower);

  if (stateEntered == 1) {
    upperRamp.configure(kRampLag, upper, entryLagTimeConstant.value, kFullScale);
    lowerRamp.configure(kRampLag, lower, entryLagTimeConstant.value, kFullScale);
    upperLimit = upperRamp.scaledOutput();
    lowerLimit = lowerRamp.scaledOutput();
  } else if (operatingMode.value == 2 || activeDirection->compare(upper, upperLimit) == -1) {
    // Outside mode 2 a reduction's limit only falls and an increase's only rises.
    if (useLag == 1) {
      upperRamp.configure(kRampLag, upper, lagTimeConstant.value, kFullScale);
      lowerRamp.configure(kRampLag, lower, lagTimeConstant.value, kFullScale);
      upperLimit = upperRamp.scaledOutput();
      lowerLimit = lowerRamp.scaledOutput();
    } else {
      upperLimit = upper;
      lowerLimit = lower;
    }
  }

  const int32_t p = toPercentOfRated(power);
  if (activeDirection->compare(p, extremePower) == -1) extremePower = p;
}

int32_t QorLinePowerActive::targetFromSpan(int32_t reference, int32_t base, int32_t input) {
  // Every intermediate in 64 bits: offset x bidirectional, the span and the
  // input distance cannot wrap. The product span x distance x gradient is
  // formed exactly while it fits in 64 bits; beyond that the quotient is far
  // outside 32 bits and the target saturates.
  const int64_t offset = static_cast<int64_t>(activeDirection->getOffset()) * bidirectional.value;
  const uint64_t span = magnitude(static_cast<int64_t>(base) - offset);
  const int64_t distance = static_cast<int64_t>(input) - activeDirection->startThreshold.value;
  const int64_t gradient = activeDirection->getGradient();
  if (span == 0 || distance == 0 || gradient == 0) return reference;

  const bool negative = (distance < 0) != (gradient < 0);
  const uint64_t d = magnitude(distance);
  const uint64_t g = magnitude(gradient);
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (span > kMax / d || span * d > kMax / g) {
    // |reference - quotient| exceeds 32 bits whatever the reference.
    return negative ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  }
  const int64_t quotient = static_cast<int64_t>(span * d * g / kGradientScale);
  return saturateToInt32(static_cast<int64_t>(reference) - (negative ? -quotient : quotient));
}

void QorLinePowerActive::limitRelativeToMomentary(int32_t input, int32_t* upper, int32_t* lower) {
  limitDirection(targetFromSpan(activationPower, activationPower, input), upper, lower);
}

void QorLinePowerActive::limitRelativeToRated(int32_t input, int32_t* upper, int32_t* lower) {
  const int32_t rated = activationPower < 0 ? -kFullScale : kFullScale;
  limitDirection(targetFromSpan(rated, kFullScale, input), upper, lower);
}

void QorLinePowerActive::limitMomentaryByRated(int32_t input, int32_t* upper, int32_t* lower) {
  const int32_t rated = activationPower < 0 ? -kFullScale : kFullScale;
  limitDirection(targetFromSpan(activationPower, rated, input), upper, lower);
}

void QorLinePowerActive::limitDirection(int32_t target, int32_t* upper, int32_t* lower) {
  if (bidirectional.value != 0) {
    *upper = target;
    *lower = target;
  } else if (activationPower >= 0) {
    // Feeding in: never below zero power.
    *upper = target > 0 ? target : 0;
    *lower = 0;
  } else if (target > 0) {
    // Consuming: never across zero power ...
    *upper = 0;
    *lower = 0;
  } else if (target >= activationPower) {
    *upper = target;
    *lower = target;
  } else {
    // ... and never more consumption than at activation.
    *upper = activationPower;
    *lower = activationPower;
  }
}

void QorLinePowerActive::stepReleaseDelay(int32_t input) {
  if (!activeDirection->isInReleaseBand(input)) {
    // The release countdown keeps running; it is not re-armed here.
    previousState = LimiterState::ReleaseDelay;
    state = LimiterState::Active;
    return;
  }
  if (releaseCountdown > 0) return;

  upperRamp.preset(upperLimit, kFullScale);
  lowerRamp.preset(lowerLimit, kFullScale);
  switch (operatingMode.value) {
    case 0:
      upperLimit = kFullScale;
      lowerLimit = -kFullScale;
      break;
    case 1: {
      const int64_t distance =
          static_cast<int64_t>(activationPower) - static_cast<int64_t>(extremePower);
      const int64_t threshold = rateChoiceThreshold.value;
      const int64_t absDistance = distance < 0 ? -distance : distance;
      if ((threshold < absDistance && threshold != kFullScale) || threshold == 0) {
        // Proportional: the return lasts about 10^8 / factor calls whatever the
        // distance. A rate that truncates to 0 (the limit within about 0.3 %
        // below the activation power) would never arrive; 1 always does.
        const int64_t tenths =
            (static_cast<int64_t>(activationPower) - static_cast<int64_t>(upperLimit)) / 10;
        const int64_t scaled = tenths * proportionalReturnFactor.value / 10000;
        int32_t rate = saturateToInt32(scaled < 0 ? -scaled : scaled);
        if (rate == 0) rate = 1;
        configureBothRamps(kRampLinear, activationPower, rate);
      } else {
        configureBothRamps(kRampLinear, activationPower, returnRate.value);
      }
      break;
    }
    case 2:
      if (useLag == 1) {
        configureBothRamps(kRampLag, activationPower, lagTimeConstant.value);
      } else {
        configureBothRamps(kRampLinear, activationPower, returnRate.value);
      }
      break;
    default:
      // The ramps keep their previous target and rate.
      break;
  }
  previousState = LimiterState::ReleaseDelay;
  state = LimiterState::Return;
}

void QorLinePowerActive::stepReturn(int32_t power, int32_t input) {
  if (!activeDirection->isInReleaseBand(input)) {
    startActivation(power);
    return;
  }
  if (upperRamp.moving != 0) {
    upperLimit = upperRamp.scaledOutput();
    lowerLimit = lowerRamp.scaledOutput();
    return;
  }
  // Only the upper ramp decides; the lower one may still be moving.
  holdCountdown = holdTime.value;
  previousState = LimiterState::Return;
  state = LimiterState::Hold;
}

void QorLinePowerActive::stepHold(int32_t power, int32_t input) {
  if (!activeDirection->isInReleaseBand(input)) {
    startActivation(power);
    return;
  }
  if (holdCountdown > 0) return;

  upperLimit = activationPower;
  lowerLimit = activationPower;
  upperRamp.preset(activationPower, kFullScale);
  lowerRamp.preset(activationPower, kFullScale);
  const int32_t rate = rampBackSelect.value == 1 ? rampBackRate.value : returnRate.value;
  upperRamp.configure(kRampLinear, kFullScale, rate, kFullScale);
  lowerRamp.configure(kRampLinear, -kFullScale, rate, kFullScale);
  previousState = LimiterState::Hold;
  state = LimiterState::RampUp;
}

void QorLinePowerActive::stepRampUp(int32_t power, int32_t input) {
  if (!activeDirection->isInReleaseBand(input)) {
    startActivation(power);
    return;
  }
  if (upperRamp.moving != 0 || lowerRamp.moving != 0) {
    upperLimit = upperRamp.scaledOutput();
    lowerLimit = lowerRamp.scaledOutput();
    return;
  }
  // The limits keep the last copied values until the next Idle sample releases them.
  previousState = LimiterState::RampUp;
  state = LimiterState::Idle;
}
