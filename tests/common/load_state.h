// The module-global state of the libraries a test program links, brought back
// before every test to what it was when the program was loaded: every test
// finds the model never reset, with its constructors' values and the registry
// as the static initialisers left it, whatever ran before it in the process.
//
// Each library lists its writable globals once (model_load_state.cpp,
// registry_load_state.cpp, block_load_state.cpp, platform_load_state.cpp). The
// program's main takes a snapshot of them before any test runs (after all
// static construction) and a listener copies it back as each test starts,
// before its fixture is built. writable_globals_test.cpp compares the lists
// with the writable data symbols of the built libraries, internal linkage and
// thread-local variables included (Linux builds: the model in test_model, the
// block and the module side of the host runtime in test_sfunction), so a
// global added to a library without being listed fails there, named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace load_state {

// A global whose bytes are saved and copied back at its own address. The
// model's globals are polymorphic objects, not plain data; but they own no
// heap and point only into static storage, so their bytes are their whole
// state, and the bytes copied back, vtable pointers included, are those the
// same constructors wrote at the same address when the program was loaded.
struct Global {
  std::string symbol;  // as `nm -C` names it
  void* address;
  std::size_t size;
};

// A global of internal linkage that only the library's own functions read and
// change. `read` gives its value; `bringBack` drives it back to a value with
// the library's own calls, from load state (everything else is copied back
// after it). A value it cannot bring back stops the program with a message.
struct Hidden {
  std::string symbol;
  int64_t (*read)();
  void (*bringBack)(int64_t loadValue);
  void (*change)();  // one call of the library that changes it from load state (for the check)
};

// A global that no restore needs or may bring back: read-only, rewritten
// before every read, or state that a test gives back itself and that is
// checked at every test's end (a LeftoverCheck); `why` says which.
struct Unrestored {
  std::string symbol;
  std::string why;
};

struct Library {
  std::string name;  // the CMake target, e.g. "kelvara_model"
  std::vector<Global> globals;
  std::vector<Hidden> hidden;
  std::vector<Unrestored> unrestored;
};

template <class T>
Global global(std::string symbol, T& object) {
  static_assert(!std::is_const_v<T>, "a read-only global is listed with constant()");
  return Global{std::move(symbol), static_cast<void*>(&object), sizeof(T)};
}

template <class T>
Unrestored constant(std::string symbol, T&) {
  static_assert(std::is_const_v<T>, "a writable global is listed with global()");
  return Unrestored{std::move(symbol), "read-only"};
}

// Adds a library's lists; called by the static initialisers of the list files.
bool addLibrary(Library library);

// The lists this program carries of the library `name` (a CMake target).
std::vector<const Library*> listsOf(const std::string& name);

// Saves the state of every listed global; then restore() brings it back.
void takeSnapshot();
void restore();

// What a test must clean up itself. The restore brings the listed globals
// back before every test, and so would hide a test that left an object
// registered; other state no restore brings back (the block's one-block
// claim, the bound host runtime, the stand-in host's live arrays and memory)
// would fail a later test, far from its cause. Each check reads its state as a
// test starts, right after the restore, and again when the test has ended and
// its fixture is gone; a test that ends with state it did not find fails
// itself, the failure naming what it left. Nothing is put back for it: the
// next test starts from the restore as every test does.
class LeftoverCheck {
 public:
  // Adds the check to the program's; checks are static objects of the list
  // files, built before the snapshot.
  LeftoverCheck();
  LeftoverCheck(const LeftoverCheck&) = delete;
  LeftoverCheck& operator=(const LeftoverCheck&) = delete;

  // Reads the state as the test starts.
  virtual void found() = 0;
  // Empty when the test leaves nothing here; otherwise what it left, named.
  virtual std::string left() const = 0;

 protected:
  ~LeftoverCheck() = default;
};

// What the running test has left so far, one text per check that finds
// something: what the listener reports as each test ends.
std::vector<std::string> leftovers();

}  // namespace load_state
