// Accepted: a library of the coverage build, which holds the profile runtime
// (its __llvm_prf_ sections) and imports the C allocation functions that the
// runtime uses to write the profile at exit. Stood in for by a counter in such
// a section and a call of malloc that the library's state does not keep.
#include <cstdlib>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

__attribute__((section("__llvm_prf_cnts"), used)) unsigned long long profileCounters[4];
int calls = 0;

FIXTURE_EXPORT const void* fixtureInside() {
  return &calls;
}

// Writes a "profile" through memory of its own, as the runtime does at exit.
FIXTURE_EXPORT int fixtureWriteProfile() {
  void* buffer = std::malloc(sizeof profileCounters);
  const int written = buffer != nullptr ? ++calls : 0;
  std::free(buffer);
  return written;
}
