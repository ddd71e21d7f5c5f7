#include "characteristics/qor_line_tan_phi_over_u.h"

QorLineTanPhiOverU::QorLineTanPhiOverU() : QorLinePowerReactive(0) {
  constexpr ParameterMode kInternal = ParameterMode::Internal;
  // Points: voltage in 0.001 % of nominal, tan phi in per mille. x2 = x3 =
  // 10 % lies below x1, so inputs above x1 fall on the segment from point 3.
  initValue(x1, 95000, 0u, kInternal);
  initValue(y1, 400, 0u, kInternal);
  initValue(x2, 10000, 0u, kInternal);
  initValue(y2, 0, 0u, kInternal);
  initValue(x3, 10000, 0u, kInternal);
  initValue(y3, 0, 0u, kInternal);
  initValue(x4, 105000, 0u, kInternal);
  initValue(y4, -200, 0u, kInternal);
  initValue(timeConstant, 5000, 0u, kInternal);  // steps
  initValue(lockIn, 110000, 0u, kInternal);
  initValue(lockOut, 90000, 0u, kInternal);
  initValue(minPower, 0, 0u, kInternal);
  initValue(delay, 0, 0u, kInternal);
  active = false;
  lockEnable = false;
  minPowerLockEnable = false;
  delayCountdown = 0;
}
