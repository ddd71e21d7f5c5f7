// Refused: a global that owns memory of operator new.
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

int* counter = new int(0);

FIXTURE_EXPORT const void* fixtureInside() {
  return &counter;
}

FIXTURE_EXPORT int fixtureNext() {
  return ++*counter;
}
