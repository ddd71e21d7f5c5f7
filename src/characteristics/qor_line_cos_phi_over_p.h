// cos phi over active power (reactive mode 4).
// x: active power, lock value: positive-sequence voltage, both 0.001 % of
// their reference. Points and inactive output: signed cos phi in per mille
// (1000 = 1.000); the sign selects the half of the 0..2000 cos phi scale.
#pragma once

#include "characteristics/qor_line_power_reactive.h"
#include "config/data_type.h"

class QorLineCosPhiOverP : public QorLinePowerReactive {
 public:
  QorLineCosPhiOverP();

  // Applies the negate flags to the points (a point of 0 counts as 1) and
  // maps each onto the 0..2000 cos phi scale. Not idempotent: a second run
  // maps the mapped points again. Always UpdateStatus::Ok.
  int update() override;

  DataType<unsigned char> negateY1{0, 0x8900191du, 0, ParameterMode::Mandatory};
  DataType<unsigned char> negateY2{0, 0x8a00191du, 0, ParameterMode::Mandatory};
  DataType<unsigned char> negateY3{0, 0x8b00191du, 0, ParameterMode::Mandatory};
  DataType<unsigned char> negateY4{0, 0x8c00191du, 0, ParameterMode::Mandatory};
};
