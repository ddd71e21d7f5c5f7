// The reference inverter that the tests and the fuzz targets drive: 9 kW
// (3 kW per phase), current range 50000 (0.001 A full scale), current limit
// 30000, cos phi down to 0.8, on a 230.0 V, 50 Hz grid. Its values in the
// units of the block's inputs.
#pragma once

#include "platform/host/step_inputs.h"

namespace reference_inverter {

// The inverter and its grid, and the power set-point of full power.
constexpr double kRatedPower = 9000;           // W, 3 kW per phase
constexpr double kCurrentRange = 50000;        // full scale, 0.001 A
constexpr double kCurrentLimit = 30000;        // Q15 of half the current range
constexpr double kCosPhiUnity = 1000;          // the value standing for cos phi = 1
constexpr double kCosPhiMin = 800;             // 0.001
constexpr double kNominalVoltage = 2300;       // 0.1 V, phase
constexpr double kNominalFrequency = 50000;    // mHz
constexpr double kFullPowerSetpoint = 100000;  // 0.001 % of rated active power

// InverterSpecification in element order.
constexpr double kSpecification[] = {
    kRatedPower,
    kCurrentRange,
    kCurrentLimit,
    0,  // spareValue, unused
    kCosPhiUnity,
    kCosPhiMin,
    0,  // cosPhiMinCurrent: no limit
    kNominalVoltage,
    kNominalFrequency,
    0,  // auxiliaryValue, unused
};

// QOR_UserSettings in element order for a run in nominal operation: command
// run (1), reactive mode 0 (cos phi = 1), fixed cos phi 1000, fixed relative
// and absolute reactive power 0, fault ride-through preset (10), k-factor 2.0
// (2000), power ramp 200 % per 1000 steps (200000), reactive time constant
// 100 steps.
constexpr double kRunSettings[] = {1, 0, 1000, 0, 0, 10, 2000, 200000, 100};

// The six measurement inputs in nominal operation at full power: power
// set-point, phase voltages, frequency, positive sequence (magnitude, the
// fault calculation's voltage, unused), negative sequence, active power.
constexpr double kPowerSetpoint[] = {kFullPowerSetpoint};
constexpr double kPhaseVoltages[] = {kNominalVoltage, kNominalVoltage, kNominalVoltage};
constexpr double kGridFrequency[] = {kNominalFrequency};
constexpr double kPositiveSequenceVoltage[] = {kNominalVoltage, kNominalVoltage, 0};
constexpr double kNegativeSequenceVoltage[] = {0, 0, 0};
constexpr double kActivePower[] = {kRatedPower};

// The block's inputs of a run step in nominal operation at full power. Each
// array above has the length of its input (block_ports.h), or this does not
// compile.
inline kp::StepInputs runInputs() {
  kp::StepInputs in;
  kp::copyInput(in.settings, kRunSettings);
  kp::copyInput(in.specification, kSpecification);
  kp::copyInput(in.powerSetpoint, kPowerSetpoint);
  kp::copyInput(in.phaseVoltages, kPhaseVoltages);
  kp::copyInput(in.gridFrequency, kGridFrequency);
  kp::copyInput(in.positiveSequenceVoltage, kPositiveSequenceVoltage);
  kp::copyInput(in.negativeSequenceVoltage, kNegativeSequenceVoltage);
  kp::copyInput(in.activePower, kActivePower);
  return in;
}

}  // namespace reference_inverter
