// A library the restore accepts: its state is plain data in .data and .bss,
// one object of it built by a constructor at load, and it imports only what
// keeps no state of its own (the C library's string and maths functions, the
// registration of a global's destructor).
#include <cmath>
#include <cstdint>
#include <cstring>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Accumulator {
  Accumulator() : total(std::strlen("load")) {}
  ~Accumulator() { total = 0; }
  uint64_t total;
};

}  // namespace

int32_t initialised = 7;  // .data
int32_t zeroed[64];       // .bss
Accumulator accumulator;  // built at load, destroyed at unload

FIXTURE_EXPORT const void* fixtureInside() {
  return &initialised;
}

// Changes every kind of state by `amount`.
FIXTURE_EXPORT void fixtureChange(int32_t amount) {
  initialised += amount;
  for (int32_t& z : zeroed) z += amount;
  accumulator.total += static_cast<uint64_t>(std::sqrt(static_cast<double>(amount * amount)));
}

// A sum over all of the state: 7 + 0 + 4 at load.
FIXTURE_EXPORT int64_t fixtureState() {
  int64_t sum = initialised + static_cast<int64_t>(accumulator.total);
  for (int32_t z : zeroed) sum += z;
  return sum;
}
