#include "output_properties.h"

#include <cmath>
#include <cstring>

namespace {

// Settings and specification elements the properties read.
constexpr int kCommand = 0;
constexpr int kReactivePowerMode = 1;
constexpr int kFrtCalculationMode = 5;
constexpr int kRatedPower = 0;
constexpr int kCurrentRange = 1;
constexpr int kCurrentLimit = 2;
constexpr int kNominalVoltage = 7;

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kLargestLimit = 32767.0;  // Q15 of half the current range

bool sameBits(const double* a, const double* b, int count) {
  return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(double)) == 0;
}

bool isPositiveZero(double v) {
  return v == 0.0 && !std::signbit(v);
}

// An integer the model's int32 arithmetic gives: never NaN, never -0.0.
bool integerWithin(double v, double low, double high) {
  return v == std::trunc(v) && v >= low && v <= high && !(v == 0.0 && std::signbit(v));
}

// A double input as the model reads it: truncated toward zero to 32 bits,
// NaN 0, out of range saturated.
int32_t truncToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

// A bus element truncated toward zero to 32 bits as the model reads it (NaN
// 0, out of range saturated), compared with a small positive integer k: the
// truncation reaches k exactly when the double does.
bool truncatesToAtLeast(double v, double k) {
  return v >= k;
}

// The bus element truncated to 32 bits, then taken modulo 2^32 as an
// unsigned member: whether it names one of the reactive modes 1 to 7.
bool selectsReactiveModeOneToSeven(double v) {
  return v >= 1.0 && v < 8.0;
}

// The bus element truncated to 32 bits is not 0 (NaN and |v| < 1 give 0).
bool truncatesToNonZero(double v) {
  return v >= 1.0 || v <= -1.0;
}

}  // namespace

bool insideCurrentCircle(double d, double q, double currentLimit) {
  double limit = 0.0;
  if (currentLimit >= kLargestLimit) {
    limit = kLargestLimit;
  } else if (currentLimit >= 1.0) {
    limit = std::trunc(currentLimit);
  }
  const double reach = limit + 1.0 + kSqrt2;
  // Both squares of values within the int32 range are exact as doubles.
  return d * d + q * q < reach * reach;
}

const char* OutputChecker::check(const StepSignals& in, const double* before, const double* after) {
  const double* settings = in.settings;
  const double command = settings[kCommand];
  if (command == 0.0) {  // reset, -0.0 too
    for (int i = 0; i < 4; ++i) {
      if (!isPositiveZero(after[i])) return "reset did not write 0.0 to outputs 0 to 3";
    }
    if (!sameBits(&after[4], &before[4], 1)) return "reset wrote the fault ride-through flag";
    const double* specification = in.specification;
    ready_ = truncatesToAtLeast(specification[kRatedPower], 3.0) &&
             truncatesToAtLeast(specification[kCurrentRange], 2.0) &&
             truncatesToAtLeast(specification[kNominalVoltage], 1.0);
    return nullptr;
  }
  if (command == 2.0) {
    if (!sameBits(after, before, 5)) return "configure wrote an output";
    if (selectsReactiveModeOneToSeven(settings[kReactivePowerMode])) otherReactiveMode_ = true;
    // The preset (10) and every selector other than 0 choose a calculation.
    lastChoseCalculation_ = truncatesToNonZero(settings[kFrtCalculationMode]);
    if (lastChoseCalculation_) frtSelected_ = true;
    return nullptr;
  }
  if (command != 1.0) {
    // Every value that is no command, NaN included, does nothing.
    if (!sameBits(after, before, 5)) return "a value that is no command wrote an output";
    return nullptr;
  }
  return checkRun(in, after);
}

const char* OutputChecker::checkFaultDetection(const StepSignals& in, double flag) {
  const int32_t uPos = truncToInt32(in.positiveSequenceVoltage);
  const int32_t uNeg = truncToInt32(in.negativeSequenceVoltage);
  const bool smallNegative = uNeg >= -20 && uNeg <= 20;
  const bool nominal = smallNegative && uPos >= 2100 && uPos <= 2500;
  const bool faulty = smallNegative && (uPos <= 1500 || uPos >= 2600);
  const int32_t nominalBefore = nominalRuns_;
  nominalRuns_ = nominal ? nominalRuns_ + (nominalRuns_ < kCallsToIdle ? 1 : 0) : 0;
  if (nominalRuns_ >= kCallsToLeaveFault && flag != 0.0) {
    return "fault ride-through active after 50 run steps at plainly nominal voltages";
  }
  if (faulty && nominalBefore >= kCallsToIdle && lastChoseCalculation_ && flag != 1.0) {
    return "no fault ride-through at a plainly faulty voltage after 269 nominal run steps";
  }
  return nullptr;
}

const char* OutputChecker::checkRun(const StepSignals& in, const double* after) {
  const double* specification = in.specification;
  if (!ready_) {
    for (int i = 0; i < 5; ++i) {
      if (!isPositiveZero(after[i])) {
        return "a run before a usable reset did not write 0.0 to every output";
      }
    }
    return nullptr;
  }
  for (int i = 0; i < 4; ++i) {
    // The fault calculations' 32-bit set-points, the normal path's 16-bit ones.
    if (!integerWithin(after[i], -2147483648.0, 2147483647.0)) {
      return "a set-point is no int32 value";
    }
  }
  const double flag = after[4];
  if (rules_.constructorDefaults) {
    const char* detection = checkFaultDetection(in, flag);
    if (detection != nullptr) return detection;
  }
  if (flag == 1.0) {
    if (rules_.constructorDefaults && !frtSelected_) {
      return "fault ride-through active although no configure chose a fault-current calculation";
    }
    const double limit = rules_.negSeqLimit;
    if (!integerWithin(after[2], -limit, limit) || !integerWithin(after[3], -limit, limit)) {
      return "a negative-sequence set-point beyond its limit";
    }
    return nullptr;
  }
  if (!isPositiveZero(flag)) return "the fault ride-through flag is neither 0.0 nor 1.0";

  // Outside fault ride-through.
  if (after[2] != 0.0 || after[3] != 0.0) {
    return "negative-sequence current outside fault ride-through";
  }
  if (rules_.currentCircle) {
    if (!insideCurrentCircle(after[0], after[1], specification[kCurrentLimit])) {
      return "the current vector outside the current limit";
    }
  } else if (!integerWithin(after[0], -32768.0, 32767.0) ||
             !integerWithin(after[1], -32768.0, 32767.0)) {
    return "a normal set-point outside the int16 range";
  }
  if (rules_.constructorDefaults && !otherReactiveMode_ && after[1] != 0.0) {
    // Mode 0, cos phi 1: the reactive current of table entry 1000 (0), no
    // compensation, and a proportional limit of a vector on the d axis.
    return "reactive current in reactive mode 0";
  }
  return nullptr;
}
