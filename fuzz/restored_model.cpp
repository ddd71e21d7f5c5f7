#include "restored_model.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "library_state.h"

#ifndef KELVARA_FUZZ_MODEL_LIBRARY
#error "KELVARA_FUZZ_MODEL_LIBRARY must give the path of the fuzzing-only model library"
#endif

namespace {

const ModelLibraryApi* api = nullptr;
const LibraryState* loadState = nullptr;
uint32_t loadRegistryCount = 0;
bool inUse = false;

void report(const char* what, const char* detail) {
  std::fprintf(stderr, "fuzz model library (%s): %s%s%s\n", KELVARA_FUZZ_MODEL_LIBRARY, what,
               detail != nullptr ? ": " : "", detail != nullptr ? detail : "");
}

// The library cannot be used at all, or the target uses it wrongly: the same
// on every input.
[[noreturn]] void fail(const char* what, const char* detail) {
  report(what, detail);
  std::abort();
}

// The checks of every input that the model reads as after the load end the
// input at a trap site of their own, made as output_properties.cpp makes
// those of the properties: each stores which check it is before it traps,
// which also keeps identical-code folding from merging the two; being
// noinline, each is a frame of its own, named after the check, at the top of
// the crash's stack and in its DEDUP_TOKEN line (sanitizer_defaults.cpp).
volatile int trappedCheck = 0;

[[noreturn, gnu::noinline, gnu::cold]] void brokeCallCounterAtLoadState() {
  trappedCheck = 1;
  __builtin_trap();
}

[[noreturn, gnu::noinline, gnu::cold]] void brokeRegistryAtLoadState() {
  trappedCheck = 2;
  __builtin_trap();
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
  if (const uint32_t calls = api->callsSinceLoad(); calls != 0) {
    const std::string detail = "its call counter reads " + std::to_string(calls) + ", not 0";
    report("the model does not read as after the load", detail.c_str());
    brokeCallCounterAtLoadState();
  }
  if (const uint32_t objects = api->registeredObjects(); objects != loadRegistryCount) {
    const std::string detail = std::to_string(objects) + " objects registered, " +
                               std::to_string(loadRegistryCount) + " after the load";
    report("the registry does not read as after the load", detail.c_str());
    brokeRegistryAtLoadState();
  }
  return *api;
}

void releaseRestoredModel() {
  inUse = false;
}
