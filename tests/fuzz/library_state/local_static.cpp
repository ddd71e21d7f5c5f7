// Refused: a function-local static built at its first use, behind a guard.
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Counter {
  explicit Counter(int start) : value(start) {}
  int value;
};

}  // namespace

FIXTURE_EXPORT int fixtureNext(int start) {
  static Counter counter(start);
  return ++counter.value;
}

FIXTURE_EXPORT const void* fixtureInside() {
  return reinterpret_cast<const void*>(&fixtureNext);
}
