/*
 * Overwrites capture with the present uPos and the previous set-points on every call, keeping
 * detected false.
 */
#include "frt/detection/dynamic.h"

namespace qor::frt::detection {

bool Dynamic::detect(int32_t /*uMin*/, int32_t /*uMax*/, int32_t uPos, int32_t /*uNeg*/,
                     int32_t activePrev, int32_t reactivePrev) {
  capture = FaultCapture{uPos, activePrev, reactivePrev};
  detected = false;
  return false;
}

}  // namespace qor::frt::detection
