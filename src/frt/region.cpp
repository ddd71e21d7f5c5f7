/*
 * Builds every detection and calculation of one region with its index; update picks one of each by
 * the selectors and links the calculation to that detection. calculate runs the picked calculation
 * only while its detection holds a fault, so update must come first.
 */
#include "frt/region.h"

#include "frt/region_id.h"

namespace qor::frt {

Region::Region(int index)
    : detectionSelect{0, regionId(0x87001916u, index), 0, ParameterMode::Optional},
      calculationSelect{0, regionId(0x88001916u, index), 0, ParameterMode::Optional},
      staticA{index},
      staticB{index},
      uacPosNorm{index},
      passiv{index},
      zeroCurrent{index},
      activeNominalBased{index},
      activeBaundaryBased{index},
      activeDynSupUnbalancedInjection{index} {}

int Region::update() {
  // Any detectionSelect value other than StaticB and UacPosNorm, 0 included, chooses staticA.
  switch (static_cast<DetectionSelect>(detectionSelect.value)) {
    case DetectionSelect::StaticB:
      detection = &staticB;
      break;
    case DetectionSelect::UacPosNorm:
      detection = &uacPosNorm;
      break;
    default:
      detection = &staticA;
      break;
  }
  // Off and any unknown value choose passiv.
  switch (static_cast<CalculationSelect>(calculationSelect.value)) {
    case CalculationSelect::ZeroCurrent:
      calculation = &zeroCurrent;
      break;
    case CalculationSelect::ActiveNominalBased:
      calculation = &activeNominalBased;
      break;
    case CalculationSelect::ActiveBaundaryBased:
      calculation = &activeBaundaryBased;
      break;
    case CalculationSelect::ActiveDynSupUnbalancedInjection:
      calculation = &activeDynSupUnbalancedInjection;
      break;
    default:
      calculation = &passiv;
      break;
  }
  // The calculation reads this detection's capture, so the link is renewed on every update even
  // when only the detection changed.
  calculation->detection = detection;
  return static_cast<int>(UpdateStatus::Ok);
}

void Region::calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                       int32_t* negA, int32_t* negB) {
  // A region that was never updated has nothing chosen and stays out.
  if (detection == nullptr || calculation == nullptr) return;
  // Without a held fault the outputs keep their values, so an earlier region's or the caller's
  // set-points remain.
  if (!detection->detected) return;
  calculation->calculate(u, neg1, neg2, active, reactive, negA, negB);
}

}  // namespace qor::frt
