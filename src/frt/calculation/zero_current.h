// No active current; the reactive current is only the voltage compensation.
#pragma once

#include "frt/calculation/calc_mode.h"

namespace qor::frt::calculation {

class ZeroCurrent : public CalcMode {
 public:
  explicit ZeroCurrent(int /*index*/) {}

  void calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                 int32_t* negA, int32_t* negB) override;
};

}  // namespace qor::frt::calculation
