#include "fresh_model.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef KELVARA_FRESH_MODEL
#error "KELVARA_FRESH_MODEL must give the path of the fuzzing-only model library"
#endif

// Built for libFuzzer (-fsanitize=fuzzer-no-link) the library has edge
// counters; the coverage build (fuzz/coverage) replays inputs without them.
#if defined(__has_feature)
#if __has_feature(coverage_sanitizer)
#define KELVARA_EDGE_COUNTERS 1
#endif
#endif
#ifndef KELVARA_EDGE_COUNTERS
#define KELVARA_EDGE_COUNTERS 0
#endif

// libFuzzer reads the bytes of this section after every input as edge
// counters of its own ("extra counters") and clears them before the next one.
// The model copy's counters are copied here before the copy is unloaded: its
// coverage reaches libFuzzer by value, whatever address the next copy is
// loaded at. The copy has a few thousand counters; loadFreshModel refuses a
// library with more than fit. External and "used": written only, it must not
// be optimised away.
constexpr size_t kMaxCounters = size_t{1} << 14;
__attribute__((used, section("__libfuzzer_extra_counters")))
uint8_t kelvaraFreshModelCounters[kMaxCounters];

namespace {

void* handle = nullptr;
const FreshModelApi* api = nullptr;
uint32_t firstRegistryCount = 0;

[[noreturn]] void fail(const char* what, const char* detail) {
  std::fprintf(stderr, "fresh model (%s): %s%s%s\n", KELVARA_FRESH_MODEL, what,
               detail != nullptr ? ": " : "", detail != nullptr ? detail : "");
  std::abort();
}

}  // namespace

const FreshModelApi& loadFreshModel() {
  if (handle != nullptr) fail("loaded twice without unloading", nullptr);
  handle = dlopen(KELVARA_FRESH_MODEL, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) fail("cannot load", dlerror());
  auto* entry = reinterpret_cast<const FreshModelApi* (*)()>(dlsym(handle, "kelvaraFreshModel"));
  if (entry == nullptr) fail("no entry kelvaraFreshModel", dlerror());
  api = entry();

  // A copy that was not unloaded keeps counting; a new one starts at 0.
  if (api->callsSinceLoad() != 0) fail("the model was not loaded afresh", nullptr);
  const uint32_t count = api->registeredObjects();
  if (firstRegistryCount == 0) firstRegistryCount = count;
  if (count == 0 || count != firstRegistryCount) fail("the registry did not fill afresh", nullptr);

  if (KELVARA_EDGE_COUNTERS) {
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    api->coverageCounters(&begin, &end);
    if (begin == nullptr || end < begin) fail("the library announced no edge counters", nullptr);
    if (static_cast<size_t>(end - begin) > kMaxCounters) {
      fail("more edge counters than the loader holds", nullptr);
    }
  }
  return *api;
}

void unloadFreshModel() {
  if (handle == nullptr) return;
  if (KELVARA_EDGE_COUNTERS) {
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    api->coverageCounters(&begin, &end);
    std::memcpy(kelvaraFreshModelCounters, begin, static_cast<size_t>(end - begin));
  }
  api = nullptr;

  if (dlclose(handle) != 0) fail("cannot unload", dlerror());
  handle = nullptr;
  // A library marked "nodelete", or one that something else still holds,
  // stays mapped with its state: the next input would not start afresh.
  void* still = dlopen(KELVARA_FRESH_MODEL, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (still != nullptr) {
    dlclose(still);
    fail("the library stayed loaded after dlclose", nullptr);
  }
}
