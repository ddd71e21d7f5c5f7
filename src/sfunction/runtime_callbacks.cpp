// The run-time callbacks: build the bus element table, copy the buses into the
// module records and run one model step, free the table.
//
// All model state is global to the module, so the module serves one block:
// the block whose mdlStart kept a table, until its mdlTerminate. mdlStart of
// any other block in that time is refused with an error status. A block is
// known by its per-block structure.
#include <cstdio>
#include <cstring>

#include "control/inverter_model.h"
#include "sfunction/block_callbacks.h"
#include "sfunction/block_layout.h"
#include "sfunction/host_layer.h"

double userSettingsBuffer[kSettingsElementCount] = {};
double inverterSpecBuffer[kSpecificationElementCount] = {};

namespace {

constexpr const char* kAllocationFailure = "Memory allocation failure";
constexpr const char* kSettingsLayoutUnsupported =
    "Bus QOR_UserSettings: every element must be one double within the bus signal";
constexpr const char* kSpecificationLayoutUnsupported =
    "Bus InverterSpecification: every element must be one double within the bus signal";
constexpr const char* kSettingsTypeMissing =
    "Bus QOR_UserSettings has no data type: the bus object's type is not registered";
constexpr const char* kSpecificationTypeMissing =
    "Bus InverterSpecification has no data type: the bus object's type is not registered";
constexpr const char* kPortCountsWrong =
    "The block needs its 8 input ports and 5 output ports declared";
constexpr const char* kInputPortWrong[kInputPortCount] = {
    "Input port 0 must carry the bus QOR_UserSettings with width 1",
    "Input port 1 must be a double signal of width 1",
    "Input port 2 must be a double signal of width 3",
    "Input port 3 must be a double signal of width 1",
    "Input port 4 must be a double signal of width 3",
    "Input port 5 must be a double signal of width 3",
    "Input port 6 must be a double signal of width 1",
    "Input port 7 must carry the bus InverterSpecification with width 1",
};
constexpr const char* kOutputPortWrong[kOutputPortCount] = {
    "Output port 0 must be a double signal of width 1",
    "Output port 1 must be a double signal of width 1",
    "Output port 2 must be a double signal of width 1",
    "Output port 3 must be a double signal of width 1",
    "Output port 4 must be a double signal of width 1",
};
constexpr const char* kInputWithoutSignal[kInputPortCount] = {
    "Input port 0 has no signal", "Input port 1 has no signal", "Input port 2 has no signal",
    "Input port 3 has no signal", "Input port 4 has no signal", "Input port 5 has no signal",
    "Input port 6 has no signal", "Input port 7 has no signal",
};
constexpr const char* kOutputWithoutSignal[kOutputPortCount] = {
    "Output port 0 has no signal", "Output port 1 has no signal", "Output port 2 has no signal",
    "Output port 3 has no signal", "Output port 4 has no signal",
};

// The messages name the ports' numbers, widths and counts of block_ports.h in
// their text; checked while compiling, so that a change there cannot leave a
// message naming the old port.
//
// True when `text` holds `word` and the first one is followed by the decimal
// digits of `number`.
constexpr bool namesNumberAfter(const char* text, const char* word, int32_t number) {
  if (text == nullptr) return false;
  for (; *text != '\0'; ++text) {
    const char* w = word;
    const char* t = text;
    while (*w != '\0' && *t == *w) {
      ++w;
      ++t;
    }
    if (*w != '\0') continue;
    if (*t < '0' || *t > '9') return false;
    int32_t value = 0;
    for (; *t >= '0' && *t <= '9'; ++t) value = 10 * value + (*t - '0');
    return value == number;
  }
  return false;
}

constexpr bool messagesNameThePorts() {
  bool named = namesNumberAfter(kPortCountsWrong, "its ", kInputPortCount) &&
               namesNumberAfter(kPortCountsWrong, "and ", kOutputPortCount);
  for (int32_t p = 0; p < kInputPortCount; ++p) {
    const bool bus = p == kSettingsPort || p == kSpecificationPort;
    const int32_t width = bus ? kBusInputWidth : kDoubleInputWidths[p - kFirstDoubleInputPort];
    named = named && namesNumberAfter(kInputPortWrong[p], "port ", p) &&
            namesNumberAfter(kInputPortWrong[p], "width ", width) &&
            namesNumberAfter(kInputWithoutSignal[p], "port ", p);
  }
  for (int32_t p = 0; p < kOutputPortCount; ++p) {
    named = named && namesNumberAfter(kOutputPortWrong[p], "port ", p) &&
            namesNumberAfter(kOutputPortWrong[p], "width ", kOutputWidth) &&
            namesNumberAfter(kOutputWithoutSignal[p], "port ", p);
  }
  return named;
}
static_assert(messagesNameThePorts(), "a port message names another number than block_ports.h");

// The block this module serves, from the mdlStart that kept its table to its
// mdlTerminate; null while it serves none.
const SimStruct* servedBlock = nullptr;
// The error status of a refused second block; names this module.
char moduleBusyMessage[160] = {};

const char* busyMessage() {
  std::snprintf(moduleBusyMessage, sizeof moduleBusyMessage,
                "%s already serves another block: use a module with another instance number N",
                blockSFunctionName);
  return moduleBusyMessage;
}

// Null when both buses have a type; otherwise the error status naming the bus.
// An identifier of -10 must never reach the data-type access queries.
const char* missingBusType(int32_t settingsId, int32_t specificationId) {
  if (settingsId == host::kTypeInvalid) return kSettingsTypeMissing;
  if (specificationId == host::kTypeInvalid) return kSpecificationTypeMissing;
  return nullptr;
}

// Null when the ports still are what mdlInitializeSizes declared; otherwise the
// error status naming the first port that is not. The host may have retyped a
// port after the data-type callbacks stored its type, and mdlOutputs reads
// every signal as declared.
const char* portMismatch(const SimStruct* s, int32_t settingsId, int32_t specificationId) {
  if (host::inputPortCount(s) != kInputPortCount || host::outputPortCount(s) != kOutputPortCount) {
    return kPortCountsWrong;
  }
  const int32_t busTypes[2] = {settingsId, specificationId};
  const int32_t busPorts[2] = {kSettingsPort, kSpecificationPort};
  for (int32_t b = 0; b < 2; ++b) {
    const int32_t port = busPorts[b];
    if (host::inputDataType(s, port) != busTypes[b] ||
        host::inputWidth(s, port) != kBusInputWidth) {
      return kInputPortWrong[port];
    }
  }
  for (int32_t port = kFirstDoubleInputPort; port < kFirstDoubleInputPort + kDoubleInputPortCount;
       ++port) {
    if (host::inputDataType(s, port) != host::kTypeDouble ||
        host::inputWidth(s, port) != kDoubleInputWidths[port - kFirstDoubleInputPort]) {
      return kInputPortWrong[port];
    }
  }
  for (int32_t port = 0; port < kOutputPortCount; ++port) {
    if (host::outputDataType(s, port) != host::kTypeDouble ||
        host::outputWidth(s, port) != kOutputWidth) {
      return kOutputPortWrong[port];
    }
  }
  return nullptr;
}

// Asks the host element by element; a "double" without an identifier (-10)
// is not asked for its size, which then reads as -1.
void fillTriples(const SimStruct* s, int32_t* triples, int32_t elementCount, int32_t busTypeId) {
  for (int32_t e = 0; e < elementCount; ++e) {
    int32_t* triple = triples + kTripleLength * e;
    triple[0] = host::busElementOffset(s, busTypeId, e);
    const int32_t doubleId = host::dataTypeIdOf(s, "double");
    triple[1] = doubleId != host::kTypeInvalid ? host::dataTypeSize(s, doubleId) : -1;
    triple[2] = 1;
  }
}

void fillWithoutAccess(int32_t* triples, int32_t elementCount) {
  for (int32_t e = 0; e < elementCount; ++e) {
    int32_t* triple = triples + kTripleLength * e;
    triple[0] = -1;
    triple[1] = -1;
    triple[2] = 1;
  }
}

// Every element one double (size 8, count 1) at an offset whose 8 bytes lie
// within the bus signal, whose size the host reports for the bus type.
bool layoutSupported(const SimStruct* s, const int32_t* triples, int32_t elementCount,
                     int32_t busTypeId) {
  if (!host::hasDataTypeAccess(s)) return false;
  const int64_t busBytes = host::dataTypeSize(s, busTypeId);
  for (int32_t e = 0; e < elementCount; ++e) {
    const int32_t* triple = triples + kTripleLength * e;
    const int64_t offset = triple[0];
    if (offset < 0 || triple[1] != kSupportedElementBytes || triple[2] != 1 ||
        offset + kSupportedElementBytes > busBytes) {
      return false;
    }
  }
  return true;
}

void releaseTable(SimStruct* s) {
  void* table = host::userDataOf(s);
  if (table == nullptr) return;
  host::hostFree(table);
  host::setUserData(s, nullptr);
}

// Copies (size x count) bytes from the bus signal at the triple's offset; the
// product is formed in 32 bits and widened with its sign.
void copyElement(double* slot, const unsigned char* bus, const int32_t* triple) {
  const uint32_t product = static_cast<uint32_t>(triple[1]) * static_cast<uint32_t>(triple[2]);
  const int64_t bytes = static_cast<int32_t>(product);
  if (bytes == kSupportedElementBytes) {
    std::memcpy(slot, bus + triple[0], kSupportedElementBytes);  // one double, copied inline
  } else {
    std::memcpy(slot, bus + triple[0], static_cast<std::size_t>(bytes));
  }
}

}  // namespace

