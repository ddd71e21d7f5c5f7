// A model at load state for every fuzz input: the fuzzing-only model library
// (fresh_model_api.h) is loaded once, its writable state saved right after the
// load, and that state copied back whenever a FreshModel is made
// (fresh_model_state.h).
#pragma once

#include <cstdint>

#include "fresh_model_api.h"

// Brings the model to load state (the first call loads the library and saves
// its state) and checks that it reads as after the load: the call counter of
// fresh_model_api.h reads 0 and the registry holds as many objects as after
// the load. Aborts with a message when the library cannot be loaded, has state
// the copy would miss, or does not read as after the load.
const FreshModelApi& loadFreshModel();

// Ends the use of the model; the next loadFreshModel restores it.
void unloadFreshModel();

// The model at load state, for the duration of one input. Only one at a time.
class FreshModel {
 public:
  FreshModel() : api_(loadFreshModel()) {}
  ~FreshModel() { unloadFreshModel(); }
  FreshModel(const FreshModel&) = delete;
  FreshModel& operator=(const FreshModel&) = delete;

  const FreshModelApi& api() const { return api_; }

 private:
  const FreshModelApi& api_;
};
