// The interface of the fuzzing-only model library (libkelvara_fuzz_model.so):
// the whole model built into a shared library of its own, so that a fuzz
// target can bring it back to load state before every input. The model keeps
// all its state in static objects constructed when the library is loaded, in
// the library's own data; the target saves that data right after the load
// and copies it back before each input (restored_model.h), so a finding
// reproduces from its input alone.
//
// The library exports one symbol, kelvaraFuzzModel, which hands out this
// table of entry points into its model.
#pragma once

#include <cstdint>

// One parameter image handed to the model's parameter reader.
struct LibraryParameterImage {
  char* data;    // first block (chained) or record area (unchained); may be null
  int32_t size;  // bytes; -1 lets the first block's header give its size
  bool chained;  // 40-byte block headers linked by address, or one record area
};

struct LibraryLoadResult {
  int32_t loadStatus;    // bitwise OR of every object's load status
  int32_t updateStatus;  // worst update status of the registry walk
  uint32_t missing;      // mandatory values that no image supplied
};

// A parameter id of a configurable value of the model, with the decimal
// exponent the value is kept in.
struct LibraryParameterId {
  uint32_t id;
  int8_t exponent;
};

struct ModelLibraryApi {
  // The model's step function (inverterModelStep).
  void (*step)(const double* settings, const double* powerSetpoint, const double* phaseVoltages,
               const double* gridFrequency, const double* positiveSequenceVoltage,
               const double* negativeSequenceVoltage, const double* activePower,
               const double* specification, double* out0, double* out1, double* out2, double* out3,
               double* out4);
  // Loads every registered object from the images (one image: a
  // FileBinaryParameter over it; several: a FileBinaryParameterAry over the
  // first with up to five others added as files, of which the set keeps
  // three), collects the missing ids, then runs the update walk.
  LibraryLoadResult (*loadParameters)(const LibraryParameterImage* images, uint32_t count);
  // Writes up to `capacity` non-zero parameter ids of the registered values,
  // in registration order; returns how many the registry holds.
  uint32_t (*parameterIds)(LibraryParameterId* out, uint32_t capacity);
  // Number of registered objects.
  uint32_t (*registeredObjects)();
  // The parameter ids of the parameter set's phase count and reactive-power
  // mode, as the model declares them (qorParameter.phaseCount.id and
  // qorParameter.reactiveMode.id).
  uint32_t (*phaseCountId)();
  uint32_t (*reactiveModeId)();
  // 0 on the first call after the library was loaded, then 1, 2, ...: tells
  // whether the model really is at load state.
  uint32_t (*callsSinceLoad)();
};

extern "C" const ModelLibraryApi* kelvaraFuzzModel();
