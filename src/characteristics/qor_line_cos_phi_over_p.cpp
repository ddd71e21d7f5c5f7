#include "characteristics/qor_line_cos_phi_over_p.h"

#include <cstdint>

#include "control/control_interface.h"  // cosPhiToScale

namespace {

// The point with its sign flag applied: y x (1 - 2 x flag), a point of 0
// taken as 1 so that the flag still chooses the half of the scale. The
// product is formed in 64 bits and saturated to 32 bits: a large point or a
// flag above 1 cannot overflow, and the following clamp to +/- unity gives
// the same scale value as the exact product would.
int32_t applySign(int32_t y, unsigned char flag) {
  const int64_t point = (y == 0) ? 1 : y;
  const int64_t factor = 1 - 2 * static_cast<int64_t>(flag);
  const int64_t product = point * factor;
  if (product > INT32_MAX) {
    return INT32_MAX;
  }
  if (product < INT32_MIN) {
    return INT32_MIN;
  }
  return static_cast<int32_t>(product);
}

}  // namespace

QorLineCosPhiOverP::QorLineCosPhiOverP() : QorLinePowerReactive(1000) {
  // Points: power in 0.001 % of rated active power, signed cos phi in per mille.
  initValue(x1, 5000, 0x90001921u, ParameterMode::Mandatory);
  initValue(y1, 850, 0x9100190fu, ParameterMode::Mandatory);
  initValue(x2, 10000, 0x92001921u, ParameterMode::Mandatory);
  initValue(y2, 1000, 0x9300190fu, ParameterMode::Mandatory);
  initValue(x3, 10000, 0x94001921u, ParameterMode::Mandatory);
  initValue(y3, -1000, 0x9500190fu, ParameterMode::Mandatory);
  initValue(x4, 15000, 0x96001921u, ParameterMode::Mandatory);
  initValue(y4, -850, 0x9700190fu, ParameterMode::Mandatory);
  initValue(timeConstant, 5000, 0x8b00190du, ParameterMode::Mandatory);  // steps
  // Lock value: voltage in 0.001 % of nominal; minimum power in 0.001 %.
  initValue(lockIn, 110000, 0x8500191eu, ParameterMode::Mandatory);
  initValue(lockOut, 90000, 0x8600191eu, ParameterMode::Mandatory);
  initValue(minPower, 50000, 0x87001921u, ParameterMode::Mandatory);
  initValue(delay, 0, 0u, ParameterMode::Internal);
  active = false;
  lockEnable = true;
  minPowerLockEnable = true;
  delayCountdown = 0;
}

int QorLineCosPhiOverP::update() {
  DataType<int>* const points[4] = {&y1, &y2, &y3, &y4};
  const DataType<unsigned char>* const flags[4] = {&negateY1, &negateY2, &negateY3, &negateY4};
  for (int i = 0; i < 4; ++i) {
    points[i]->value = applySign(points[i]->value, flags[i]->value);
  }
  // cosPhiToScale (control core): clamp to +/- unity, a negative value plus
  // 2 x unity, then the cos phi band of the parameter set.
  for (int i = 0; i < 4; ++i) {
    points[i]->value = cosPhiToScale(points[i]->value);
  }
  return static_cast<int>(UpdateStatus::Ok);
}
