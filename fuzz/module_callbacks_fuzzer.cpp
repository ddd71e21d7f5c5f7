// Drives a loaded block module through its gateway, the way the stand-in host
// does, with every host value the callbacks read taken from the fuzz bytes:
// simulation and code-generation modes, root model name, dialog parameter
// count, refused port and DWork counts, missing host services, the answer of
// "rtwenvironmentmode", allocation failure, the bus layouts (element offsets,
// bus sizes, the size of "double") that the data-type access reports, bad
// ones included, ports retyped by the host, signals the host does not hand, a
// second block of the same module, and malformed gateway calls. The module
// must never crash, leak or trip a sanitizer, and the outputs of every step
// must keep the model's rules (output_properties.h).
//
// The host is the strict stand-in: it calls the callbacks only in the order
// of a simulation, stops at an error status (only mdlTerminate follows), and
// aborts on a host error (an index outside the declared counts, a malformed
// service call, a data-type query for an unknown type, a DWork width left
// dynamic), which libFuzzer reports as a crash. Malformed gateway calls are
// made straight to the gateway and must change nothing.
//
// The host gives each bus input a signal of exactly the size it reports for
// the bus type (at most kMaxBusBytes bytes are kept, see planBus), so a read
// outside the reported layout shows as a heap overflow.
//
// Input layout (bytes past the end read as 0, which is the ordinary choice):
//   u16  host flags, little-endian (kFlag* below); u8 more flags (kMore* below)
//   u8   simulation mode, u8 code-generation mode, u8 dialog parameter count
//        (each: 0xFF takes the next 4 bytes as an int32, else a small value)
//   u8   model name length (0xFF: 300 characters), then the name's bytes
//   u8   answer of "rtwenvironmentmode" (low 2 bits: 0 value, 1 error,
//        2 no result, 3 error after assigning the value), then the value
//        (see Reader::value)
//   u8   size the host reports for "double" (0: 8)
//   bus plan of QOR_UserSettings, then of InverterSpecification (planBus)
//   then per simulation (a second one with kFlagSecondRun):
//     malformed gateway calls before mdlInitializeSizes (kFlagMalformedCalls,
//     malformedCalls)
//     u8   number of extra port data-type calls (low 3 bits); per call a
//          selector byte and a port index
//     u16  ports without signal (kMoreNullSignals): bits 0-7 inputs, 8-12 outputs
//     steps (runSteps)
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library_state.h"
#include "output_properties.h"
#include "platform/gateway.h"
#include "platform/host/block_host.h"
#include "platform/host/host_runtime.h"
#include "platform/host/loaded_module.h"
#include "platform/host/simulation.h"
#include "platform/host/step_inputs.h"
#include "platform/mx.h"
#include "platform/simstruct.h"

#ifndef KELVARA_FUZZ_MODULE
#error "KELVARA_FUZZ_MODULE must give the path of the module to load"
#endif

