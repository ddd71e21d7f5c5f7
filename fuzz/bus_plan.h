// The bus types the module-callbacks target defines in its host: element
// offsets and bus sizes read from the input, bad ones included, and how many
// bytes of each bus signal the host keeps.
#pragma once

#include <cstdint>

#include "fuzz_reader.h"
#include "platform/host/block_host.h"

// The host keeps at most this many bytes of a bus signal.
constexpr int32_t kMaxBusBytes = 512;

// A bus as the host defines it, and the bytes of its signal the host keeps.
struct BusPlan {
  kp::BusLayout layout;
  int32_t storage = 0;  // bytes of the signal buffer
};

// Plan byte: bit 0 another element count (next byte % 13), bit 1 base and
// stride (next bytes: int8 base, stride % 25) instead of 0 and 8, bit 2 up to
// four elements get an interesting offset (interestingInt), bit 3 the size
// moves by an int8, bit 4 the size becomes an interesting value. Otherwise
// the bus is packed: `elements` doubles one after the other.
BusPlan planBus(FuzzReader& in, const char* name, int32_t elements);
