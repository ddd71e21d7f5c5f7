/*
 * Turns fuzz input bytes into host choices and test values. smallOrAny, interestingInt and
 * interestingDouble each consume one selector byte and sometimes the bytes after it, taking a
 * value either from fixed tables of edge cases or straight from the input. readHost uses them to
 * fill the host's script and environment answer. It reads its fields in a fixed order that is the
 * input format, so moving any read shifts every later field.
 */
#include "callbacks_input.h"

#include <cstddef>
#include <limits>

#include "src/sfunction/block_ports.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Indexed by the selector byte modulo the entry count, so selectors below 0xD0 reach each entry
// several times; 0x17 (23) wraps to entry 0.
constexpr double kInterestingDoubles[] = {
    0.0,    -0.0,        1.0,         2.0,          3.0,  -1.0,  0.5,    10.0,
    2300,   50000,       9000,        1000,         800,  1e9,   -1e300, 1e300,
    1e-300, 2147483647., 2147483648., -2147483649., kInf, -kInf, kNaN};
constexpr std::size_t kInterestingDoubleCount =
    sizeof(kInterestingDoubles) / sizeof(kInterestingDoubles[0]);

// Phase and positive-sequence voltages in 0.1 V: 50 %, 70 %, 80 %, 90 %, 110 %
// and 113 % of 230.0 V, at and around the fault ride-through thresholds;
// frequencies in mHz around P(f); the reactive modes 4 to 7; a power
// set-point of 100 %; the reference inverter's current limit.
constexpr double kGridValues[16] = {1150,  1610,  1840, 2070, 2530, 2600, 49800,  50200,
                                    51500, 47500, 4.0,  5.0,  6.0,  7.0,  100000, 30000};

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
// Byte offsets and sizes around one and several doubles, plus values where adding 8 reaches or
// passes the int32 maximum.
constexpr int32_t kInterestingInts[] = {0,
                                        -1,
                                        -8,
                                        1,
                                        7,
                                        8,
                                        9,
                                        16,
                                        64,
                                        72,
                                        80,
                                        456,
                                        1024,
                                        -10,
                                        kInt32Min,
                                        kInt32Min + 1,
                                        kInt32Max,
                                        kInt32Max - 7,
                                        kInt32Max - 8,
                                        1 << 30,
                                        -(1 << 30)};
constexpr std::size_t kInterestingIntCount = sizeof(kInterestingInts) / sizeof(kInterestingInts[0]);

constexpr int32_t kDoubleBytes = 8;

}  // namespace

int32_t smallOrAny(FuzzReader& in, int32_t modulo) {
  // Byte 0xFF never yields a small value. With modulo 5, byte 7 gives 2; modulo must be positive.
  const uint8_t b = in.byte();
  return b == 0xFF ? in.i32() : b % modulo;
}

int32_t interestingInt(FuzzReader& in) {
  // There are 22 selectors: 0 to 20 pick a table entry and 21 reads an int32. Byte 43 (43 % 22 =
  // 21) therefore consumes four more bytes.
  const uint8_t b = in.byte() % (kInterestingIntCount + 1);
  return b < kInterestingIntCount ? kInterestingInts[b] : in.i32();
}

double interestingDouble(FuzzReader& in) {
  const uint8_t b = in.byte();
  // 208 selectors hit the main table and 32 hit the grid table, so each grid value is reached by
  // two bytes: 0xE3 gives 0x13 % 16 = 3, which is 2070. The last 16 selectors read eight raw
  // bytes.
  if (b < 0xD0) return kInterestingDoubles[b % kInterestingDoubleCount];
  if (b < 0xF0) return kGridValues[(b - 0xD0) % 16];
  return in.rawDouble();
}

HostChoice readHost(FuzzReader& in, kp::BlockHost& host, const std::string& moduleName) {
  HostChoice choice;
  choice.flags = in.u16();
  choice.more = in.byte();
  const uint16_t flags = choice.flags;
  kp::HostScript& script = host.script;
  script.simulationMode = smallOrAny(in, 5);
  script.codeGenerationMode = smallOrAny(in, 6);
  script.dialogParamCount = smallOrAny(in, 3);
  script.refuseInputPorts = (flags & kFlagRefuseInputs) != 0;
  script.refuseOutputPorts = (flags & kFlagRefuseOutputs) != 0;
  script.refuseDWork = (flags & kFlagRefuseDWork) != 0;
  // The No flags are inverted: a clear bit leaves the service present.
  script.genericServicePresent = (flags & kFlagNoGenericService) == 0;
  script.dworkRegistrationPresent = (flags & kFlagNoDWorkRegistration) == 0;
  script.dataTypeIdPresent = (flags & kFlagNoDataTypeId) == 0;
  script.dataTypeAccessPresent = (flags & kFlagNoDataTypeAccess) == 0;
  script.topLevelKeepsDWork = (flags & kFlagTopLevelKeepsDWork) != 0;
  script.failAllocation = (flags & kFlagFailAllocation) != 0;
  script.modelContextPresent = (flags & kFlagNoModelContext) == 0;
  if (flags & kFlagRefuseSettingsBus) script.refusedBuses.push_back(kSettingsBus);
  if (flags & kFlagRefuseSpecificationBus) script.refusedBuses.push_back(kSpecificationBus);
  script.sfunctionName = (flags & kFlagWrongName) ? "KelvaraInverter_SFunction99" : moduleName;

  const uint8_t nameLength = in.byte();
  // Lengths run from 0 to 23, or 300 for 0xFF; byte 30 gives 6.
  const int32_t length = nameLength == 0xFF ? 300 : nameLength % 24;
  script.modelName.clear();
  for (int32_t i = 0; i < length; ++i) {
    const char c = static_cast<char>(in.byte());
    // Zero bytes become 'm', so the name holds no embedded terminator and keeps its chosen length.
    script.modelName.push_back(c != '\0' ? c : 'm');
  }

  const uint8_t answer = in.byte() & 3;
  host.matlab.answer = answer == 1   ? EnvironmentAnswer::Error
                       : answer == 2 ? EnvironmentAnswer::NoResult
                       : answer == 3 ? EnvironmentAnswer::ErrorWithOutput
                                     : EnvironmentAnswer::Value;
  // The value is read whatever the answer, which keeps the later fields at fixed positions.
  host.matlab.value = interestingDouble(in);
  const uint8_t doubleSize = in.byte();
  // A nonzero byte only selects the interestingInt path; its own value is otherwise discarded.
  script.doubleSize = doubleSize == 0 ? kDoubleBytes : interestingInt(in);
  return choice;
}
