// The model's one entry point while a simulation runs.
#pragma once

// Called once per simulation step by the block's outputs callback.
//   settings        the doubles of the QOR_UserSettings bus, element i at index i
//                   (bus_elements.h)
//   powerSetpoint ... activePower  the six double inputs, each as many doubles
//                   as its width (kDoubleInputWidths, control/double_inputs.h,
//                   which gives their units too); powerSetpoint is read by the
//                   configure command only
//   specification   the doubles of the InverterSpecification bus, likewise
//   out0..out3      set-points in Q15 of half the current range; out4 the FRT flag
void inverterModelStep(const double* settings, const double* powerSetpoint,
                       const double* phaseVoltages, const double* gridFrequency,
                       const double* positiveSequenceVoltage, const double* negativeSequenceVoltage,
                       const double* activePower, const double* specification, double* out0,
                       double* out1, double* out2, double* out3, double* out4);
