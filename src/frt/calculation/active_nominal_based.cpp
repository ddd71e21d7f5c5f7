#include "frt/calculation/active_nominal_based.h"

#include "control/control_interface.h"
#include "control/model_objects.h"
#include "fixedpoint/wrapping.h"

namespace qor::frt::calculation {

void ActiveNominalBased::calculate(int32_t u, int32_t /*neg1*/, int32_t /*neg2*/, int32_t* active,
                                   int32_t* reactive, int32_t* negA, int32_t* negB) {
  const detection::FaultCapture& before = detection->capture;
  const int32_t peak = qorParameter.ratedPeakCurrentQ15;  // Q15 of half the current range

  // Voltage drop in whole percent of the nominal voltage, negative for a rise.
  // Without a nominal voltage no drop is measured.
  int32_t drop = 0;
  if (nominalVoltage.value != 0) {
    drop = truncatingDiv32(wrappingMul32(wrappingSub32(before.voltageReference, u), 100),
                           nominalVoltage.value);
  }

  // k-factor injection on top of the pre-fault reactive set-point without its
  // compensation offset; 32-bit steps, divisions in this order.
  int32_t q = wrappingMul32(wrappingMul32(drop, peak) / 100, gain.value) / 1000;
  q = wrappingSub32(wrappingAdd32(q, before.reactiveBefore), reactiveOffset());
  int32_t scratch = 0;
  q = compensateReactiveCurrent(q, u, &scratch);

  if (q > peak) {
    q = peak;
  } else if (q < wrappingSub32(0, peak)) {
    q = wrappingSub32(0, peak);
  }
  *reactive = q;
  *active = 0;
  *negA = 0;
  *negB = 0;
}

}  // namespace qor::frt::calculation
