// Values a detection records when it enters a fault; the fault current
// calculations start from them.
#pragma once

#include <cstdint>

namespace qor::frt::detection {

struct FaultCapture {
  int32_t voltageReference = 0;  // pre-fault voltage reference, 0.1 V
  int32_t activeBefore = 0;    // active set-point of the step before, Q15 of half the current range
  int32_t reactiveBefore = 0;  // reactive set-point of the step before, same unit
};

}  // namespace qor::frt::detection
