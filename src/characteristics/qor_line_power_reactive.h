// Common base of the reactive-power characteristics cos phi(P), Q(U), Q(P)
// and tan phi(U): a four-point piecewise-linear curve with a lock-in /
// lock-out hysteresis on a second input, a minimum-power lock and an
// adoption delay for values outside the middle segment.
//
// Inputs are powers or voltages in 0.001 % of their reference
// (100000 = 100 %); outputs are in the unit of the variant (signed cos phi
// or tan phi in per mille, relative reactive power in 0.001 %).
#pragma once

#include <cstdint>

#include "config/data_type.h"
#include "config/object_configurable.h"

class QorLinePowerReactive : public ObjectConfigurable {
 public:
  // Registers the object and its thirteen values (all Internal, 0, id 0,
  // exponent 0); the derived class writes the real defaults afterwards.
  explicit QorLinePowerReactive(int inactiveOutput);

  // One step of the adoption delay: counts down while the last
  // interpolation lay outside the middle segment, reloads `delay` otherwise.
  void tickDelay();

  // Lag time constant in steps for the reactive set-point filter.
  int getTimeConstant() const;

  // Curve value at x; writes `outsideMiddle`.
  int interpolate(int x);

  // Characteristic output for input x, lock value and power (0.001 %).
  int evaluate(int x, int lockValue, int power);

  // Straight line through (xa, ya) and (xb, yb) at x, the whole numerator
  // divided at once with truncation toward zero. xb == xa gives ya.
  static int interpolateSegment(int x, int xa, int xb, int ya, int yb);

  DataType<int> x1;            // input of point 1
  DataType<int> y1;            // output of point 1
  DataType<int> x2;            // input of point 2, lower end of the middle segment
  DataType<int> y2;            // output of point 2
  DataType<int> x3;            // input of point 3, upper end of the middle segment
  DataType<int> y3;            // output of point 3
  DataType<int> x4;            // input of point 4
  DataType<int> y4;            // output of point 4
  DataType<int> timeConstant;  // steps
  bool active = false;         // lock hysteresis state: true gives the curve
  bool lockEnable = false;
  bool minPowerLockEnable = false;  // effective only together with lockEnable
  DataType<int> lockIn;             // lock value at or above which it becomes active
  DataType<int> lockOut;            // lock value at or below which it becomes inactive
  DataType<int> minPower;           // power (0.001 %) below which it is locked out
  DataType<int> delay;              // steps an outside value waits before adoption
  int32_t delayCountdown = 0;       // steps still to wait
  int32_t inactiveOutput;           // output while not active
  int32_t adoptedOutput;            // curve value last taken over
  bool outsideMiddle = false;       // last interpolation not strictly between x2 and x3

 protected:
  // Writes default and value, id, exponent -3, loaded 0 and mode of one of
  // the thirteen values, as the derived constructors do.
  static void initValue(DataType<int>& member, int defaultValue, uint32_t id, ParameterMode mode);
};
