// The inverter's device and grid parameter set: ratings, nominal grid values,
// cos phi limits, the configured reactive-power mode with its set-points, ramp
// settings, correction coefficients and the values derived from them.
// One instance, `qorParameter`, is defined with the other model objects.
#pragma once

#include <cstdint>

#include "config/data_type.h"
#include "config/object_configurable.h"

// A symmetric limit: the positive bound and its negative.
struct LimitPair {
  int32_t upper = 0;
  int32_t lower = 0;
};

class QorParameter : public ObjectConfigurable {
 public:
  QorParameter() = default;

  // Re-derives the per-phase powers, the reactive limits, the rated currents
  // and the current-per-power factor. Returns UpdateStatus::Corrected when the
  // fallback power replaced the rated powers, UpdateStatus::Invalid (deriving
  // nothing) when one of the divisors would be zero, else UpdateStatus::Ok.
  int update() override;
  // Requested reactive mode 0, spare flag 1, default start-up ramp rate 10000.
  void reset() override;

  void resetCompensation();
  void backupReactiveSettings();
  void restoreReactiveSettings();
  // The derivations update() runs; each may also be called on its own. A
  // value whose divisor is 0 (per-phase apparent power, nominal voltage, half
  // the current range) comes out 0.
  void computeReactiveLimits();
  void computeCurrentPerPower();
  void computeRatedCurrent();

  // Members in registration order; plain members take no registry entry.
  DataType<int> phaseCount{3, 0x0a00141cu, 0, ParameterMode::Mandatory};
  DataType<unsigned char> spareRatingFlag{0, 0x1100141du, 0, ParameterMode::Mandatory};
  DataType<int> fallbackApparentPower{700, 0x80001407u, 0, ParameterMode::Mandatory};  // VA
  DataType<int> maxApparentPower{700, 0x02001407u, 0, ParameterMode::Mandatory};       // VA
  DataType<int> ratedActivePower{700, 0x81001405u, 0, ParameterMode::Mandatory};       // W
  int32_t activePowerPerPhase = 0;                                                     // W
  DataType<int> ratedApparentPower{700, 0x81001407u, 0, ParameterMode::Mandatory};     // VA
  int32_t apparentPowerPerPhase = 0;                                                   // VA
  DataType<int> minConsumptionPower{30, 0x0a001405u, 0, ParameterMode::Mandatory};     // W
  int32_t minConsumptionLimit = 0;  // Q15 of the rated active power, never positive
  // cos phi values in per mille
  DataType<unsigned int> cosPhiMinCurrent{300, 0x9e00190fu, -3, ParameterMode::Mandatory};
  DataType<unsigned int> cosPhiMin{300, 0x0100190fu, -3, ParameterMode::Mandatory};
  DataType<unsigned int> cosPhiUnity{1000, 0x0200190fu, -3, ParameterMode::Mandatory};
  DataType<unsigned int> nominalVoltage{2300, 0x81001e01u, -1, ParameterMode::Mandatory};  // 0.1 V
  DataType<unsigned int> nominalFrequency{50000, 0x81001e0bu, -3, ParameterMode::Mandatory};  // mHz
  DataType<int> currentRange{0, 0x90011802u, -3, ParameterMode::Mandatory};  // mA, full scale
  DataType<unsigned char> spareRuntimeFlag{0, 0u, 0, ParameterMode::Internal};
  DataType<int> auxiliaryValue{0, 0x0b001919u, 0, ParameterMode::Mandatory};
  DataType<unsigned int> reactiveMode{0, 0x81001916u, 0, ParameterMode::Mandatory};
  DataType<int> fixedCosPhi{1000, 0x0a00190fu, -3, ParameterMode::Mandatory};  // signed per mille
  DataType<int> fixedReactivePower{0, 0x0a001906u, 0, ParameterMode::Mandatory};  // var
  // 0.001 % of the per-phase apparent power
  DataType<int> fixedReactivePowerRel{0, 0x0a001925u, -3, ParameterMode::Mandatory};
  // Time constants in steps
  DataType<int> cosPhiTimeConstant{5000, 0x8600190du, -3, ParameterMode::Mandatory};
  DataType<int> reactivePowerTimeConstant{5000, 0x8800190du, -3, ParameterMode::Mandatory};
  DataType<int> reactivePowerRelTimeConstant{5000, 0x8700190du, -3, ParameterMode::Mandatory};
  DataType<unsigned char> keepActivePower{0, 0x8e00191du, 0, ParameterMode::Optional};
  DataType<int> reactiveBias{0, 0x15001919u, 0, ParameterMode::Mandatory};
  DataType<int> activeOffset{0, 0x87001919u, 0, ParameterMode::Mandatory};
  DataType<int> couplingCoefficientD{0, 0x8a001919u, 0, ParameterMode::Mandatory};  // Q15
  DataType<int> couplingCoefficientQ{0, 0x8b001919u, 0, ParameterMode::Mandatory};  // Q15
  DataType<unsigned char> fixedCosPhiUnderexcited{0, 0x8800191du, 0, ParameterMode::Mandatory};
  DataType<unsigned int> spareEnable{1, 0x8500191du, 0, ParameterMode::Optional};
  DataType<int> ratedActivePowerCopy{0, 0x81001405u, 0, ParameterMode::Mandatory};
  DataType<int> spareRuntimeValue{0, 0u, 0, ParameterMode::Internal};
  // Ramp rates and gradients in 0.001 % of the rated power per 1000 steps
  DataType<int> startupRampRate{1000, 0x85001923u, -3, ParameterMode::Mandatory};
  int32_t defaultStartupRampRate = 0;
  DataType<int> risingGradient{0, 0x80001f23u, -3, ParameterMode::Optional};
  DataType<int> fallingGradient{0, 0x81001f23u, -3, ParameterMode::Optional};
  DataType<unsigned char> risingGradientEnabled{0, 0x80001f1du, 0, ParameterMode::Optional};
  DataType<unsigned char> fallingGradientEnabled{0, 0x81001f1du, 0, ParameterMode::Optional};
  DataType<unsigned char> startupRampRateSelect{0, 0x8400191du, 0, ParameterMode::Mandatory};

  LimitPair maxReactivePowerPerPhase;  // var per phase
  LimitPair maxReactivePowerRel;       // 0.001 % of the per-phase apparent power
  int32_t compensationK1 = 0;
  int32_t currentPerPower = 0;  // var per phase and 0.1 V to Q15 of half the current range
  int32_t compensationK2 = 0;
  int32_t compensationK3 = 0;
  int32_t ratedCurrentPerPhase = 0;  // RMS, mA
  int32_t ratedPeakCurrentQ15 = 0;   // Q15 of half the current range
  int32_t reactiveSettingsBackup[7] = {};
};
