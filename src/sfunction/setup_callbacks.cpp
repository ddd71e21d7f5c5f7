// The set-up callbacks: declare ports, bus types, sample time, work vectors,
// options and version tag to the host.
#include "sfunction/block_callbacks.h"
#include "sfunction/code_generation_query.h"
#include "sfunction/dwork_rule.h"
#include "sfunction/host_layer.h"
#include "sfunction/port_layout.h"

int32_t simTargetFlag = 0;

namespace {

constexpr int32_t kDWorkCount = 2;
constexpr uint32_t kOptionWord = 0x20000002u;  // bits 1 and 29

// Real, direct feed-through, one contiguous signal.
void declarePortSignal(SimStruct* s, int32_t port) {
  host::setInputComplexity(s, port, host::kComplexityReal);
  host::setInputDirectFeedThrough(s, port, 1);
  host::setInputRequiredContiguous(s, port, 1);
}

// False when the bus type could not be registered: the port stays undeclared.
bool declareBusInputPort(SimStruct* s, int32_t port, const char* busName, bool busInput) {
  if (host::simulationMode(s) != kSimulationSizesQuery) {
    const int32_t typeId = host::registerBusType(s, busName);
    if (typeId == host::kTypeInvalid) return false;
    host::setInputDataType(s, port, typeId);
  }
  host::setInputWidth(s, port, 1);
  declarePortSignal(s, port);
  host::setBusInputSetting(s, port, busInput);
  host::setBusMode(s, port, 1);
  return true;
}

bool declareBusDWork(SimStruct* s, int32_t index, const char* busName, const char* name) {
  if (host::simulationMode(s) != kSimulationSizesQuery) {
    const int32_t typeId = host::registerBusType(s, busName);
    if (typeId == host::kTypeInvalid) return false;
    host::setDWorkDataType(s, index, typeId);
  }
  host::setDWorkUsageType(s, index, 0);
  host::setDWorkName(s, index, name);
  host::setDWorkWidth(s, index, host::kWidthDynamic);
  host::setDWorkComplexity(s, index, host::kComplexityReal);
  return true;
}

}  // namespace

void mdlInitializeSizes(SimStruct* s) {
  host::setDialogParamCountExpected(s, 0);
  if (host::dialogParamCount(s) != 0) return;
  host::setStateSetting(s, 1);
  host::setContinuousStateCount(s, 0);
  host::setDiscreteStateCount(s, 0);

  if (host::registerInputPortCount(s, kInputPortCount) == 0) return;
  if (!declareBusInputPort(s, kSettingsPort, kSettingsBus, true)) return;
  for (int32_t port = 1; port <= 6; ++port) {
    host::setInputWidth(s, port, kDoubleInputWidths[port - 1]);
    host::setInputDataType(s, port, host::kTypeDouble);
    declarePortSignal(s, port);
  }
  if (!declareBusInputPort(s, kSpecificationPort, kSpecificationBus, false)) return;

  if (host::registerOutputPortCount(s, kOutputPortCount) == 0) return;
  for (int32_t port = 0; port < kOutputPortCount; ++port) {
    host::setOutputWidth(s, port, 1);
    host::setOutputDataType(s, port, host::kTypeDouble);
    host::setOutputComplexity(s, port, host::kComplexityReal);
  }

  if (host::simulationMode(s) == kSimulationCodeGeneration &&
      isCodeGeneratingMode(host::codeGenerationMode(s))) {
    if (!querySimulationTarget(s)) return;
  }

  const bool dworkPresent = dworkVectorsPresent(s, simTargetFlag);
  if (!host::hasDWorkRegistration(s)) return;
  if (host::registerDWorkCount(s, dworkPresent ? kDWorkCount : 0) == 0) return;
  if (dworkPresent) {
    if (!declareBusDWork(s, 0, kSettingsBus, "u0BUS")) return;
    if (!declareBusDWork(s, 1, kSpecificationBus, "u10BUS")) return;
  }

  host::setPointerWorkCount(s, 0);
  host::setSampleTimeCount(s, 1);
  host::setRealWorkCount(s, 0);
  host::setIntegerWorkCount(s, 0);
  host::setModeCount(s, 0);
  host::setNonsampledZeroCrossingCount(s, 0);
  host::setVersionTag(s, "8.8");
  host::setOptionWord(s, kOptionWord);
}

void mdlInitializeSampleTimes(SimStruct* s) {
  host::setSampleTimeOf(s, 0, -1.0);  // inherited
  host::setSampleSetting(s, 1);
  host::setOffsetTimeOf(s, 0, 0.0);
}

void mdlSetInputPortDataType(SimStruct* s, int port, int dataTypeId) {
  if (port < 0 || port >= host::inputPortCount(s)) return;
  host::setInputDataType(s, port, dataTypeId);
}

void mdlSetOutputPortDataType(SimStruct* s, int port, int dataTypeId) {
  if (port < 0 || port >= host::outputPortCount(s)) return;
  host::setOutputDataType(s, port, dataTypeId);
}

void mdlSetDefaultPortDataTypes(SimStruct* s) {
  mdlSetInputPortDataType(s, 0, host::kTypeDouble);
  mdlSetOutputPortDataType(s, 0, host::kTypeDouble);
}

void mdlSetWorkWidths(SimStruct* s) {
  if (dworkVectorsPresent(s, simTargetFlag) && host::dworkCount(s) == kDWorkCount) {
    host::setDWorkWidth(s, 0, host::inputWidth(s, kSettingsPort));
    host::setDWorkWidth(s, 1, host::inputWidth(s, kSpecificationPort));
  }
  host::setWorkWidthsSetting(s, true);
}
