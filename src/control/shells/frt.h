// Shell of fault ride-through until its classes land: exactly the members and
// operations the control core touches. Detects nothing, calculates nothing,
// registers nothing.
#pragma once

#include <cstdint>

#include "control/shells/shell_value.h"

namespace qor::frt {
namespace detection {

class DetectionMode {
 public:
  virtual ~DetectionMode() = default;
  virtual int update() { return 0; }

  ShellValue<int> threshold;       // 0.001 % of the normalising voltage
  ShellValue<int> nominalVoltage;  // 0.1 V
  ShellValue<int> voltageType;
  ShellValue<int> thresholdFallback;  // 0.001 %
};

class UacPosNorm : public DetectionMode {};

}  // namespace detection

namespace calculation {

class Active {
 public:
  ShellValue<int> gain;            // 0.001
  ShellValue<int> gainNegSeq;      // 0.001
  ShellValue<int> nominalVoltage;  // 0.1 V
};

class ActiveDynSupUnbalancedInjection : public Active {};

}  // namespace calculation

class Region {
 public:
  int update() {
    detection = &uacPosNorm;
    return 0;
  }

  ShellValue<int> detectionSelect;
  ShellValue<int> calculationSelect;
  detection::DetectionMode* detection = nullptr;
  detection::UacPosNorm uacPosNorm;
  calculation::ActiveDynSupUnbalancedInjection activeDynSupUnbalancedInjection;
};

class Frt {
 public:
  void detect(int, int, int, int, int, int) {}
  void calculate(int, int, int, int*, int*, int*, int*) {}

  ShellValue<unsigned char> enable;
  Region regions[3];
  int32_t activeCode = 0;
  bool active = false;
};

}  // namespace qor::frt
