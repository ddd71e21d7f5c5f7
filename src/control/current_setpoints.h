// Current set-points outside fault ride-through: the active current (d) from
// the power limits and the reactive current (q) from the reactive set-point,
// kept inside the current limit circle. Currents in Q15 of half the current
// range (32768 = currentRange / 2), voltages in 0.1 V, powers per phase in W
// or var, cos phi and tan phi in per mille.
#pragma once

#include <cstdint>

// Once per run step outside fault ride-through. *d enters as the
// active-current request and leaves as the active set-point; *q is only
// written, the reactive set-point. currentLimit is the specification's
// largest current amplitude. A voltage of 0 or below gives both set-points 0;
// with an applied mode above 7 both stay as they came in.
void computeCurrentSetpoints(int16_t* d, int16_t* q, int32_t voltage, int32_t currentLimit);

// The reactive current of each kind of set-point.

// Maps the 0..2 x cosPhiUnity cos phi scale back to a signed per-mille cos phi.
int32_t scaleToCosPhi(uint32_t c);
// Reactive power q (var per phase, limited to its maximum) as a current.
int32_t reactivePowerToCurrent(int32_t q, int32_t voltage);
// Reactive current of a signed per-mille cos phi from the mean of the last ten
// active currents; above the maximum reactive current, *active is scaled down
// with it unless keepActive.
int32_t reactiveCurrentForCosPhi(int32_t* active, int32_t cosPhi, int32_t voltage, bool keepActive);
// Reactive current of a signed per-mille tan phi from *active; above the
// maximum reactive current, *active is scaled down with it unless keepActive.
int32_t reactiveCurrentForTanPhi(int32_t* active, int32_t tanPhi, int32_t voltage, bool keepActive);
// Reactive power qRel (0.001 % of the per-phase apparent power) as a current.
int32_t reactiveCurrentForQrel(int32_t qRel, int32_t voltage);

// Corrections of the reactive current.

// q clamped so that the current vector's cos phi stays at or above
// cosPhiMinCurrent (0: no such limit) and |q| at or below limit.
int32_t limitReactiveByCosPhiMin(int32_t d, int32_t q, int32_t limit);
// Adds the reactive bias away from 0 (a zero current goes negative).
int32_t addReactiveBias(int32_t q);
// d less the active offset. Nothing in the model calls it; the cos phi and
// tan phi paths subtract the offset themselves.
int32_t subtractActiveOffset(uint32_t d);
// Adds the Q15 coupling corrections of d and q to q.
int32_t correctReactiveCoupling(int32_t d, int32_t q);

// The current circle of radius limit.

// What remains of the radius beside a: sqrt(radius^2 - a^2), 0 outside.
int32_t circleRemainder(int32_t a, int32_t radius);
// x clamped to +/- circleRemainder(other, radius).
int32_t limitToCircle(int32_t x, int32_t other, int32_t radius);
// The circle centred at (0, qOffset): proportional (activeFirst false) or
// active first.
void limitCurrentVector(int32_t* d, int32_t* q, int32_t qOffset, int32_t limit, bool activeFirst);
// The same into 16-bit outputs: reactive first (activeFirst false) or active first.
void limitCurrentVectorShort(int16_t* dOut, int16_t* qOut, int32_t d, int32_t q, int32_t limit,
                             int32_t qOffset, bool activeFirst);

// Uncut calls since the upper power limit last cut the active current (0 to 5).
uint32_t upperLimitHold();
