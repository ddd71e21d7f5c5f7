// The fuzz targets' step-program runner and output checks against the model
// linked into this program, unbroken and broken in one way per check: a
// broken model must be reported with the property it broke, and the unbroken
// model must pass the same program.
//
// The fuzz targets run a program twice, each time on the model library's
// state copied back to what it was right after the load (restored_model.h).
// Here the model is linked in: it is at load state when a test starts
// (common/load_state.h), but nothing brings it back between a program's two
// runs, so the second run replays the outputs of the first one step by step:
// what a deterministic model at load state gives again. The runner's own
// state (the broken model's memory, the first run's outputs, the replay)
// belongs to each test (RunnerTest), so that tests run in any order in one
// process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "control/current_setpoints.h"
#include "control/inverter_model.h"
#include "control/step_function.h"
#include "frt/detection.h"
#include "module_rules.h"
#include "output_properties.h"
#include "step_program.h"

namespace {

// Positions of the step program's inputs (see inputAt in step_program.cpp).
constexpr uint32_t kReactiveMode = 0;
constexpr uint32_t kFixedReactivePowerRel = 2;
constexpr uint32_t kFrtCalculation = 4;
constexpr uint32_t kReactiveTimeConstant = 7;
constexpr uint32_t kRatedPower = 20;
constexpr uint32_t kCurrentRange = 21;
constexpr uint32_t kCurrentLimit = 22;
constexpr uint32_t kNominalVoltage = 27;
constexpr uint32_t kGridVoltage = 30;  // all phases and the positive sequence

// A step program in the fuzz targets' byte format.
class Program {
 public:
  // Changes an input before the next step (at most seven per step).
  Program& set(uint32_t position, double value) {
    changes_.push_back(static_cast<uint8_t>(position));
    appendValue(changes_, value);
    ++changeCount_;
    return *this;
  }
  Program& reset() { return op(0); }
  Program& configure() { return op(4); }
  Program& command(double value) {
    op(5);
    appendValue(bytes, value);
    return *this;
  }
  // `times` run steps: one, then the rest as a repeat.
  Program& run(int32_t times) {
    op(1);
    if (times > 1) {
      bytes.push_back(7);
      bytes.push_back(0x80);  // the count in the next two bytes
      bytes.push_back(static_cast<uint8_t>((times - 1) & 0xff));
      bytes.push_back(static_cast<uint8_t>((times - 1) >> 8));
    }
    return *this;
  }

  std::vector<uint8_t> bytes;

 private:
  static void appendValue(std::vector<uint8_t>& to, double value) {
    to.push_back(0xF0);  // a raw double follows
    uint8_t raw[8];
    std::memcpy(raw, &value, sizeof raw);
    to.insert(to.end(), raw, raw + 8);
  }

  Program& op(uint8_t kind) {
    bytes.push_back(static_cast<uint8_t>(kind | (changeCount_ << 3)));
    bytes.insert(bytes.end(), changes_.begin(), changes_.end());
    changes_.clear();
    changeCount_ = 0;
    return *this;
  }

  std::vector<uint8_t> changes_;
  uint8_t changeCount_ = 0;
};

// One way to break the model per check.
enum class Fault {
  None,
  ActivePastLimit,         // scales the active current by 1.25 outside fault ride-through
  VectorPastLimit,         // both components within the limit, the vector beyond it
  ReactiveInModeZero,      // a reactive current of 1 in mode 0
  ResetKeepsActive,        // reset leaves the active set-point
  ResetWritesFlag,         // reset flips the fault ride-through flag
  ConfigureWrites,         // configure clears the active set-point
  UnknownCommandRuns,      // a value that is no command runs a step
  RunWhileNotReady,        // a run without a usable reset writes an active current
  FlagWithoutCalculation,  // fault ride-through below 90 % whatever the selectors
  NegSeqOutsideFrt,        // negative-sequence current in normal operation
  NegSeqBeyondLimit,       // negative-sequence current past 16 bits during a fault
  SetpointNoInteger,       // half a unit on the active set-point
  FlagNeitherZeroNorOne,   // a flag of 0.5
  FlagStaysOn,             // a fault, once detected, is never left
  DipMissed,               // no fault ride-through below 65 % of the nominal voltage
  SecondRunDiffers,        // a hidden call counter changes an output in the second run
  ActivePastInt16,         // an active set-point of 32768 outside fault ride-through

