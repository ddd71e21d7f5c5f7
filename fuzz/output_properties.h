// Properties of the block's five outputs that follow from the model's rules,
// checked step by step over a sequence of commands. A wrong model breaks them;
// how the outputs are stored does not make them true. Each property holds for
// arbitrary inputs (NaN, infinities, huge values, configure with odd settings)
// unless its condition, named below, says otherwise.
//
// Outputs: 0 active and 1 reactive current set-point, 2 and 3 the
// negative-sequence set-points, all in Q15 of half the current range; 4 the
// fault ride-through flag.
#pragma once

#include <cstdint>

#include "model_library_api.h"
#include "src/frt/detection.h"
#include "src/sfunction/block_ports.h"

// The outputs by their meaning: the set-points first, the flag last.
constexpr int32_t kSetpointOutputCount = 4;  // outputs 0 to 3
constexpr int32_t kFlagOutput = 4;
static_assert(kFlagOutput == kSetpointOutputCount && kOutputPortCount == kSetpointOutputCount + 1,
              "four set-points, then the fault ride-through flag, as the properties read them");

// Writes "  outputs <label> " and the kOutputPortCount outputs to standard
// error, each with all its digits, on one line.
void printOutputs(const char* label, const double* outputs);

// Every rule a fuzz target checks: the outputs' properties (OutputChecker),
// a second run that must repeat the first one bit for bit (step_program.h,
// module_callbacks_fuzzer.cpp) and the parameter loads' results
// (LoadChecker). A violation ends the input in trapOnProperty, at a trap site
// of the property's own.
enum class Property : uint8_t {
  None,  // every rule held
  // Commands other than run.
  ResetZeroesSetpoints,    // reset writes 0.0 to outputs 0 to 3
  ResetKeepsFlag,          // reset keeps output 4
  ConfigureWritesNothing,  // configure writes no output
  NoCommandWritesNothing,  // a value that is no command writes no output
  // Run steps.
  NotReadyWritesZeros,        // a run before a usable reset writes 0.0 to every output
  SetpointsAreInt32,          // outputs 0 to 3 are int32 values
  NoFaultAtNominalVoltage,    // no fault ride-through after kCallsToLeaveFault nominal run steps
  FaultAtFaultyVoltage,       // fault ride-through at a plainly faulty voltage
  NoFaultWithoutCalculation,  // no fault ride-through before a calculation is chosen
  NegSeqWithinLimit,          // negative-sequence set-points within their limit during a fault
  FlagIsZeroOrOne,            // output 4 is 0.0 or 1.0
  NoNegSeqOutsideFault,       // no negative-sequence current outside fault ride-through
  InsideCurrentCircle,        // the current vector within the current limit
  NormalSetpointsAreInt16,    // outside fault ride-through, without the circle: int16 set-points
  NoReactiveInModeZero,       // no reactive current in reactive mode 0
  // Runs and loads.
  SecondRunRepeatsFirst,  // a second run serves the first one's steps, outputs bit for bit
  UpdateStatusInRange,    // a load's update status is 0 to 2
  MissingWithinRegistry,  // no more values missing than objects registered
  LoadRepeatsFirst,       // a second run's load gives the first run's result
};
constexpr Property kLastProperty = Property::LoadRepeatsFirst;

// What a violation of the property is, in words ("none" for Property::None).
const char* propertyName(Property property);

// Ends the process at the property's own trap site: a function of its own
// (never inlined, never folded with another), so that the crash's stack, and
// with it libFuzzer's deduplication and -minimize_crash, tells the properties
// apart. See sanitizer_defaults.cpp for the report that names the site.
[[noreturn]] void trapOnProperty(Property property);

// Which properties apply: some need the model's parameters as its
// constructors set them, which a loaded parameter image can change.
struct OutputRules {
  // Largest magnitude of the negative-sequence set-points during fault
  // ride-through.
  int32_t negSeqLimit;
  // Outside fault ride-through the current vector stays within the current
  // limit (insideCurrentCircle). Needs a phase count of at least 1 (the
  // peak rated apparent current, the circle's other bound, is then not
  // negative) and an applied reactive-power mode of 0 to 7 (a mode outside
  // them leaves the request unlimited), which only a loaded phase count or
  // reactive mode can break: configure ignores a mode outside 0 to 7.
  bool currentCircle;
  // No parameter was loaded: fault ride-through is disabled, its calculation
  // selectors are 0 and the reactive-power mode is 0 until a configure
  // command sets them, and the fault detection relates its voltages to its
  // own nominal voltage of 230.0 V (FaultDetection below).
  bool constructorDefaults;
};

// The inputs of one step that the properties read.
struct StepSignals {
  const double* settings;          // QOR_UserSettings, kSettingsElementCount elements
  const double* specification;     // InverterSpecification, kSpecificationElementCount
  double positiveSequenceVoltage;  // input 4, element 0, 0.1 V
  double negativeSequenceVoltage;  // input 5, element 0, 0.1 V
};

