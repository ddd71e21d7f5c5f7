// Accessors of the stand-in host's per-block structure: the only way the block
// reaches its host. Port and work-vector indexes outside the structure's room
// are ignored by the setters and read as 0 or null by the getters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/simstruct.h"

namespace kp {

inline bool portInRoom(int32_t port) {
  return port >= 0 && port < kMaxPorts;
}
inline bool dworkInRoom(int32_t index) {
  return index >= 0 && index < kMaxDWork;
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

inline const SimStruct* rootOf(const SimStruct* s) {
  while (s->parent != nullptr) s = s->parent;
  return s;
}
inline const char* rootModelName(const SimStruct* s) {
  const char* name = rootOf(s)->modelName;
  return name != nullptr ? name : "";
}
// The top-level structure: the parent when the block has one, else its own.
inline bool topLevelKeepsDWork(const SimStruct* s) {
  const SimStruct* top = s->parent != nullptr ? s->parent : s;
  return (top->flagWord & kFlagTopLevelKeepsDWork) != 0;
}

// ---- counts and settings
inline void setDialogParamCountExpected(SimStruct* s, int32_t n) {
  s->numDialogParamsExpected = n;
}
inline void setStateSetting(SimStruct* s, uint32_t value) {
  s->flagWord = (s->flagWord & ~kFlagStateSettingMask) |
                ((value << kFlagStateSettingShift) & kFlagStateSettingMask);
}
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

inline void setSampleTimeOf(SimStruct* s, int32_t index, double period) {
  if (index >= 0 && index < kMaxSampleTimes) s->sampleTime[index] = period;
}
inline void setOffsetTimeOf(SimStruct* s, int32_t index, double offset) {
  if (index >= 0 && index < kMaxSampleTimes) s->offsetTime[index] = offset;
}

// ---- registrations: non-zero when the host accepts the number
inline int32_t registerInputPortCount(SimStruct* s, int32_t n) {
  return s->registerInputPorts != nullptr ? s->registerInputPorts(s, n) : 0;
}
inline int32_t registerOutputPortCount(SimStruct* s, int32_t n) {
  return s->registerOutputPorts != nullptr ? s->registerOutputPorts(s, n) : 0;
}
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
inline int32_t callGenericService(SimStruct* s, int32_t code, int32_t index, void* argument) {
  return s->genericService(s, code, index, argument);
}

// ---- input ports
inline void setInputWidth(SimStruct* s, int32_t p, int32_t width) {
  if (portInRoom(p)) s->inputs[p].width = width;
}
inline void setInputDataType(SimStruct* s, int32_t p, int32_t type) {
  if (portInRoom(p)) s->inputs[p].dataType = type;
}
inline void setInputComplexity(SimStruct* s, int32_t p, int32_t complexity) {
  if (portInRoom(p)) s->inputs[p].complexity = complexity;
}
inline void setInputDirectFeedThrough(SimStruct* s, int32_t p, int32_t on) {
  if (portInRoom(p)) s->inputs[p].directFeedThrough = on;
}
inline void setInputRequiredContiguous(SimStruct* s, int32_t p, int32_t on) {
  if (portInRoom(p)) s->inputs[p].requiredContiguous = on;
}
inline int32_t inputWidth(const SimStruct* s, int32_t p) {
  return portInRoom(p) ? s->inputs[p].width : 0;
}
inline int32_t inputDataType(const SimStruct* s, int32_t p) {
  return portInRoom(p) ? s->inputs[p].dataType : kTypeInvalid;
}
inline const void* inputSignal(const SimStruct* s, int32_t p) {
  return portInRoom(p) ? s->inputs[p].signal : nullptr;
}

// ---- output ports
inline void setOutputWidth(SimStruct* s, int32_t p, int32_t width) {
  if (portInRoom(p)) s->outputs[p].width = width;
}
inline void setOutputDataType(SimStruct* s, int32_t p, int32_t type) {
  if (portInRoom(p)) s->outputs[p].dataType = type;
}
inline void setOutputComplexity(SimStruct* s, int32_t p, int32_t complexity) {
  if (portInRoom(p)) s->outputs[p].complexity = complexity;
}
inline int32_t outputWidth(const SimStruct* s, int32_t p) {
  return portInRoom(p) ? s->outputs[p].width : 0;
}
inline int32_t outputDataType(const SimStruct* s, int32_t p) {
  return portInRoom(p) ? s->outputs[p].dataType : kTypeInvalid;
}
inline double* outputSignal(const SimStruct* s, int32_t p) {
  return portInRoom(p) ? s->outputs[p].signal : nullptr;
}

// ---- work vectors
inline void setDWorkDataType(SimStruct* s, int32_t i, int32_t type) {
  if (dworkInRoom(i)) s->dwork[i].dataType = type;
}
inline void setDWorkUsageType(SimStruct* s, int32_t i, int32_t usage) {
  if (dworkInRoom(i)) s->dwork[i].usageType = usage;
}
inline void setDWorkName(SimStruct* s, int32_t i, const char* name) {
  if (dworkInRoom(i)) s->dwork[i].name = name;
}
inline void setDWorkWidth(SimStruct* s, int32_t i, int32_t width) {
  if (dworkInRoom(i)) s->dwork[i].width = width;
}
inline void setDWorkComplexity(SimStruct* s, int32_t i, int32_t complexity) {
  if (dworkInRoom(i)) s->dwork[i].complexity = complexity;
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
inline int32_t busElementOffset(const SimStruct* s, int32_t busTypeId, int32_t element) {
  return s->dataTypeAccess->elementOffset(s->dataTypeTable, s->blockPath, busTypeId, element,
                                          kAttributeElementOffset);
}
inline int32_t dataTypeSize(const SimStruct* s, int32_t typeId) {
  return s->dataTypeAccess->typeSize(s->dataTypeTable, s->blockPath, typeId, kAttributeTypeSize);
}

// ---- user data, error status, memory
inline void* userDataOf(const SimStruct* s) {
  return s->userData;
}
inline void setUserData(SimStruct* s, void* data) {
  s->userData = data;
}
inline void setErrorStatus(SimStruct* s, const char* message) {
  s->errorStatus = message;
}

// The platform's malloc, which the host can make fail.
inline void* allocate(const SimStruct* s, std::size_t bytes) {
  return s->failAllocation != 0 ? nullptr : std::malloc(bytes);
}
inline void release(void* p) {
  std::free(p);
}

}  // namespace kp
