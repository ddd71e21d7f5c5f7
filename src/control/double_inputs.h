// The step function's six double inputs (the block's input ports 1 to 6) and
// their widths: the one definition of the widths, which the block declares for
// its ports (sfunction/block_ports.h) and the hosts size their signals by.
// The step function reads each input only through readInput, so a width
// change that leaves an element it reads outside its input does not compile.
#pragma once

#include <cstdint>

// The double inputs in port order.
enum class DoubleInput : int32_t {
  PowerSetpoint,            // 0.001 % of rated active power
  PhaseVoltages,            // 0.1 V, one per phase
  GridFrequency,            // mHz
  PositiveSequenceVoltage,  // 0.1 V: magnitude, voltage of the fault-current calculation, unused
  NegativeSequenceVoltage,  // 0.1 V: magnitude, the two components of the unbalanced injection
  ActivePower,              // W
};
constexpr int32_t kDoubleInputCount = 6;
static_assert(static_cast<int32_t>(DoubleInput::ActivePower) == kDoubleInputCount - 1,
              "one width per double input");

// Doubles of each input, in DoubleInput's order.
constexpr int32_t kDoubleInputWidths[kDoubleInputCount] = {1, 3, 1, 3, 3, 1};

constexpr int32_t doubleInputWidth(DoubleInput input) {
  return kDoubleInputWidths[static_cast<int32_t>(input)];
}

// True when element `Element` lies inside input `Input`'s width.
template <DoubleInput Input, int32_t Element>
concept ElementOf = Element >= 0 && Element < doubleInputWidth(Input);

// Element `Element` of input `Input`, whose signal holds doubleInputWidth(Input)
// doubles; an element outside that width does not compile.
template <DoubleInput Input, int32_t Element>
requires ElementOf<Input, Element>
constexpr double readInput(const double* signal) {
  return signal[Element];
}
