#include "step_program.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "harness/reference_inverter.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Commands, modes and selectors; ratings; grid values in 0.1 V and mHz around
// the thresholds of P(f), P(U), the reactive characteristics and fault
// ride-through; the edges of the 32-bit conversions.
constexpr double kInteresting[] = {
    0.0,   -0.0,  1.0,    2.0,    3.0,         -1.0,        0.5,          10.0,        10.5,
    4.0,   5.0,   6.0,    7.0,    8.0,         1000.0,      800.0,        950.7,       9000.0,
    50000, 30000, 2300,   2530,   1150,        1840,        100000,       80000,       200000,
    1e9,   -1e9,  1e300,  -1e300, 2147483647., 2147483648., -2147483649., 4294967296., kInf,
    -kInf, kNaN,  1e-300, 50200,  49800,       51500,       65535,        32767,       -32768,
    2000,  850,   -850,   3e6,    60000,       50300,       51200,        47500,       49900,
    50050, 2185,  2415,   2645,   2070,        1610,        1380,         460,         900,
    4500,  8999,  20,     5000,   -950,        1,           100,          10000};
constexpr size_t kInterestingCount = sizeof(kInteresting) / sizeof(kInteresting[0]);

constexpr int32_t kRepeatCounts[16] = {2,   5,    10,   30,   60,   100,  300,  998,
                                       999, 1000, 1001, 2000, 4000, 6000, 8000, 10000};
constexpr uint32_t kMaxRepeat = 10000;

constexpr double kRunCommand = 1.0;

// The inputs a program changes, by byte position: 0 to 29 settings 1 to 8
// (setting 0 is the step's command), the six double inputs element by element,
// specification 0 to 9; 30: the grid voltage (all three phases and the
// positive-sequence magnitude and fault voltage); 31: all three
// negative-sequence values. The positions are what the committed seeds mean:
// a port whose width or element count changes (block_ports.h) needs a new
// decision on them, which the assertions below ask for. The table in inputAt
// names every element of the ports as they are now, and a change that kept
// the number of positions (one port wider, another narrower) would move the
// positions after it without another assertion failing.
constexpr uint32_t kPositionCount = 32;
constexpr uint32_t kGridVoltagePosition = 30;
constexpr uint32_t kNegativeSequencePosition = 31;
static_assert(kPositionCount == (kSettingsElementCount - 1) + kDoubleInputElementCount +
                                    kSpecificationElementCount + 2,
              "every input element but the command has one position, and two positions "
              "change several");
static_assert(kGridVoltagePosition == kPositionCount - 2 &&
                  kNegativeSequencePosition == kPositionCount - 1,
              "the two positions that change several values come last");
constexpr bool inputAtCoversThePorts() {
  constexpr int32_t kWidths[kDoubleInputPortCount] = {1, 3, 1, 3, 3, 1};
  for (int32_t i = 0; i < kDoubleInputPortCount; ++i) {
    if (kDoubleInputWidths[i] != kWidths[i]) return false;
  }
  return kSettingsElementCount == 9 && kSpecificationElementCount == 10;
}
static_assert(inputAtCoversThePorts(),
              "inputAt's table is written for 9 settings, double inputs of widths 1, 3, 1, 3, "
              "3, 1 and 10 specification elements: decide the positions anew");

// The one value at `position` (30 and 31: the first of the values they change).
double* inputAt(kp::StepInputs& in, uint32_t position) {
  // clang-format off
  double* all[kPositionCount] = {
      &in.settings[1], &in.settings[2], &in.settings[3], &in.settings[4],           //  0 to  3
      &in.settings[5], &in.settings[6], &in.settings[7], &in.settings[8],           //  4 to  7
      &in.powerSetpoint[0],                                                         //  8
      &in.phaseVoltages[0], &in.phaseVoltages[1], &in.phaseVoltages[2],             //  9 to 11
      &in.gridFrequency[0],                                                         // 12
      &in.positiveSequenceVoltage[0], &in.positiveSequenceVoltage[1],               // 13, 14
      &in.positiveSequenceVoltage[2],                                               // 15
      &in.negativeSequenceVoltage[0], &in.negativeSequenceVoltage[1],               // 16, 17
      &in.negativeSequenceVoltage[2],                                               // 18
      &in.activePower[0],                                                           // 19
      &in.specification[0], &in.specification[1], &in.specification[2],            // 20 to 22
      &in.specification[3], &in.specification[4], &in.specification[5],            // 23 to 25
      &in.specification[6], &in.specification[7], &in.specification[8],            // 26 to 28
      &in.specification[9],                                                         // 29
      &in.phaseVoltages[0],                                                         // 30
      &in.negativeSequenceVoltage[0]};                                              // 31
  // clang-format on
  return all[position % kPositionCount];
}

void setInputAt(kp::StepInputs& in, uint32_t position, double value) {
  if (position == kGridVoltagePosition) {
    for (double& v : in.phaseVoltages) v = value;
    in.positiveSequenceVoltage[0] = value;
    in.positiveSequenceVoltage[1] = value;
  } else if (position == kNegativeSequencePosition) {
    for (double& v : in.negativeSequenceVoltage) v = value;
  } else {
    *inputAt(in, position) = value;
  }
}

