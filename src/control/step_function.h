// The commands of the model's step function (inverterModelStep) and the
// module values that carry its results from one call to the next.
#pragma once

#include <cstdint>

#include "control/bus_elements.h"

// The values of the settings' command element (QOR_UserSettings.command).
enum class StepCommand { Reset = 0, Run = 1, Configure = 2 };

// A command as the step function compares the command element: exactly, as a
// double (so -0.0 is the reset and NaN no command).
constexpr double commandValue(StepCommand command) {
  return static_cast<double>(static_cast<int>(command));
}

// The frtCalculationMode setting that chooses the fault ride-through preset,
// compared exactly as a double; every other value is truncated to one
// calculation selector for all three regions.
constexpr double kFrtPresetMode = 10.0;

// The smallest specification, each element as truncated, that a reset can
// apply (specificationUsable): below it the per-phase apparent power, half the
// current range or the nominal voltage is 0, and each is a divisor.
constexpr int32_t kMinUsableRatedPower = 3;      // W
constexpr int32_t kMinUsableCurrentRange = 2;    // 0.001 A
constexpr int32_t kMinUsableNominalVoltage = 1;  // 0.1 V

// Currents in Q15 of half the current range.
struct StepValues {
  int32_t activeSetpoint = 0;     // output 0
  int32_t reactiveSetpoint = 0;   // output 1
  int32_t negSeqSetpointA = 0;    // output 2
  int32_t negSeqSetpointB = 0;    // output 3
  int32_t reactiveModeValue = 0;  // mode value handed on by the configure command
  int32_t stepCounter = 0;        // run steps since the last slow-average update, 0..999
  // False until a reset command brings a usable specification; a run command
  // while not ready writes zeros and changes nothing.
  bool ready = false;
};

extern StepValues stepValues;

// settings_index and spec_index, the index of each element of the settings
// and specification records, come with the elements' names (bus_elements.h).

// True when the reset command can apply the specification: each of rated
// power, current range and nominal voltage, as truncated, at least its
// kMinUsable value above.
bool specificationUsable(const double* specification);
// The reset command's work on the model.
void applyInverterSpecification(const double* specification);
// Counts one run step; every 1000th runs the slow averages.
void tickSlowAverages();
// Largest and smallest of three doubles; a NaN anywhere yields c.
double max3(double a, double b, double c);
double min3(double a, double b, double c);
