#include "control/tan_phi_table.h"

#include <array>
#include <cstdint>

namespace {

constexpr uint64_t isqrt(uint64_t x) {
  uint64_t r = 0;
  uint64_t bit = uint64_t{1} << 62;
  while (bit > x) bit >>= 2;
  while (bit != 0) {
    if (x >= r + bit) {
      x -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return r;
}

// Entry i = floor(16384 x sqrt(10^6 - i^2) / i), exact: floor(floor(sqrt(N)) / i)
// equals floor(sqrt(N) / i) for N = 16384^2 (10^6 - i^2). Entry 0 (never read)
// is 0xEFFFFF and entry 800 is 12287, one below its exact value.
constexpr std::array<int32_t, kTanPhiTableLast + 1> makeTable() {
  std::array<int32_t, kTanPhiTableLast + 1> t{};
  t[0] = 0xEFFFFF;
  for (uint64_t i = 1; i <= kTanPhiTableLast; ++i) {
    const uint64_t n = uint64_t{16384} * 16384 * (1000000 - i * i);
    t[i] = static_cast<int32_t>(isqrt(n) / i);
  }
  t[800] = 12287;
  return t;
}

constexpr std::array<int32_t, kTanPhiTableLast + 1> kTable = makeTable();

static_assert(kTable[1] == 16383991 && kTable[70] == 233482 && kTable[71] == 230178);
static_assert(kTable[300] == 52097 && kTable[600] == 21845 && kTable[1000] == 0);

}  // namespace

constinit const std::array<int32_t, kTanPhiTableLast + 1> tanPhiTable = makeTable();

int32_t tanPhiAt(uint32_t index) {
  return tanPhiTable[index > kTanPhiTableLast ? kTanPhiTableLast : index];
}
