// The block's one way to its host's per-block structure: every service of it
// that the callbacks use goes through this layer, so that a port to another
// host maps these names onto that host's services. The rest of such a port
// lies outside src/: the gateway (platform/gateway/), the set-up callbacks'
// MATLAB call (platform/mx.h) and the libraries the module links.
#pragma once

#include <cstdint>

#include "platform/host_runtime.h"
#include "platform/simstruct.h"
#include "platform/simstruct_access.h"

namespace host {

using kp::kComplexityReal;
using kp::kTypeDouble;
using kp::kTypeInvalid;
using kp::kWidthDynamic;

using kp::busElementOffset;
using kp::codeGenerationMode;
using kp::dataTypeIdOf;
using kp::dataTypeSize;
using kp::dialogParamCount;
using kp::dworkCount;
using kp::hasDataTypeAccess;
using kp::hasDWorkRegistration;
using kp::hostAllocate;
using kp::hostFree;
using kp::inputDataType;
using kp::inputPortCount;
using kp::inputSignal;
using kp::inputWidth;
using kp::outputDataType;
using kp::outputPortCount;
using kp::outputSignal;
using kp::outputWidth;
using kp::registerDWorkCount;
using kp::registerInputPortCount;
using kp::registerOutputPortCount;
using kp::rootModelName;
using kp::setContinuousStateCount;
using kp::setDialogParamCountExpected;
using kp::setDiscreteStateCount;
using kp::setDWorkComplexity;
using kp::setDWorkDataType;
using kp::setDWorkName;
using kp::setDWorkUsageType;
using kp::setDWorkWidth;
using kp::setErrorStatus;
using kp::setInputComplexity;
using kp::setInputDataType;
using kp::setInputDirectFeedThrough;
using kp::setInputRequiredContiguous;
using kp::setInputWidth;
using kp::setIntegerWorkCount;
using kp::setModeCount;
using kp::setNonsampledZeroCrossingCount;
using kp::setOffsetTimeOf;
using kp::setOptionWord;
using kp::setOutputComplexity;
using kp::setOutputDataType;
using kp::setOutputWidth;
using kp::setPointerWorkCount;
using kp::setRealWorkCount;
using kp::setSampleSetting;
using kp::setSampleTimeCount;
using kp::setSampleTimeOf;
using kp::setStateSetting;
using kp::setUserData;
using kp::simulationMode;
using kp::topLevelKeepsDWork;
using kp::userDataOf;

// Registers the type that the named bus object defines (service 40). The id
// starts as "no type", so a host without a generic service entry answers -10.
inline int32_t registerBusType(SimStruct* s, const char* busName) {
  int32_t typeId = kTypeInvalid;
  kp::BusTypeRegistration registration{busName, &typeId};
  if (kp::hasGenericService(s)) {
    kp::callGenericService(s, kp::kServiceRegisterBusType, 0, &registration);
  }
  return typeId;
}

// Bus input setting of an input port (service 86).
inline void setBusInputSetting(SimStruct* s, int32_t port, bool busInput) {
  uint8_t value = busInput ? 1 : 0;  // 8-bit boolean
  if (kp::hasGenericService(s)) kp::callGenericService(s, kp::kServiceBusInput, port, &value);
}

// Bus mode of an input port (service 129); the command-line sizes query has no
// model context, and the setting is made only with one.
inline void setBusMode(SimStruct* s, int32_t port, int32_t mode) {
  if (kp::hasGenericService(s) && kp::hasModelContext(s)) {
    kp::callGenericService(s, kp::kServiceBusMode, port, &mode);
  }
}

// The boolean setting of service 197, made at the end of the work widths.
inline void setWorkWidthsSetting(SimStruct* s, bool on) {
  uint8_t value = on ? 1 : 0;  // 8-bit boolean
  if (kp::hasGenericService(s) && kp::hasModelContext(s)) {
    kp::callGenericService(s, kp::kServiceWorkWidthsSetting, 0, &value);
  }
}

// Records the S-function's version tag (service 299).
inline void setVersionTag(SimStruct* s, const char* tag) {
  if (kp::hasGenericService(s)) {
    kp::callGenericService(s, kp::kServiceVersionTag, 0, const_cast<char*>(tag));
  }
}

}  // namespace host
