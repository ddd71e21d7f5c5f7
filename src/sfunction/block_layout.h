// The block's layout, shared by the set-up and run-time callbacks: its ports,
// the module records the bus inputs are copied into, and the bus element table.
#pragma once

#include <cstddef>
#include <cstdint>

// The block's ports as mdlInitializeSizes declares them and the run-time
// callbacks rely on them: input 0 the bus QOR_UserSettings, inputs 1 to 6
// doubles, input 7 the bus InverterSpecification (each bus of width 1, one
// bus signal), and five double outputs of width 1.
constexpr int32_t kInputPortCount = 8;
constexpr int32_t kOutputPortCount = 5;
constexpr int32_t kSettingsPort = 0;
constexpr int32_t kSpecificationPort = 7;
// Widths of the double input ports 1 to 6.
constexpr int32_t kDoubleInputWidths[6] = {1, 3, 1, 3, 3, 1};
constexpr const char* kSettingsBus = "QOR_UserSettings";
constexpr const char* kSpecificationBus = "InverterSpecification";

// The module records that mdlOutputs fills from the two bus inputs every step
// (element i at index i; one scalar double per bus element).
constexpr int32_t kSettingsElementCount = 9;        // QOR_UserSettings
constexpr int32_t kSpecificationElementCount = 10;  // InverterSpecification

extern double userSettingsBuffer[kSettingsElementCount];
extern double inverterSpecBuffer[kSpecificationElementCount];

// The bus element table: one triple (byte offset within the bus signal, size
// of one element in bytes, number of elements) per bus element, all int32_t.
// Triples 0..8 describe QOR_UserSettings, triples 9..18 InverterSpecification.
// The table has room for 114 entries, of which 0..56 are used.
constexpr int32_t kBusElementTableEntries = 114;
constexpr std::size_t kBusElementTableBytes = kBusElementTableEntries * sizeof(int32_t);  // 456
constexpr int32_t kTripleLength = 3;
constexpr int32_t kSpecificationTripleBase = 27;  // first entry of InverterSpecification
constexpr int32_t kSupportedElementBytes = 8;     // one scalar double
static_assert(kBusElementTableBytes == 456);
