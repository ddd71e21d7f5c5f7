// A fresh copy of the model for every fuzz input: loads the fuzzing-only model
// library (fresh_model_api.h) before the input and unloads it afterwards.
#pragma once

#include <cstdint>

#include "fresh_model_api.h"

// Loads a new copy of the model and checks that it starts from load state:
// its static constructors ran (the registry holds as many objects as the
// first copy's) and nothing of an earlier copy survived. Aborts with a
// message when the library cannot be loaded or did not start afresh.
const FreshModelApi& loadFreshModel();

// Hands the copy's edge counters to libFuzzer, unloads the copy and checks
// that the dynamic loader really removed it.
void unloadFreshModel();

// The copy loaded, for the duration of one input.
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
