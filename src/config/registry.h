// Walks over the module-wide registry of configurable objects.
#pragma once

#include <cstdint>

#include "config/object_configurable.h"

using ObjectRegistry = Object<ObjectConfigurable, 1500>;

constexpr uint32_t kMissingIdCapacity = 20;

// Results of the last collectMissing(): the first 20 non-zero ids, and how
// many objects reported one (may exceed 20).
extern uint32_t missingIds[kMissingIdCapacity];
extern uint32_t missingCount;

// 2 when either is 2, else 1 when either is 1, else 0.
int combineStatus(int a, int b);

// load() on every registered object in registration order; bitwise OR of the results.
int loadAll(FileBinaryParameter& file);

// Asks every registered object for a missing mandatory id; returns missingCount.
uint32_t collectMissing();

// update() from the last registered object down to the first, so members and
// sub-objects are updated before the objects that contain them; worst status.
int updateAll();

// reset() on every registered object in registration order.
void resetAll();

// A configurable object that remembers a successful load in a one-byte flag.
class LoadOnceObject : public ObjectConfigurable {
 public:
  uint8_t loadedOnce = 0;

 protected:
  ~LoadOnceObject() = default;
};

// Loads the object unless its flag says it was loaded already; sets the flag on success.
int loadOnce(LoadOnceObject& object, FileBinaryParameter& file);
