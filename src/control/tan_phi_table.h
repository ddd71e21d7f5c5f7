// tan(arccos(i / 1000)) in Q14 for a cos phi of i per mille, i = 0..1000.
#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t kTanPhiTableLast = 1000;

extern const std::array<int32_t, kTanPhiTableLast + 1> tanPhiTable;

// The entry for a cos phi index, the index clamped to 0..1000 so that no
// index can read outside the table.
int32_t tanPhiAt(uint32_t index);
