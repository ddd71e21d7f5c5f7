// Current set-points outside fault ride-through: the active current (d) from
// the power limits and the reactive current (q) from the reactive set-point,
// kept inside the current limit circle. Currents in Q15 of half the current
// range, voltages in 0.1 V, powers per phase in W or var, cos phi and tan phi
// in per mille.
#pragma once

#include <cstdint>

// d enters as the active-current request and leaves as the set-point; q is
// only written. A voltage of 0 or below gives both set-points 0.
void computeCurrentSetpoints(int16_t* d, int16_t* q, int32_t voltage, int32_t currentLimit);
// Maps the 0..2 x unity cos phi scale back to a signed per-mille cos phi.
int32_t scaleToCosPhi(uint32_t c);
int32_t reactivePowerToCurrent(int32_t q, int32_t voltage);
int32_t reactiveCurrentForCosPhi(int32_t* active, int32_t cosPhi, int32_t voltage, bool keepActive);
int32_t reactiveCurrentForTanPhi(int32_t* active, int32_t tanPhi, int32_t voltage, bool keepActive);
int32_t reactiveCurrentForQrel(int32_t qRel, int32_t voltage);
int32_t circleRemainder(int32_t a, int32_t radius);
int32_t limitToCircle(int32_t x, int32_t other, int32_t radius);
void limitCurrentVector(int32_t* d, int32_t* q, int32_t qOffset, int32_t limit, bool activeFirst);
void limitCurrentVectorShort(int16_t* dOut, int16_t* qOut, int32_t d, int32_t q, int32_t limit,
                             int32_t qOffset, bool activeFirst);
int32_t limitReactiveByCosPhiMin(int32_t d, int32_t q, int32_t limit);
int32_t addReactiveBias(int32_t q);
int32_t subtractActiveOffset(uint32_t d);
int32_t correctReactiveCoupling(int32_t d, int32_t q);
void finishReactiveFromQ(int16_t* dOut, int16_t* qOut, int32_t d, int32_t q, int32_t qExtra,
                         int32_t limit, int32_t voltage, bool activeFirst);
void finishReactiveFromPhi(int16_t* dOut, int16_t* qOut, int32_t d, int32_t q, int32_t qExtra,
                           int32_t limit, int32_t voltage, bool activeFirst);

// Uncut calls since the upper power limit last cut the active current (0 to 5).
uint32_t upperLimitHold();
