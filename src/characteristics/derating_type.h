// Derating directions: the two sides of an active-power characteristic.
//
// A direction holds the threshold beyond which its characteristic limits the
// active power, the release band inside which it lets go again, the slope and
// the power offset of the limit formulas, and which way "beyond" points.
// Thresholds share the unit of the characteristic's input (mHz for P(f), mV
// for P(U)); powers are in 0.001 % of rated power (100000 = 100 %) unless
// stated as watts.
#pragma once

#include <cstdint>

#include "config/data_type.h"
#include "config/object_configurable.h"

class DeratingType : public ObjectConfigurable {
 public:
  // Every member starts as an internal value 0; the owning characteristic
  // writes its own configuration into them afterwards.
  DeratingType() = default;
  DeratingType(const DeratingType&) = delete;
  DeratingType& operator=(const DeratingType&) = delete;

  // Gradient mode 0: gradient := abs(gradient). Mode 1: the gradient follows
  // from the end point, abs(10^8 / (end point - start threshold)). Any other
  // mode, or mode 1 with the end point on the start threshold: Invalid, the
  // gradient unchanged. Returns an UpdateStatus as int.
  int update() override;

  // Power offset (0.001 % of rated power) toward which a limit runs.
  virtual int32_t getOffset();
  // Slope of the limit: 0.001 % of the span per unit of 1000 input units.
  virtual int32_t getGradient();
  // +1 when a lies beyond b in this direction's sense, -1 when short of it, 0 when equal.
  virtual int32_t compare(int32_t a, int32_t b) = 0;

  // releaseLower < x < releaseUpper, both strict.
  bool isInReleaseBand(int32_t x) const;
  // compare(x, startThreshold) == 1: strictly beyond the start.
  bool isBeyondStart(int32_t x);

  DataType<unsigned int> gradientMode;  // 0 direct gradient, 1 from the end point
  DataType<unsigned int>
      referenceMode;             // limit formula: 0 momentary, 1 rated, 2 momentary by rated
  DataType<int> startThreshold;  // input unit; zero point of the limit formulas
  DataType<int> releaseUpper;    // input unit, exclusive
  DataType<int> releaseLower;    // input unit, exclusive
  DataType<int> gradient;        // 0.001 % of the span per Hz (per V)
  DataType<int> endPoint;        // input unit; gradient mode 1 only
  DataType<int> powerOffset;     // 0.001 % of rated power

 protected:
  ~DeratingType() = default;
};

// Engages when the input rises above its start threshold (over-frequency,
// over-voltage). Its offset is the power offset scaled by the smallest of
// three base powers relative to its own rated power.
class PowerReduction : public DeratingType {
 public:
  PowerReduction();

  // DeratingType::update, then the scaled offset (recomputed even when the
  // gradient was Invalid). A rated power of 0 cannot scale: the scaled offset
  // becomes 0 and the result is Invalid.
  int update() override;
  int32_t getOffset() override;
  int32_t compare(int32_t a, int32_t b) override;

  DataType<int> ratedPower;        // W; denominator of the offset scaling
  DataType<int> offsetBasePower1;  // W
  DataType<int> offsetBasePower2;  // W
  DataType<int> offsetBasePower3;  // W
  int32_t scaledOffset = 0;        // 0.001 % of rated power, a multiple of 10; not registered
};

// Engages when the input falls below its start threshold (under-frequency,
// under-voltage).
class PowerIncreasing : public DeratingType {
 public:
  PowerIncreasing() = default;

  int32_t compare(int32_t a, int32_t b) override;
};
