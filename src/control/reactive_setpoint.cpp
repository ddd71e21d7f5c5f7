#include "control/reactive_setpoint.h"

#include <cstdint>

#include "control/model_objects.h"
#include "fixedpoint/fixed_point.h"
#include "fixedpoint/saturation.h"
#include "fixedpoint/wrapping.h"

namespace {

using Mode = ReactivePowerMode;

constexpr int32_t kCosPhiScale = 2000;     // the cos phi scale (and the tan phi scale), 0..2000
constexpr int32_t kPercentScale = 100000;  // 100 % in 0.001 %
constexpr int32_t kUnityCosPhi = 1000;     // cos phi 1, per mille

// One setting of the set-point filter, always run as a first-order lag.
struct FilterSetting {
  int32_t target;        // in the unit of the mode, see ReactivePowerMode
  int32_t timeConstant;  // steps
  int32_t scale;         // full scale of the filter in the unit of the mode
};

// Where the filter settles before it leaves the applied mode: unity cos phi or
// zero reactive power, with the old mode's time constant and scale. Modes 0
// and 1 share cosPhiTimeConstant, which the configure command has already
// overwritten when the change between them starts: that settling runs on the
// new time constant.
FilterSetting oldModeNeutral(Mode mode) {
  const QorParameter& p = qorParameter;
  switch (mode) {
    case Mode::CosPhiOne:
    case Mode::FixedCosPhi:
      return {cosPhiToScale(kUnityCosPhi), p.cosPhiTimeConstant.value, kCosPhiScale};
    case Mode::FixedReactivePowerRel:
      return {0, p.reactivePowerRelTimeConstant.value, kPercentScale};
    case Mode::FixedReactivePower:
      return {0, p.reactivePowerTimeConstant.value, p.apparentPowerPerPhase};
    case Mode::CosPhiOverP:
      return {cosPhiToScale(kUnityCosPhi), lineCosPhiOverP.getTimeConstant(), kCosPhiScale};
    case Mode::QrelOverU:
      return {0, lineQrelOverU.getTimeConstant(), kPercentScale};
    case Mode::QrelOverP:
      return {0, lineQrelOverP.getTimeConstant(), kPercentScale};
    case Mode::TanPhiOverU:
      return {0, lineTanPhiOverU.getTimeConstant(), kCosPhiScale};
    default:  // no mode
      return {0, 0, 0};
  }
}

// Where the filter starts when it enters a mode (value and scale): unity on
// the cos phi scale for the cos phi modes, else 0 of 100 %.
void presetNewModeNeutral(Mode mode) {
  RampFilter& filter = controlState.reactiveSetpointFilter;
  switch (mode) {
    case Mode::CosPhiOne:
    case Mode::FixedCosPhi:
    case Mode::CosPhiOverP:
      filter.preset(cosPhiToScale(kUnityCosPhi), kCosPhiScale);
      break;
    case Mode::FixedReactivePowerRel:
    case Mode::FixedReactivePower:
    case Mode::QrelOverU:
    case Mode::QrelOverP:
    case Mode::TanPhiOverU:
      filter.preset(0, kPercentScale);
      break;
    default:  // no mode
      filter.preset(0, 0);
      break;
  }
}

// Power (W) in 0.001 % of the rated active power, consumption counted like
// feed-in; formed in 64 bits so that large powers cannot overflow.
int32_t relativePower(int32_t power) {
  const int64_t rated = qorParameter.ratedActivePower.value;
  const int64_t powerPercent =
      rated == 0 ? 0 : ((static_cast<int64_t>(power) * 1000) / rated) * 100;
  return saturateToInt32(powerPercent < 0 ? -powerPercent : powerPercent);
}

// Voltage (0.1 V) in 0.001 % of the nominal voltage, formed in 32 bits.
int32_t relativeVoltage(uint32_t voltage) {
  const uint32_t nominal = qorParameter.nominalVoltage.value;
  return nominal == 0 ? 0 : static_cast<int32_t>((voltage * 100000u) / nominal);
}

// Target, time constant and scale of a mode; p is the power and u the
// voltage, both in 0.001 % (read by the characteristic modes 4 to 7 only).
// Called for modes 0 to 7 only.
FilterSetting modeSetting(Mode mode, int32_t p, int32_t u) {
  const QorParameter& q = qorParameter;
  switch (mode) {
    case Mode::CosPhiOne:
      return {cosPhiToScale(kUnityCosPhi), q.cosPhiTimeConstant.value, kCosPhiScale};
    case Mode::FixedCosPhi:
      return {cosPhiToScale(q.fixedCosPhi.value), q.cosPhiTimeConstant.value, kCosPhiScale};
    case Mode::FixedReactivePowerRel:
      return {limitReactivePowerRel(q.fixedReactivePowerRel.value),
              q.reactivePowerRelTimeConstant.value, kPercentScale};
    case Mode::FixedReactivePower:
      return {limitReactivePower(q.fixedReactivePower.value), q.reactivePowerTimeConstant.value,
              q.apparentPowerPerPhase};
    case Mode::CosPhiOverP: {
      // The characteristic delivers a signed per-mille cos phi: mapped onto
      // the cos phi scale, so that the cos phi derived from the filter output
      // stays within +/-1000.
      const int32_t cosPhi = lineCosPhiOverP.evaluate(p, u, p);
      return {limitCosPhiScale(cosPhiToScale(cosPhi)), lineCosPhiOverP.getTimeConstant(),
              kCosPhiScale};
    }
    case Mode::QrelOverU:
      return {limitReactivePowerRel(lineQrelOverU.evaluate(u, p, p)),
              lineQrelOverU.getTimeConstant(), kPercentScale};
    case Mode::QrelOverP:
      return {limitReactivePowerRel(lineQrelOverP.evaluate(p, u, p)),
              lineQrelOverP.getTimeConstant(), kPercentScale};
    case Mode::TanPhiOverU:
      // tan phi in per mille, not limited further.
      return {lineTanPhiOverU.evaluate(u, u, p), lineTanPhiOverU.getTimeConstant(), kCosPhiScale};
    default:  // no mode: updateReactiveSetpoint returns before it asks
      return {0, 0, 0};
  }
}

void configureLag(const FilterSetting& setting) {
  controlState.reactiveSetpointFilter.configure(0, setting.target, setting.timeConstant,
                                                setting.scale);
}

}  // namespace

