/*
 * Q(P) defaults: all four points start at 0 and are Mandatory, so until a parameter file supplies
 * them the curve gives 0, the same as the inactive output.
 */
#include "characteristics/qor_line_qrel_over_p.h"

QorLineQrelOverP::QorLineQrelOverP() : QorLinePowerReactive(0) {
  // Points: power in 0.001 % of rated active power, reactive power in 0.001 %.
  initValue(x1, 0, 0x98001921u, ParameterMode::Mandatory);
  initValue(y1, 0, 0x99001925u, ParameterMode::Mandatory);
  initValue(x2, 0, 0x9a001921u, ParameterMode::Mandatory);
  initValue(y2, 0, 0x9b001925u, ParameterMode::Mandatory);
  initValue(x3, 0, 0x9c001921u, ParameterMode::Mandatory);
  initValue(y3, 0, 0x9d001925u, ParameterMode::Mandatory);
  initValue(x4, 0, 0x9e001921u, ParameterMode::Mandatory);
  initValue(y4, 0, 0x9f001925u, ParameterMode::Mandatory);
  initValue(timeConstant, 5000, 0x8a00190du, ParameterMode::Mandatory);  // steps
  // Lock value: voltage in 0.001 % of nominal; minimum power in 0.001 %.
  initValue(lockIn, 100000, 0x8800191eu, ParameterMode::Mandatory);
  initValue(lockOut, 5000, 0x8900191eu, ParameterMode::Mandatory);
  initValue(minPower, 50000, 0x8a001921u, ParameterMode::Mandatory);
  // The adoption delay stays Internal with no id, so load() never reads it and it remains 0.
  initValue(delay, 0, 0u, ParameterMode::Internal);
  active = false;
  // Both locks start enabled: the curve applies once the voltage reaches lockIn (100 %), drops out
  // at lockOut (5 %), and is locked out below minPower (50 %).
  lockEnable = true;
  minPowerLockEnable = true;
  delayCountdown = 0;
}
