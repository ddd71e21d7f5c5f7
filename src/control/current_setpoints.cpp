// Current set-points outside fault ride-through. computeCurrentSetpoints
// bounds the active-current request by the power limits, takes the radius of
// the current circle, and then runs the path of the applied reactive-power
// mode:
//   mode 0, cos phi 1          setpointsAtUnityCosPhi
//   modes 1 and 4, cos phi     setpointsFromCosPhi, then finishReactiveFromPhi
//   mode 7, tan phi            setpointsFromTanPhi, then finishReactiveFromPhi
//   mode 3, var                setpointsFromReactivePower, then finishReactiveFromQ
//   modes 2, 5 and 6, 0.001 %  setpointsFromRelativeReactivePower, then finishReactiveFromQ
// Each path ends in the circle limiting of the current vector. Currents are Q15
// of half the current range (32768 = currentRange / 2), voltages 0.1 V.
#include "control/current_setpoints.h"

#include <cstdint>

#include "control/control_interface.h"
#include "control/model_objects.h"
#include "control/power_limits.h"
#include "control/reactive_setpoint.h"
#include "control/tan_phi_table.h"
#include "fixedpoint/fixed_point.h"
#include "fixedpoint/saturation.h"
#include "fixedpoint/wrapping.h"

namespace {

using Mode = ReactivePowerMode;

constexpr int64_t kSqrt2Q14 = 23170;          // sqrt(2) in Q14
constexpr int64_t kRatedFactor = 10000;       // rated power, in 1/10000
constexpr int64_t kRatedPlus1Factor = 10100;  // rated power plus 1 %, in 1/10000
constexpr int32_t kMaxCurrentLimit = 32767;   // Q15 of half the current range
constexpr int32_t kUnityCosPhi = 1000;        // per mille
constexpr uint32_t kUpperLimitHoldCalls = 5;

// Uncut calls since the upper power limit last cut the active current, 0 to 5.
uint32_t uncutCalls = 0;

int32_t clampSymmetric(int32_t v, int32_t limit) {
  if (v > limit) return limit;
  if (v < wrappingSub32(0, limit)) return wrappingSub32(0, limit);
  return v;
}

// Peak current in Q15 of half the current range of a per-phase power (W or
// VA) scaled by factor / 10000, at voltage (0.1 V): RMS mA, to Q15, times
// sqrt(2). Formed in 64 bits and saturated, so megawatt ratings and low
// voltages cannot overflow.
int32_t peakCurrentQ15(int32_t powerPerPhase, int64_t factor, int32_t voltage, int32_t halfRange) {
  const int32_t rms = saturateToInt32((static_cast<int64_t>(powerPerPhase) * factor) / voltage);
  const int32_t rmsQ15 = saturateToInt32(divQ15Wide(rms, halfRange));
  return saturateToInt32((static_cast<int64_t>(rmsQ15) * kSqrt2Q14) >> 14);
}

// The active-current request bounded by the power limits (Q15 of rated active
// power) turned into currents with ratedActive (the peak rated active current).
// Both in and out in Q15 of half the current range. The upper bound (0 to
// 32768) is checked first: when it cuts the request, its source becomes
// upperLimitSource and the lower bound is not examined. Otherwise the source
// stands for five more uncut calls and is cleared on the sixth, and the lower
// bound (never positive) may raise the request.
int32_t boundActiveRequest(int32_t request, int32_t ratedActive) {
  // The second read of the upper limit in this step (runCommand made the
  // request from the first): here it becomes a current bound, and its source
  // is recorded when it cuts.
  int32_t source = 0;
  const int32_t upper = getUpperPowerLimit(&source);
  const int32_t upperCurrent =
      limitUnsigned(saturateToInt32((static_cast<int64_t>(upper) * ratedActive) >> 15), 15);
  if (upperCurrent < request) {
    controlState.upperLimitSource = source;
    uncutCalls = 0;
    return upperCurrent;
  }
  if (uncutCalls >= kUpperLimitHoldCalls) {
    controlState.upperLimitSource = static_cast<int32_t>(PowerLimitSource::None);
  } else {
    uncutCalls += 1;
  }
  const int32_t lower = getLowerPowerLimit(&source);
  int32_t lowerCurrent = saturateToInt32((static_cast<int64_t>(ratedActive) * lower) >> 15);
  if (lowerCurrent > 0) lowerCurrent = 0;
  return lowerCurrent > request ? lowerCurrent : request;
}

// Radius of the current circle, Q15 of half the current range: the
// specification's currentLimit clamped to 0..32767, and at most the peak rated
// apparent current plus 1 % at voltage (0.1 V).
int32_t currentCircleRadius(int32_t currentLimit, int32_t voltage, int32_t halfRange) {
  const int32_t limit101 =
      peakCurrentQ15(qorParameter.apparentPowerPerPhase, kRatedPlus1Factor, voltage, halfRange);
  int32_t limit = currentLimit < 0 ? 0 : currentLimit;
  if (limit > kMaxCurrentLimit) limit = kMaxCurrentLimit;
  return limit101 < limit ? limit101 : limit;
}

// The filtered reactive set-point in the unit of the applied mode (see
// ReactivePowerMode). Read only by the paths that use it, so that mode 0
// leaves out its 64-bit scaling.
int32_t filteredReactiveSetpoint() {
  return controlState.reactiveSetpointFilter.scaledOutput();
}

// The tail of the cos phi and tan phi paths: reactive bias, compensation (it
// writes reactiveOffset, the centre of the circle on the q axis), coupling
// correction, then the circle limiting, proportional or active-first. d and q
// in, *dOut and *qOut out (16 bits), all Q15 of half the current range;
// voltage in 0.1 V.
void finishReactiveFromPhi(int16_t* dOut, int16_t* qOut, int32_t d, int32_t q, int32_t limit,
                           int32_t voltage, bool activeFirst) {
  int32_t r = addReactiveBias(q);
  r = compensateReactiveCurrent(r, voltage, &controlState.reactiveOffset);
  r = correctReactiveCoupling(d, r);
  limitCurrentVector(&d, &r, controlState.reactiveOffset, limit, activeFirst);
  *dOut = static_cast<int16_t>(d);
  *qOut = static_cast<int16_t>(r);
}

// The tail of the reactive-power paths: as finishReactiveFromPhi, but the
// reactive current first passes the minimum-cos phi limit, and the circle
// limiting is reactive-first or active-first.
void finishReactiveFromQ(int16_t* dOut, int16_t* qOut, int32_t d, int32_t q, int32_t limit,
                         int32_t voltage, bool activeFirst) {
  int32_t r = limitReactiveByCosPhiMin(d, q, limit);
  r = addReactiveBias(r);
  r = compensateReactiveCurrent(r, voltage, &controlState.reactiveOffset);
  r = correctReactiveCoupling(d, r);
  limitCurrentVectorShort(dOut, qOut, d, r, limit, controlState.reactiveOffset, activeFirst);
}

// Each path below turns the request into the two set-points *d and *q (16
// bits): request, limit (the circle's radius) and the results in Q15 of half
// the current range, voltage in 0.1 V; keepActive keeps the active current
// when the reactive current reaches its maximum, and makes the circle
// limiting active-first.

// Mode 0: cos phi 1 reads table entry 1000 = 0, so the reactive current is
// the compensation alone (the call still feeds the active-current history).
// No reactive bias, coupling correction or active offset, and always the
// proportional circle limiting.
void setpointsAtUnityCosPhi(int16_t* d, int16_t* q, int32_t request, int32_t limit, int32_t voltage,
                            bool keepActive) {
  int32_t r = reactiveCurrentForCosPhi(&request, kUnityCosPhi, voltage, keepActive);
  r = compensateReactiveCurrent(r, voltage, &controlState.reactiveOffset);
  limitCurrentVector(&request, &r, controlState.reactiveOffset, limit, false);
  *d = static_cast<int16_t>(request);
  *q = static_cast<int16_t>(r);
}

// Modes 1 and 4: the set-point is a cos phi on the cos phi scale; its
// reactive current through the tan phi table, from the request less the
// active offset.
void setpointsFromCosPhi(int16_t* d, int16_t* q, int32_t request, int32_t limit, int32_t voltage,
                         bool keepActive) {
  const int32_t cosPhi = scaleToCosPhi(static_cast<uint32_t>(filteredReactiveSetpoint()));
  int32_t active = wrappingSub32(request, qorParameter.activeOffset.value);
  const int32_t r = reactiveCurrentForCosPhi(&active, cosPhi, voltage, keepActive);
  finishReactiveFromPhi(d, q, active, r, limit, voltage, keepActive);
}

// Mode 7: the set-point is a tan phi in per mille; its reactive current from
// the request less the active offset.
void setpointsFromTanPhi(int16_t* d, int16_t* q, int32_t request, int32_t limit, int32_t voltage,
                         bool keepActive) {
  const int32_t tanPhi = filteredReactiveSetpoint();
  int32_t active = wrappingSub32(request, qorParameter.activeOffset.value);
  const int32_t r = reactiveCurrentForTanPhi(&active, tanPhi, voltage, keepActive);
  finishReactiveFromPhi(d, q, active, r, limit, voltage, keepActive);
}

// Mode 3: the set-point is a reactive power in var per phase.
void setpointsFromReactivePower(int16_t* d, int16_t* q, int32_t request, int32_t limit,
                                int32_t voltage, bool keepActive) {
  const int32_t r = reactivePowerToCurrent(filteredReactiveSetpoint(), voltage);
  finishReactiveFromQ(d, q, request, r, limit, voltage, keepActive);
}

// Modes 2, 5 and 6: the set-point is a reactive power in 0.001 % of the
// per-phase apparent power.
void setpointsFromRelativeReactivePower(int16_t* d, int16_t* q, int32_t request, int32_t limit,
                                        int32_t voltage, bool keepActive) {
  const int32_t r = reactiveCurrentForQrel(filteredReactiveSetpoint(), voltage);
  finishReactiveFromQ(d, q, request, r, limit, voltage, keepActive);
}

}  // namespace

