#include "frt/detection/static.h"

namespace qor::frt::detection {

void Static::reset() {
  resetWithCounters();
}

bool Static::detect(int32_t uMin, int32_t uMax, int32_t uPos, int32_t /*uNeg*/, int32_t activePrev,
                    int32_t reactivePrev) {
  const int32_t v = direction > 0 ? uMax : uMin;  // 0.1 V
  // Without a normalising voltage nothing is beyond.
  const bool beyond = effectiveNominal != 0 && isBeyond(normalise(v));
  if (advance(beyond)) {
    capture = FaultCapture{uPos, activePrev, reactivePrev};
  }
  return detected;
}

}  // namespace qor::frt::detection
