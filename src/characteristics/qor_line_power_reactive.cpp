#include "characteristics/qor_line_power_reactive.h"

namespace {

// a - b in 32-bit two's complement: wraps instead of overflowing.
int32_t wrappingDifference(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

QorLinePowerReactive::QorLinePowerReactive(int inactiveOutput)
    : inactiveOutput(inactiveOutput), adoptedOutput(inactiveOutput) {}

void QorLinePowerReactive::initValue(DataType<int>& member, int defaultValue, uint32_t id,
                                     ParameterMode mode) {
  member.value = defaultValue;
  member.defaultValue = defaultValue;
  member.id = id;
  member.exponent = -3;
  member.loaded = 0;
  member.mode = mode;
}

void QorLinePowerReactive::tickDelay() {
  if (outsideMiddle) {
    // Stops at 0; a negative countdown (negative delay) is never lowered.
    if (delayCountdown > 0) {
      --delayCountdown;
    }
  } else {
    delayCountdown = delay.value;
  }
}

int QorLinePowerReactive::getTimeConstant() const {
  return timeConstant.value;
}

int QorLinePowerReactive::interpolate(int x) {
  if (x <= x1.value) {
    outsideMiddle = true;
    return y1.value;
  }
  if (x >= x4.value) {
    outsideMiddle = true;
    return y4.value;
  }
  if (x <= x2.value) {
    outsideMiddle = true;
    return interpolateSegment(x, x1.value, x2.value, y1.value, y2.value);
  }
  if (x < x3.value) {
    outsideMiddle = false;
    return interpolateSegment(x, x2.value, x3.value, y2.value, y3.value);
  }
  outsideMiddle = true;
  return interpolateSegment(x, x3.value, x4.value, y3.value, y4.value);
}

int QorLinePowerReactive::interpolateSegment(int x, int xa, int xb, int ya, int yb) {
  // Differences formed in 32 bits (wrapping), then widened to 64 bits.
  const int64_t d = wrappingDifference(xb, xa);
  if (d == 0) {
    return ya;  // no line through two points at the same x
  }
  const int64_t dy = wrappingDifference(yb, ya);
  const int64_t dx = wrappingDifference(x, xa);
  // Each product lies within +/-2^62; only their sum can leave the 64-bit
  // range, so it is added modulo 2^64.
  const int64_t n =
      static_cast<int64_t>(static_cast<uint64_t>(dy * dx) + static_cast<uint64_t>(ya * d));
  // n / d cannot overflow: with |d| = 1 the sum stays within 2^62 + 2^31.
  const int64_t quotient = n / d;
  // The result is the low 32 bits of the quotient.
  return static_cast<int32_t>(static_cast<uint32_t>(quotient));
}

int QorLinePowerReactive::evaluate(int x, int lockValue, int power) {
  if (!lockEnable) {
    active = true;
  } else if (lockValue >= lockIn.value) {
    active = true;
  } else if (lockValue <= lockOut.value) {
    active = false;
  }
  // The minimum-power lock overrides the hysteresis.
  if (lockEnable && minPowerLockEnable && power < minPower.value) {
    active = false;
  }
  const int y = interpolate(x);
  // Adopted whether or not the characteristic is active, so activation
  // already returns the current curve value.
  if (!outsideMiddle || delayCountdown == 0) {
    adoptedOutput = y;
  }
  return active ? adoptedOutput : inactiveOutput;
}