void mdlStart(SimStruct* s) {
  const int32_t settingsId = host::dataTypeIdOf(s, kSettingsBus);
  const int32_t specificationId = host::dataTypeIdOf(s, kSpecificationBus);
  if (servedBlock != nullptr && servedBlock != s) {
    host::setErrorStatus(s, busyMessage());
    return;
  }
  if (servedBlock == s) {
    releaseTable(s);  // a table left by a start of this block without terminate
    servedBlock = nullptr;
  }

  const char* refusal = missingBusType(settingsId, specificationId);
  if (refusal == nullptr) refusal = portMismatch(s, settingsId, specificationId);
  if (refusal != nullptr) {
    host::setErrorStatus(s, refusal);
    return;
  }

  auto* table = static_cast<int32_t*>(host::hostAllocate(kBusElementTableBytes));
  if (table == nullptr) {
    host::setErrorStatus(s, kAllocationFailure);
    return;
  }
  int32_t* specificationTriples = table + kSpecificationTripleBase;
  if (host::hasDataTypeAccess(s)) {
    fillTriples(s, table, kSettingsElementCount, settingsId);
    fillTriples(s, specificationTriples, kSpecificationElementCount, specificationId);
  } else {
    fillWithoutAccess(table, kSettingsElementCount);
    fillWithoutAccess(specificationTriples, kSpecificationElementCount);
  }

  const char* unsupported = nullptr;
  if (!layoutSupported(s, table, kSettingsElementCount, settingsId)) {
    unsupported = kSettingsLayoutUnsupported;
  } else if (!layoutSupported(s, specificationTriples, kSpecificationElementCount,
                              specificationId)) {
    unsupported = kSpecificationLayoutUnsupported;
  }
  if (unsupported != nullptr) {
    host::hostFree(table);
    host::setErrorStatus(s, unsupported);
    return;
  }
  host::setUserData(s, table);
  servedBlock = s;
}

