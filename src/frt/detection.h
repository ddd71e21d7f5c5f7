// Voltage fault detection (namespace qor::frt::detection). A detection decides
// once per run step whether the grid voltage of its region lies beyond the
// region's threshold, holds an entered fault for a minimum number of calls,
// blocks a new fault for a while after one has been left, and records at the
// fault's start the values the fault current calculations start from
// (FaultCapture). DetectionMode holds the thresholds, the counters and that
// record; Static, UacPosNorm and Dynamic differ only in what they compare.
// Thresholds are in 0.001 % of the normalising voltage (100000 = 100 %),
// voltages in 0.1 V, set-points in Q15 of half the current range.
#pragma once

#include <cstdint>

#include "config/data_type.h"
#include "config/object_configurable.h"

namespace qor::frt::detection {

// Values a detection records when it enters a fault; the fault current
// calculations start from them.
struct FaultCapture {
  int32_t voltageReference = 0;  // pre-fault voltage reference, 0.1 V
  int32_t activeBefore = 0;    // active set-point of the step before, Q15 of half the current range
  int32_t reactiveBefore = 0;  // reactive set-point of the step before, same unit
};

// Common state machine of the voltage fault detections: thresholds, the
// minimum fault duration, the release block and the recorded pre-fault values.
class DetectionMode : public ObjectConfigurable {
 public:
  // Calls a fault stays detected after the entering call.
  static constexpr int32_t minActiveCalls = 49;
  // Calls after leaving a fault during which no new one may be entered.
  static constexpr int32_t releaseBlockCalls = 219;
  // 100 % in 0.001 % of effectiveNominal.
  static constexpr int32_t fullScale = 100000;

  explicit DetectionMode(int index);

  // Derives direction and effectiveNominal from the settings and clears the
  // fault state: `detected` and `capture`. The counters keep their values.
  int update() override;
  // The same for a new set-up of a running region (the configure command):
  // a fault in progress stays detected with the values recorded when it
  // began, so setting the region up again does not start the fault anew;
  // the new threshold and nominal voltage take effect from the next call.
  // Outside a fault it is update().
  int updateKeepingFault();
  void reset() override;

  // One step of the state machine; returns `detected` after the step.
  // Voltages in 0.1 V, set-points in Q15 of half the current range.
  virtual bool detect(int32_t uMin, int32_t uMax, int32_t uPos, int32_t uNeg, int32_t activePrev,
                      int32_t reactivePrev) = 0;

  // The threshold in force, in 0.001 % of effectiveNominal.
  int32_t effectiveThreshold() const;

  int32_t releaseBlock = 0;
  int32_t minActive = 0;
  int32_t direction = 0;         // +1 over-voltage, -1 under-voltage, 0 before update
  DataType<int> threshold;       // 0.001 % of effectiveNominal
  DataType<int> nominalVoltage;  // 0.1 V
  int32_t effectiveNominal = 0;  // 0.1 V that 100000 stands for
  DataType<int> voltageType;     // 2 or 3: compare with sqrt(3) x nominal
  int32_t regionIndex = 0;
  DataType<int> thresholdFallback;  // 0.001 %, region 1 only
  bool detected = false;
  FaultCapture capture;

 protected:
  ~DetectionMode() = default;

  // Voltage v (0.1 V) in 0.001 % of effectiveNominal, formed in 64 bits.
  // effectiveNominal must not be 0.
  int64_t normalise(int32_t v) const;

  // Whether measure m lies beyond the threshold (strictly), compared in 64 bits.
  bool isBeyond(int64_t m) const;

  // Advances the enter / leave / count-down table; returns true when this call
  // enters a fault, so that the caller records `capture`.
  bool advance(bool beyond);

  // Clears `detected` and both counters.
  void resetWithCounters();

 private:
  // Region 1's threshold was never loaded and still carries a parameter id.
  bool fallbackApplies() const;
};

// Detection on the phase extremes: the largest phase voltage against an
// over-voltage threshold, the smallest against an under-voltage threshold.
class Static : public DetectionMode {
 public:
  explicit Static(int index) : DetectionMode(index) {}

  void reset() override;
  bool detect(int32_t uMin, int32_t uMax, int32_t uPos, int32_t uNeg, int32_t activePrev,
              int32_t reactivePrev) override;
};

// Detection on the normalised positive-sequence voltage plus (over-voltage)
// or minus (under-voltage) the normalised negative-sequence voltage.
class UacPosNorm : public DetectionMode {
 public:
  explicit UacPosNorm(int index) : DetectionMode(index) {}

  void reset() override;
  bool detect(int32_t uMin, int32_t uMax, int32_t uPos, int32_t uNeg, int32_t activePrev,
              int32_t reactivePrev) override;
};

// Detection that follows its inputs on every call and never reports a fault.
class Dynamic : public DetectionMode {
 public:
  explicit Dynamic(int index) : DetectionMode(index) {}

  bool detect(int32_t uMin, int32_t uMax, int32_t uPos, int32_t uNeg, int32_t activePrev,
              int32_t reactivePrev) override;
};

}  // namespace qor::frt::detection
