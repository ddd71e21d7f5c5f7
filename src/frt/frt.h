// Fault ride-through supervisor: the enable value and three voltage regions.
// Decides on every run step whether fault ride-through is active and lets the
// detecting regions calculate the current set-points while it is.
#pragma once

#include <cstdint>

#include "config/data_type.h"
#include "config/object_configurable.h"
#include "frt/region.h"

namespace qor::frt {

class Frt : public ObjectConfigurable {
 public:
  static constexpr int regionCount = 3;

  Frt();
  Frt(const Frt&) = delete;
  Frt& operator=(const Frt&) = delete;

  // Ok, or Invalid when the effective thresholds rise from region 1 to region 3.
  int update() override;
  void reset() override;

  // Voltages in 0.1 V (smallest and largest phase, positive and negative
  // sequence magnitudes); previous set-points in Q15 of half the current range.
  void detect(int32_t uMin, int32_t uMax, int32_t uPos, int32_t uNeg, int32_t activePrev,
              int32_t reactivePrev);

  // Every detecting region in the order 1, 2, 3; a later one overwrites.
  void calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                 int32_t* negA, int32_t* negB);

  DataType<unsigned char> enable;  // fault ride-through works only at exactly 1
  Region regions[regionCount];
  int32_t activeCode = 0;  // calculationSelect of the deciding region, 0 when none
  bool active = false;     // activeCode is not 0
};

}  // namespace qor::frt
