/*
 * Checks what one step of the block wrote against the output properties, and each parameter load
 * against the load properties, and returns the first property broken, or Property::None.
 * OutputChecker::check sorts a step by its command element: reset, configure, any other value, and
 * run, which goes on to checkRun and checkFaultDetection. Each checker keeps state across calls:
 * ready_ is set by resets and read by runs; configures set otherReactiveMode_,
 * lastChoseCalculation_ and frtSelected_; runs count nominalRuns_. A caller that gets a property
 * back can end the input with trapOnProperty, which traps at that property's own named site.
 */
#include "output_properties.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/control/bus_elements.h"
#include "src/control/reactive_setpoint.h"
#include "src/control/step_function.h"

namespace {

// Settings and specification elements the properties read.
using settings_index::kCommand;
using settings_index::kFrtCalculationMode;
using settings_index::kReactivePowerMode;
using spec_index::kCurrentLimit;
using spec_index::kCurrentRange;
using spec_index::kNominalVoltage;
using spec_index::kRatedPower;

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kLargestLimit = 32767.0;  // Q15 of half the current range

// Compares bit patterns, not values: 0.0 and -0.0 count as different, and two NaNs with the same
// bits count as the same, which == would not give.
bool sameBits(const double* a, const double* b, int count) {
  return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(double)) == 0;
}

// A NaN fails here because NaN == 0.0 is false, and -0.0 fails on its sign bit.
bool isPositiveZero(double v) {
  return v == 0.0 && !std::signbit(v);
}

// An integer the model's int32 arithmetic gives: never NaN, never -0.0.
bool integerWithin(double v, double low, double high) {
  // NaN fails the first test because NaN never equals itself, and infinities fail the range. For
  // example, 3.5 fails, 7.0 passes, and -0.0 fails.
  return v == std::trunc(v) && v >= low && v <= high && !(v == 0.0 && std::signbit(v));
}

