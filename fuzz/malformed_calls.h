// Straight gateway calls that the module-callbacks target makes beside the
// host's callbacks: calls the gateway must refuse without a trace, and output
// calls with a malformed task identifier.
#pragma once

#include <cstdint>
#include <string>

#include "fuzz_reader.h"
#include "platform/gateway.h"
#include "platform/simstruct.h"

// Count byte (low 2 bits), then per call a selector byte (low 3 bits the
// kind), a callback's method code (% 9 + 1) and what the kind reads. No
// callback runs: the per-block structure stays as it was and no array is
// left behind, else the process traps. The name query must answer
// `moduleName`.
void malformedCalls(FuzzReader& in, kp::MexGatewayFn gateway, const std::string& moduleName,
                    SimStruct* s);

// A straight output call for the block whose task identifier is malformed,
// by `kind` % 5: missing, NaN, not an integer, too large, a text. The gateway
// calls mdlOutputs with task 0.
void outputsWithMalformedTask(kp::MexGatewayFn gateway, SimStruct* s, uint8_t kind);
