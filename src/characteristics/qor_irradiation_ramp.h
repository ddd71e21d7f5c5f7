// Irradiation ramp: limits how fast the active current may rise. Once per
// period it raises an upper current limit by a step that follows from the
// rise gradient, tracking the actual current from above while the limit is
// not binding, and turns that current limit into an upper active-power limit.
//
// Units: currents in mA (the unit of QorParameter::ratedCurrentPerPhase),
// voltages in 0.1 V, so voltage x current / 10000 is a power in W; power
// limits in Q15 of QorParameter::activePowerPerPhase (0x8000 = 100 %).
#pragma once

#include <cstdint>

#include "config/data_type.h"
#include "config/object_configurable.h"

class QorIrradiationRamp : public ObjectConfigurable {
 public:
  QorIrradiationRamp();
  // A copy (of the control core's whole record, say) is a new object and
  // registers itself and its values like any other.

  // Derives the period and the Q15 increment from the rise gradient and puts
  // the current limits at +-half the current range. Always Ok.
  int update() override;
  // Clears the current step, both power limits and the elapsed count; the next
  // process() derives everything again.
  void reset() override;

  // One call of the rise limiter; returns the new lower current limit (mA).
  int32_t process(int32_t current, int32_t voltage);
  // Writes the power limits (Q15).
  void getPowerLimits(int32_t* lower, int32_t* upper) const;
  // Writes the current limits in Q15 of half the current range and returns the
  // lower one. With less than 2 in the current range both are 0.
  int32_t getCurrentLimits(int32_t* lower, int32_t* upper) const;
  // Q15 fraction of the rated current added per period, for a gradient in
  // 0.001 % per 1000 elapsed units and a period in elapsed units: 0 for a
  // period of 0 or above 10^8.
  static int32_t rampIncrementQ15(int32_t gradient, uint32_t period);

  DataType<int> currentRange{0, 0x90011802u, -3, ParameterMode::Mandatory};  // full scale, mA
  DataType<int> spareRange{0, 0x90011801u, -1, ParameterMode::Mandatory};    // not read
  DataType<unsigned char> risingEnabled{0, 0x82001F16u, 0, ParameterMode::Optional};
  DataType<unsigned char> fallingEnabled{0, 0x83001F16u, 0, ParameterMode::Optional};  // not read
  DataType<int> risingGradient{0, 0x82001F23u, -3,
                               ParameterMode::Optional};  // 0.001 % per 1000 units
  DataType<int> fallingGradient{0, 0x83001F23u, -3, ParameterMode::Optional};  // not read

  int32_t risingIncrementQ15 = 0;      // Q15 of the rated current per period
  int32_t upperCurrentLimit = 0;       // mA
  int32_t lowerCurrentLimit = 0;       // mA, minus half the current range
  int32_t risingCurrentStep = 0x8000;  // mA per period
  int32_t upperPowerLimit = 0x8000;    // Q15 of the per-phase active power
  int32_t lowerPowerLimit = -0x8000;   // Q15 of the per-phase active power
  int32_t risingPeriod = 0;            // elapsed units per step: 500, 100 or 20 (compared unsigned)
  int32_t risingElapsed = 0;           // +10 per process() call
  bool initialised = false;            // process() has run update() and derived the step
};
