// Fault current calculation (namespace qor::frt::calculation). While fault
// ride-through is active, the calculation a region has chosen writes the
// current set-points in place of the normal control. Each turns the values its
// region's detection recorded at the fault's start (detection::FaultCapture),
// the present voltages and its own gains into an active, a reactive and two
// negative-sequence current set-points. CalcMode is the root; Passiv and
// ZeroCurrent need no settings; Active is the base of the three with
// configurable gains: ActiveNominalBased, ActiveBaundaryBased and
// ActiveDynSupUnbalancedInjection. Currents are in Q15 of half the current
// range, voltages in 0.1 V, gains in 0.001 (1000 = 1.0).
#pragma once

#include <cstdint>

#include "config/data_type.h"
#include "frt/detection.h"

namespace qor::frt::calculation {

// Root of the fault current calculations: each turns the values that its
// region's detection recorded at the fault's start, the present voltages and
// its own gains into the four current set-points.
class CalcMode {
 public:
  // u: voltage of the calculation (0.1 V); neg1, neg2: negative-sequence
  // components (0.1 V). Outputs in Q15 of half the current range.
  virtual void calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                         int32_t* negA, int32_t* negB) = 0;

  // The region's chosen detection; null until the region's update sets it.
  detection::DetectionMode* detection = nullptr;

 protected:
  CalcMode() = default;
  ~CalcMode() = default;
  CalcMode(const CalcMode&) = delete;
  CalcMode& operator=(const CalcMode&) = delete;
};

// Holds the set-points from before the fault; no negative-sequence current.
class Passiv : public CalcMode {
 public:
  explicit Passiv(int /*index*/) {}

  void calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                 int32_t* negA, int32_t* negB) override;
};

// No active current; the reactive current is only the voltage compensation.
class ZeroCurrent : public CalcMode {
 public:
  explicit ZeroCurrent(int /*index*/) {}

  void calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                 int32_t* negA, int32_t* negB) override;
};

// Base of the calculations with configurable gains. The object itself takes
// no registry entry; its three values do.
class Active : public CalcMode {
 public:
  DataType<int> gain;            // reactive current over voltage drop, 0.001 (the k-factor)
  DataType<int> gainNegSeq;      // negative-sequence currents over negative-sequence voltage, 0.001
  DataType<int> nominalVoltage;  // 0.1 V that the voltage drop is related to

 protected:
  explicit Active(int index);
  ~Active() = default;
};

// Reactive current proportional to the voltage drop in whole percent of the
// nominal voltage; no active and no negative-sequence current.
class ActiveNominalBased : public Active {
 public:
  explicit ActiveNominalBased(int index) : Active(index) {}

  void calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                 int32_t* negA, int32_t* negB) override;
};

// Leaves every set-point as the caller placed it.
class ActiveBaundaryBased : public Active {
 public:
  explicit ActiveBaundaryBased(int index) : Active(index) {}

  void calculate(int32_t /*u*/, int32_t /*neg1*/, int32_t /*neg2*/, int32_t* /*active*/,
                 int32_t* /*reactive*/, int32_t* /*negA*/, int32_t* /*negB*/) override {}
};

// Reactive current proportional to the voltage drop in per mille, negative-
// sequence currents proportional to the negative-sequence voltage, all scaled
// down jointly to the rated peak current, and active current in the room left.
class ActiveDynSupUnbalancedInjection : public Active {
 public:
  explicit ActiveDynSupUnbalancedInjection(int index) : Active(index) {}

  void calculate(int32_t u, int32_t neg1, int32_t neg2, int32_t* active, int32_t* reactive,
                 int32_t* negA, int32_t* negB) override;
};

}  // namespace qor::frt::calculation
