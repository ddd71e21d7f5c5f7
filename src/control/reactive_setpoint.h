// The reactive-power set-point: a cos phi on the 0..2 x cosPhiUnity scale, a
// relative (0.001 % of the per-phase apparent power) or absolute (var per
// phase) reactive power, or a tan phi (per mille), filtered by a first-order
// lag. A mode change first settles at the old mode's neutral value.
#pragma once

#include <cstdint>

enum class ReactivePowerMode : uint32_t {
  CosPhiOne = 0,
  FixedCosPhi = 1,
  FixedReactivePowerRel = 2,
  FixedReactivePower = 3,
  CosPhiOverP = 4,
  QrelOverU = 5,
  QrelOverP = 6,
  TanPhiOverU = 7,
};

// Modes above 7 are ignored.
void setReactivePowerMode(uint32_t mode, int32_t value, int32_t timeConstant);
// cos phi in per mille of a tan phi in per mille, signed like tan phi.
int32_t cosPhiFromTanPhi(int32_t tanPhi);
// Clamps a value of the cos phi scale into the band cosPhiMin..2 x unity - cosPhiMin.
int32_t limitCosPhiScale(int32_t c);
// Maps a signed per-mille cos phi onto the cos phi scale (1000 = cos phi 1 with unity 1000).
int32_t cosPhiToScale(int32_t signedCosPhi);
int32_t limitReactivePower(int32_t q);
int32_t limitReactivePowerRel(int32_t qRel);
// voltage in 0.1 V, power in W.
void updateReactiveSetpoint(uint32_t voltage, int32_t power);
void stepReactivePower();
