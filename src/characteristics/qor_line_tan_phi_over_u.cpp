#include "characteristics/qor_line_tan_phi_over_u.h"

QorLineTanPhiOverU::QorLineTanPhiOverU() : QorLinePowerReactive(0) {
  constexpr ParameterMode kInternal = ParameterMode::Internal;
  // Points: voltage in 0.001 % of nominal, tan phi in per mille. x2 = x3 =
  // 10 % lies below x1, so inputs above x1 fall on the segment from point 3.
  setUp(x1, 95000, 0u, kInternal);
  setUp(y1, 400, 0u, kInternal);
  setUp(x2, 10000, 0u, kInternal);
  setUp(y2, 0, 0u, kInternal);
  setUp(x3, 10000, 0u, kInternal);
  setUp(y3, 0, 0u, kInternal);
  setUp(x4, 105000, 0u, kInternal);
  setUp(y4, -200, 0u, kInternal);
  setUp(timeConstant, 5000, 0u, kInternal);  // steps
  setUp(lockIn, 110000, 0u, kInternal);
  setUp(lockOut, 90000, 0u, kInternal);
  setUp(minPower, 0, 0u, kInternal);
  setUp(delay, 0, 0u, kInternal);
  active = false;
  lockEnable = false;
  minPowerLockEnable = false;
  delayCountdown = 0;
}
