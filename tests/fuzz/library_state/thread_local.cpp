// Refused: state in thread-local storage.
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

thread_local int perThread = 0;

FIXTURE_EXPORT int fixtureNext() {
  return ++perThread;
}

FIXTURE_EXPORT const void* fixtureInside() {
  return reinterpret_cast<const void*>(&fixtureNext);
}
