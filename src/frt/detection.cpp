// The voltage fault detections of qor::frt::detection: the shared state
// machine of DetectionMode (threshold derivation, enter / hold / leave /
// release block, the record of the pre-fault values), then what Static,
// UacPosNorm and Dynamic compare and record. Voltages in 0.1 V, measures and
// thresholds in 0.001 % of the normalising voltage.
#include "frt/detection.h"

#include "control/control_interface.h"
#include "fixedpoint/wrapping.h"
#include "frt/region_id.h"

namespace qor::frt::detection {

// ---- DetectionMode: thresholds, counters and the recorded values ----------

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
  direction = threshold.value >= fullScale ? 1 : -1;
  effectiveNominal = nominalVoltage.value;
  if (voltageType.value == 2 || voltageType.value == 3) {
    // Line-to-line: sqrt(3) as 443/256, product wrapped in 32 bits.
    effectiveNominal = wrappingMul32(nominalVoltage.value, 443) >> 8;
  }
  return static_cast<int>(UpdateStatus::Ok);
}

int DetectionMode::updateKeepingFault() {
  const bool holding = detected;
  const FaultCapture held = capture;
  const int status = update();
  if (holding) {
    // The fault goes on with its record; update() leaves both counters.
    detected = true;
    capture = held;
  }
  return status;
}

void DetectionMode::reset() {
  detected = false;
}

int32_t DetectionMode::effectiveThreshold() const {
  return fallbackApplies() ? thresholdFallback.value : threshold.value;
}

int64_t DetectionMode::normalise(int32_t v) const {
  return static_cast<int64_t>(v) * fullScale / effectiveNominal;
}

bool DetectionMode::isBeyond(int64_t m) const {
  return static_cast<int64_t>(direction) * (m - threshold.value) > 0;
}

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

// ---- Static: the largest or the smallest phase voltage --------------------

void Static::reset() {
  resetWithCounters();
}

bool Static::detect(int32_t uMin, int32_t uMax, int32_t uPos, int32_t /*uNeg*/, int32_t activePrev,
                    int32_t reactivePrev) {
  const int32_t v = direction > 0 ? uMax : uMin;  // 0.1 V
  // Without a normalising voltage nothing is beyond.
  const bool beyond = effectiveNominal != 0 && isBeyond(normalise(v));
  if (advance(beyond)) {
    capture = FaultCapture{uPos, activePrev, reactivePrev};
  }
  return detected;
}

// ---- UacPosNorm: positive sequence plus or minus negative sequence --------

void UacPosNorm::reset() {
  resetWithCounters();
}

bool UacPosNorm::detect(int32_t /*uMin*/, int32_t /*uMax*/, int32_t uPos, int32_t uNeg,
                        int32_t activePrev, int32_t reactivePrev) {
  bool beyond = false;
  if (effectiveNominal != 0) {
    // Each sequence normalised on its own (0.001 % of effectiveNominal).
    const int64_t p = normalise(uPos);
    const int64_t n = normalise(uNeg);
    beyond = isBeyond(direction > 0 ? p + n : p - n);
  }
  if (advance(beyond)) {
    // The long-term positive-sequence average is the reference, not uPos.
    capture = FaultCapture{preFaultUPos(), activePrev, reactivePrev};
  }
  return detected;
}

// ---- Dynamic: records its inputs, never detects ---------------------------

bool Dynamic::detect(int32_t /*uMin*/, int32_t /*uMax*/, int32_t uPos, int32_t /*uNeg*/,
                     int32_t activePrev, int32_t reactivePrev) {
  capture = FaultCapture{uPos, activePrev, reactivePrev};
  detected = false;
  return false;
}

}  // namespace qor::frt::detection
