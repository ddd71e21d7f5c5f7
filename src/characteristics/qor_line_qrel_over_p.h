// Relative reactive power over active power (reactive mode 6).
// x: active power, lock value: positive-sequence voltage, both 0.001 % of
// their reference. Points and inactive output: reactive power in 0.001 % of
// the per-phase apparent power.
#pragma once

#include "characteristics/qor_line_power_reactive.h"

class QorLineQrelOverP : public QorLinePowerReactive {
 public:
  QorLineQrelOverP();
};
