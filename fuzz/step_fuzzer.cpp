// Drives the step function with arbitrary command sequences and inputs: every
// double position may take NaN, infinities, huge or tiny values, and a step
// may be repeated up to 10000 times, so that the slow averages (every 1000th
// run step), the characteristics' hold and ramp times and the reactive filter's
// time constants come into play. Every input runs on a model copy loaded
// afresh (fresh_model.h), so a finding reproduces from its input alone.
//
// The model must never crash or trip a sanitizer, and every step's outputs
// must be what its command may write (step_program.h): outside fault
// ride-through the set-points are Q15 int16 values and the negative-sequence
// ones 0; during it the set-points are int32 values, the negative-sequence
// ones within +-65535 (16-bit limits, then only scaled down: the rated peak
// current that a reset command derives is never negative).
//
// Input layout: a step program (step_program.h) from the first byte on.
#include <cstddef>
#include <cstdint>

#include "fresh_model.h"
#include "step_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshModel model;
  FuzzReader reader(data, size);
  runStepProgram(model.api(), reader, StepBounds{65535}, StepSetUp::None);
  return 0;
}
