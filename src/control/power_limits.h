// Active-power limit coordination: every limit on the active power, reduced to
// one upper and one lower limit with the source that set each. Limits are Q15
// of the rated active power (32768 = 100 %, negative = consumption); set-points
// and ramp targets are 0.001 % of it; gradients 0.001 % per 1000 steps.
#pragma once

#include <cstdint>

// Source codes delivered with a limit.
enum class PowerLimitSource : int32_t {
  None = 0,
  Startup = 1,
  Setpoint = 2,
  Frequency = 3,
  Voltage = 4,
  Consumption = 5,
  External = 6,
  Irradiation = 7,
  Unlimited = 8,
  MinConsumption = 9,
};

// The registers of every limit source (Q15), cleared together at reset.
struct PowerLimitRegisters {
  int32_t irradiationUpperLimit = 0;
  int32_t irradiationLowerLimit = 0;
  int32_t externalPowerLimit = 0;
  int32_t consumptionLimitWatts = 0;  // W, never positive
  int32_t consumptionLimit = 0;       // never positive
  int32_t powerCommand = 0;
  int32_t voltageLowerLimit = 0;
  int32_t voltageUpperLimit = 0;
  int32_t frequencyLowerLimit = 0;
  int32_t frequencyUpperLimit = 0;
  int32_t setpointLimit = 0;
  int32_t startupLowerLimit = 0;
  int32_t startupUpperLimit = 0;
};

extern PowerLimitRegisters powerLimitRegisters;

void clearPowerLimits();
// Steps the ramps and both active-power characteristics, refreshing their limits.
void updatePowerLimits(bool frozen);
int32_t getUpperPowerLimit(int32_t* source);
int32_t getLowerPowerLimit(int32_t* source);
// Starts the start-up ramp toward 100 % (immediate: jump to 99.99 %).
void configureStartupRamp(bool immediate);
int32_t limitGradientByDirection(int32_t falling, int32_t gradient);
// target in 0.001 % of rated active power, gradient per 1000 steps.
void setPowerSetpoint(int32_t target, uint32_t gradient);
int32_t getPowerCommand();
int32_t setConsumptionLimit(int32_t watts);
int32_t getConsumptionLimit();
void setExternalPowerLimit(int32_t q15);
