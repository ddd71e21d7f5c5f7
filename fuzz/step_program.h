// A program of model steps read from fuzz bytes, run twice, each time on the
// model at load state: every step's outputs are checked against the
// model's rules (output_properties.h), and the second run must give the
// first one's outputs bit for bit. Shared by the step and the
// parameter-loading targets and by the tests of the checks.
//
// Program layout, repeated until the bytes or the step budget run out:
//   byte  op: bits 0-2 what to do, bits 3-5 how many inputs change first
//         0 reset, 1 to 3 and 6 run, 4 configure, 5 a command given as a value,
//         7 repeat the last step's command (run before any step) with the
//         inputs as changed by this op, as often as the next byte says: below
//         0x80 kRepeatCounts[byte % 16] times, else (next two bytes,
//         little-endian) % 10001 times
//   per change: byte position (% kPositionCount, see inputAt in step_program.cpp), then a value
// A value is a selector byte and what it needs:
//   below 0xC0  an entry of a table of interesting values
//   0xC0..0xEF  the present value plus a signed byte times 10^((selector - 0xC0) % 6)
//   0xF0..0xFF  the next 8 bytes as a raw double
// Bytes past the end read as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz_reader.h"
#include "model_library_api.h"
#include "output_properties.h"
#include "src/sfunction/block_ports.h"

// What runs before the program: nothing, or the reference inverter's reset
// command (9000 W, current range 50000, 230.0 V, 50 Hz), or that and its
// configure command (fault ride-through preset, reactive mode 0).
enum class StepSetUp { None, Reset, ResetAndConfigure };

// A set-up command that has run.
enum class SetUpStep { Reset, Configure };

// The first step whose outputs broke a property, or that gave other outputs
// than the same step of the first run.
struct StepViolation {
  Property what;
  int32_t run;   // 1 or 2
  int32_t step;  // counted from 1, set-up included
  double command;
  double before[kOutputPortCount];
  double after[kOutputPortCount];
};

// Writes the violation to standard error.
void printViolation(const StepViolation& violation);

// Writes the violation to standard error and ends the process at its
// property's trap site (trapOnProperty).
[[noreturn]] void trapOnViolation(const StepViolation& violation);

// Hands out the model for each run of a program. open() gives it at load
// state (with its parameters loaded, where the caller loads any); it
// stays valid until close(), which ends it. afterSetUpStep() is called after
// each command of the set-up, so that a caller can load parameters between
// the reset and the configure command, or after it.
class StepModels {
 public:
  virtual const ModelLibraryApi& open() = 0;
  virtual void afterSetUpStep(const ModelLibraryApi&, SetUpStep) {}
  virtual void close() = 0;

 protected:
  ~StepModels() = default;
};

// Runs the set-up, then the program from `reader` (at most kMaxSteps steps in
// all), on the model from `models`, checking every step's outputs; then runs
// it again on the model opened anew and compares every step's outputs with the first run's.
// `reader` is left untouched. Returns false and fills *violation at the first
// step that breaks a property or differs.
bool runStepProgram(StepModels& models, const FuzzReader& reader, const OutputRules& rules,
                    StepSetUp setUp, StepViolation* violation);

// Enough for a frequency excursion, the return, the hold time and the ramp-up
// of P(f), or three changes of the tan phi (U) filter (time constant 5000).
constexpr int32_t kMaxSteps = 25000;
