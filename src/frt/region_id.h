// Parameter ids of the values that every fault ride-through region holds once:
// the region's index (1, 2 or 3) in bits 16 to 23 of a common base id.
#pragma once

#include <cstdint>

namespace qor::frt {

// base with the low byte of index in bits 16 to 23.
constexpr uint32_t regionId(uint32_t base, int index) {
  return base | ((static_cast<uint32_t>(index) & 0xFFu) << 16);
}

}  // namespace qor::frt
