// The registry of configurable objects and the results of its last walk for
// missing ids. A program that links no model object has an empty registry at
// load and gets only this list (test_config).
//
// The restore copies the registry back before every test; a test must still
// leave it as it found it. An object it made and never destroyed, or one whose
// memory went away without its destructor, is the test's fault, which the
// restore before the next test would hide: the check below fails the test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/load_state.h"
#include "config/registry.h"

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

// A slot as the registry holds it: the object's address, or empty. Nothing
// else is known for certain of a leftover entry: its object may have been
// freed, or have been a local whose frame is gone, so it is never read.
std::string slotText(const void* p) {
  if (p == nullptr) return "empty";
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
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
      entries += "\n    objects[" + std::to_string(i) + "]: " + slotText(now) + ", " +
                 slotText(entries_[i]) + " at the test's start";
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
