// Whether the block declares its two bus-typed DWork vectors "u0BUS" and
// "u10BUS": always, except when the code being generated is standalone code and
// the host's top-level flag does not keep them.
#pragma once

#include <cstdint>

struct SimStruct;

// Simulation modes the block distinguishes; every other value is a normal run.
constexpr int32_t kSimulationSizesQuery = 1;
constexpr int32_t kSimulationCodeGeneration = 2;
constexpr int32_t kSimulationExternal = 3;
// Code-generation mode of the model-reference simulation target.
constexpr int32_t kCodeGenerationModelReferenceSim = 3;

bool isCodeGeneratingMode(int32_t codeGenerationMode);
bool dworkVectorsPresent(const SimStruct* s, int32_t simulationTarget);
