/*
 * Drives the block's port data-type callbacks from fuzz input. settlePortTypes confirms each typed
 * port with its own type and asks for the block's defaults when any port is still dynamic.
 * extraPortTypeCalls then sends further calls with ports and types that may lie outside what the
 * host holds.
 */
#include "port_types.h"

#include <algorithm>
#include <cstdint>

#include "src/sfunction/block_ports.h"

namespace {

// The port indices of the input, -2 to 17, span the host's room of 16 ports.
static_assert(kp::kMaxPorts == 16, "the input's port indices (-2 to 17) span the host's ports");

int32_t portIndex(FuzzReader& in) {
  const uint8_t b = in.byte();
  // Byte 0xFF takes the next four bytes as any index; other bytes fold to -2..17, e.g. 21 % 20 - 2
  // = -1.
  return b == 0xFF ? in.i32() : b % 20 - 2;
}

int32_t proposedType(FuzzReader& in, uint8_t selector, kp::BlockHost& host, bool output,
                     int32_t port) {
  const SimStruct* s = host.block();
  switch (selector % 8) {
    case 0:  // the port's declared type, as the host confirms it
      // Beyond the host's 16 ports there is no declared type to read, so double is proposed
      // instead.
      if (port < 0 || port >= kp::kMaxPorts) return kp::kTypeDouble;
      return output ? s->outputs[port].dataType : s->inputs[port].dataType;
    case 1:
      return kp::kTypeDouble;
    case 2:
      return kp::kTypeDynamic;
    case 3:
      return host.registeredBusType(kSettingsBus);
    case 4:
      return host.registeredBusType(kSpecificationBus);
    case 5:
      return kp::kTypeInvalid;
    case 6:
      return kp::BlockHost::kFirstBusTypeId + 2;  // no bus of the host
    default:
      return in.i32();
  }
}

}  // namespace

void settlePortTypes(kp::ModuleCallbacks& block, SimStruct* s) {
  bool dynamicLeft = false;
  // Only the first kMaxPorts ports are read, however many the block declares.
  for (int32_t p = 0; p < std::min(s->numInputPorts, kp::kMaxPorts); ++p) {
    if (s->inputs[p].dataType == kp::kTypeDynamic)
      dynamicLeft = true;
    else
      block.setInputPortDataType(s, p, s->inputs[p].dataType);
  }
  for (int32_t p = 0; p < std::min(s->numOutputPorts, kp::kMaxPorts); ++p) {
    if (s->outputs[p].dataType == kp::kTypeDynamic)
      dynamicLeft = true;
    else
      block.setOutputPortDataType(s, p, s->outputs[p].dataType);
  }
  // The defaults are requested once, after every typed port has been confirmed.
  if (dynamicLeft) block.setDefaultPortDataTypes(s);
}

void extraPortTypeCalls(FuzzReader& in, kp::BlockHost& host, kp::ModuleCallbacks& block) {
  SimStruct* s = host.block();
  // The low three bits allow 0 to 7 extra calls.
  const int32_t calls = in.byte() & 7;
  for (int32_t i = 0; i < calls; ++i) {
    const uint8_t selector = in.byte();
    const bool output = (selector & 1) != 0;
    const int32_t port = portIndex(in);
    const int32_t type = proposedType(in, static_cast<uint8_t>(selector >> 1), host, output, port);
    if (output)
      block.setOutputPortDataType(s, port, type);
    else
      block.setInputPortDataType(s, port, type);
  }
}
