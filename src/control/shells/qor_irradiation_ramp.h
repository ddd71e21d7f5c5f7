// Shell of the irradiation ramp until its class lands: the power limits stay
// at the constructor's +/-0x8000 (Q15 of the per-phase active power), as they
// do in the block, where the rise limiter never runs. Registers nothing.
#pragma once

class QorIrradiationRamp {
 public:
  int process(int, int) { return 0; }
  void getPowerLimits(int* lower, int* upper) {
    *lower = -0x8000;
    *upper = 0x8000;
  }
};
