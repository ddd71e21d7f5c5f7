/*
 * Implements the host behind one block's per-block structure. apply() builds a fresh root and
 * block structure from the script and wires the trampolines below into it, so each service the
 * block calls lands on this BlockHost through hostData or an opaque context pointer. The host
 * answers port and DWork counts, generic service calls and data-type queries, logs each request,
 * and records a host error for those it refuses. Once the block has declared its ports,
 * allocateSignals gives every port storage, loadInputs fills the inputs and output/outputs read
 * the results. drivenBy links host and callbacks both ways, so destroying either side clears the
 * other's pointer.
 */
#include "platform/host/block_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "src/sfunction/block_ports.h"

namespace kp {

namespace {

// The services taking a SimStruct expect the block structure built by apply(), whose hostData
// points at this host.
BlockHost& hostOf(const SimStruct* s) {
  return *static_cast<BlockHost*>(s->hostData);
}

// A null message is recorded as an empty string, so recordHostError always receives a valid
// std::string.
void hostError(const SimStruct* s, const char* message) {
  hostOf(s).recordHostError(message != nullptr ? message : "");
}

int32_t genericService(SimStruct* s, int32_t code, int32_t index, void* argument) {
  return hostOf(s).serveGeneric(code, index, argument);
}
// acceptCount's first argument selects the count: 0 for input ports, 1 for output ports, anything
// else for DWork.
int32_t registerInputs(SimStruct* s, int32_t count) {
  return hostOf(s).acceptCount(0, count);
}
int32_t registerOutputs(SimStruct* s, int32_t count) {
  return hostOf(s).acceptCount(1, count);
}
int32_t registerDWork(SimStruct* s, int32_t count) {
  return hostOf(s).acceptCount(2, count);
}
// The type-id and data-type-access services reach the host through the context pointers apply()
// sets (dataTypeIdContext, dataTypeTable), not through hostData.
int32_t typeId(void* context, const char* name) {
  return static_cast<BlockHost*>(context)->answerTypeId(name);
}
int32_t elementOffset(void* table, const char* path, int32_t busTypeId, int32_t element,
                      int32_t attribute) {
  return static_cast<BlockHost*>(table)->answerElementOffset(path, busTypeId, element, attribute);
}
int32_t typeSize(void* table, const char* path, int32_t typeId, int32_t attribute) {
  return static_cast<BlockHost*>(table)->answerTypeSize(path, typeId, attribute);
}

// A single static table; apply() gives the block its address only when the script offers data-type
// access.
const DataTypeAccess kDataTypeAccess{elementOffset, typeSize};

// kDoubleBytes sets the element spacing of packed buses and is the unit that bus sizes round up to
// in allocateSignals; kMaxSignalWidth caps a double port's width at 65536.
constexpr int32_t kDoubleBytes = 8;
constexpr int32_t kMaxSignalWidth = 1 << 16;

}  // namespace

// Example: 3 elements give offsets 0, 8, 16 and size 24. A zero or negative count adds no offsets,
// and its size is count * 8, which allocateSignals refuses when negative.
BusLayout BusLayout::packed(const std::string& name, int32_t elementCount) {
  BusLayout layout;
  layout.name = name;
  for (int32_t e = 0; e < elementCount; ++e) layout.offsets.push_back(e * kDoubleBytes);
  layout.size = elementCount * kDoubleBytes;
  return layout;
}

// The two buses the block's ports use start defined but unregistered, and a first per-block
// structure is built at once; changing the script later takes another apply().
BlockHost::BlockHost() {
  defineBus(BusLayout::packed(kSettingsBus, kSettingsElementCount));
  defineBus(BusLayout::packed(kSpecificationBus, kSpecificationElementCount));
  apply();
}

// Detaching clears the driver's back pointer, so the callbacks no longer refer to this host once
// it is gone.
BlockHost::~BlockHost() {
  drivenBy(nullptr);
}

// Clearing the host's driver_ keeps a later apply() from calling terminate on callbacks that no
// longer exist.
BlockCallbacks::~BlockCallbacks() {
  if (drivenHost_ != nullptr) drivenHost_->driver_ = nullptr;
}

// The current driver's back pointer is cleared first, then the new callbacks are detached from any
// host they drove before. Each host therefore has at most one driver, and each callbacks object
// drives at most one host. Passing null only detaches, and passing the current driver re-links it
// unchanged.
void BlockHost::drivenBy(BlockCallbacks* callbacks) {
  if (driver_ != nullptr) driver_->drivenHost_ = nullptr;
  if (callbacks != nullptr && callbacks->drivenHost_ != nullptr) {
    callbacks->drivenHost_->driver_ = nullptr;
  }
  driver_ = callbacks;
  if (callbacks != nullptr) callbacks->drivenHost_ = this;
}

// Redefining keeps the bus's index, so its type id (kFirstBusTypeId + index) and its registered
// flag stay. Only a new name appends a slot, which keeps registered_ parallel to buses_.
void BlockHost::defineBus(const BusLayout& layout) {
  for (std::size_t i = 0; i < buses_.size(); ++i) {
    if (buses_[i].name == layout.name) {
      buses_[i] = layout;
      return;
    }
  }
  buses_.push_back(layout);
  registered_.push_back(false);
}

// The error is stored before any abort, so with abortOnHostError cleared the caller can still
// inspect hostErrors.
void BlockHost::recordHostError(const std::string& message) {
  hostErrors.push_back(message);
  if (!abortOnHostError) return;
  std::fprintf(stderr, "stand-in host error: %s\n", message.c_str());
  std::abort();
}

// phase is read before anything is reset. A simulation under way is ended by the driver's
// terminate on the old block structure while its signals still exist. The errors that call records
// are then swapped into endingHostErrors, which leaves hostErrors empty.
void BlockHost::apply() {
  const SimulationPhase phase = block_.phase;
  hostErrors.clear();
  endingHostErrors.clear();
  if (driver_ != nullptr && phase != SimulationPhase::Fresh &&
      phase != SimulationPhase::Terminated) {
    driver_->terminate(&block_);
    endingHostErrors.swap(hostErrors);
  }
  // Every bus loses its registration, so a new simulation must register its bus types again before
  // their ids answer queries; the bus definitions themselves remain.
  std::fill(registered_.begin(), registered_.end(), false);
  serviceCalls.clear();
  dataTypeQueries.clear();
  versionTag.clear();
  workWidthsSetting = -1;
  // The old signals are dropped; allocateSignals must run again once the new block has declared
  // its ports.
  inputStorage_.clear();
  outputStorage_.clear();
  // The names are kept in members so the c_str() pointers stored in root_ and block_ stay valid
  // until the next apply().
  modelName_ = script.modelName;
  sfunctionName_ = script.sfunctionName;
  blockPath_ = modelName_ + "/" + sfunctionName_;

  // root_ carries the model name, the modes and the flag word, and serves as the block's parent
  // and, when the script offers one, its model context.
  root_ = SimStruct{};
  root_.modelName = modelName_.c_str();
  root_.simulationMode = script.simulationMode;
  root_.codeGenerationMode = script.codeGenerationMode;
  root_.flagWord = script.topLevelKeepsDWork ? kFlagTopLevelKeepsDWork : 0u;

  block_ = SimStruct{};
  block_.parent = &root_;
  block_.blockPath = blockPath_.c_str();
  block_.sfunctionName = sfunctionName_.c_str();
  block_.simulationMode = script.simulationMode;
  block_.codeGenerationMode = script.codeGenerationMode;
  block_.numDialogParams = script.dialogParamCount;
  block_.modelContext = script.modelContextPresent ? static_cast<void*>(&root_) : nullptr;
  runtime_.failAllocation = script.failAllocation;
  block_.runtime = runtime_.table();
  block_.hostData = this;
  block_.hostError = hostError;
  // Each optional service is left null when the script withholds it, so the block meets a host
  // without it; port-count registration is always offered.
  block_.genericService = script.genericServicePresent ? genericService : nullptr;
  block_.registerInputPorts = registerInputs;
  block_.registerOutputPorts = registerOutputs;
  block_.registerDWork = script.dworkRegistrationPresent ? registerDWork : nullptr;
  block_.dataTypeId = script.dataTypeIdPresent ? typeId : nullptr;
  block_.dataTypeIdContext = this;
  block_.dataTypeAccess = script.dataTypeAccessPresent ? &kDataTypeAccess : nullptr;
  block_.dataTypeTable = this;
}

// Index i of buses_ maps to type id kFirstBusTypeId + i: the second defined bus, once registered,
// answers 17. An unregistered or unknown name answers kTypeInvalid.
int32_t BlockHost::registeredBusType(const std::string& name) const {
  for (std::size_t i = 0; i < buses_.size(); ++i) {
    if (buses_[i].name == name && registered_[i]) {
      return kFirstBusTypeId + static_cast<int32_t>(i);
    }
  }
  return kTypeInvalid;
}

// The subtraction is done in 64 bits, so a type id near the int32 minimum cannot wrap into a valid
// index. Ids below kFirstBusTypeId, ids past the last bus and ids of unregistered buses all give
// null.
const BusLayout* BlockHost::busOfType(int32_t typeId) const {
  const int64_t index = static_cast<int64_t>(typeId) - kFirstBusTypeId;
  if (index < 0 || index >= static_cast<int64_t>(buses_.size()) ||
      !registered_[static_cast<std::size_t>(index)]) {
    return nullptr;
  }
  return &buses_[static_cast<std::size_t>(index)];
}

bool BlockHost::knownType(int32_t typeId) const {
  return typeId == kTypeDouble || busOfType(typeId) != nullptr;
}

// A service call the host refuses: an unknown code, an index other than an
// input port (86, 129) or 0 (the others), a null argument, or a setting that
// needs the model context (129, 197) without one.
int32_t BlockHost::serveGeneric(int32_t code, int32_t index, void* argument) {
  // Every call is logged, whether refused or not, before any check runs.
  serviceCalls.push_back({code, index});
  const std::string service = "generic service " + std::to_string(code);
  const bool portService = code == kServiceBusInput || code == kServiceBusMode;
  const bool known = portService || code == kServiceRegisterBusType ||
                     code == kServiceWorkWidthsSetting || code == kServiceVersionTag;
  if (!known) {
    recordHostError(service + ": unknown service code");
    return 0;
  }
  if (portService ? !(index >= 0 && index < block_.numInputPorts) : index != 0) {
    recordHostError(service + ": index " + std::to_string(index) +
                    (portService ? " is no declared input port (" +
                                       std::to_string(block_.numInputPorts) + " declared)"
                                 : ", expected 0"));
    return 0;
  }
  if (argument == nullptr) {
    recordHostError(service + ": null argument");
    return 0;
  }
  if ((code == kServiceBusMode || code == kServiceWorkWidthsSetting) &&
      block_.modelContext == nullptr) {
    recordHostError(service + ": needs the model context, which this call has not");
    return 0;
  }
  switch (code) {
    case kServiceRegisterBusType: {
      auto* registration = static_cast<BusTypeRegistration*>(argument);
      if (registration->busName == nullptr || registration->typeId == nullptr) {
        recordHostError(service + ": registration without a bus name or a type id to write");
        return 0;
      }
      // A refused name, or one that matches no defined bus, writes kTypeInvalid yet still answers
      // 1. The call succeeds, but the block gets no type id. A matching name marks its bus
      // registered; defineBus keeps names unique, so at most one slot matches.
      const std::string name = registration->busName;
      int32_t id = kTypeInvalid;
      const bool refused = std::find(script.refusedBuses.begin(), script.refusedBuses.end(),
                                     name) != script.refusedBuses.end();
      for (std::size_t i = 0; i < buses_.size() && !refused; ++i) {
        if (buses_[i].name == name) {
          registered_[i] = true;
          id = kFirstBusTypeId + static_cast<int32_t>(i);
        }
      }
      *registration->typeId = id;
      return 1;
    }
    case kServiceBusInput:
      // index has already been checked against numInputPorts. The argument is read as one byte
      // here and for the work-widths setting, as an int32 for the bus mode, and as a
      // NUL-terminated string copied into versionTag.
      block_.inputs[index].busInput = *static_cast<const uint8_t*>(argument);
      return 1;
    case kServiceBusMode:
      block_.inputs[index].busMode = *static_cast<const int32_t*>(argument);
      return 1;
    case kServiceWorkWidthsSetting:
      workWidthsSetting = *static_cast<const uint8_t*>(argument);
      return 1;
    case kServiceVersionTag:
      versionTag = static_cast<const char*>(argument);
      return 1;
    default:
      return 0;
  }
}

// A refused or out-of-range count answers 0, records no host error and leaves the previous count
// in place.
int32_t BlockHost::acceptCount(int32_t which, int32_t count) {
  switch (which) {
    case 0:
      if (script.refuseInputPorts || count < 0 || count > kMaxPorts) return 0;
      block_.numInputPorts = count;
      return 1;
    case 1:
      if (script.refuseOutputPorts || count < 0 || count > kMaxPorts) return 0;
      block_.numOutputPorts = count;
      return 1;
    default:
      if (script.refuseDWork || count < 0 || count > kMaxDWork) return 0;
      block_.numDWork = count;
      return 1;
  }
}

int32_t BlockHost::answerTypeId(const char* name) {
  // A null name is logged with empty text and recorded as a host error, then looked up like any
  // other name.
  const std::string text = name != nullptr ? name : "";
  dataTypeQueries.push_back({DataTypeQuery::Kind::Identifier, text, 0, 0});
  if (name == nullptr) recordHostError("data-type identifier query without a name");
  // "double" is answered directly; any other name resolves only once its bus has been registered
  // in this simulation.
  if (text == "double") return kTypeDouble;
  return registeredBusType(text);
}

int32_t BlockHost::answerElementOffset(const char* path, int32_t busTypeId, int32_t element,
                                       int32_t attribute) {
  dataTypeQueries.push_back(
      {DataTypeQuery::Kind::ElementOffset, path != nullptr ? path : "", busTypeId, element});
  // Offsets are answered only for a registered bus type and the offset attribute. A refusal
  // answers -1 and records a host error; an element out of range answers -1 without one.
  const BusLayout* bus = busOfType(busTypeId);
  if (bus == nullptr || attribute != kAttributeElementOffset) {
    recordHostError("element offset query for type " + std::to_string(busTypeId) +
                    " with attribute " + std::to_string(attribute) +
                    ": no registered bus type, or not the offset attribute");
    return -1;
  }
  // An element the bus object does not have: no offset.
  if (element < 0 || element >= static_cast<int32_t>(bus->offsets.size())) return -1;
  return bus->offsets[static_cast<std::size_t>(element)];
}

int32_t BlockHost::answerTypeSize(const char* path, int32_t typeId, int32_t attribute) {
  dataTypeQueries.push_back(
      {DataTypeQuery::Kind::TypeSize, path != nullptr ? path : "", typeId, 0});
  if (!knownType(typeId) || attribute != kAttributeTypeSize) {
    recordHostError("type size query for type " + std::to_string(typeId) + " with attribute " +
                    std::to_string(attribute) + ": no known type, or not the size attribute");
    return -1;
  }
  // The size of double comes from the script, so the host can report a value other than 8; a bus's
  // size comes from its layout.
  if (typeId == kTypeDouble) return script.doubleSize;
  return busOfType(typeId)->size;
}

bool BlockHost::allocateSignals(std::string& error) {
  // The outer vectors are resized to the declared counts, with every inner vector emptied, and any
  // earlier signals are replaced.
  inputStorage_.assign(static_cast<std::size_t>(block_.numInputPorts), {});
  outputStorage_.assign(static_cast<std::size_t>(block_.numOutputPorts), {});
  for (int32_t p = 0; p < block_.numInputPorts; ++p) {
    InputPort& port = block_.inputs[p];
    std::size_t doubles = 0;
    // A registered bus type takes precedence over the port's width. An unregistered bus id falls
    // through to the last branch and fails.
    if (const BusLayout* bus = busOfType(port.dataType)) {
      // A bus definition of the host's own: refuse a size no signal can have.
      if (bus->size < 0) {
        error = "input port " + std::to_string(p) + " has a bus of negative size " +
                std::to_string(bus->size);
        return false;
      }
      // Bus bytes round up to whole doubles: size 20 gives 3 doubles (24 bytes). Size 0 gives 0,
      // which the max below raises to one double so that data() is non-null.
      doubles = (static_cast<std::size_t>(bus->size) + kDoubleBytes - 1) / kDoubleBytes;
    } else if (port.dataType == kTypeDouble && port.width >= 1 && port.width <= kMaxSignalWidth) {
      doubles = static_cast<std::size_t>(port.width);
    } else {
      error = "input port " + std::to_string(p) + " has no signal layout (type " +
              std::to_string(port.dataType) + ", width " + std::to_string(port.width) + ")";
      return false;
    }
    inputStorage_[static_cast<std::size_t>(p)].assign(std::max<std::size_t>(doubles, 1), 0.0);
    port.signal = inputStorage_[static_cast<std::size_t>(p)].data();
  }
  for (int32_t p = 0; p < block_.numOutputPorts; ++p) {
    OutputPort& port = block_.outputs[p];
    // Outputs must be doubles of width 1 to 65536; an output has no bus layout here.
    if (port.dataType != kTypeDouble || port.width < 1 || port.width > kMaxSignalWidth) {
      error = "output port " + std::to_string(p) + " has no signal layout (type " +
              std::to_string(port.dataType) + ", width " + std::to_string(port.width) + ")";
      return false;
    }
    outputStorage_[static_cast<std::size_t>(p)].assign(static_cast<std::size_t>(port.width), 0.0);
    port.signal = outputStorage_[static_cast<std::size_t>(p)].data();
  }
  return true;
}

// Where an element's double lies in the signal of a bus input port: inside the
// bus object's size and inside the signal the host allocated for the port (a
// bus redefined after allocateSignals may claim more). Bounds are formed in
// 64 bits, so an offset or a size near the int32 limits cannot wrap. Null for
// a port without a bus type or an element outside the bus.
unsigned char* BlockHost::busElementSlot(int32_t port, int32_t element) {
  // The port is bounded by inputStorage_, so every slot is null before allocateSignals.
  if (port < 0 || port >= static_cast<int32_t>(inputStorage_.size())) return nullptr;
  const BusLayout* bus = busOfType(block_.inputs[port].dataType);
  if (bus == nullptr || element < 0 || element >= static_cast<int32_t>(bus->offsets.size())) {
    return nullptr;
  }
  std::vector<double>& signal = inputStorage_[static_cast<std::size_t>(port)];
  const int64_t offset = bus->offsets[static_cast<std::size_t>(element)];
  // end is the smaller of the bus size and the bytes actually allocated, and an element needs 8
  // bytes before end. With size 24 and 3 doubles, offset 16 passes (16 <= 16) but offset 20 is
  // refused.
  const int64_t end =
      std::min<int64_t>(bus->size, static_cast<int64_t>(signal.size() * sizeof(double)));
  if (offset < 0 || offset > end - kDoubleBytes) return nullptr;
  return reinterpret_cast<unsigned char*>(signal.data()) + offset;
}

void BlockHost::setBusElement(int32_t port, int32_t element, double value) {
  if (unsigned char* slot = busElementSlot(port, element)) {
    // memcpy is used because an offset need not be a multiple of 8, so the slot may be misaligned
    // for a double.
    std::memcpy(slot, &value, sizeof value);
  }
}

double* BlockHost::inputDoubles(int32_t port) {
  if (port < 0 || port >= static_cast<int32_t>(inputStorage_.size())) return nullptr;
  return inputStorage_[static_cast<std::size_t>(port)].data();
}

// An unknown port reads 0.0. After allocateSignals every output has width of at least 1, so
// element 0 exists; only that element is returned.
double BlockHost::output(int32_t port) const {
  if (port < 0 || port >= static_cast<int32_t>(outputStorage_.size())) return 0.0;
  return outputStorage_[static_cast<std::size_t>(port)][0];
}

// Ports the block did not declare read 0.0.
StepOutputs BlockHost::outputs() const {
  StepOutputs out;
  for (int32_t p = 0; p < kOutputPortCount; ++p) out.values[p] = output(p);
  return out;
}

// Elements are written in order, and elements outside the bus or the signal are skipped by
// setBusElement.
void BlockHost::loadBus(int32_t port, const double* values, int32_t count) {
  for (int32_t e = 0; e < count; ++e) setBusElement(port, e, values[e]);
}

// A double input port gets the step's values only when it is still the
// double port of the block's width and its signal holds them; a port the host
// retyped (to a bus, another width) keeps its signal as it is. StepInputs holds
// each input in an array of the port's width or element count (block_ports.h).
void BlockHost::loadInputs(const StepInputs& inputs) {
  // The asserts tie the StepInputs arrays to the counts passed to loadBus, so values[e] never
  // reads past them.
  static_assert(std::extent_v<decltype(StepInputs::settings)> == kSettingsElementCount &&
                std::extent_v<decltype(StepInputs::specification)> == kSpecificationElementCount);
  loadBus(kSettingsPort, inputs.settings, kSettingsElementCount);
  loadBus(kSpecificationPort, inputs.specification, kSpecificationElementCount);
  for (int32_t i = 0; i < kDoubleInputPortCount; ++i) {
    const int32_t p = kFirstDoubleInputPort + i;
    // The double ports follow kFirstDoubleInputPort contiguously, so the loop stops at the first
    // one the block did not allocate.
    if (p >= static_cast<int32_t>(inputStorage_.size())) break;
    const InputPort& port = block_.inputs[p];
    const std::vector<double>& signal = inputStorage_[static_cast<std::size_t>(p)];
    const auto width = static_cast<std::size_t>(kDoubleInputWidths[i]);
    if (port.dataType != kTypeDouble || port.width != kDoubleInputWidths[i] ||
        signal.size() < width) {
      continue;
    }
    // Copies exactly the expected width's doubles from the step's array for port p.
    std::memcpy(inputDoubles(p), inputs.doublePort(p), sizeof(double) * width);
  }
}

}  // namespace kp
