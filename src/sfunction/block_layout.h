// The block's layout, shared by the set-up and run-time callbacks: its ports,
// the module records the bus inputs are copied into, and the bus element table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sfunction/block_ports.h"

// The module records that mdlOutputs fills from the two bus inputs every step
// (element i at index i; one scalar double per bus element).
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
