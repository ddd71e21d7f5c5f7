// Refused: state in a writable section of its own name, outside .data and
// .bss.
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

__attribute__((section("kelvara_extra_state"), used)) int extra = 1;

FIXTURE_EXPORT int fixtureNext() {
  return ++extra;
}

FIXTURE_EXPORT const void* fixtureInside() {
  return reinterpret_cast<const void*>(&fixtureNext);
}
