// The fuzzing-only model library: the model plus the entry points of
// model_library_api.h. Loaded once by restored_model.cpp, which brings its
// state back to load state before every fuzz input.
#include <cstdint>

#include "config/data_type.h"
#include "config/file_binary_parameter.h"
#include "config/file_binary_parameter_ary.h"
#include "config/registry.h"
#include "control/inverter_model.h"
#include "control/model_objects.h"
#include "model_library_api.h"

namespace {

// Calls of callsSinceLoad, counted twice: from 0 in zero-initialised data
// (.bss) and from a non-zero mark in initialised data (.data), so that a
// restore that missed either shows.
constexpr uint32_t kCallsMark = 0x4b1f0000u;
uint32_t calls = 0;
uint32_t markedCalls = kCallsMark;

FileBinaryParameter fileOver(const LibraryParameterImage* images, uint32_t count, uint32_t i) {
  if (i >= count) return FileBinaryParameter(nullptr, 0, false);
  return FileBinaryParameter(images[i].data, images[i].size, images[i].chained);
}

LibraryLoadResult loadParameters(const LibraryParameterImage* images, uint32_t count) {
  LibraryLoadResult result{};
  if (count <= 1) {
    FileBinaryParameter file = fileOver(images, count, 0);
    result.loadStatus = loadAll(file);
  } else {
    // The set over the first image, then up to five more files: the set holds
    // four, so the last ones added are ignored.
    FileBinaryParameterAry set(images[0].data, images[0].size);
    FileBinaryParameter extra[] = {fileOver(images, count, 1), fileOver(images, count, 2),
                                   fileOver(images, count, 3), fileOver(images, count, 4),
                                   fileOver(images, count, 5)};
    for (uint32_t i = 1; i < count && i <= sizeof extra / sizeof extra[0]; ++i) {
      set.addFile(&extra[i - 1]);
    }
    result.loadStatus = loadAll(set);
  }
  result.missing = collectMissing();
  result.updateStatus = updateAll();
  return result;
}

template <class T>
bool idOf(ObjectConfigurable* object, LibraryParameterId* out) {
  auto* value = dynamic_cast<DataType<T>*>(object);
  if (value == nullptr) return false;
  *out = LibraryParameterId{value->id, value->exponent};
  return true;
}

uint32_t parameterIds(LibraryParameterId* out, uint32_t capacity) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < ObjectRegistry::objectCount; ++i) {
    ObjectConfigurable* object = ObjectRegistry::objects[i];
    LibraryParameterId found{};
    if (!idOf<unsigned char>(object, &found) && !idOf<int>(object, &found) &&
        !idOf<unsigned int>(object, &found)) {
      continue;
    }
    if (found.id == 0) continue;
    if (n < capacity) out[n] = found;
    ++n;
  }
  return n;
}

uint32_t registeredObjects() {
  return ObjectRegistry::objectCount;
}

uint32_t phaseCountId() {
  return qorParameter.phaseCount.id;
}

uint32_t reactiveModeId() {
  return qorParameter.reactiveMode.id;
}

uint32_t callsSinceLoad() {
  const uint32_t marked = markedCalls - kCallsMark;
  const uint32_t since = calls > marked ? calls : marked;
  ++calls;
  ++markedCalls;
  return since;
}

constexpr ModelLibraryApi kApi = {inverterModelStep, loadParameters, parameterIds,
                                  registeredObjects, phaseCountId,   reactiveModeId,
                                  callsSinceLoad};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ModelLibraryApi* kelvaraFuzzModel() {
  return &kApi;
}
