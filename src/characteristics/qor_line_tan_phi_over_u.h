// tan phi over voltage (reactive mode 7).
// x and lock value: positive-sequence voltage in 0.001 % of nominal.
// Points and inactive output: tan phi in per mille. Every value is Internal
// (id 0): never loaded, never reported.
#pragma once

#include "characteristics/qor_line_power_reactive.h"

class QorLineTanPhiOverU : public QorLinePowerReactive {
 public:
  QorLineTanPhiOverU();
};
