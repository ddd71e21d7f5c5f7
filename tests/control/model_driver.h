// Drives the model through its one entry point with the two records and the
// six measurement inputs held in plain arrays, as the block does.
#pragma once

#include <cmath>

#include "control/inverter_model.h"

struct ModelDriver {
  // QOR_UserSettings: command, reactivePowerMode, fixedCosPhi,
  // fixedReactivePowerRel, fixedReactivePower, frtCalculationMode, frtGain,
  // powerSetpointGradient, reactiveTimeConstant.
  double settings[9] = {0, 0, 1000, 0, 0, 0, 0, 100000, 100};
  double powerSetpoint[1] = {100000};            // 0.001 % of rated active power
  double phaseVoltages[3] = {2300, 2300, 2300};  // 0.1 V
  double gridFrequency[1] = {50000};             // mHz
  double positiveSequenceVoltage[3] = {2300, 2300, 2300};
  double negativeSequenceVoltage[3] = {0, 0, 0};
  double activePower[1] = {0};  // W
  // The reference inverter: ratedPower, currentRange, currentLimit,
  // spareValue, cosPhiUnity, cosPhiMin, cosPhiMinCurrent, nominalVoltage,
  // nominalFrequency, auxiliaryValue.
  double specification[10] = {9000, 50000, 30000, 0, 1000, 800, 0, 2300, 50000, 0};
  // Outputs start at a value no command writes, so untouched outputs show.
  double out[5] = {-7, -7, -7, -7, -7};

  void step(double command) {
    settings[0] = command;
    inverterModelStep(settings, powerSetpoint, phaseVoltages, gridFrequency,
                      positiveSequenceVoltage, negativeSequenceVoltage, activePower, specification,
                      &out[0], &out[1], &out[2], &out[3], &out[4]);
  }
  void reset() { step(0.0); }
  void configure() { step(2.0); }
  void run(int steps = 1) {
    for (int i = 0; i < steps; ++i) step(1.0);
  }
};
