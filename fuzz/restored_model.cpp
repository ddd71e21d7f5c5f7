#include "restored_model.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "library_state.h"

#ifndef KELVARA_FUZZ_MODEL_LIBRARY
#error "KELVARA_FUZZ_MODEL_LIBRARY must give the path of the fuzzing-only model library"
#endif

namespace {

const ModelLibraryApi* api = nullptr;
const LibraryState* loadState = nullptr;
uint32_t loadRegistryCount = 0;
bool inUse = false;

[[noreturn]] void fail(const char* what, const char* detail) {
  std::fprintf(stderr, "fuzz model library (%s): %s%s%s\n", KELVARA_FUZZ_MODEL_LIBRARY, what,
               detail != nullptr ? ": " : "", detail != nullptr ? detail : "");
  std::abort();
}

// Loads the library for the rest of the process. Its constructors have run
// (the registry is filled) and its edge counters are announced to libFuzzer,
// which reads them after every input like the executable's own.
void loadLibrary() {
  void* handle = dlopen(KELVARA_FUZZ_MODEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) fail("cannot load", dlerror());
  auto* entry = reinterpret_cast<const ModelLibraryApi* (*)()>(dlsym(handle, "kelvaraFuzzModel"));
  if (entry == nullptr) fail("no entry kelvaraFuzzModel", dlerror());
  api = entry();
  loadRegistryCount = api->registeredObjects();
  if (loadRegistryCount == 0) fail("the registry is empty after the load", nullptr);
  // Kept for the whole process, like the library.
  loadState = new LibraryState(reinterpret_cast<const void*>(entry));
}

}  // namespace

const ModelLibraryApi& acquireRestoredModel() {
  if (inUse) fail("a second model while the first is in use", nullptr);
  if (api == nullptr) {
    loadLibrary();
  } else {
    loadState->restore();
  }
  inUse = true;
  // Both counts live in the model's static data: a copy that missed some of
  // it keeps counting from the last input, or has lost or gained objects.
  if (api->callsSinceLoad() != 0) fail("the model does not read as after the load", nullptr);
  if (api->registeredObjects() != loadRegistryCount) {
    fail("the registry does not read as after the load", nullptr);
  }
  return *api;
}

void releaseRestoredModel() {
  inUse = false;
}
