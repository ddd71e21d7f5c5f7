// The few control-core services that run against the grain of the layering:
// the parameter set calls the first three from its update, the cos phi (P)
// characteristic maps its points with cosPhiToScale, the fault ride-through
// uses the compensation, the offset, the pre-fault voltage and the rated peak
// current, and the irradiation ramp reads the per-phase ratings and whether
// its limit cut the active current. Nothing else of the control core's
// internals is visible through this header.
#pragma once

#include <cstdint>

// Clamps watts to +/- the rated active power and stores it as the power
// command in Q15 of the rated active power. Always returns 1.
int32_t setPowerCommand(int32_t watts);

// A gradient from 1 to 200000 (0.001 % per 1000 steps) comes back unchanged;
// every other value, 0 and negatives included, comes back as 200000.
int32_t sanitizeGradient(int32_t gradient);

// Refills every averaging window from the nominal voltage, the nominal
// frequency and 0 active power of the parameter set.
void resetMeasurementWindows();

// Subtracts the voltage-dependent compensation current from q (Q15 of half the
// current range), writes minus the compensation current to *compensationOut.
int32_t compensateReactiveCurrent(int32_t q, int32_t voltage, int32_t* compensationOut);

// The compensation offset of the last normal run step (Q15 of half the current range).
int32_t reactiveOffset();

// Maps a signed per-mille cos phi onto the 0 .. 2 x cosPhiUnity scale of the
// reactive set-point (cos phi 1 from either side is cosPhiUnity); used by the
// cos phi (P) characteristic to store its points on that scale.
int32_t cosPhiToScale(int32_t signedCosPhi);

// 60-entry average of the long-term positive-sequence voltage (0.1 V): the
// pre-fault reference of the fault detection.
int32_t preFaultUPos();

// Peak of the rated current, Q15 of half the current range: the largest
// current of the fault current calculations.
int32_t ratedPeakCurrentQ15();

// Rated RMS current per phase of the parameter set, mA.
int32_t ratedCurrentPerPhase();

// Rated active power per phase of the parameter set, W.
int32_t activePowerPerPhase();

// True while the irradiation ramp's power limit is the recorded source that
// last cut the active-current request of a normal run step.
bool irradiationLimitCutTheCurrent();
