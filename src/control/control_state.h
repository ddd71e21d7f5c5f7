// The control core's shared module record. Include "control/model_objects.h",
// which brings the classes of the embedded model objects first.
#pragma once

#include <cstdint>

#include "control/model_objects.h"
#include "fixedpoint/ramp_filter.h"

// Voltages in 0.1 V, frequency in mHz, power in W, currents in Q15 of half the
// current range.
struct ControlState {
  int32_t reactiveOffset = 0;      // compensation offset of the current path
  int32_t sumUPosRaw = 0;          // positive-sequence samples pushed since the last slow update
  int32_t avgUPosRaw1000 = 0;      // sumUPosRaw / blockCount at the last slow update
  int32_t blockCount = 0;          // pushes since the last slow update
  int32_t histUPosRaw60[60] = {};  // history of preFaultUPos, newest first
  int32_t preFaultUPos = 0;        // mean positive-sequence voltage of the last 60 slow blocks
  int32_t histUMaxRaw[10] = {};
  int32_t histUPosRaw[10] = {};
  int32_t histFreqRaw[10] = {};
  int32_t histPowerRaw[10] = {};
  int32_t activeCurrentHistory[10] = {};  // active current requests of the cos phi path
  int32_t avgUMaxRaw = 0;                 // largest phase voltage, mean of every 11th sample
  int32_t avgUPosRaw = 0;                 // positive-sequence voltage, likewise
  int32_t avgFreqRaw = 0;                 // grid frequency, likewise
  int32_t avgPowerRaw = 0;                // active power, likewise
  int32_t activeReactiveMode = 0;         // the reactive-power mode applied
  uint8_t reactiveModeChanging = 0;       // 1 while settling at the old mode's neutral value
  RampFilter reactiveSetpointFilter;      // lag of the reactive set-point
  RampFilter startupRamp;                 // start-up ramp of the permitted power, scale 100000
  RampFilter powerSetpointRamp;           // ramp toward the power set-point, scale 100000
  QorIrradiationRamp irradiationRamp;     // rise limiter of the active current
  int32_t lastPowerSetpoint = 0;          // 0.001 % of rated active power
  int32_t powerSetpointFalling = 0;       // 1 after a falling set-point change
  int32_t upperLimitSource = 0;           // PowerLimitSource that last cut the active current
};

extern ControlState controlState;
