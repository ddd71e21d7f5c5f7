// The run-time callbacks: build the bus element table, copy the buses into the
// module records and run one model step, free the table.
#include <cstring>

#include "control/inverter_model.h"
#include "sfunction/block_callbacks.h"
#include "sfunction/bus_element_table.h"
#include "sfunction/bus_records.h"
#include "sfunction/host_layer.h"

namespace {

constexpr const char* kAllocationFailure = "Memory allocation failure";
constexpr const char* kSettingsLayoutUnsupported =
    "Bus QOR_UserSettings: every element must be one double within the bus signal";
constexpr const char* kSpecificationLayoutUnsupported =
    "Bus InverterSpecification: every element must be one double within the bus signal";

void fillTriples(const SimStruct* s, int32_t* triples, int32_t elementCount, int32_t busTypeId) {
  for (int32_t e = 0; e < elementCount; ++e) {
    int32_t* triple = triples + kTripleLength * e;
    triple[0] = host::busElementOffset(s, busTypeId, e);
    triple[1] = host::dataTypeSize(s, host::dataTypeIdOf(s, "double"));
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
  host::release(table);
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
  const int32_t settingsId = host::dataTypeIdOf(s, "QOR_UserSettings");
  const int32_t specificationId = host::dataTypeIdOf(s, "InverterSpecification");
  releaseTable(s);  // a table left by a start without terminate

  auto* table = static_cast<int32_t*>(host::allocate(s, kBusElementTableBytes));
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
    host::release(table);
    host::setErrorStatus(s, unsupported);
    return;
  }
  host::setUserData(s, table);
}

void mdlOutputs(SimStruct* s, int /*taskId*/) {
  const auto* table = static_cast<const int32_t*>(host::userDataOf(s));
  if (table == nullptr) return;  // no valid table: no copy, no model step

  const auto* settingsBus = static_cast<const unsigned char*>(host::inputSignal(s, 0));
  const auto* specificationBus = static_cast<const unsigned char*>(host::inputSignal(s, 7));
  const auto* powerSetpoint = static_cast<const double*>(host::inputSignal(s, 1));
  const auto* phaseVoltages = static_cast<const double*>(host::inputSignal(s, 2));
  const auto* gridFrequency = static_cast<const double*>(host::inputSignal(s, 3));
  const auto* positiveSequence = static_cast<const double*>(host::inputSignal(s, 4));
  const auto* negativeSequence = static_cast<const double*>(host::inputSignal(s, 5));
  const auto* activePower = static_cast<const double*>(host::inputSignal(s, 6));
  double* out0 = host::outputSignal(s, 0);
  double* out1 = host::outputSignal(s, 1);
  double* out2 = host::outputSignal(s, 2);
  double* out3 = host::outputSignal(s, 3);
  double* out4 = host::outputSignal(s, 4);

  for (int32_t e = 0; e < kSettingsElementCount; ++e) {
    copyElement(&userSettingsBuffer[e], settingsBus, table + kTripleLength * e);
  }
  for (int32_t e = 0; e < kSpecificationElementCount; ++e) {
    copyElement(&inverterSpecBuffer[e], specificationBus,
                table + kSpecificationTripleBase + kTripleLength * e);
  }
  inverterModelStep(userSettingsBuffer, powerSetpoint, phaseVoltages, gridFrequency,
                    positiveSequence, negativeSequence, activePower, inverterSpecBuffer, out0, out1,
                    out2, out3, out4);
}

void mdlTerminate(SimStruct* s) {
  releaseTable(s);
}
