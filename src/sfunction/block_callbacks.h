// The block's callbacks, under the host's callback names, in the order the
// host meets them: set-up, then the run-time callbacks.
#pragma once

#include <cstdint>

struct SimStruct;

// 1 while the code being generated is for a simulation target, 0 for a
// standalone target, -1 when the last code-generation query failed; 0 at load.
extern int32_t simTargetFlag;

// The S-function name of the module the block is built into,
// "KelvaraInverter_SFunction<N>": the module's gateway defines it from the
// name compiled into it.
extern const char blockSFunctionName[];

void mdlInitializeSizes(SimStruct* s);
void mdlInitializeSampleTimes(SimStruct* s);
void mdlSetInputPortDataType(SimStruct* s, int port, int dataTypeId);
void mdlSetOutputPortDataType(SimStruct* s, int port, int dataTypeId);
void mdlSetDefaultPortDataTypes(SimStruct* s);
void mdlSetWorkWidths(SimStruct* s);
void mdlStart(SimStruct* s);
void mdlOutputs(SimStruct* s, int taskId);
void mdlTerminate(SimStruct* s);
