#include "frt/frt.h"

namespace qor::frt {

Frt::Frt()
    : enable{0, 0x8300191Du, 0, ParameterMode::Mandatory},
      regions{Region{1}, Region{2}, Region{3}} {}

void Frt::detect(int32_t uMin, int32_t uMax, int32_t uPos, int32_t uNeg, int32_t activePrev,
                 int32_t reactivePrev) {
  if (enable.value != 1) {
    activeCode = 0;
    active = false;
    return;
  }
  // Every region's detection runs on every call, whatever the others return;
  // a region without a chosen detection does not detect.
  bool detects[regionCount] = {};
  for (int i = 0; i < regionCount; ++i) {
    detection::DetectionMode* chosen = regions[i].detection;
    if (chosen != nullptr) {
      detects[i] = chosen->detect(uMin, uMax, uPos, uNeg, activePrev, reactivePrev);
    }
  }
  // The highest detecting region with a non-zero selector gives the fault code;
  // region 1's selector 0 gives 0 like no detection.
  const int32_t c1 = regions[0].calculationSelect.value;
  const int32_t c2 = regions[1].calculationSelect.value;
  const int32_t c3 = regions[2].calculationSelect.value;
  if (detects[2] && c3 != 0) {
    activeCode = c3;
  } else if (detects[1] && c2 != 0) {
    activeCode = c2;
  } else if (detects[0]) {
    activeCode = c1;
  } else {
    activeCode = 0;
  }
  active = activeCode != 0;
}

void Frt::calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* activeOut, int32_t* reactive,
                    int32_t* negA, int32_t* negB) {
  if (enable.value != 1) return;
  for (Region& region : regions) {
    region.calculate(u, neg1, neg2, activeOut, reactive, negA, negB);
  }
}

int Frt::update() {
  // Thresholds must not rise from region 1 to region 3; a region without a
  // chosen detection is left out of the comparison.
  bool havePrevious = false;
  int32_t previous = 0;
  for (const Region& region : regions) {
    if (region.detection == nullptr) continue;
    const int32_t threshold = region.detection->effectiveThreshold();
    if (havePrevious && threshold > previous) return static_cast<int>(UpdateStatus::Invalid);
    previous = threshold;
    havePrevious = true;
  }
  return static_cast<int>(UpdateStatus::Ok);
}

void Frt::reset() {
  active = false;
  activeCode = 0;
}

}  // namespace qor::frt