// A double input as the model reads it: truncated toward zero to 32 bits,
// NaN 0, out of range saturated.
int32_t truncToInt32(double v) {
  // Each case is handled before the cast because casting NaN or an out-of-range double to int32_t
  // is undefined behaviour. For example, -2.9 gives -2 and 3e9 gives 2147483647.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

// A bus element truncated toward zero to 32 bits as the model reads it (NaN
// 0, out of range saturated), compared with a small positive integer k: the
// truncation reaches k exactly when the double does.
bool truncatesToAtLeast(double v, int32_t k) {
  // With k = 1, 0.9 truncates to 0 and fails, while 1.0 passes. NaN fails too, because every
  // comparison with it is false, which matches the model reading NaN as 0.
  return v >= static_cast<double>(k);
}
static_assert(kMinUsableRatedPower >= 1 && kMinUsableCurrentRange >= 1 &&
                  kMinUsableNominalVoltage >= 1,
              "truncatesToAtLeast holds for a bound of at least 1: below, a negative element "
              "that truncates to 0 would reach it");

// The bus element truncated to 32 bits, then taken modulo 2^32 as an
// unsigned member: whether it names one of the reactive modes besides
// cos phi = 1 (1 to 7, ReactivePowerMode).
bool selectsReactiveModeOtherThanCosPhiOne(double v) {
  constexpr auto first = static_cast<double>(ReactivePowerMode::FixedCosPhi);
  constexpr auto last = static_cast<double>(ReactivePowerMode::TanPhiOverU);
  static_assert(first == static_cast<double>(ReactivePowerMode::CosPhiOne) + 1,
                "the modes besides cos phi = 1 follow it without a gap");
  // The half-open range is exactly the set of doubles whose truncation lands on a mode from first
  // to last: last + 0.9 passes, last + 1.0 does not. Negative values wrap to large unsigned
  // members and fail, and so does NaN.
  return v >= first && v < last + 1.0;
}

// The bus element truncated to 32 bits is not 0 (NaN and |v| < 1 give 0).
bool truncatesToNonZero(double v) {
  // For example, 0.99 and NaN give false, and -1.0 gives true.
  return v >= 1.0 || v <= -1.0;
}

// The trap sites, one per property. Each stores its property before it traps
// (a debugger sees it in trappedProperty), which also makes every body
// different, so that no identical-code folding can merge two sites; being
// noinline, each is a frame of its own with its own name in the crash's
// stack. The name of the site is what libFuzzer's deduplication compares.
volatile Property trappedProperty = Property::None;

[[noreturn, gnu::noinline, gnu::cold]] void brokeResetZeroesSetpoints() {
  trappedProperty = Property::ResetZeroesSetpoints;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeResetKeepsFlag() {
  trappedProperty = Property::ResetKeepsFlag;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeConfigureWritesNothing() {
  trappedProperty = Property::ConfigureWritesNothing;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeNoCommandWritesNothing() {
  trappedProperty = Property::NoCommandWritesNothing;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeNotReadyWritesZeros() {
  trappedProperty = Property::NotReadyWritesZeros;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeSetpointsAreInt32() {
  trappedProperty = Property::SetpointsAreInt32;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeNoFaultAtNominalVoltage() {
  trappedProperty = Property::NoFaultAtNominalVoltage;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeFaultAtFaultyVoltage() {
  trappedProperty = Property::FaultAtFaultyVoltage;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeNoFaultWithoutCalculation() {
  trappedProperty = Property::NoFaultWithoutCalculation;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeNegSeqWithinLimit() {
  trappedProperty = Property::NegSeqWithinLimit;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeFlagIsZeroOrOne() {
  trappedProperty = Property::FlagIsZeroOrOne;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeNoNegSeqOutsideFault() {
  trappedProperty = Property::NoNegSeqOutsideFault;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeInsideCurrentCircle() {
  trappedProperty = Property::InsideCurrentCircle;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeNormalSetpointsAreInt16() {
  trappedProperty = Property::NormalSetpointsAreInt16;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeNoReactiveInModeZero() {
  trappedProperty = Property::NoReactiveInModeZero;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeSecondRunRepeatsFirst() {
  trappedProperty = Property::SecondRunRepeatsFirst;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeUpdateStatusInRange() {
  trappedProperty = Property::UpdateStatusInRange;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeMissingWithinRegistry() {
  trappedProperty = Property::MissingWithinRegistry;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeLoadRepeatsFirst() {
  trappedProperty = Property::LoadRepeatsFirst;
  __builtin_trap();
}

}  // namespace

// A Property outside the enumeration falls past the switch to the last return.
const char* propertyName(Property property) {
  switch (property) {
    case Property::None:
      return "none";
    case Property::ResetZeroesSetpoints:
      return "reset did not write 0.0 to outputs 0 to 3";
    case Property::ResetKeepsFlag:
      return "reset wrote the fault ride-through flag";
    case Property::ConfigureWritesNothing:
      return "configure wrote an output";
    case Property::NoCommandWritesNothing:
      return "a value that is no command wrote an output";
    case Property::NotReadyWritesZeros:
      return "a run before a usable reset did not write 0.0 to every output";
    case Property::SetpointsAreInt32:
      return "a set-point is no int32 value";
    case Property::NoFaultAtNominalVoltage:
      return "fault ride-through active after enough run steps at plainly nominal voltages to "
             "leave any fault";
    case Property::FaultAtFaultyVoltage:
      return "no fault ride-through at a plainly faulty voltage after enough nominal run steps "
             "to leave any fault and its release block";
    case Property::NoFaultWithoutCalculation:
      return "fault ride-through active although no configure chose a fault-current calculation";
    case Property::NegSeqWithinLimit:
      return "a negative-sequence set-point beyond its limit";
    case Property::FlagIsZeroOrOne:
      return "the fault ride-through flag is neither 0.0 nor 1.0";
    case Property::NoNegSeqOutsideFault:
      return "negative-sequence current outside fault ride-through";
    case Property::InsideCurrentCircle:
      return "the current vector outside the current limit";
    case Property::NormalSetpointsAreInt16:
      return "a normal set-point outside the int16 range";
    case Property::NoReactiveInModeZero:
      return "reactive current in reactive mode 0";
    case Property::SecondRunRepeatsFirst:
      return "the second run did not repeat the first (other outputs, or other steps served)";
    case Property::UpdateStatusInRange:
      return "parameter load: an update status outside 0 to 2";
    case Property::MissingWithinRegistry:
      return "parameter load: more values missing than objects registered";
    case Property::LoadRepeatsFirst:
      return "parameter load: another result from the same image";
  }
  return "an unknown property";
}

// Each case calls a noreturn site, so no case falls into the next. Property::None and values
// outside the enumeration break out to the shared trap below, with trappedProperty holding the
// value.
void trapOnProperty(Property property) {
  switch (property) {
    case Property::ResetZeroesSetpoints:
      brokeResetZeroesSetpoints();
    case Property::ResetKeepsFlag:
      brokeResetKeepsFlag();
    case Property::ConfigureWritesNothing:
      brokeConfigureWritesNothing();
    case Property::NoCommandWritesNothing:
      brokeNoCommandWritesNothing();
    case Property::NotReadyWritesZeros:
      brokeNotReadyWritesZeros();
    case Property::SetpointsAreInt32:
      brokeSetpointsAreInt32();
    case Property::NoFaultAtNominalVoltage:
      brokeNoFaultAtNominalVoltage();
    case Property::FaultAtFaultyVoltage:
      brokeFaultAtFaultyVoltage();
    case Property::NoFaultWithoutCalculation:
      brokeNoFaultWithoutCalculation();
    case Property::NegSeqWithinLimit:
      brokeNegSeqWithinLimit();
    case Property::FlagIsZeroOrOne:
      brokeFlagIsZeroOrOne();
    case Property::NoNegSeqOutsideFault:
      brokeNoNegSeqOutsideFault();
    case Property::InsideCurrentCircle:
      brokeInsideCurrentCircle();
    case Property::NormalSetpointsAreInt16:
      brokeNormalSetpointsAreInt16();
    case Property::NoReactiveInModeZero:
      brokeNoReactiveInModeZero();
    case Property::SecondRunRepeatsFirst:
      brokeSecondRunRepeatsFirst();
    case Property::UpdateStatusInRange:
      brokeUpdateStatusInRange();
    case Property::MissingWithinRegistry:
      brokeMissingWithinRegistry();
    case Property::LoadRepeatsFirst:
      brokeLoadRepeatsFirst();
    case Property::None:
      break;
  }
  // No property, or a value outside the enumeration: a site of its own too.
  trappedProperty = property;
  __builtin_trap();
}

// %.17g prints enough digits to give the same double back when read, so two runs' outputs can be
// compared from the log. outputs must hold kOutputPortCount elements.
void printOutputs(const char* label, const double* outputs) {
  std::fprintf(stderr, "  outputs %s", label);
  for (int32_t i = 0; i < kOutputPortCount; ++i) std::fprintf(stderr, " %.17g", outputs[i]);
  std::fprintf(stderr, "\n");
}

// The limit is the current limit truncated, capped at kLargestLimit, and 0 below 1 (NaN too, since
// both comparisons fail). The radius adds 1 + sqrt 2 of margin. For example, a current limit of
// 100.7 gives 100 and a reach of about 102.41, squared about 10489; d = 100 and q = 20 give 10400,
// which is inside. A NaN set-point is never inside.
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

// before and after are the outputs just before and just after the step. Each path returns at its
// first broken property, so later checks of the same step are skipped.
Property OutputChecker::check(const StepSignals& in, const double* before, const double* after) {
  const double* settings = in.settings;
  const double command = settings[kCommand];
  if (command == commandValue(StepCommand::Reset)) {  // -0.0 too
    for (int i = 0; i < kSetpointOutputCount; ++i) {
      if (!isPositiveZero(after[i])) return Property::ResetZeroesSetpoints;
    }
    // Only the flag's bits are compared, so a reset may not even turn a -0.0 flag into 0.0.
    if (!sameBits(&after[kFlagOutput], &before[kFlagOutput], 1)) return Property::ResetKeepsFlag;
    const double* specification = in.specification;
    // The model's own rule (specificationUsable).
    ready_ = truncatesToAtLeast(specification[kRatedPower], kMinUsableRatedPower) &&
             truncatesToAtLeast(specification[kCurrentRange], kMinUsableCurrentRange) &&
             truncatesToAtLeast(specification[kNominalVoltage], kMinUsableNominalVoltage);
    // ready_ keeps this value until the next reset, so runs after a reset with an unusable
    // specification must write only zeros.
    return Property::None;
  }
  if (command == commandValue(StepCommand::Configure)) {
    // A configure must leave all outputs bit for bit as they were.
    if (!sameBits(after, before, kOutputPortCount)) return Property::ConfigureWritesNothing;
    // otherReactiveMode_ is never cleared here, so one configure that picks another mode turns off
    // the mode-0 check for every run after it.
    if (selectsReactiveModeOtherThanCosPhiOne(settings[kReactivePowerMode]))
      otherReactiveMode_ = true;
    // The preset (kFrtPresetMode) and every selector other than 0 choose a calculation.
    lastChoseCalculation_ = truncatesToNonZero(settings[kFrtCalculationMode]);
    // lastChoseCalculation_ follows only the latest configure, while frtSelected_ stays set once
    // any configure chose a calculation.
    if (lastChoseCalculation_) frtSelected_ = true;
    return Property::None;
  }
  // NaN compares unequal to every command, so it lands in this branch.
  if (command != commandValue(StepCommand::Run)) {
    // Every value that is no command, NaN included, does nothing.
    if (!sameBits(after, before, kOutputPortCount)) return Property::NoCommandWritesNothing;
    return Property::None;
  }
  return checkRun(in, after);
}

// Reads the voltages as the model does and sorts the step as nominal, plainly faulty, or neither,
// always with a negative sequence within ±20. A positive sequence of 1501 to 2099 or 2501 to 2599
// is neither, and so is any negative sequence of 21 or more. Both are outside both windows, so
// they only reset the count of nominal steps.
Property OutputChecker::checkFaultDetection(const StepSignals& in, double flag) {
  const int32_t uPos = truncToInt32(in.positiveSequenceVoltage);
  const int32_t uNeg = truncToInt32(in.negativeSequenceVoltage);
  const bool smallNegative = uNeg >= -20 && uNeg <= 20;
  const bool nominal = smallNegative && uPos >= 2100 && uPos <= 2500;
  const bool faulty = smallNegative && (uPos <= 1500 || uPos >= 2600);
  const int32_t nominalBefore = nominalRuns_;
  // The count goes up by one per consecutive nominal step, stops at kCallsToIdle, and drops to 0
  // on any other step.
  nominalRuns_ = nominal ? nominalRuns_ + (nominalRuns_ < kCallsToIdle ? 1 : 0) : 0;
  if (nominalRuns_ >= kCallsToLeaveFault && flag != 0.0) {
    return Property::NoFaultAtNominalVoltage;
  }
  // The count from before this step is used, so a faulty step right after at least kCallsToIdle
  // nominal steps must raise the flag, but only if the latest configure chose a calculation.
  if (faulty && nominalBefore >= kCallsToIdle && lastChoseCalculation_ && flag != 1.0) {
    return Property::FaultAtFaultyVoltage;
  }
  return Property::None;
}

Property OutputChecker::checkRun(const StepSignals& in, const double* after) {
  const double* specification = in.specification;
  // Before a usable reset every output, the flag included, must be +0.0.
  if (!ready_) {
    for (int i = 0; i < kOutputPortCount; ++i) {
      if (!isPositiveZero(after[i])) {
        return Property::NotReadyWritesZeros;
      }
    }
    return Property::None;
  }
  for (int i = 0; i < kSetpointOutputCount; ++i) {
    // The fault calculations' 32-bit set-points, the normal path's 16-bit ones.
    if (!integerWithin(after[i], -2147483648.0, 2147483647.0)) {
      return Property::SetpointsAreInt32;
    }
  }
  const double flag = after[kFlagOutput];
  // Fault detection and the checks that depend on the constructor's defaults run only when rules_
  // says those defaults hold.
  if (rules_.constructorDefaults) {
    const Property detection = checkFaultDetection(in, flag);
    if (detection != Property::None) return detection;
  }
  if (flag == 1.0) {
    if (rules_.constructorDefaults && !frtSelected_) {
      return Property::NoFaultWithoutCalculation;
    }
    // Within fault ride-through only the negative-sequence set-points have a bound: ±negSeqLimit,
    // and they must be integers.
    const double limit = rules_.negSeqLimit;
    if (!integerWithin(after[2], -limit, limit) || !integerWithin(after[3], -limit, limit)) {
      return Property::NegSeqWithinLimit;
    }
    return Property::None;
  }
  // Any flag other than 1.0 and +0.0 breaks the rule here, -0.0, 0.5 and NaN among them.
  if (!isPositiveZero(flag)) return Property::FlagIsZeroOrOne;

  // Outside fault ride-through.
  if (after[2] != 0.0 || after[3] != 0.0) {
    return Property::NoNegSeqOutsideFault;
  }
  // Either the current vector is held to the specification's current-limit circle, or the d and q
  // set-points are held to the int16 range, depending on rules_.
  if (rules_.currentCircle) {
    if (!insideCurrentCircle(after[0], after[1], specification[kCurrentLimit])) {
      return Property::InsideCurrentCircle;
    }
  } else if (!integerWithin(after[0], -32768.0, 32767.0) ||
             !integerWithin(after[1], -32768.0, 32767.0)) {
    return Property::NormalSetpointsAreInt16;
  }
  if (rules_.constructorDefaults && !otherReactiveMode_ && after[1] != 0.0) {
    // Mode 0, cos phi 1: the reactive current of table entry 1000 (0), no
    // compensation, and a proportional limit of a vector on the d axis.
    return Property::NoReactiveInModeZero;
  }
  return Property::None;
}

// The range checks apply to every load. After them, the load's index (loads_ before the increment)
// picks a slot of firstRun_: during run 1 the slot is recorded, and in later runs it must match.
// Loads from index kMaxLoads on are never compared.
Property LoadChecker::check(const LibraryLoadResult& loaded, uint32_t registeredObjects) {
  const uint32_t load = loads_++;
  if (loaded.updateStatus < 0 || loaded.updateStatus > 2) return Property::UpdateStatusInRange;
  if (loaded.missing > registeredObjects) return Property::MissingWithinRegistry;
  if (load >= kMaxLoads) return Property::None;
  LibraryLoadResult& first = firstRun_[load];
  if (run_ == 1) {
    first = loaded;
  } else if (loaded.loadStatus != first.loadStatus || loaded.updateStatus != first.updateStatus ||
             loaded.missing != first.missing) {
    return Property::LoadRepeatsFirst;
  }
  return Property::None;
}
