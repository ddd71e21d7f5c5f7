#include "characteristics/qor_line_qrel_over_u.h"

#include <cstdint>

QorLineQrelOverU::QorLineQrelOverU() : QorLinePowerReactive(0) {
  // Points: voltage in 0.001 % of nominal, reactive power in 0.001 %.
  setUp(x1, 92000, 0xa000191eu, ParameterMode::Mandatory);
  setUp(y1, 100000, 0xa1001925u, ParameterMode::Mandatory);
  setUp(x2, 96000, 0xa200191eu, ParameterMode::Mandatory);
  setUp(y2, 86600, 0xa3001925u, ParameterMode::Mandatory);
  setUp(x3, 104000, 0xa400191eu, ParameterMode::Mandatory);
  setUp(y3, -86600, 0xa5001925u, ParameterMode::Mandatory);
  setUp(x4, 108000, 0xa600191eu, ParameterMode::Mandatory);
  setUp(y4, -100000, 0xa7001925u, ParameterMode::Mandatory);
  setUp(timeConstant, 5000, 0x8900190du, ParameterMode::Mandatory);  // steps
  // Lock value: active power in 0.001 % of rated.
  setUp(lockIn, 100000, 0x85001921u, ParameterMode::Mandatory);
  setUp(lockOut, 5000, 0x86001921u, ParameterMode::Mandatory);
  setUp(minPower, 0, 0u, ParameterMode::Mandatory);
  setUp(delay, 0, 0x8200190du, ParameterMode::Mandatory);  // steps
  active = false;
  lockEnable = false;
  minPowerLockEnable = false;
  delayCountdown = 0;
}

int QorLineQrelOverU::update() {
  // Floor of the half-sum. The sum is formed in 64 bits: the midpoint of two
  // 32-bit values always fits, where a 32-bit sum could overflow.
  const int64_t sum = static_cast<int64_t>(x2.value) + static_cast<int64_t>(x3.value);
  const int32_t middle = static_cast<int32_t>(sum >> 1);
  inactiveOutput = interpolate(middle);
  return static_cast<int>(UpdateStatus::Ok);
}
