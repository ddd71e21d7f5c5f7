// One fault ride-through voltage region: owns one object of every detection
// and calculation class and chooses one of each by its two selectors.
#pragma once

#include <cstdint>

#include "config/data_type.h"
#include "config/object_configurable.h"
#include "frt/calculation.h"
#include "frt/detection.h"

namespace qor::frt {

// Values of Region::detectionSelect; every other value chooses StaticA.
enum class DetectionSelect : int { StaticA = 0, StaticB = 1, UacPosNorm = 2 };

// Values of Region::calculationSelect; every other value chooses Passiv and,
// unlike Off, makes fault ride-through active when the region detects.
enum class CalculationSelect : int {
  Off = 0,
  Passiv = 1,
  ZeroCurrent = 2,
  ActiveNominalBased = 3,
  ActiveBaundaryBased = 4,
  ActiveDynSupUnbalancedInjection = 5,
};

class Region : public ObjectConfigurable {
 public:
  explicit Region(int index);
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  // Chooses the detection and the calculation by the selectors and points the
  // calculation at the detection. Does not update the detection.
  int update() override;

  // Runs the chosen calculation while the chosen detection holds a fault.
  void calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                 int32_t* negA, int32_t* negB);

  DataType<int> detectionSelect;
  DataType<int> calculationSelect;
  detection::DetectionMode* detection = nullptr;  // null until the first update
  calculation::CalcMode* calculation = nullptr;   // null until the first update
  detection::Static staticA;
  detection::Static staticB;
  detection::UacPosNorm uacPosNorm;
  calculation::Passiv passiv;
  calculation::ZeroCurrent zeroCurrent;
  calculation::ActiveNominalBased activeNominalBased;
  calculation::ActiveBaundaryBased activeBaundaryBased;
  calculation::ActiveDynSupUnbalancedInjection activeDynSupUnbalancedInjection;
};

}  // namespace qor::frt
