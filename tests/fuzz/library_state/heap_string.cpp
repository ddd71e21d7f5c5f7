// Refused: a global std::string, whose text grows onto the heap through the
// standard library's own code.
#include <string>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

std::string label;

FIXTURE_EXPORT const void* fixtureInside() {
  return &label;
}

FIXTURE_EXPORT void fixtureNote(const char* text) {
  label += text;
}
