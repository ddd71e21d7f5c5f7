/*
 * Builds the Active base: each of its three values gets a default and an id, the two gain ids
 * carrying the region index.
 */
#include "frt/calculation/active.h"

namespace qor::frt::calculation {

namespace {

// Puts the low 8 bits of index into bits 16 to 23 of base: index 2 with 0x8000191C gives
// 0x8002191C, and index 258 gives the same.
uint32_t regionId(uint32_t base, int index) {
  return base | ((static_cast<uint32_t>(index) & 0xFFu) << 16);
}

}  // namespace

Active::Active(int index)
    : gain{0, regionId(0x8000191Cu, index), -3, ParameterMode::Optional},
      gainNegSeq{0, regionId(0x8500191Cu, index), -3, ParameterMode::Optional},
      nominalVoltage{2300, 0x81001E01u, -1, ParameterMode::Mandatory} {}

}  // namespace qor::frt::calculation