  // One call past the fault detection's hold or release block.
  FaultHeldOneCallLonger,       // the call that leaves a fault still shows it
  ReleaseBlockedOneCallLonger,  // the first call the block allows enters no fault
};

// The runner's state of one test: the fault, the runs, the first run's
// outputs and the broken model's memory.
struct RunnerState {
  Fault fault = Fault::None;
  int32_t run = 0;
  std::vector<double> firstRunOutputs;  // five per step
  size_t replayed = 0;
  uint32_t hiddenCalls = 0;  // every step call of the test, never reset
  bool flagLatched = false;
  bool modelFlag = false;       // the model's own flag after its last run step
  int32_t callsSinceLeft = -1;  // run steps since the model last left a fault (-1: none)
};

// The running test's state: the model's step function, which the runner
// calls through a plain function pointer, reaches it only here.
RunnerState* current = nullptr;

// Gives every test a runner state of its own, from the start.
class RunnerTest : public testing::Test {
 protected:
  void SetUp() override { current = &state_; }
  void TearDown() override { current = nullptr; }

  RunnerState state_;
};

double clampedLimit(const double* specification) {
  const double v = specification[2];
  return v >= 32767.0 ? 32767.0 : v >= 1.0 ? std::trunc(v) : 0.0;
}

void brokenModelStep(const double* settings, const double* powerSetpoint,
                     const double* phaseVoltages, const double* gridFrequency,
                     const double* positiveSequence, const double* negativeSequence,
                     const double* activePower, const double* specification, double* out0,
                     double* out1, double* out2, double* out3, double* out4) {
  const Fault fault = current->fault;
  const double command = settings[0];
  const double activeBefore = *out0;
  if (fault == Fault::UnknownCommandRuns && command != 0.0 && command != 1.0 && command != 2.0) {
    double asRun[9];
    std::memcpy(asRun, settings, sizeof asRun);
    asRun[0] = 1.0;
    inverterModelStep(asRun, powerSetpoint, phaseVoltages, gridFrequency, positiveSequence,
                      negativeSequence, activePower, specification, out0, out1, out2, out3, out4);
    return;
  }
  inverterModelStep(settings, powerSetpoint, phaseVoltages, gridFrequency, positiveSequence,
                    negativeSequence, activePower, specification, out0, out1, out2, out3, out4);
  const bool normalRun = command == 1.0 && *out4 == 0.0;
  const bool faultRun = command == 1.0 && *out4 == 1.0;
  RunnerState& state = *current;
  const bool faultLeft = normalRun && state.modelFlag;
  const bool faultEntered = faultRun && !state.modelFlag;
  if (command == 1.0) {
    state.modelFlag = faultRun;
    if (faultLeft) {
      state.callsSinceLeft = 0;
    } else if (state.callsSinceLeft >= 0) {
      ++state.callsSinceLeft;
    }
  }
  switch (fault) {
    case Fault::ActivePastLimit:
      if (normalRun) *out0 = std::trunc(*out0 * 1.25);
      break;
    case Fault::VectorPastLimit:
      if (normalRun && *out1 != 0.0) *out0 = clampedLimit(specification);
      break;
    case Fault::ReactiveInModeZero:
      if (normalRun) *out1 = 1.0;
      break;
    case Fault::ResetKeepsActive:
      if (command == 0.0) *out0 = activeBefore;
      break;
    case Fault::ResetWritesFlag:
      if (command == 0.0) *out4 = 1.0 - *out4;
      break;
    case Fault::ConfigureWrites:
      if (command == 2.0) *out0 = 0.0;
      break;
    case Fault::RunWhileNotReady:
      if (command == 1.0 && !(specification[0] >= 3.0)) *out0 = 1.0;
      break;
    case Fault::FlagWithoutCalculation:
      if (command == 1.0 && phaseVoltages[0] < 2070.0) *out4 = 1.0;
      break;
    case Fault::NegSeqOutsideFrt:
      if (normalRun) *out2 = 1.0;
      break;
    case Fault::NegSeqBeyondLimit:
      if (faultRun) *out2 = 65536.0;
      break;
    case Fault::SetpointNoInteger:
      if (normalRun) *out0 += 0.5;
      break;
    case Fault::FlagNeitherZeroNorOne:
      if (normalRun) *out4 = 0.5;
      break;
    case Fault::FlagStaysOn:
      current->flagLatched = current->flagLatched || faultRun;
      if (command == 1.0 && current->flagLatched) *out4 = 1.0;
      break;
    case Fault::DipMissed:
      if (faultRun && positiveSequence[0] <= 1500.0) *out4 = 0.0;
      break;
    case Fault::FaultHeldOneCallLonger:
      if (faultLeft) *out4 = 1.0;
      break;
    case Fault::ReleaseBlockedOneCallLonger:
      // The leaving call starts the block, which bars the releaseBlockCalls
      // calls after it.
      if (faultEntered &&
          state.callsSinceLeft == qor::frt::detection::DetectionMode::releaseBlockCalls + 1) {
        *out4 = 0.0;
      }
      break;
    case Fault::ActivePastInt16:
      if (normalRun) *out0 = 32768.0;
      break;
    default:
      break;
  }
}

// The first run steps the model; the second replays the first one's outputs.
void testStep(const double* settings, const double* powerSetpoint, const double* phaseVoltages,
              const double* gridFrequency, const double* positiveSequence,
              const double* negativeSequence, const double* activePower,
              const double* specification, double* out0, double* out1, double* out2, double* out3,
              double* out4) {
  double* out[5] = {out0, out1, out2, out3, out4};
  RunnerState& state = *current;
  if (state.run == 1) {
    brokenModelStep(settings, powerSetpoint, phaseVoltages, gridFrequency, positiveSequence,
                    negativeSequence, activePower, specification, out0, out1, out2, out3, out4);
    for (double* o : out) state.firstRunOutputs.push_back(*o);
  } else {
    for (double* o : out) *o = state.firstRunOutputs[state.replayed++];
  }
  ++state.hiddenCalls;
  if (state.fault == Fault::SecondRunDiffers &&
      state.hiddenCalls == state.firstRunOutputs.size() / 5 + 3) {
    *out0 -= 1.0;
  }
}

const ModelLibraryApi kLinkedModel = {testStep, nullptr, nullptr, nullptr,
                                      nullptr,  nullptr, nullptr};

class LinkedModel : public StepModels {
 public:
  const ModelLibraryApi& open() override {
    ++current->run;
    return kLinkedModel;
  }
  void close() override {}
};

const OutputRules kStepTargetRules{65535, true, true};
// fuzz_load_parameters with an image that voids the current circle.
const OutputRules kLoadTargetRules{8388608, false, false};

// The reference inverter's set-up, then a current limit of 3000 that the
// start-up ramp reaches after about 1000 steps.
Program nominal() {
  return Program().set(kCurrentLimit, 3000).run(1500);
}

Program reactiveMode2() {
  return Program()
      .set(kReactiveMode, 2)
      .set(kFixedReactivePowerRel, 50000)  // 50 % of the per-phase apparent power
      .set(kReactiveTimeConstant, 10)
      .configure()
      .set(kCurrentLimit, 3000)
      .run(1500);
}

// A dip to 50 % after 300 steps at nominal voltage (regions 2 and 3 of the
// preset: unbalanced injection, zero current), and back.
Program dip() {
  return Program().run(300).set(kGridVoltage, 1150).run(100).set(kGridVoltage, 2300).run(100);
}

// Fault ride-through enabled without a calculation, then a dip to 50 %.
Program dipWithoutCalculation() {
  return Program()
      .reset()
      .set(kFrtCalculation, 0)
      .configure()
      .run(200)
      .set(kGridVoltage, 1150)
      .run(100);
}

// Runs before any reset, and after a reset that the model cannot use.
Program notReady() {
  return Program().run(5).reset().run(100).set(kRatedPower, 0).reset().run(5);
}

// A fault of one step after 300 steps at nominal voltage (a dip to 50 %,
// which regions 2 and 3 enter at once), then `nominalSteps` run steps at
// nominal voltage: the fault detection's hold and release block counted from
// their first call.
Program oneStepFault(int32_t nominalSteps) {
  return Program()
      .run(300)
      .set(kGridVoltage, 1150)
      .run(1)
      .set(kGridVoltage, 2300)
      .run(nominalSteps);
}

// The same followed by a dip to 50 % again.
Program faultAfterOneStepFault(int32_t nominalSteps) {
  return oneStepFault(nominalSteps).set(kGridVoltage, 1150).run(5);
}

// A reset with one specification element at `value`, then run steps.
Program resetWith(uint32_t position, double value) {
  return Program().set(position, value).reset().run(5);
}

// The largest double below the bound, which the model truncates to one less.
double justBelow(int32_t bound) {
  return std::nextafter(static_cast<double>(bound), 0.0);
}

struct Case {
  const char* name;
  Fault fault;
  StepSetUp setUp;
  Program program;
  Property reported;  // the property the broken model must be reported with
  OutputRules rules = kStepTargetRules;
};

const Case kCases[] = {
    {"ActivePastLimit", Fault::ActivePastLimit, StepSetUp::ResetAndConfigure, nominal(),
     Property::InsideCurrentCircle},
    {"VectorPastLimit", Fault::VectorPastLimit, StepSetUp::ResetAndConfigure, reactiveMode2(),
     Property::InsideCurrentCircle},
    {"ReactiveInModeZero", Fault::ReactiveInModeZero, StepSetUp::ResetAndConfigure, nominal(),
     Property::NoReactiveInModeZero},
    {"ResetKeepsActive", Fault::ResetKeepsActive, StepSetUp::ResetAndConfigure, nominal().reset(),
     Property::ResetZeroesSetpoints},
    {"ResetWritesFlag", Fault::ResetWritesFlag, StepSetUp::ResetAndConfigure, nominal().reset(),
     Property::ResetKeepsFlag},
    {"ConfigureWrites", Fault::ConfigureWrites, StepSetUp::ResetAndConfigure, nominal().configure(),
     Property::ConfigureWritesNothing},
    {"UnknownCommandRuns", Fault::UnknownCommandRuns, StepSetUp::ResetAndConfigure,
     nominal().set(kCurrentLimit, 2000).command(3.0), Property::NoCommandWritesNothing},
    {"RunWhileNotReady", Fault::RunWhileNotReady, StepSetUp::None, notReady(),
     Property::NotReadyWritesZeros},
    {"FlagWithoutCalculation", Fault::FlagWithoutCalculation, StepSetUp::None,
     dipWithoutCalculation(), Property::NoFaultWithoutCalculation},
    {"NegSeqOutsideFrt", Fault::NegSeqOutsideFrt, StepSetUp::ResetAndConfigure, nominal(),
     Property::NoNegSeqOutsideFault},
    {"NegSeqBeyondLimit", Fault::NegSeqBeyondLimit, StepSetUp::ResetAndConfigure, dip(),
     Property::NegSeqWithinLimit},
    {"SetpointNoInteger", Fault::SetpointNoInteger, StepSetUp::ResetAndConfigure, nominal(),
     Property::SetpointsAreInt32},
    {"FlagNeitherZeroNorOne", Fault::FlagNeitherZeroNorOne, StepSetUp::ResetAndConfigure, nominal(),
     Property::FlagIsZeroOrOne},
    {"FlagStaysOn", Fault::FlagStaysOn, StepSetUp::ResetAndConfigure, dip(),
     Property::NoFaultAtNominalVoltage},
    {"DipMissed", Fault::DipMissed, StepSetUp::ResetAndConfigure, dip(),
     Property::FaultAtFaultyVoltage},
    {"SecondRunDiffers", Fault::SecondRunDiffers, StepSetUp::ResetAndConfigure, nominal(),
     Property::SecondRunRepeatsFirst},
    {"ActivePastInt16", Fault::ActivePastInt16, StepSetUp::ResetAndConfigure, nominal(),
     Property::NormalSetpointsAreInt16, kLoadTargetRules},
    // The checks' boundaries, each met by the unbroken model on one side and
    // by a model broken one step past it on the other. The model leaves a
    // fault on the last of kCallsToLeaveFault nominal steps; one that holds it
    // a call longer is reported there.
    {"FaultHeldOneCallLonger", Fault::FaultHeldOneCallLonger, StepSetUp::ResetAndConfigure,
     oneStepFault(kCallsToLeaveFault), Property::NoFaultAtNominalVoltage},
    // The model enters a fault after exactly kCallsToIdle nominal steps; one
    // blocked a call longer is reported there.
    {"ReleaseBlockedOneCallLonger", Fault::ReleaseBlockedOneCallLonger,
     StepSetUp::ResetAndConfigure, faultAfterOneStepFault(kCallsToIdle),
     Property::FaultAtFaultyVoltage},
    // Half a unit on the active set-point is reported as a run while not ready
    // just below each bound of a usable specification, and as no int32
    // set-point at the bound.
    {"RatedPowerJustBelowUsable", Fault::SetpointNoInteger, StepSetUp::ResetAndConfigure,
     resetWith(kRatedPower, justBelow(kMinUsableRatedPower)), Property::NotReadyWritesZeros},
    {"RatedPowerUsable", Fault::SetpointNoInteger, StepSetUp::ResetAndConfigure,
     resetWith(kRatedPower, kMinUsableRatedPower), Property::SetpointsAreInt32},
    {"CurrentRangeJustBelowUsable", Fault::SetpointNoInteger, StepSetUp::ResetAndConfigure,
     resetWith(kCurrentRange, justBelow(kMinUsableCurrentRange)), Property::NotReadyWritesZeros},
    {"CurrentRangeUsable", Fault::SetpointNoInteger, StepSetUp::ResetAndConfigure,
     resetWith(kCurrentRange, kMinUsableCurrentRange), Property::SetpointsAreInt32},
    {"NominalVoltageJustBelowUsable", Fault::SetpointNoInteger, StepSetUp::ResetAndConfigure,
     resetWith(kNominalVoltage, justBelow(kMinUsableNominalVoltage)),
     Property::NotReadyWritesZeros},
    {"NominalVoltageUsable", Fault::SetpointNoInteger, StepSetUp::ResetAndConfigure,
     resetWith(kNominalVoltage, kMinUsableNominalVoltage), Property::SetpointsAreInt32},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

bool runCase(const Case& c, Fault withFault, StepViolation* violation) {
  current->fault = withFault;
  LinkedModel model;
  const FuzzReader reader(c.program.bytes.data(), c.program.bytes.size());
  return runStepProgram(model, reader, c.rules, c.setUp, violation);
}

class BrokenModel : public RunnerTest, public testing::WithParamInterface<Case> {};

TEST_P(BrokenModel, IsReportedWithTheProperty) {
  StepViolation violation{};
  ASSERT_FALSE(runCase(GetParam(), GetParam().fault, &violation));
  EXPECT_STREQ(propertyName(violation.what), propertyName(GetParam().reported))
      << "run " << violation.run << ", step " << violation.step;
}

INSTANTIATE_TEST_SUITE_P(Checks, BrokenModel, testing::ValuesIn(kCases), caseName);

class UnbrokenModel : public RunnerTest, public testing::WithParamInterface<Case> {};

TEST_P(UnbrokenModel, PassesTheSameProgram) {
  StepViolation violation{};
  EXPECT_TRUE(runCase(GetParam(), Fault::None, &violation))
      << propertyName(violation.what) << " (run " << violation.run << ", step " << violation.step
      << ")";
  EXPECT_EQ(current->run, 2);  // both runs went through
}

INSTANTIATE_TEST_SUITE_P(Checks, UnbrokenModel, testing::ValuesIn(kCases), caseName);

// The parameter loads of fuzz_load_parameters, broken in one way per rule of
// LoadChecker. A program's run loads the first image set when it opens the
// model at load state and the second after a set-up command; both runs load
// the same sets.
enum class LoadFault {
  None,
  UpdateStatusNegative,  // the second load's update status is -1
  UpdateStatusAboveTwo,  // the first load's update status is 3
  MissingPastRegistry,   // one value more missing than objects registered
  LoadStatusChanges,     // a hidden load counter changes the second run's second load status
  UpdateStatusChanges,   // ... its update status
  MissingChanges,        // ... its count of missing values
};

constexpr uint32_t kRegisteredObjects = 150;

// The walks' results of one load. Unbroken, the first load sits on the
// rules' bounds: the worst update status, every object missing.
LibraryLoadResult brokenLoad(LoadFault fault, uint32_t load, uint32_t* hiddenLoads) {
  LibraryLoadResult r =
      load == 0 ? LibraryLoadResult{0x11, 2, kRegisteredObjects} : LibraryLoadResult{0, 0, 4};
  const bool changed = ++*hiddenLoads == 4;  // the second run's second load
  switch (fault) {
    case LoadFault::UpdateStatusNegative:
      if (load == 1) r.updateStatus = -1;
      break;
    case LoadFault::UpdateStatusAboveTwo:
      if (load == 0) r.updateStatus = 3;
      break;
    case LoadFault::MissingPastRegistry:
      if (load == 0) r.missing = kRegisteredObjects + 1;
      break;
    case LoadFault::LoadStatusChanges:
      if (changed) r.loadStatus = 0x100;
      break;
    case LoadFault::UpdateStatusChanges:
      if (changed) r.updateStatus = 1;
      break;
    case LoadFault::MissingChanges:
      if (changed) r.missing = 3;
      break;
    case LoadFault::None:
      break;
  }
  return r;
}

// Both runs' loads through the checker, as fuzz_load_parameters makes them;
// the first rule broken, or Property::None.
Property checkLoads(LoadFault fault) {
  LoadChecker checker;
  uint32_t hiddenLoads = 0;
  for (int32_t run = 1; run <= 2; ++run) {
    checker.startRun(run);
    for (uint32_t load = 0; load < LoadChecker::kMaxLoads; ++load) {
      const Property broken =
          checker.check(brokenLoad(fault, load, &hiddenLoads), kRegisteredObjects);
      if (broken != Property::None) return broken;
    }
  }
  return Property::None;
}

struct LoadCase {
  const char* name;
  LoadFault fault;
  Property reported;
};

const LoadCase kLoadCases[] = {
    {"UpdateStatusNegative", LoadFault::UpdateStatusNegative, Property::UpdateStatusInRange},
    {"UpdateStatusAboveTwo", LoadFault::UpdateStatusAboveTwo, Property::UpdateStatusInRange},
    {"MissingPastRegistry", LoadFault::MissingPastRegistry, Property::MissingWithinRegistry},
    {"LoadStatusChanges", LoadFault::LoadStatusChanges, Property::LoadRepeatsFirst},
    {"UpdateStatusChanges", LoadFault::UpdateStatusChanges, Property::LoadRepeatsFirst},
    {"MissingChanges", LoadFault::MissingChanges, Property::LoadRepeatsFirst},
};

void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

std::string loadCaseName(const testing::TestParamInfo<LoadCase>& info) {
  return info.param.name;
}

class BrokenLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(BrokenLoad, IsReportedWithTheRule) {
  EXPECT_STREQ(propertyName(checkLoads(GetParam().fault)), propertyName(GetParam().reported));
}

INSTANTIATE_TEST_SUITE_P(Checks, BrokenLoad, testing::ValuesIn(kLoadCases), loadCaseName);

TEST(UnbrokenLoads, PassBothRuns) {
  EXPECT_STREQ(propertyName(checkLoads(LoadFault::None)), propertyName(Property::None));
}

// A report names its property: every property has a name of its own.
TEST(PropertyNames, AreDistinct) {
  std::set<std::string> names;
  for (size_t p = 0; p <= static_cast<size_t>(kLastProperty); ++p) {
    const std::string name = propertyName(static_cast<Property>(p));
    EXPECT_TRUE(names.insert(name).second) << "property " << p << ": " << name;
  }
  EXPECT_EQ(names.count(propertyName(static_cast<Property>(200))), 0u);
}

// The module target's rules towards its host (module_rules.h) are reported by
// name too, each with a name of its own.
TEST(ModuleRuleNames, AreDistinct) {
  std::set<std::string> names;
  for (size_t r = 0; r <= static_cast<size_t>(kLastModuleRule); ++r) {
    const std::string name = moduleRuleName(static_cast<ModuleRule>(r));
    EXPECT_TRUE(names.insert(name).second) << "rule " << r << ": " << name;
  }
  EXPECT_EQ(names.count(moduleRuleName(static_cast<ModuleRule>(200))), 0u);
}

// Every rule that a fuzz target traps on has its broken case above.
TEST(BrokenCases, CoverEveryProperty) {
  std::vector<bool> covered(static_cast<size_t>(kLastProperty) + 1, false);
  for (const Case& c : kCases) covered[static_cast<size_t>(c.reported)] = true;
  for (const LoadCase& c : kLoadCases) covered[static_cast<size_t>(c.reported)] = true;
  for (size_t p = 1; p < covered.size(); ++p) {
    EXPECT_TRUE(covered[p]) << propertyName(static_cast<Property>(p));
  }
}

// The circle's tolerance against the model's own limiters: every way of
// limiting a vector ends inside the checked bound, vectors far outside and
// beyond 2^26 (whose magnitude loses bits as a double) included; and the
// proportional limit does end outside the exact circle, so the bound could
// not be L itself.
TEST(CurrentCircle, HoldsForEveryLimiterOfTheModel) {
  const int32_t limits[] = {0, 1, 2, 3, 7, 100, 1000, 3000, 24412, 32767};
  const int32_t far[] = {1 << 20, (1 << 28) + 1, 200000001, 2147483647, -2147483647};
  bool beyondTheExactCircle = false;
  for (const int32_t limit : limits) {
    std::vector<int32_t> values;
    for (int32_t v = -limit - 40; v <= limit + 40; v += limit / 50 + 1) values.push_back(v);
    values.insert(values.end(), std::begin(far), std::end(far));
    for (const int32_t d : values) {
      for (const int32_t q : values) {
        for (const bool activeFirst : {false, true}) {
          int32_t d1 = d;
          int32_t q1 = q;
          limitCurrentVector(&d1, &q1, 0, limit, activeFirst);
          ASSERT_TRUE(insideCurrentCircle(d1, q1, limit))
              << "d " << d << " q " << q << " limit " << limit << " -> " << d1 << ", " << q1;
          const double squared = static_cast<double>(d1) * d1 + static_cast<double>(q1) * q1;
          beyondTheExactCircle =
              beyondTheExactCircle || squared > static_cast<double>(limit) * limit;
          int16_t d2 = 0;
          int16_t q2 = 0;
          limitCurrentVectorShort(&d2, &q2, d, q, limit, 0, activeFirst);
          ASSERT_TRUE(insideCurrentCircle(d2, q2, limit))
              << "d " << d << " q " << q << " limit " << limit << " -> " << d2 << ", " << q2;
        }
      }
    }
  }
  EXPECT_TRUE(beyondTheExactCircle);
}

// The bound is the step's current limit as the model reads it: truncated and
// clamped to 0..32767, NaN as 0.
TEST(CurrentCircle, ReadsTheLimitAsTheModelDoes) {
  struct Row {
    double d, q, currentLimit;
    bool inside;
  } const rows[] = {
      {3002, 0, 3000.9, true},    // 3000 + 1 + sqrt(2) = 3002.41
      {3003, 0, 3000.9, false},   //
      {2123, 2123, 3000, true},   // 3002.4 on the diagonal
      {2124, 2124, 3000, false},  //
      {2, 0, std::nan(""), true}, {3, 0, std::nan(""), false}, {2, -1, -5000, true},
      {0, -3, -1e300, false},     {32769, 0, 1e300, true},     {32770, 0, 40000, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(insideCurrentCircle(r.d, r.q, r.currentLimit), r.inside)
        << r.d << ", " << r.q << " limit " << r.currentLimit;
  }
}

}  // namespace