// The fault detection as the configure command sets it up, for voltages
// plainly inside or outside its thresholds. Each region compares the
// positive-sequence voltage plus (over-voltage, region 1 above 110 %) or
// minus (under-voltage, region 2 below 90 %, region 3 below 70 % or 0 %) the
// negative-sequence voltage, each in 0.001 % of 230.0 V, with its threshold.
// A fault is held for the entering call and DetectionMode::minActiveCalls
// calls after it, and left on the first call after them that is not beyond;
// the leaving call starts the release block, and the region enters no fault
// for DetectionMode::releaseBlockCalls calls after it (src/frt/detection.h).
// Hence, counting only run steps of a ready model (only they detect):
//  - after kCallsToLeaveFault run steps in a row at plainly nominal voltages
//    (positive sequence 210.0 to 250.0 V, negative sequence within +-2.0 V:
//    measures 91.3 % - 0.9 % to 108.7 % + 0.9 %) no region detects: the flag
//    is 0.0. A fault entered on the step just before them is held through
//    the first minActiveCalls of them and left on the next one;
//  - after kCallsToIdle such steps (kCallsToLeaveFault to leave, the last of
//    them the leaving call, then releaseBlockCalls to unblock) every region is
//    idle, and a run step at a plainly faulty voltage (positive sequence at
//    most 150.0 V, at most 65.3 % + 0.9 %, or at least 260.0 V, at least
//    113.0 % - 0.9 %; negative sequence within +-2.0 V) enters a fault in
//    region 2 or 1: when the last configure chose a calculation (all three
//    regions then have a non-zero selector), the flag is 1.0.
// Voltages as the model reads them: truncated toward zero to 32 bits.
constexpr int32_t kCallsToLeaveFault = qor::frt::detection::DetectionMode::minActiveCalls + 1;
constexpr int32_t kCallsToIdle =
    kCallsToLeaveFault + qor::frt::detection::DetectionMode::releaseBlockCalls;

// The active and reactive set-points (d, q) against the current limit, the
// specification's `currentLimit` (as the step reads it: truncated, then
// clamped to 0..32767). The circle's radius L is the smaller of that and the
// peak rated apparent current plus 1 %, so it is at most the clamped limit,
// and its centre is (0, 0): the compensation that would shift it on the q
// axis has coefficients 0 from every reset and update.
//
// The active-first and reactive-first limits keep d^2 + q^2 <= L^2 exactly:
// one component is clamped to +-L, the other to the truncated integer root of
// what remains. The proportional limit can end outside, by less than
// 1 + sqrt(2): with S = d^2 + q^2 and m its truncated root, a vector with
// m <= L stays as it is (sqrt(S) < m + 1 <= L + 1); otherwise both components
// are multiplied by f = floor(L * 2^15 / m) and shifted right by 15. The
// exact products lie within sqrt(S) * L / m < (m + 1) * L / m <= L + 1 (as
// m >= L + 1; the root is taken of S as a double, which can make m one less
// than the integer root only for S above 2^53, where L / m is far below 1),
// and the arithmetic shift floors each component, which moves a negative one
// away from 0 by less than 1: the result lies within (L + 1) + sqrt(2).
// So: d^2 + q^2 < (L + 1 + sqrt(2))^2.
bool insideCurrentCircle(double d, double q, double currentLimit);

// Checks every step's outputs against the command that ran and the commands
// before it (a run before the first usable reset, the reactive mode and
// fault ride-through selectors that configure commands chose).
class OutputChecker {
 public:
  // ready: the model starts ready (a usable reset already ran), as a loaded
  // module the host has reset; a model at load state is not.
  explicit OutputChecker(const OutputRules& rules, bool ready = false)
      : rules_(rules), ready_(ready) {}

  // in: the step's inputs; before and after: the five outputs around the
  // step (the host keeps them between steps). Returns the property the
  // step broke, or Property::None.
  Property check(const StepSignals& in, const double* before, const double* after);

 private:
  Property checkRun(const StepSignals& in, const double* after);
  Property checkFaultDetection(const StepSignals& in, double flag);

  OutputRules rules_;
  bool ready_ = false;                 // a reset with a usable specification came last
  bool otherReactiveMode_ = false;     // some configure chose a reactive mode 1 to 7
  bool frtSelected_ = false;           // some configure chose a fault-current calculation
  bool lastChoseCalculation_ = false;  // the last configure chose one
  int32_t nominalRuns_ = 0;  // run steps of the ready model in a row at plainly nominal voltages
};

// The results of the registry walks of every parameter load of a program's
// two runs (fuzz_load_parameters): each load's update status is 0 to 2 and
// no more values are missing than the registry holds objects; both runs load
// the same images in the same order, so each load of the second run gives
// the result of the same load of the first.
class LoadChecker {
 public:
  // Before the first load of a run (1 or 2).
  void startRun(int32_t run) {
    run_ = run;
    loads_ = 0;
  }

  // The next load of the run gave `loaded` with `registeredObjects` objects
  // in the registry. Returns the property it broke, or Property::None.
  Property check(const LibraryLoadResult& loaded, uint32_t registeredObjects);

  // Loads per run: the first image set and the one after the set-up command.
  static constexpr uint32_t kMaxLoads = 2;

 private:
  int32_t run_ = 1;
  uint32_t loads_ = 0;
  LibraryLoadResult firstRun_[kMaxLoads] = {};
};
