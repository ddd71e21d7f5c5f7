#include "bus_plan.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "callbacks_input.h"
#include "src/sfunction/block_ports.h"

namespace {
constexpr int32_t kDoubleBytes = 8;
// Another element count is 0 to 12 (bus_plan.h): fewer and more than either bus has.
static_assert(kSettingsElementCount < 12 && kSpecificationElementCount < 12,
              "another element count (byte % 13) reaches past the elements of both buses");
}  // namespace

BusPlan planBus(FuzzReader& in, const char* name, int32_t elements) {
  const uint8_t mode = in.byte();
  int32_t count = elements;
  if (mode & 1) count = in.byte() % 13;
  int64_t base = 0;
  int64_t stride = kDoubleBytes;
  if (mode & 2) {
    base = static_cast<int8_t>(in.byte());
    stride = in.byte() % 25;
  }
  std::vector<int64_t> offsets(static_cast<std::size_t>(count));
  for (int32_t e = 0; e < count; ++e) offsets[static_cast<std::size_t>(e)] = base + e * stride;
  if (mode & 4) {
    const int32_t changes = in.byte() % 4 + 1;
    for (int32_t i = 0; i < changes && count > 0; ++i) {
      const std::size_t element = in.byte() % static_cast<std::size_t>(count);
      offsets[element] = interestingInt(in);
    }
  }
  int64_t size = 0;  // the end of the last element
  for (int64_t offset : offsets) size = std::max(size, offset + kDoubleBytes);
  if (mode & 8) size += static_cast<int8_t>(in.byte());
  if (mode & 16) size = interestingInt(in);
  size = std::clamp<int64_t>(size, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());

  BusPlan plan;
  plan.layout.name = name;
  plan.layout.size = static_cast<int32_t>(size);
  plan.storage = static_cast<int32_t>(std::clamp<int64_t>(size, 0, kMaxBusBytes));
  for (int64_t offset : offsets) {
    // The host keeps only the first kMaxBusBytes of a larger bus, so it moves
    // an element that would lie beyond them, yet within the bus, to the last
    // double it keeps.
    if (offset >= 0 && offset + kDoubleBytes > plan.storage && offset + kDoubleBytes <= size) {
      offset = plan.storage - kDoubleBytes;
    }
    plan.layout.offsets.push_back(static_cast<int32_t>(offset));
  }
  return plan;
}
