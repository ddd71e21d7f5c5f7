// Shell of the frequency and voltage characteristics until their classes land:
// exactly the members and operations the control core touches. Always idle:
// the limits stay at +/-100 % (Q15 +/-32768). Registers nothing.
#pragma once

#include "control/shells/shell_value.h"

class QorLinePowerActive {
 public:
  // power in W, input in mHz (P(f)) or mV (P(U)); limits in Q15 of rated power
  void step(int, int, int* upperQ15, int* lowerQ15) {
    *upperQ15 = 32768;
    *lowerQ15 = -32768;
  }
  void tickTimers() {}
  void releaseLimits() {}
  bool isEngaged() { return false; }

  ShellValue<int> ratedPower;  // W
  ShellValue<unsigned int> rampBackSelect;
};

class QorLinePowerActiveOverFrequency : public QorLinePowerActive {
 public:
  int update() { return 0; }
  void reset() {}
};

class QorLinePowerActiveOverVoltage : public QorLinePowerActive {
 public:
  int update() { return 0; }
  void reset() {}
};
