/*
 * Holds one Q15 register per active-power limit source in powerLimitRegisters and reduces them to
 * one upper and one lower limit. updatePowerLimits, run every step, advances the start-up and
 * set-point ramps, copies the irradiation limits and steps the frequency and voltage
 * characteristics, or opens their limits while frozen. getUpperPowerLimit and getLowerPowerLimit
 * take the minimum or maximum over the registers, with a source code. getPowerCommand checks the
 * stored command against both limits. The setters turn watts into Q15 of the rated active power,
 * clamped to plus or minus that rating.
 */
#include "control/power_limits.h"

#include <cstdint>

#include "control/control_interface.h"
#include "control/model_objects.h"
#include "fixedpoint/saturation.h"
#include "fixedpoint/wrapping.h"

PowerLimitRegisters powerLimitRegisters;

namespace {

constexpr int32_t kFullScalePercent = 100000;  // 100 % in 0.001 %
constexpr int32_t kMaxGradient = 200000;       // 0.001 % per 1000 steps
constexpr int32_t kUnlimitedQ15 = 0x8147;      // 101 % of rated power

int32_t code(PowerLimitSource source) {
  return static_cast<int32_t>(source);
}

// Takes the candidate when it is strictly smaller (upper) or larger (lower):
// on a tie the earlier source keeps its code.
void takeSmaller(int32_t candidate, PowerLimitSource source, int32_t& limit, int32_t& which) {
  if (candidate < limit) {
    limit = candidate;
    which = code(source);
  }
}

void takeLarger(int32_t candidate, PowerLimitSource source, int32_t& limit, int32_t& which) {
  if (candidate > limit) {
    limit = candidate;
    which = code(source);
  }
}

}  // namespace

void clearPowerLimits() {
  // Every register returns to its default of 0.
  powerLimitRegisters = PowerLimitRegisters{};
}

void updatePowerLimits(bool frozen) {
  PowerLimitRegisters& r = powerLimitRegisters;
  controlState.startupRamp.step();
  r.startupUpperLimit = controlState.startupRamp.outputQ15();
  // The lower start-up limit mirrors the upper one: an upper limit of 16384 gives -16384.
  r.startupLowerLimit = wrappingSub32(0, r.startupUpperLimit);

  controlState.powerSetpointRamp.step();
  r.setpointLimit = controlState.powerSetpointRamp.outputQ15();

  controlState.irradiationRamp.getPowerLimits(&r.irradiationLowerLimit, &r.irradiationUpperLimit);

  // While frozen, the characteristic registers are set to plus or minus 0x7fff so they cannot
  // bind, and only the frequency characteristic is released.
  if (!frozen) {
    lineOverFrequency.step(controlState.avgPowerRaw, controlState.avgFreqRaw,
                           &r.frequencyUpperLimit, &r.frequencyLowerLimit);
    // Averaged largest phase voltage in 0.1 V, handed over in mV.
    lineOverVoltage.step(controlState.avgPowerRaw, wrappingMul32(controlState.avgUMaxRaw, 100),
                         &r.voltageUpperLimit, &r.voltageLowerLimit);
  } else {
    r.frequencyUpperLimit = 0x7fff;
    r.voltageUpperLimit = 0x7fff;
    r.frequencyLowerLimit = -0x7fff;
    r.voltageLowerLimit = -0x7fff;
    lineOverFrequency.releaseLimits();
  }

  // Both characteristics' timers run on every call, frozen or not.
  lineOverFrequency.tickTimers();
  lineOverVoltage.tickTimers();
}

int32_t getUpperPowerLimit(int32_t* source) {
  const PowerLimitRegisters& r = powerLimitRegisters;
  // The start-up limit is the starting value. Each later source replaces it only when strictly
  // smaller, so the order of the calls below decides ties.
  int32_t limit = r.startupUpperLimit;
  int32_t which = code(PowerLimitSource::Startup);
  // While a characteristic is engaged, the set-point ramp does not limit.
  if (!lineOverFrequency.isEngaged() && !lineOverVoltage.isEngaged()) {
    takeSmaller(r.setpointLimit, PowerLimitSource::Setpoint, limit, which);
  }
  takeSmaller(r.frequencyUpperLimit, PowerLimitSource::Frequency, limit, which);
  takeSmaller(r.voltageUpperLimit, PowerLimitSource::Voltage, limit, which);
  takeSmaller(r.externalPowerLimit, PowerLimitSource::External, limit, which);
  takeSmaller(r.irradiationUpperLimit, PowerLimitSource::Irradiation, limit, which);

  // No source is below full scale, so 101 % is reported with the Unlimited code.
  if (limit > 0x7fff) {
    *source = code(PowerLimitSource::Unlimited);
    return kUnlimitedQ15;
  }
  // A consumption limit closer to zero than the minimum consumption is pushed out to it. With
  // minConsumptionLimit -3277, a limit of -1000 becomes -3277.
  if (limit < 0 && limit > qorParameter.minConsumptionLimit) {
    limit = qorParameter.minConsumptionLimit;
    which = code(PowerLimitSource::MinConsumption);
  }
  *source = which;
  return limit;
}

