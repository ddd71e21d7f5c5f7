// Drives the model through its one entry point with the reference inverter,
// the way the block does: two records, six measurement inputs, five outputs.
#pragma once

#include <cstdint>

#include "control/inverter_model.h"
#include "control/model_objects.h"

struct FrtStepDriver {
  // QOR_UserSettings: command, reactivePowerMode, fixedCosPhi,
  // fixedReactivePowerRel, fixedReactivePower, frtCalculationMode, frtGain,
  // powerSetpointGradient, reactiveTimeConstant.
  double settings[9] = {0, 0, 1000, 0, 0, 5, 2000, 100000, 100};
  double powerSetpoint[1] = {100000};            // 0.001 % of rated active power
  double phaseVoltages[3] = {2300, 2300, 2300};  // 0.1 V
  double gridFrequency[1] = {50000};             // mHz
  double positiveSequenceVoltage[3] = {2300, 2300, 2300};
  double negativeSequenceVoltage[3] = {0, 0, 0};
  double activePower[1] = {0};  // W
  // The reference inverter: 9000 W, current range 50000, current limit 30000,
  // cos phi 1 = 1000, cos phi min 800, nominal 230.0 V, 50 Hz.
  double specification[10] = {9000, 50000, 30000, 0, 1000, 800, 0, 2300, 50000, 0};
  double out[5] = {-7, -7, -7, -7, -7};

  void step(double command) {
    settings[0] = command;
    inverterModelStep(settings, powerSetpoint, phaseVoltages, gridFrequency,
                      positiveSequenceVoltage, negativeSequenceVoltage, activePower, specification,
                      &out[0], &out[1], &out[2], &out[3], &out[4]);
  }
  // Reset with the reference inverter, then configure with the given
  // calculation selector (or 10.0 for the preset) and k-factor (0.001).
  void start(double frtCalculationMode, double frtGain) {
    settings[5] = frtCalculationMode;
    settings[6] = frtGain;
    step(0.0);
    step(2.0);
  }
  void run(int steps = 1) {
    for (int i = 0; i < steps; ++i) step(1.0);
  }
  // Every phase and both positive-sequence voltages at v (0.1 V), no negative sequence.
  void symmetric(double v) {
    for (double& u : phaseVoltages) u = v;
    for (double& u : positiveSequenceVoltage) u = v;
    for (double& u : negativeSequenceVoltage) u = 0;
  }
};