void computeCurrentSetpoints(int16_t* d, int16_t* q, int32_t voltage, int32_t currentLimit) {
  const int32_t halfRange = qorParameter.currentRange.value >> 1;
  if (voltage <= 0 || halfRange == 0) {
    // No rated current is defined: no active and no reactive current.
    *d = 0;
    *q = 0;
    return;
  }
  const int32_t ratedActive =
      peakCurrentQ15(qorParameter.activePowerPerPhase, kRatedFactor, voltage, halfRange);
  const int32_t request = boundActiveRequest(*d, ratedActive);
  const int32_t limit = currentCircleRadius(currentLimit, voltage, halfRange);
  const bool keep = qorParameter.keepActivePower.value != 0;

  switch (toReactivePowerMode(static_cast<uint32_t>(controlState.activeReactiveMode))) {
    case Mode::CosPhiOne:
      setpointsAtUnityCosPhi(d, q, request, limit, voltage, keep);
      break;
    case Mode::FixedCosPhi:
    case Mode::CosPhiOverP:
      setpointsFromCosPhi(d, q, request, limit, voltage, keep);
      break;
    case Mode::TanPhiOverU:
      setpointsFromTanPhi(d, q, request, limit, voltage, keep);
      break;
    case Mode::FixedReactivePower:
      setpointsFromReactivePower(d, q, request, limit, voltage, keep);
      break;
    case Mode::FixedReactivePowerRel:
    case Mode::QrelOverU:
    case Mode::QrelOverP:
      setpointsFromRelativeReactivePower(d, q, request, limit, voltage, keep);
      break;
    default:  // no mode: the set-points stay as they came in
      break;
  }
}

