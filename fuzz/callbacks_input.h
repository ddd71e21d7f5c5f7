// How the module-callbacks target reads the host it plays from its input:
// the host's flags and answers (readHost), and the small choices, integers
// and doubles that the bus plans, port calls and steps read.
#pragma once

#include <cstdint>
#include <string>

#include "fuzz_reader.h"
#include "platform/host/block_host.h"

// Host flags (u16): a set bit picks the unusual host.
constexpr uint16_t kFlagRefuseInputs = 1u << 0;
constexpr uint16_t kFlagRefuseOutputs = 1u << 1;
constexpr uint16_t kFlagRefuseDWork = 1u << 2;
constexpr uint16_t kFlagNoGenericService = 1u << 3;
constexpr uint16_t kFlagNoDWorkRegistration = 1u << 4;
constexpr uint16_t kFlagNoDataTypeId = 1u << 5;
constexpr uint16_t kFlagNoDataTypeAccess = 1u << 6;
constexpr uint16_t kFlagTopLevelKeepsDWork = 1u << 7;
constexpr uint16_t kFlagFailAllocation = 1u << 8;  // first simulation
constexpr uint16_t kFlagNoModelContext = 1u << 9;
constexpr uint16_t kFlagRefuseSettingsBus = 1u << 10;
constexpr uint16_t kFlagRefuseSpecificationBus = 1u << 11;
constexpr uint16_t kFlagWrongName = 1u << 12;
constexpr uint16_t kFlagSecondRun = 1u << 13;  // a second simulation of the same block
constexpr uint16_t kFlagFailSecondAllocation = 1u << 14;
constexpr uint16_t kFlagMalformedCalls = 1u << 15;  // straight gateway calls in between

// More flags (u8).
constexpr uint8_t kMoreDefaultTypesAgain = 1u << 0;
constexpr uint8_t kMoreNullSignals = 1u << 1;  // the host hands no signal for some ports
constexpr uint8_t kMoreSecondBlock = 1u << 2;  // another block of the module tries to start

struct HostChoice {
  uint16_t flags = 0;
  uint8_t more = 0;
};

// Reads the host from the start of the input into host.script and
// host.matlab (the bus types are defined after it, from the bus plans):
//   u16  host flags (kFlag*); u8 more flags (kMore*)
//   u8   simulation mode, u8 code-generation mode, u8 dialog parameter count
//        (each: 0xFF takes the next 4 bytes as an int32, else a small value)
//   u8   model name length (0xFF: 300 characters), then the name's bytes
//   u8   answer of "rtwenvironmentmode" (low 2 bits: 0 value, 1 error,
//        2 no result, 3 error after assigning the value), then the value
//        (interestingDouble)
//   u8   size the host reports for "double" (0: 8, else interestingInt)
// `moduleName` is the S-function name the host expects, unless the wrong
// name is chosen.
HostChoice readHost(FuzzReader& in, kp::BlockHost& host, const std::string& moduleName);

// A small value below `modulo`, or (selector 0xFF) the next 4 bytes as any
// int32.
int32_t smallOrAny(FuzzReader& in, int32_t modulo);

// One byte: an entry of a table of byte offsets, sizes and the int32 edges,
// or (the byte just past the table) the next 4 bytes as any int32.
int32_t interestingInt(FuzzReader& in);

// One byte: below 0xD0 an entry of a table of interesting doubles (commands,
// the reference inverter's values, the edges of the 32-bit conversions, NaN
// and the infinities); 0xD0 to 0xEF an entry of a table of grid values
// (voltages around the fault ride-through thresholds, frequencies around
// P(f)) and modes; 0xF0 and up the next 8 bytes as a raw double.
double interestingDouble(FuzzReader& in);
