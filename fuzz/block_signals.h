// The signal buffers the module-callbacks target's host hands the block for
// one simulation, exactly sized, so that a read outside a port's signal shows
// as a heap overflow; and the block's inputs and outputs read through them as
// the block sees them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bus_plan.h"
#include "platform/simstruct.h"
#include "src/sfunction/block_ports.h"

// Positions of the input values a step can change (BlockSignals::set): the
// settings elements (port 0), the specification elements (port 7), then the
// doubles of ports 1 to 6 element by element.
constexpr int32_t kFirstSpecificationPosition = kSettingsElementCount;
constexpr int32_t kFirstDoublePosition = kSettingsElementCount + kSpecificationElementCount;
constexpr int32_t kSignalPositions = kFirstDoublePosition + kDoubleInputElementCount;

// The ports the host hands no signal, one bit per port in a u16 of the input:
// bits 0-7 the inputs, 8-12 the outputs. The bits are what the committed
// seeds mean; another port count needs a new decision on them.
constexpr int32_t kFirstOutputPortBit = kInputPortCount;
constexpr uint16_t kAllPortBits = (1u << (kInputPortCount + kOutputPortCount)) - 1;
static_assert(kInputPortCount == 8 && kOutputPortCount == 5,
              "the mask of ports without signal is documented as bits 0-7 inputs, 8-12 outputs");

struct BlockSignals {
  std::unique_ptr<unsigned char[]> input[kInputPortCount];
  int32_t inputBytes[kInputPortCount] = {};
  std::vector<int32_t> busOffsets[kInputPortCount];  // of a bus port
  std::unique_ptr<double[]> output[kOutputPortCount];
  uint16_t nullPorts = 0;  // bits 0-7 inputs, 8-12 outputs handed no signal

  // Lays the buffers out as the host lays them out when the block is started:
  // by each port's data type and width (a port the host retyped to double
  // gets 8 bytes per element, a bus port the bytes the host keeps of its bus,
  // `plans` with the registered types `planTypes`), and fills them with the
  // reference inverter in nominal operation. False for a port of any other
  // type: it has no signal layout, and the host does not start the block.
  bool attach(SimStruct* s, const BusPlan* plans[2], const int32_t planTypes[2]);

  // The host hands no signal for the ports of `mask` (bits 0-7 inputs, 8-12
  // outputs).
  void handNoSignal(SimStruct* s, uint16_t mask);

  // Sets the value at `position` (0 to kSignalPositions - 1). A position the
  // port's layout does not have is skipped.
  void set(int32_t position, double value);

  // The two buses' elements as the block reads them through the layout it
  // started with (an element at a shared offset reads what was set last; one
  // outside the signal reads 0).
  void readBuses(double* settings, double* specification) const;

  // Element 0 of double input port p, NaN where the port has no such element.
  double firstDouble(int32_t p) const;

  void readOutputs(double* out) const;
};
