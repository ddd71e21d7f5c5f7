// The block's inputs of one simulation step, as the host feeds them: the one
// record of a step's inputs that the hosts, the fuzz targets, the tests and the
// benchmarks share. Every array is sized by the block's ports
// (src/sfunction/block_ports.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/sfunction/block_ports.h"

namespace kp {

struct StepInputs {
  double settings[kSettingsElementCount] = {};            // QOR_UserSettings, element i at index i
  double specification[kSpecificationElementCount] = {};  // InverterSpecification, likewise
  double powerSetpoint[kDoubleInputWidths[0]] = {};       // port 1: 0.001 % of rated active power
  double phaseVoltages[kDoubleInputWidths[1]] = {};       // port 2: 0.1 V
  double gridFrequency[kDoubleInputWidths[2]] = {};       // port 3: mHz
  double positiveSequenceVoltage[kDoubleInputWidths[3]] = {};  // port 4: 0.1 V
  double negativeSequenceVoltage[kDoubleInputWidths[4]] = {};  // port 5: 0.1 V
  double activePower[kDoubleInputWidths[5]] = {};              // port 6: W

  // The values of double input port p, as many as the port is wide; null for
  // a p that is no double input port.
  const double* doublePort(int32_t p) const;
  double* doublePort(int32_t p);
};

// The names of the double input ports 1 to 6, as the members of StepInputs
// above: the scenario files' measurement columns are these names, a port of
// width 1 by its bare name and a wider one element by element as name[i]
// (platform/sim/scenario.cpp).
inline constexpr const char* kDoubleInputNames[] = {
    "powerSetpoint",           "phaseVoltages",           "gridFrequency",
    "positiveSequenceVoltage", "negativeSequenceVoltage", "activePower",
};
static_assert(sizeof kDoubleInputNames / sizeof kDoubleInputNames[0] == kDoubleInputPortCount,
              "one name per double input port");

// The values of double input port `Port`: an array of any other length than
// the port's width does not compile.
template <int32_t Port, std::size_t N>
constexpr const double* portValues(const double (&values)[N]) {
  static_assert(
      Port >= kFirstDoubleInputPort && Port < kFirstDoubleInputPort + kDoubleInputPortCount,
      "no double input port");
  static_assert(N == static_cast<std::size_t>(kDoubleInputWidths[Port - kFirstDoubleInputPort]),
                "the array is not as wide as the port (block_ports.h)");
  return values;
}

inline const double* StepInputs::doublePort(int32_t p) const {
  static_assert(kDoubleInputPortCount == 6, "one case per double input port");
  constexpr int32_t first = kFirstDoubleInputPort;
  switch (p) {
    case first:
      return portValues<first>(powerSetpoint);
    case first + 1:
      return portValues<first + 1>(phaseVoltages);
    case first + 2:
      return portValues<first + 2>(gridFrequency);
    case first + 3:
      return portValues<first + 3>(positiveSequenceVoltage);
    case first + 4:
      return portValues<first + 4>(negativeSequenceVoltage);
    case first + 5:
      return portValues<first + 5>(activePower);
    default:
      return nullptr;
  }
}

inline double* StepInputs::doublePort(int32_t p) {
  return const_cast<double*>(static_cast<const StepInputs&>(*this).doublePort(p));
}

// Copies one input's values (a bus's elements or a port's doubles) into its
// array of StepInputs: both of one length, or it does not compile.
template <std::size_t N>
constexpr void copyInput(double (&to)[N], const double (&from)[N]) {
  for (std::size_t i = 0; i < N; ++i) to[i] = from[i];
}

// The five outputs of one step: three set-points in Q15 of half the current
// range, one more, and the fault ride-through flag.
struct StepOutputs {
  double values[kOutputPortCount] = {};
};

}  // namespace kp
