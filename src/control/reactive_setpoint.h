// The reactive-power set-point: a cos phi on the 0..2 x cosPhiUnity scale, a
// relative (0.001 % of the per-phase apparent power) or absolute (var per
// phase) reactive power, or a tan phi (per mille), filtered by a first-order
// lag. A mode change first settles at the old mode's neutral value.
#pragma once

#include <cstdint>

// Stored as a uint32 in QorParameter::reactiveMode (requested) and as an int32
// in ControlState::activeReactiveMode (applied).
enum class ReactivePowerMode : uint32_t {
  CosPhiOne = 0,              // cos phi = 1, on the cos phi scale
  FixedCosPhi = 1,            // QorParameter::fixedCosPhi, on the cos phi scale
  FixedReactivePowerRel = 2,  // 0.001 % of the per-phase apparent power
  FixedReactivePower = 3,     // var per phase
  CosPhiOverP = 4,            // characteristic cos phi(P), on the cos phi scale
  QrelOverU = 5,              // characteristic Q(U), 0.001 %
  QrelOverP = 6,              // characteristic Q(P), 0.001 %
  TanPhiOverU = 7,            // characteristic tan phi(U), tan phi in per mille
};

// The mode a stored value stands for. The enum's underlying type is uint32_t,
// so every stored value converts; a value above 7 is no mode and takes the
// default branch (or none) of every switch on the mode. The applied mode is
// stored as an int32: convert it with static_cast<uint32_t> first, so that a
// negative value is above 7 as well.
constexpr ReactivePowerMode toReactivePowerMode(uint32_t stored) {
  return static_cast<ReactivePowerMode>(stored);
}

// Modes 0 to 7.
constexpr bool isReactivePowerMode(ReactivePowerMode mode) {
  return mode <= ReactivePowerMode::TanPhiOverU;
}

// Modes 4 to 7, whose set-point follows a characteristic of the measured
// power and voltage.
constexpr bool followsCharacteristic(ReactivePowerMode mode) {
  return mode >= ReactivePowerMode::CosPhiOverP && isReactivePowerMode(mode);
}

// Requests a mode for the following run steps. value: cos phi in 0.001
// (mode 1), 0.001 % of the per-phase apparent power (mode 2) or var per phase
// (mode 3), not stored by the other modes; timeConstant in steps, stored for
// modes 0 to 3. Modes above 7 are ignored.
void setReactivePowerMode(uint32_t mode, int32_t value, int32_t timeConstant);
// cos phi in per mille of a tan phi in per mille, signed like tan phi.
int32_t cosPhiFromTanPhi(int32_t tanPhi);
// Clamps a value of the cos phi scale into the band cosPhiMin..2 x unity - cosPhiMin.
int32_t limitCosPhiScale(int32_t c);
// Maps a signed per-mille cos phi onto the cos phi scale (1000 = cos phi 1 with unity 1000).
int32_t cosPhiToScale(int32_t signedCosPhi);
// Reactive power in var per phase, clamped to +/- the maximum per phase.
int32_t limitReactivePower(int32_t q);
// Reactive power in 0.001 % of the per-phase apparent power, clamped to +/- its maximum.
int32_t limitReactivePowerRel(int32_t qRel);
// One step of the mode change and of the set-point filter. voltage: averaged
// positive-sequence voltage in 0.1 V; power: averaged active power in W.
void updateReactiveSetpoint(uint32_t voltage, int32_t power);
// Once per run step, called by filterMeasurements after updatePowerLimits:
// ticks the delays of the four reactive characteristics, then
// updateReactiveSetpoint with the averaged voltage and power.
void stepReactivePower();
