// Base of the calculations with configurable gains. The object itself takes
// no registry entry; its three values do.
#pragma once

#include "config/data_type.h"
#include "frt/calculation/calc_mode.h"

namespace qor::frt::calculation {

class Active : public CalcMode {
 public:
  DataType<int> gain;            // reactive current over voltage drop, 0.001 (the k-factor)
  DataType<int> gainNegSeq;      // negative-sequence currents over negative-sequence voltage, 0.001
  DataType<int> nominalVoltage;  // 0.1 V that the voltage drop is related to

 protected:
  explicit Active(int index);
  ~Active() = default;
};

}  // namespace qor::frt::calculation
