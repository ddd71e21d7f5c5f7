// Refused: a global that owns memory of malloc.
#include <cstdlib>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

int* counter = static_cast<int*>(std::calloc(1, sizeof(int)));

FIXTURE_EXPORT const void* fixtureInside() {
  return &counter;
}

FIXTURE_EXPORT void fixtureRelease() {
  std::free(counter);
  counter = nullptr;
}
