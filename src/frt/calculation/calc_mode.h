// Root of the fault current calculations: each turns the values that its
// region's detection recorded at the fault's start, the present voltages and
// its own gains into the four current set-points.
#pragma once

#include <cstdint>

#include "frt/detection/detection_mode.h"

namespace qor::frt::calculation {

class CalcMode {
 public:
  // u: voltage of the calculation (0.1 V); neg1, neg2: negative-sequence
  // components (0.1 V). Outputs in Q15 of half the current range.
  virtual void calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                         int32_t* negA, int32_t* negB) = 0;

  // The region's chosen detection; null until the region's update sets it.
  detection::DetectionMode* detection = nullptr;

 protected:
  CalcMode() = default;
  ~CalcMode() = default;
  CalcMode(const CalcMode&) = delete;
  CalcMode& operator=(const CalcMode&) = delete;
};

}  // namespace qor::frt::calculation
