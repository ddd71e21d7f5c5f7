// The stand-in host's per-block structure. The block writes its declarations
// here and reads the host's values and services from here; tests and the
// simulation host set the host values and read every declaration back.
//
// Layout and names are this project's own. A module and the host that loads it
// are compiled from this one header, so both agree on the layout.
#pragma once

#include <cstdint>

struct SimStruct;

namespace kp {

constexpr int32_t kMaxPorts = 16;
constexpr int32_t kMaxDWork = 8;
constexpr int32_t kMaxSampleTimes = 4;

// Data type identifiers of the host.
constexpr int32_t kTypeDouble = 0;
constexpr int32_t kTypeDynamic = -1;
// Answer of a registration or identifier query that found no valid type.
constexpr int32_t kTypeInvalid = -10;
constexpr int32_t kWidthDynamic = -1;

constexpr int32_t kComplexityReal = 0;

// Generic service codes; the argument of each is passed by pointer.
constexpr int32_t kServiceRegisterBusType = 40;     // BusTypeRegistration
constexpr int32_t kServiceBusInput = 86;            // uint8_t boolean, index = input port
constexpr int32_t kServiceBusMode = 129;            // int32_t, index = input port
constexpr int32_t kServiceWorkWidthsSetting = 197;  // uint8_t boolean, index 0
constexpr int32_t kServiceVersionTag = 299;         // const char text, index 0

// Argument of service 40: the bus object's name and where its type id goes.
struct BusTypeRegistration {
  const char* busName;
  int32_t* typeId;
};

// Attribute codes of the data-type access queries.
constexpr int32_t kAttributeElementOffset = 3;
constexpr int32_t kAttributeTypeSize = 0;

// The host's record of a call it refuses (an index outside the declared
// counts, a malformed service call, a callback out of order): the host keeps
// the message and fails the simulation; a real host would stop on an assertion.
using HostErrorFn = void (*)(const SimStruct* s, const char* message);
using GenericServiceFn = int32_t (*)(SimStruct* s, int32_t code, int32_t index, void* argument);
// Registration of a number of ports or work vectors: non-zero when accepted.
using CountRegistrationFn = int32_t (*)(SimStruct* s, int32_t count);
using DataTypeIdFn = int32_t (*)(void* context, const char* name);
using ElementOffsetFn = int32_t (*)(void* dataTypeTable, const char* blockPath, int32_t busTypeId,
                                    int32_t element, int32_t attribute);
using TypeSizeFn = int32_t (*)(void* dataTypeTable, const char* blockPath, int32_t typeId,
                               int32_t attribute);

struct DataTypeAccess {
  ElementOffsetFn elementOffset;
  TypeSizeFn typeSize;
};

// Host flag word: bits 0-3 the run-time state setting (set to 1 by the block's
// sizes callback), bits 4-5 the sample-time setting (set to 1 by the block's
// sample-time callback), bit 8 the top-level flag that keeps the DWork vectors
// in standalone code generation.
constexpr uint32_t kFlagStateSettingShift = 0;
constexpr uint32_t kFlagStateSettingMask = 0xFu << kFlagStateSettingShift;
constexpr uint32_t kFlagSampleSettingShift = 4;
constexpr uint32_t kFlagSampleSettingMask = 0x3u << kFlagSampleSettingShift;
constexpr uint32_t kFlagTopLevelKeepsDWork = 1u << 8;

struct InputPort {
  int32_t width = 0;
  int32_t dataType = kTypeDynamic;
  int32_t complexity = -1;
  int32_t directFeedThrough = 0;
  int32_t requiredContiguous = 0;
  uint8_t busInput = 0;  // service 86
  int32_t busMode = 0;   // service 129
  const void* signal = nullptr;
};

struct OutputPort {
  int32_t width = 0;
  int32_t dataType = kTypeDynamic;
  int32_t complexity = -1;
  double* signal = nullptr;
};

// How far the host has driven the block through a simulation. Host
// bookkeeping: the block never reads it.
enum class SimulationPhase : int32_t {
  Fresh,           // before mdlInitializeSizes
  Sized,           // after mdlInitializeSizes
  SampleTimesSet,  // after mdlInitializeSampleTimes; port data types settle here
  WorkWidthsSet,   // after mdlSetWorkWidths
  Started,         // after mdlStart; mdlOutputs once per step
  Terminated,      // after mdlTerminate
};

struct HostRuntime;

struct DWorkVector {
  int32_t dataType = kTypeDynamic;
  int32_t usageType = -1;
  int32_t width = 0;
  int32_t complexity = -1;
  const char* name = nullptr;
};

}  // namespace kp

struct SimStruct {
  // ---- host values, set by the host before it calls a callback
  SimStruct* parent = nullptr;
  const char* modelName = nullptr;  // held by the root structure
  const char* blockPath = nullptr;
  const char* sfunctionName = nullptr;  // the name the host expects of the module
  int32_t simulationMode = 0;
  int32_t codeGenerationMode = 0;
  int32_t numDialogParams = 0;
  void* modelContext = nullptr;  // unset in the command-line sizes query
  uint32_t flagWord = 0;
  // The host runtime of this block (arrays, MATLAB session, memory): the
  // host's gateway calls are made with arrays that carry it.
  const kp::HostRuntime* runtime = nullptr;
  void* hostData = nullptr;
  kp::SimulationPhase phase = kp::SimulationPhase::Fresh;

  // ---- host services (each may be absent: null)
  kp::HostErrorFn hostError = nullptr;
  kp::GenericServiceFn genericService = nullptr;
  kp::CountRegistrationFn registerInputPorts = nullptr;
  kp::CountRegistrationFn registerOutputPorts = nullptr;
  kp::CountRegistrationFn registerDWork = nullptr;
  kp::DataTypeIdFn dataTypeId = nullptr;
  void* dataTypeIdContext = nullptr;
  const kp::DataTypeAccess* dataTypeAccess = nullptr;
  void* dataTypeTable = nullptr;

  // ---- declarations, written by the block
  int32_t numDialogParamsExpected = -1;
  int32_t numContStates = -1;
  int32_t numDiscStates = -1;
  int32_t numInputPorts = 0;
  int32_t numOutputPorts = 0;
  int32_t numDWork = 0;
  int32_t numSampleTimes = 0;
  int32_t numRWork = -1;
  int32_t numIWork = -1;
  int32_t numPWork = -1;
  int32_t numModes = -1;
  int32_t numNonsampledZCs = -1;
  uint32_t options = 0;
  kp::InputPort inputs[kp::kMaxPorts];
  kp::OutputPort outputs[kp::kMaxPorts];
  kp::DWorkVector dwork[kp::kMaxDWork];
  double sampleTime[kp::kMaxSampleTimes] = {};
  double offsetTime[kp::kMaxSampleTimes] = {};
  void* userData = nullptr;
  const char* errorStatus = nullptr;  // static text; a later message replaces an earlier one
};