namespace {

// Host flags: a set bit picks the unusual host.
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

constexpr uint8_t kMoreDefaultTypesAgain = 1u << 0;
constexpr uint8_t kMoreNullSignals = 1u << 1;  // the host hands no signal for some ports
constexpr uint8_t kMoreSecondBlock = 1u << 2;  // another block of the module tries to start

constexpr int32_t kMaxBusBytes = 512;
constexpr int32_t kInputPorts = 8;
constexpr int32_t kOutputPorts = 5;
constexpr int32_t kMaxWidth = 16;  // of a double port the host gives a signal
constexpr int32_t kDoubleBytes = 8;
constexpr int32_t kMaxSteps = 4;
constexpr int32_t kSettingsElements = 9;
constexpr int32_t kSpecificationElements = 10;
constexpr int32_t kDoubleInputWidths[6] = {1, 3, 1, 3, 3, 1};  // input ports 1 to 6
constexpr int32_t kDoubleInputCount = 12;
constexpr int32_t kPositions = kSettingsElements + kSpecificationElements + kDoubleInputCount;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInterestingDoubles[] = {
    0.0,    -0.0,        1.0,         2.0,          3.0,  -1.0,  0.5,    10.0,
    2300,   50000,       9000,        1000,         800,  1e9,   -1e300, 1e300,
    1e-300, 2147483647., 2147483648., -2147483649., kInf, -kInf, kNaN};
constexpr std::size_t kInterestingDoubleCount =
    sizeof(kInterestingDoubles) / sizeof(kInterestingDoubles[0]);

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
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

// The reference inverter in nominal operation (bus elements in order).
constexpr double kReferenceSettings[kSettingsElements] = {1, 0, 1000, 0, 0, 10, 2000, 200000, 100};
constexpr double kReferenceSpecification[kSpecificationElements] = {9000, 50000, 30000, 0,     1000,
                                                                    800,  0,     2300,  50000, 0};
constexpr double kReferenceDoubles[kDoubleInputCount] = {100000, 2300, 2300, 2300, 50000, 2300,
                                                         2300,   0,    0,    0,    0,     9000};

class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int32_t int32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  uint16_t uint16() {
    const uint16_t low = byte();
    return static_cast<uint16_t>(low | (static_cast<uint16_t>(byte()) << 8));
  }
  // A small value below `modulo`, or (selector 0xFF) any int32.
  int32_t smallOrAny(int32_t modulo) {
    const uint8_t b = byte();
    return b == 0xFF ? int32() : b % modulo;
  }
  int32_t interestingInt() {
    const uint8_t b = byte() % (kInterestingIntCount + 1);
    return b < kInterestingIntCount ? kInterestingInts[b] : int32();
  }
  // One byte: an entry of the table of interesting doubles, or (0xF0 and up)
  // the next 8 bytes as a raw double.
  double value() {
    const uint8_t b = byte();
    if (b < 0xF0) return kInterestingDoubles[b % kInterestingDoubleCount];
    uint8_t raw[8];
    for (uint8_t& r : raw) r = byte();
    double d;
    std::memcpy(&d, raw, sizeof d);
    return d;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

const kp::LoadedModule* gModule = nullptr;
std::string gModuleName;

// A bus as the host defines it, and the bytes of its signal the host keeps.
struct BusPlan {
  kp::BusLayout layout;
  int32_t storage = 0;  // bytes of the signal buffer
};

// Plan byte: bit 0 another element count (next byte % 13), bit 1 base and
// stride (next bytes: int8 base, stride % 25) instead of 0 and 8, bit 2 up to
// four elements get an interesting offset, bit 3 the size moves by an int8,
// bit 4 the size becomes an interesting value. Otherwise the bus is packed.
BusPlan planBus(Reader& in, const char* name, int32_t elements) {
  const uint8_t mode = in.byte();
  int32_t count = elements;
  if (mode & 1) count = in.byte() % 13;
  int64_t base = 0;
  int64_t stride = kDoubleBytes;
  if (mode & 2) {
    base = static_cast<int8_t>(in.byte());
    stride = in.byte() % 25;
  }
  std::vector<int64_t> offsets(static_cast<std::size_t>(count));
  for (int32_t e = 0; e < count; ++e) offsets[static_cast<std::size_t>(e)] = base + e * stride;
  if (mode & 4) {
    const int32_t changes = in.byte() % 4 + 1;
    for (int32_t i = 0; i < changes && count > 0; ++i) {
      const std::size_t element = in.byte() % static_cast<std::size_t>(count);
      offsets[element] = in.interestingInt();
    }
  }
  int64_t size = 0;  // the end of the last element
  for (int64_t offset : offsets) size = std::max(size, offset + kDoubleBytes);
  if (mode & 8) size += static_cast<int8_t>(in.byte());
  if (mode & 16) size = in.interestingInt();
  size = std::clamp<int64_t>(size, kInt32Min, kInt32Max);

  BusPlan plan;
  plan.layout.name = name;
  plan.layout.size = static_cast<int32_t>(size);
  plan.storage = static_cast<int32_t>(std::clamp<int64_t>(size, 0, kMaxBusBytes));
  for (int64_t offset : offsets) {
    // The host keeps only the first kMaxBusBytes of a larger bus, so it moves
    // an element that would lie beyond them, yet within the bus, to the last
    // double it keeps.
    if (offset >= 0 && offset + kDoubleBytes > plan.storage && offset + kDoubleBytes <= size) {
      offset = plan.storage - kDoubleBytes;
    }
    plan.layout.offsets.push_back(static_cast<int32_t>(offset));
  }
  return plan;
}

// Exactly sized signal buffers of one simulation, laid out as the host lays
// them out: by each port's data type and width when the block is started (a
// port the host retyped to double gets 8 bytes per element, a bus port the
// bytes the host keeps of its bus). A port of any other type has no signal
// layout, and the host does not start the block.
struct Signals {
  std::unique_ptr<unsigned char[]> input[kInputPorts];
  int32_t inputBytes[kInputPorts] = {};
  std::vector<int32_t> busOffsets[kInputPorts];  // of a bus port
  std::unique_ptr<double[]> output[kOutputPorts];
  uint16_t nullPorts = 0;  // bits 0-7 inputs, 8-12 outputs handed no signal

  bool attach(SimStruct* s, const BusPlan* plans[2], int32_t planTypes[2]) {
    for (int32_t p = 0; p < kInputPorts; ++p) {
      const kp::InputPort& port = s->inputs[p];
      int32_t bytes = 0;
      if (port.dataType == kp::kTypeDouble && port.width >= 1 && port.width <= kMaxWidth) {
        bytes = kDoubleBytes * port.width;
      } else if (port.width == 1 && port.dataType != kp::kTypeInvalid &&
                 (port.dataType == planTypes[0] || port.dataType == planTypes[1])) {
        const BusPlan* plan = plans[port.dataType == planTypes[0] ? 0 : 1];
        bytes = plan->storage;
        busOffsets[p] = plan->layout.offsets;
      } else {
        return false;
      }
      inputBytes[p] = bytes;
      input[p].reset(new unsigned char[static_cast<std::size_t>(bytes)]());
      s->inputs[p].signal = input[p].get();
    }
    for (int32_t p = 0; p < kOutputPorts; ++p) {
      const kp::OutputPort& port = s->outputs[p];
      if (port.dataType != kp::kTypeDouble || port.width < 1 || port.width > kMaxWidth) {
        return false;
      }
      output[p].reset(new double[static_cast<std::size_t>(port.width)]());
      s->outputs[p].signal = output[p].get();
    }
    for (int32_t e = 0; e < kSettingsElements; ++e) set(e, kReferenceSettings[e]);
    for (int32_t e = 0; e < kSpecificationElements; ++e) {
      set(kSettingsElements + e, kReferenceSpecification[e]);
    }
    for (int32_t i = 0; i < kDoubleInputCount; ++i) {
      set(kSettingsElements + kSpecificationElements + i, kReferenceDoubles[i]);
    }
    return true;
  }

  // The host hands no signal for the ports of `mask`.
  void handNoSignal(SimStruct* s, uint16_t mask) {
    nullPorts = mask & 0x1FFF;
    for (int32_t p = 0; p < kInputPorts; ++p) {
      if (nullPorts & (1u << p)) s->inputs[p].signal = nullptr;
    }
    for (int32_t p = 0; p < kOutputPorts; ++p) {
      if (nullPorts & (1u << (kInputPorts + p))) s->outputs[p].signal = nullptr;
    }
  }

  // Position: 0-8 settings elements (port 0), 9-18 specification elements
  // (port 7), 19-30 the doubles of ports 1 to 6 in order. A position the
  // port's layout does not have is skipped.
  void set(int32_t position, double value) {
    int32_t port = 0;
    int64_t offset = 0;
    if (position < kSettingsElements + kSpecificationElements) {
      port = position < kSettingsElements ? 0 : 7;
      const int32_t element = port == 0 ? position : position - kSettingsElements;
      if (element >= static_cast<int32_t>(busOffsets[port].size())) return;
      offset = busOffsets[port][static_cast<std::size_t>(element)];
    } else {
      int32_t index = position - kSettingsElements - kSpecificationElements;
      port = 1;
      while (port < 6 && index >= kDoubleInputWidths[port - 1]) {
        index -= kDoubleInputWidths[port - 1];
        ++port;
      }
      if (!busOffsets[port].empty()) return;  // retyped to a bus
      offset = int64_t{index} * kDoubleBytes;
    }
    if (offset < 0 || offset + kDoubleBytes > inputBytes[port]) return;
    std::memcpy(input[port].get() + offset, &value, sizeof value);
  }

  // The two buses' elements as the block reads them through the layout it
  // started with (an element at a shared offset reads what was set last).
  void readBuses(double* settings, double* specification) const {
    for (int32_t e = 0; e < kSettingsElements + kSpecificationElements; ++e) {
      const int32_t port = e < kSettingsElements ? 0 : 7;
      const int32_t element = port == 0 ? e : e - kSettingsElements;
      double& to = port == 0 ? settings[element] : specification[element];
      to = 0.0;
      if (element >= static_cast<int32_t>(busOffsets[port].size())) continue;
      const int64_t offset = busOffsets[port][static_cast<std::size_t>(element)];
      if (offset < 0 || offset + kDoubleBytes > inputBytes[port]) continue;
      std::memcpy(&to, input[port].get() + offset, sizeof to);
    }
  }

  // Element 0 of double input port p, NaN where the port has no such element.
  double firstDouble(int32_t p) const {
    double v = std::numeric_limits<double>::quiet_NaN();
    if (busOffsets[p].empty() && inputBytes[p] >= kDoubleBytes) {
      std::memcpy(&v, input[p].get(), sizeof v);
    }
    return v;
  }

  void readOutputs(double* out) const {
    for (int32_t p = 0; p < kOutputPorts; ++p) out[p] = output[p][0];
  }
};

// A straight gateway call of method `method` for the block, with a malformed
// task identifier (missing, NaN, not an integer, too large, a text): the
// gateway calls mdlOutputs with task 0.
void outputsWithMalformedTask(Reader& in, SimStruct* s) {
  const kp::HostRuntime* runtime = s->runtime;
  mxArray* method = kp::createScalar(static_cast<double>(kp::GatewayMethod::Outputs), runtime);
  mxArray* handle = kp::createHandle(s, runtime);
  const uint8_t kind = in.byte() % 5;
  mxArray* task = kind == 0   ? nullptr
                  : kind == 1 ? kp::createScalar(kNaN, runtime)
                  : kind == 2 ? kp::createScalar(0.5, runtime)
                  : kind == 3 ? kp::createScalar(1e12, runtime)
                              : kp::createText("1", runtime);
  const mxArray* prhs[3] = {method, handle, task};
  gModule->gateway()(0, nullptr, task != nullptr ? 3 : 2, prhs);
  for (mxArray* array : {method, handle, task}) kp::destroyArray(array);
}

// Step byte: number of outputs calls (% (kMaxSteps + 1)); per call a command
// byte (low 2 bits: reset, run, configure, keep), a task byte (0xFF: int32,
// 0xFE: a straight gateway call with a malformed task), a change byte (low 3
// bits: number of changes), per change a position byte and a value. The host
// stops at an error status. Every step of a served block must keep the
// model's rules (output_properties.h); the module starts every input from its
// load state (no reset yet, the constructors' parameters), as the checker does.
void runSteps(Reader& in, kp::ModuleCallbacks& block, SimStruct* s, Signals& signals,
              OutputChecker& checker) {
  const int32_t steps = in.byte() % (kMaxSteps + 1);
  for (int32_t i = 0; i < steps && s->errorStatus == nullptr; ++i) {
    const uint8_t command = in.byte() & 3;
    if (command < 3) signals.set(0, static_cast<double>(command));
    const uint8_t task = in.byte();
    const bool malformedTask = task == 0xFE;
    const int taskId = task == 0xFF ? in.int32() : task & 1;
    const int32_t changes = in.byte() & 7;
    for (int32_t c = 0; c < changes; ++c) {
      const int32_t position = in.byte() % kPositions;
      signals.set(position, in.value());
    }
    double settings[kSettingsElements];
    double specification[kSpecificationElements];
    signals.readBuses(settings, specification);
    double before[kOutputPorts];
    signals.readOutputs(before);
    if (malformedTask) {
      outputsWithMalformedTask(in, s);
    } else {
      block.outputs(s, taskId);
    }
    if (signals.nullPorts != 0) {
      // Some port had no signal: the step stops with an error status naming one.
      if (s->errorStatus == nullptr || std::strstr(s->errorStatus, "has no signal") == nullptr) {
        __builtin_trap();
      }
      return;
    }
    if (s->errorStatus != nullptr || s->userData == nullptr) continue;
    double after[kOutputPorts];
    signals.readOutputs(after);
    const StepSignals inputs{settings, specification, signals.firstDouble(4),
                             signals.firstDouble(5)};
    const Property broken = checker.check(inputs, before, after);
    if (broken != Property::None) {
      std::fprintf(stderr,
                   "step output check: %s\n  command %.17g\n  outputs before %.17g %.17g "
                   "%.17g %.17g %.17g\n  outputs after  %.17g %.17g %.17g %.17g %.17g\n",
                   propertyName(broken), settings[0], before[0], before[1], before[2], before[3],
                   before[4], after[0], after[1], after[2], after[3], after[4]);
      trapOnProperty(broken);
    }
  }
}

// What any callback would change: its phase, declarations, table and error status.
bool unchanged(const SimStruct& before, const SimStruct& after) {
  bool same = before.phase == after.phase && before.errorStatus == after.errorStatus &&
              before.userData == after.userData &&
              before.numDialogParamsExpected == after.numDialogParamsExpected &&
              before.numInputPorts == after.numInputPorts && before.numDWork == after.numDWork &&
              before.flagWord == after.flagWord && before.options == after.options &&
              before.sampleTime[0] == after.sampleTime[0];
  for (int32_t p = 0; p < kp::kMaxPorts; ++p) {
    same = same && before.inputs[p].dataType == after.inputs[p].dataType &&
           before.outputs[p].dataType == after.outputs[p].dataType;
  }
  for (int32_t i = 0; i < kp::kMaxDWork; ++i)
    same = same && before.dwork[i].width == after.dwork[i].width;
  return same;
}

// Straight gateway calls the gateway must refuse without a trace: selector
// byte (low 3 bits the kind), and per kind the bytes it reads. No callback
// runs: the per-block structure is unchanged and no array is left behind.
void malformedCalls(Reader& in, SimStruct* s) {
  const kp::MexGatewayFn gateway = gModule->gateway();
  const kp::HostRuntime* runtime = s->runtime;
  const int32_t calls = in.byte() & 3;
  for (int32_t i = 0; i < calls; ++i) {
    const SimStruct before = *s;
    const int64_t arrays = kp::liveArrayCount();
    const uint8_t selector = in.byte();
    // A block callback's method code, 1 to 9.
    const double callback = static_cast<double>(in.byte() % 9 + 1);
    mxArray* method = kp::createScalar(callback, runtime);
    mxArray* handle = kp::createHandle(s, runtime);
    mxArray* other = nullptr;
    switch (selector & 7) {
      case 0: {  // no arguments, or a negative count
        const mxArray* prhs[1] = {method};
        gateway(0, nullptr, (selector & 8) ? -1 : 0, prhs);
        break;
      }
      case 1:  // no argument list
        gateway(0, nullptr, 2, nullptr);
        break;
      case 2: {  // a null method entry
        const mxArray* prhs[2] = {nullptr, handle};
        gateway(0, nullptr, 2, prhs);
        break;
      }
      case 3: {  // a method code that is no integer, or out of range
        other = kp::createScalar((selector & 8) ? in.value() : in.interestingInt(), runtime);
        const double code = mxGetScalar(other);
        if (code >= 0.0 && code <= 9.0 && code == std::trunc(code)) break;  // a valid method
        const mxArray* prhs[2] = {other, handle};
        gateway(0, nullptr, 2, prhs);
        break;
      }
      case 4: {  // a method that is no number array
        other = (selector & 8) ? kp::createText("\x01", runtime) : kp::createHandle(s, runtime);
        const mxArray* prhs[2] = {other, handle};
        gateway(0, nullptr, 2, prhs);
        break;
      }
      case 5: {  // a callback without a handle: missing, null, or a number
        other = kp::createScalar(0.0, runtime);
        const mxArray* prhs[2] = {method, (selector & 8) ? nullptr : other};
        gateway(0, nullptr, (selector & 16) ? 1 : 2, prhs);
        break;
      }
      case 6: {  // port data types without two integer arguments
        mxArray* port = kp::createScalar((selector & 8) ? kNaN : 7.0, runtime);
        other = kp::createScalar((selector & 8) ? 0.0 : 2147483648.0, runtime);
        mxArray* type =
            kp::createScalar(static_cast<double>(kp::GatewayMethod::SetInputPortDataType), runtime);
        const mxArray* prhs[4] = {type, handle, port, other};
        gateway(0, nullptr, (selector & 16) ? 3 : 4, prhs);
        kp::destroyArray(port);
        kp::destroyArray(type);
        break;
      }
      default: {  // the name query with or without a place for its answer
        other = kp::createScalar(0.0, runtime);
        const mxArray* prhs[1] = {other};
        mxArray* plhs[1] = {nullptr};
        const int nlhs = selector & 8 ? 1 : 0;
        gateway(nlhs, (selector & 16) ? plhs : nullptr, 1, prhs);
        if (plhs[0] != nullptr) {
          const char* name = kp::textOf(plhs[0]);
          if (name == nullptr || gModuleName != name) __builtin_trap();
          kp::destroyArray(plhs[0]);
        }
        break;
      }
    }
    kp::destroyArray(method);
    kp::destroyArray(handle);
    kp::destroyArray(other);
    if (!unchanged(before, *s) || kp::liveArrayCount() != arrays) __builtin_trap();
  }
}

int32_t portIndex(Reader& in) {
  const uint8_t b = in.byte();
  return b == 0xFF ? in.int32() : b % 20 - 2;  // -2 to 17 spans the room of 16 ports
}

int32_t proposedType(Reader& in, uint8_t selector, kp::BlockHost& host, bool output, int32_t port) {
  const SimStruct* s = host.block();
  switch (selector % 8) {
    case 0:  // the port's declared type, as the host confirms it
      if (port < 0 || port >= kp::kMaxPorts) return kp::kTypeDouble;
      return output ? s->outputs[port].dataType : s->inputs[port].dataType;
    case 1:
      return kp::kTypeDouble;
    case 2:
      return kp::kTypeDynamic;
    case 3:
      return host.registeredBusType("QOR_UserSettings");
    case 4:
      return host.registeredBusType("InverterSpecification");
    case 5:
      return kp::kTypeInvalid;
    case 6:
      return kp::BlockHost::kFirstBusTypeId + 2;  // no bus of the host
    default:
      return in.int32();
  }
}

// Port data types as the stand-in host settles them: every typed port
// confirmed with its type, the block's defaults when a port is left dynamic.
void settlePortTypes(kp::ModuleCallbacks& block, SimStruct* s) {
  bool dynamicLeft = false;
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
  if (dynamicLeft) block.setDefaultPortDataTypes(s);
}

// Runs a simulation of the reference inverter with the steps of `commands`
// (the settings' command element, then the phase voltages in 0.1 V) on a
// block of its own and returns the last step's outputs.
struct ProbeStep {
  double command;
  double voltage;
};

kp::StepOutputs simulateReference(const ProbeStep* steps, int32_t count) {
  kp::BlockHost host;
  host.script.sfunctionName = gModuleName;
  host.apply();
  kp::ModuleCallbacks block(*gModule, host.block());
  kp::Simulation simulation(block, host);
  std::string error;
  if (!simulation.setUp(error)) {
    std::fprintf(stderr, "reference simulation fails: %s\n", error.c_str());
    std::abort();
  }
  kp::StepInputs inputs;
  std::copy(std::begin(kReferenceSettings), std::end(kReferenceSettings), inputs.settings);
  std::copy(std::begin(kReferenceSpecification), std::end(kReferenceSpecification),
            inputs.specification);
  std::copy(kReferenceDoubles, kReferenceDoubles + 1, inputs.powerSetpoint);
  std::copy(kReferenceDoubles + 1, kReferenceDoubles + 4, inputs.phaseVoltages);
  std::copy(kReferenceDoubles + 4, kReferenceDoubles + 5, inputs.gridFrequency);
  std::copy(kReferenceDoubles + 5, kReferenceDoubles + 8, inputs.positiveSequenceVoltage);
  std::copy(kReferenceDoubles + 8, kReferenceDoubles + 11, inputs.negativeSequenceVoltage);
  std::copy(kReferenceDoubles + 11, kReferenceDoubles + 12, inputs.activePower);
  kp::StepOutputs outputs;
  for (int32_t i = 0; i < count; ++i) {
    inputs.settings[0] = steps[i].command;
    for (double& v : inputs.phaseVoltages) v = steps[i].voltage;
    inputs.positiveSequenceVoltage[0] = steps[i].voltage;
    inputs.positiveSequenceVoltage[1] = steps[i].voltage;
    outputs = simulation.step(inputs);
  }
  simulation.terminate();
  return outputs;
}

// A run step in nominal operation: what it writes depends on the state the
// module starts it in (fault ride-through still engaged after a dip, the
// characteristics' filters and holds, the averaging counters).
constexpr ProbeStep kProbe[] = {{1, 2300}};

// The module's writable state as it was right after the load, and what the
// probe gave then.
const LibraryState* gLoadState = nullptr;
kp::StepOutputs gLoadProbe;

bool sameOutputs(const kp::StepOutputs& a, const kp::StepOutputs& b) {
  return std::memcmp(a.values, b.values, sizeof a.values) == 0;
}

// Brings the module back to load state and checks that it acts as right
// after the load: the probe gives what it gave then.
void restoreLoadState() {
  gLoadState->restore();
  const kp::StepOutputs probe = simulateReference(kProbe, 1);
  if (!sameOutputs(probe, gLoadProbe)) {
    std::fprintf(stderr, "the module does not act as after the load\n");
    std::abort();
  }
  gLoadState->restore();
}

// Another block of the module, started while the fuzzed block may be served:
// the module must refuse it then, naming itself; otherwise it runs it.
void startSecondBlock(bool firstServed) {
  kp::BlockHost other;
  other.script.sfunctionName = gModuleName;
  other.apply();
  kp::ModuleCallbacks callbacks(*gModule, other.block());
  kp::Simulation simulation(callbacks, other);
  std::string error;
  const bool started = simulation.setUp(error);
  if (firstServed &&
      (started || error.find(gModuleName + " already serves another block") == std::string::npos)) {
    __builtin_trap();
  }
  simulation.terminate();
}

// One simulation of the block as the strict host runs it: it stops at an
// error status (only mdlTerminate follows), feeds only the interface it knows
// and gives signals only to ports it can lay out.
void simulate(Reader& in, kp::BlockHost& host, kp::ModuleCallbacks& block, const BusPlan* plans[2],
              uint16_t flags, uint8_t more, OutputChecker& checker) {
  SimStruct* s = host.block();
  const int64_t memory = kp::liveAllocationCount();
  if (flags & kFlagMalformedCalls) malformedCalls(in, s);

  block.initializeSizes(s);
  std::string why;
  if (s->errorStatus != nullptr || !kp::checkBlockInterface(host, why)) {
    block.terminate(s);
    return;
  }
  block.initializeSampleTimes(s);
  settlePortTypes(block, s);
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
  if (more & kMoreDefaultTypesAgain) block.setDefaultPortDataTypes(s);
  block.setWorkWidths(s);

  Signals signals;
  int32_t planTypes[2] = {host.registeredBusType(plans[0]->layout.name),
                          host.registeredBusType(plans[1]->layout.name)};
  if (s->errorStatus != nullptr || !signals.attach(s, plans, planTypes)) {
    block.terminate(s);
    return;
  }
  if (more & kMoreNullSignals) signals.handNoSignal(s, in.uint16());
  if (flags & kFlagMalformedCalls) malformedCalls(in, s);

  block.start(s);
  const bool served = s->userData != nullptr;
  // A started block has the ports it declared, whatever the host retyped.
  if (served && !kp::checkBlockInterface(host, why)) __builtin_trap();
  if (more & kMoreSecondBlock) startSecondBlock(served);
  runSteps(in, block, s, signals, checker);
  if (flags & kFlagMalformedCalls) malformedCalls(in, s);
  block.terminate(s);
  if (kp::liveAllocationCount() != memory) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::string error;
  static std::unique_ptr<kp::LoadedModule> module =
      kp::LoadedModule::open(KELVARA_FUZZ_MODULE, error);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  // The state right after the load, before any call of the module.
  gLoadState = new LibraryState(reinterpret_cast<const void*>(module->gateway()));
  gModuleName = kp::expectedSFunctionName(KELVARA_FUZZ_MODULE);
  if (!kp::checkModule(*module, gModuleName, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  gModule = module.get();

  // What the probe gives from load state. That the probe can tell: after a
  // reset, configure and a voltage dip it gives something else.
  gLoadState->restore();
  gLoadProbe = simulateReference(kProbe, 1);
  gLoadState->restore();
  constexpr ProbeStep kDip[] = {{0, 2300}, {2, 2300}, {1, 2300}, {1, 1150}, {1, 1150}};
  constexpr int32_t kDipSteps = sizeof kDip / sizeof kDip[0];
  gLoadState->clearEdgeCounts();
  simulateReference(kDip, kDipSteps);
  const std::vector<unsigned char> dipEdges = gLoadState->edgeCounts();
  if (sameOutputs(simulateReference(kProbe, 1), gLoadProbe)) {
    std::fprintf(stderr, "the probe cannot see the state a voltage dip leaves\n");
    std::abort();
  }
  // After a restore the dip takes each of the module's edges exactly as often
  // as the first time, when only the probe had run before it: what an input
  // covers depends on the input alone, not on the inputs before it.
  gLoadState->restore();
  gLoadState->clearEdgeCounts();
  simulateReference(kDip, kDipSteps);
  if (gLoadState->edgeCounts() != dipEdges) {
    std::fprintf(stderr, "the module's edges depend on what ran before the restore\n");
    std::abort();
  }
  gLoadState->restore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  restoreLoadState();
  Reader in(data, size);

  const uint16_t flags = in.uint16();
  const uint8_t more = in.byte();
  kp::BlockHost host;
  kp::HostScript& script = host.script;
  script.simulationMode = in.smallOrAny(5);
  script.codeGenerationMode = in.smallOrAny(6);
  script.dialogParamCount = in.smallOrAny(3);
  script.refuseInputPorts = (flags & kFlagRefuseInputs) != 0;
  script.refuseOutputPorts = (flags & kFlagRefuseOutputs) != 0;
  script.refuseDWork = (flags & kFlagRefuseDWork) != 0;
  script.genericServicePresent = (flags & kFlagNoGenericService) == 0;
  script.dworkRegistrationPresent = (flags & kFlagNoDWorkRegistration) == 0;
  script.dataTypeIdPresent = (flags & kFlagNoDataTypeId) == 0;
  script.dataTypeAccessPresent = (flags & kFlagNoDataTypeAccess) == 0;
  script.topLevelKeepsDWork = (flags & kFlagTopLevelKeepsDWork) != 0;
  script.failAllocation = (flags & kFlagFailAllocation) != 0;
  script.modelContextPresent = (flags & kFlagNoModelContext) == 0;
  if (flags & kFlagRefuseSettingsBus) script.refusedBuses.push_back("QOR_UserSettings");
  if (flags & kFlagRefuseSpecificationBus) script.refusedBuses.push_back("InverterSpecification");
  script.sfunctionName = (flags & kFlagWrongName) ? "KelvaraInverter_SFunction99" : gModuleName;

  const uint8_t nameLength = in.byte();
  const int32_t length = nameLength == 0xFF ? 300 : nameLength % 24;
  script.modelName.clear();
  for (int32_t i = 0; i < length; ++i) {
    const char c = static_cast<char>(in.byte());
    script.modelName.push_back(c != '\0' ? c : 'm');
  }

  const uint8_t answer = in.byte() & 3;
  host.matlab.answer = answer == 1   ? EnvironmentAnswer::Error
                       : answer == 2 ? EnvironmentAnswer::NoResult
                       : answer == 3 ? EnvironmentAnswer::ErrorWithOutput
                                     : EnvironmentAnswer::Value;
  host.matlab.value = in.value();
  const uint8_t doubleSize = in.byte();
  script.doubleSize = doubleSize == 0 ? kDoubleBytes : in.interestingInt();

  const BusPlan settings = planBus(in, "QOR_UserSettings", kSettingsElements);
  const BusPlan specification = planBus(in, "InverterSpecification", kSpecificationElements);
  const BusPlan* plans[2] = {&settings, &specification};
  host.defineBus(settings.layout);
  host.defineBus(specification.layout);
  host.apply();

  kp::ModuleCallbacks block(*gModule, host.block());
  const int64_t arrays = kp::liveArrayCount();
  // No parameter is ever loaded into the module, and every input starts from
  // its load state: the constructors' parameters, no reset yet.
  OutputChecker checker(OutputRules{65535, true, true});
  simulate(in, host, block, plans, flags, more, checker);
  if (flags & kFlagSecondRun) {
    // A new simulation of the same block: a fresh per-block structure.
    host.script.failAllocation = (flags & kFlagFailSecondAllocation) != 0;
    host.apply();
    simulate(in, host, block, plans, flags, more, checker);
  }
  // Every array the module made, and every answer of its MATLAB call, is freed.
  if (kp::liveArrayCount() != arrays) __builtin_trap();
  return 0;
}
