// Refused: state in thread-local storage that no symbol names: a counter of
// internal linkage in a library stripped of its symbol table.
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

thread_local int perThread = 0;

}  // namespace

FIXTURE_EXPORT int fixtureNext() {
  return ++perThread;
}

FIXTURE_EXPORT const void* fixtureInside() {
  return reinterpret_cast<const void*>(&fixtureNext);
}
