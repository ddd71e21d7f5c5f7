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

int ObjectConfigurable::load(FileBinaryParameter&) { return 0; }

int ObjectConfigurable::update() { return static_cast<int>(UpdateStatus::Ok); }

void ObjectConfigurable::reset() {}

uint32_t ObjectConfigurable::getMissingId() { return 0; }
