// Relative reactive power over voltage (reactive mode 5).
// x: positive-sequence voltage, lock value: active power, both 0.001 % of
// their reference. Points and inactive output: reactive power in 0.001 % of
// the per-phase apparent power.
#pragma once

#include "characteristics/qor_line_power_reactive.h"

class QorLineQrelOverU : public QorLinePowerReactive {
 public:
  QorLineQrelOverU();

  // The inactive output becomes the curve value at the middle between x2
  // and x3 (this interpolation also writes outsideMiddle). Always
  // UpdateStatus::Ok.
  int update() override;
};
