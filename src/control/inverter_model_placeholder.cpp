// Placeholder until the control core lands: the block links and runs, all outputs stay 0.
#include "control/inverter_model.h"

void inverterModelStep(const double*, const double*, const double*, const double*, const double*,
                       const double*, const double*, const double*, double* out0, double* out1,
                       double* out2, double* out3, double* out4) {
  *out0 = *out1 = *out2 = *out3 = *out4 = 0.0;
}
