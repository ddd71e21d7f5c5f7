// Detection on the normalised positive-sequence voltage plus (over-voltage)
// or minus (under-voltage) the normalised negative-sequence voltage.
#pragma once

#include "frt/detection/detection_mode.h"

namespace qor::frt::detection {

class UacPosNorm : public DetectionMode {
 public:
  explicit UacPosNorm(int index) : DetectionMode(index) {}

  void reset() override;
  bool detect(int32_t uMin, int32_t uMax, int32_t uPos, int32_t uNeg, int32_t activePrev,
              int32_t reactivePrev) override;
};

}  // namespace qor::frt::detection
