#include "frt/detection/uac_pos_norm.h"

#include "control/control_interface.h"

namespace qor::frt::detection {

void UacPosNorm::reset() {
  resetWithCounters();
}

bool UacPosNorm::detect(int32_t /*uMin*/, int32_t /*uMax*/, int32_t uPos, int32_t uNeg,
                        int32_t activePrev, int32_t reactivePrev) {
  bool beyond = false;
  if (effectiveNominal != 0) {
    // Each sequence normalised on its own (0.001 % of effectiveNominal).
    const int64_t p = normalise(uPos);
    const int64_t n = normalise(uNeg);
    beyond = isBeyond(direction > 0 ? p + n : p - n);
  }
  if (advance(beyond)) {
    // The long-term positive-sequence average is the reference, not uPos.
    capture = FaultCapture{preFaultUPos(), activePrev, reactivePrev};
  }
  return detected;
}

}  // namespace qor::frt::detection
