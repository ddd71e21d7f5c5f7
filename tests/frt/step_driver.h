// The model driver with fault ride-through settings and symmetric voltages.
#pragma once

#include "control/model_driver.h"
#include "control/model_objects.h"

struct FrtStepDriver : ModelDriver {
  FrtStepDriver() {
    in.settings[5] = 5;     // frtCalculationMode: unbalanced injection in every region
    in.settings[6] = 2000;  // frtGain: k-factor 2.0
  }
  // Reset with the reference inverter, then configure with the given
  // calculation selector (or 10.0 for the preset) and k-factor (0.001).
  void start(double frtCalculationMode, double frtGain) {
    in.settings[5] = frtCalculationMode;
    in.settings[6] = frtGain;
    reset();
    configure();
  }
  // Every phase and both positive-sequence voltages at v (0.1 V), no negative sequence.
  void symmetric(double v) {
    for (double& u : in.phaseVoltages) u = v;
    for (double& u : in.positiveSequenceVoltage) u = v;
    for (double& u : in.negativeSequenceVoltage) u = 0;
  }
};