int32_t getLowerPowerLimit(int32_t* source) {
  const PowerLimitRegisters& r = powerLimitRegisters;
  int32_t limit = r.startupLowerLimit;
  int32_t which = code(PowerLimitSource::Startup);
  takeLarger(r.frequencyLowerLimit, PowerLimitSource::Frequency, limit, which);
  takeLarger(r.voltageLowerLimit, PowerLimitSource::Voltage, limit, which);
  takeLarger(r.consumptionLimit, PowerLimitSource::Consumption, limit, which);
  // The external limit also bounds consumption, mirrored: 16384 gives a lower limit of -16384.
  takeLarger(wrappingSub32(0, r.externalPowerLimit), PowerLimitSource::External, limit, which);
  takeLarger(r.irradiationLowerLimit, PowerLimitSource::Irradiation, limit, which);
  // The inverter may always consume at least the minimum consumption power.
  if (limit > qorParameter.minConsumptionLimit) {
    limit = qorParameter.minConsumptionLimit;
    which = code(PowerLimitSource::MinConsumption);
  }
  *source = which;
  return limit;
}

void configureStartupRamp(bool immediate) {
  RampFilter& ramp = controlState.startupRamp;
  if (!immediate) {
    // A select value of 1 picks the configured rate; any other value picks the default.
    const int32_t rate = qorParameter.startupRampRateSelect.value == 1
                             ? qorParameter.startupRampRate.value
                             : qorParameter.defaultStartupRampRate;
    ramp.configure(1, kFullScalePercent, rate, kFullScalePercent);
    return;
  }
  // The preset puts the output at 99.99 % at once instead of ramping there.
  ramp.configure(1, 99990, 99990, kFullScalePercent);
  ramp.preset(99990, kFullScalePercent);
}

int32_t limitGradientByDirection(int32_t falling, int32_t gradient) {
  // An enabled gradient limit can only lower the gradient, never raise it. A falling value other
  // than 0 or 1 leaves the gradient unchanged.
  if (falling == 1) {
    if (qorParameter.fallingGradientEnabled.value == 1 &&
        qorParameter.fallingGradient.value < gradient) {
      return qorParameter.fallingGradient.value;
    }
    return gradient;
  }
  if (falling == 0) {
    if (qorParameter.risingGradientEnabled.value == 1 &&
        qorParameter.risingGradient.value < gradient) {
      return qorParameter.risingGradient.value;
    }
    return gradient;
  }
  return gradient;
}

int32_t sanitizeGradient(int32_t gradient) {
  // The unsigned view makes 0 and every negative gradient fail the range check: -5 becomes 200000.
  const uint32_t g = static_cast<uint32_t>(gradient);
  return (g >= 1 && g <= static_cast<uint32_t>(kMaxGradient)) ? gradient : kMaxGradient;
}

void setPowerSetpoint(int32_t target, uint32_t gradient) {
  const int32_t sanitized = sanitizeGradient(static_cast<int32_t>(gradient));
  ControlState& s = controlState;
  // An unchanged target keeps the previous direction.
  if (target < s.lastPowerSetpoint) s.powerSetpointFalling = 1;
  if (target > s.lastPowerSetpoint) s.powerSetpointFalling = 0;
  const int32_t rate = limitGradientByDirection(s.powerSetpointFalling, sanitized);

  // A new target restarts the ramp from the measured power, in 0.001 % of the
  // rated active power with a resolution of 0.01 % (formed in 64 bits).
  if (target != s.lastPowerSetpoint) {
    const int64_t p = s.avgPowerRaw < 0 ? 0 : s.avgPowerRaw;  // W
    const int64_t rated = qorParameter.ratedActivePower.value;
    // Example: 12345 W at a rating of 50000 W gives 12345*10000/50000 = 2469, then times 10 =
    // 24690, that is 24.69 %. Negative power starts the ramp at 0.
    const int32_t start = rated == 0 ? 0 : saturateToInt32(((p * 10000) / rated) * 10);
    s.powerSetpointRamp.preset(start, kFullScalePercent);
  }
  // The ramp is reconfigured even for an unchanged target, so a new gradient takes effect without
  // a restart.
  s.powerSetpointRamp.configure(1, target, rate, kFullScalePercent);
  s.lastPowerSetpoint = target;
}

int32_t setPowerCommand(int32_t watts) {
  const int64_t rated = qorParameter.ratedActivePower.value;
  int64_t w = watts;
  if (w > rated) w = rated;
  if (w < -rated) w = -rated;
  // Example: 25000 W at a rating of 50000 W gives 16384. The clamp keeps the result within plus or
  // minus 32768. The return value is always 1.
  powerLimitRegisters.powerCommand = rated == 0 ? 0 : saturateToInt32((w * 32768) / rated);
  return 1;
}

int32_t getPowerCommand() {
  int32_t source = 0;
  const int32_t lower = getLowerPowerLimit(&source);
  // A positive lower limit or a negative upper limit overrides the stored command.
  if (lower > 0) return lower;
  const int32_t upper = getUpperPowerLimit(&source);
  if (upper < 0) return upper;
  const int32_t command = powerLimitRegisters.powerCommand;
  if (command >= 0) return command;
  // A consumption command is raised to at least the minimum consumption: with a minimum of -3277,
  // a command of -1000 returns -3277.
  return command < qorParameter.minConsumptionLimit ? command : qorParameter.minConsumptionLimit;
}

int32_t setConsumptionLimit(int32_t watts) {
  // Positive watts are refused with 0, and the registers keep their values.
  if (watts > 0) return 0;
  const int64_t rated = qorParameter.ratedActivePower.value;
  int64_t w = watts;
  if (w < -rated) w = -rated;
  powerLimitRegisters.consumptionLimitWatts = saturateToInt32(w);
  powerLimitRegisters.consumptionLimit = rated == 0 ? 0 : saturateToInt32((w * 32768) / rated);
  return 1;
}

int32_t getConsumptionLimit() {
  return powerLimitRegisters.consumptionLimitWatts;
}

void setExternalPowerLimit(int32_t q15) {
  // The value is stored without a range check. getLowerPowerLimit also uses it mirrored.
  powerLimitRegisters.externalPowerLimit = q15;
}