// ---- The reactive current of each kind of set-point ----

int32_t scaleToCosPhi(uint32_t c) {
  const uint32_t unity = qorParameter.cosPhiUnity.value;
  if (c <= unity) return static_cast<int32_t>(c);
  return static_cast<int32_t>(c - 2u * unity);
}

int32_t reactivePowerToCurrent(int32_t q, int32_t voltage) {
  if (voltage == 0) return 0;
  const int64_t product =
      static_cast<int64_t>(limitReactivePower(q)) * qorParameter.currentPerPower;
  return saturateToInt32(product / voltage);
}

int32_t reactiveCurrentForCosPhi(int32_t* active, int32_t cosPhi, int32_t voltage,
                                 bool keepActive) {
  const int32_t mean = movingAverage(controlState.activeCurrentHistory, *active, 10);
  const int32_t maxQ = reactivePowerToCurrent(qorParameter.maxReactivePowerPerPhase.upper, voltage);
  const uint32_t a = unsignedMagnitude32(cosPhi);
  int32_t r = maxQ;  // no table for cos phi of 70 per mille or less
  if (a > 70) {
    // Q14 tan phi times the mean active current, back to Q15 of half the range.
    r = saturateToInt32((static_cast<int64_t>(tanPhiAt(a)) * mean) >> 14);
    if (!(maxQ >= r || keepActive)) {
      // Scale the active current by the same ratio so that cos phi survives.
      if (r != 0) *active = saturateToInt32((static_cast<int64_t>(maxQ) * *active) / r);
      r = maxQ;
    }
  }
  return cosPhi < 0 ? wrappingSub32(0, r) : r;
}

