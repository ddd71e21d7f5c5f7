// The set-up callbacks: declare ports, bus types, sample time, work vectors,
// options and version tag to the host.
#include "platform/mx.h"
#include "sfunction/block_callbacks.h"
#include "sfunction/block_layout.h"
#include "sfunction/host_layer.h"

int32_t simTargetFlag = 0;

namespace {

// Simulation modes the block distinguishes; every other value is a normal run.
constexpr int32_t kSimulationSizesQuery = 1;
constexpr int32_t kSimulationCodeGeneration = 2;
constexpr int32_t kSimulationExternal = 3;
// Code-generation mode of the model-reference simulation target.
constexpr int32_t kCodeGenerationModelReferenceSim = 3;

constexpr const char* kQueryFailed =
    " Unable to determine a valid code generation environment mode";

bool isCodeGeneratingMode(int32_t codeGenerationMode) {
  return codeGenerationMode == 1 || codeGenerationMode == 3 || codeGenerationMode == 4;
}

// The DWork rule: the two bus-typed DWork vectors "u0BUS" and "u10BUS" are
// declared always, except when the code being generated is standalone code and
// the host's top-level flag does not keep them.
bool dworkVectorsPresent(const SimStruct* s, int32_t simulationTarget) {
  const int32_t simulation = host::simulationMode(s);
  const int32_t codeGeneration = host::codeGenerationMode(s);
  const bool standalone = (simulation == kSimulationCodeGeneration &&
                           isCodeGeneratingMode(codeGeneration) && simulationTarget == 0) ||
                          (simulation == kSimulationExternal && codeGeneration == 1);
  return !standalone || host::topLevelKeepsDWork(s);
}

bool failQuery(SimStruct* s) {
  simTargetFlag = -1;
  host::setErrorStatus(s, kQueryFailed);
  return false;
}

// Asks MATLAB's "rtwenvironmentmode" for the root model whether the code being
// generated is for a simulation target and stores the answer in simTargetFlag.
// False when the query failed: simTargetFlag is then -1 and the error status set.
bool querySimulationTarget(SimStruct* s) {
  mxArray* input = mxCreateString(host::rootModelName(s));
  mxArray* output[1] = {nullptr};
  mxArray* error = mexCallMATLABWithTrapWithObject(1, output, 1, &input, "rtwenvironmentmode");
  mxDestroyArray(input);
  if (error != nullptr) {
    mxDestroyArray(output[0]);
    mxDestroyArray(error);
    return failQuery(s);
  }
  if (output[0] == nullptr) return failQuery(s);

  // Any non-zero answer, NaN included, means a simulation target.
  simTargetFlag = mxGetScalar(output[0]) != 0.0 ? 1 : 0;
  mxDestroyArray(output[0]);
  if (host::codeGenerationMode(s) == kCodeGenerationModelReferenceSim) simTargetFlag = 1;
  return true;
}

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
  host::setInputWidth(s, port, kBusInputWidth);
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
  for (int32_t port = kFirstDoubleInputPort; port < kFirstDoubleInputPort + kDoubleInputPortCount;
       ++port) {
    host::setInputWidth(s, port, kDoubleInputWidths[port - kFirstDoubleInputPort]);
    host::setInputDataType(s, port, host::kTypeDouble);
    declarePortSignal(s, port);
  }
  if (!declareBusInputPort(s, kSpecificationPort, kSpecificationBus, false)) return;

  if (host::registerOutputPortCount(s, kOutputPortCount) == 0) return;
  for (int32_t port = 0; port < kOutputPortCount; ++port) {
    host::setOutputWidth(s, port, kOutputWidth);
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