void mdlOutputs(SimStruct* s, int /*taskId*/) {
  const auto* table = static_cast<const int32_t*>(host::userDataOf(s));
  if (table == nullptr) return;  // no valid table: no copy, no model step

  // The ports mdlStart checked; the host must not have changed their numbers.
  if (host::inputPortCount(s) != kInputPortCount || host::outputPortCount(s) != kOutputPortCount) {
    host::setErrorStatus(s, kPortCountsWrong);
    return;
  }
  const void* in[kInputPortCount];
  for (int32_t p = 0; p < kInputPortCount; ++p) in[p] = host::inputSignal(s, p);
  double* out[kOutputPortCount];
  for (int32_t p = 0; p < kOutputPortCount; ++p) out[p] = host::outputSignal(s, p);
  // A port without a signal (the host may hand none): no copy and no step.
  for (int32_t p = 0; p < kInputPortCount; ++p) {
    if (in[p] == nullptr) {
      host::setErrorStatus(s, kInputWithoutSignal[p]);
      return;
    }
  }
  for (int32_t p = 0; p < kOutputPortCount; ++p) {
    if (out[p] == nullptr) {
      host::setErrorStatus(s, kOutputWithoutSignal[p]);
      return;
    }
  }

  const auto* settingsBus = static_cast<const unsigned char*>(in[kSettingsPort]);
  const auto* specificationBus = static_cast<const unsigned char*>(in[kSpecificationPort]);
  for (int32_t e = 0; e < kSettingsElementCount; ++e) {
    copyElement(&userSettingsBuffer[e], settingsBus, table + kTripleLength * e);
  }
  for (int32_t e = 0; e < kSpecificationElementCount; ++e) {
    copyElement(&inverterSpecBuffer[e], specificationBus,
                table + kSpecificationTripleBase + kTripleLength * e);
  }
  // Double input i (0 the power set-point, ...) of the ports in block_ports.h's order.
  const auto doubles = [&in](int32_t i) {
    return static_cast<const double*>(in[kFirstDoubleInputPort + i]);
  };
  static_assert(kDoubleInputPortCount == 6 && kOutputPortCount == 5,
                "one argument of the model step per port");
  inverterModelStep(userSettingsBuffer, doubles(0), doubles(1), doubles(2), doubles(3), doubles(4),
                    doubles(5), inverterSpecBuffer, out[0], out[1], out[2], out[3], out[4]);
}

// Frees the table and the module of the block it serves; a terminate of any
// other block touches neither.
void mdlTerminate(SimStruct* s) {
  if (s != servedBlock) return;
  releaseTable(s);
  servedBlock = nullptr;
}
