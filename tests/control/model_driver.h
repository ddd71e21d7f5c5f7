// Drives the model through its one entry point with the two records and the
// six measurement inputs held in plain arrays, as the block does.
#pragma once

#include <cmath>

#include "control/inverter_model.h"
#include "harness/reference_inverter.h"

struct ModelDriver {
  ModelDriver() { kp::copyInput(specification, reference_inverter::kSpecification); }

  // QOR_UserSettings: command, reactivePowerMode, fixedCosPhi,
  // fixedReactivePowerRel, fixedReactivePower, frtCalculationMode, frtGain,
  // powerSetpointGradient, reactiveTimeConstant.
  double settings[9] = {0, 0, 1000, 0, 0, 0, 0, 100000, 100};
  double powerSetpoint[1] = {reference_inverter::kFullPowerSetpoint};
  double phaseVoltages[3] = {reference_inverter::kNominalVoltage,
                             reference_inverter::kNominalVoltage,
                             reference_inverter::kNominalVoltage};
  double gridFrequency[1] = {reference_inverter::kNominalFrequency};
  double positiveSequenceVoltage[3] = {reference_inverter::kNominalVoltage,
                                       reference_inverter::kNominalVoltage,
                                       reference_inverter::kNominalVoltage};
  double negativeSequenceVoltage[3] = {0, 0, 0};
  double activePower[1] = {0};  // W
  // The reference inverter (harness/reference_inverter.h).
  double specification[10];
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
