// P(f): the active-power characteristic over the averaged grid frequency (mHz).
// The reduction lowers the limit above 50.2 Hz by 40 % of the power at
// activation per Hz; the increase raises it below 49.8 Hz by 40 % of rated
// power per Hz, starting from the power at activation.
#pragma once

#include "characteristics/qor_line_power_active.h"

class QorLinePowerActiveOverFrequency : public QorLinePowerActive {
 public:
  QorLinePowerActiveOverFrequency();

  // Operating mode 2: the reduction's release band becomes (0, start threshold).
  // Always Ok.
  int update() override;
  // Back to Idle with limits +-100 %, delays and entry lag 0, the upper ramp
  // standing on full scale as a linear ramp.
  void reset() override;
};
