/*
 * Runs load, update, reset and the missing-id report over every registered configurable object,
 * and keeps the report in two module-wide variables that each collectMissing() call rewrites.
 */
#include "config/registry.h"

constinit uint32_t missingIds[kMissingIdCapacity] = {};
constinit uint32_t missingCount = 0;

int combineStatus(int a, int b) {
  // Invalid outranks Corrected, which outranks Ok; for example (1, 2) gives 2.
  if (a == 2 || b == 2) return 2;
  if (a == 1 || b == 1) return 1;
  return 0;
}

int loadAll(FileBinaryParameter& file) {
  int result = 0;
  for (uint32_t i = 0; i < ObjectRegistry::objectCount; ++i) {
    result |= ObjectRegistry::objects[i]->load(file);
  }
  return result;
}

uint32_t collectMissing() {
  missingCount = 0;
  for (uint32_t i = 0; i < ObjectRegistry::objectCount; ++i) {
    const uint32_t id = ObjectRegistry::objects[i]->getMissingId();
    if (id != 0) {
      // Ids past the twentieth are counted but not stored.
      if (missingCount < kMissingIdCapacity) missingIds[missingCount] = id;
      ++missingCount;
    }
  }
  return missingCount;
}

int updateAll() {
  int status = 0;
  for (uint32_t i = ObjectRegistry::objectCount; i > 0; --i) {
    status = combineStatus(status, ObjectRegistry::objects[i - 1]->update());
  }
  return status;
}

void resetAll() {
  for (uint32_t i = 0; i < ObjectRegistry::objectCount; ++i) {
    ObjectRegistry::objects[i]->reset();
  }
}

int loadOnce(LoadOnceObject& object, FileBinaryParameter& file) {
  if (object.loadedOnce != 0) return 0;
  const int result = object.load(file);
  // On failure the flag stays 0, so the next call loads again.
  if (result == 0) object.loadedOnce = 1;
  return result;
}
