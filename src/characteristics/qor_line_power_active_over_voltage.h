// P(U): the active-power characteristic over the averaged largest phase
// voltage (mV). The reduction starts at 250.000 V.
#pragma once

#include "characteristics/qor_line_power_active.h"

class QorLinePowerActiveOverVoltage : public QorLinePowerActive {
 public:
  QorLinePowerActiveOverVoltage();

  // Turns the loaded enable into operating mode 2 (enable 1) or 0, writes the
  // fixed run values and, on a line-to-line voltage basis (voltage type 2 or
  // 3), scales the four voltage thresholds by 443/256. Always Ok.
  int update() override;
  // Back to Idle with limits +-100 %, delays 0, the upper ramp standing on
  // full scale as a lag.
  void reset() override;
};
