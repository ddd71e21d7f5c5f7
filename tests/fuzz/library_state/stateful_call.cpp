// Refused: state kept for the library by functions of the C library, out of
// its sections: rand's seed and strtok's place in the string it splits. Both
// would go on from where the last input left them.
#include <cstdlib>
#include <cstring>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

FIXTURE_EXPORT int fixtureNext() {
  return std::rand();
}

// The next field of `text` (first call), or of the text given before (null).
FIXTURE_EXPORT const char* fixtureField(char* text) {
  return std::strtok(text, ",");
}

FIXTURE_EXPORT const void* fixtureInside() {
  return reinterpret_cast<const void*>(&fixtureNext);
}
