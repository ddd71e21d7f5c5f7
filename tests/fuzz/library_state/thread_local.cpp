// Refused: state in thread-local storage, named in the refusal by the
// library's symbols: an exported counter in a namespace (its name demangled)
// and one of internal linkage, which only the symbol table names. Built twice:
// as it is, and stripped of its symbol table (thread_local_stripped), where
// the dynamic symbols still name the exported counter.
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace fixture {

__attribute__((visibility("default"))) thread_local int perThread = 0;

}  // namespace fixture

namespace {

thread_local int hiddenPerThread = 0;

}  // namespace

FIXTURE_EXPORT int fixtureNext() {
  return ++fixture::perThread + ++hiddenPerThread;
}

FIXTURE_EXPORT const void* fixtureInside() {
  return reinterpret_cast<const void*>(&fixtureNext);
}
