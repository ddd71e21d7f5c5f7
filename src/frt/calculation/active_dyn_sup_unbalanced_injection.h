// Reactive current proportional to the voltage drop in per mille, negative-
// sequence currents proportional to the negative-sequence voltage, all scaled
// down jointly to the rated peak current, and active current in the room left.
#pragma once

#include "frt/calculation/active.h"

namespace qor::frt::calculation {

class ActiveDynSupUnbalancedInjection : public Active {
 public:
  explicit ActiveDynSupUnbalancedInjection(int index) : Active(index) {}

  void calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                 int32_t* negA, int32_t* negB) override;
};

}  // namespace qor::frt::calculation
