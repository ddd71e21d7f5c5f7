// The inverter of the bundled example scenario (scenarios/startup_voltage_dip.csv),
// which the benchmarks and the run-time callbacks' tests also drive: 10 kW,
// current range 40000 (0.001 A full scale), current limit 30000, cos phi down
// to 0.8, on a 230.0 V, 50 Hz grid. Its values in the units of the block's
// inputs; tests/sim holds them to the scenario's reset row.
#pragma once

namespace example_inverter {

constexpr double kRatedPower = 10000;        // W
constexpr double kCurrentRange = 40000;      // full scale, 0.001 A
constexpr double kCurrentLimit = 30000;      // Q15 of half the current range
constexpr double kCosPhiUnity = 1000;        // the value standing for cos phi = 1
constexpr double kCosPhiMin = 800;           // 0.001
constexpr double kNominalVoltage = 2300;     // 0.1 V, phase
constexpr double kNominalFrequency = 50000;  // mHz

// InverterSpecification in element order.
constexpr double kSpecification[] = {
    kRatedPower,
    kCurrentRange,
    kCurrentLimit,
    0,  // spareValue, unused
    kCosPhiUnity,
    kCosPhiMin,
    0,  // cosPhiMinCurrent: no limit
    kNominalVoltage,
    kNominalFrequency,
    0,  // auxiliaryValue, unused
};

}  // namespace example_inverter
