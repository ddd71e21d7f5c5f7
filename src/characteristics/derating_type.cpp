#include "characteristics/derating_type.h"

#include <cstdint>
#include <limits>

#include "fixedpoint/saturation.h"

namespace {

constexpr int kOk = static_cast<int>(UpdateStatus::Ok);
constexpr int kInvalid = static_cast<int>(UpdateStatus::Invalid);

// 10^8: the limit moves by the whole span when (input - start) x gradient reaches it.
constexpr int64_t kGradientScale = 100000000;

int32_t smallestOf(int32_t a, int32_t b, int32_t c) {
  int32_t m = a < b ? a : b;
  return m < c ? m : c;
}

}  // namespace

int DeratingType::update() {
  switch (gradientMode.value) {
    case 0: {
      // abs() of the most negative gradient saturates instead of overflowing.
      const int64_t g = gradient.value;
      gradient.value = saturateToInt32(g < 0 ? -g : g);
      return kOk;
    }
    case 1: {
      // The difference in 64 bits: thresholds far apart cannot wrap.
      const int64_t span = static_cast<int64_t>(endPoint.value) - startThreshold.value;
      if (span == 0) return kInvalid;
      const int64_t g = kGradientScale / span;  // |g| <= 10^8
      gradient.value = static_cast<int32_t>(g < 0 ? -g : g);
      return kOk;
    }
    default:
      return kInvalid;
  }
}

int32_t DeratingType::getOffset() {
  return powerOffset.value;
}

int32_t DeratingType::getGradient() {
  return gradient.value;
}

bool DeratingType::isInReleaseBand(int32_t x) const {
  return releaseLower.value < x && x < releaseUpper.value;
}

bool DeratingType::isBeyondStart(int32_t x) {
  return compare(x, startThreshold.value) == 1;
}

PowerReduction::PowerReduction()
    : ratedPower{700, 0x81001405u, 0, ParameterMode::Mandatory},
      offsetBasePower1{0, 0x81021305u, 0, ParameterMode::Mandatory},
      offsetBasePower2{0, 0x02021305u, 0, ParameterMode::Mandatory},
      offsetBasePower3{0, 0x87021305u, 0, ParameterMode::Mandatory} {}

int PowerReduction::update() {
  const int status = DeratingType::update();
  if (ratedPower.value == 0) {
    // Nothing to scale against: no offset, and the configuration is reported.
    scaledOffset = 0;
    return kInvalid;
  }
  // Smallest base power in 0.001 % of the reduction's rated power, a multiple
  // of 10, capped at 100 %; no lower bound. 64-bit product, stored in 32 bits.
  const int32_t m =
      smallestOf(offsetBasePower1.value, offsetBasePower2.value, offsetBasePower3.value);
  int32_t p = saturateToInt32((static_cast<int64_t>(m) * 10000 / ratedPower.value) * 10);
  if (p > 100000) p = 100000;
  // Offset truncated to tenths, scaled by p, back to a multiple of 10.
  const int64_t offsetTenths = powerOffset.value / 10;
  scaledOffset = saturateToInt32((offsetTenths * p / 100000) * 10);
  return status;
}

int32_t PowerReduction::getOffset() {
  return scaledOffset;
}

int32_t PowerReduction::compare(int32_t a, int32_t b) {
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

int32_t PowerIncreasing::compare(int32_t a, int32_t b) {
  if (a < b) return 1;
  if (a > b) return -1;
  return 0;
}
