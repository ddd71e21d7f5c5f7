// The elements of the block's two bus inputs, QOR_UserSettings and
// InverterSpecification: one scalar double each, element i at index i of the
// record the block copies the bus into. The tables below are the one list of
// the elements' names in element order; the model's index constants are
// looked up in them by name, the block's element counts are their lengths
// (sfunction/block_ports.h), and the scenario files' columns of the two buses
// are these names in this order (platform/sim/scenario.cpp).
//
// The names exist only while compiling: nothing the model runs reads the
// tables, so no name ends up in a module.
#pragma once

#include <cstddef>

namespace bus_elements {

// QOR_UserSettings.
inline constexpr const char* kSettingsNames[] = {
    "command",                // 0 reset, 2 configure, 1 run
    "reactivePowerMode",      // 0 to 7
    "fixedCosPhi",            // 0.001
    "fixedReactivePowerRel",  // 0.001 %
    "fixedReactivePower",     // var per phase
    "frtCalculationMode",     // 10 the preset
    "frtGain",                // 0.001
    "powerSetpointGradient",  // 0.001 % per 1000 steps
    "reactiveTimeConstant",   // steps
};

// InverterSpecification.
inline constexpr const char* kSpecificationNames[] = {
    "ratedPower",        // W
    "currentRange",      // 0.001 A, full scale
    "currentLimit",      // Q15 of half the current range
    "spareValue",        // unused
    "cosPhiUnity",       // the value standing for cos phi = 1
    "cosPhiMin",         // 0.001
    "cosPhiMinCurrent",  // 0.001
    "nominalVoltage",    // 0.1 V
    "nominalFrequency",  // mHz
    "auxiliaryValue",    // unused
};

constexpr bool sameName(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Stands where a name is in no table: not constexpr, so a constant looked up
// by a misspelt name does not compile.
inline int elementNotInTheTable() {
  return -1;
}

// The index of the element `name` in `names`.
template <std::size_t N>
constexpr int indexOf(const char* const (&names)[N], const char* name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (sameName(names[i], name)) return static_cast<int>(i);
  }
  return elementNotInTheTable();
}

// No name stands twice in `names`, so each looks up one element.
template <std::size_t N>
constexpr bool namesDiffer(const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (sameName(names[i], names[j])) return false;
    }
  }
  return true;
}
static_assert(namesDiffer(kSettingsNames) && namesDiffer(kSpecificationNames),
              "a bus element name stands twice");

constexpr int setting(const char* name) {
  return indexOf(kSettingsNames, name);
}
constexpr int specification(const char* name) {
  return indexOf(kSpecificationNames, name);
}

}  // namespace bus_elements

// Index of each element of the settings and specification records.
namespace settings_index {
constexpr int kCommand = bus_elements::setting("command");
constexpr int kReactivePowerMode = bus_elements::setting("reactivePowerMode");
constexpr int kFixedCosPhi = bus_elements::setting("fixedCosPhi");
constexpr int kFixedReactivePowerRel = bus_elements::setting("fixedReactivePowerRel");
constexpr int kFixedReactivePower = bus_elements::setting("fixedReactivePower");
constexpr int kFrtCalculationMode = bus_elements::setting("frtCalculationMode");
constexpr int kFrtGain = bus_elements::setting("frtGain");
constexpr int kPowerSetpointGradient = bus_elements::setting("powerSetpointGradient");
constexpr int kReactiveTimeConstant = bus_elements::setting("reactiveTimeConstant");
}  // namespace settings_index

namespace spec_index {
constexpr int kRatedPower = bus_elements::specification("ratedPower");
constexpr int kCurrentRange = bus_elements::specification("currentRange");
constexpr int kCurrentLimit = bus_elements::specification("currentLimit");
constexpr int kSpareValue = bus_elements::specification("spareValue");
constexpr int kCosPhiUnity = bus_elements::specification("cosPhiUnity");
constexpr int kCosPhiMin = bus_elements::specification("cosPhiMin");
constexpr int kCosPhiMinCurrent = bus_elements::specification("cosPhiMinCurrent");
constexpr int kNominalVoltage = bus_elements::specification("nominalVoltage");
constexpr int kNominalFrequency = bus_elements::specification("nominalFrequency");
constexpr int kAuxiliaryValue = bus_elements::specification("auxiliaryValue");
}  // namespace spec_index
