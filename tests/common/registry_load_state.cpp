// The registry of configurable objects and the results of its last walk for
// missing ids. A program that links no model object has an empty registry at
// load and gets only this list (test_config).
//
// The restore copies the registry back before every test; a test must still
// leave it as it found it. An object it made and never destroyed, or one whose
// memory went away without its destructor, is the test's fault, which the
// restore before the next test would hide: the check below fails the test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include "common/load_state.h"
#include "config/registry.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVARA_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KELVARA_TEST_ASAN 1
#endif
#ifdef KELVARA_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif
#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <pthread.h>
#endif

namespace {

using load_state::global;

[[maybe_unused]] const bool listed = load_state::addLibrary({
    "kelvara_model",
    {
        global("Object<ObjectConfigurable, 1500>::objectCount", ObjectRegistry::objectCount),
        global("Object<ObjectConfigurable, 1500>::objectOverflow", ObjectRegistry::objectOverflow),
        global("Object<ObjectConfigurable, 1500>::objects", ObjectRegistry::objects),
        global("missingIds", missingIds),
        global("missingCount", missingCount),
    },
    {},
    {},
});

std::string addressText(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// True when two addresses lie within 64 MiB of each other.
bool nearby(const void* a, const void* b) {
  constexpr uintptr_t kReach = uintptr_t{64} << 20;
  const uintptr_t distance = reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(b);
  return distance + kReach <= 2 * kReach;
}

// True when p lies in this thread's stack, where a dead local's bytes may be
// another frame's now. Elsewhere than on Windows and Linux: within 64 MiB of
// this function's frame.
bool onThisStack(const void* p) {
  const char here = 0;
#if defined(_WIN32)
  MEMORY_BASIC_INFORMATION mine{};
  MEMORY_BASIC_INFORMATION theirs{};
  return VirtualQuery(&here, &mine, sizeof mine) == 0 ||
         VirtualQuery(p, &theirs, sizeof theirs) == 0 ||
         mine.AllocationBase == theirs.AllocationBase;
#elif defined(__linux__)
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return nearby(p, &here);
  void* base = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &base, &size) == 0;
  pthread_attr_destroy(&attributes);
  if (!known) return nearby(p, &here);
  const auto address = reinterpret_cast<uintptr_t>(p);
  const auto low = reinterpret_cast<uintptr_t>(base);
  return address >= low && address - low < size;
#else
  return nearby(p, &here);
#endif
}

// The vtable pointer of a configurable object of this program, taken at load
// (the sample enters the registry and leaves it again at once).
const void* const sampleVtable = [] {
  struct Sample final : ObjectConfigurable {};
  const Sample sample;
  const void* vtable = nullptr;
  std::memcpy(&vtable, static_cast<const void*>(&sample), sizeof vtable);
  return vtable;
}();

// The dynamic type of a registered object, where its memory holds one: not on
// the stack, not freed memory (the sanitizer build asks its shadow memory),
// and with a first word that lies among this program's vtables, as a live
// object's vtable pointer does.
std::string objectText(const ObjectConfigurable* object) {
  const std::string address = addressText(object);
  bool live = !onThisStack(object);
#ifdef KELVARA_TEST_ASAN
  live = live && __asan_region_is_poisoned(const_cast<ObjectConfigurable*>(object),
                                           sizeof(void*)) == nullptr;
#endif
  const void* vtable = nullptr;
  if (live) std::memcpy(&vtable, static_cast<const void*>(object), sizeof vtable);
  if (!live || !nearby(vtable, sampleVtable)) {
    return "an object at " + address + " no longer alive (a dead local, or freed memory)";
  }
  const char* name = typeid(*object).name();
  std::string type = name;
#if __has_include(<cxxabi.h>)
  int status = 0;
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status == 0 && demangled != nullptr) type = demangled;
  std::free(demangled);
#endif
  return type + " at " + address;
}

// The registry as the test found it: its count, overflow flag and entries.
class RegistryLeftovers final : public load_state::LeftoverCheck {
 public:
  void found() override {
    count_ = ObjectRegistry::objectCount;
    overflow_ = ObjectRegistry::objectOverflow;
    std::copy(ObjectRegistry::objects, ObjectRegistry::objects + ObjectRegistry::capacity,
              entries_);
  }

  std::string left() const override {
    std::string text;
    if (ObjectRegistry::objectOverflow != overflow_) {
      text += "\n  the overflow flag: " + std::to_string(ObjectRegistry::objectOverflow) + ", " +
              std::to_string(overflow_) + " at the test's start";
    }
    // Every slot, behind the count too: the restore would hide a slot that a
    // test wrote there as well.
    constexpr uint32_t kShown = 4;
    std::string entries;
    uint32_t changed = 0;
    for (uint32_t i = 0; i < ObjectRegistry::capacity; ++i) {
      const ObjectConfigurable* now = ObjectRegistry::objects[i];
      if (now == entries_[i]) continue;
      if (++changed > kShown) continue;
      entries += "\n    objects[" + std::to_string(i) + "]: ";
      entries += now != nullptr ? objectText(now) : "empty";
      entries += ", " + (entries_[i] != nullptr ? addressText(entries_[i]) : "empty") +
                 " at the test's start";
    }
    if (ObjectRegistry::objectCount != count_ || changed > 0) {
      text += "\n  objects registered: " + std::to_string(ObjectRegistry::objectCount) + ", " +
              std::to_string(count_) +
              " at the test's start; entries changed: " + std::to_string(changed) +
              " (an object enters before its members):" + entries;
      if (changed > kShown) text += "\n    and " + std::to_string(changed - kShown) + " more";
    }
    if (text.empty()) return "";
    return "in the registry of configurable objects (Object<ObjectConfigurable, 1500>), which a "
           "test leaves as it found it: an object made and not destroyed stays registered" +
           text;
  }

 private:
  uint32_t count_ = 0;
  uint8_t overflow_ = 0;
  ObjectConfigurable* entries_[ObjectRegistry::capacity] = {};
};

RegistryLeftovers registryLeftovers;

}  // namespace
