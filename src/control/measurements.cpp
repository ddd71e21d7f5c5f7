#include "control/measurements.h"

#include <cstdint>

#include "control/control_interface.h"
#include "control/model_objects.h"
#include "control/power_limits.h"
#include "control/reactive_setpoint.h"
#include "fixedpoint/fixed_point.h"
#include "fixedpoint/wrapping.h"

namespace {

constexpr int32_t kWindow = 10;
constexpr int32_t kSlowWindow = 60;
constexpr int32_t kDecimation = 10;  // a push on every 11th call

int32_t callsSincePush = 0;

// Pushes the samples of every 11th call into the 10-entry moving averages and
// the positive-sequence block sum; the ten calls in between change nothing.
// uMax and uPos in 0.1 V, frequency in mHz, power in W.
void averageMeasurements(int32_t uMax, int32_t uPos, int32_t frequency, int32_t power) {
  ControlState& s = controlState;
  callsSincePush += 1;
  if (callsSincePush > kDecimation) {
    s.avgUMaxRaw = movingAverage(s.histUMaxRaw, uMax, kWindow);
    s.avgUPosRaw = movingAverage(s.histUPosRaw, uPos, kWindow);
    s.avgFreqRaw = movingAverage(s.histFreqRaw, frequency, kWindow);
    s.avgPowerRaw = movingAverage(s.histPowerRaw, power, kWindow);
    s.sumUPosRaw = wrappingAdd32(s.sumUPosRaw, uPos);
    s.blockCount += 1;
    callsSincePush = 0;
  }
}

}  // namespace

int32_t decimationCount() {
  return callsSincePush;
}

void filterMeasurements(int32_t uMax, int32_t uPos, int32_t frequency, int32_t power, bool frozen) {
  averageMeasurements(uMax, uPos, frequency, power);
  // Both run on every call and, on a pushing call, see the new averages.
  updatePowerLimits(frozen);
  stepReactivePower();
}

void updateSlowAverages() {
  ControlState& s = controlState;
  if (s.blockCount > 0) {
    s.avgUPosRaw1000 = s.sumUPosRaw / s.blockCount;
    s.sumUPosRaw = 0;
    s.blockCount = 0;
  }
  s.preFaultUPos = movingAverage(s.histUPosRaw60, s.avgUPosRaw1000, kSlowWindow);
}

void fillInts(int32_t* p, int32_t value, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) p[i] = value;
}

void resetMeasurementWindows() {
  ControlState& s = controlState;
  const int32_t v = static_cast<int32_t>(qorParameter.nominalVoltage.value);    // 0.1 V
  const int32_t f = static_cast<int32_t>(qorParameter.nominalFrequency.value);  // mHz
  fillInts(s.histUPosRaw60, v, kSlowWindow);
  s.preFaultUPos = v;
  fillInts(s.histUMaxRaw, v, kWindow);
  s.avgUMaxRaw = v;
  fillInts(s.histUPosRaw, v, kWindow);
  s.avgUPosRaw = v;
  fillInts(s.histFreqRaw, f, kWindow);
  s.avgFreqRaw = f;
  fillInts(s.histPowerRaw, 0, kWindow);
  s.avgPowerRaw = 0;
}

void resetLimitersAndAverages() {
  ControlState& s = controlState;
  s.activeReactiveMode = static_cast<int32_t>(qorParameter.reactiveMode.value);
  s.reactiveModeChanging = 0;

  s.startupRamp.configure(1, 0, 0, 100000);
  s.startupRamp.preset(0, 100000);
  s.powerSetpointRamp.configure(1, 100000, 100000, 100000);
  s.powerSetpointRamp.preset(100000, 100000);
  s.lastPowerSetpoint = 100000;
  s.powerSetpointFalling = 0;

  clearPowerLimits();

  s.sumUPosRaw = 0;
  s.blockCount = 0;
  s.avgUPosRaw1000 = static_cast<int32_t>(qorParameter.nominalVoltage.value);

  // A lag with time constant 5000 steps standing at the requested mode's
  // neutral value: cos phi 1 (1000 on the 0..2000 cos phi scale) for the
  // cos phi modes, otherwise reactive power 0 (of 100000).
  switch (toReactivePowerMode(qorParameter.reactiveMode.value)) {
    case ReactivePowerMode::CosPhiOne:
    case ReactivePowerMode::FixedCosPhi:
    case ReactivePowerMode::CosPhiOverP:
      s.reactiveSetpointFilter.configure(0, 1000, 5000, 2000);
      s.reactiveSetpointFilter.preset(1000, 2000);
      break;
    default:  // the other modes and no mode
      s.reactiveSetpointFilter.configure(0, 0, 5000, 100000);
      s.reactiveSetpointFilter.preset(0, 100000);
      break;
  }

  resetMeasurementWindows();
}

int32_t processIrradiationRamp(int32_t current, int32_t voltage) {
  return controlState.irradiationRamp.process(current, voltage);
}

int32_t preFaultUPos() {
  return controlState.preFaultUPos;
}
