#include "config/qor_parameter.h"

#include <cstdint>

#include "control/control_interface.h"
#include "fixedpoint/fixed_point.h"
#include "fixedpoint/saturation.h"
#include "fixedpoint/wrapping.h"

namespace {

// 10000 x sqrt(2) x 32768, rounded: turns var per phase over 0.1 V into a peak
// current in Q15 of half the current range once divided by half the range.
constexpr int32_t kCurrentPerPowerNumerator = 463409500;

// sqrt(2) x 10000, as the peak factor of the rated current (14140, not 14142).
constexpr int64_t kPeakFactor = 14140;

}  // namespace

void QorParameter::reset() {
  reactiveMode.value = 0;
  spareEnable.value = 1;
  defaultStartupRampRate = 10000;
}

void QorParameter::resetCompensation() {
  compensationK2 = 0;
  compensationK3 = 1;
  compensationK1 = 0;
}

int QorParameter::update() {
  // Fallback: a rated power above the maximum apparent power is replaced as a
  // whole value (id, default, exponent, mode and loaded flag included).
  const bool fallback = ratedActivePower.value > maxApparentPower.value ||
                        ratedApparentPower.value > maxApparentPower.value;

  // Every divisor of the derivations below, as it will stand after the
  // fallback; with any of them zero nothing is derived.
  const int32_t phases = phaseCount.value;
  const int32_t activeW = fallback ? fallbackApparentPower.value : ratedActivePower.value;
  const int32_t apparentVa = fallback ? fallbackApparentPower.value : ratedApparentPower.value;
  if (phases == 0 || activeW == 0 || truncatingDiv32(apparentVa, phases) == 0 ||
      nominalVoltage.value == 0 || (currentRange.value >> 1) == 0) {
    return static_cast<int>(UpdateStatus::Invalid);
  }

  UpdateStatus status = UpdateStatus::Ok;
  if (fallback) {
    ratedActivePower = fallbackApparentPower;
    ratedApparentPower = fallbackApparentPower;
    ratedActivePowerCopy = fallbackApparentPower;
    status = UpdateStatus::Corrected;
  }

  setPowerCommand(ratedActivePower.value);

  // In place: every update divides the set-point of mode 3 again.
  fixedReactivePower.value = truncatingDiv32(fixedReactivePower.value, phases);
  apparentPowerPerPhase = truncatingDiv32(ratedApparentPower.value, phases);
  activePowerPerPhase = truncatingDiv32(ratedActivePower.value, phases);

  spareEnable.value = spareEnable.value == 1 ? 1u : 0u;

  // Underexcited reverses the sign of the fixed cos phi (per mille) on every update.
  const int32_t cosPhi = fixedCosPhi.value == 0 ? 1 : fixedCosPhi.value;
  const int32_t sign =
      wrappingSub32(1, wrappingMul32(2, static_cast<int32_t>(fixedCosPhiUnderexcited.value)));
  fixedCosPhi.value = wrappingMul32(sign, cosPhi);

  // Minimum consumption in Q15 of the rated active power, never positive.
  const int64_t consumptionQ15 =
      (static_cast<int64_t>(minConsumptionPower.value) * 32768) / ratedActivePower.value;
  const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(consumptionQ15));
  minConsumptionLimit = low < 0 ? low : wrappingSub32(0, low);

  risingGradient.value = sanitizeGradient(risingGradient.value);
  fallingGradient.value = sanitizeGradient(fallingGradient.value);

  computeReactiveLimits();
  computeCurrentPerPower();
  computeRatedCurrent();

  compensationK2 = 0;
  compensationK3 = 1;
  compensationK1 = 0;

  backupReactiveSettings();
  resetMeasurementWindows();
  return static_cast<int>(status);
}

void QorParameter::backupReactiveSettings() {
  reactiveSettingsBackup[0] = static_cast<int32_t>(reactiveMode.value);
  reactiveSettingsBackup[1] = fixedCosPhi.value;
  reactiveSettingsBackup[2] = cosPhiTimeConstant.value;
  reactiveSettingsBackup[3] = fixedReactivePowerRel.value;
  reactiveSettingsBackup[4] = reactivePowerRelTimeConstant.value;
  reactiveSettingsBackup[5] = fixedReactivePower.value;
  reactiveSettingsBackup[6] = reactivePowerTimeConstant.value;
}

void QorParameter::restoreReactiveSettings() {
  reactiveMode.value = static_cast<uint32_t>(reactiveSettingsBackup[0]);
  fixedCosPhi.value = reactiveSettingsBackup[1];
  cosPhiTimeConstant.value = reactiveSettingsBackup[2];
  fixedReactivePowerRel.value = reactiveSettingsBackup[3];
  reactivePowerRelTimeConstant.value = reactiveSettingsBackup[4];
  fixedReactivePower.value = reactiveSettingsBackup[5];
  reactivePowerTimeConstant.value = reactiveSettingsBackup[6];
}

// S x sin(phi) for cos(phi) = cosPhiMin / 1000, truncated after each step:
// a = c^2 / 1000, b = S a / 1000, r = sqrt(S (S - b)). Formed in 64 bits so
// that per-phase powers above 65535 VA keep an exact radicand; a cos phi of
// 1000 or more leaves no reactive power, and so does a per-phase power of 0
// (whose relative limit would divide by it).
void QorParameter::computeReactiveLimits() {
  const uint64_t s = static_cast<uint32_t>(apparentPowerPerPhase);  // VA
  const uint64_t c = cosPhiMin.value;                               // per mille
  const uint64_t a = (c * c) / 1000;
  uint64_t radicand = 0;
  if (a < 1000) {
    const uint64_t b = (s * a) / 1000;
    radicand = s * (s - b);
  }
  const int64_t r = sqrtU64(radicand);  // var per phase
  const int32_t upper = saturateToInt32(r);
  maxReactivePowerPerPhase.upper = upper;
  maxReactivePowerPerPhase.lower = wrappingSub32(0, upper);

  // The same in 0.001 % of the per-phase apparent power.
  const int64_t rel = truncatingDiv64(r * 100000, static_cast<int64_t>(s));
  const int32_t relUpper = saturateToInt32(rel);
  maxReactivePowerRel.upper = relUpper;
  maxReactivePowerRel.lower = wrappingSub32(0, relUpper);
}

// Less than 2 in the current range (half the range 0) gives 0.
void QorParameter::computeCurrentPerPower() {
  currentPerPower = truncatingDiv32(kCurrentPerPowerNumerator, currentRange.value >> 1);
}

// Rated RMS current in mA and rated peak current in Q15 of half the current
// range, from the per-phase apparent power (VA) and the nominal voltage (0.1 V).
// The products are formed in 64 bits, so megawatt ratings stay exact. A
// nominal voltage of 0 gives both currents 0, less than 2 in the current range
// gives the peak current 0.
void QorParameter::computeRatedCurrent() {
  const int64_t s = apparentPowerPerPhase;
  const int64_t u = static_cast<int64_t>(nominalVoltage.value);
  ratedCurrentPerPhase = saturateToInt32(truncatingDiv64(s * 10000, u));
  const int64_t peakMilliAmps = truncatingDiv64(s * kPeakFactor, u);
  const int64_t halfRange = currentRange.value >> 1;
  ratedPeakCurrentQ15 = saturateToInt32(truncatingDiv64(peakMilliAmps * 32768, halfRange));
}