int32_t reactiveCurrentForTanPhi(int32_t* active, int32_t tanPhi, int32_t voltage,
                                 bool keepActive) {
  const int32_t maxQ = reactivePowerToCurrent(qorParameter.maxReactivePowerPerPhase.upper, voltage);
  const int32_t r = saturateToInt32((static_cast<int64_t>(*active) * tanPhi) / 1000);
  const int64_t magnitude = unsignedMagnitude32(r);
  if (maxQ >= magnitude || keepActive) return r;
  if (magnitude != 0) {
    *active = saturateToInt32((static_cast<int64_t>(*active) * maxQ) / magnitude);
  }
  return tanPhi < 0 ? wrappingSub32(0, maxQ) : maxQ;
}

int32_t reactiveCurrentForQrel(int32_t qRel, int32_t voltage) {
  const int64_t q =
      (static_cast<int64_t>(qRel / 100) * qorParameter.apparentPowerPerPhase) / 1000;  // var
  return reactivePowerToCurrent(saturateToInt32(q), voltage);
}

// ---- Corrections of the reactive current ----

int32_t limitReactiveByCosPhiMin(int32_t d, int32_t q, int32_t limit) {
  int32_t m = limit;
  const uint32_t cosPhiMinCurrent = qorParameter.cosPhiMinCurrent.value;
  if (cosPhiMinCurrent != 0) {
    // |d| times the Q14 tan phi of the smallest cos phi.
    const int32_t t = saturateToInt32(
        (static_cast<int64_t>(unsignedMagnitude32(d)) * tanPhiAt(cosPhiMinCurrent)) >> 14);
    if (t < m) m = t;
  }
  return clampSymmetric(q, m);
}

int32_t addReactiveBias(int32_t q) {
  const int32_t bias = qorParameter.reactiveBias.value;
  return q > 0 ? wrappingAdd32(q, bias) : wrappingSub32(q, bias);
}

