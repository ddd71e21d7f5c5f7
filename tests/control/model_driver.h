// Drives the model through its one entry point with one step's inputs held in
// the host's record of them (kp::StepInputs): the reference inverter's inputs
// in nominal operation at full power (harness/reference_inverter.h), with the
// driver's own settings and no measured power.
#pragma once

#include <cmath>

#include "control/inverter_model.h"
#include "harness/reference_inverter.h"
#include "platform/host/step_inputs.h"

struct ModelDriver {
  // QOR_UserSettings: command (the step's), reactive mode 0 (cos phi = 1),
  // fixed cos phi 1000, fixed relative and absolute reactive power 0, then,
  // unlike the harness's run settings, fault ride-through calculation and
  // k-factor 0 (it never becomes active) and the power ramp at 100 % per 1000
  // steps (100000); reactive time constant 100 steps. The tests' derivations
  // start from these.
  static constexpr double kSettings[] = {0, 0, 1000, 0, 0, 0, 0, 100000, 100};
  // Measured active power 0 W, unlike the harness's rated power: a configure
  // restarts the set-point ramp from the measured power, and the tests'
  // ramps start from 0 W.
  static constexpr double kActivePower[] = {0};
  // Outputs start at a value no command writes, so untouched outputs show.
  static constexpr double kUntouched = -7;

  ModelDriver() {
    kp::copyInput(in.settings, kSettings);
    kp::copyInput(in.activePower, kActivePower);
    for (double& o : out) o = kUntouched;
  }

  kp::StepInputs in = reference_inverter::runInputs();
  double out[kOutputPortCount];

  void step(double command) {
    in.settings[0] = command;
    inverterModelStep(in.settings, in.powerSetpoint, in.phaseVoltages, in.gridFrequency,
                      in.positiveSequenceVoltage, in.negativeSequenceVoltage, in.activePower,
                      in.specification, &out[0], &out[1], &out[2], &out[3], &out[4]);
  }
  void reset() { step(0.0); }
  void configure() { step(2.0); }
  void run(int steps = 1) {
    for (int i = 0; i < steps; ++i) step(1.0);
  }
};
