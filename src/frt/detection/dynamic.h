// Detection that follows its inputs on every call and never reports a fault.
#pragma once

#include "frt/detection/detection_mode.h"

namespace qor::frt::detection {

class Dynamic : public DetectionMode {
 public:
  explicit Dynamic(int index) : DetectionMode(index) {}

  bool detect(int32_t uMin, int32_t uMax, int32_t uPos, int32_t uNeg, int32_t activePrev,
              int32_t reactivePrev) override;
};

}  // namespace qor::frt::detection
