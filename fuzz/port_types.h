// Port data types in the module-callbacks target: as the stand-in host
// settles them, and extra data-type calls with any port index and type.
#pragma once

#include "fuzz_reader.h"
#include "platform/host/block_host.h"
#include "platform/host/loaded_module.h"

// Every typed port confirmed with its type, the block's defaults when a port
// is left dynamic.
void settlePortTypes(kp::ModuleCallbacks& block, SimStruct* s);

// Count byte (low 3 bits); per call a selector byte (bit 0 an output port,
// bits 1-3 the proposed type), a port index (below 0xFF: -2 to 17, spanning
// the room of 16 ports; 0xFF: the next 4 bytes) and, for selector type 7, the
// type as any int32.
void extraPortTypeCalls(FuzzReader& in, kp::BlockHost& host, kp::ModuleCallbacks& block);
