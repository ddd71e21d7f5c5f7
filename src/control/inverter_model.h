// The model's one entry point while a simulation runs.
#pragma once

// Called once per simulation step by the block's outputs callback.
//   settings        the doubles of the QOR_UserSettings bus, element i at index i
//                   (bus_elements.h)
//   powerSetpoint   1 double, 0.001 % of rated active power (configure only)
//   phaseVoltages   3 doubles, 0.1 V
//   gridFrequency   1 double, mHz
//   positiveSequenceVoltage 3 doubles, 0.1 V
//   negativeSequenceVoltage 3 doubles, 0.1 V
//   activePower     1 double, W
//   specification   the doubles of the InverterSpecification bus, likewise
//   out0..out3      set-points in Q15 of half the current range; out4 the FRT flag
void inverterModelStep(const double* settings, const double* powerSetpoint,
                       const double* phaseVoltages, const double* gridFrequency,
                       const double* positiveSequenceVoltage, const double* negativeSequenceVoltage,
                       const double* activePower, const double* specification, double* out0,
                       double* out1, double* out2, double* out3, double* out4);
