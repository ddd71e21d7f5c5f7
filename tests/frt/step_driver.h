// The model driver with fault ride-through settings and symmetric voltages.
#pragma once

#include "control/model_driver.h"
#include "control/model_objects.h"

struct FrtStepDriver : ModelDriver {
  FrtStepDriver() {
    settings[5] = 5;     // frtCalculationMode: unbalanced injection in every region
    settings[6] = 2000;  // frtGain: k-factor 2.0
  }
  // Reset with the reference inverter, then configure with the given
  // calculation selector (or 10.0 for the preset) and k-factor (0.001).
  void start(double frtCalculationMode, double frtGain) {
    settings[5] = frtCalculationMode;
    settings[6] = frtGain;
    reset();
    configure();
  }
  // Every phase and both positive-sequence voltages at v (0.1 V), no negative sequence.
  void symmetric(double v) {
    for (double& u : phaseVoltages) u = v;
    for (double& u : positiveSequenceVoltage) u = v;
    for (double& u : negativeSequenceVoltage) u = 0;
  }
};
