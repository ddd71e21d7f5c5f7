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
// QOR_UserSettings's triples come first, InverterSpecification's follow them.
// The table's size is the block's own (114 entries, 456 bytes), whatever the
// triples use; the entries after the last triple stay unused.
constexpr int32_t kBusElementTableEntries = 114;
constexpr std::size_t kBusElementTableBytes = kBusElementTableEntries * sizeof(int32_t);  // 456
constexpr int32_t kTripleLength = 3;
// First entry of InverterSpecification's triples: right after the settings'.
constexpr int32_t kSpecificationTripleBase = kSettingsElementCount * kTripleLength;
// Entries the triples of both buses use, from entry 0.
constexpr int32_t kUsedTableEntries =
    kSpecificationTripleBase + kSpecificationElementCount * kTripleLength;
constexpr int32_t kSupportedElementBytes = 8;  // one scalar double
static_assert(kBusElementTableBytes == 456);
static_assert(kUsedTableEntries <= kBusElementTableEntries,
              "the triples of both buses must fit in the bus element table");