double readValue(FuzzReader& reader, double present) {
  const uint8_t selector = reader.byte();
  if (selector < 0xC0) return kInteresting[selector % kInterestingCount];
  if (selector < 0xF0) {
    const auto delta = static_cast<int8_t>(reader.byte());
    double scale = 1.0;
    for (int i = 0; i < (selector - 0xC0) % 6; ++i) scale *= 10.0;
    return present + delta * scale;
  }
  return reader.rawDouble();
}

// The outputs of every step of the first run, kOutputPortCount per step,
// compared bit for bit with the second run's. At most kMaxSteps steps: 1 MB,
// kept between inputs.
std::vector<double>& recordedOutputs() {
  static std::vector<double> outputs;
  return outputs;
}

class StepRunner {
 public:
  StepRunner(const ModelLibraryApi& model, const OutputRules& rules, int32_t run,
             StepViolation* violation)
      : model_(model), checker_(rules), run_(run), violation_(violation) {}

  kp::StepInputs in = reference_inverter::runInputs();
  int32_t steps = 0;
  double lastCommand = kRunCommand;
  bool failed = false;

  void step(double command) {
    in.settings[0] = command;
    double before[kOutputPortCount];
    std::memcpy(before, out_, sizeof before);
    model_.step(in.settings, in.powerSetpoint, in.phaseVoltages, in.gridFrequency,
                in.positiveSequenceVoltage, in.negativeSequenceVoltage, in.activePower,
                in.specification, &out_[0], &out_[1], &out_[2], &out_[3], &out_[4]);
    std::vector<double>& recorded = recordedOutputs();
    Property what = Property::None;
    if (run_ == 1) {
      // The checker's state follows from the inputs and outputs alone, so a
      // second run with the same outputs passes them too.
      const StepSignals signals{in.settings, in.specification, in.positiveSequenceVoltage[0],
                                in.negativeSequenceVoltage[0]};
      what = checker_.check(signals, before, out_);
      recorded.insert(recorded.end(), out_, out_ + kOutputPortCount);
    } else if (std::memcmp(&recorded[static_cast<size_t>(steps) * kOutputPortCount], out_,
                           sizeof out_) != 0) {
      what = Property::SecondRunRepeatsFirst;
    }
    if (what != Property::None) {
      *violation_ = StepViolation{what, run_, steps + 1, command, {}, {}};
      std::memcpy(violation_->before, before, sizeof before);
      std::memcpy(violation_->after, out_, sizeof out_);
      failed = true;
    }
    lastCommand = command;
    ++steps;
  }

 private:
  const ModelLibraryApi& model_;
  OutputChecker checker_;
  int32_t run_;
  StepViolation* violation_;
  // The step function writes each output through a pointer of its own.
  static_assert(kOutputPortCount == 5, "one argument of ModelLibraryApi::step per output");
  double out_[kOutputPortCount] = {};  // the host keeps its outputs between steps
};

// One run of the program; false at the first violation.
bool runOnce(StepModels& models, FuzzReader reader, const OutputRules& rules, StepSetUp setUp,
             int32_t run, StepViolation* violation) {
  const ModelLibraryApi& model = models.open();
  StepRunner runner(model, rules, run, violation);
  if (setUp != StepSetUp::None) {
    runner.step(0.0);
    models.afterSetUpStep(model, SetUpStep::Reset);
  }
  if (setUp == StepSetUp::ResetAndConfigure && !runner.failed) {
    runner.step(2.0);
    models.afterSetUpStep(model, SetUpStep::Configure);
  }
  while (!runner.failed && !reader.empty() && runner.steps < kMaxSteps) {
    const uint8_t op = reader.byte();
    const int changes = (op >> 3) & 7;
    for (int i = 0; i < changes; ++i) {
      const uint32_t position = reader.byte() % kPositionCount;
      setInputAt(runner.in, position, readValue(reader, *inputAt(runner.in, position)));
    }
    int32_t repeat = 0;
    switch (op & 7) {
      case 0:
        runner.step(0.0);
        break;
      case 4:
        runner.step(2.0);
        break;
      case 5:
        runner.step(readValue(reader, runner.lastCommand));
        break;
      case 7: {
        const uint8_t count = reader.byte();
        repeat = count < 0x80 ? kRepeatCounts[count % 16]
                              : static_cast<int32_t>(reader.u16() % (kMaxRepeat + 1));
        break;
      }
      default:
        runner.step(kRunCommand);
        break;
    }
    const double command = runner.lastCommand;
    for (int32_t i = 0; i < repeat && !runner.failed && runner.steps < kMaxSteps; ++i) {
      runner.step(command);
    }
  }
  return !runner.failed;
}

}  // namespace

void printViolation(const StepViolation& v) {
  std::fprintf(stderr, "step output check: %s\n  run %d, step %d, command %.17g\n",
               propertyName(v.what), v.run, v.step, v.command);
  printOutputs("before", v.before);
  printOutputs("after ", v.after);
}

void trapOnViolation(const StepViolation& violation) {
  printViolation(violation);
  trapOnProperty(violation.what);
}

bool runStepProgram(StepModels& models, const FuzzReader& reader, const OutputRules& rules,
                    StepSetUp setUp, StepViolation* violation) {
  std::vector<double>& recorded = recordedOutputs();
  recorded.clear();
  recorded.reserve(static_cast<size_t>(kMaxSteps) * kOutputPortCount);
  bool passed = runOnce(models, reader, rules, setUp, 1, violation);
  models.close();
  if (!passed) return false;
  passed = runOnce(models, reader, rules, setUp, 2, violation);
  models.close();
  return passed;
}
