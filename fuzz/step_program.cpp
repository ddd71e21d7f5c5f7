#include "step_program.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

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

// The block's inputs, starting from the reference inverter in nominal operation.
struct StepInputs {
  double settings[9] = {1, 0, 1000, 0, 0, 10, 2000, 200000, 100};
  double powerSetpoint[1] = {100000};
  double phaseVoltages[3] = {2300, 2300, 2300};
  double gridFrequency[1] = {50000};
  double positiveSequence[3] = {2300, 2300, 0};
  double negativeSequence[3] = {0, 0, 0};
  double activePower[1] = {9000};
  double specification[10] = {9000, 50000, 30000, 0, 1000, 800, 0, 2300, 50000, 0};

  // Positions 0 to 29: settings 1 to 8, the six inputs element by element,
  // specification 0 to 9; 30: the grid voltage (all three phases and the
  // positive-sequence magnitude and fault voltage); 31: all three
  // negative-sequence values.
  static constexpr uint32_t kPositionCount = 32;

  double present(uint32_t position) { return *single(position); }

  void set(uint32_t position, double value) {
    if (position == 30) {
      for (double& v : phaseVoltages) v = value;
      positiveSequence[0] = value;
      positiveSequence[1] = value;
    } else if (position == 31) {
      for (double& v : negativeSequence) v = value;
    } else {
      *single(position) = value;
    }
  }

 private:
  double* single(uint32_t position) {
    double* all[kPositionCount] = {
        &settings[1],         &settings[2],         &settings[3],         &settings[4],
        &settings[5],         &settings[6],         &settings[7],         &settings[8],
        &powerSetpoint[0],    &phaseVoltages[0],    &phaseVoltages[1],    &phaseVoltages[2],
        &gridFrequency[0],    &positiveSequence[0], &positiveSequence[1], &positiveSequence[2],
        &negativeSequence[0], &negativeSequence[1], &negativeSequence[2], &activePower[0],
        &specification[0],    &specification[1],    &specification[2],    &specification[3],
        &specification[4],    &specification[5],    &specification[6],    &specification[7],
        &specification[8],    &specification[9],    &phaseVoltages[0],    &negativeSequence[0]};
    return all[position % kPositionCount];
  }
};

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

[[noreturn]] void violation(const char* what, double command, const double* before,
                            const double* after) {
  std::fprintf(stderr,
               "step output check: %s\n  command %.17g\n  outputs before %.17g %.17g %.17g %.17g "
               "%.17g\n  outputs after  %.17g %.17g %.17g %.17g %.17g\n",
               what, command, before[0], before[1], before[2], before[3], before[4], after[0],
               after[1], after[2], after[3], after[4]);
  __builtin_trap();
}

bool integerWithin(double v, double low, double high) {
  return !std::isnan(v) && v == std::trunc(v) && v >= low && v <= high;
}

// The outputs of one step against what the command may write.
void checkStep(double command, const double* before, const double* after,
               const StepBounds& bounds) {
  if (command == 0.0) {
    for (int i = 0; i < 4; ++i) {
      if (after[i] != 0.0) violation("reset left a set-point non-zero", command, before, after);
    }
    if (std::memcmp(&after[4], &before[4], sizeof(double)) != 0) {
      violation("reset wrote the fault ride-through flag", command, before, after);
    }
    return;
  }
  if (command != kRunCommand) {
    // Configure, and every value that is no command, write nothing.
    if (std::memcmp(after, before, 5 * sizeof(double)) != 0) {
      violation("a step other than reset or run wrote an output", command, before, after);
    }
    return;
  }
  const double int32Low = std::numeric_limits<int32_t>::min();
  const double int32High = std::numeric_limits<int32_t>::max();
  for (int i = 0; i < 4; ++i) {
    if (!integerWithin(after[i], int32Low, int32High)) {
      violation("a set-point is no int32 value", command, before, after);
    }
  }
  if (after[4] == 0.0) {
    // Outside fault ride-through the current path yields int16 set-points
    // (Q15 of half the current range) and no negative-sequence current.
    if (!integerWithin(after[0], -32768.0, 32767.0) ||
        !integerWithin(after[1], -32768.0, 32767.0)) {
      violation("a normal set-point outside the Q15 int16 range", command, before, after);
    }
    if (after[2] != 0.0 || after[3] != 0.0) {
      violation("negative-sequence current outside fault ride-through", command, before, after);
    }
  } else if (after[4] == 1.0) {
    // The fault current calculations write 32-bit set-points (the active and
    // reactive ones reach the rated peak current, which can exceed int16);
    // the negative-sequence ones are limited to 16 bits before a scale-down.
    const double limit = bounds.negSeqLimit;
    if (!integerWithin(after[2], -limit, limit) || !integerWithin(after[3], -limit, limit)) {
      violation("a negative-sequence set-point beyond its limit", command, before, after);
    }
  } else {
    violation("the fault ride-through flag is neither 0.0 nor 1.0", command, before, after);
  }
}

class StepRunner {
 public:
  StepRunner(const FreshModelApi& model, const StepBounds& bounds)
      : model_(model), bounds_(bounds) {}

  StepInputs in;
  int32_t steps = 0;
  double lastCommand = kRunCommand;

  void step(double command) {
    in.settings[0] = command;
    double before[5];
    std::memcpy(before, out_, sizeof before);
    model_.step(in.settings, in.powerSetpoint, in.phaseVoltages, in.gridFrequency,
                in.positiveSequence, in.negativeSequence, in.activePower, in.specification,
                &out_[0], &out_[1], &out_[2], &out_[3], &out_[4]);
    checkStep(command, before, out_, bounds_);
    lastCommand = command;
    ++steps;
  }

 private:
  const FreshModelApi& model_;
  StepBounds bounds_;
  double out_[5] = {};  // the host keeps its outputs between steps
};

}  // namespace

double FuzzReader::rawDouble() {
  uint8_t raw[8] = {};
  for (uint8_t& b : raw) b = byte();
  double d;
  std::memcpy(&d, raw, sizeof d);
  return d;
}

void runStepProgram(const FreshModelApi& model, FuzzReader& reader, const StepBounds& bounds,
                    StepSetUp setUp) {
  StepRunner runner(model, bounds);
  if (setUp != StepSetUp::None) runner.step(0.0);
  if (setUp == StepSetUp::ResetAndConfigure) runner.step(2.0);
  while (!reader.empty() && runner.steps < kMaxSteps) {
    const uint8_t op = reader.byte();
    const int changes = (op >> 3) & 7;
    for (int i = 0; i < changes; ++i) {
      const uint32_t position = reader.byte() % StepInputs::kPositionCount;
      runner.in.set(position, readValue(reader, runner.in.present(position)));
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
    for (int32_t i = 0; i < repeat && runner.steps < kMaxSteps; ++i) runner.step(command);
  }
}
