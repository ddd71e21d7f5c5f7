#include "config/object_configurable.h"

void ObjectConfigurable::enter() {
  const uint32_t n = objectCount;
  if (n > capacity - 1u) {
    // Full: the object works but no registry walk reaches it.
    objectOverflow = 1;
    return;
  }
  objects[n] = this;
  objectCount = n + 1u;
}

ObjectConfigurable::~ObjectConfigurable() {
  leave();
}

void ObjectConfigurable::leave() {
  // Members are destroyed before the object that holds them and in reverse
  // order, so a destroyed object is usually the last entry; one from the
  // middle (a heap object destroyed early) closes up the entries behind it.
  // An object that found the registry full has no entry and changes nothing.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < objectCount; ++i) {
    if (objects[i] != this) {
      objects[kept] = objects[i];
      ++kept;
    }
  }
  for (uint32_t i = kept; i < objectCount; ++i) objects[i] = nullptr;
  objectCount = kept;
}

int ObjectConfigurable::load(FileBinaryParameter&) {
  return 0;
}

int ObjectConfigurable::update() {
  return static_cast<int>(UpdateStatus::Ok);
}

void ObjectConfigurable::reset() {}

uint32_t ObjectConfigurable::getMissingId() {
  return 0;
}
