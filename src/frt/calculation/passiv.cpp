#include "frt/calculation/passiv.h"

#include "control/control_interface.h"
#include "fixedpoint/wrapping.h"

namespace qor::frt::calculation {

void Passiv::calculate(int32_t u, int32_t /*neg1*/, int32_t /*neg2*/, int32_t* active,
                       int32_t* reactive, int32_t* negA, int32_t* negB) {
  const detection::FaultCapture& before = detection->capture;
  int32_t scratch = 0;
  *active = before.activeBefore;
  // The pre-fault reactive set-point without the offset of its own compensation,
  // compensated again for the present voltage.
  *reactive = compensateReactiveCurrent(wrappingSub32(before.reactiveBefore, reactiveOffset()), u,
                                        &scratch);
  *negA = 0;
  *negB = 0;
}

}  // namespace qor::frt::calculation
