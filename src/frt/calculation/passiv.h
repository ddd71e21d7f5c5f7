// Holds the set-points from before the fault; no negative-sequence current.
#pragma once

#include "frt/calculation/calc_mode.h"

namespace qor::frt::calculation {

class Passiv : public CalcMode {
 public:
  explicit Passiv(int /*index*/) {}

  void calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                 int32_t* negA, int32_t* negB) override;
};

}  // namespace qor::frt::calculation
