// Drives the step function with arbitrary command sequences and inputs: every
// double position may take NaN, infinities, huge or tiny values, and a step
// may be repeated up to 10000 times, so that the slow averages (every 1000th
// run step), the characteristics' hold and ramp times and the reactive filter's
// time constants come into play. Every input runs on the model brought
// back to load state (restored_model.h), so a finding reproduces from its input
// alone.
//
// The model must never crash or trip a sanitizer, every step's outputs must
// keep the model's rules (output_properties.h), among them the current limit
// outside fault ride-through, and a second run of the input, from load state
// again, must give the same outputs bit for bit. During fault ride-through the
// negative-sequence set-points stay within +-65535 (16-bit limits, then only
// scaled down: the rated peak current that a reset command derives is never
// negative).
//
// Input layout: a step program (step_program.h) from the first byte on.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "restored_model.h"
#include "step_program.h"

namespace {

// The model at load state for each run of the program.
class RestoredModels : public StepModels {
 public:
  const ModelLibraryApi& open() override { return model_.emplace().api(); }
  void close() override { model_.reset(); }

 private:
  std::optional<RestoredModel> model_;
};

}  // namespace

// Loads the model and saves its load state before any input, so that a model
// library the restore refuses stops the target here, and is never saved as a
// crash of the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const RestoredModel model;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RestoredModels models;
  StepViolation violation{};
  const OutputRules rules{65535, true, true};
  if (!runStepProgram(models, FuzzReader(data, size), rules, StepSetUp::None, &violation)) {
    trapOnViolation(violation);
  }
  return 0;
}
