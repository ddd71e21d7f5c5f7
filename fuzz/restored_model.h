// A model at load state for every fuzz input: the fuzzing-only model library
// (model_library_api.h) is loaded once, its writable state saved right after
// the load, and that state copied back whenever a RestoredModel is made
// (library_state.h).
#pragma once

#include <cstdint>

#include "model_library_api.h"

// Brings the model back to load state (the first call loads the library and
// saves its state, later calls copy that state back) and checks that it reads
// as after the load: the call counter of model_library_api.h reads 0 and the
// registry holds as many objects as after the load. Aborts with a message when
// the library cannot be loaded or a model is still in use; refuses a library
// with state the restore would miss (library_state.h); and ends the input at a
// trap site of the check's own (brokeCallCounterAtLoadState,
// brokeRegistryAtLoadState), after a message, when the model does not read as
// after the load.
const ModelLibraryApi& acquireRestoredModel();

// Ends the use of the model for this input: the library stays loaded, and the
// next acquireRestoredModel restores its state.
void releaseRestoredModel();

// The model at load state, for the duration of one input. Only one at a time.
class RestoredModel {
 public:
  RestoredModel() : api_(acquireRestoredModel()) {}
  ~RestoredModel() { releaseRestoredModel(); }
  RestoredModel(const RestoredModel&) = delete;
  RestoredModel& operator=(const RestoredModel&) = delete;

  const ModelLibraryApi& api() const { return api_; }

 private:
  const ModelLibraryApi& api_;
};