int32_t compensateReactiveCurrent(int32_t q, int32_t voltage, int32_t* compensationOut) {
  const QorParameter& p = qorParameter;
  const int32_t nominal = static_cast<int32_t>(p.nominalVoltage.value);
  // A zero coefficient (the usual case) gives a zero term whatever the
  // divisor, so its division is left out.
  const int32_t proportional =
      nominal == 0 || p.compensationK1 == 0
          ? 0
          : truncatingDiv32(wrappingMul32(voltage, p.compensationK1), nominal);
  const int32_t scaled =
      p.compensationK3 == 0 || p.compensationK2 == 0
          ? 0
          : truncatingDiv32(wrappingMul32(voltage, p.compensationK2), p.compensationK3);
  const int32_t c = wrappingAdd32(proportional, scaled);
  *compensationOut = wrappingSub32(0, c);
  return wrappingSub32(q, c);
}

int32_t correctReactiveCoupling(int32_t d, int32_t q) {
  // Q15 coefficients, negated before the products.
  const int32_t fromD =
      wrappingMul32(wrappingSub32(0, qorParameter.couplingCoefficientD.value), d) >> 15;
  const int32_t fromQ =
      wrappingMul32(wrappingSub32(0, qorParameter.couplingCoefficientQ.value), q) >> 15;
  return wrappingAdd32(wrappingAdd32(q, fromD), fromQ);
}

int32_t subtractActiveOffset(uint32_t d) {
  return wrappingSub32(static_cast<int32_t>(d), qorParameter.activeOffset.value);
}

// ---- The current circle ----

int32_t circleRemainder(int32_t a, int32_t radius) {
  // Squares in 64 bits: a large a (low voltage) cannot overflow.
  const int64_t r = static_cast<int64_t>(radius) * radius - static_cast<int64_t>(a) * a;
  if (r <= 0) return 0;
  return saturateToInt32(sqrtU64(static_cast<uint64_t>(r)));
}

int32_t limitToCircle(int32_t x, int32_t other, int32_t radius) {
  return clampSymmetric(x, circleRemainder(other, radius));
}

void limitCurrentVector(int32_t* d, int32_t* q, int32_t qOffset, int32_t limit, bool activeFirst) {
  const int32_t e = wrappingSub32(*q, qOffset);
  if (!activeFirst) {
    // Both components shrink by the same Q15 factor; magnitude in 64 bits.
    const int64_t dd = *d;
    const int64_t ee = e;
    const uint64_t squared = static_cast<uint64_t>(dd * dd) + static_cast<uint64_t>(ee * ee);
    int64_t f = 32768;
    // Inside the circle (squared <= limit^2, both exact as doubles below 2^30)
    // the truncated root is at most limit and the factor stays 1.0: the root
    // is only taken outside it.
    const int64_t l = limit;
    if (limit < 0 || squared > static_cast<uint64_t>(l * l)) {
      const int64_t m = sqrtU64(squared);
      if (m > limit && m != 0) f = (l << 15) / m;
    }
    *d = saturateToInt32((dd * f) >> 15);
    *q = wrappingAdd32(qOffset, saturateToInt32((f * ee) >> 15));
    return;
  }
  const int32_t newD = clampSymmetric(*d, limit);
  *d = newD;
  *q = wrappingAdd32(qOffset, limitToCircle(e, newD, limit));
}

void limitCurrentVectorShort(int16_t* dOut, int16_t* qOut, int32_t d, int32_t q, int32_t limit,
                             int32_t qOffset, bool activeFirst) {
  if (!activeFirst) {
    const int32_t newQ = clampSymmetric(q, limit);
    *qOut = static_cast<int16_t>(newQ);
    *dOut = static_cast<int16_t>(limitToCircle(d, wrappingSub32(newQ, qOffset), limit));
    return;
  }
  const int32_t newD = clampSymmetric(d, limit);
  *dOut = static_cast<int16_t>(newD);
  *qOut = static_cast<int16_t>(
      wrappingAdd32(qOffset, limitToCircle(wrappingSub32(q, qOffset), newD, limit)));
}

// ---- What other units read ----

uint32_t upperLimitHold() {
  return uncutCalls;
}

int32_t reactiveOffset() {
  return controlState.reactiveOffset;
}

bool irradiationLimitCutTheCurrent() {
  return controlState.upperLimitSource == static_cast<int32_t>(PowerLimitSource::Irradiation);
}
