#include "characteristics/qor_line_qrel_over_u.h"

#include <cstdint>

QorLineQrelOverU::QorLineQrelOverU() : QorLinePowerReactive(0) {
  // Points: voltage in 0.001 % of nominal, reactive power in 0.001 %.
  initValue(x1, 92000, 0xa000191eu, ParameterMode::Mandatory);
  initValue(y1, 100000, 0xa1001925u, ParameterMode::Mandatory);
  initValue(x2, 96000, 0xa200191eu, ParameterMode::Mandatory);
  initValue(y2, 86600, 0xa3001925u, ParameterMode::Mandatory);
  initValue(x3, 104000, 0xa400191eu, ParameterMode::Mandatory);
  initValue(y3, -86600, 0xa5001925u, ParameterMode::Mandatory);
  initValue(x4, 108000, 0xa600191eu, ParameterMode::Mandatory);
  initValue(y4, -100000, 0xa7001925u, ParameterMode::Mandatory);
  initValue(timeConstant, 5000, 0x8900190du, ParameterMode::Mandatory);  // steps
  // Lock value: active power in 0.001 % of rated.
  initValue(lockIn, 100000, 0x85001921u, ParameterMode::Mandatory);
  initValue(lockOut, 5000, 0x86001921u, ParameterMode::Mandatory);
  initValue(minPower, 0, 0u, ParameterMode::Mandatory);
  initValue(delay, 0, 0x8200190du, ParameterMode::Mandatory);  // steps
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
