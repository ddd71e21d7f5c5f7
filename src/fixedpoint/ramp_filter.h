// RampFilter: moves an output toward a target once per step, either linearly
// at a rate per 1000 calls or as a first-order lag with a time constant in
// calls, and tells whether the output has settled.
//
// Target and output are Q30 fractions of the scale (2^30 = full scale, held in
// int64_t): a value v in the caller's units is v * 2^30 / scale. When the
// scale changes they keep their fraction. The class is a plain value without
// registry entry. Every field starts at 0 (lag mode, rate 0, scale 0, output
// 0, not moving), in static storage and elsewhere alike.
#pragma once

#include <cstdint>

#include "fixedpoint/wide_math.h"
#include "fixedpoint/wrapping.h"

class RampFilter {
 public:
  // The all-zero start state. constexpr, so a filter in static storage is
  // constant-initialised: no dynamic initialiser runs later to wipe it.
  constexpr RampFilter() = default;

  // Sets up a new movement and leaves the output (and moving) as they are.
  // linearMode: non-zero linear ramp, 0 first-order lag. target in the
  // caller's units. rampRate: linear, change per 1000 calls in the caller's
  // units; lag, time constant in calls; stored as its magnitude capped at
  // 0x1000000. fullScale: the caller's full scale, 0 stored as 1.
  void configure(int32_t linearMode, int32_t target, int32_t rampRate, int32_t fullScale) {
    scale = fullScale == 0 ? 1 : fullScale;
    targetQ30 = toQ30(target, scale);
    // Unsigned magnitude: -2^31 gives 2^31 and is capped like any large rate.
    const uint32_t rateMagnitude = unsignedMagnitude32(rampRate);
    rate = rateMagnitude > kRateCap ? static_cast<int32_t>(kRateCap)
                                    : static_cast<int32_t>(rateMagnitude);
    linear = static_cast<uint32_t>(linearMode);
  }

  // Makes the output jump to value (caller's units) of fullScale (0 stored as
  // 1). Target, rate, mode and moving stay.
  void preset(int32_t value, int32_t fullScale) {
    scale = fullScale == 0 ? 1 : fullScale;
    outputQ30 = toQ30(value, scale);
  }

  // The output in the caller's units: scale * outputQ30 / 2^30 truncated
  // toward zero, low 32 bits.
  int32_t scaledOutput() const {
    return static_cast<int32_t>(mulDivTruncating64(scale, outputQ30, kQ30One));
  }

  // The output as Q15 of the scale (32768 = full scale), truncated toward
  // zero, low 32 bits.
  int32_t outputQ15() const { return static_cast<int32_t>(outputQ30 / 32768); }

  // One move toward the target.
  void step() {
    // A settled filter stays settled: with the output on the target, the
    // linear step (step size >= 0) and the lag ((rate * t + t) / (rate + 1)
    // = t) both leave the output as it is and clear moving. Most filters sit
    // there on most steps, so that case skips the division. The rate is a
    // stored magnitude (never negative once configured).
    if (outputQ30 == targetQ30 && rate >= 0) {
      moving = 0;
      return;
    }
    if (linear != 0U) {
      stepLinear();
    } else {
      stepLag();
    }
  }

  uint32_t linear = 0;    // non-zero: linear ramp; 0: first-order lag
  uint8_t moving = 0;     // 1 while the last step did not settle; written by step only
  int32_t scale = 0;      // full scale in the caller's units, never 0 once set
  int32_t rate = 0;       // linear: change per 1000 calls; lag: time constant in calls
  int64_t targetQ30 = 0;  // Q30 of scale
  int64_t outputQ30 = 0;  // Q30 of scale

 private:
  static constexpr int64_t kQ30One = int64_t{1} << 30;
  static constexpr uint32_t kRateCap = 0x1000000U;
  // Settling band of the lag around a positive target: 0.99752125 and
  // 1.00248491 as Q30 factors.
  static constexpr int64_t kBandLowQ30 = 0x3fd7635c;
  static constexpr int64_t kBandHighQ30 = 0x4028b679;

  // value * 2^30 / scale in 64 bits, truncating; |value| * 2^30 < 2^62.
  static int64_t toQ30(int32_t value, int32_t nonZeroScale) {
    return (int64_t{value} * kQ30One) / nonZeroScale;
  }

  static int64_t distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

  void stepLinear() {
    // Step size in Q30 units per call: rate * 2^30 / (scale * 1000). The
    // divisor is formed in 64 bits from the scale's magnitude, which equals
    // the 32-bit product for every scale from 1 to 2147483 and keeps larger
    // or negative scales defined (the ramp then still moves toward the
    // target).
    const int64_t perMille = int64_t{unsignedMagnitude32(scale)} * 1000;
    const int64_t stepSize = truncatingDiv64(int64_t{rate} * kQ30One, perMille);
    if (outputQ30 < targetQ30) {
      outputQ30 += stepSize;
    } else if (outputQ30 > targetQ30) {
      outputQ30 -= stepSize;
    }
    if (distance(outputQ30, targetQ30) <= stepSize) {
      outputQ30 = targetQ30;
      moving = 0;
    } else {
      moving = 1;
    }
  }

  void stepLag() {
    // Closes 1 / (rate + 1) of the distance: (rate * output + target) /
    // (rate + 1), exact even where the product leaves 64 bits.
    const int64_t rate64 = rate;
    outputQ30 = mulAddDivTruncating64(rate64, outputQ30, targetQ30, rate64 + 1);
    // Band bounds, exact even for targets beyond about 7.98 * scale. The
    // band is empty for a negative target (low > high).
    const int64_t low = mulDivTruncating64(targetQ30, kBandLowQ30, kQ30One);
    const int64_t high = mulDivTruncating64(targetQ30, kBandHighQ30, kQ30One);
    if (distance(outputQ30, targetQ30) <= rate64 + 1) {
      outputQ30 = targetQ30;
      moving = 0;
    } else {
      moving = (low <= outputQ30 && outputQ30 <= high) ? 0 : 1;
    }
  }
};
