/*
 * Zeroes the active and both negative-sequence set-points; the reactive one is
 * compensateReactiveCurrent applied to a zero set-point at the present voltage u.
 */
#include "frt/calculation/zero_current.h"

#include "control/control_interface.h"

namespace qor::frt::calculation {

void ZeroCurrent::calculate(int32_t u, int32_t /*neg1*/, int32_t /*neg2*/, int32_t* active,
                            int32_t* reactive, int32_t* negA, int32_t* negB) {
  int32_t scratch = 0;
  *active = 0;
  *reactive = compensateReactiveCurrent(0, u, &scratch);
  *negA = 0;
  *negB = 0;
}

}  // namespace qor::frt::calculation
