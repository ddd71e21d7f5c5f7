// What the tests of a block user's view share: the bundled scenarios expanded
// into steps and run straight into the model from its load state, as each run
// of kelvara-sim starts from a freshly loaded module, and a small driver that
// steps the model from inputs a test edits between steps.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "common/load_state.h"
#include "control/bus_elements.h"
#include "harness/scenario_steps.h"
#include "platform/sim/scenario.h"

namespace block_use {

using Steps = std::vector<kp::StepInputs>;
using Outputs = std::vector<kp::StepOutputs>;

// The outputs in port order.
enum Output { kActive, kReactive, kNegSeqA, kNegSeqB, kFrtActive };

constexpr double kReset = 0;
constexpr double kRun = 1;
constexpr double kConfigure = 2;

inline Steps bundled(const std::string& name) {
  kp::Scenario scenario;
  std::string error;
  const bool read =
      kp::readScenarioFile(std::string(KELVARA_SCENARIO_DIR) + "/" + name, scenario, error);
  EXPECT_TRUE(read) << error;
  return expandScenario(scenario);
}

// The bundled example: reset on step 1, configure on step 2, run after; the
// voltage dips (all three phases at 80 %, then at 50 %) on steps 1503-1652
// and 2053-2152; 2552 steps.
inline Steps example() {
  return bundled("startup_voltage_dip.csv");
}
inline bool inExampleDip(std::size_t step) {
  return (step >= 1503 && step <= 1652) || (step >= 2053 && step <= 2152);
}

// The outputs of `steps` on the model as the module is when loaded, as in
// each run of kelvara-sim: the state an earlier run left (the fault
// ride-through set-up, which a reset keeps, for one) is brought back first.
inline Outputs loadedRun(const Steps& steps) {
  load_state::restore();
  return directRun(steps);
}

inline double at(const Outputs& outputs, std::size_t step, int output) {
  return outputs[step - 1].values[output];
}

// The inputs of `step` (counted from 1) once more with `command`, as the step
// right after it.
inline void insertAfter(Steps& steps, std::size_t step, double command) {
  kp::StepInputs in = steps[step - 1];
  in.settings[settings_index::kCommand] = command;
  steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(step), in);
}

// The last step's inputs repeated until there are `count` steps.
inline void holdLastUntil(Steps& steps, std::size_t count) {
  steps.resize(count, steps.back());
}

// The first step from `from` on (counted from 1) whose output meets `test`; 0 if none.
template <typename Test>
std::size_t firstFrom(const Outputs& outputs, std::size_t from, int output, Test test) {
  for (std::size_t s = from; s <= outputs.size(); ++s) {
    if (test(at(outputs, s, output))) return s;
  }
  return 0;
}

// The reset row of the reactive characteristics' scenario: the reference
// inverter (9000 W, current range 50000, current limit 30000, cos phi min
// 0.800, 230.0 V, 50 Hz), no fault ride-through, set-point 10 %, 4500 W.
inline kp::StepInputs referenceInverter() {
  return bundled("reactive_q_characteristics.csv").front();
}

// Steps the model straight from the inputs it holds, keeping every step's
// outputs (the host's output signals, kept from one step to the next). It
// starts from the model as it is: a test that needs the load state restores
// it first (the test programs' main does so before each test).
struct Driven {
  explicit Driven(const kp::StepInputs& inputs) : in(inputs) {}

  kp::StepInputs in;
  Outputs outputs;
  kp::StepOutputs signals;

  void step(double command, std::size_t count = 1) {
    in.settings[settings_index::kCommand] = command;
    for (std::size_t i = 0; i < count; ++i) {
      directStep(in, signals);
      outputs.push_back(signals);
    }
  }
  template <typename Test>
  std::size_t firstFrom(std::size_t from, int output, Test test) const {
    return block_use::firstFrom(outputs, from, output, test);
  }
};

}  // namespace block_use
