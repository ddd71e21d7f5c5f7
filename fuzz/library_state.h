// The writable state of a loaded shared library, saved once right after the
// library was loaded and copied back before every fuzz input: the library then
// starts each input exactly as after its load, without being unloaded and
// loaded again (which the address sanitizer pays for with memory it never
// gives back).
//
// The model keeps all its state in its static objects: no heap, no
// thread-local storage, no function-local statics built at first use (the
// rule is written at the model's global objects, model_objects.cpp). Their
// bytes are the whole state, and they lie in the library's .data and .bss;
// copying those bytes back is right because they are the bytes the same
// constructors wrote at the same addresses (vtable pointers included).
// Every other writable section of the library belongs to the tools (the
// dynamic linker's tables, libFuzzer's counters, the profile runtime's
// counters) and is left alone. The rule is checked, not assumed: when the
// state is saved, a library that imports anything but the functions it is
// allowed to call (a short list of functions that keep no state of their own,
// and the sanitizers' and libFuzzer's runtimes; library_state.cpp names each
// with its reason), has thread-local data or a writable section of any other
// name, stops the process with a message that names the rule and what is at
// fault (every such import, the thread-local variables by the file's symbols,
// the section), so that state the copy would miss cannot go unnoticed: memory of
// the heap or of mmap, a function-local static's guard, thread-local storage,
// or state that another library keeps for the model (rand's seed, strtok's
// place). The file whose sections and imports are read must be the one
// loaded: the two build ids must agree.
//
// One more piece of process state decides which code an input runs: the cache
// in which the undefined-behaviour sanitizer remembers the (vtable, static
// type) pairs it has verified for the checks of member calls and downcasts.
// Every such check looks its pair up in the cache, which has a slot per hash
// and keeps only the pair checked last, and takes one of two edges: hit, or
// miss and a full check that then fills the slot. The check's verdict is the
// same either way, but which edge an input takes depends on the pairs that
// were checked before it, and so on the inputs that ran before it, which gave
// every input coverage that changed with the order of the corpus. restore()
// empties the cache too, as at process start, so that an input's edges depend
// on the input alone (and on where the libraries were loaded, which places the
// vtables and so decides which pairs share a slot).
//
// In the coverage build the profile runtime linked into the library keeps a
// few words of its own in .data and .bss (its file name, the pool of value
// profile nodes). They are set when the library is loaded and stay as they
// are until the profile is written at exit, since the build profiles no
// values (no code of the model calls the value profiler), so the copy puts
// back what is there already.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LibraryState {
 public:
  // Saves the writable state of the loaded library that holds `inside` (an
  // address of its code or data). Stops the process with exit status 2 (an
  // exit, not a signal: libFuzzer saves no crash for it) and a message when
  // the library or its file cannot be read, when the file is not the loaded
  // library, or when the library breaks the rule above. Meant for start-up
  // (LLVMFuzzerInitialize), before any input.
  explicit LibraryState(const void* inside);
  LibraryState(const LibraryState&) = delete;
  LibraryState& operator=(const LibraryState&) = delete;

  // Copies the saved bytes back and empties the sanitizer's cache of verified
  // dynamic types, when the process has one.
  void restore() const;

  // Bytes saved, in all.
  size_t bytes() const { return saved_.size(); }

  // The library's libFuzzer edge counters (one 8-bit count per edge, empty
  // when the library has none), and setting them all to 0. libFuzzer clears
  // and reads them around every input; these are for checks made before it
  // runs any.
  std::vector<unsigned char> edgeCounts() const;
  void clearEdgeCounts() const;

 private:
  struct Range {
    unsigned char* address;
    size_t size;
    size_t offset;  // in saved_, a multiple of 8 like the address
  };
  std::vector<Range> ranges_;
  std::vector<unsigned char> saved_;
  unsigned char* edgeCounters_ = nullptr;
  size_t edgeCounterBytes_ = 0;
};
