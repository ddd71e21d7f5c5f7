// Measurement averaging: every 11th sample of the largest phase voltage, the
// positive-sequence voltage (0.1 V), the grid frequency (mHz) and the active
// power (W) enters 10-entry moving averages; every 1000th run step the
// positive-sequence voltage also enters the 60-entry pre-fault average.
#pragma once

#include <cstdint>

// Once per run step: averages the measurements (uMax and uPos in 0.1 V,
// frequency in mHz, power in W), then, on every call, refreshes the power
// limits (updatePowerLimits(frozen)) and steps the reactive set-point
// (stepReactivePower), in this order.
void filterMeasurements(int32_t uMax, int32_t uPos, int32_t frequency, int32_t power, bool frozen);
void updateSlowAverages();
// Brings the averages, the three global ramps and the power limits back to their start.
void resetLimitersAndAverages();
void fillInts(int32_t* p, int32_t value, uint32_t n);
int32_t processIrradiationRamp(int32_t current, int32_t voltage);

// Calls since the last push into the moving averages (0 to 10); never reset.
int32_t decimationCount();