void setReactivePowerMode(uint32_t mode, int32_t value, int32_t timeConstant) {
  const Mode requested = toReactivePowerMode(mode);
  if (!isReactivePowerMode(requested)) return;
  QorParameter& p = qorParameter;
  switch (requested) {
    case Mode::CosPhiOne:
      p.fixedCosPhi.value = kUnityCosPhi;
      p.cosPhiTimeConstant.value = timeConstant;
      break;
    case Mode::FixedCosPhi:
      p.fixedCosPhi.value = value;
      p.cosPhiTimeConstant.value = timeConstant;
      break;
    case Mode::FixedReactivePowerRel:
      p.fixedReactivePowerRel.value = value;
      p.reactivePowerRelTimeConstant.value = timeConstant;
      break;
    case Mode::FixedReactivePower:
      p.fixedReactivePower.value = value;
      p.reactivePowerTimeConstant.value = timeConstant;
      break;
    case Mode::CosPhiOverP:
    case Mode::QrelOverU:
    case Mode::QrelOverP:
    case Mode::TanPhiOverU:
      break;  // the characteristic supplies value and time constant
  }
  p.reactiveMode.value = mode;
}

int32_t cosPhiFromTanPhi(int32_t tanPhi) {
  const uint32_t t = unsignedMagnitude32(tanPhi);
  const uint32_t n = t * t + 1000000u;  // 32 bits, as the per-mille domain |tanPhi| <= 46330 needs
  if (n == 0) return 0;
  const int32_t r = saturateToInt32(sqrtU64(1000000000000ull / n));
  return tanPhi < 0 ? -r : r;
}

int32_t limitCosPhiScale(int32_t c) {
  const int64_t minimum = qorParameter.cosPhiMin.value;
  const int64_t maximum = 2 * static_cast<int64_t>(qorParameter.cosPhiUnity.value) - minimum;
  if (c < minimum) return saturateToInt32(minimum);
  return saturateToInt32(c < maximum ? c : maximum);
}

int32_t cosPhiToScale(int32_t signedCosPhi) {
  const int64_t unity = qorParameter.cosPhiUnity.value;
  int64_t c = signedCosPhi;
  if (c > unity) c = unity;
  if (c < -unity) c = -unity;
  if (c < 0) c += 2 * unity;
  return limitCosPhiScale(saturateToInt32(c));
}

int32_t limitReactivePower(int32_t q) {
  const LimitPair& m = qorParameter.maxReactivePowerPerPhase;
  if (q < m.lower) return m.lower;
  return q < m.upper ? q : m.upper;
}

int32_t limitReactivePowerRel(int32_t qRel) {
  const LimitPair& m = qorParameter.maxReactivePowerRel;
  if (qRel < m.lower) return m.lower;
  return qRel < m.upper ? qRel : m.upper;
}

void updateReactiveSetpoint(uint32_t voltage, int32_t power) {
  ControlState& s = controlState;
  RampFilter& filter = s.reactiveSetpointFilter;
  const Mode requested = toReactivePowerMode(qorParameter.reactiveMode.value);
  const Mode applied = toReactivePowerMode(static_cast<uint32_t>(s.activeReactiveMode));

  // Start of a change: settle at the old mode's neutral value first.
  if (applied != requested && s.reactiveModeChanging == 0) {
    configureLag(oldModeNeutral(applied));
    s.reactiveModeChanging = 1;
    filter.step();
    return;
  }
  if (s.reactiveModeChanging == 1) {
    if (filter.moving != 0) {
      filter.step();
      return;
    }
    presetNewModeNeutral(requested);
    s.reactiveModeChanging = 0;
  }

  s.activeReactiveMode = static_cast<int32_t>(requested);
  // No mode: applied as it is, the filter neither configured nor stepped.
  if (!isReactivePowerMode(requested)) return;

  // Only the characteristics read power and voltage (0.001 %).
  int32_t p = 0;
  int32_t u = 0;
  if (followsCharacteristic(requested)) {
    p = relativePower(power);
    u = relativeVoltage(voltage);
  }
  configureLag(modeSetting(requested, p, u));
  filter.step();
}

void stepReactivePower() {
  lineCosPhiOverP.tickDelay();
  lineTanPhiOverU.tickDelay();
  lineQrelOverU.tickDelay();
  lineQrelOverP.tickDelay();
  updateReactiveSetpoint(static_cast<uint32_t>(controlState.avgUPosRaw), controlState.avgPowerRaw);
}
