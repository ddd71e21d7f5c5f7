/*
 * Decides DWork declaration from the host's simulation and code-generation modes, the target flag
 * and the top-level keep flag.
 */
#include "sfunction/dwork_rule.h"

#include "sfunction/host_layer.h"

bool isCodeGeneratingMode(int32_t codeGenerationMode) {
  return codeGenerationMode == 1 || codeGenerationMode == 3 || codeGenerationMode == 4;
}

bool dworkVectorsPresent(const SimStruct* s, int32_t simulationTarget) {
  const int32_t simulation = host::simulationMode(s);
  const int32_t codeGeneration = host::codeGenerationMode(s);
  // Standalone: generating code for a non-simulation target, or external mode with code-generation
  // mode 1.
  const bool standalone = (simulation == kSimulationCodeGeneration &&
                           isCodeGeneratingMode(codeGeneration) && simulationTarget == 0) ||
                          (simulation == kSimulationExternal && codeGeneration == 1);
  return !standalone || host::topLevelKeepsDWork(s);
}
