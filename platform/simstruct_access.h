// Accessors of the stand-in host's per-block structure: the only way the block
// reaches its host. As a real host, the stand-in refuses a port, work-vector
// or sample-time index outside the counts the block declared: it records a
// host error (see HostErrorFn), a setter then changes nothing and a getter
// answers 0 or null.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/simstruct.h"

// A function only a faulty block reaches: kept out of line and away from the
// hot code. GCC's attribute where the compiler has it (g++, clang), else only
// out of line (MSVC, which warns on attributes it does not know).
#if defined(__GNUC__)
#define KELVARA_COLD [[gnu::cold]]
#elif defined(_MSC_VER)
// MSVC gets only noinline, so the reporter stays out of line and each accessor inlines just its
// bound test.
#define KELVARA_COLD __declspec(noinline)
#else
#define KELVARA_COLD
#endif

namespace kp {

// ---- host errors
inline void reportHostError(const SimStruct* s, const char* message) {
  // Without a host error service the report is dropped, but the calling accessor still refuses the
  // index: a setter changes nothing and a getter answers 0, kTypeInvalid or null either way.
  if (s->hostError != nullptr) s->hostError(s, message);
}

// Shared by the four index checks below. For example, setInputWidth on port 3 with 2 ports
// declared reports "setInputWidth: input port 3 outside the 2 declared".
KELVARA_COLD inline void reportIndexError(const SimStruct* s, const char* accessor,
                                          const char* what, int32_t index, int32_t declared) {
  // snprintf cuts a message that would pass 127 characters instead of writing past the buffer.
  char message[128];
  std::snprintf(message, sizeof message, "%s: %s %d outside the %d declared", accessor, what,
                static_cast<int>(index), static_cast<int>(declared));
  reportHostError(s, message);
}

// The index must be below both the declared count and the capacity of inputs[], so a block that
// declares more than kMaxPorts ports still cannot index past the array; a negative index fails the
// first test. The message names the declared count, so port 16 with 20 declared reads "outside the
// 20 declared".
inline bool inputDeclared(const SimStruct* s, int32_t p, const char* accessor) {
  if (p >= 0 && p < s->numInputPorts && p < kMaxPorts) return true;
  reportIndexError(s, accessor, "input port", p, s->numInputPorts);
  return false;
}
inline bool outputDeclared(const SimStruct* s, int32_t p, const char* accessor) {
  if (p >= 0 && p < s->numOutputPorts && p < kMaxPorts) return true;
  reportIndexError(s, accessor, "output port", p, s->numOutputPorts);
  return false;
}
// Uses the same two bounds as the port checks, with kMaxDWork and kMaxSampleTimes as the
// capacities of dwork[] and of the two sample-time arrays.
inline bool dworkDeclared(const SimStruct* s, int32_t i, const char* accessor) {
  if (i >= 0 && i < s->numDWork && i < kMaxDWork) return true;
  reportIndexError(s, accessor, "DWork vector", i, s->numDWork);
  return false;
}
inline bool sampleTimeDeclared(const SimStruct* s, int32_t i, const char* accessor) {
  if (i >= 0 && i < s->numSampleTimes && i < kMaxSampleTimes) return true;
  reportIndexError(s, accessor, "sample time", i, s->numSampleTimes);
  return false;
}

// ---- host values
inline int32_t simulationMode(const SimStruct* s) {
  return s->simulationMode;
}
inline int32_t codeGenerationMode(const SimStruct* s) {
  return s->codeGenerationMode;
}
inline int32_t dialogParamCount(const SimStruct* s) {
  return s->numDialogParams;
}
inline bool hasModelContext(const SimStruct* s) {
  return s->modelContext != nullptr;
}
inline const char* blockPathOf(const SimStruct* s) {
  return s->blockPath;
}

// Follows parent links up to the structure that has no parent, which holds the model name.
inline const SimStruct* rootOf(const SimStruct* s) {
  while (s->parent != nullptr) s = s->parent;
  return s;
}
// An unset root name answers an empty text, never null, so a caller can print or compare it
// without a check.
inline const char* rootModelName(const SimStruct* s) {
  const char* name = rootOf(s)->modelName;
  return name != nullptr ? name : "";
}
// The top-level structure: the parent when the block has one, else its own.
inline bool topLevelKeepsDWork(const SimStruct* s) {
  // Looks only one level up, unlike rootOf: the flag of a grandparent is not read.
  const SimStruct* top = s->parent != nullptr ? s->parent : s;
  return (top->flagWord & kFlagTopLevelKeepsDWork) != 0;
}

// ---- counts and settings
inline void setDialogParamCountExpected(SimStruct* s, int32_t n) {
  s->numDialogParamsExpected = n;
}
// Clears the four bits, then stores value masked to them; higher bits of value are dropped, so
// 0x13 stores 3.
inline void setStateSetting(SimStruct* s, uint32_t value) {
  s->flagWord = (s->flagWord & ~kFlagStateSettingMask) |
                ((value << kFlagStateSettingShift) & kFlagStateSettingMask);
}
// Works the same way on the two-bit field at bits 4-5: value 5 shifts to 0x50, the mask 0x30 keeps
// 0x10, so 1 is stored.
inline void setSampleSetting(SimStruct* s, uint32_t value) {
  s->flagWord = (s->flagWord & ~kFlagSampleSettingMask) |
                ((value << kFlagSampleSettingShift) & kFlagSampleSettingMask);
}
inline void setContinuousStateCount(SimStruct* s, int32_t n) {
  s->numContStates = n;
}
inline void setDiscreteStateCount(SimStruct* s, int32_t n) {
  s->numDiscStates = n;
}
inline void setRealWorkCount(SimStruct* s, int32_t n) {
  s->numRWork = n;
}
inline void setIntegerWorkCount(SimStruct* s, int32_t n) {
  s->numIWork = n;
}
inline void setPointerWorkCount(SimStruct* s, int32_t n) {
  s->numPWork = n;
}
inline void setModeCount(SimStruct* s, int32_t n) {
  s->numModes = n;
}
inline void setNonsampledZeroCrossingCount(SimStruct* s, int32_t n) {
  s->numNonsampledZCs = n;
}
inline void setSampleTimeCount(SimStruct* s, int32_t n) {
  s->numSampleTimes = n;
}
inline void setOptionWord(SimStruct* s, uint32_t options) {
  s->options = options;
}

// Period and offset go to separate arrays at the same index, and each setter checks the index
// against numSampleTimes, so setSampleTimeCount must come first.
inline void setSampleTimeOf(SimStruct* s, int32_t index, double period) {
  if (sampleTimeDeclared(s, index, "setSampleTimeOf")) s->sampleTime[index] = period;
}
inline void setOffsetTimeOf(SimStruct* s, int32_t index, double offset) {
  if (sampleTimeDeclared(s, index, "setOffsetTimeOf")) s->offsetTime[index] = offset;
}

// ---- registrations: non-zero when the host accepts the number
inline int32_t registerInputPortCount(SimStruct* s, int32_t n) {
  // Without a registration service the count is refused with 0. Nothing here writes numInputPorts;
  // whatever it becomes is left to the host's function.
  return s->registerInputPorts != nullptr ? s->registerInputPorts(s, n) : 0;
}
inline int32_t registerOutputPortCount(SimStruct* s, int32_t n) {
  return s->registerOutputPorts != nullptr ? s->registerOutputPorts(s, n) : 0;
}
// Lets the block tell an absent service from a refused count, since registerDWorkCount answers 0
// for both.
inline bool hasDWorkRegistration(const SimStruct* s) {
  return s->registerDWork != nullptr;
}
inline int32_t registerDWorkCount(SimStruct* s, int32_t n) {
  return s->registerDWork != nullptr ? s->registerDWork(s, n) : 0;
}
inline int32_t inputPortCount(const SimStruct* s) {
  return s->numInputPorts;
}
inline int32_t outputPortCount(const SimStruct* s) {
  return s->numOutputPorts;
}
inline int32_t dworkCount(const SimStruct* s) {
  return s->numDWork;
}

// ---- generic service entry
inline bool hasGenericService(const SimStruct* s) {
  return s->genericService != nullptr;
}
// Unlike the other service wrappers this calls through without a null check, so hasGenericService
// must answer true first.
inline int32_t callGenericService(SimStruct* s, int32_t code, int32_t index, void* argument) {
  return s->genericService(s, code, index, argument);
}

// ---- input ports
inline void setInputWidth(SimStruct* s, int32_t p, int32_t width) {
  if (inputDeclared(s, p, "setInputWidth")) s->inputs[p].width = width;
}
inline void setInputDataType(SimStruct* s, int32_t p, int32_t type) {
  if (inputDeclared(s, p, "setInputDataType")) s->inputs[p].dataType = type;
}
inline void setInputComplexity(SimStruct* s, int32_t p, int32_t complexity) {
  if (inputDeclared(s, p, "setInputComplexity")) s->inputs[p].complexity = complexity;
}
inline void setInputDirectFeedThrough(SimStruct* s, int32_t p, int32_t on) {
  if (inputDeclared(s, p, "setInputDirectFeedThrough")) s->inputs[p].directFeedThrough = on;
}
inline void setInputRequiredContiguous(SimStruct* s, int32_t p, int32_t on) {
  if (inputDeclared(s, p, "setInputRequiredContiguous")) s->inputs[p].requiredContiguous = on;
}
// A refused port answers width 0, the same as a declared port of width 0; only the host error
// record tells them apart.
inline int32_t inputWidth(const SimStruct* s, int32_t p) {
  return inputDeclared(s, p, "inputWidth") ? s->inputs[p].width : 0;
}
inline int32_t inputDataType(const SimStruct* s, int32_t p) {
  return inputDeclared(s, p, "inputDataType") ? s->inputs[p].dataType : kTypeInvalid;
}
// The port's contiguous signal; the host may hand null (no signal).
inline const void* inputSignal(const SimStruct* s, int32_t p) {
  return inputDeclared(s, p, "inputSignal") ? s->inputs[p].signal : nullptr;
}

// ---- output ports
inline void setOutputWidth(SimStruct* s, int32_t p, int32_t width) {
  if (outputDeclared(s, p, "setOutputWidth")) s->outputs[p].width = width;
}
inline void setOutputDataType(SimStruct* s, int32_t p, int32_t type) {
  if (outputDeclared(s, p, "setOutputDataType")) s->outputs[p].dataType = type;
}
inline void setOutputComplexity(SimStruct* s, int32_t p, int32_t complexity) {
  if (outputDeclared(s, p, "setOutputComplexity")) s->outputs[p].complexity = complexity;
}
inline int32_t outputWidth(const SimStruct* s, int32_t p) {
  return outputDeclared(s, p, "outputWidth") ? s->outputs[p].width : 0;
}
inline int32_t outputDataType(const SimStruct* s, int32_t p) {
  return outputDeclared(s, p, "outputDataType") ? s->outputs[p].dataType : kTypeInvalid;
}
// The port's signal; the host may hand null (no signal).
inline double* outputSignal(const SimStruct* s, int32_t p) {
  return outputDeclared(s, p, "outputSignal") ? s->outputs[p].signal : nullptr;
}

// ---- work vectors
inline void setDWorkDataType(SimStruct* s, int32_t i, int32_t type) {
  if (dworkDeclared(s, i, "setDWorkDataType")) s->dwork[i].dataType = type;
}
inline void setDWorkUsageType(SimStruct* s, int32_t i, int32_t usage) {
  if (dworkDeclared(s, i, "setDWorkUsageType")) s->dwork[i].usageType = usage;
}
inline void setDWorkName(SimStruct* s, int32_t i, const char* name) {
  if (dworkDeclared(s, i, "setDWorkName")) s->dwork[i].name = name;
}
inline void setDWorkWidth(SimStruct* s, int32_t i, int32_t width) {
  if (dworkDeclared(s, i, "setDWorkWidth")) s->dwork[i].width = width;
}
inline void setDWorkComplexity(SimStruct* s, int32_t i, int32_t complexity) {
  if (dworkDeclared(s, i, "setDWorkComplexity")) s->dwork[i].complexity = complexity;
}

// ---- data types
// Identifier of a named type; kTypeInvalid when the host has no such function.
inline int32_t dataTypeIdOf(const SimStruct* s, const char* name) {
  return s->dataTypeId != nullptr ? s->dataTypeId(s->dataTypeIdContext, name) : kTypeInvalid;
}
inline bool hasDataTypeAccess(const SimStruct* s) {
  return s->dataTypeAccess != nullptr && s->dataTypeAccess->elementOffset != nullptr &&
         s->dataTypeAccess->typeSize != nullptr;
}
// Both queries call through dataTypeAccess without checks, so hasDataTypeAccess must answer true
// first. The offset query passes attribute code 3 and the size query code 0.
inline int32_t busElementOffset(const SimStruct* s, int32_t busTypeId, int32_t element) {
  return s->dataTypeAccess->elementOffset(s->dataTypeTable, s->blockPath, busTypeId, element,
                                          kAttributeElementOffset);
}
inline int32_t dataTypeSize(const SimStruct* s, int32_t typeId) {
  return s->dataTypeAccess->typeSize(s->dataTypeTable, s->blockPath, typeId, kAttributeTypeSize);
}

// ---- user data, error status
inline void* userDataOf(const SimStruct* s) {
  // The block's own pointer: these accessors neither own nor free it.
  return s->userData;
}
inline void setUserData(SimStruct* s, void* data) {
  s->userData = data;
}
// Keeps the pointer, not a copy, so the text must stay valid while the host may read it. A later
// call, null included, replaces the earlier message.
inline void setErrorStatus(SimStruct* s, const char* message) {
  s->errorStatus = message;
}

}  // namespace kp
