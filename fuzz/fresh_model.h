// A model at load state for every fuzz input: the fuzzing-only model library
// (fresh_model_api.h) is loaded once, its writable state saved right after the
// load, and that state copied back whenever a FreshModel is made
// (library_state.h).
#pragma once

#include <cstdint>

#include "fresh_model_api.h"

// Brings the model back to load state (the first call loads the library and
// saves its state, later calls copy that state back) and checks that it reads
// as after the load: the call counter of fresh_model_api.h reads 0 and the
// registry holds as many objects as after the load. Aborts with a message when
// the library cannot be loaded, has state the restore would miss, or does not
// read as after the load.
const FreshModelApi& acquireFreshModel();

// Ends the use of the model for this input: the library stays loaded, and the
// next acquireFreshModel restores its state.
void releaseFreshModel();

// The model at load state, for the duration of one input. Only one at a time.
class FreshModel {
 public:
  FreshModel() : api_(acquireFreshModel()) {}
  ~FreshModel() { releaseFreshModel(); }
  FreshModel(const FreshModel&) = delete;
  FreshModel& operator=(const FreshModel&) = delete;

  const FreshModelApi& api() const { return api_; }

 private:
  const FreshModelApi& api_;
};
