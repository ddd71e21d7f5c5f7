/*
 * Shared detection state machine: update derives direction and effectiveNominal and clears the
 * fault record; each subclass detect normalises a voltage, tests it with isBeyond and passes the
 * result to advance.
 */
#include "frt/detection/detection_mode.h"

#include "fixedpoint/wrapping.h"

namespace qor::frt::detection {

namespace {

uint32_t regionId(uint32_t base, int index) {
  return base | ((static_cast<uint32_t>(index) & 0xFFu) << 16);
}

}  // namespace

DetectionMode::DetectionMode(int index)
    : threshold{200000, regionId(0x8C00191Eu, index), -3, ParameterMode::Optional},
      nominalVoltage{2300, 0x81001E01u, -1, ParameterMode::Mandatory},
      voltageType{0, 0x11001E16u, 0, ParameterMode::Mandatory},
      regionIndex{index},
      thresholdFallback{200000, 0x8B00191Eu, -3, ParameterMode::Optional} {}

bool DetectionMode::fallbackApplies() const {
  return regionIndex == 1 && threshold.loaded != 1 && threshold.id != 0;
}

int DetectionMode::update() {
  detected = false;
  capture = FaultCapture{};
  if (fallbackApplies()) {
    threshold = thresholdFallback;  // whole value: id, exponent, mode and loaded flag too
  }
  // A threshold of 100 % or more means over-voltage; 90000 gives -1.
  direction = threshold.value >= fullScale ? 1 : -1;
  effectiveNominal = nominalVoltage.value;
  if (voltageType.value == 2 || voltageType.value == 3) {
    // Line-to-line: sqrt(3) as 443/256, product wrapped in 32 bits.
    effectiveNominal = wrappingMul32(nominalVoltage.value, 443) >> 8;
  }
  return static_cast<int>(UpdateStatus::Ok);
}

void DetectionMode::reset() {
  detected = false;
}

int32_t DetectionMode::effectiveThreshold() const {
  return fallbackApplies() ? thresholdFallback.value : threshold.value;
}

int64_t DetectionMode::normalise(int32_t v) const {
  // 2070 against 2300 gives 2070 * 100000 / 2300 = 90000.
  return static_cast<int64_t>(v) * fullScale / effectiveNominal;
}

bool DetectionMode::isBeyond(int64_t m) const {
  // With direction -1, threshold 90000 and m 85000: -1 * -5000 > 0, so beyond; a measure equal to
  // the threshold never is.
  return static_cast<int64_t>(direction) * (m - threshold.value) > 0;
}

// Entered on call 1, a fault stays detected through call 50 at least; left on call L, it may enter
// again on call L + 220 at the earliest.
bool DetectionMode::advance(bool beyond) {
  if (beyond && !detected && releaseBlock == 0) {
    detected = true;
    minActive = minActiveCalls;
    return true;
  }
  if (!beyond && detected && minActive == 0) {
    detected = false;
    releaseBlock = releaseBlockCalls;
    return false;
  }
  if (minActive > 0) --minActive;
  if (releaseBlock > 0) --releaseBlock;
  return false;
}

void DetectionMode::resetWithCounters() {
  DetectionMode::reset();
  releaseBlock = 0;
  minActive = 0;
}

}  // namespace qor::frt::detection
