// Detection on the phase extremes: the largest phase voltage against an
// over-voltage threshold, the smallest against an under-voltage threshold.
#pragma once

#include "frt/detection/detection_mode.h"

namespace qor::frt::detection {

class Static : public DetectionMode {
 public:
  explicit Static(int index) : DetectionMode(index) {}

  void reset() override;
  bool detect(int32_t uMin, int32_t uMax, int32_t uPos, int32_t uNeg, int32_t activePrev,
              int32_t reactivePrev) override;
};

}  // namespace qor::frt::detection
