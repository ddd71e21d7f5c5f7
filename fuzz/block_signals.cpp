/*
 * Lays out one exactly sized buffer per port of a SimStruct, points its signals at them, then
 * writes and reads the block's values through them. attach must run first: it sizes each input by
 * data type and width, takes bus offsets from the matching plan and loads the reference inverter's
 * run inputs through set. set and readBuses share one position numbering and check every access
 * against inputBytes, so they skip whatever a layout cannot hold.
 */
#include "block_signals.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "harness/reference_inverter.h"

namespace {

constexpr int32_t kMaxWidth = 16;  // of a double port the host gives a signal
// Compile-time check that no declared double port is wider than kMaxWidth, so attach accepts every
// double port with its declared width.
static_assert(
    [] {
      for (const int32_t width : kDoubleInputWidths) {
        if (width > kMaxWidth) return false;
      }
      return true;
    }(),
    "every double input port as declared gets its signal");
constexpr int32_t kDoubleBytes = 8;

}  // namespace

bool BlockSignals::attach(SimStruct* s, const BusPlan* plans[2], const int32_t planTypes[2]) {
  for (int32_t p = 0; p < kInputPortCount; ++p) {
    const kp::InputPort& port = s->inputs[p];
    int32_t bytes = 0;
    // A double port gets 8 bytes per element, so a width of 3 gives 24 bytes. A width-1 port of
    // either registered bus type takes the plan's storage instead, which may be 0.
    if (port.dataType == kp::kTypeDouble && port.width >= 1 && port.width <= kMaxWidth) {
      bytes = kDoubleBytes * port.width;
    } else if (port.width == 1 && port.dataType != kp::kTypeInvalid &&
               (port.dataType == planTypes[0] || port.dataType == planTypes[1])) {
      // When both plan types are equal, plan 0 is taken.
      const BusPlan* plan = plans[port.dataType == planTypes[0] ? 0 : 1];
      bytes = plan->storage;
      busOffsets[p] = plan->layout.offsets;
    } else {
      return false;
    }
    inputBytes[p] = bytes;
    // The buffer is zero-initialised, so bytes that no set call reaches read as 0.
    input[p].reset(new unsigned char[static_cast<std::size_t>(bytes)]());
    s->inputs[p].signal = input[p].get();
  }
  for (int32_t p = 0; p < kOutputPortCount; ++p) {
    const kp::OutputPort& port = s->outputs[p];
    if (port.dataType != kp::kTypeDouble || port.width < 1 || port.width > kMaxWidth) {
      return false;
    }
    output[p].reset(new double[static_cast<std::size_t>(port.width)]());
    s->outputs[p].signal = output[p].get();
  }
  // Settings, then specification, then the double ports, in the same order that set numbers
  // positions, so each reference value lands where the block reads it.
  const kp::StepInputs reference = reference_inverter::runInputs();
  for (int32_t e = 0; e < kSettingsElementCount; ++e) set(e, reference.settings[e]);
  for (int32_t e = 0; e < kSpecificationElementCount; ++e) {
    set(kFirstSpecificationPosition + e, reference.specification[e]);
  }
  int32_t position = kFirstDoublePosition;
  for (int32_t i = 0; i < kDoubleInputPortCount; ++i) {
    const double* values = reference.doublePort(kFirstDoubleInputPort + i);
    for (int32_t e = 0; e < kDoubleInputWidths[i]; ++e) set(position++, values[e]);
  }
  return true;
}

void BlockSignals::handNoSignal(SimStruct* s, uint16_t mask) {
  // Bits above 12 are dropped. The buffers stay owned here, so set and the reads still reach them.
  nullPorts = mask & kAllPortBits;
  for (int32_t p = 0; p < kInputPortCount; ++p) {
    if (nullPorts & (1u << p)) s->inputs[p].signal = nullptr;
  }
  for (int32_t p = 0; p < kOutputPortCount; ++p) {
    if (nullPorts & (1u << (kFirstOutputPortBit + p))) s->outputs[p].signal = nullptr;
  }
}

void BlockSignals::set(int32_t position, double value) {
  int32_t port = 0;
  int64_t offset = 0;
  if (position < kFirstDoublePosition) {
    port = position < kFirstSpecificationPosition ? kSettingsPort : kSpecificationPort;
    const int32_t element = port == kSettingsPort ? position : position - kSettingsElementCount;
    if (element >= static_cast<int32_t>(busOffsets[port].size())) return;
    offset = busOffsets[port][static_cast<std::size_t>(element)];
  } else {
    int32_t index = position - kFirstDoublePosition;
    port = kFirstDoubleInputPort;
    // Walks the widths to find the port. The last double port keeps any leftover index, and the
    // bounds check below rejects it when it lies past that port's width. For example,
    // kFirstDoublePosition + kDoubleInputWidths[0] becomes index 0 of the second double port.
    while (port < kFirstDoubleInputPort + kDoubleInputPortCount - 1 &&
           index >= kDoubleInputWidths[port - kFirstDoubleInputPort]) {
      index -= kDoubleInputWidths[port - kFirstDoubleInputPort];
      ++port;
    }
    if (!busOffsets[port].empty()) return;  // retyped to a bus
    offset = int64_t{index} * kDoubleBytes;
  }
  // Skips negative offsets and any offset whose 8 bytes pass the buffer's end, which includes
  // every offset into a zero-byte bus.
  if (offset < 0 || offset + kDoubleBytes > inputBytes[port]) return;
  std::memcpy(input[port].get() + offset, &value, sizeof value);
}

void BlockSignals::readBuses(double* settings, double* specification) const {
  for (int32_t e = 0; e < kFirstDoublePosition; ++e) {
    const int32_t port = e < kFirstSpecificationPosition ? kSettingsPort : kSpecificationPort;
    const int32_t element = port == kSettingsPort ? e : e - kSettingsElementCount;
    double& to = port == kSettingsPort ? settings[element] : specification[element];
    to = 0.0;
    // An element past the layout, or one whose offset lies outside the buffer, stays 0.
    if (element >= static_cast<int32_t>(busOffsets[port].size())) continue;
    const int64_t offset = busOffsets[port][static_cast<std::size_t>(element)];
    if (offset < 0 || offset + kDoubleBytes > inputBytes[port]) continue;
    std::memcpy(&to, input[port].get() + offset, sizeof to);
  }
}

double BlockSignals::firstDouble(int32_t p) const {
  double v = std::numeric_limits<double>::quiet_NaN();
  if (busOffsets[p].empty() && inputBytes[p] >= kDoubleBytes) {
    std::memcpy(&v, input[p].get(), sizeof v);
  }
  return v;
}

void BlockSignals::readOutputs(double* out) const {
  // Reads the buffers even for outputs that handNoSignal nulled; attach gives each of them at
  // least one element.
  for (int32_t p = 0; p < kOutputPortCount; ++p) out[p] = output[p][0];
}
